#pragma once

#include "browser/objecteditors.h"
#include "browser/qzobjectsession.h"
#include "common/qzcolor.h"
#include "common/qzoption.h"
#include "shell/objectwindow.h"
#include "shell/qzforms.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QIODevice;
class QKeyEvent;
class QLabel;
class QMenu;
class QModelIndex;
class QPainter;
class QSplitter;
class QStyleOptionViewItem;
class QTimer;
class QToolButton;
class QTreeWidgetItem;
class TqzComboBox;
struct TqzBackupSettings;
class TqzListView;
class TqzTreeNode;
class TqzTreeView;
struct TqzObjectLogon;

class TfrmObject;

// The task button's caption of a connection: user "@" database, cut to its first ten
// characters and "…" when longer than twelve.
QString ObjectTaskCaption(const QString& user, const QString& database);

// A loop's completion message when not everything was done: the message and a line with the
// items done, failed and left unprocessed.
QString LoopOutcomeText(const QString& message, int done, int failed, int unprocessed);
// Shows the loop's completion message: as it is with the information icon when everything
// was done, else with that line and the warning icon.
void ShowLoopOutcome(const QString& message, int done, int failed, int unprocessed);

// The window of one logon: owns the connection's sessions (through TqzObjectSession), its
// selector entry, task button and registration, and every child window opened for it.
class TfrmObject : public QWidget, public IObjectWindow
{
    Q_OBJECT

public:
    TfrmObject();
    ~TfrmObject() override;

    // Logs on, reads the facts and registers the window with the main window. On failure
    // every registration made so far is withdrawn and the exception passes on; the caller
    // then deletes the window (CreateObjectWindow does all of this).
    void Create(const TqzObjectLogon& logon);

    TqzObjectSession& Session() { return *m_session; }
    const TqzObjectSession& Session() const { return *m_session; }

    // IObjectWindow
    QWidget* Window() override { return this; }
    int MYSID() const override { return m_session->MYSID; }
    int ConnectionNo() const override { return m_connectionNo; }
    int WindowKey() const override { return m_windowKey; }
    int DBVer() const override { return m_session->DBVer; }
    int DBVerEx() const override { return m_session->DBVerEx; }
    TDBType G_wDBType() const override { return m_session->G_wDBType; }
    int G_nAcsPoint() const override { return m_session->G_nAcsPoint; }
    TqzConnection* dbsMain() override { return m_session->dbsMain; }
    QString UserName() const override { return m_session->UserName(); }
    QString DatabaseName() const override { return m_session->DatabaseName(); }
    int ObjectCount() const override;
    int SelectedObjectCount() const override;
    // 2 list, 3 report (the main window's view menu).
    void SetObjectListStyle(int style) override;
    void ExecuteSQL(const QString& sql) override { m_session->ExecuteSQL(sql); }
    void actNewExecute(int objectType) override;
    bool HasObjectEditor(int objectType) const override;
    void SetShortCut() override;
    bool chkDirObjGrant() override { return m_session->chkDirObjGrant(); }

