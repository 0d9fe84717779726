#pragma once

// The TABLE editor: a table's columns, comments, constraints, indexes and triggers, its
// storage and partitioning, In-Memory settings, privileges and cross references. An existing
// table is altered where ALTER can express the change; otherwise it is dropped and created
// again in one script that keeps its rows (through a copy), its dependent objects and its
// privileges. Built without a window it writes the table's CREATE script for script output.

#include "browser/rebuildrecovery.h"
#include "editors/table/qzobjeditor.h"
#include "editors/table/rinmemoryhost.h"
#include "editors/table/tableloader.h"
#include "editors/table/tablemodel.h"

#include <functional>
#include <memory>

class ExcelWorkbook;
class QAction;
class QIODevice;
class QLabel;
class QMenu;
class QSplitter;
class TfraCross;
class TfraGrant;
class TfraInMemory;
class TfraStorage;
class TqzStringGrid;
struct TqzReportDefinition;
struct TqzTableDocument;
class TqzTreeNode;
class TqzTreeView;
struct TqzScriptRequest;
struct TqzScriptTarget;

class TfrmTable : public TqzObjEditor, public IInMemoryHost
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    // The editor of a table (empty name: a new one in `schema`). When a window of that table
    // is open already it comes to the front and the call ends with the quiet stop.
    // `defTopRecord` above 0 is the data page's row limit.
    static TfrmTable* Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode,
                             int defTopRecord = 0);
    // Writes the CREATE script of the table (of its copy under the request's new names)
    // and then what ScriptAppenders add; nothing for a table that does not exist.
    // In a script batch (TqzScriptBatch) the loaded editor is kept for the next script.
    static void GetScript(TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream);

    // What script output adds after a table's CREATE script (its rows, its indexes): each
    // appender gets the loaded, never shown editor and the stream.
    using TScriptAppender =
        std::function<void(TfrmTable& table, const TqzScriptRequest& request, QIODevice& stream)>;
    static void AddScriptAppender(const QString& key, TScriptAppender appender);
    static void RemoveScriptAppender(const QString& key);

    // The index storage lines of a key written with USING INDEX (schema, constraint name),
    // following the same options as the table's own text (`mode`); without it the key's
    // index takes the database's defaults.
    using TKeyStorageLines = std::function<QStringList(TfrmObject& owner, TSourceMode mode,
                                                       const QString& schema, const QString& name)>;
    static TKeyStorageLines KeyStorageLines;

    // The table's document of a report definition of the TABLE type, from a loaded, never
    // shown editor: into a new file of the folder named after the table, or into a sheet of
    // the caller's workbook. A definition that cannot be used raises EQzDocError.
    static void GetExcelFile(TfrmObject& owner, const QString& repName, const QString& schema,
                             const QString& name, const QString& folder);
    static void GetExcelSheet(TfrmObject& owner, const QString& repName, const QString& schema,
                              const QString& name, ExcelWorkbook& book, int sheet);
    // The shown table's document: into the file, which is replaced only once complete.
    void WriteExcelFile(const QString& repName, const QString& fileName);
    void WriteExcelSheet(const QString& repName, ExcelWorkbook& book, int sheet);
    // What the definition's items take from the loaded table.
    TqzTableDocument DocumentOf(const TqzReportDefinition& definition);
    // The report entries of the object menu, one per TABLE definition.
    const QList<QAction*>& ReportEntries() const { return m_reportEntries; }

    ~TfrmTable() override;

    // Controls.
    TqzStrEdit* txtComment() const { return m_txtComment; }
    QToolBar* ToolBar1() const { return m_toolBar1; } // the column tools
    QWidget* pnlFind() const { return m_pnlFind; }    // the column-name search
    TqzStringGrid* grdColumn() const { return m_grdColumn; }
    QSplitter* spl1() const { return m_spl1; }
    QWidget* pnlConst() const { return m_pnlConst; }
    TqzTreeView* lstConst() const { return m_lstConst; }
    QMenu* popConst() const { return m_popConst; } // the constraint panel's popup menu
    QWidget* tabData() const { return m_tabData; } // the data page's host
    QWidget* tabStorage() const { return m_tabStorage; }
    TfraStorage* fraStorage() const { return m_fraStorage; }
    QWidget* tabGrant() const { return m_tabGrant; }
    TfraGrant* fraGrant() const { return m_fraGrant; }
    QWidget* tabCross() const { return m_tabCross; }
    TfraCross* fraCross() const { return m_fraCross; }
    QWidget* tabInMemory() const { return m_tabInMemory; }
    TfraInMemory* fraInMemory() const { return m_fraInMemory; }

    // What the last load found.
    const TTableConstTree& ConstTree() const { return m_constTree; }
    const QStringList& FPrimary() const { return m_constTree.primary; }
    bool FNested() const { return m_nested; }
    QString FTypeSchema() const { return m_typeSchema; }
    QString FTypeName() const { return m_typeName; }
    int DefTopRecord() const { return m_defTopRecord; }
    // The copy mode of script output.
    QString CopySchema;
    QString CopyTable;
    bool CopyIndex = false;

    // The grid's data rows (from row 1), with the empty last row when `withLast`.
    QList<TTableColumnRow> ColumnRows(bool withLast = false) const;
    // The rows as loaded, by loaded position.
    QList<QStringList> LoadedRows() const;
    // Every index on the table, a key's index included (OWNER, INDEX_NAME).
    QList<QPair<QString, QString>> TableIndexes() const;
    // Rebuilds the constraint panel from the dictionary.
    void ShowConstTree();
    // The data page's load when that page is shown (after the definition is loaded).
    std::function<void()> OnShowData;
    // Every load, after the column grid was filled (the data page keeps its conditions).
    std::function<void()> OnColumnsLoaded;
    // The end of a compile: the data page forgets the columns chosen for it.
    std::function<void()> OnResetShownColumns;

    // The column-grid check of a compile: a warning, the cell focused and the quiet stop.
    void CheckColumns();
    // The statements of the pieces (public for the preview and for tests).
    bool IsCreate() const override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceAlter(QStringList& s) override;
    void GetSourceDrop(QStringList& s) override;
    void GetSourceDrop(QStringList& s, bool cascade);
    // Prints the CREATE script (the print dialog's procedure).
    void PrintProc();
    // " PURGE" when the options purge dropped tables and the database knows it.
    QString GetPurgeClause() const;

    void Compile(QObject* sender) override;
    void ChangedIsNew() override;
    void SaveWindowSize() override;

    // IInMemoryHost
    QString InMemorySchema() const override { return Schema(); }
    QString InMemoryObjectName() const override { return ObjectName(); }
    QList<QStringList> InMemoryColumnDefinitions() const override;
    int InMemoryPctFree() const override;
    int InMemoryIniTrans() const override;

