#pragma once

#include "shell/cmdline.h"
#include "shell/editorsettings.h"
#include "shell/mainactions.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <span>

class IObjectWindow;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QAbstractButton;
class QMenu;
class QProgressDialog;
class QScrollArea;
class QStatusBar;
class THTMLHelp;
class TqzCommandFocus;
class QSplitter;
class QToolBar;
class TqzInfoCheck;
class TqzWorkSpaceList;

// Colour of the tool bar area and the menu bar.
inline constexpr QRgb kBarColour = 0xfff1ecfa;

// The main window: the MDI frame with every command that is not tied to one child window,
// the database selector, the task bar of open windows and the message line.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    // `arguments` are the command-line arguments after the program path.
    explicit TfrmMain(const QStringList& arguments, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Start-up once the window exists: options, command states, colours.
    void FormCreate();
    // First activation: restores the layout and performs the command line's logon.
    void FormActivate();

    QMdiArea* MdiArea() const { return m_mdi; }
    QComboBox* cmbDBName() const { return m_cmbDBName; }
    QWidget* tolTask() const { return m_tolTask; }
    // Puts a window's task button after the present ones, pressed, in the task bar's group.
    void AddTaskButton(QAbstractButton* button);
    // Brings an MDI child to the front, restoring it when minimized (a task button's click).
    void ActivateChild(QWidget* child);
    QStatusBar* stsMain() const { return m_stsMain; }
    QMenu* popEditor() const { return m_popEditor; }
    // The editor settings every SQL and source editor takes (kept with the options).
    TEditorProp* prpEditor() const { return m_prpEditor.get(); }
    // After the editor options changed: every editor of every child window takes them; a
    // source frame that asked has its font size box follow.
    void ApplyEditorOptions(QObject* sender);
    THTMLHelp* HTMLHelp() const { return m_help; }
    QToolBar* ToolBar(const QString& name) const;
    QAction* Action(const QString& name) const;
    QMenu* Menu(const QString& name) const;
    QString MessageText() const;
    const TqzCommandLine& CommandLine() const { return m_commandLine; }
    // The program is ending: every child window agreed to close and open work is settled.
    bool Closing() const { return m_closing; }

    // The object window selected in the database selector, or null.
    IObjectWindow* CurrentForm() const;
    // The connection window whose "user @ database" equals `serverName`.
    IObjectWindow* GetDBForm(const QString& serverName) const;
    // The MDI child of class `meta` (or a descendant) captioned exactly `caption`, scanning
    // from the last to the first; brought to the front when `show`.
    QWidget* FindWindow(const QMetaObject& meta, const QString& caption, bool show) const;
    template <class T> T* FindWindow(const QString& caption, bool show) const
    {
        return static_cast<T*>(FindWindow(T::staticMetaObject, caption, show));
    }

    // Puts `widget` into the MDI area as a child window and shows it.
    QMdiSubWindow* AddChildWindow(QWidget* widget);
    QMdiSubWindow* SubWindowOf(const QWidget* widget) const;
    // Keeps a child window whole inside the MDI area: no larger than the area, moved in
    // where it sticks out.
    void PlaceChildWindow(QMdiSubWindow* sub) const;
    // Cascades the shown children, each a title bar further right and down, all of a size
    // that leaves them usable.
    void CascadeChildWindows();
    // The children neither hidden nor minimised, bottom to top.
    QList<QMdiSubWindow*> ShownChildWindows() const;

    // The default text of the message line: the current connection's object count, or empty
    // while another kind of window is in front. Without a connection the line is left as it is.
    void SetDefMessage();
    void SetLoopMessage(int nowCount, int maxCount);
    // The message line's text belongs to a window: the one in front when it is written, or
    // `owner`. When another window comes to the front, or the owner gives it up, the line
    // shows the default text of the current connection instead.
    void ShowMessage(const QString& text, QWidget* owner);
    void ReleaseMessage(const QWidget* owner);

    // Makes `objectWindow` the current connection in the selector, the commands and the
    // task bar colours, without bringing its own window to the front. Nothing happens for a
    // connection the selector does not list.
    void SelectConnection(IObjectWindow* objectWindow);

    // Enables the connection-dependent commands for `currentForm` (may be null).
    void prcfObjectFrontShow(IObjectWindow* currentForm);
    void cmbDBNameChange();
    // Registers and unregisters a connection window in the selector; they also tell every
    // child window that the connections changed.
    void AddConnection(IObjectWindow* objectWindow);
    void RemoveConnection(IObjectWindow* objectWindow);
    // Sends the connections-changed notice to every MDI child, synchronously.
    void NotifyDBChange();

    // Hands changed shortcuts on to every connection window.
    void SetShortCut();

    // Re-evaluates every action's enabled state.
    void UpdateActions();

    void LoadMainLayout();
    void SaveMainLayout();
    void ResetToolBarLayout();

    // Colours of a window key's connection on the task bar (default colours when none).
    bool TaskColours(int windowKey, QColor& background, QColor& foreground) const;

    // The user command and report menus from their definition files, and the web pages of
    // the help menu from the settings.
    void SetCommandList();
    void SetReportList();
    void SetHomePage();
    // A generated entry was chosen: handed to the current connection window's handler.
    void mnuUserCommandClick(QAction* entry);
    void mnuReportClick(QAction* entry);
    // Report entries are usable only with a selected object of the current connection.
    void actToolReportSetupUpdate();
    // What the connection window does with a chosen user command or report entry (its tag
    // and caption tell which); without one the entries stay disabled.
    std::function<void(IObjectWindow& owner, QAction& entry)> OnUserCommandClick;
    std::function<void(IObjectWindow& owner, QAction& entry)> OnReportClick;

    // The background check of the information page, and its opening.
    void prcCheckQZInfoUpdated();
    void mnuQzInfoClick();
    void mnuNewFeaturesClick();
    TqzInfoCheck* InfoCheck() const { return m_infoCheck; }

    // The workspace list; rebuilt whenever a connection opens or closes (`eraseForm`, a
    // closing object window, then counts as closed).
    TqzWorkSpaceList* lstWorkSpace() const { return m_lstWorkSpace; }
    void ShowWorkSpace(IObjectWindow* eraseForm);
    // Docks the workspace list: 1 top, 2 bottom, 3 left, 4 right.
    void DockWorkSpace(int align);
    void mnuWorkSpaceClick(bool visible);

protected:
    // Seams to the options records: the only places options are read and written.
    virtual void LoadOptions();
    virtual void SaveOptions();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateTaskAndStatusBars();
    void ConnectHandlers();
    QAction* Add(const TqzActionDef& def);
    void AddActions(QMenu* menu, std::initializer_list<const char*> names);
    void AddActions(QMenu* menu, std::span<const char* const> names);
    void RunWindowCommand(const char* actionName);
    void ExecuteCommand(const QString& actionName);
    void LoadToolBarLayout(QToolBar* bar, QList<std::pair<QToolBar*, QRect>>& docked);
    void SaveToolBarLayout(QToolBar* bar);
    QRect DockedRect(QToolBar* bar) const;
    void ArrangeDocked(QList<std::pair<QToolBar*, QRect>> docked);
    void mnuToolClick(QAction* entry);
    void mnuDisplayClick();
    void actDBLogonExecute();
    void actDBLogoffExecute();
    void CommitOrRollback(bool commit);
    void ShowAbout();
    void ForEachObjectWindow(const std::function<void(IObjectWindow*)>& fn, bool lastFirst) const;
    // A child window came to the front: its connection becomes the current one.
    void ChildActivated(QMdiSubWindow* sub);
    // The front child's own menu (its "mergedMenu" property) stands in the bar after the
    // edit menu while the child is in front.
    void MergeChildMenu(QWidget* front);
    // The object count of the current connection, or an empty line without one.
    void ShowDefaultMessage();
    QWidget* FrontWindow() const;
    // Edit commands on a list view with the focus: copy its captions, select every item.
    bool ListEditOperation(const QString& actionName);
    // Job runs of this program that the exit would cut: the user waits for them, stops them
    // or stays. True when the exit goes on now; otherwise the window closes once they end.
    bool SettleJobRuns();

    TqzCommandLine m_commandLine;
    bool m_activated = false;
    bool m_closing = false;
    bool m_ownsRegistry = false;

    QMdiArea* m_mdi = nullptr;
    std::map<QString, QAction*> m_actions;
    std::map<QString, QMenu*> m_menus;
    std::map<QString, QAction*> m_menuEntries;
    QMenu* m_popEditor = nullptr;
    TEditorPropPtr m_prpEditor;
    QList<QToolBar*> m_toolBars;
    QComboBox* m_cmbDBName = nullptr;
    QScrollArea* m_scrTask = nullptr;
    QWidget* m_tolTask = nullptr;
    QStatusBar* m_stsMain = nullptr;
    QLabel* m_panels[3] = {};
    // The window whose text the message line shows; null for none.
    QPointer<QWidget> m_messageOwner;
    QPointer<QProgressDialog> m_jobWait; // shown while the exit waits for job runs
    QPointer<QAction> m_mergedMenu;
    THTMLHelp* m_help = nullptr;
    // The control the edit commands act on; their states follow it.
    TqzCommandFocus* m_commandFocus = nullptr;
    QWidget* CommandFocus() const;

    void CreateWorkSpace();
    QList<IObjectWindow*> ObjectWindows() const;

    TqzWorkSpaceList* m_lstWorkSpace = nullptr;
    // Holds the MDI area and the workspace list, with the handle between them.
    QSplitter* m_splWorkSpace = nullptr;
    TqzInfoCheck* m_infoCheck = nullptr;
    // The workspace's layout values, read from the layout and written back.
    bool m_workSpaceVisible = true;
    int m_workSpaceStyle = 1;
    int m_workSpaceAlign = 2;
    int m_workSpaceSize = 0;
};

// The one main window of the process.
extern TfrmMain* frmMain;

// The file-dialog filter of the Excel files the program writes.
extern QString ExcelFilter;
// The date and time formats of the whole run, taken from the options at start.
struct TqzFormatSettings
{
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
};
extern TqzFormatSettings FormatSettings;
