// The object window's actions, its object menu (also the list's context menu and, while the
// window is in front, a menu of the main window's bar), the tree's context menu, and the
// rules that show and enable the commands.

#include "browser/fobject.h"

#include "browser/objecteditkeys.h"

#include "common/qzobjtype.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/mainactions.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "shell/qzwinreg.h"
#include "shell/qzworkspace.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QToolButton>

#include <map>

QList<TfrmObject::TqzCopiedObject> TfrmObject::CopiedObjects;

namespace {

struct NewObjectAction
{
    const char* Name;
    const char* Caption;
    int ObjectType;
    int MinDBVer; // the first version with the object type
};

// The new-object actions in the order of the menu; each creates the type of its image index.
const NewObjectAction kNewObjectActions[] = {
    {"actNewTable", "テーブル(&T)", otTable, 0},
    {"actNewIndex", "インデックス(&I)", otIndex, 0},
    {"actNewView", "ビュー(&V)", otView, 0},
    {"actNewJavaS", "JAVAソース(&J)", otJavaSource, 80100},
    {"actNewJavaC", "JAVAクラス(&C)", otJavaClass, 80100},
    {"actNewJavaR", "JAVAリソース(&R)", otJavaResource, 80100},
    {"actNewProc", "プロシージャ(&P)", otProcedure, 0},
    {"actNewFunc", "ファンクション(&F)", otFunction, 0},
    {"actNewPack", "パッケージ(&K)", otPackage, 0},
    {"actNewPackB", "パッケージボディ(&B)", otPackageBody, 0},
    {"actNewType", "タイプ(&O)", otType, 80000},
    {"actNewTypeB", "タイプボディ(&Y)", otTypeBody, 80000},
    {"actNewTrigger", "トリガー(&G)", otTrigger, 0},
    {"actNewSeq", "シーケンス(&Q)", otSequence, 0},
    {"actNewCluster", "クラスタ(&U)", otCluster, 0},
    {"actNewSynonym", "シノニム(&S)", otSynonym, 0},
    {"actNewMView", "マテリアライズドビュー(&M)", otMaterializedView, 0},
    {"actNewMViewlog", "マテリアライズドビューログ(&L)", otMaterializedViewLog, 0},
    {"actNewRefresh", "リフレッシュグループ(&E)", otRefreshGroup, 0},
    {"actNewDBLink", "データベースリンク(&D)", otDatabaseLink, 0},
    {"actNewLibrary", "ライブラリ(&A)", otLibrary, 80000},
    {"actNewConst", "制約(&N)", otConstraint, 80000},
};

int NewObjectMinDBVer(int objectType)
{
    for (const NewObjectAction& def : kNewObjectActions)
        if (def.ObjectType == objectType)
            return def.MinDBVer;
    return 0;
}

// Who carries out a command.
enum class TqzHandlerKind {
    Own,        // the window itself (its member handler)
    Registered, // the handler registered under the action's name
    Window,     // the window registry's creator of the named window, owned by this window
    Logon,      // the logon launcher
};

struct MenuActionDef
{
    const char* Name;
    // Null: the caption and image of the main window's action of the same name.
    const char* Caption;
    int Image;
    TqzHandlerKind Kind;
    const char* Window = nullptr;
};

using K = TqzHandlerKind;

const MenuActionDef kMenuActions[] = {
    {"actCopy", "コピー(&C)", 21, K::Registered},
    {"actPaste", "貼り付け(&V)", 22, K::Registered},
    {"actDelete", nullptr, 41, K::Registered},
    {"actRename", nullptr, -1, K::Registered},
    {"actOpen", nullptr, 17, K::Own},
    {"actOpenDefine", nullptr, 17, K::Own},
    {"actOpenData", nullptr, -1, K::Own},
    {"actOpenDataTop", nullptr, -1, K::Own},
    {"actOpenSource", nullptr, -1, K::Own},
    {"actIndexFragment", "インデックスの断片化解消", -1, K::Registered},
    {"actScript", nullptr, 18, K::Registered},
    {"actPrint", nullptr, 98, K::Registered},
    {"actExport", nullptr, 7, K::Registered},
    {"actExportdp", nullptr, 124, K::Registered},
    {"actLoad", nullptr, 9, K::Registered},
    {"actGrant", nullptr, 91, K::Registered},
    {"actCross", "相関 - クロスリファレンス(&F)", 92, K::Registered},
    {"actMatrix", nullptr, -1, K::Registered},
    {"actAnalyze", nullptr, -1, K::Registered},
    {"actComment", nullptr, 87, K::Registered},
    {"actExec", nullptr, 28, K::Own},
    {"actCompile", nullptr, 15, K::Own},
    {"actIndexMonitoring", "インデックスの監視を開始", -1, K::Registered},
    {"actIndexNoMonitoring", "インデックスの監視を停止", -1, K::Registered},
    {"actConstEnable", nullptr, -1, K::Registered},
    {"actConstDisable", nullptr, -1, K::Registered},
    {"actSynonym", nullptr, 60, K::Registered},
    {"actGrep", nullptr, 24, K::Registered},
    {"actAddWorkSpace", "ワークスペースに追加(&W)", -1, K::Registered},
    // The tree's commands.
    {"actLogon", "接続(&C)", 13, K::Logon},
    {"actUser", "ユーザー情報(&U)", 2, K::Window, "TfrmUserList"},
    {"actStorage", "表領域情報(&T)", 69, K::Window, "TfrmStorage"},
    {"actSession", "セッション情報(&S)", 5, K::Window, "TfrmSession"},
    {"actLock", "ロック情報(&L)", 6, K::Window, "TfrmLock"},
    {"actJob", "ジョブ情報(&J)", 97, K::Window, "TfrmJobList"},
    {"actDatabase", "データベース情報(&D)", 1, K::Window, "TfrmDB"},
    {"actDBExport", "エクスポート(&P)", 7, K::Registered},
    {"actDBExportdp", "エクスポート DataPump(&F)", 124, K::Registered},
};

const MenuActionDef* FindMenuAction(const char* name)
{
    for (const MenuActionDef& def : kMenuActions)
        if (qstrcmp(def.Name, name) == 0)
            return &def;
    return nullptr;
}

std::map<QString, TfrmObject::TqzActionHandler>& Handlers()
{
    static std::map<QString, TfrmObject::TqzActionHandler> handlers;
    return handlers;
}

// The object menu in order; null is a separator, a name starting "mnu" a submenu.
const char* const kObjectMenu[] = {
    "mnuNew1",
    "actNew",
    nullptr,
    "actCopy",
    "actPaste",
    "actDelete",
    "actRename",
    nullptr,
    "actOpenDefine",
    "actOpenData",
    "actOpenDataTop",
    "actOpenSource",
    "actIndexFragment",
    nullptr,
    "actScript",
    "mnuReport",
    "actPrint",
    "actExport",
    "actExportdp",
    "actLoad",
    nullptr,
    "mnuField",
    "actGrant",
    "actCross",
    "actMatrix",
    "actAnalyze",
    "actComment",
    "mnuCommand",
    nullptr,
    "actExec",
    "actCompile",
    "actIndexMonitoring",
    "actIndexNoMonitoring",
    "actConstEnable",
    "actConstDisable",
    "actSynonym",
    "actGrep",
    "actAddWorkSpace",
};

const char* const kTreeMenu[] = {"actLogon",    "actNew",      nullptr,        "actUser",
                                 "actStorage",  "actSession",  "actLock",      "actJob",
                                 "actDatabase", "actDBExport", "actDBExportdp"};

// Commands enabled for any selection.
const char* const kSelectionCommands[] = {"actScript", "actPrint",  "actSynonym", "actCross",
                                          "actMatrix", "actGrant",  "actAnalyze", "actCopy",
                                          "actDelete", "actExport", "actLoad",    "actAddWorkSpace"};

constexpr int kNameColumn = 0;
constexpr int kOwnerColumn = 1;

constexpr int kDatabaseImage = 1;
constexpr int kUserImage = 2;
constexpr int kLoginUserImage = 3;

bool IsUserImage(int image)
{
    return image == kUserImage || image == kLoginUserImage;
}

} // namespace

