#pragma once

#include "grid/rdatahost.h"
#include "shell/qzforms.h"

#include <QString>

class QAction;
class QComboBox;
class QToolButton;
class TfraData;
class TfrmObject;
class TqzDropDownComboBox;
class TqzQuery;

// The schema and the table of a name table entry ("SCHEMA.TABLE", each part possibly in
// double quotes); an entry without "." names a table of `user`.
struct TqzNameTableName
{
    QString Schema;
    QString Name;
};
TqzNameTableName SplitNameTableEntry(const QString& entry, const QString& user);

// The window in which the user chooses, creates, fills and edits the script name table of a
// database: a table (OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME) that maps objects to the
// file names of their scripts. Registering stores the table as the database's entry in the
// script options' name table list.
class TfrmNameTable : public TqzForm, public IDataFrameHost
{
    Q_OBJECT

public:
    explicit TfrmNameTable(QWidget* owner);
    ~TfrmNameTable() override;

    // Shows the window modally for the connection of `AOwner`.
    static void ShowWindow(TfrmObject& AOwner);

    void Reload(QObject* sender) override;
    void DBChange(QObject* sender) override;

    // IDataFrameHost
    TDataHostKind DataHostKind() const override { return TDataHostKind::Other; }
    IObjectWindow* ObjectWindow() const override { return OwnerForm(); }
    void ReloadData() override { Reload(nullptr); }

    void cmbDBNameSelect();
    void btnCommitClick();
    void mnuInstDataClick();

    QToolButton* btnCommit() const { return m_btnCommit; }
    QToolButton* btnExit() const { return m_btnExit; }
    QAction* mnuInstData() const { return m_mnuInstData; }
    QComboBox* cmbDBName() const { return m_cmbDBName; }
    TqzDropDownComboBox* cmbSchema() const { return m_cmbSchema; }
    TqzDropDownComboBox* cmbName() const { return m_cmbName; }
    TfraData* fraData() const { return m_fraData; }

private:
    void buildControls();
    TfrmObject* Owner() const;
    // The table the boxes name exists (the query of ALL_OBJECTS).
    bool TableExists(const QString& schema, const QString& name);
    // The table a public synonym stands for; empty names when there is none.
    TqzNameTableName PublicSynonymTarget(const QString& name);
    void cmbSchemaChange();
    void cmbSchemaDropDown();
    void cmbNameDropDown();
    void UpdateInstDataItem();

    TqzQuery* m_qryTblChk = nullptr;
    TqzQuery* m_qrySynonym = nullptr;
    QComboBox* m_cmbDBName = nullptr;
    TqzDropDownComboBox* m_cmbSchema = nullptr;
    TqzDropDownComboBox* m_cmbName = nullptr;
    QToolButton* m_btnCommit = nullptr;
    QToolButton* m_btnExit = nullptr;
    QAction* m_mnuInstData = nullptr;
    TfraData* m_fraData = nullptr;
};
