#include "shell/fmain.h"

#include "common/qzcolordlg.h"
#include "common/qzcommondata.h"
#include "common/qzencoding.h"
#include "common/qzlocalwait.h"
#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "platform/db/qzdbdriver.h"
#include "platform/db/qzlogonahead.h"
#include "shell/commandfocus.h"
#include "shell/eabort.h"
#include "shell/editcommands.h"
#include "shell/editorsettings.h"
#include "shell/fsupport.h"
#include "shell/guisettings.h"
#include "shell/objectwindow.h"
#include "shell/qzcomctrls.h"
#include "shell/qzforms.h"
#include "shell/qzgrid.h"
#include "shell/qzhhelp.h"
#include "shell/qzimages.h"
#include "shell/qzinfocheck.h"
#include "shell/qzmessages.h"
#include "shell/qzstsbar.h"
#include "shell/qzusermenu.h"
#include "shell/qzwinreg.h"
#include "shell/qzworkspace.h"
#include "shell/settleevent.h"
#include "shell/windowplacement.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyleOptionMenuItem>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QtEndian>

#include <algorithm>

TfrmMain* frmMain = nullptr;
QString ExcelFilter;
TqzFormatSettings FormatSettings;

namespace {

const QString kLayoutKey = QStringLiteral("MAIN");
const QString kInfoCaption = QStringLiteral("QZ便り(&I)");

// Width kept free at the bar's right end while a maximised child shows its buttons there.
constexpr int kChildButtonsWidth = 60;

struct BarDef
{
    const char* Name;
    const char* Caption;
    QRect Designed; // left, top, width as designed; height 24
};

// In the order the layout is read.
const BarDef kBars[] = {
    {"pnlDB", "データベース", QRect(11, 2, 278, 24)},
    {"pnlEdit", "編集", QRect(302, 2, 105, 24)},
    {"pnlTool", "ツール", QRect(11, 30, 72, 24)},
    {"pnlAdmin", "管理", QRect(96, 30, 245, 24)},
    {"pnlNewObj", "新規オブジェクト", QRect(11, 58, 530, 24)},
    {"pnlTool2", "ツール", QRect(281, 30, 99, 24)},
};

// The menu bar on the tool bar colour; pop-up menus and selected items keep the platform's.
class TqzMenuBarStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const QColor bar = QColor::fromRgba(kBarColour);
        if (element == CE_MenuBarEmptyArea) {
            QRect band = option->rect;
            if (ChildMaximised(widget)) {
                QProxyStyle::drawControl(element, option, painter, widget);
                band.setRight(band.right() - kChildButtonsWidth);
            }
            painter->fillRect(band, bar);
            return;
        }
        if (element == CE_MenuBarItem && !(option->state & State_Selected)) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem copy = *item;
                copy.palette.setColor(QPalette::Window, bar);
                copy.palette.setColor(QPalette::Button, bar);
                painter->fillRect(option->rect, bar);
                QProxyStyle::drawControl(element, &copy, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    static bool ChildMaximised(const QWidget* widget)
    {
        const auto* main = widget ? qobject_cast<const TfrmMain*>(widget->window()) : nullptr;
        const QMdiSubWindow* active = main ? main->MdiArea()->activeSubWindow() : nullptr;
        return active && active->isMaximized();
    }
};

// The tool bars flat on the bar colour, without a frame, their items one pixel apart. A style
// rather than a style sheet: a style sheet costs the start-up several milliseconds.
class TqzToolBarStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_ToolBar) {
            painter->fillRect(option->rect, QColor::fromRgba(kBarColour));
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // A floating bar has no frame either.
        if (element == PE_FrameMenu)
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_ToolBarFrameWidth:
        case PM_ToolBarItemMargin:
            return 0;
        case PM_ToolBarItemSpacing:
            return 1;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

// Paints the background of the widgets it watches in the bar colour, before they paint
// themselves. Unlike a palette it passes nothing on to their children.
class TqzBarBackground : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            QPainter painter(static_cast<QWidget*>(watched));
            painter.fillRect(static_cast<QPaintEvent*>(event)->rect(), QColor::fromRgba(kBarColour));
        }
        return false;
    }
};

QByteArray PackRect(const QRect& r)
{
    QByteArray data(16, '\0');
    const qint32 values[4] = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<qint32>(values[i], data.data() + i * 4);
    return data;
}

bool UnpackRect(const QByteArray& data, QRect& r)
{
    if (data.size() != 16)
        return false;
    const auto at = [&](int i) { return qFromLittleEndian<qint32>(data.constData() + i * 4); };
    r = QRect(QPoint(at(0), at(1)), QSize(at(2) - at(0), at(3) - at(1)));
    return true;
}

// The stored names of the command shortcuts, in the order they are read and written.
const struct
{
    const char* Value;
    const char* Action;
} kShortcutValues[] = {
    {"DBCommit", "actDBCommit"},
    {"DBRollback", "actDBRollback"},
    {"DBLogon", "actDBLogon"},
    {"DBLogoff", "actDBLogoff"},
    {"FileExit", "actFileExit"},
    {"EditUndo", "actEditUndo"},
    {"EditRedo", "actEditRedo"},
    {"EditCut", "actEditCut"},
    {"EditCopy", "actEditCopy"},
    {"EditPaste", "actEditPaste"},
    {"EditDelete", "actEditDelete"},
    {"EditSelectAll", "actEditSelectAll"},
    {"EditSelectMode", "actEditSelectMode"},
    {"EditFind", "actEditFind"},
    {"EditFindNext", "actEditFindNext"},
    {"EditFindPrev", "actEditFindPrev"},
    {"EditFindClear", "actEditFindClear"},
    {"EditReplace", "actEditReplace"},
    {"EditJump", "actEditJump"},
    {"EditFormat", "actEditFormat"},
    {"EditComment", "actEditComment"},
    {"EditUpperCase", "actEditUpperCase"},
    {"EditLowerCase", "actEditLowerCase"},
    {"EditHanToZen", "actEditHanToZen"},
    {"EditZenToHan", "actEditZenToHan"},
    {"EditIndentF", "actEditIndentF"},
    {"EditIndentR", "actEditIndentR"},
    {"EditMacroRec", "actEditMacroRec"},
    {"EditMacroExec", "actEditMacroExec"},
    {"EditMacroSave", "actEditMacroSave"},
    {"EditMacroLoad", "actEditMacroLoad"},
    {"EditOpen", "actEditJumpDefine"},
    {"ObjectNew", "actNew"},
    {"ObjectRename", "actRename"},
    {"ObjectOpen", "actOpen"},
    {"ObjectOpenDefine", "actOpenDefine"},
    {"ObjectOpenSource", "actOpenSource"},
    {"ObjectOpenData", "actOpenData"},
    {"ObjectOpenDataTop", "actOpenDataTop"},
    {"ObjectExec", "actExec"},
    {"ObjectCompile", "actCompile"},
    {"ObjectScript", "actScript"},
    {"ObjectPrint", "actPrint"},
    {"ObjectSynonym", "actSynonym"},
    {"ObjectCross", "actCross"},
    {"ObjectMatrix", "actMatrix"},
    {"ObjectGrant", "actGrant"},
    {"ObjectAnalyze", "actAnalyze"},
    {"ObjectComment", "actComment"},
    {"ObjectDelete", "actDelete"},
    {"ObjectGrep", "actGrep"},
    {"ObjectExport", "actExport"},
    {"ObjectExportdp", "actExportdp"},
    {"ObjectLoad", "actLoad"},
    {"ViewSQL", "actViewSQL"},
    {"ViewScript", "actViewScript"},
    {"ViewField", "actViewField"},
    {"ViewTemplate", "actViewTemplate"},
    {"ViewSQLCatch", "actViewSQLCatch"},
    {"ViewSQLCRUD", "actViewSQLCRUD"},
    {"AdminUser", "actAdminUser"},
    {"AdminStorage", "actAdminStorage"},
    {"AdminSession", "actAdminSession"},
    {"AdminLock", "actAdminLock"},
    {"AdminDatabase", "actAdminDatabase"},
    {"AdminContainer", "actAdminCDB"},
    {"AdminInMemory", "actAdminInMemory"},
    {"AdminPerform", "actAdminPerform"},
    {"AdminDustBox", "actAdminDustBox"},
    {"AdminExport", "actAdminExport"},
    {"AdminExportdp", "actAdminExportdp"},
    {"AdminImport", "actAdminImport"},
    {"AdminImportdp", "actAdminImportdp"},
    {"AdminLoad", "actAdminLoad"},
    {"AdminStatsPack", "actAdminStatsPack"},
    {"ToolCommandSetup", "actToolCommandSetup"},
    {"ToolReportSetup", "actToolReportSetup"},
    {"ToolOption", "actToolOption"},
    {"ViewComp", "actViewComp"},
    {"ToolIndexAdviser", "actToolIndexAdviser"},
    {"ToolDBTest", "actToolDBTest"},
    {"ToolEditorOption", "actToolEditorOption"},
    {"ToolScriptOption", "actToolScriptOption"},
};

