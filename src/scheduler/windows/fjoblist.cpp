#include "scheduler/windows/fjoblist.h"
#include "common/qzprivilege.h"
#include "scheduler/windows/qzjobshared.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/fjobrunchain.h"
#include "scheduler/windows/qzjobeditor.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "shell/qzwinreg.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <type_traits>
#include <vector>

namespace {

const QString kTitle = QStringLiteral("ジョブ情報");
constexpr int kHelpContext = 51800;
const char* const kSampleJobsLine =
    "サンプル・データベースのスケジュール済みジョブは、このプログラム（ウィン"
    "ドウ版）がデータベースを開いている間、"
    "予定の時刻になると1件ずつ順に実行されます（quillstone-sql は実行しません）。";
constexpr int kWindowIcon = 160;
constexpr int kFindImage = 23;
const QString kSizeKey = QStringLiteral("JOBLIST");
const QSize kDesignedSize(943, 290);
const QString kHistoryWindow = QStringLiteral("TfrmJobHistory");

// How a column takes its value from a row of the list query.
enum class ValueKind { Text, Integer, Qualified };
struct ColumnSpec
{
    const char* Caption;
    int Width;
    ValueKind Kind;
    const char* Field;
    const char* NameField = nullptr; // Qualified: Field is the owner, this the name
    int FromVersion = 0;
};

struct TabSpec
{
    const char* Name;
    const char* Caption;
    int Type;
    const char* ListName;
    const char* FindName;
    TJobSQLType ListKind;
    bool From112;
    bool RebuildColumns; // the columns follow the version of the connection
    std::vector<ColumnSpec> Columns;
};

const std::vector<TabSpec>& TabSpecs()
{
    using K = ValueKind;
    static const std::vector<TabSpec> specs = {
        {"tabJob",
         "ジョブ",
         otJob,
         "lstJob",
         "txtJobFind",
         sqlSelListJob,
         false,
         true,
         {{"名前", 100, K::Text, "JOB_NAME"},
          {"タイプ", 70, K::Text, "JOB_TYPE"},
          {"アクション", 90, K::Text, "JOB_ACTION"},
          {"引数の数", 70, K::Integer, "NUMBER_OF_ARGUMENTS"},
          {"プログラム名", 100, K::Qualified, "PROGRAM_OWNER", "PROGRAM_NAME"},
          {"スケジュール名", 110, K::Qualified, "SCHEDULE_OWNER", "SCHEDULE_NAME"},
          {"クラス名", 100, K::Text, "JOB_CLASS"},
          {"開始日", 70, K::Text, "START_DATE"},
          {"繰り返し間隔", 100, K::Text, "REPEAT_INTERVAL"},
          {"期限日", 70, K::Text, "END_DATE"},
          {"スタイル", 70, K::Text, "JOB_STYLE", nullptr, kVer1120},
          {"使用可能", 70, K::Text, "ENABLED"},
          {"自動削除", 70, K::Text, "AUTO_DROP"},
          {"状態", 120, K::Text, "STATE"},
          {"コメント", 150, K::Text, "COMMENTS"}}},
        {"tabJobClass",
         "ジョブクラス",
         otJobClass,
         "lstJobClass",
         "txtJobClassFind",
         sqlSelListJobCls,
         false,
         false,
         {{"名前", 100, K::Text, "JOB_CLASS_NAME"},
          {"リソースコンシューマグループ", 210, K::Text, "RESOURCE_CONSUMER_GROUP"},
          {"データベースサービス", 160, K::Text, "SERVICE"},
          {"ログ情報量", 90, K::Text, "LOGGING_LEVEL"},
          {"ログ保持日数", 100, K::Integer, "LOG_HISTORY"},
          {"コメント", 150, K::Text, "COMMENTS"}}},
        {"tabProgram",
         "プログラム",
         otJobProgram,
         "lstProgram",
         "txtProgramFind",
         sqlSelListProgram,
         false,
         false,
         {{"名前", 100, K::Text, "PROGRAM_NAME"},
          {"タイプ", 70, K::Text, "PROGRAM_TYPE"},
          {"アクション", 90, K::Text, "PROGRAM_ACTION"},
          {"引数の数", 70, K::Integer, "NUMBER_OF_ARGUMENTS"},
          {"使用可能", 70, K::Text, "ENABLED"},
          {"コメント", 150, K::Text, "COMMENTS"}}},
        {"tabSchedule",
         "スケジュール",
         otJobSchedule,
         "lstSchedule",
         "txtScheduleFind",
         sqlSelListSchedule,
         false,
         false,
         {{"名前", 100, K::Text, "SCHEDULE_NAME"},
          {"開始日", 70, K::Text, "START_DATE"},
          {"繰り返し間隔", 100, K::Text, "REPEAT_INTERVAL"},
          {"停止日時", 70, K::Text, "END_DATE"},
          {"コメント", 150, K::Text, "COMMENTS"}}},
        {"tabCredentials",
         "資格証明",
         otJobCredentials,
         "lstCredentials",
         "txtCredentialsFind",
         sqlSelListCredentials,
         true,
         true,
         {{"名前", 100, K::Text, "CREDENTIAL_NAME"},
          {"ユーザー名", 90, K::Text, "USERNAME"},
          {"データベース・ロール", 160, K::Text, "DATABASE_ROLE"},
          {"Windowsドメイン", 120, K::Text, "WINDOWS_DOMAIN"},
          {"使用可能", 70, K::Text, "ENABLED", nullptr, kVer12102},
          {"コメント", 150, K::Text, "COMMENTS"}}},
        {"tabFileWatcher",
         "ファイル・ウォッチャ",
         otJobFileWatcher,
         "lstFileWatcher",
         "txtFileWatcherFind",
         sqlSelListFileWatcher,
         true,
         false,
         {{"名前", 100, K::Text, "FILE_WATCHER_NAME"},
          {"ディレクトリ・パス", 140, K::Text, "DIRECTORY_PATH"},
          {"ファイル名", 90, K::Text, "FILE_NAME"},
          {"資格証明", 70, K::Qualified, "CREDENTIAL_OWNER", "CREDENTIAL_NAME"},
          {"宛先", 70, K::Qualified, "DESTINATION_OWNER", "DESTINATION"},
          {"ファイル最小サイズ", 140, K::Integer, "MIN_FILE_SIZE"},
          {"ファイル安定期間", 130, K::Text, "STEADY_STATE_DURATION"},
          {"使用可能", 70, K::Text, "ENABLED"},
          {"コメント", 150, K::Text, "COMMENTS"}}},
        {"tabDBConnect",
         "データベース接続先",
         otJobDBConnect,
         "lstDBConnect",
         "txtDBConnectFind",
         sqlSelListDBConnect,
         true,
         false,
         {{"名前", 100, K::Text, "DESTINATION_NAME"},
          {"接続情報", 70, K::Text, "CONNECT_INFO"},
          {"エージェント", 100, K::Text, "AGENT"},
          {"使用可能", 70, K::Text, "ENABLED"},
          {"コメント", 150, K::Text, "COMMENTS"}}},
        {"tabGroup",
         "グループ",
         otJobGroup,
         "lstGroup",
         "txtGroupFind",
         sqlSelListGroup,
         true,
         false,
         {{"名前", 100, K::Text, "GROUP_NAME"},
          {"タイプ", 70, K::Text, "GROUP_TYPE"},
          {"メンバー", 100, K::Text, "MEMBER_NAME"},
          {"使用可能", 70, K::Text, "ENABLED"},
          {"コメント", 150, K::Text, "COMMENTS"}}},
        {"tabChain",
         "チェーン",
         otJobChain,
         "lstChain",
         "txtChainFind",
         sqlSelListChain,
         false,
         false,
         {{"名前", 100, K::Text, "CHAIN_NAME"},
          {"ルール数", 90, K::Integer, "NUMBER_OF_RULES"},
          {"ステップ数", 90, K::Integer, "NUMBER_OF_STEPS"},
          {"再評価間隔", 90, K::Text, "EVALUATION_INTERVAL"},
          {"ルール・セットの使用", 160, K::Text, "USER_RULE_SET"},
          {"ルール・セット", 110, K::Qualified, "RULE_SET_OWNER", "RULE_SET_NAME"},
          {"使用可能", 70, K::Text, "ENABLED"},
          {"コメント", 150, K::Text, "COMMENTS"}}},
    };
    return specs;
}

QString ValueOf(TqzQuery& query, const ColumnSpec& column)
{
    const QString value = query.fieldByName(QString::fromLatin1(column.Field)).asString();
    switch (column.Kind) {
    case ValueKind::Text:
        return value;
    case ValueKind::Integer:
        return QString::number(query.fieldByName(QString::fromLatin1(column.Field)).asInteger());
    case ValueKind::Qualified:
        return MakeQualifiedName(value, query.fieldByName(QString::fromLatin1(column.NameField)).asString(),
                                 false);
    }
    return value;
}

// Upper case of the ASCII letters only: a fullwidth letter matches only itself.
QString AsciiUpper(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return upper;
}

// One element naming the object, in the array of its kind.
void AddObject(TJobStructure& job, int type, const QString& schema, const QString& name)
{
    const auto add = [&](auto& list) {
        typename std::decay_t<decltype(list)>::value_type inf;
        inf.sSchema = schema;
        inf.sObject = name;
        list << inf;
    };
    switch (type) {
    case otJob:
        add(job.JobInf);
        break;
    case otJobClass:
        add(job.JobClassInf);
        break;
    case otJobProgram:
        add(job.ProgramInf);
        break;
    case otJobSchedule:
        add(job.ScheduleInf);
        break;
    case otJobCredentials:
        add(job.CredentialsInf);
        break;
    case otJobFileWatcher:
        add(job.FileWatcherInf);
        break;
    case otJobDBConnect:
        add(job.DBConnectInf);
        break;
    case otJobGroup:
        add(job.GroupInf);
        break;
    case otJobChain:
        add(job.ChainInf);
        break;
    default:
        break;
    }
}

TJobSQLType DropKind(int type)
{
    switch (type) {
    case otJobClass:
        return sqlDropJobCls;
    case otJobProgram:
        return sqlDropProgram;
    case otJobSchedule:
        return sqlDropSchedule;
    case otJobCredentials:
        return sqlDropCredentials;
    case otJobFileWatcher:
        return sqlDropFileWatcher;
    case otJobDBConnect:
        return sqlDropDBConnect;
    case otJobGroup:
        return sqlDropGroup;
    case otJobChain:
        return sqlDropChain;
    default:
        return sqlDropJob;
    }
}

} // namespace

