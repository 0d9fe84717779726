#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class TfrmObject;
class TqzCheckBox;
class TqzComboBox;
class TqzStrEdit;

// The name table entry of a database in the "database=table" list: replaced, added, or
// removed when the table is empty. Entries of other databases stay as they are.
void SetScriptNameTable(QStringList& nameTable, const QString& database, const QString& table);

// The path box's text as script output takes it: a folder is given its final separator, a
// file (one script) is left as it is.
QString ScriptOutputPath(const QString& text, bool oneScript);

// The dialog that sets how object scripts are written: where, combined or not, with data,
// indexes and privileges, which storage clauses, how schema names are written, and the
// script name table of the caller's database. It edits ScriptOption and nothing else; the
// settings reach the registry at program exit.
class TfrmScriptOption : public QDialog
{
    Q_OBJECT

public:
    // With an owner the dialog starts script output of that object window; without one it is
    // the plain options dialog of the main window.
    explicit TfrmScriptOption(TfrmObject* owner, QWidget* parent = nullptr);

    // Before script output: true when started, with the output path (the folder ending in
    // the separator, or the one script file) and the name table (empty for none). Cancel
    // changes nothing.
    static bool ShowWindow(TfrmObject& AOwner, QString& ScriptPath, QString& NameTable);
    // The options alone, from the main window: true on OK.
    static bool ShowWindowAsOptions();

    void OptionsToControls();
    void ControlsToOptions();

    TfrmObject* OwnerForm() const;
    TqzStrEdit* txtDir() const { return m_txtDir; }
    TqzCheckBox* chkOneScript() const { return m_chkOneScript; }
    TqzCheckBox* chkDir() const { return m_chkDir; }
    TqzCheckBox* chkSameName() const { return m_chkSameName; }
    QLabel* lblNameTable() const { return m_lblNameTable; }
    TqzComboBox* cmbNameTable() const { return m_cmbNameTable; }
    QPushButton* btnNameTable() const { return m_btnNameTable; }
    TqzCheckBox* chkIndex() const { return m_chkIndex; }
    TqzCheckBox* chkInsert() const { return m_chkInsert; }
    QGroupBox* rdoInsert() const { return m_grpInsert; }
    TqzCheckBox* chkListPct() const { return m_chkListPct; }
    TqzCheckBox* chkListTrn() const { return m_chkListTrn; }
    TqzCheckBox* chkListTBS() const { return m_chkListTBS; }
    TqzCheckBox* chkListStorage() const { return m_chkListStorage; }
    TqzCheckBox* chkListCacheLog() const { return m_chkListCacheLog; }
    TqzCheckBox* chkListViewCol() const { return m_chkListViewCol; }
    TqzCheckBox* chkListViewForce() const { return m_chkListViewForce; }
    TqzCheckBox* chkGrant() const { return m_chkGrant; }
    QGroupBox* rdoGrant() const { return m_grpGrant; }
    TqzCheckBox* chkNullLine() const { return m_chkNullLine; }
    QPushButton* btnOk() const { return m_btnOk; }
    QPushButton* btnCancel() const { return m_btnCancel; }
    QPushButton* btnHelp() const { return m_btnHelp; }
    // The item of a radio group: rdoOwner 0-3, rdoInsert and rdoGrant 0-2.
    QAbstractButton* OwnerItem(int index) const;
    QAbstractButton* InsertItem(int index) const;
    QAbstractButton* GrantItem(int index) const;

    void btnOkClick();
    void btnDialogClick();
    void cmbNameTableDropDown();
    // Stores the box's table for the caller's database and opens the name table window.
    void btnNameTableClick();

private:
    void chkOneScriptClick();
    void chkInsertClick();
    void chkGrantClick();
    void cmbNameTableChange();
    void btnHelpClick();
    // The name table box is the caller's database's only while there is a caller; its
    // tables are those of the caller's user.
    bool HasOwner() const { return !FOwner.isNull(); }
    // The name table box's text, if it names a table with the four columns; else the
    // refusal is shown and the box gets the focus.
    bool NameTableWorks();

    QPointer<TfrmObject> FOwner;
    TqzStrEdit* m_txtDir = nullptr;
    TqzCheckBox* m_chkOneScript = nullptr;
    TqzCheckBox* m_chkDir = nullptr;
    TqzCheckBox* m_chkSameName = nullptr;
    QLabel* m_lblNameTable = nullptr;
    TqzComboBox* m_cmbNameTable = nullptr;
    QPushButton* m_btnNameTable = nullptr;
    TqzCheckBox* m_chkIndex = nullptr;
    TqzCheckBox* m_chkInsert = nullptr;
    QGroupBox* m_grpInsert = nullptr;
    QButtonGroup* m_rdoInsert = nullptr;
    TqzCheckBox* m_chkListPct = nullptr;
    TqzCheckBox* m_chkListTrn = nullptr;
    TqzCheckBox* m_chkListTBS = nullptr;
    TqzCheckBox* m_chkListStorage = nullptr;
    TqzCheckBox* m_chkListCacheLog = nullptr;
    TqzCheckBox* m_chkListViewCol = nullptr;
    TqzCheckBox* m_chkListViewForce = nullptr;
    TqzCheckBox* m_chkGrant = nullptr;
    QGroupBox* m_grpGrant = nullptr;
    QButtonGroup* m_rdoGrant = nullptr;
    QButtonGroup* m_rdoOwner = nullptr;
    TqzCheckBox* m_chkNullLine = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnHelp = nullptr;
};

// Script output of the object windows asks this dialog, and the main window's tool menu
// opens it as options.
void RegisterScriptOptionDialog();