// The edit commands, as the edit menu and the editor's context menu list them; null: a
// separator.
const char* const kEditEntries[] = {
    "actEditUndo",
    "actEditRedo",
    nullptr,
    "actEditCut",
    "actEditCopy",
    "actEditPaste",
    "actEditDelete",
    "actEditSelectAll",
    "actEditSelectMode",
    nullptr,
    "actEditFind",
    "actEditFindNext",
    "actEditFindPrev",
    "actEditReplace",
    "actEditFindClear",
    "actEditJump",
    nullptr,
    "actEditUpperCase",
    "actEditLowerCase",
    "actEditHanToZen",
    "actEditZenToHan",
    nullptr,
    "actEditIndentF",
    "actEditIndentR",
    "actEditComment",
    "actEditFormat",
    nullptr,
    "actEditMacroRec",
    "actEditMacroExec",
    "actEditMacroSave",
    "actEditMacroLoad",
    nullptr,
    "actEditJumpDefine",
};

int MonitorCount()
{
    return static_cast<int>(QGuiApplication::screens().size());
}

} // namespace

TfrmMain::TfrmMain(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent)
    , m_commandLine(ParseCommandLine(arguments))
    , m_prpEditor(NewEditorProp())
{
    frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    setProperty("helpContext", 100);
    setWindowTitle(QApplication::applicationName());
    setWindowIcon(TqzImageList::instance().Icon(0));

    m_help = new THTMLHelp(this);
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreateTaskAndStatusBars();
    CreateWorkSpace();
    ConnectHandlers();
    // Checked while the focused SQL editor selects boxes.
    Action(QStringLiteral("actEditSelectMode"))->setCheckable(true);
    resize(1024, 700);

    // The command shortcuts are kept with the options.
    SetOptionKeyHandler(
        QStringLiteral("SHORTCUT"),
        {[this](TqzRegistry& key) {
             for (const auto& row : kShortcutValues) {
                 QAction* action = Action(QString::fromLatin1(row.Action));
                 const QString text =
                     key.GetString(QString::fromLatin1(row.Value), ShortCutToText(action->shortcut()));
                 action->setShortcut(TextToShortCut(text));
             }
         },
         [this](TqzRegistry& key) {
             for (const auto& row : kShortcutValues)
                 key.WriteString(QString::fromLatin1(row.Value),
                                 ShortCutToText(Action(QString::fromLatin1(row.Action))->shortcut()));
         }});
    // The editor settings: the formatter's and the reserved words into their globals, the
    // rest onto the property set every editor takes.
    SetOptionKeyHandler(QStringLiteral("FORMAT"), {LoadFormatSettings, SaveFormatSettings});
    SetOptionKeyHandler(QStringLiteral("RESERVE"),
                        {[](TqzRegistry& key) { ReserveWordList = LoadReserveWords(key); },
                         [](TqzRegistry& key) { SaveReserveWords(key, ReserveWordList); }});
    SetOptionKeyHandler(QStringLiteral("EDITOR"),
                        {[this](TqzRegistry& key) { LoadEditorSettings(key, *m_prpEditor, ReserveWordList); },
                         [this](TqzRegistry& key) { SaveEditorSettings(key, *m_prpEditor); }});
    // The display options of the controls whose settings the shell keeps.
    SetEditorDisplayOptionsHandler([this](QWidget* control) {
        if (ApplyEditorOptionsTo(control, *m_prpEditor, m_popEditor))
            return true;
        if (qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QTextEdit*>(control)) {
            control->setFont(EditorFont(*m_prpEditor));
            return true;
        }
        if (auto* grid = qobject_cast<TqzStringGrid*>(control)) {
            grid->SetGridMode(TqzGridEditorMode::geAccess);
            return true;
        }
        return false;
    });
}

TfrmMain::~TfrmMain()
{
    SetOptionKeyHandler(QStringLiteral("SHORTCUT"), {});
    for (const char* key : {"FORMAT", "RESERVE", "EDITOR"})
        SetOptionKeyHandler(QString::fromLatin1(key), {});
    SetEditorDisplayOptionsHandler({});
    if (m_ownsRegistry) {
        delete ConectionMgr;
        ConectionMgr = nullptr;
    }
    // The children go after this part of the window: nothing of theirs may call back.
    m_mdi->disconnect(this);
    m_cmbDBName->disconnect(this);
    qApp->disconnect(this);
    if (m_commandFocus)
        m_commandFocus->disconnect(this);
    QGuiApplication::clipboard()->disconnect(this);
    TqzWindowRegistry::instance().disconnect(this);
    delete m_mdi;
    if (frmMain == this)
        frmMain = nullptr;
}

// ---------------------------------------------------------------------------------------
// Building the window

QAction* TfrmMain::Add(const TqzActionDef& def)
{
    auto* action = new QAction(QString::fromUtf8(def.Caption), this);
    const QString name = QString::fromLatin1(def.Name);
    action->setObjectName(name);
    action->setProperty("category", QString::fromUtf8(def.Category));
    if (def.Hint) {
        const QString hint = QString::fromUtf8(def.Hint);
        action->setToolTip(HintShort(hint));
        action->setStatusTip(HintLong(hint));
    }
    if (def.Shortcut)
        action->setShortcut(QKeySequence(QString::fromLatin1(def.Shortcut), QKeySequence::PortableText));
    if (def.Image >= 0)
        action->setIcon(TqzImageList::instance().Icon(def.Image));
    action->setProperty("imageIndex", def.Image);
    m_actions[name] = action;
    return action;
}

void TfrmMain::CreateActions()
{
    for (const TqzActionDef& def : MainActionDefs()) {
        QAction* action = Add(def);
        const QString name = QString::fromLatin1(def.Name);
        if (def.Rule == TqzEnableRule::ObjectList) {
            // Holds the shortcut only; its key must not fire on the main window.
            action->setShortcutContext(Qt::WidgetShortcut);
            continue;
        }
        if (def.Rule == TqzEnableRule::NewObject) {
            const int type = def.Image;
            connect(action, &QAction::triggered, this, [this, type] {
                // Errors of the editor are the editor's business here.
                try {
                    if (IObjectWindow* current = CurrentForm())
                        current->actNewExecute(type);
                } catch (...) {
                }
            });
            continue;
        }
        connect(action, &QAction::triggered, this, [this, name] { ExecuteCommand(name); });
        addAction(action); // shortcuts work wherever the focus is in the window
    }
}

void TfrmMain::AddActions(QMenu* menu, std::initializer_list<const char*> names)
{
    AddActions(menu, std::span<const char* const>(names.begin(), names.size()));
}

void TfrmMain::AddActions(QMenu* menu, std::span<const char* const> names)
{
    for (const char* name : names) {
        if (!name)
            menu->addSeparator();
        else
            menu->addAction(Action(QString::fromLatin1(name)));
    }
}