struct TfrmJobList::Tab
{
    const TabSpec* Spec = nullptr;
    QWidget* Page = nullptr;
    TqzListView* List = nullptr;
    TqzStrEdit* Find = nullptr;
};

TfrmJobList* TfrmJobList::ShowWindow(IObjectWindow* owner)
{
    const bool opening = owner && !FindOpen<TfrmJobList>(kTitle, owner);
    TfrmJobList* window = ShowTool<TfrmJobList>(kTitle, owner, kWindowIcon);
    // Until a size is stored the window opens with its designed client size.
    QMdiSubWindow* sub = window && frmMain ? frmMain->SubWindowOf(window) : nullptr;
    if (opening && sub && GuiSettings::ReadInt(kSizeKey, QStringLiteral("Width"), -1) < 0 &&
        !sub->isMaximized()) {
        sub->resize(kDesignedSize + (sub->size() - window->size()));
        frmMain->PlaceChildWindow(sub);
    }
    return window;
}

TfrmJobList::TfrmJobList(IObjectWindow* owner)
    : TqzToolForm(kTitle, owner, kSizeKey)
{
    setObjectName(QStringLiteral("frmJobList"));
    setProperty("helpContext", kHelpContext);
    m_qryList = CreateQuery();
    m_qryList->setObjectName(QStringLiteral("qryList"));
    BuildControls();
    TqzForm::LoadWindowSize();
}

