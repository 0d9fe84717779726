#pragma once

// The TABLESPACE editor: creates a permanent, temporary or undo tablespace with its data
// files, alters an existing one (files added, resized or made autoextensible, logging,
// default storage, online, read only), re-creates it when a setting that cannot be altered
// changes, coalesces its free space or drops it. Two further pages list the segments stored
// in it (open or drop them) and its free extents.

#include "admin/qzadmineditor.h"
#include "admin/tablespaceddl.h"
#include "editors/table/rinmemoryhost.h"

#include <functional>

class QIODevice;
class QPainter;
class QLabel;
class TfraInMemory;
class TqzCheckBox;
class TqzComboBox;
class TqzListView;
class TqzNumEdit;
class TqzStringGrid;

class TfrmTBS : public TqzAdminEditor, public IInMemoryHost
{
    Q_OBJECT

public:
    enum FileColumn {
        fcName,
        fcSize,
        fcAuto,
        fcIncrement,
        fcMaximum,
        fcUsed,
        fcUsage,
        fcFree,
        fcStatus,
        fcCount
    };

    static const TqzEditorKind& EditorKind();
    // The editor of a tablespace (empty name: a new one); an open window of that tablespace
    // comes to the front instead and the call ends with the quiet stop.
    static TfrmTBS* Create(TfrmObject& owner, const QString& name, TOpenMode mode);
    // Writes the tablespace's CREATE script; nothing for a tablespace that does not exist.
    static void GetScript(TfrmObject& owner, const QString& name, QIODevice& stream);

    TqzComboBox* cmbType() const { return m_cmbType; }
    TqzCheckBox* chkOnline() const { return m_chkOnline; }
    TqzCheckBox* chkLogging() const { return m_chkLogging; }
    TqzCheckBox* chkReadOnly() const { return m_chkReadOnly; }
    TqzNumEdit* txtBlockSize() const { return m_txtBlockSize; }
    TqzComboBox* cmbBlockSize() const { return m_cmbBlockSize; }
    TqzComboBox* cmbExtManagement() const { return m_cmbExtManagement; }
    TqzNumEdit* txtLocalSize() const { return m_txtLocalSize; }
    TqzComboBox* cmbLocalSize() const { return m_cmbLocalSize; }
    TqzComboBox* cmbSegManagement() const { return m_cmbSegManagement; }
    TqzStringGrid* grdFile() const { return m_grdFile; }
    QWidget* tabContents() const { return m_tabContents; }
    QWidget* tabFreeSpace() const { return m_tabFreeSpace; }
    QWidget* tabInMemory() const { return m_tabInMemory; }
    TfraInMemory* fraInMemory() const { return m_fraInMemory; }
    TqzListView* lstObject() const { return m_lstObject; }
    TqzListView* lstFreeSpace() const { return m_lstFreeSpace; }
    QAction* actCoalesce() const { return m_actCoalesce; }

    // The controls and the grid as they stand now.
    TqzTablespaceDef Edited() const;
    bool IsRds() const;

    void actCoalesceExecute();
    void cmbTypeChange();
    void cmbExtManagementChange();
    void ShowContents();
    void ShowFreeSpace();
    void popOpenClick();
    void popDelClick();
    void UpdateActions() override;
    void ChangedIsNew() override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    // IInMemoryHost
    QString InMemorySchema() const override { return QString(); }
    QString InMemoryObjectName() const override { return ObjectName(); }

protected:
    void PrepareQueries() override;
    bool LoadDefine() override;
    void ShowPageData() override;
    bool IsCreate() const override;
    void CheckCompile() override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceAlter(QStringList& s) override;
    QStringList DropLines() const override;
    QString ExistenceQuery() const override;
    TqzOfflineStep RecreateOffline() const override;
    QStringList DeleteOptions() const override;
    QString DeleteStatement(const QList<bool>& options) const override;
    QList<QWidget*> ExistingOnlyPages() const override;
    QList<QWidget*> DefinitionPages() const override;
    void AfterCompile() override;

private:
    friend class TqzObjEditor;
    explicit TfrmTBS(TfrmObject& owner);
    void BuildDefinePage();
    void BuildListPages();
    void LoadTablespace();
    void LoadFiles();
    void SetDefaults();
    void SaveControls();
    void ShowInMemory();
    bool InMemoryShown() const;
    void CheckFiles();
    // Refuses a re-create of a tablespace that holds segments.
    void CheckRecreate();
    void grdFileSelectCell(int col, int row);
    void grdFileSetEditText(int row, const QString& value);
    void grdFileDrawCell(int col, int row, const QRect& rect, QPainter* painter);
    bool IsNewRow(int row) const;
    void FillList(TqzListView* list, const QString& sql, const std::function<void(QStringList&)>& row);

    TqzComboBox* m_cmbType = nullptr;
    TqzCheckBox* m_chkOnline = nullptr;
    TqzCheckBox* m_chkLogging = nullptr;
    TqzCheckBox* m_chkReadOnly = nullptr;
    TqzNumEdit* m_txtInit = nullptr;
    TqzComboBox* m_cmbInit = nullptr;
    TqzNumEdit* m_txtNext = nullptr;
    TqzComboBox* m_cmbNext = nullptr;
    TqzNumEdit* m_txtPctInc = nullptr;
    TqzNumEdit* m_txtMin = nullptr;
    TqzNumEdit* m_txtMax = nullptr;
    TqzNumEdit* m_txtMinimum = nullptr;
    TqzComboBox* m_cmbMinimum = nullptr;
    TqzNumEdit* m_txtBlockSize = nullptr;
    TqzComboBox* m_cmbBlockSize = nullptr;
    TqzComboBox* m_cmbExtManagement = nullptr;
    TqzNumEdit* m_txtLocalSize = nullptr;
    TqzComboBox* m_cmbLocalSize = nullptr;
    TqzComboBox* m_cmbSegManagement = nullptr;
    QList<QWidget*> m_typeRow;    // label and box of the type
    QList<QWidget*> m_blockRow;   // block size and segment space management
    QList<QWidget*> m_extentRow;  // extent management and uniform size
    QList<QWidget*> m_minimumRow; // minimum extent size
    TqzStringGrid* m_grdFile = nullptr;
    QWidget* m_tabContents = nullptr;
    QWidget* m_tabFreeSpace = nullptr;
    QWidget* m_tabInMemory = nullptr;
    TfraInMemory* m_fraInMemory = nullptr;
    TqzListView* m_lstObject = nullptr;
    TqzListView* m_lstFreeSpace = nullptr;
    QAction* m_actCoalesce = nullptr;
    TqzTablespaceDef m_saved; // the controls as the last load left them
    int m_loadedType = ttNone;
    bool L_bFirst = true;
    bool m_loading = false;
};