void TfrmMain::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mnuMain"));
    bar->setStyle(new TqzMenuBarStyle(QApplication::style()->name()));
    bar->style()->setParent(bar);
    bar->setAutoFillBackground(true);

    const auto top = [&](const char* name, const char* caption) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
        menu->setObjectName(QString::fromLatin1(name));
        m_menus[QString::fromLatin1(name)] = menu;
        return menu;
    };
    const auto entry = [&](QMenu* menu, const char* name, const char* caption) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        m_menuEntries[QString::fromLatin1(name)] = a;
        return a;
    };

    QMenu* file = top("mnuFile", "ファイル(&F)");
    AddActions(file, {"actDBCommit", "actDBRollback", "actDBLogon", "actDBLogoff", nullptr, "actFileExit"});

    QMenu* edit = top("mnuEdit", "編集(&E)");
    AddActions(edit, kEditEntries);

    QMenu* display = top("mnuDisplay", "表示(&V)");
    AddActions(display, {"actViewSQL", "actViewScript", "actViewField", "actViewTemplate", nullptr});
    QMenu* toolbars = display->addMenu(QStringLiteral("ツールバー"));
    toolbars->setObjectName(QStringLiteral("mnuToolbar"));
    m_menus[QStringLiteral("mnuToolbar")] = toolbars;
    const struct
    {
        const char* Name;
        const char* Caption;
        int Tag;
    } toolEntries[] = {
        {"mnuTool1", "標準", 1},   {"mnuTool2", "編集", 2}, {"mnuTool3", "表示", 3},
        {"mnuTool7", "ツール", 7}, {"mnuTool4", "管理", 4}, {"mnuTool5", "新規作成", 5},
    };
    for (const auto& t : toolEntries) {
        QAction* a = entry(toolbars, t.Name, t.Caption);
        a->setCheckable(true);
        a->setChecked(true);
        a->setData(t.Tag);
    }
    toolbars->addSeparator();
    entry(toolbars, "mnuTool6", "位置の初期化")->setData(6);
    connect(toolbars, &QMenu::triggered, this, [this](QAction* a) { mnuToolClick(a); });

    QAction* workSpace = entry(display, "mnuWorkSpace", "ワークスペース");
    workSpace->setCheckable(true);
    workSpace->setChecked(true);
    QAction* taskBar = entry(display, "mnuTaskBar", "タスクバー");
    taskBar->setCheckable(true);
    taskBar->setChecked(true);
    QAction* stsBar = entry(display, "mnuStsbar", "ステータスバー");
    stsBar->setCheckable(true);
    stsBar->setChecked(true);
    display->addSeparator();
    auto* viewStyle = new QActionGroup(this);
    QAction* dispList = entry(display, "mnuDispList", "一覧(&L)");
    QAction* dispReport = entry(display, "mnuDispReport", "詳細(&D)");
    for (QAction* a : {dispList, dispReport}) {
        a->setCheckable(true);
        viewStyle->addAction(a);
    }
    dispReport->setChecked(true);
    display->addSeparator();
    QAction* reload = entry(display, "mnuReload", "最新の情報に更新(&R)");
    reload->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(reload);
    connect(display, &QMenu::aboutToShow, this, [this] { mnuDisplayClick(); });

    QMenu* admin = top("mnuAdmin", "管理(&A)");
    AddActions(admin, {"actAdminUser", "actAdminStorage", "actAdminSession", "actAdminLock", "actAdminJob",
                       "actAdminDatabase", "actAdminCDB", "actAdminInMemory", "actAdminPerform",
                       "actAdminDustBox", nullptr, "actAdminExport", "actAdminExportdp", "actAdminImport",
                       "actAdminImportdp", "actAdminLoad", "actAdminStatsPack"});

    QMenu* tool = top("mnuTool", "ツール(&T)");
    QMenu* commands = tool->addMenu(QStringLiteral("ユーザー定義コマンド"));
    commands->setObjectName(QStringLiteral("mnuCommandMenu"));
    m_menus[QStringLiteral("mnuCommandMenu")] = commands;
    commands->addSeparator();
    commands->addAction(Action(QStringLiteral("actToolCommandSetup")));
    QMenu* reports = tool->addMenu(QStringLiteral("レポート出力"));
    reports->setObjectName(QStringLiteral("mnuReportMenu"));
    m_menus[QStringLiteral("mnuReportMenu")] = reports;
    reports->addSeparator();
    reports->addAction(Action(QStringLiteral("actToolReportSetup")));
    AddActions(tool,
               {"actViewComp", "actToolIndexAdviser", "actViewSQLCatch", "actViewSQLCRUD", "actToolDBTest",
                nullptr, "actToolOption", "actToolEditorOption", "actToolScriptOption"});

    QMenu* window = top("mnuWindow", "ウィンドウ(&W)");
    connect(window, &QMenu::aboutToShow, this, [this, window] {
        window->clear();
        AddActions(window, {"actWindowCascade", "actWindowTileH", "actWindowTileV", "actWindowMinimizeAll",
                            nullptr, "actWindowClose"});
        const QList<QMdiSubWindow*> children = m_mdi->subWindowList(QMdiArea::CreationOrder);
        if (!children.isEmpty())
            window->addSeparator();
        int number = 0;
        for (QMdiSubWindow* child : children) {
            QAction* a = window->addAction(QStringLiteral("&%1 %2").arg(++number).arg(child->windowTitle()));
            a->setCheckable(true);
            a->setChecked(child == m_mdi->activeSubWindow());
            connect(a, &QAction::triggered, this, [this, child = QPointer<QMdiSubWindow>(child)] {
                if (child) {
                    child->showNormal();
                    m_mdi->setActiveSubWindow(child);
                }
            });
        }
    });
    AddActions(window, {"actWindowCascade", "actWindowTileH", "actWindowTileV", "actWindowMinimizeAll",
                        nullptr, "actWindowClose"});

    QMenu* help = top("mnuHelp", "ヘルプ(&H)");
    AddActions(help, {"actHelp", nullptr});
    QMenu* homePage = help->addMenu(QStringLiteral("ホームページを開く"));
    homePage->setObjectName(QStringLiteral("mnuHelpHomePage"));
    m_menus[QStringLiteral("mnuHelpHomePage")] = homePage;
    AddActions(homePage, {"actHelpHomePageTop", "actHelpHomePageFAQ"});
    AddActions(help, {nullptr, "actHelpAbout", "actHelpSupport"});

    QAction* newFeatures = bar->addAction(QStringLiteral("新機能(&N)"));
    newFeatures->setObjectName(QStringLiteral("mnuNewFeatures"));
    m_menuEntries[QStringLiteral("mnuNewFeatures")] = newFeatures;
    connect(newFeatures, &QAction::triggered, this, [this] { mnuNewFeaturesClick(); });
    // Usable once the settings name the information page.
    QAction* info = bar->addAction(kInfoCaption);
    info->setObjectName(QStringLiteral("mnuQzInfo"));
    info->setEnabled(false);
    m_menuEntries[QStringLiteral("mnuQzInfo")] = info;
    connect(info, &QAction::triggered, this, [this] { RunCommand(this, [this] { mnuQzInfoClick(); }); });
    connect(reports, &QMenu::aboutToShow, this, [this] { actToolReportSetupUpdate(); });

    m_popEditor = new QMenu(this);
    m_popEditor->setObjectName(QStringLiteral("popEditor"));
    AddActions(m_popEditor, kEditEntries);
    AddActions(m_popEditor, {"actViewField", "actViewTemplate"});
}

void TfrmMain::CreateToolBars()
{
    auto* barStyle = new TqzToolBarStyle(QApplication::style()->name());
    barStyle->setParent(this);
    for (const BarDef& def : kBars) {
        auto* bar = new QToolBar(QString::fromUtf8(def.Caption), this);
        bar->setObjectName(QString::fromLatin1(def.Name));
        bar->setIconSize(QSize(16, 16));
        bar->setMovable(true);
        bar->setFloatable(true);
        bar->setStyle(barStyle);
        m_toolBars.append(bar);
    }
    const auto fill = [&](const char* barName, std::initializer_list<const char*> names) {
        QToolBar* bar = ToolBar(QString::fromLatin1(barName));
        for (const char* name : names) {
            if (!name)
                bar->addSeparator();
            else if (qstrcmp(name, "cmbDBName") == 0)
                bar->addWidget(m_cmbDBName);
            else
                bar->addAction(Action(QString::fromLatin1(name)));
        }
    };

    m_cmbDBName = new QComboBox(this);
    m_cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    // At least its designed width, wider for a connection that would not fit.
    m_cmbDBName->setMinimumWidth(181);
    m_cmbDBName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_cmbDBName->setToolTip(QStringLiteral("現行データベース"));
    m_cmbDBName->setFocusPolicy(Qt::ClickFocus);
    m_cmbDBName->setItemDelegate(new TqzConnectionItemDelegate(m_cmbDBName));

    fill("pnlDB", {"actDBLogon", "actDBLogoff", "cmbDBName", "actDBCommit", "actDBRollback"});
    fill("pnlEdit", {"actEditUndo", nullptr, "actEditCut", "actEditCopy", "actEditPaste"});
    fill("pnlTool", {"actViewSQL", "actViewScript", "actViewField"});
    fill("pnlAdmin",
         {"actAdminUser", "actAdminStorage", "actAdminSession", "actAdminLock", "actAdminDatabase",
          "actAdminCDB", "actAdminInMemory", "actAdminPerform", "actAdminDustBox", "actAdminJob"});
    fill("pnlTool2", {"actViewComp", "actToolIndexAdviser", "actViewSQLCatch", "actViewSQLCRUD"});
    QToolBar* newObj = ToolBar(QStringLiteral("pnlNewObj"));
    for (const TqzActionDef& def : MainActionDefs()) {
        if (def.Rule == TqzEnableRule::NewObject)
            newObj->addAction(Action(QString::fromLatin1(def.Name)));
    }
    ResetToolBarLayout();
}