TfrmJobList::~TfrmJobList()
{
    qDeleteAll(m_tabs);
}

void TfrmJobList::BuildControls()
{
    const auto command = [this](QAction* action, void (TfrmJobList::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { RunCommand(this, [this, handler] { (this->*handler)(); }); });
    };
    m_actNew = NewAction("actNew", "新規(&N)", "新しいオブジェクトを作成します。", otJob);
    m_actOpen = NewAction("actOpen", "開く(&O)", "選択中のオブジェクトを開きます。", 17);
    m_actDelete = NewAction("actDelete", "削除(&D)", "選択中のオブジェクトを削除します。", 41);
    m_actRun = NewAction("actRun", "実行(&R)", "選択中のオブジェクトを実行します。", 28);
    m_actStop = NewAction("actStop", "停止(&S)", "選択中のオブジェクトを停止します。", 175);
    QAction* actRefresh = NewAction("actRefresh", "最新(&R)", "リストの内容を最新の状態に変更します。", 16);
    m_actShowHist = NewAction("actShowHist", "履歴(&H)", "", 172);
    QAction* actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);
    m_actEnable = NewAction("actEnable", "使用可能にする", "", -1);
    m_actDisable = NewAction("actDisable", "使用不可にする", "", -1);
    command(m_actNew, &TfrmJobList::actNewExecute);
    command(m_actOpen, &TfrmJobList::actOpenExecute);
    command(m_actDelete, &TfrmJobList::actDeleteExecute);
    command(m_actRun, &TfrmJobList::actRunExecute);
    command(m_actStop, &TfrmJobList::actStopExecute);
    command(m_actEnable, &TfrmJobList::actEnableExecute);
    command(m_actDisable, &TfrmJobList::actDisableExecute);
    command(m_actShowHist, &TfrmJobList::actShowHistExecute);
    connect(actRefresh, &QAction::triggered, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });

    QToolBar* tolCmd = CommandBar({m_actNew, m_actOpen, m_actDelete, actRefresh, m_actShowHist, actExit});
    tolCmd->addSeparator();
    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addWidget(ConnectionPanel(), 1);

    // The window's menu joins the main window's menu bar; it is also every list's pop-up.
    m_mnuObject = new QMenu(QStringLiteral("ジョブ情報(&O)"), this);
    m_mnuObject->setObjectName(QStringLiteral("mnuObject"));
    m_mnuObject->addActions({m_actNew, m_actOpen, m_actDelete, m_actRun, m_actStop});
    m_mnuObject->addSeparator();
    m_mnuObject->addActions({m_actEnable, m_actDisable});
    setProperty("mergedMenu", QVariant::fromValue<QObject*>(m_mnuObject));

    m_pagJobList = new QTabWidget(this);
    m_pagJobList->setObjectName(QStringLiteral("pagJobList"));
    for (const TabSpec& def : TabSpecs()) {
        auto* tab = new Tab;
        tab->Spec = &def;
        m_tabs << tab;
        m_pagJobList->addTab(BuildTab(*tab), QString::fromUtf8(def.Caption));
    }
    connect(m_pagJobList, &QTabWidget::currentChanged, this, [this] {
        if (!m_switchingTabs)
            RunCommand(this, [this] { Reload(this); });
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_pagJobList, 1);
    // Where a sample database's scheduled jobs run: no server runs them.
    const TfrmObject* owner = Owner();
    if (owner && owner->DatabaseName().trimmed().startsWith(QLatin1String("sample:"), Qt::CaseInsensitive)) {
        auto* where = new QLabel(QString::fromUtf8(kSampleJobsLine), this);
        where->setObjectName(QStringLiteral("lblSampleJobs"));
        where->setContentsMargins(4, 2, 4, 2);
        where->setWordWrap(true); // the whole line, whatever the window's width
        layout->addWidget(where);
    }
    UpdateActions();
}