    // The services of the connection, run on the main session.
    bool DBAMODE() const { return m_session->DBAMODE; }
    void ExecuteSQLWithParams(const QString& sql, const QStringList& params)
    {
        m_session->ExecuteSQLWithParams(sql, params);
    }
    void ExecuteSQLScript(const QStringList& script, bool ignoreError)
    {
        m_session->ExecuteSQLScript(script, ignoreError);
    }
    TqzQuery* OpenSQL(const QString& sql) { return m_session->OpenSQL(sql); }
    TqzQuery* OpenSQLWithParams(const QString& sql, const QStringList& params) override
    {
        return m_session->OpenSQLWithParams(sql, params);
    }
    TqzQuery* OpenSQLNoBlobs(const QString& sql, bool blobs) { return m_session->OpenSQLNoBlobs(sql, blobs); }
    QString GetMyUserName() { return m_session->GetMyUserName(); }
    void GetUser(QStringList& list, bool addPublic) { m_session->GetUser(list, addPublic); }
    void GetObject(QStringList& list, const QString& schema, const QString& type)
    {
        m_session->GetObject(list, schema, type);
    }
    void GetObjectSchemaRequired(QStringList& list, const QString& schema, const QString& type)
    {
        m_session->GetObjectSchemaRequired(list, schema, type);
    }
    void GetDBLink(QStringList& list) { m_session->GetDBLink(list); }
    void GetTBS(QStringList& list) { m_session->GetTBS(list); }
    void GetRBS(QStringList& list) { m_session->GetRBS(list); }
    void GetProfile(QStringList& list) { m_session->GetProfile(list); }
    void GetDirectory(QStringList& list) { m_session->GetDirectory(list); }
    void GetRole(QStringList& list) { m_session->GetRole(list); }
    void GetDataType(QStringList& list, int objType) { m_session->GetDataType(list, objType); }
    QString VerStr(int version, const QString& s1, const QString& s2) const
    {
        return m_session->VerStr(version, s1, s2);
    }
    QString GetTraceFileName(int sid, int serial) { return m_session->GetTraceFileName(sid, serial); }
    void SetOptionKeepAlive() { m_session->SetOptionKeepAlive(); }

    // The editor of an object, or null (no editor for the type, or it failed, or its window
    // was open already and came to the front). Never raises and shows nothing of its own.
    QWidget* OpenObject(int objectType, const QString& schema, const QString& objectName, TOpenMode mode,
                        bool showRefObject = false, int defTopRecord = 0) override;
    // Writes the object's DDL into `stream` at its position; new names, both given, script a
    // copy of a table or view. Never raises: a failing editor leaves what it wrote. True when
    // the writer ran to its end and wrote something; false when there is no writer, it failed
    // or it wrote nothing (the object could not be read).
    bool OutputScript(int objectType, const QString& schema, const QString& objectName, QIODevice& stream,
                      const QString& newSchema = QString(), const QString& newObjectName = QString());
    // Writes the GRANT statements of the object privileges on the object, each followed by a
    // line "/", in the text-file encoding. Database errors propagate.
    void OutputGrant(const QString& schema, const QString& objectName, QIODevice& stream);
    // Back up the object's DDL before and after an editor changes it, as the options ask.
    // An error (the name table's query, a file that cannot be written) propagates, so that a
    // failing backup before a change stops the change. Objects without a schema pass none.
    void SaveBeforeSource(const QString& schema, const QString& objectName, int objectType);
    void SaveAfterSource(const QString& schema, const QString& objectName, int objectType);

    // The actions on the object list and the selection they work on.
    void actOpenExecute();
    void actOpenDefineExecute();
    void actOpenSourceExecute();
    void actOpenDataExecute();
    void actOpenDataTopExecute();
    void actExecExecute();
    void actCompileExecute();

    // The list under the keyboard and the mouse: F2 renames, Enter opens, Delete drops;
    // true when the key was used.
    bool lstObjectKeyDown(const QKeyEvent& event);
    // Renaming in place: only the login user's own tables, views, sequences and synonyms.
    bool lstObjectEditing(const QTreeWidgetItem& item) const;
    void lstObjectEdited(QTreeWidgetItem& item, const QString& text);
    // The copy and paste keys act on objects in the list and on text in the find box.
    void lstObjectEnter();
    void cmbFindEnter();
    // CONSTRAINT_TYPE of the constraint (P, U, R, C ...), empty when there is none.
    QString GetConstraintType(const QString& owner, const QString& constraintName);

    // The further commands on the selection.
    void actRenameExecute();
    void actDeleteExecute();
    void actCrossExecute();
    void actAddWorkSpaceExecute();
    void actIndexMonitoringExecute() { IndexMonitoring(true); }
    void actIndexNoMonitoringExecute() { IndexMonitoring(false); }
    void actConstEnableExecute() { ConstraintState(true); }
    void actConstDisableExecute() { ConstraintState(false); }