void TfrmMain::CreateTaskAndStatusBars()
{
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_mdi, 1);

    m_scrTask = new QScrollArea(central);
    m_scrTask->setObjectName(QStringLiteral("scrTask"));
    m_scrTask->setFixedHeight(28);
    m_scrTask->setFrameShape(QFrame::NoFrame);
    m_scrTask->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrTask->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrTask->setWidgetResizable(true);
    m_tolTask = new QWidget;
    auto* background = new TqzBarBackground(m_scrTask);
    m_scrTask->installEventFilter(background);
    m_tolTask->installEventFilter(background);
    m_tolTask->setObjectName(QStringLiteral("tolTask"));
    auto* row = new QHBoxLayout(m_tolTask);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(1);
    row->addStretch(1);
    m_scrTask->setWidget(m_tolTask);
    column->addWidget(m_scrTask);
    setCentralWidget(central);

    auto* taskGroup = new QButtonGroup(m_tolTask);
    taskGroup->setObjectName(QStringLiteral("taskGroup"));
    taskGroup->setExclusive(true);

    // Right click on a task button activates its window; "閉じる" then closes it.
    m_tolTask->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tolTask, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (auto* button = qobject_cast<QAbstractButton*>(m_tolTask->childAt(pos)))
            button->click();
        QMenu popTask(this);
        popTask.setObjectName(QStringLiteral("popTask"));
        QAction* close = popTask.addAction(QStringLiteral("閉じる"));
        close->setObjectName(QStringLiteral("mnuCloseWindow"));
        close->setToolTip(QStringLiteral("閉じる"));
        close->setStatusTip(QStringLiteral("選択中のウィンドウを閉じます。"));
        if (popTask.exec(m_tolTask->mapToGlobal(pos)) == close) {
            if (QMdiSubWindow* active = m_mdi->activeSubWindow())
                active->close();
        }
    });

    m_stsMain = new TqzStatusBar(this);
    m_stsMain->setObjectName(QStringLiteral("stsMain"));
    m_stsMain->setSizeGripEnabled(true);
    const Qt::Alignment aligns[3] = {Qt::AlignRight | Qt::AlignVCenter, Qt::AlignCenter,
                                     Qt::AlignLeft | Qt::AlignVCenter};
    const int widths[3] = {100, 20, 50};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(m_stsMain);
        m_panels[i]->setObjectName(QStringLiteral("stsPanel%1").arg(i));
        m_panels[i]->setAlignment(aligns[i]);
        m_panels[i]->setMinimumWidth(widths[i]);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        // As tall as a Japanese line from the start, so the workspace does not shrink when
        // the first message arrives.
        m_panels[i]->setText(QStringLiteral("あA"));
        m_panels[i]->setMinimumHeight(m_panels[i]->sizeHint().height());
        m_panels[i]->clear();
    }
    m_stsMain->addWidget(m_panels[0], 0);
    m_stsMain->addWidget(m_panels[1], 0);
    m_stsMain->addWidget(m_panels[2], 1);
    setStatusBar(m_stsMain);
    // Ahead of the status bar's own filter, which keeps hints out of its message area.
    installEventFilter(this);
}

void TfrmMain::ConnectHandlers()
{
    connect(m_cmbDBName, &QComboBox::currentIndexChanged, this, [this] { cmbDBNameChange(); });
    connect(&TqzWindowRegistry::instance(), &TqzWindowRegistry::changed, this, [this] { UpdateActions(); });
    m_commandFocus = new TqzCommandFocus(this);
    connect(m_commandFocus, &TqzCommandFocus::Changed, this, [this] { UpdateActions(); });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateActions(); });
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TfrmMain::ChildActivated);

    connect(m_menuEntries[QStringLiteral("mnuTaskBar")], &QAction::triggered, this,
            [this](bool checked) { m_scrTask->setVisible(checked); });
    connect(m_menuEntries[QStringLiteral("mnuStsbar")], &QAction::triggered, this,
            [this](bool checked) { m_stsMain->setVisible(checked); });
    connect(m_menuEntries[QStringLiteral("mnuWorkSpace")], &QAction::triggered, this,
            [this](bool checked) { mnuWorkSpaceClick(checked); });
    const auto setListStyle = [this](int style) {
        ForEachObjectWindow([style](IObjectWindow* w) { w->SetObjectListStyle(style); }, true);
    };
    connect(m_menuEntries[QStringLiteral("mnuDispList")], &QAction::triggered, this,
            [setListStyle] { setListStyle(2); });
    connect(m_menuEntries[QStringLiteral("mnuDispReport")], &QAction::triggered, this,
            [setListStyle] { setListStyle(3); });
    connect(m_menuEntries[QStringLiteral("mnuReload")], &QAction::triggered, this, [this] {
        if (QMdiSubWindow* active = m_mdi->activeSubWindow()) {
            QEvent reload(WM_RELOAD);
            RunCommand(this, [&] { QCoreApplication::sendEvent(active->widget(), &reload); });
        }
    });
}

// ---------------------------------------------------------------------------------------
// Start-up and shutdown

namespace {

QString ReadRegistryOracleHome()
{
    try {
        TqzRegistry machine;
        machine.SetRootKey(RegistryRoot::LocalMachine);
        if (!machine.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\ORACLE")))
            return {};
        return machine.GetString(QStringLiteral("ORACLE_HOME"), QString());
    } catch (...) {
        return {};
    }
}

// A missing or unreadable index leaves its list empty.
QStringList LoadIndex(const QString& path, const TqzTextEncoding& encoding)
{
    try {
        return LoadLinesFromFile(path, encoding);
    } catch (...) {
        return {};
    }
}

} // namespace

void TfrmMain::FormCreate()
{
    setWindowTitle(QApplication::applicationName());
    setWindowIcon(TqzImageList::instance().Icon(0));
    if (!ConectionMgr) {
        ConectionMgr = new TqzConectionMgr;
        m_ownsRegistry = true;
    }
    RegistryOracleHome = ReadRegistryOracleHome();
    LoadOptions();
    OracleHomePath = AppOption.OracleHome;
    FormatSettings.ShortDateFormat = FormatSettings.LongDateFormat = AppOption.DateFormat;
    FormatSettings.ShortTimeFormat = FormatSettings.LongTimeFormat = AppOption.TimeFormat;
    SQLHistoryIndex =
        LoadIndex(AppOption.TempDir + QStringLiteral("SQLLOG.IDX"), TqzTextEncoding(TextEncodingKind::Ansi));
    FavoriteSQLIndex = LoadIndex(AppOption.TempDir + QStringLiteral("SQLLOGF.IDX"), GetFileEncoding());
    ExcelFilter = AppOption.ExcelExt.compare(QLatin1String(".XLSX"), Qt::CaseInsensitive) == 0
                      ? QStringLiteral("Excelファイル(*.xlsx)|*.xlsx")
                      : QStringLiteral("Excelファイル(*.xls)|*.xls");
    SetCommandList();
    SetReportList();
    SetHomePage();
    TqzWindowRegistry::instance().RegisterCreator(QStringLiteral("TfrmSupport"),
                                                  [](IObjectWindow*) { TfrmSupport::ShowWindow(); });
    menuBar()->update();
    cmbDBNameChange();
    // The check waits on the web server in the background, after the window shows.
    QTimer::singleShot(0, this, [this] { prcCheckQZInfoUpdated(); });
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_activated)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TfrmMain::FormActivate()
{
    if (m_activated)
        return;
    m_activated = true;
    LoadMainLayout();
    ForcedDBVersion = m_commandLine.ForcedDBVersion;
    ForceDebug = m_commandLine.ForceDebug;
    if (m_commandLine.HasLogon()) {
        // The window paints before a logon that takes time; one made ahead that has ended
        // takes none, and the paint after it would draw everything again.
        if (!LogonAheadEnded()) {
            const TqzLocalWait wait;
            QCoreApplication::processEvents();
        }
        const TqzLogonRequest request = m_commandLine.LogonRequest();
        RunCommand(this, [&] { TqzWindowRegistry::instance().Logon(request); });
    } else {
        actDBLogonExecute();
    }
}

void TfrmMain::LoadOptions()
{
    ::LoadOptions();
}

void TfrmMain::SaveOptions()
{
    ::SaveOptions();
}

bool TfrmMain::SettleJobRuns()
{
    if (m_jobWait)
        return false;
    const int runs = qzdb::JobRunsGoing();
    if (runs == 0)
        return true;
    const int answer = ShowMessageBox(
        QStringLiteral(
            "実行中のジョブが%1件あります。終了すると中断されます。\n終了を待ってから閉じますか？\n\n"
            "[はい] ジョブの終了を待って閉じる\n[いいえ] ジョブを中止して閉じる\n[キャンセル] 閉じない")
            .arg(runs),
        MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer != IDYES && answer != IDNO)
        return false;
    const bool stop = answer == IDNO;
    qzdb::EndJobRuns(stop);
    // The window stays alive while the runs end; 中止 stops those still going.
    auto* wait = new QProgressDialog(stop ? QStringLiteral("ジョブを中止しています。")
                                          : QStringLiteral("ジョブの終了を待っています。"),
                                     QStringLiteral("中止"), 0, 0, this);
    wait->setWindowTitle(AppTitle());
    wait->setWindowModality(Qt::WindowModal);
    wait->setAutoClose(false);
    wait->setAutoReset(false);
    wait->setMinimumDuration(0);
    wait->setAttribute(Qt::WA_DeleteOnClose);
    connect(wait, &QProgressDialog::canceled, wait, [wait] {
        qzdb::EndJobRuns(true);
        wait->setLabelText(QStringLiteral("ジョブを中止しています。"));
        wait->setCancelButton(nullptr);
    });
    auto* poll = new QTimer(wait);
    connect(poll, &QTimer::timeout, this, [this, wait] {
        if (qzdb::JobRunsGoing() > 0)
            return;
        m_jobWait.clear();
        wait->close();
        QTimer::singleShot(0, this, &QWidget::close);
    });
    poll->start(50);
    m_jobWait = wait;
    wait->show();
    return false;
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // Every child window is asked first; an editor with unapplied changes can refuse.
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (auto* form = qobject_cast<TqzForm*>(sub->widget())) {
            if (!form->CloseQuery()) {
                event->ignore();
                return;
            }
        }
    }

