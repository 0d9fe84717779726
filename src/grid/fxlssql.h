#pragma once

// The options dialog of the data frame's Excel output: file name, sheet, template workbook,
// direction, start cell, headings and whether to re-read the data first. OK stores the
// choices as options.

#include "common/qzoption.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class TfrmXlsSQL : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmXlsSQL(QWidget* owner);

    QLineEdit* txtSaveFile() const { return m_txtSaveFile; }
    QToolButton* btnSaveFile() const { return m_btnSaveFile; }
    QLineEdit* txtSheet() const { return m_txtSheet; }
    QLineEdit* txtFormFile() const { return m_txtFormFile; }
    QToolButton* btnFormFile() const { return m_btnFormFile; }
    QButtonGroup* rdoExcel() const { return m_rdoExcel; }
    QComboBox* cmbColumn() const { return m_cmbColumn; }
    QLineEdit* txtRow() const { return m_txtRow; }
    QCheckBox* chkRefresh() const { return m_chkRefresh; }
    QButtonGroup* rdoExcelTitle() const { return m_rdoExcelTitle; }
    QPushButton* btnOk() const { return m_btnOk; }
    QPushButton* btnCancel() const { return m_btnCancel; }

    QString FileName() const;
    QString SheetName() const;
    QString FormFile() const;
    int StartColumn() const; // 0 for column A
    int StartRow() const;    // the row typed less one

    void btnSaveFileClick();
    void btnFormFileClick();
    void btnOkClick();
    void btnCancelClick();

private:
    QLineEdit* m_txtSaveFile;
    QToolButton* m_btnSaveFile;
    QLineEdit* m_txtSheet;
    QLineEdit* m_txtFormFile;
    QToolButton* m_btnFormFile;
    QButtonGroup* m_rdoExcel = nullptr;
    QComboBox* m_cmbColumn;
    QLineEdit* m_txtRow;
    QCheckBox* m_chkRefresh;
    QButtonGroup* m_rdoExcelTitle = nullptr;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
};

// The Excel file filter of the dialogs.
QString ExcelFileFilter();