    // User commands: the window's copy of the main window's command menu, and the run of the
    // command that a menu entry's caption names (over the selection when its text holds "&").
    void SetCommandList() override;
    void UserCommandClick(QAction& sender);
    // Reports: the window's copy of the main window's report menu, and the output of the
    // report that an entry's caption names, of the kind in its data, for the selection.
    void SetReportList() override;
    void ReportClick(QAction& sender);

    // Index fragmentation: the column of index lists and the rebuild of the selected indexes.
    // The share of deleted leaf rows of an index, measured by validating its structure on the
    // main session; errors of either statement propagate.
    double GetFragmentRatio(const QString& owner, const QString& name);
    // How an index is rebuilt (PartitionKind), by the index's own partitioning.
    int GetPartitionType(const QString& owner, const QString& name);
    void actIndexFragmentExecute();
    // The fragmentation button reads the list again; it is usable on index lists only.
    void actShowFragmentExecute();
    void actShowFragmentUpdate();
    QToolButton* btnShowFragment() const { return m_btnShowFragment; }
    // Enables and shows the object menu's commands for the tree node, the selection, the
    // database version and the copy buffer.
    void mnuObjectClick();
    // Shows the tree menu's commands for the tree's selected node.
    void popTreePopup();
    QMenu* mnuObject() const { return m_mnuObject; }
    QMenu* popTree() const { return m_popTree; }
    QMenu* mnuReport() const { return m_mnuReport; }
    QMenu* mnuCommand() const { return m_mnuCommand; }
    QAction* Action(const QString& name) const;

    // Commands whose work is done by another part of the program (copy and paste, drop,
    // scripts, exports, the information windows of a user ...) run the handler registered
    // under the action's name; without one the command stays disabled.
    using TqzActionHandler = std::function<void(TfrmObject& window)>;
    static void RegisterAction(const QString& name, TqzActionHandler handler);
    static void UnregisterAction(const QString& name);
    static bool HasAction(const QString& name);

    // The objects held by the copy command, for a paste in any object window.
    struct TqzCopiedObject
    {
        int ObjectType = 0;
        QString Owner;
        QString Name;
        // The window the object was copied in: its connection writes the object's DDL. The
        // buffer empties whenever an object window closes, so it never outlives the window.
        QPointer<TfrmObject> Source;
    };
    static QList<TqzCopiedObject> CopiedObjects;
    // The buffer was filled or emptied: every object window's paste follows.
    static void CopiedObjectsChanged();

    // Copy and paste of objects: the copy fills the buffer and puts the names on the
    // clipboard; the paste creates a copy of each buffered object in the tree's schema.
    void actCopyExecute();
    void actPasteExecute();
    // The schema a paste creates its objects in: the selected user, else the login user or
    // the owner above the selected type folder.
    QString PasteTargetSchema() const;

    // Script output of the selected objects into files, and their printing.
    void actScriptExecute();
    void actPrintExecute();
    void PrintSelectedObjects();
    // The script output dialog: true when started, with the output path (a folder, or the
    // file of one-script output) and the script name table (empty for none). Without one the
    // script output command stays disabled.
    static std::function<bool(TfrmObject& owner, QString& scriptPath, QString& nameTable)>
        ShowScriptOptionDialog;
    // The window's current script output run, unique in the process (0 before the first), so
    // that a file gathering the output of several objects knows the first write of a run.
    int ScriptOutputRun() const { return m_scriptOutputRun; }
    // The SCRIPT_NAME the name table gives the object, when it is a bare file name; empty
    // otherwise. A table name that is not [schema.]name is refused with an error.
    QString LookupScriptName(const QString& nameTable, const QString& schema, const QString& objectName,
                             const QString& typeName);

    // Text search over the definitions of objects; the hits are left in the list.
    void actGrepExecute();
    // The definition the text search reads: the script, or a program unit's source; false
    // when it could not be read.
    bool GrepText(int type, const QString& owner, const QString& name, QString& text);