    // Each step runs on its own: a failure is shown once all have run, so that the options
    // are always saved. Only a quiet stop of the performance auto-save keeps the program open.
    QStringList failures;
    const auto guarded = [&](const std::function<void()>& step) {
        try {
            step();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            failures << QString::fromUtf8(e.what());
        } catch (...) {
            failures << QStringLiteral("不明なエラーが発生しました。");
        }
    };
    try {
        guarded([&] {
            if (IObjectWindow* current = CurrentForm())
                TqzWindowRegistry::instance().Run(QStringLiteral("TfrmPerform.AutoSave"), current);
        });
    } catch (const EAbort&) {
        event->ignore();
        return;
    }
    // Then each connection with open work, once: committed, rolled back, or the exit is off.
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (dynamic_cast<IObjectWindow*>(sub->widget())) {
            TqzSettleTransactionEvent settle;
            QCoreApplication::sendEvent(sub->widget(), &settle);
            if (settle.Refused) {
                event->ignore();
                return;
            }
        }
    }
    if (!SettleJobRuns()) {
        event->ignore();
        return;
    }
    m_closing = true;
    QList<QWidget*> objectWindows;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (dynamic_cast<IObjectWindow*>(sub->widget()))
            objectWindows.prepend(sub->widget());
    }
    for (QWidget* w : objectWindows) {
        QPointer<QWidget> guard(w);
        try {
            guarded([&] {
                if (guard) {
                    if (QMdiSubWindow* sub = SubWindowOf(guard))
                        sub->close();
                    else
                        guard->close();
                }
            });
        } catch (const EAbort&) {
        }
    }
    const auto step = [&](const std::function<void()>& fn) {
        try {
            guarded(fn);
        } catch (const EAbort&) {
        }
    };
    step([&] {
        delete ConectionMgr;
        ConectionMgr = nullptr;
    });
    step([&] { SaveMainLayout(); });
    step([&] { SaveOptions(); });
    if (!failures.isEmpty())
        ShowMessageBox(failures.join(QLatin1Char('\n')), MB_OK | MB_ICONWARNING);
    event->accept();
}

// ---------------------------------------------------------------------------------------
// Layout

QRect TfrmMain::DockedRect(QToolBar* bar) const
{
    return bar->geometry();
}

void TfrmMain::ArrangeDocked(QList<std::pair<QToolBar*, QRect>> docked)
{
    std::stable_sort(docked.begin(), docked.end(), [](const auto& a, const auto& b) {
        if (a.second.top() != b.second.top())
            return a.second.top() < b.second.top();
        return a.second.left() < b.second.left();
    });
    for (const auto& [bar, rect] : docked)
        removeToolBar(bar);
    int rowTop = 0;
    bool first = true;
    for (const auto& [bar, rect] : docked) {
        if (!first && rect.top() != rowTop)
            addToolBarBreak(Qt::TopToolBarArea);
        first = false;
        rowTop = rect.top();
        bar->setWindowFlags(Qt::Widget);
        addToolBar(Qt::TopToolBarArea, bar);
    }
}

void TfrmMain::ResetToolBarLayout()
{
    QList<std::pair<QToolBar*, QRect>> docked;
    for (const BarDef& def : kBars)
        docked.append({ToolBar(QString::fromLatin1(def.Name)), def.Designed});
    ArrangeDocked(docked);
    for (QToolBar* bar : m_toolBars)
        bar->setVisible(true);
}

void TfrmMain::LoadToolBarLayout(QToolBar* bar, QList<std::pair<QToolBar*, QRect>>& docked)
{
    const QString name = bar->objectName();
    QRect rect;
    if (!UnpackRect(GuiSettings::ReadBinary(kLayoutKey, name + QStringLiteral("Rect")), rect))
        rect = bar->isFloating() ? bar->geometry() : DockedRect(bar);
    const bool visible = GuiSettings::ReadBool(kLayoutKey, name + QStringLiteral("Visible"), true);
    if (GuiSettings::ReadBool(kLayoutKey, name + QStringLiteral("Float"), false)) {
        removeToolBar(bar);
        addToolBar(Qt::TopToolBarArea, bar);
        bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        bar->setGeometry(rect);
        bar->setVisible(visible);
    } else {
        docked.append({bar, rect});
        bar->setProperty("loadVisible", visible);
    }
}

void TfrmMain::LoadMainLayout()
{
    if (!GuiSettings::KeyExists(kLayoutKey))
        return;
    int state = GuiSettings::ReadInt(kLayoutKey, QStringLiteral("WindowState"), 0);
    if (state == 1)
        state = 0;
    if (state == 0) {
        int left = GuiSettings::ReadInt(kLayoutKey, QStringLiteral("Left"), pos().x());
        int top = GuiSettings::ReadInt(kLayoutKey, QStringLiteral("Top"), pos().y());
        const int width = GuiSettings::ReadInt(kLayoutKey, QStringLiteral("Width"), this->width());
        const int height = GuiSettings::ReadInt(kLayoutKey, QStringLiteral("Height"), this->height());
        if (MonitorCount() != GuiSettings::ReadInt(kLayoutKey, QStringLiteral("MonitorCount"), 1)) {
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            if (top < 0 || top > screen.height())
                top = 0;
            if (left < 0 || left > screen.width())
                left = 0;
        }
        // Bounds saved on a screen that is no longer there, or a larger one, come inside the
        // screen the window would stand on; the frame counts too.
        const QSize frame = frameGeometry().size() - geometry().size();
        const QRect saved(left, top, width + frame.width(), height + frame.height());
        const QScreen* screen = QGuiApplication::screenAt(saved.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect fitted = FitRectInside(saved, screen->availableGeometry());
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        move(fitted.topLeft());
        resize(fitted.size() - frame);
    } else if (state == 2) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }

    m_workSpaceVisible = GuiSettings::ReadBool(kLayoutKey, QStringLiteral("WorkSpace"), true);
    m_workSpaceStyle = GuiSettings::ReadInt(kLayoutKey, QStringLiteral("WorkSpaceStyle"), 0);
    m_workSpaceAlign = GuiSettings::ReadInt(kLayoutKey, QStringLiteral("WorkSpaceAlign"), 2);
    m_workSpaceSize = GuiSettings::ReadInt(kLayoutKey, QStringLiteral("WorkSpaceSize"), m_workSpaceSize);
    m_lstWorkSpace->SetViewStyleKind(TqzWorkSpaceList::Style(std::clamp(m_workSpaceStyle, 0, 3)));
    mnuWorkSpaceClick(m_workSpaceVisible);

    const bool task = GuiSettings::ReadBool(kLayoutKey, QStringLiteral("TaskBar"), true);
    const bool status = GuiSettings::ReadBool(kLayoutKey, QStringLiteral("StatusBar"), true);
    m_scrTask->setVisible(task);
    m_stsMain->setVisible(status);
    m_menuEntries[QStringLiteral("mnuTaskBar")]->setChecked(task);
    m_menuEntries[QStringLiteral("mnuStsbar")]->setChecked(status);

    QList<std::pair<QToolBar*, QRect>> docked;
    for (const BarDef& def : kBars)
        LoadToolBarLayout(ToolBar(QString::fromLatin1(def.Name)), docked);
    ArrangeDocked(docked);
    for (const auto& [bar, rect] : docked)
        bar->setVisible(bar->property("loadVisible").toBool());
}

