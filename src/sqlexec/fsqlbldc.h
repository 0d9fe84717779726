#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class TqzSQLBuildConnect;

// The join dialog of the query builder: the two columns of one join, its comparison and the
// side whose rows are all kept, or the join deleted.
class TfrmSQLBldConnect : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSQLBldConnect(QWidget* parent = nullptr);

    // Shows the dialog for the join; true when it was closed with OK or the join was deleted.
    static bool ShowWindow(TqzSQLBuildConnect* AConnect);

    QGroupBox* grpTable1() const { return m_grpTable1; }
    QGroupBox* grpTable2() const { return m_grpTable2; }
    QComboBox* cmbColumn1() const { return m_cmbColumn1; }
    QComboBox* cmbColumn2() const { return m_cmbColumn2; }
    QCheckBox* chkLeftFull() const { return m_chkLeftFull; }
    QCheckBox* chkRightFull() const { return m_chkRightFull; }
    // The comparison chosen, in the order of the join's comparison types.
    int ConnectTypeIndex() const;
    void SetConnectTypeIndex(int index);
    QRadioButton* ConnectTypeButton(int index) const;
    QPushButton* btnOk() const { return m_btnOk; }
    QPushButton* btnCancel() const { return m_btnCancel; }
    QPushButton* btnDelete() const { return m_btnDelete; }
    QPushButton* btnHelp() const { return m_btnHelp; }
    // The join went away with the delete button.
    bool Deleted() const { return m_deleted; }

private:
    void ShowConnect(TqzSQLBuildConnect* connect);
    void btnDeleteClick();

    TqzSQLBuildConnect* FConnect = nullptr;
    bool m_deleted = false;
    QGroupBox* m_grpTable1;
    QGroupBox* m_grpTable2;
    QComboBox* m_cmbColumn1;
    QComboBox* m_cmbColumn2;
    QCheckBox* m_chkLeftFull;
    QCheckBox* m_chkRightFull;
    QButtonGroup* m_rdoConnectType;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
    QPushButton* m_btnDelete;
    QPushButton* m_btnHelp;
};