QWidget* TfrmJobList::BuildTab(Tab& tab)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(tab.Spec->Name));
    tab.Page = page;
    auto* findRow = new QHBoxLayout;
    findRow->setContentsMargins(2, 2, 2, 2);
    auto* find = new QToolButton(page);
    find->setObjectName(QString::fromLatin1(tab.Spec->Name) + QStringLiteral("FindButton"));
    find->setIcon(TqzImageList::instance().Icon(kFindImage));
    connect(find, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { FindExecute(); }); });
    tab.Find = new TqzStrEdit(page);
    tab.Find->setObjectName(QString::fromLatin1(tab.Spec->FindName));
    tab.Find->setMaximumWidth(200);
    tab.Find->SetWantReturns(false); // Enter runs the search
    connect(tab.Find, &QLineEdit::returnPressed, this,
            [this] { RunCommand(this, [this] { FindExecute(); }); });
    findRow->addWidget(find);
    findRow->addWidget(tab.Find);
    findRow->addStretch(1);

    tab.List = new TqzListView(page);
    tab.List->setObjectName(QString::fromLatin1(tab.Spec->ListName));
    tab.List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tab.List->SetRowSelect(true);
    tab.List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tab.List->setContextMenuPolicy(Qt::CustomContextMenu);
    tab.List->installEventFilter(this);
    TqzListView* list = tab.List;
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& at) { m_mnuObject->popup(list->viewport()->mapToGlobal(at)); });
    connect(list, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { actOpenExecute(); }); });
    connect(list, &QTreeWidget::itemSelectionChanged, this, &TfrmJobList::UpdateActions);
    SetColumns(tab);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(findRow);
    layout->addWidget(tab.List, 1);
    return page;
}