void TfrmMain::SaveToolBarLayout(QToolBar* bar)
{
    const QString name = bar->objectName();
    const bool floating = bar->isFloating();
    GuiSettings::WriteBinary(kLayoutKey, name + QStringLiteral("Rect"),
                             PackRect(floating ? bar->geometry() : DockedRect(bar)));
    GuiSettings::WriteBool(kLayoutKey, name + QStringLiteral("Visible"), !bar->isHidden());
    GuiSettings::WriteBool(kLayoutKey, name + QStringLiteral("Float"), floating);
}

void TfrmMain::SaveMainLayout()
{
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    GuiSettings::WriteInt(kLayoutKey, QStringLiteral("WindowState"), state);
    if (state == 0) {
        GuiSettings::WriteInt(kLayoutKey, QStringLiteral("Left"), pos().x());
        GuiSettings::WriteInt(kLayoutKey, QStringLiteral("Top"), pos().y());
        GuiSettings::WriteInt(kLayoutKey, QStringLiteral("Width"), width());
        GuiSettings::WriteInt(kLayoutKey, QStringLiteral("Height"), height());
    }
    GuiSettings::WriteBool(kLayoutKey, QStringLiteral("TaskBar"), !m_scrTask->isHidden());
    GuiSettings::WriteBool(kLayoutKey, QStringLiteral("StatusBar"), !m_stsMain->isHidden());
    m_workSpaceVisible = !m_lstWorkSpace->isHidden();
    m_workSpaceStyle = m_lstWorkSpace->ViewStyleKind();
    if (m_lstWorkSpace->isVisible())
        m_workSpaceSize = m_workSpaceAlign <= 2 ? m_lstWorkSpace->height() : m_lstWorkSpace->width();
    GuiSettings::WriteBool(kLayoutKey, QStringLiteral("WorkSpace"), m_workSpaceVisible);
    GuiSettings::WriteInt(kLayoutKey, QStringLiteral("WorkSpaceStyle"), m_workSpaceStyle);
    GuiSettings::WriteInt(kLayoutKey, QStringLiteral("WorkSpaceAlign"), m_workSpaceAlign);
    if (m_workSpaceAlign >= 1 && m_workSpaceAlign <= 4)
        GuiSettings::WriteInt(kLayoutKey, QStringLiteral("WorkSpaceSize"), m_workSpaceSize);
    for (const char* name : {"pnlDB", "pnlEdit", "pnlTool", "pnlTool2", "pnlAdmin", "pnlNewObj"})
        SaveToolBarLayout(ToolBar(QString::fromLatin1(name)));
    GuiSettings::WriteInt(kLayoutKey, QStringLiteral("MonitorCount"), MonitorCount());
}

// ---------------------------------------------------------------------------------------
// Lookups

QToolBar* TfrmMain::ToolBar(const QString& name) const
{
    for (QToolBar* bar : m_toolBars) {
        if (bar->objectName() == name)
            return bar;
    }
    return nullptr;
}

void TfrmMain::AddTaskButton(QAbstractButton* button)
{
    auto* row = static_cast<QHBoxLayout*>(m_tolTask->layout());
    row->insertWidget(row->count() - 1, button); // before the closing stretch
    if (auto* group = m_tolTask->findChild<QButtonGroup*>(QStringLiteral("taskGroup")))
        group->addButton(button);
    button->setChecked(true);
    button->show();
}

void TfrmMain::ActivateChild(QWidget* child)
{
    if (QMdiSubWindow* sub = SubWindowOf(child)) {
        if (sub->isMinimized())
            sub->showNormal();
        sub->show();
        m_mdi->setActiveSubWindow(sub);
    }
}

QAction* TfrmMain::Action(const QString& name) const
{
    const auto it = m_actions.find(name);
    if (it != m_actions.end())
        return it->second;
    const auto entry = m_menuEntries.find(name);
    return entry != m_menuEntries.end() ? entry->second : nullptr;
}

QMenu* TfrmMain::Menu(const QString& name) const
{
    const auto it = m_menus.find(name);
    return it != m_menus.end() ? it->second : nullptr;
}

QString TfrmMain::MessageText() const
{
    return m_panels[2]->text();
}

IObjectWindow* TfrmMain::CurrentForm() const
{
    const int index = m_cmbDBName->currentIndex();
    if (index < 0)
        return nullptr;
    return dynamic_cast<IObjectWindow*>(m_cmbDBName->itemData(index).value<QObject*>());
}

IObjectWindow* TfrmMain::GetDBForm(const QString& serverName) const
{
    if (IObjectWindow* current = CurrentForm(); current && current->ConnectionText() == serverName)
        return current;
    const QList<QMdiSubWindow*> children = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (auto* w = dynamic_cast<IObjectWindow*>((*it)->widget()); w && w->ConnectionText() == serverName)
            return w;
    }
    return nullptr;
}

QWidget* TfrmMain::FindWindow(const QMetaObject& meta, const QString& caption, bool show) const
{
    const QList<QMdiSubWindow*> children = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QWidget* w = (*it)->widget();
        if (w && w->metaObject()->inherits(&meta) && w->windowTitle() == caption) {
            if (show) {
                if ((*it)->isMinimized())
                    (*it)->showNormal();
                (*it)->show();
                m_mdi->setActiveSubWindow(*it);
            }
            return w;
        }
    }
    return nullptr;
}

QMdiSubWindow* TfrmMain::AddChildWindow(QWidget* widget)
{
    QMdiSubWindow* sub = m_mdi->addSubWindow(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(widget->windowIcon());
    return sub;
}

void TfrmMain::PlaceChildWindow(QMdiSubWindow* sub) const
{
    // Before the main window is laid out the area has no size of its own yet.
    if (!sub || !m_mdi->isVisible() || sub->isMaximized() || sub->isMinimized())
        return;
    const QRect placed = FitRectInside(sub->geometry(), m_mdi->viewport()->rect());
    if (placed != sub->geometry())
        sub->setGeometry(placed);
}

QList<QMdiSubWindow*> TfrmMain::ShownChildWindows() const
{
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::StackingOrder)) {
        if (sub->isVisible() && !sub->isMinimized())
            shown.append(sub);
    }
    return shown;
}

void TfrmMain::CascadeChildWindows()
{
    // Bottom to top: the window in front ends furthest down and stays in front.
    const QList<QMdiSubWindow*> shown = ShownChildWindows();
    if (shown.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int step = shown.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, shown.first());
    // However many windows there are, each keeps two thirds of the area.
    const QList<QRect> rects = CascadeRects(static_cast<int>(shown.size()), area, step, area.size() * 2 / 3);
    for (int i = 0; i < shown.size(); ++i) {
        shown[i]->showNormal();
        shown[i]->setGeometry(rects[i]);
        shown[i]->raise();
    }
}

QMdiSubWindow* TfrmMain::SubWindowOf(const QWidget* widget) const
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (sub->widget() == widget)
            return sub;
    }
    return nullptr;
}

void TfrmMain::ForEachObjectWindow(const std::function<void(IObjectWindow*)>& fn, bool lastFirst) const
{
    QList<QMdiSubWindow*> children = m_mdi->subWindowList(QMdiArea::CreationOrder);
    if (lastFirst)
        std::reverse(children.begin(), children.end());
    for (QMdiSubWindow* sub : children) {
        if (auto* w = dynamic_cast<IObjectWindow*>(sub->widget()))
            fn(w);
    }
}

// ---------------------------------------------------------------------------------------
// Selector, message line and command states

void TfrmMain::SetDefMessage()
{
    IObjectWindow* current = CurrentForm();
    if (!current)
        return;
    // The count is the object list's: another window in front gets an empty line, not a
    // text of a window behind it.
    QWidget* front = FrontWindow();
    if (front && !dynamic_cast<IObjectWindow*>(front)) {
        ShowMessage(QString(), front);
        return;
    }
    const int count = current->ObjectCount();
    const int selected = current->SelectedObjectCount();
    if (selected <= 0)
        ShowMessage(QString::number(count) + QStringLiteral("個のオブジェクトがあります。"), FrontWindow());
    else
        ShowMessage(QString::number(count) + QStringLiteral("個中 ") + QString::number(selected) +
                        QStringLiteral("個のオブジェクトを選択中。"),
                    FrontWindow());
}