protected:
    void PrepareQueries() override;
    QWidget* OpeningPage(TOpenMode mode) const override;
    QList<QWidget*> ExistingOnlyPages() const override;
    bool LoadDefine() override;
    void ShowPageData() override;
    void GetSourcePrivileges(QStringList& s) override;
    void ResetShownColumns() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TqzObjEditor;
    explicit TfrmTable(TfrmObject& owner);
    // Whether the loaded editor may load the next table of a script batch.
    bool LoadsLikeNew() const;
    void BuildDefinePage();
    // The data-generation action, for a table that exists.
    void BuildDataGenerateAction();
    void actDataGenerateExecute();
    void BuildPages();
    void ApplyConstHeight();
    void FormResize();
    TTableLoader Loader() const;
    void ShowHead(const TTableHead& head);
    void ShowColumns(const QList<TTableColumnRow>& columns);
    void ShowConstNodes();
    void LoadInMemory();
    void GridTextSet(int col, int row);
    void CompileTable();
    bool PageBuildsTable() const;
    QStringList DependentScripts(bool& hasDependents);
    QStringList CopyBackLines(const QString& copyName) const;
    // What a re-create reads before it runs, to put the table back when it fails.
    struct TTableRebuild
    {
        QString copy;          // the copy's name; empty when no copy is kept
        QStringList copyLines; // its CREATE ... AS SELECT
        QStringList original;  // the table's CREATE script as the dictionary holds it
        QList<QPair<QString, int>> stored;
        QStringList dependents; // indexes, triggers, other tables' keys, grants
    };
    static QStringList LoadedCreateLines(TfrmObject& owner, const QString& schema, const QString& name);
    // Runs the copy, then the re-create; a failure puts the table back from the copy. False
    // when the re-create did not happen. What puts the table back is kept in the data folder
    // from before the first drop until the script has ended, for a run that is killed.
    bool RunRebuild(const QStringList& script, const TTableRebuild& rebuild, const TqzScriptTarget& target);
    TqzRebuildRecovery RecoveryOf(const TTableRebuild& rebuild) const;
    // The script that puts the table back as it was: what stands of it dropped, the CREATE,
    // the rows from the copy, the dependents.
    QStringList RestoreLines(const TqzRebuildRecovery& recovery) const;
    void DropCopy(const QString& copy);
    void ReloadPanels();
    bool TableExists() const;
    // Tells of a re-create that did not end and offers to put the table back, the script shown
    // first; false when there is no such re-create.
    bool OfferRecovery();
    // Tells of a copy left by a re-create that did not end.
    void WarnLeftoverCopy();

    int m_defTopRecord = 0;
    bool m_nested = false;
    QString m_typeSchema;
    QString m_typeName;
    TTableConstTree m_constTree;
    QStringList m_dataTypes;
    bool m_shown = false;
    // The In-Memory frame holds this load's settings: until then it has nothing to write.
    bool m_inMemoryLoaded = false;
    QList<QAction*> m_reportEntries;
    void SetReportList();
    void ReportClick(QAction& entry);
    // The table loaded into an editor that is never shown.
    static std::unique_ptr<TfrmTable> LoadHidden(TfrmObject& owner, const QString& schema,
                                                 const QString& name);

    TqzStrEdit* m_txtComment = nullptr;
    QWidget* m_pnlFieldTop = nullptr;
    QToolBar* m_toolBar1 = nullptr;
    QWidget* m_pnlFind = nullptr;
    TqzStringGrid* m_grdColumn = nullptr;
    QSplitter* m_spl1 = nullptr;
    QWidget* m_pnlDefine = nullptr;
    QWidget* m_pnlConst = nullptr;
    TqzTreeView* m_lstConst = nullptr;
    QMenu* m_popConst = nullptr;
    QWidget* m_tabData = nullptr;
    QWidget* m_tabStorage = nullptr;
    TfraStorage* m_fraStorage = nullptr;
    QWidget* m_tabGrant = nullptr;
    TfraGrant* m_fraGrant = nullptr;
    QWidget* m_tabCross = nullptr;
    TfraCross* m_fraCross = nullptr;
    QWidget* m_tabInMemory = nullptr;
    QAction* m_actDataGenerate = nullptr;
    TfraInMemory* m_fraInMemory = nullptr;
};