void TfrmJobList::SetColumns(Tab& tab)
{
    TfrmObject* owner = Owner();
    const int version = owner ? owner->DBVerEx() : 99999999;
    QStringList headers;
    QList<int> widths;
    for (const ColumnSpec& column : tab.Spec->Columns) {
        if (version < column.FromVersion)
            continue;
        headers << QString::fromUtf8(column.Caption);
        widths << column.Width;
    }
    tab.List->setColumnCount(static_cast<int>(headers.size()));
    tab.List->setHeaderLabels(headers);
    for (int i = 0; i < widths.size(); ++i)
        tab.List->setColumnWidth(i, widths.at(i));
}

TfrmJobList::Tab* TfrmJobList::ActiveTab()
{
    const int index = m_pagJobList->currentIndex();
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index) : nullptr;
}

const TfrmJobList::Tab* TfrmJobList::ActiveTab() const
{
    return const_cast<TfrmJobList*>(this)->ActiveTab();
}

int TfrmJobList::ActiveType() const
{
    const Tab* tab = ActiveTab();
    return tab ? tab->Spec->Type : -1;
}

TqzListView* TfrmJobList::List(int objectType) const
{
    for (const Tab* tab : m_tabs)
        if (tab->Spec->Type == objectType)
            return tab->List;
    return nullptr;
}

TqzStrEdit* TfrmJobList::FindBox(int objectType) const
{
    for (const Tab* tab : m_tabs)
        if (tab->Spec->Type == objectType)
            return tab->Find;
    return nullptr;
}

QString TfrmJobList::SchemaOf(const Tab& tab) const
{
    if (tab.Spec->Type == otJobClass)
        return QStringLiteral("SYS");
    TfrmObject* owner = Owner();
    return owner ? owner->UserName().toUpper() : QString();
}

void TfrmJobList::ShowTabsOfVersion()
{
    TfrmObject* owner = Owner();
    const bool from112 = owner && owner->DBVerEx() >= kVer1120;
    m_switchingTabs = true;
    if (const Tab* active = ActiveTab(); active && active->Spec->From112 && !from112)
        m_pagJobList->setCurrentIndex(0);
    for (int i = 0; i < m_tabs.size(); ++i)
        m_pagJobList->setTabVisible(i, from112 || !m_tabs.at(i)->Spec->From112);
    m_switchingTabs = false;
}