    // What one step of the selection loop did with its item: done (the item is unselected),
    // removed (the object is gone: the item leaves the list), failed (it stays selected), or
    // left to the action to settle after the loop.
    enum class TqzLoopStep { Done, Removed, Failed, Pending };
    struct TqzLoopCounts
    {
        int Done = 0;
        int Failed = 0;
        int Pending = 0;
        int Unprocessed = 0; // left by Escape
    };
    // Runs `step` on each selected item of the list in list order, until Escape: wait cursor,
    // progress on the status line, no change events meanwhile. Everything is restored when it
    // ends, also by an exception, which then passes on with its item still selected.
    TqzLoopCounts SelectionLoop(bool scroll, const std::function<TqzLoopStep(QTreeWidgetItem& item)>& step);
    // The object-list report of the selected objects into the workbook file, from the
    // report definition of the name: the objects are unselected as they are taken, and
    // those not written are selected again. Shows its own errors; Done counts the objects
    // written, Failed those not written.
    TqzLoopCounts WriteObjectListReport(const QString& repName, const QString& fileName);

    // Rebuilds the tree of users and object types from the database's users, Disp, the
    // order and the options. The object list keeps what it shows.
    void ShowTree();
    // Rebuilds the object list for the selected tree node; isGrep lists the node's objects
    // without the find box. Database errors propagate after the list is tidied up, with the
    // rows read so far kept.
    void ShowObject(bool isGrep);
    // Window state, size and tree width from the layout key, and back.
    void LoadWindowSize();
    void SaveWindowSize();
    void TaskButtonClick();

    // The tree pane's handlers.
    void btnTreeClick();
    void btnLevel0Click();
    void btnLevel1Click();
    void cmbTreeChange();
    void lstTreeChange();

    // The displayed-schemas dialog (TfrmProject unless replaced): true when the user
    // confirmed a new configured list. Without one choosing "設定" shows the list already
    // configured.
    static std::function<bool(TfrmObject& owner)> ShowSchemaDialog;

    TqzTreeView* lstTree() const { return m_lstTree; }
    TqzListView* lstObject() const { return m_lstObject; }
    TqzComboBox* cmbTree() const { return m_cmbTree; }
    TqzComboBox* cmbFind() const { return m_cmbFind; }
    QToolButton* btnTree1() const { return m_btnTree1; }
    QToolButton* btnTree2() const { return m_btnTree2; }
    QToolButton* btnLevel0() const { return m_btnLevel0; }
    QToolButton* btnLevel1() const { return m_btnLevel1; }
    QWidget* pnlTree() const { return m_pnlTree; }
    QWidget* pnlFind() const { return m_pnlFind; }
    // The view type naming the saved column widths of the list now shown; empty before the
    // first list with columns.
    QString ViewType() const { return FViewType; }
    // The width of the tree pane.
    int TreeWidth() const;

    // Which users the tree shows: 0 all, 1 the login user, 2 the configured list.
    int Disp = 0;
    QPointer<QWidget> FieldWindow;

    TqzTaskButton* TaskButton() const { return m_taskButton; }
    // The child windows opened for this connection, in the main window's order.
    QList<QWidget*> OwnedWindows() const;

    // The window came to the front: its connection becomes the current one.
    void FormActivate() override;
    // May the window close? Each owned window is asked first, from the last to the first.
    bool FormCloseQuery();

protected:
    // The tree, the list and the menus of the window, built once the connection is
    // registered; an exception here fails the logon.
    virtual void BuildContents();

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateControls();
    // Connects the object list's keys, edits, drags and focus, and the find box's focus.
    void AttachListInput();
    void IndexMonitoring(bool start);
    void ConstraintState(bool enable);
    // The table of a listed constraint: its column depends on the list the node shows.
    QString ConstraintTable(const QTreeWidgetItem& item) const;
    void CreateActions();
    void SaveSource(const TqzBackupSettings& settings, const QString& schema, const QString& objectName,
                    int objectType);
    QString BackupBaseName(const QString& schema, const QString& objectName, const QString& typeName);
    void OpenSelected(TOpenMode mode, int defTopRecord);
    bool IsObjectInvalid(const QString& owner, const QString& name, const QString& typeName);
    // 0 for the database, 1 below it, and so on.
    static int TreeNodeLevel(const QTreeWidgetItem* node);
    // The type code the tree's selected node creates when it is a type folder, else -1.
    int SelectedTypeFolder() const;
    // Selects again the items of these (owner, name, type) keys after the list was rebuilt.
    void ReselectItems(const QStringList& keys);
    // Some of the items opens an installed editor on its cross-reference page.
    bool HasCrossEditor(const QList<QTreeWidgetItem*>& items) const;
    // The strip above the object list shows the connection's identification colour.
    void SetHeaderColour(TColor colour);
    void SetTreeWidth(int width);
    void CreateTaskButton();
    // The configured users of this database ("Schema" of the tree key), one a line.
    QStringList ConfiguredUsers() const;
    void SaveColumnWidths();
    // With fragment, the placeholder field gets the fragmentation ratio of the row's index.
    void FillObjectList(const QString& sql, int placeholderField, bool fragment);
    // Widens the name column to the longest name (pixels) up to a cap; never narrows it.
    void FitNameColumn(int longestName);
    void lstObjectChange();
    void FormClose();
    void Unregister();
    QString TreeKey() const;