void TfrmMain::SetLoopMessage(int nowCount, int maxCount)
{
    const QString tail = QStringLiteral(" [ESC]キーを押すと処理を中断");
    if (nowCount == 0 && maxCount == 0)
        ShowMessage(tail, FrontWindow());
    else if (maxCount <= 0)
        ShowMessage(QString::number(nowCount) + QStringLiteral("件処理中...") + tail, FrontWindow());
    else
        ShowMessage(QString::number(nowCount) + QStringLiteral(" / ") + QString::number(maxCount) + tail,
                    FrontWindow());
    // Called from inside long loops that do not return to the event loop.
    m_panels[2]->repaint();
}

void TfrmMain::ReleaseMessage(const QWidget* owner)
{
    if (owner && m_messageOwner == owner)
        ShowDefaultMessage();
}

void TfrmMain::ShowDefaultMessage()
{
    if (CurrentForm())
        SetDefMessage();
    else
        ShowMessage(QString(), FrontWindow());
}

void TfrmMain::ShowMessage(const QString& text, QWidget* owner)
{
    m_panels[2]->setText(text);
    m_messageOwner = owner;
}

QWidget* TfrmMain::FrontWindow() const
{
    const QMdiSubWindow* front = m_mdi->currentSubWindow();
    return front ? front->widget() : nullptr;
}

void TfrmMain::ChildActivated(QMdiSubWindow* sub)
{
    // Null when the main window itself loses the focus: the front window stays as it was.
    if (!sub)
        return;
    QWidget* front = sub->widget();
    if (auto* form = qobject_cast<TqzForm*>(front))
        form->Activate();
    else if (auto* objectWindow = dynamic_cast<IObjectWindow*>(front))
        objectWindow->FormActivate();
    // What another window wrote does not describe this one.
    if (m_messageOwner != front)
        ShowDefaultMessage();
    MergeChildMenu(front);
    menuBar()->update();
}

void TfrmMain::MergeChildMenu(QWidget* front)
{
    // A frame whose content is gone has no menu of its own.
    auto* menu = front ? qobject_cast<QMenu*>(front->property("mergedMenu").value<QObject*>()) : nullptr;
    if (m_mergedMenu && (!menu || m_mergedMenu != menu->menuAction()))
        menuBar()->removeAction(m_mergedMenu);
    m_mergedMenu = nullptr;
    if (!menu)
        return;
    menuBar()->insertMenu(m_menus[QStringLiteral("mnuDisplay")]->menuAction(), menu);
    m_mergedMenu = menu->menuAction();
}

void TfrmMain::SelectConnection(IObjectWindow* objectWindow)
{
    if (!objectWindow)
        return;
    for (int i = 0; i < m_cmbDBName->count(); ++i) {
        if (m_cmbDBName->itemData(i).value<QObject*>() == objectWindow->Window()) {
            {
                // The window is already in front: the selector's own change would bring the
                // object window there instead.
                const QSignalBlocker block(m_cmbDBName);
                m_cmbDBName->setCurrentIndex(i);
            }
            prcfObjectFrontShow(objectWindow);
            // The task buttons are drawn in the current connection's colours.
            m_tolTask->update();
            for (QAbstractButton* button : m_tolTask->findChildren<QAbstractButton*>())
                button->update();
            return;
        }
    }
}

void TfrmMain::cmbDBNameChange()
{
    const QSignalBlocker block(m_cmbDBName);
    IObjectWindow* current = CurrentForm();
    prcfObjectFrontShow(current);
    if (current) {
        if (QMdiSubWindow* sub = SubWindowOf(current->Window())) {
            sub->show();
            m_mdi->setActiveSubWindow(sub);
        }
    }
}

void TfrmMain::prcfObjectFrontShow(IObjectWindow* /*currentForm*/)
{
    // The rules read the selector and the current connection themselves.
    UpdateActions();
}

void TfrmMain::AddConnection(IObjectWindow* objectWindow)
{
    QObject* object = objectWindow->Window();
    m_cmbDBName->addItem(objectWindow->ConnectionText(), QVariant::fromValue(object));
    {
        const QSignalBlocker block(m_cmbDBName);
        m_cmbDBName->setCurrentIndex(m_cmbDBName->count() - 1);
    }
    cmbDBNameChange();
    NotifyDBChange();
    ShowWorkSpace(nullptr);
}

void TfrmMain::RemoveConnection(IObjectWindow* objectWindow)
{
    QObject* object = objectWindow->Window();
    {
        const QSignalBlocker block(m_cmbDBName);
        for (int i = m_cmbDBName->count() - 1; i >= 0; --i) {
            if (m_cmbDBName->itemData(i).value<QObject*>() == object)
                m_cmbDBName->removeItem(i);
        }
        m_cmbDBName->setCurrentIndex(m_cmbDBName->count() - 1);
    }
    cmbDBNameChange();
    NotifyDBChange();
    ShowWorkSpace(objectWindow);
}

void TfrmMain::NotifyDBChange()
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        QEvent notice(WM_DBCHANGE);
        if (QWidget* w = sub->widget())
            QCoreApplication::sendEvent(w, &notice);
    }
}

void TfrmMain::SetShortCut()
{
    ForEachObjectWindow([](IObjectWindow* w) { w->SetShortCut(); }, false);
}

void TfrmMain::UpdateActions()
{
    TqzConnectionState connection;
    connection.Listed = m_cmbDBName->count() > 0;
    connection.Current = CurrentForm();

    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    const TqzEditCommands edit(CommandFocus());
    const TqzEditorState editor = edit.State(clip && clip->hasText());
    Action(QStringLiteral("actEditSelectMode"))->setChecked(editor.IsSqlEditor && editor.BoxMode);
    // The record command ends a recording in progress, and says so.
    if (QAction* record = Action(QStringLiteral("actEditMacroRec"))) {
        const TqzActionDef* def = FindActionDef(QStringLiteral("actEditMacroRec"));
        const QString hint = editor.MacroRecording
                                 ? QStringLiteral("マクロ記録終了|キーボードマクロの記録を終了します。")
                                 : QString::fromUtf8(def->Hint);
        record->setText(editor.MacroRecording ? QStringLiteral("マクロ記録終了")
                                              : QString::fromUtf8(def->Caption));
        record->setToolTip(HintShort(hint));
        record->setStatusTip(HintLong(hint));
    }

    const TqzWindowRegistry& registry = TqzWindowRegistry::instance();
    for (const TqzActionDef& def : MainActionDefs()) {
        QAction* action = Action(QString::fromLatin1(def.Name));
        if (def.Rule == TqzEnableRule::ObjectList) {
            // Enabled by the selector only where the object window follows the version.
            action->setEnabled(qstrcmp(def.Name, "actExportdp") != 0 ||
                               (connection.Current && connection.Current->DBVer() >= 100000));
            continue;
        }
        bool enabled =
            RuleAllows(def, connection, editor) && (!def.SqlEditorOnly || editor.SqlEditorCommands);
        if (enabled && def.Window)
            enabled = registry.HasCreator(QString::fromLatin1(def.Window));
        // A new-object button opens the editor of its type on the current connection.
        if (enabled && def.Rule == TqzEnableRule::NewObject)
            enabled = connection.Current && connection.Current->HasObjectEditor(def.Image);
        if (qstrcmp(def.Name, "actDBLogon") == 0)
            enabled = registry.HasLogonLauncher();
        action->setEnabled(enabled);
    }
    for (const char* name : {"mnuDispList", "mnuDispReport", "mnuReload"})
        m_menuEntries[QString::fromLatin1(name)]->setEnabled(connection.Listed);
    actToolReportSetupUpdate();
}

bool TfrmMain::TaskColours(int windowKey, QColor& background, QColor& foreground) const
{
    if (!ConectionMgr)
        return false;
    const int connection = ConectionMgr->L_fncGetConnectionNo(windowKey);
    if (connection == 0)
        return false;
    background = TColorToQColor(ConectionMgr->L_fncGetBackgroundColor(connection));
    foreground = TColorToQColor(ConectionMgr->L_fncGetForegroundColor(connection));
    return true;
}

// ---------------------------------------------------------------------------------------
// Commands