void TfrmObject::RegisterAction(const QString& name, TqzActionHandler handler)
{
    Handlers()[name] = std::move(handler);
}

void TfrmObject::UnregisterAction(const QString& name)
{
    Handlers().erase(name);
}

bool TfrmObject::HasAction(const QString& name)
{
    const auto it = Handlers().find(name);
    return it != Handlers().end() && it->second;
}

void TfrmObject::CreateActions()
{
    const auto add = [this](const QString& name, const QString& caption, int image) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        if (image >= 0)
            action->setIcon(TqzImageList::instance().Icon(image));
        action->setProperty("imageIndex", image);
        // The keys work wherever the focus is in this window.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        return action;
    };
    const auto run = [this](QAction* action, std::function<void()> work) {
        connect(action, &QAction::triggered, this, [this, work] { RunCommand(this, work); });
    };

    for (const NewObjectAction& def : kNewObjectActions) {
        QAction* action = add(QString::fromLatin1(def.Name), QString::fromUtf8(def.Caption), def.ObjectType);
        run(action, [this, action] { actNewExecute(action->property("imageIndex").toInt()); });
    }
    QAction* actNew = add(QStringLiteral("actNew"), QStringLiteral("新規作成(&N)"), -1);
    run(actNew, [this, actNew] { actNewExecute(actNew->property("imageIndex").toInt()); });

    for (const MenuActionDef& def : kMenuActions) {
        const QString name = QString::fromLatin1(def.Name);
        const TqzActionDef* mainDef = def.Caption ? nullptr : FindActionDef(name);
        QAction* action = add(name,
                              def.Caption ? QString::fromUtf8(def.Caption)
                              : mainDef   ? QString::fromUtf8(mainDef->Caption)
                                          : QString(),
                              def.Image);
        switch (def.Kind) {
        case K::Own:
            break;
        case K::Registered:
            run(action, [this, name] {
                if (const auto it = Handlers().find(name); it != Handlers().end() && it->second)
                    it->second(*this);
            });
            break;
        case K::Window: {
            const QString window = QString::fromLatin1(def.Window);
            run(action, [this, window] { TqzWindowRegistry::instance().Run(window, this); });
            break;
        }
        case K::Logon:
            // A new logon as the node's user on this database.
            run(action, [this] {
                const QTreeWidgetItem* node = m_lstTree->Selected();
                if (!node)
                    return;
                TqzLogonRequest request;
                request.DBName = DatabaseName();
                request.UserID = node->text(0);
                TqzWindowRegistry::instance().Logon(request);
            });
            break;
        }
    }
    run(Action(QStringLiteral("actOpen")), [this] { actOpenExecute(); });
    run(Action(QStringLiteral("actOpenDefine")), [this] { actOpenDefineExecute(); });
    run(Action(QStringLiteral("actOpenSource")), [this] { actOpenSourceExecute(); });
    run(Action(QStringLiteral("actOpenData")), [this] { actOpenDataExecute(); });
    run(Action(QStringLiteral("actOpenDataTop")), [this] { actOpenDataTopExecute(); });
    run(Action(QStringLiteral("actExec")), [this] { actExecExecute(); });
    run(Action(QStringLiteral("actCompile")), [this] { actCompileExecute(); });

    CreateMenus();
    // Copy and paste of objects take the main window's copy and paste keys while the focus
    // is in this window.
    new TqzWindowEditKeys(this, {QStringLiteral("actCopy"), QStringLiteral("actPaste")});
    // The text search also has its button right of the find box.
    auto* btnGrep = new QToolButton(m_pnlFind);
    btnGrep->setObjectName(QStringLiteral("btnGrep"));
    btnGrep->setAutoRaise(true);
    btnGrep->setDefaultAction(Action(QStringLiteral("actGrep")));
    if (auto* findLayout = qobject_cast<QBoxLayout*>(m_pnlFind->layout()))
        findLayout->insertWidget(findLayout->indexOf(m_cmbFind) + 1, btnGrep);
    connect(m_lstObject, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { actOpenExecute(); }); });
    mnuObjectClick();
}

