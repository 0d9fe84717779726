#pragma once

#include <QGroupBox>
#include <QList>

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TqzDropDownComboBox;

// How the test-data generator fills its table: plain rows to a count, child rows for each row
// of a parent table, or updates of the existing rows a condition picks. The boxes of the modes
// not chosen are disabled.
class TDataGenModePanel : public QGroupBox
{
    Q_OBJECT

public:
    explicit TDataGenModePanel(QWidget* parent);

    // 0 plain, 1 child rows, 2 update: the order of the settings file.
    int ModeIndex() const;
    void SetModeIndex(int mode);
    // Enables the boxes of the chosen mode only.
    void EnableForMode();

    QRadioButton* rdoNormal() const { return m_rdoNormal; }
    QRadioButton* rdoMaster() const { return m_rdoMaster; }
    QRadioButton* rdoUpdate() const { return m_rdoUpdate; }
    QLineEdit* txtCount() const { return m_txtCount; }
    QLineEdit* txtCountFrom() const { return m_txtCountFrom; }
    QLineEdit* txtCountTo() const { return m_txtCountTo; }
    TqzDropDownComboBox* cmbMasterSchema() const { return m_cmbMasterSchema; }
    TqzDropDownComboBox* cmbMasterTable() const { return m_cmbMasterTable; }
    QPlainTextEdit* txtWhere() const { return m_txtWhere; }

signals:
    // The user clicked one of the modes.
    void ModeClicked();
    // The user picked a parent schema or table from its list.
    void ParentTableChosen();

private:
    QRadioButton* m_rdoNormal;
    QRadioButton* m_rdoMaster;
    QRadioButton* m_rdoUpdate;
    QLineEdit* m_txtCount;
    QLineEdit* m_txtCountFrom;
    QLineEdit* m_txtCountTo;
    TqzDropDownComboBox* m_cmbMasterSchema;
    TqzDropDownComboBox* m_cmbMasterTable;
    QPlainTextEdit* m_txtWhere;
    QList<QWidget*> m_plainBoxes;
    QList<QWidget*> m_parentBoxes;
};