void TfrmMain::ExecuteCommand(const QString& name)
{
    QAction* action = Action(name);
    if (!action || !action->isEnabled())
        return;
    RunCommand(this, [&] {
        const TqzActionDef* def = FindActionDef(name);
        if (def && def->Window) {
            RunWindowCommand(def->Name);
            return;
        }
        if (name == QLatin1String("actDBLogon"))
            actDBLogonExecute();
        else if (name == QLatin1String("actDBLogoff"))
            actDBLogoffExecute();
        else if (name == QLatin1String("actDBCommit"))
            CommitOrRollback(true);
        else if (name == QLatin1String("actDBRollback"))
            CommitOrRollback(false);
        else if (name == QLatin1String("actFileExit"))
            close();
        else if (name == QLatin1String("actWindowClose")) {
            if (QMdiSubWindow* active = m_mdi->activeSubWindow())
                active->close();
        } else if (name == QLatin1String("actWindowCascade"))
            CascadeChildWindows();
        else if (name == QLatin1String("actWindowTileH") || name == QLatin1String("actWindowTileV")) {
            const QList<QMdiSubWindow*> shown = ShownChildWindows();
            if (shown.isEmpty())
                return;
            const QRect area = m_mdi->viewport()->rect();
            const bool horizontal = name == QLatin1String("actWindowTileH");
            const int n = static_cast<int>(shown.size());
            for (int i = 0; i < n; ++i) {
                shown[i]->showNormal();
                if (horizontal) {
                    const int h = area.height() / n;
                    shown[i]->setGeometry(0, i * h, area.width(), h);
                } else {
                    const int w = area.width() / n;
                    shown[i]->setGeometry(i * w, 0, w, area.height());
                }
            }
        } else if (name == QLatin1String("actWindowMinimizeAll")) {
            const QList<QMdiSubWindow*> children = m_mdi->subWindowList(QMdiArea::CreationOrder);
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                (*it)->showMinimized();
        } else if (name == QLatin1String("actWindowArrange")) {
            int x = 0;
            const int bottom = m_mdi->viewport()->height();
            for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
                if (sub->isMinimized()) {
                    sub->move(x, bottom - sub->height());
                    x += sub->width();
                }
            }
        } else if (name == QLatin1String("actHelp")) {
            bool callHelp = true;
            m_help->OnApplicationHelp(THTMLHelp::HELP_CONTENTS, 0, callHelp);
        } else if (name == QLatin1String("actHelpAbout"))
            ShowAbout();
        else if (name.startsWith(QLatin1String("actEdit"))) {
            if (!ListEditOperation(name))
                TqzEditCommands(CommandFocus()).Execute(name, CurrentForm());
            // A command that changes no text (a macro recording begun or ended) moves the states too.
            UpdateActions();
        }
    });
}

QWidget* TfrmMain::CommandFocus() const
{
    return m_commandFocus ? m_commandFocus->Widget() : QApplication::focusWidget();
}

void TfrmMain::ApplyEditorOptions(QObject* sender)
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (QWidget* child = sub->widget())
            ApplyEditorOptionsBelow(*child, *m_prpEditor, m_popEditor);
    }
    // The source frame's font size box follows the set.
    if (sender) {
        if (auto* fontSize = sender->findChild<QSpinBox*>(QStringLiteral("spnFontSize")))
            fontSize->setValue(EditorFont(*m_prpEditor).pointSize());
    }
}

bool TfrmMain::ListEditOperation(const QString& name)
{
    auto* list = qobject_cast<TqzListView*>(CommandFocus());
    if (!list)
        return false;
    if (name == QLatin1String("actEditCopy"))
        list->CopyToClipboard();
    else if (name == QLatin1String("actEditSelectAll"))
        list->SelectAll();
    // The other edit commands mean nothing to a list.
    return true;
}

void TfrmMain::RunWindowCommand(const char* actionName)
{
    const TqzActionDef* def = FindActionDef(QString::fromLatin1(actionName));
    IObjectWindow* current = CurrentForm();
    const bool needsConnection = def->Rule != TqzEnableRule::Always;
    if (needsConnection && !current)
        return;
    if (qstrcmp(actionName, "actViewSQL") == 0)
        ToolBar(QStringLiteral("pnlDB"))->setFocus();
    if (qstrcmp(actionName, "actAdminExportdp") == 0 || qstrcmp(actionName, "actAdminImportdp") == 0) {
        if (!current->chkDirObjGrant()) {
            ShowMessageBox(QStringLiteral("権限不足により機能を利用できません。"), MB_OK | MB_ICONWARNING);
            Abort();
        }
    }
    TqzWindowRegistry::instance().Run(QString::fromLatin1(def->Window), needsConnection ? current : nullptr);
}

void TfrmMain::actDBLogonExecute()
{
    if (!TqzWindowRegistry::instance().HasLogonLauncher())
        return;
    RunCommand(this, [] { TqzWindowRegistry::instance().Logon(TqzLogonRequest{}); });
}

void TfrmMain::actDBLogoffExecute()
{
    IObjectWindow* current = CurrentForm();
    if (!current)
        return;
    TqzWindowRegistry::instance().Run(QStringLiteral("TfrmPerform.AutoSave"), current);
    try {
        QWidget* w = current->Window();
        if (QMdiSubWindow* sub = SubWindowOf(w)) {
            sub->show();
            sub->close();
        } else {
            w->close();
        }
    } catch (...) {
    }
}

void TfrmMain::CommitOrRollback(bool commit)
{
    IObjectWindow* current = CurrentForm();
    if (!current)
        return;
    current->ExecuteSQL(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    ShowMessage(QStringLiteral("現行データベース [ ") + current->UserName() + QStringLiteral(" @ ") +
                    current->DatabaseName() +
                    (commit ? QStringLiteral(" ] のトランザクションを COMMIT しました。")
                            : QStringLiteral(" ] のトランザクションを ROLLBACK しました。")),
                FrontWindow());
}

void TfrmMain::ShowAbout()
{
    ShowMessageBox(QApplication::applicationName() + QStringLiteral("\nVersion ") +
                       QApplication::applicationVersion(),
                   MB_OK | MB_ICONINFORMATION);
}

void TfrmMain::mnuToolClick(QAction* entry)
{
    const int tag = entry->data().toInt();
    if (tag == 6) {
        entry->setChecked(false);
        if (ShowMessageBox(QStringLiteral("ツールバーの位置を初期化します。よろしいですか？"),
                           MB_YESNO | MB_ICONINFORMATION) == IDYES)
            ResetToolBarLayout();
        return;
    }
    const char* bars[] = {nullptr,    "pnlDB",     "pnlEdit", "pnlTool",
                          "pnlAdmin", "pnlNewObj", nullptr,   "pnlTool2"};
    if (tag >= 1 && tag <= 7 && bars[tag])
        ToolBar(QString::fromLatin1(bars[tag]))->setVisible(entry->isChecked());
}

void TfrmMain::mnuDisplayClick()
{
    UpdateActions();
    const struct
    {
        const char* Entry;
        const char* Bar;
    } map[] = {
        {"mnuTool1", "pnlDB"},    {"mnuTool2", "pnlEdit"},   {"mnuTool3", "pnlTool"},
        {"mnuTool4", "pnlAdmin"}, {"mnuTool5", "pnlNewObj"}, {"mnuTool7", "pnlTool2"},
    };
    for (const auto& m : map)
        m_menuEntries[QString::fromLatin1(m.Entry)]->setChecked(
            !ToolBar(QString::fromLatin1(m.Bar))->isHidden());
    m_menuEntries[QStringLiteral("mnuTaskBar")]->setChecked(!m_scrTask->isHidden());
    m_menuEntries[QStringLiteral("mnuStsbar")]->setChecked(!m_stsMain->isHidden());
}

void TfrmMain::contextMenuEvent(QContextMenuEvent* event)
{
    // Right click on the tool bar area: the tool bar menu with its current check marks.
    for (QWidget* w = childAt(event->pos()); w && w != this; w = w->parentWidget()) {
        if (qobject_cast<QToolBar*>(w)) {
            mnuDisplayClick();
            Menu(QStringLiteral("mnuToolbar"))->exec(event->globalPos());
            return;
        }
    }
    if (event->pos().y() < centralWidget()->geometry().top() &&
        event->pos().y() > menuBar()->geometry().bottom()) {
        mnuDisplayClick();
        Menu(QStringLiteral("mnuToolbar"))->exec(event->globalPos());
        return;
    }
    QMainWindow::contextMenuEvent(event);
}

void TfrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowTitleChange)
        return;
    // A maximised child titles the main window "program - [child]", and the platform appends
    // the program's name once more unless the title ends with it: the program goes last, once.
    const QString program = QApplication::applicationName();
    const QString title = windowTitle();
    const QString head = program + QStringLiteral(" - [");
    if (!program.isEmpty() && title.startsWith(head) && title.endsWith(QLatin1Char(']')))
        setWindowTitle(title.mid(head.size(), title.size() - head.size() - 1) + QStringLiteral(" - ") +
                       program);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::StatusTip) {
        // The long part of a hint goes to the first panel; the message line keeps its text.
        m_panels[0]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