void TfrmObject::CreateMenus()
{
    m_mnuObject = new QMenu(QStringLiteral("オブジェクトリスト(&O)"), this);
    m_mnuObject->setObjectName(QStringLiteral("mnuObject"));
    m_mnuNew1 = new QMenu(QStringLiteral("新規作成(&N)"), m_mnuObject);
    m_mnuNew1->setObjectName(QStringLiteral("mnuNew1"));
    for (const NewObjectAction& def : kNewObjectActions)
        m_mnuNew1->addAction(Action(QString::fromLatin1(def.Name)));
    m_mnuReport = new QMenu(QStringLiteral("レポート出力(&X)"), m_mnuObject);
    m_mnuReport->setObjectName(QStringLiteral("mnuReport"));
    m_mnuCommand = new QMenu(QStringLiteral("ユーザー定義コマンド(&U)"), m_mnuObject);
    m_mnuCommand->setObjectName(QStringLiteral("mnuCommand"));

    for (const char* entry : kObjectMenu) {
        if (!entry) {
            m_mnuObject->addSeparator();
            continue;
        }
        const QString name = QString::fromLatin1(entry);
        if (name == QLatin1String("mnuNew1"))
            m_mnuObject->addMenu(m_mnuNew1);
        else if (name == QLatin1String("mnuReport"))
            m_mnuObject->addMenu(m_mnuReport);
        else if (name == QLatin1String("mnuCommand"))
            m_mnuObject->addMenu(m_mnuCommand);
        else if (name == QLatin1String("mnuField")) {
            // The main window's table and column browser, with its own enabling.
            if (frmMain)
                if (QAction* field = frmMain->Action(QStringLiteral("actViewField")))
                    m_mnuObject->addAction(field);
        } else
            m_mnuObject->addAction(Action(name));
    }
    // The main window's bar shows the menu while this window is in front.
    setProperty("mergedMenu", QVariant::fromValue<QObject*>(m_mnuObject));
    connect(m_mnuObject, &QMenu::aboutToShow, this, [this] { mnuObjectClick(); });

    m_popTree = new QMenu(this);
    m_popTree->setObjectName(QStringLiteral("popTree"));
    for (const char* entry : kTreeMenu) {
        if (!entry) {
            m_popTree->addSeparator()->setObjectName(QStringLiteral("mnuTB1"));
            continue;
        }
        m_popTree->addAction(Action(QString::fromLatin1(entry)));
    }

    m_lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstObject, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_mnuObject->popup(m_lstObject->viewport()->mapToGlobal(pos)); });
    // The tree selects the node under the pointer before its menu opens.
    m_lstTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QTreeWidgetItem* node = m_lstTree->itemAt(pos))
            m_lstTree->setCurrentItem(node);
        popTreePopup();
        m_popTree->popup(m_lstTree->viewport()->mapToGlobal(pos));
    });
}