    TqzObjectSession* m_session;
    int m_connectionNo = 0;
    int m_windowKey = 0;
    bool m_registered = false;
    bool m_listed = false;
    bool m_closed = false;
    QPointer<TqzTaskButton> m_taskButton;

    // The tree pane and the object list; owned by the window through its layout.
    QSplitter* m_spl1 = nullptr;
    QWidget* m_pnlTree = nullptr;
    QToolButton* m_btnTree1 = nullptr;
    int m_scriptOutputRun = 0;
    QToolButton* m_btnTree2 = nullptr;
    QToolButton* m_btnLevel0 = nullptr;
    QToolButton* m_btnLevel1 = nullptr;
    TqzComboBox* m_cmbTree = nullptr;
    TqzTreeView* m_lstTree = nullptr;
    QTimer* m_treeChangeDelay = nullptr;
    bool m_treeChangeAttached = true;
    QWidget* m_pnlObjectPersonalizeHeader = nullptr;
    QWidget* m_pnlFind = nullptr;
    QToolButton* m_btnWhere = nullptr;
    TqzComboBox* m_cmbFind = nullptr;
    TqzListView* m_lstObject = nullptr;
    bool m_listChangeAttached = true;
    QString FViewType;

    // The list is being filled or worked through item by item: a rebuild or a close asked
    // for meanwhile ends that work and runs after it.
    bool m_filling = false;
    int m_listWork = 0; // actions working through the selection
    bool m_stopListWork = false;
    bool m_inSelectionLoop = false;
    enum class TqzPendingRebuild { None, List, Grep };
    TqzPendingRebuild m_pendingRebuild = TqzPendingRebuild::None;
    bool ListInUse() const { return m_filling || m_listWork > 0; }
    // Runs the rebuild asked for while the list was in use, once nothing uses it any more.
    void ListWorkEnded();
    friend class TqzListWork;

    QMenu* m_mnuObject = nullptr;
    QMenu* m_mnuNew1 = nullptr;
    QMenu* m_mnuReport = nullptr;
    QMenu* m_mnuCommand = nullptr;
    QMenu* m_popTree = nullptr;
    void CreateMenus();
    void SetActionVisible(const char* name, bool visible);
    void SetActionEnabled(const char* name, bool enabled);

    // The keys of the selected items in list order, for ReselectItems.
    QStringList SelectedItemKeys() const;

    QToolButton* m_btnShowFragment = nullptr;
    bool m_fragmentRebuildPending = false;
    bool m_fragmentWarningPending = false;
    void CreateFragmentControls();
    // Whether the list built now shows the fragmentation column.
    bool FragmentShown();
    // Draws a sub item of the fragmentation column as a bar; false leaves it to the list.
    bool lstObjectCustomDrawSubItem(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index);
    // A row lacks its ratio (its index could not be measured): warn, release the button and
    // read the list again without the column.
    void FragmentDrawingFailed();
};

// Makes the index rebuild a command of every object window.
void RegisterIndexFragment();