void TfrmJobList::Reload(QObject* /*sender*/)
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    const TqzSqlWaitCursor wait;
    UpdateCaption();
    // The tabs follow the version of the connection, also after a switch.
    ShowTabsOfVersion();
    Tab* tab = ActiveTab();
    if (!tab)
        return;
    if (tab->Spec->RebuildColumns)
        SetColumns(*tab);
    const int image = tab->Spec->Type;
    m_actNew->setIcon(TqzImageList::instance().Icon(image));
    TqzListView* list = tab->List;
    list->setUpdatesEnabled(false);
    list->clear();
    struct Restore
    {
        TfrmJobList* w;
        TqzListView* list;
        ~Restore()
        {
            w->m_qryList->close();
            list->setUpdatesEnabled(true);
            list->Sort();
            w->UpdateActions();
        }
    } restore{this, list};
    const int version = owner->DBVerEx();
    const QString find = AsciiUpper(tab->Find->text());
    try {
        m_qryList->setSQL(GetJobSQL(tab->Spec->ListKind, TJobStructure(), version));
        if (m_qryList->params().count() > 0)
            m_qryList->params()[0].setValue(SchemaOf(*tab));
        for (m_qryList->open(); !m_qryList->eof(); m_qryList->next()) {
            const QString name = m_qryList->fields(1).asString();
            if (!find.isEmpty() && !AsciiUpper(name).contains(find))
                continue;
            auto* item = new QTreeWidgetItem(list);
            item->setIcon(0, TqzImageList::instance().Icon(image));
            int column = 0;
            for (const ColumnSpec& def : tab->Spec->Columns) {
                if (version < def.FromVersion)
                    continue;
                item->setText(column++, ValueOf(*m_qryList, def));
            }
        }
    } catch (const EDatabaseError& e) {
        ShowPrivilegeWarning(e);
    }
}

void TfrmJobList::FindExecute()
{
    Tab* tab = ActiveTab();
    if (!tab)
        return;
    if (tab->Find->IsChanged())
        Reload(this);
    tab->Find->Save();
}

bool TfrmJobList::CanEnable(const Tab& tab) const
{
    switch (tab.Spec->Type) {
    case otJob:
    case otJobProgram:
    case otJobFileWatcher:
    case otJobDBConnect:
    case otJobGroup:
    case otJobChain:
        return true;
    case otJobCredentials: {
        TfrmObject* owner = Owner();
        return owner && owner->DBVerEx() >= kVer12102;
    }
    default:
        return false;
    }
}

void TfrmJobList::UpdateActions()
{
    const Tab* tab = ActiveTab();
    const bool selected = tab && !tab->List->selectedItems().isEmpty();
    const bool editor = tab && TqzJobEditors::Has(tab->Spec->Type);
    m_actNew->setEnabled(editor);
    m_actOpen->setEnabled(selected && editor);
    m_actDelete->setEnabled(selected);
    m_actRun->setEnabled(selected && (tab->Spec->Type == otJob || tab->Spec->Type == otJobChain));
    m_actStop->setEnabled(selected && tab->Spec->Type == otJob);
    m_actEnable->setEnabled(selected && CanEnable(*tab));
    m_actDisable->setEnabled(selected && CanEnable(*tab));
    m_actShowHist->setEnabled(TqzWindowRegistry::instance().HasCreator(kHistoryWindow));
}

bool TfrmJobList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<TqzListView*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunCommand(this, [this] { actOpenExecute(); });
            return true;
        }
        if (key == Qt::Key_Delete) {
            RunCommand(this, [this] { actDeleteExecute(); });
            return true;
        }
    }
    return TqzToolForm::eventFilter(watched, event);
}

void TfrmJobList::actNewExecute()
{
    TfrmObject* owner = Owner();
    const Tab* tab = ActiveTab();
    if (!owner || !tab)
        return;
    TqzJobEditors::Open(tab->Spec->Type, *owner, SchemaOf(*tab), QString(), AppOption.OpenMode);
}

void TfrmJobList::actOpenExecute()
{
    Tab* tab = ActiveTab();
    if (!tab || !TqzJobEditors::Has(tab->Spec->Type))
        return;
    const QString schema = SchemaOf(*tab);
    const int type = tab->Spec->Type;
    // An editor already open comes to the front and its quiet stop ends the walk.
    SelectionLoop(*tab->List, false, [this, schema, type](QTreeWidgetItem& item) {
        TfrmObject* owner = Owner();
        if (!owner)
            return LoopStep::Pending;
        TqzJobEditors::Open(type, *owner, schema, item.text(0), AppOption.OpenMode);
        return LoopStep::Done;
    });
}

void TfrmJobList::actDeleteExecute()
{
    RunOnSelection(Command::Drop);
}

