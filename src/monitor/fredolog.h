#pragma once

// The dialog that adds a redo log group or a member to a group.

#include <QDialog>

class IObjectWindow;
class QCheckBox;
class TqzComboBox;
class TqzNumEdit;
class TqzStrEdit;

class TfrmRedoLog : public QDialog
{
    Q_OBJECT

public:
    // Adds a group; true when a statement ran.
    static bool ShowWindow(IObjectWindow* owner);
    // Adds a member to the group.
    static bool ShowWindow(IObjectWindow* owner, int group);

    TqzStrEdit* txtFileName() const { return m_txtFileName; }
    TqzNumEdit* txtSize() const { return m_txtSize; }
    TqzComboBox* cmbSize() const { return m_cmbSize; }
    TqzNumEdit* txtGroup() const { return m_txtGroup; }
    TqzNumEdit* txtThread() const { return m_txtThread; }
    QCheckBox* chkReuse() const { return m_chkReuse; }

    void btnOkClick();

private:
    TfrmRedoLog(IObjectWindow* owner, int mode, int group);

    IObjectWindow* OwnerForm;
    int FMode;
    TqzStrEdit* m_txtFileName = nullptr;
    TqzNumEdit* m_txtSize = nullptr;
    TqzComboBox* m_cmbSize = nullptr;
    TqzNumEdit* m_txtGroup = nullptr;
    TqzNumEdit* m_txtThread = nullptr;
    QCheckBox* m_chkReuse = nullptr;
};