QAction* TfrmObject::Action(const QString& name) const
{
    for (QAction* action : actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void TfrmObject::SetActionVisible(const char* name, bool visible)
{
    Action(QString::fromLatin1(name))->setVisible(visible);
}

void TfrmObject::SetActionEnabled(const char* name, bool enabled)
{
    QAction* action = Action(QString::fromLatin1(name));
    const MenuActionDef* def = FindMenuAction(name);
    // A command carried out elsewhere is usable only once its handler is registered.
    if (def && def->Kind == K::Registered)
        enabled = enabled && HasAction(action->objectName());
    action->setEnabled(enabled);
}

int TfrmObject::SelectedTypeFolder() const
{
    const QTreeWidgetItem* node = m_lstTree->Selected();
    if (!node)
        return -1;
    const int level = TreeNodeLevel(node);
    const bool folder = m_btnTree2->isChecked() ? level >= 1 : level == 2;
    return folder ? node->data(0, Qt::UserRole).toInt() : -1;
}

void TfrmObject::mnuObjectClick()
{
    if (!m_mnuObject)
        return;
    actShowFragmentUpdate();
    const int dbVer = DBVer();
    const int folder = SelectedTypeFolder();
    QAction* actNew = Action(QStringLiteral("actNew"));
    m_mnuNew1->menuAction()->setVisible(folder < 0);
    actNew->setVisible(folder >= 0);
    actNew->setProperty("imageIndex", folder);
    actNew->setEnabled(folder >= 0 && HasObjectEditor(folder) && dbVer >= NewObjectMinDBVer(folder));
    for (const NewObjectAction& def : kNewObjectActions)
        SetActionEnabled(def.Name, HasObjectEditor(def.ObjectType) && dbVer >= def.MinDBVer);

    const QList<QTreeWidgetItem*> selected = m_lstObject->selectedItems();
    const int count = static_cast<int>(selected.size());
    // The rules on one item look at the list's current item when it is selected, else at
    // the first selected one.
    const QTreeWidgetItem* item = m_lstObject->currentItem();
    if (!item || !item->isSelected())
        item = selected.isEmpty() ? nullptr : selected.first();
    const int itemType = item ? item->data(kNameColumn, Qt::UserRole).toInt() : -1;

    bool openable = false;
    for (const QTreeWidgetItem* each : selected) {
        if (HasObjectEditor(each->data(kNameColumn, Qt::UserRole).toInt())) {
            openable = true;
            break;
        }
    }
    for (const char* name : {"actOpen", "actOpenDefine", "actOpenSource", "actOpenData", "actOpenDataTop"})
        SetActionEnabled(name, openable);
    // Programs run in the execution window, once one is installed.
    SetActionEnabled("actExec", count > 0 && TqzWorkSpaceList::OpenExecWindow);
    SetActionEnabled("actCompile", count > 0);
    for (const char* name : kSelectionCommands)
        SetActionEnabled(name, count > 0);
    // Script output asks its settings in the script output dialog.
    SetActionEnabled("actScript", count > 0 && ShowScriptOptionDialog);
    // The cross reference is a page of the objects' editors.
    SetActionEnabled("actCross", count > 0 && HasCrossEditor(selected));

    if (frmMain) {
        for (const auto& [own, main] :
             {std::pair{"actCopy", "actEditCopy"}, std::pair{"actPaste", "actEditPaste"}})
            if (QAction* source = frmMain->Action(QString::fromLatin1(main)))
                Action(QString::fromLatin1(own))->setShortcuts(source->shortcuts());
    }
    SetActionEnabled("actPaste", !CopiedObjects.isEmpty());

    const bool renamable =
        itemType == otTable || itemType == otView || itemType == otSequence || itemType == otSynonym;
    SetActionEnabled("actRename", count > 0 && renamable && item->text(kOwnerColumn) == UserName());
    m_mnuReport->menuAction()->setEnabled(!m_mnuReport->isEmpty() && count > 0);
    m_mnuCommand->menuAction()->setEnabled(!m_mnuCommand->isEmpty());
    SetActionEnabled("actExportdp", count > 0 && dbVer >= 100000);
    SetActionEnabled("actGrep", true);

    const QTreeWidgetItem* node = m_lstTree->Selected();
    const int nodeImage = node ? node->data(0, Qt::UserRole).toInt() : -1;
    for (const char* name : {"actConstEnable", "actConstDisable"}) {
        SetActionVisible(name, nodeImage == otConstraint);
        SetActionEnabled(name, true);
    }
    const bool program = itemType == otProcedure || itemType == otFunction || itemType == otPackage ||
                         itemType == otPackageBody || itemType == otType || itemType == otTypeBody ||
                         itemType == otTrigger;
    SetActionEnabled("actComment", program);
    for (const char* name : {"actIndexMonitoring", "actIndexNoMonitoring"}) {
        SetActionVisible(name, count > 0 && dbVer >= 90000 && nodeImage == otIndex);
        SetActionEnabled(name, true);
    }
    // Only while the list shows the fragmentation of its indexes.
    const QAction* showFragment = Action(QStringLiteral("actShowFragment"));
    SetActionEnabled("actIndexFragment",
                     item && showFragment && showFragment->isEnabled() && showFragment->isChecked());
}

void TfrmObject::popTreePopup()
{
    if (!m_popTree)
        return;
    const QTreeWidgetItem* node = m_lstTree->Selected();
    const int image = node ? node->data(0, Qt::UserRole).toInt() : -1;
    const int folder = SelectedTypeFolder();
    QAction* actNew = Action(QStringLiteral("actNew"));
    actNew->setVisible(folder >= 0);
    actNew->setProperty("imageIndex", folder);
    actNew->setEnabled(folder >= 0 && HasObjectEditor(folder) && DBVer() >= NewObjectMinDBVer(folder));

    const bool user = IsUserImage(image);
    const bool database = image == kDatabaseImage;
    SetActionVisible("actLogon", user);
    Action(QStringLiteral("actLogon"))->setEnabled(TqzWindowRegistry::instance().HasLogonLauncher());
    for (QAction* a : m_popTree->actions())
        if (a->objectName() == QLatin1String("mnuTB1"))
            a->setVisible(user);
    const TqzWindowRegistry& registry = TqzWindowRegistry::instance();
    for (const char* name : {"actUser", "actStorage", "actSession", "actLock", "actJob", "actDatabase"}) {
        SetActionVisible(name, database);
        Action(QString::fromLatin1(name))
            ->setEnabled(registry.HasCreator(QString::fromLatin1(FindMenuAction(name)->Window)));
    }
    SetActionVisible("actDBExport", database || user);
    SetActionEnabled("actDBExport", true);
    SetActionVisible("actDBExportdp", database || user);
    SetActionEnabled("actDBExportdp", (database || user) && DBVer() >= 100000);
}