void TfrmJobList::actRunExecute()
{
    TfrmObject* owner = Owner();
    Tab* tab = ActiveTab();
    if (owner && tab && tab->Spec->Type == otJobChain) {
        // Each chain is asked about in the run-chain dialog.
        if (!tab->List->selectedItems().isEmpty())
            RunSelectedChains(this, *owner, SchemaOf(*tab), *tab->List, [this] { Reload(this); });
        return;
    }
    RunOnSelection(Command::Run);
}

void TfrmJobList::actStopExecute()
{
    RunOnSelection(Command::Stop);
}

void TfrmJobList::actEnableExecute()
{
    RunOnSelection(Command::Enable);
}

void TfrmJobList::actDisableExecute()
{
    RunOnSelection(Command::Disable);
}

void TfrmJobList::actShowHistExecute()
{
    TqzWindowRegistry::instance().Run(kHistoryWindow, OwnerForm());
}

void TfrmJobList::RunOnSelection(Command command)
{
    TfrmObject* owner = Owner();
    Tab* tab = ActiveTab();
    if (!owner || !tab || tab->List->selectedItems().isEmpty())
        return;
    const int type = tab->Spec->Type;
    if ((command == Command::Run || command == Command::Stop) && type != otJob)
        return;
    if ((command == Command::Enable || command == Command::Disable) && !CanEnable(*tab))
        return;

    bool force = false;
    bool defer = false;
    bool current = false;
    QString question;
    TqzCheckList checks;
    const TqzCheckItem forceBox{QStringLiteral("FORCE オプション"), &force};
    switch (command) {
    case Command::Drop:
        question = QStringLiteral("オブジェクトを削除しますか？");
        // A database destination is dropped without a force argument.
        if (type != otJobDBConnect)
            checks.push_back(forceBox);
        if (type == otJob)
            checks.push_back({QStringLiteral("DEFER オプション"), &defer});
        break;
    case Command::Run:
        question = QStringLiteral("ジョブを実行しますか？");
        checks.push_back({QStringLiteral("USE CURRENT SESSION オプション"), &current});
        break;
    case Command::Stop:
        question = QStringLiteral("ジョブを停止しますか？");
        checks.push_back(forceBox);
        break;
    case Command::Enable:
        question = QStringLiteral("オブジェクトを使用可能にしますか？");
        break;
    case Command::Disable:
        question = QStringLiteral("オブジェクトを使用不可にしますか？");
        checks.push_back(forceBox);
        break;
    }
    const int flags = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    const int answer =
        checks.empty() ? ShowMessageBox(question, flags) : ShowCheckMessageBox(question, flags, checks);
    if (answer != IDYES)
        return;

    // One statement names every selected object; Escape while they are gathered runs nothing.
    TJobStructure job;
    const QString schema = SchemaOf(*tab);
    const LoopCounts counts = SelectionLoop(*tab->List, false, [&](QTreeWidgetItem& item) {
        AddObject(job, type, schema, item.text(0));
        return LoopStep::Pending;
    });
    if (counts.Unprocessed > 0 || counts.Pending == 0)
        return;
    job.DropOption.bForce = force;
    job.DropOption.bDefer = defer;
    job.RunOption.bUseCurrent = current;
    job.StopOption.bForce = force;
    job.DisableOption.bForce = force;
    TJobSQLType kind = sqlRunJob;
    switch (command) {
    case Command::Drop:
        kind = DropKind(type);
        break;
    case Command::Run:
        kind = sqlRunJob;
        break;
    case Command::Stop:
        kind = sqlStopJob;
        break;
    case Command::Enable:
        kind = type == otJobCredentials ? sqlEnableCredential : sqlEnable;
        break;
    case Command::Disable:
        kind = type == otJobCredentials ? sqlDisableCredential : sqlDisable;
        break;
    }
    {
        const TqzSqlWaitCursor wait;
        owner->ExecuteSQL(QStringLiteral("BEGIN ") + GetJobSQL(kind, job, owner->DBVerEx()) +
                          QStringLiteral(" END;"));
    }
    if (command == Command::Drop)
        ShowMessageBox(QStringLiteral("オブジェクトが削除されました。"), MB_OK | MB_ICONINFORMATION);
    Reload(this);
}
