#pragma once

// The MATERIALIZED VIEW LOG editor: shows the log of one master table with what it records,
// its storage and its rows; creates a log, alters its storage, re-creates it for any other
// change (also on another table) and drops it. A log is named by its master table: the
// editor's schema and name are the table's owner and name.

#include "editors/schema/mvlogmodel.h"
#include "editors/table/qzobjeditor.h"
#include "grid/qzdbgridaxis.h"

class QIODevice;
class QLabel;
class QListWidget;
class QPainter;
class QRect;
class TColumn;
class TfraStorage;
class TqzDataSource;
class TqzDBGridV;
class TqzQuery;

class TfrmMViewlog : public TqzObjEditor
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    // The log of `schema`.`name` (empty name: a new log, `schema` proposed as its owner).
    static TfrmMViewlog* Create(TfrmObject& owner, const QString& schema, const QString& name,
                                TOpenMode mode);
    // Writes the CREATE statement of the table's log; nothing when it has none.
    static void GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream);
    ~TfrmMViewlog() override;

    TqzDropDownComboBox* cmbTableOwner() const { return m_cmbTableOwner; }
    TqzDropDownComboBox* cmbTableName() const { return m_cmbTableName; }
    TqzComboBox* cmbKey() const { return m_cmbKey; }
    QLabel* lblKey() const { return m_lblKey; }
    QListWidget* chkKey() const { return m_chkKey; }
    TqzStrEdit* txtKeyColumn() const { return m_txtKeyColumn; }
    TqzCheckBox* chkNewValues() const { return m_chkNewValues; }
    QWidget* tabLog() const { return m_tabLog; }
    TqzDBGridV* grdLog() const { return m_grdLog; }
    TqzQuery* qryLog() const { return m_qryLog; }
    QWidget* tabStorage() const { return m_tabStorage; }
    TfraStorage* fraStorage() const { return m_fraStorage; }

    // The log as the controls describe it now.
    TqzMViewLogDef Edited() const;

    void cmbTableOwnerDropDown();
    void cmbTableNameDropDown();
    void grdLogDrawColumnCell(QPainter& painter, const QRect& rect, int dataCol, TColumn& column,
                              TGridDrawState state);
    void UpdateActions() override;
    void ChangedIsNew() override;

protected:
    QWidget* OpeningPage(TOpenMode mode) const override;
    QList<QWidget*> ExistingOnlyPages() const override;
    void Preset(const QString& schema) override;
    bool LoadDefine() override;
    void ShowPageData() override;
    bool IsCreate() const override;
    QList<QWidget*> DefinitionPages() const override;
    void CheckCompile() override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceAlter(QStringList& s) override;
    void GetSourceDrop(QStringList& s) override;
    void AfterCompile() override;

private:
    friend class TqzObjEditor;
    explicit TfrmMViewlog(TfrmObject& owner);
    void BuildDefinePage();
    void BuildPages();
    void ShowDef(const TqzMViewLogDef& def);
    void SaveCheckKey();
    bool IsCheckKeyChanged() const;
    bool On122() const;
    void ShowLog();

    TqzMViewLogDef m_loaded;
    QList<bool> m_saveCheckKey; // the marks as last loaded
    TqzDropDownComboBox* m_cmbTableOwner = nullptr;
    TqzDropDownComboBox* m_cmbTableName = nullptr;
    QLabel* m_lblKey = nullptr;
    TqzComboBox* m_cmbKey = nullptr;
    QLabel* m_lblMarks = nullptr;
    QListWidget* m_chkKey = nullptr;
    QLabel* m_lblKeyColumn = nullptr;
    TqzStrEdit* m_txtKeyColumn = nullptr;
    TqzCheckBox* m_chkNewValues = nullptr;
    QWidget* m_tabLog = nullptr;
    TqzDBGridV* m_grdLog = nullptr;
    TqzDataSource* m_dsrLog = nullptr;
    TqzQuery* m_qryLog = nullptr;
    QWidget* m_tabStorage = nullptr;
    TfraStorage* m_fraStorage = nullptr;
};
