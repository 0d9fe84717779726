#pragma once

// The options dialog of the data frame's CSV output: file name, quoting, headings, encoding,
// line break and whether to re-read the data first. OK stores the choices as options.

#include "common/qzoption.h"
#include "grid/rdataoutput.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class TfrmCSVSQL : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCSVSQL(QWidget* owner);

    QLineEdit* txtSaveFile() const { return m_txtSaveFile; }
    QToolButton* btnSaveFile() const { return m_btnSaveFile; }
    QButtonGroup* rdoQuotation() const { return m_rdoQuotation; }
    QButtonGroup* rdoTitleIndex() const { return m_rdoTitleIndex; }
    QComboBox* cmbEncoding() const { return m_cmbEncoding; }
    QComboBox* cmbLineBreak() const { return m_cmbLineBreak; }
    QCheckBox* chkRefresh() const { return m_chkRefresh; }
    QPushButton* btnOk() const { return m_btnOk; }
    QPushButton* btnCancel() const { return m_btnCancel; }

    QString FileName() const;
    bool Refresh() const;
    int LineBreak() const;
    TTitleMode TitleIndex() const;
    TCsvQuotation Quotation() const;

    void btnSaveFileClick();
    void btnOkClick();
    void btnCancelClick();

private:
    QLineEdit* m_txtSaveFile;
    QToolButton* m_btnSaveFile;
    QButtonGroup* m_rdoQuotation;
    QButtonGroup* m_rdoTitleIndex;
    QComboBox* m_cmbEncoding;
    QComboBox* m_cmbLineBreak;
    QCheckBox* m_chkRefresh;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
};
