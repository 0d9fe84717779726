#include "sqlexec/fsql.h"

#include "browser/fobject.h"
#include "browser/usercommand.h"
#include "common/qzencoding.h"
#include "common/qzfiledialog.h"
#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "grid/rdata.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/objectwindow.h"
#include "shell/qzgrid.h"
#include "shell/qzimages.h"
#include "shell/qzwinreg.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/fsqllog.h"
#include "sqlexec/qzsqlbldpane.h"
#include "sqlexec/rexplan.h"
#include "sqlexec/sqllogindex.h"
#include "sqlexec/sqlplushandover.h"
#include "sqlexec/sqlscript.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The least height the editor and the result pages keep below the builder.
constexpr int kSqueezedPartHeight = 60;

const QString kCaption = QStringLiteral("SQL 実行");
const QString kFileFilter =
    QStringLiteral("SQLファイル(*.sql)|*.sql|テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*");
constexpr int kResultPaneInitialHeight = 30;
constexpr int kCommandButtonWidth = 78;
constexpr int kActionUpdateInterval = 200; // milliseconds

// Frames of the second and later queries of a run: their re-read keeps what they hold, as
// running the window's text again would free them.
class LaterFramesHost : public IDataFrameHost
{
public:
    explicit LaterFramesHost(const TfrmSQL* window)
        : m_window(window)
    {
    }
    TDataHostKind DataHostKind() const override { return TDataHostKind::SQLWindow; }
    IObjectWindow* ObjectWindow() const override { return m_window->OwnerForm(); }
    void ReloadData() override {}

private:
    const TfrmSQL* m_window; // the window owns this host
};

} // namespace

TfrmSQL::TfrmSQL(QWidget* owner)
    : TqzForm(owner, QStringLiteral("EXECSQL"))
    , m_laterFramesHost(std::make_unique<LaterFramesHost>(this))
{
    // The history never keeps the window from working: a failure is told once.
    QStringList historyNotices;
    try {
        SaveSQLLogIndexesOnWindowOpen();
    } catch (const ETextFileError& error) {
        if (FirstSQLHistoryWriteFailure())
            historyNotices << QString::fromUtf8(error.what());
    }
    historyNotices = TakeSQLLogNotices() + historyNotices;
    setWindowTitle(kCaption);
    m_qrySQL = CreateQuery();
    setProperty("helpContext", 30100);
    CreateActions();
    CreateControls();
    setAcceptDrops(true);
    setProperty("mergedMenu", QVariant::fromValue<QObject*>(m_mnuSQL));
    SetIconIndex(10);
    CreateTaskButton();

    L_nResultTabHeight = 0;
    m_fraData->setTableName(QStringLiteral("SQL"));
    FillConnectionBox();
    cmbDBNameSelect();
    m_fraMemo->ShowData();
    m_pnlBuild->LoadState();

    if (AppOption.SQLPlus.isEmpty() || !QFileInfo(AppOption.SQLPlus).isFile())
        AppOption.SQLPlus = FindSQLPlusProgram(OracleHomePath);
    m_actSQLPlus->setEnabled(!AppOption.SQLPlus.isEmpty());

    ShowResultPane(false);
    ShowBindGrid(false);
    UpdateActions();
    auto* idleUpdate = new QTimer(this);
    connect(idleUpdate, &QTimer::timeout, this, &TfrmSQL::UpdateActions);
    idleUpdate->start(kActionUpdateInterval);
    ShowChild();
    // Until the user has sized one: two thirds of the area, and the whole tool bar.
    if (frmMain)
        SizeFirstOpening(frmMain->MdiArea()->viewport()->size() * 2 / 3);
    SetIconIndex(10);
    m_txtSQL->setFocus();
    for (const QString& notice : historyNotices)
        ShowMessageBox(notice, MB_ICONWARNING);
}

TfrmSQL::~TfrmSQL()
{
    // The builder lets go of the editor and the connection before they go; the result
    // frames go while their hosts (this window and the later frames' host) are still whole.
    m_pnlBuild->BindEditor(nullptr);
    m_pnlBuild->SetObjectWindow(nullptr);
    FreeLastResults();
    delete m_fraData;
}

// --- controls -----------------------------------------------------------------------------

void TfrmSQL::CreateActions()
{
    const auto make = [this](const char* name, const QString& caption, const QString& hint, int image,
                             std::function<void()> handler) {
        auto* action = new QAction(TqzImageList::instance().Icon(image), caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        action->setStatusTip(hint);
        connect(action, &QAction::triggered, this, [this, handler] { RunCommand(this, handler); });
        return action;
    };
    m_actExec = make("actExec", QStringLiteral("実行(&E)"),
                     QStringLiteral("入力したSQL文を実行します。") + kStatementSeparatorHint, 28,
                     [this] { actExecExecute(m_actExec); });
    m_actPrev = make("actPrev", QStringLiteral("前(&P)"), QStringLiteral("前の履歴を表示します。"), 29,
                     [this] { actPrevExecute(); });
    m_actNext = make("actNext", QStringLiteral("次(&N)"), QStringLiteral("次の履歴を表示します。"), 30,
                     [this] { actNextExecute(); });
    m_actLog = make("actLog", QStringLiteral("履歴(&L)"),
                    QStringLiteral("過去に実行したSQL文を一覧表示します。"), 86, [this] { actLogExecute(); });
    m_actOpen = make("actOpen", QStringLiteral("開く(&O)"),
                     QStringLiteral("SQLスクリプトファイルを開きます。"), 17, [this] { actOpenExecute(); });
    m_actSave = make("actSave", QStringLiteral("保存(&S)"),
                     QStringLiteral("入力したSQL文をスクリプトファイルとして保存します。"), 18,
                     [this] { actSaveExecute(); });
    m_actExit = make("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"), 42,
                     [this] { actExitExecute(); });
    m_actSQLPlus =
        make("actSQLPlus", QStringLiteral("ORACLE SQL*Plus(&R)"),
             QStringLiteral("ORACLE SQL*Plusを呼び出します。"), 121, [this] { actSQLPlusExecute(); });
    m_actHideResult = make("actHideResult", QStringLiteral("結果を閉じる"), QStringLiteral("結果を閉じる"),
                           96, [this] { actHideResultExecute(); });

    m_mnuSQL = new QMenu(QStringLiteral("SQL実行(&O)"), this);
    m_mnuSQL->setObjectName(QStringLiteral("mnuSQL"));
    m_mnuSQL->addAction(m_actExec);
    m_mnuSQL->addSeparator();
    m_mnuSQL->addActions({m_actPrev, m_actNext, m_actLog});
    m_mnuSQL->addSeparator();
    m_mnuSQL->addActions({m_actOpen, m_actSave});
}

void TfrmSQL::CreateControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlToolbarPersonalizeHeader"));
    header->setFixedHeight(26);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(2);
    m_tolCmd = new QToolBar(header);
    m_tolCmd->setObjectName(QStringLiteral("tolCmd"));
    m_tolCmd->setIconSize(QSize(16, 16));
    m_tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_tolCmd->addActions({m_actExec, m_actPrev, m_actNext, m_actLog, m_actExit});
    QToolBar* tolOption = new QToolBar(header);
    tolOption->setObjectName(QStringLiteral("tolOption"));
    tolOption->setIconSize(QSize(16, 16));
    tolOption->addAction(m_actOpen);
    m_btnExplan = new QToolButton(tolOption);
    m_btnExplan->setObjectName(QStringLiteral("btnExplan"));
    m_btnExplan->setCheckable(true);
    m_btnExplan->setAutoRaise(true);
    m_btnExplan->setIcon(TqzImageList::instance().Icon(112));
    m_btnExplan->setToolTip(QStringLiteral("実行計画を表示します。"));
    connect(m_btnExplan, &QToolButton::clicked, this,
            [this] { RunCommand(this, [this] { btnExplanClick(); }); });
    tolOption->addWidget(m_btnExplan);
    tolOption->addAction(m_actSQLPlus);
    QToolButton* btnHideResult = new QToolButton(tolOption);
    btnHideResult->setObjectName(QStringLiteral("btnHideResult"));
    btnHideResult->setAutoRaise(true);
    btnHideResult->setDefaultAction(m_actHideResult);
    btnHideResult->setText(QStringLiteral("結果表示"));
    btnHideResult->setToolTip(QStringLiteral("結果表示"));
    tolOption->addWidget(btnHideResult);
    m_pnlBuild = new TqzSQLBuildPane(this);
    m_pnlBuild->setObjectName(QStringLiteral("pnlBuild"));
    tolOption->addWidget(m_pnlBuild->btnShowDesign());
    auto* pnlName = new QLabel(QStringLiteral("　データベース"), header);
    pnlName->setObjectName(QStringLiteral("pnlName"));
    m_cmbDBName = new QComboBox(header);
    m_cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    m_cmbDBName->setItemDelegate(new TqzConnectionItemDelegate(m_cmbDBName));
    m_cmbDBName->setMinimumContentsLength(24);
    // As wide as its longest connection: a database named by its path is not cut.
    m_cmbDBName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_cmbDBName->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    connect(m_cmbDBName, &QComboBox::activated, this,
            [this] { RunCommand(this, [this] { cmbDBNameSelect(); }); });
    headerLayout->addWidget(m_tolCmd);
    headerLayout->addWidget(tolOption);
    headerLayout->addWidget(pnlName);
    headerLayout->addWidget(m_cmbDBName);
    headerLayout->addStretch(1);
    root->addWidget(header);

    // The builder's splitter holds the builder above everything below it, so the result
    // pane can never push the builder out of reach.
    m_splBuild = new QSplitter(Qt::Vertical, this);
    m_splBuild->setObjectName(QStringLiteral("splBuild"));
    m_splBuild->setChildrenCollapsible(false);
    m_splBuild->setStyleSheet(QStringLiteral("QSplitter::handle { background: #D2D2D2; }"));
    m_splBuild->addWidget(m_pnlBuild);
    // A builder being shown opens at its usual height, the design above half of it; one
    // shown at start gets it once the window has its size.
    connect(m_pnlBuild->btnShowDesign(), &QToolButton::toggled, this, [this](bool shown) {
        if (shown && m_shown)
            FitBuilder();
    });
    m_splResult = new QSplitter(Qt::Vertical, m_splBuild);
    m_splResult->setObjectName(QStringLiteral("splResult"));
    m_splResult->setChildrenCollapsible(false);
    m_splResult->setStyleSheet(QStringLiteral("QSplitter::handle { background: #D2D2D2; }"));
    m_pnlSQL = new QWidget(m_splResult);
    m_pnlSQL->setObjectName(QStringLiteral("pnlSQL"));
    auto* sqlLayout = new QHBoxLayout(m_pnlSQL);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    sqlLayout->setSpacing(0);
    CreateEditor();
    sqlLayout->addWidget(m_fraMemo, 1);
    CreateBindGrid();
    sqlLayout->addWidget(m_grdParam);
    m_splResult->addWidget(m_pnlSQL);
    m_splResult->addWidget(CreateResultPages());
    m_pagExplan = new QTabWidget(m_splResult);
    m_pagExplan->setObjectName(QStringLiteral("pagExplan"));
    m_fraExplan = new TfraExplan(m_pagExplan);
    m_pagExplan->addTab(m_fraExplan, QStringLiteral("実行計画"));
    m_splResult->addWidget(m_pagExplan);
    m_splResult->setStretchFactor(0, 1);
    // The editor and the result pages give way to a builder being enlarged: each keeps a few
    // lines instead of the whole height its layout asks for.
    for (QWidget* part : {m_pnlSQL, static_cast<QWidget*>(m_pagData), static_cast<QWidget*>(m_pagExplan)})
        part->setMinimumHeight(kSqueezedPartHeight);
    m_splBuild->addWidget(m_splResult);
    m_splBuild->setStretchFactor(1, 1);
    root->addWidget(m_splBuild, 1);
}

QTabWidget* TfrmSQL::CreateResultPages()
{
    m_pagData = new QTabWidget(m_splResult);
    m_pagData->setObjectName(QStringLiteral("pagData"));
    m_fraData = new TfraData(this, m_pagData);
    m_fraData->setObjectName(QStringLiteral("fraData"));
    m_pagData->addTab(m_fraData, QStringLiteral("結果"));
    return m_pagData;
}

void TfrmSQL::CreateEditor()
{
    // The source frame brings the editor with its palette and answers code assist itself.
    m_fraMemo = new TfraMemo(m_pnlSQL);
    m_txtSQL = m_fraMemo->txtSQL();
    ApplyDisplayOptions(m_txtSQL);
    m_txtSQL->OnChange = [this](TEditor*) { UpdateActions(); };
    m_pnlBuild->BindEditor(m_txtSQL);
}

void TfrmSQL::CreateBindGrid()
{
    m_grdParam = new TqzStringGrid(m_pnlSQL);
    m_grdParam->setObjectName(QStringLiteral("grdParam"));
    m_grdParam->SetColCount(3);
    m_grdParam->SetRowCount(2);
    m_grdParam->SetFixedCols(0);
    m_grdParam->verticalHeader()->setDefaultSectionSize(16);
    m_grdParam->SetColWidths(0, 120);
    m_grdParam->SetColWidths(1, 134);
    m_grdParam->SetColWidths(2, 120);
    m_grdParam->SetOptions(goEditing);
    m_grdParam->OnSelectCell = [](TqzStringGrid* grid, int col, int, bool&) {
        // Names are not edited.
        if (col == 0) {
            grid->SetOptions(grid->Options() & ~goEditing);
            grid->SetEditorMode(false);
        } else {
            grid->SetOptions(grid->Options() | goEditing);
        }
    };
    m_grdParam->OnGetPickListitems = [](int col, int, QStringList& items) {
        if (col == 2)
            items = QStringList{QString(), QStringLiteral("CHAR"), QStringLiteral("VARCHAR2"),
                                QStringLiteral("NCHAR"), QStringLiteral("NVARCHAR2")};
    };
    m_grdParam->OnDrawCell = [](TqzStringGrid* grid, int col, int row, const QRect& rect, QStyle::State,
                                QPainter* painter) {
        if (col != 0 || row < grid->FixedRows())
            return;
        painter->fillRect(rect, grid->palette().color(QPalette::Button));
        painter->setPen(grid->palette().color(QPalette::WindowText));
        painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, grid->Cells(col, row));
    };
}

void TfrmSQL::FitBuilder()
{
    const int total = m_splBuild->height();
    const int pane = std::min(TqzSQLBuildPane::kDefaultHeight, total / 2);
    m_splBuild->setSizes({pane, std::max(0, total - pane - m_splBuild->handleWidth())});
    m_pnlBuild->FitDesignToHeight();
}

void TfrmSQL::showEvent(QShowEvent* event)
{
    TqzForm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (!m_pnlBuild->isHidden())
        FitBuilder();
    for (QToolBar* bar : {m_tolCmd}) {
        for (QAction* action : bar->actions()) {
            if (QWidget* button = bar->widgetForAction(action))
                button->setFixedWidth(kCommandButtonWidth);
        }
    }
    m_txtSQL->setFocus();
}

// --- editor state --------------------------------------------------------------------------

bool TfrmSQL::EditorHasText() const
{
    // Large texts answer without being joined on every key.
    if (m_txtSQL->Lines()->Count() > 2)
        return true;
    const QString text = m_txtSQL->Lines()->Text();
    return !text.isEmpty() && text != QLatin1String("\r\n");
}

void TfrmSQL::UpdateActions()
{
    if (!m_pagData)
        return;
    actExecUpdate();
    actSaveUpdate();
    actHideResultUpdate();
}

void TfrmSQL::actExecUpdate()
{
    m_actExec->setEnabled(EditorHasText());
}

void TfrmSQL::actSaveUpdate()
{
    m_actSave->setEnabled(m_txtSQL->Lines()->Count() > 1 || !m_txtSQL->Lines()->Text().isEmpty());
}

void TfrmSQL::actHideResultUpdate()
{
    m_actHideResult->setEnabled(m_pagData->count() > 0);
}

QStringList TfrmSQL::EditorLines() const
{
    const TEditorStrings* lines = m_txtSQL->Lines();
    QStringList result;
    result.reserve(lines->Count());
    for (int i = 0; i < lines->Count(); ++i)
        result << lines->Get(i);
    return result;
}

QStringList TfrmSQL::RunLines() const
{
    if (AppOption.UsePartial) {
        const QString selected = m_txtSQL->SelText();
        if (!selected.isEmpty())
            return SplitAtCrLf(selected);
    }
    return EditorLines();
}

int TfrmSQL::RunLinesOffset() const
{
    if (!AppOption.UsePartial || m_txtSQL->SelText().isEmpty())
        return 0;
    const QString before = m_txtSQL->Text().left(m_txtSQL->SelStart());
    return static_cast<int>(before.count(QStringLiteral("\r\n")));
}

void TfrmSQL::ShowLoadedText(const QStringList& lines)
{
    m_txtSQL->Lines()->SetText(lines.join(QStringLiteral("\r\n")));
    m_txtSQL->SetModified(false);
    m_txtSQL->EmptyUndoBuffer();
    m_txtSQL->ShowStart();
    UpdateActions();
    m_pnlBuild->TextReplaced();
}

void TfrmSQL::ShowStatusText(const QString& text)
{
    if (frmMain)
        frmMain->ShowMessage(text, this);
}

void TfrmSQL::ResetSelectionMode()
{
    m_txtSQL->SetSelectionMode(smLine);
    m_txtSQL->KeyDownAltKey = false;
}

// --- history ------------------------------------------------------------------------------------

void TfrmSQL::LoadHistoryEntry(char page, int index)
{
    const TqzSqlWaitCursor cursor;
    m_txtSQL->Lines()->BeginUpdate();
    m_txtSQL->Lines()->Clear();
    QStringList lines;
    try {
        lines = LoadSQLLogEntry(page == 'F' ? slpFavorite : slpHistory, index);
    } catch (const ETextFileError&) {
        // An entry whose file is gone leaves the editor empty.
    }
    ShowLoadedText(lines);
    m_txtSQL->Lines()->EndUpdate();
}

void TfrmSQL::actPrevExecute()
{
    if (FLog < SQLLogIndex(slpHistory).size() - 1) {
        ++FLog;
        LoadHistoryEntry('H', FLog);
    }
    m_txtSQL->CloseCodeAssist();
}

void TfrmSQL::actNextExecute()
{
    if (FLog >= 0) {
        --FLog;
        if (FLog >= 0) {
            LoadHistoryEntry('H', FLog);
        } else {
            ShowLoadedText({});
        }
    }
    m_txtSQL->CloseCodeAssist();
}

void TfrmSQL::actLogExecute()
{
    ResetSelectionMode();
    const QString chosen = TfrmSQLLog::ShowWindow(this);
    const int index = chosen.mid(1).toInt();
    if (chosen.isEmpty() || index < 0)
        return;
    FLog = index;
    LoadHistoryEntry(chosen.at(0) == u'F' ? 'F' : 'H', index);
}

// --- files --------------------------------------------------------------------------------------

void TfrmSQL::AppendFile(const QString& path)
{
    QStringList lines = EditorLines();
    if (m_txtSQL->Lines()->Text().isEmpty())
        lines.clear();
    lines << LoadLinesFromFile(path, GetFileEncoding());
    m_txtSQL->Lines()->SetText(lines.join(QStringLiteral("\r\n")));
    m_txtSQL->EmptyUndoBuffer();
    m_txtSQL->ShowStart();
}

void TfrmSQL::ReplaceTextByFiles(QStringList paths)
{
    std::sort(paths.begin(), paths.end());
    m_txtSQL->Lines()->Clear();
    try {
        for (const QString& path : paths)
            AppendFile(path);
    } catch (...) {
        UpdateActions();
        throw;
    }
    UpdateActions();
    m_pnlBuild->TextReplaced();
}

void TfrmSQL::actOpenExecute()
{
    QFileDialog dialog(this, QStringLiteral("ファイルを開く"));
    PrepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(DialogFilters(kFileFilter));
    dialog.setSizeGripEnabled(true);
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    ReplaceTextByFiles(dialog.selectedFiles());
    // The opened script is new to the history: its first run writes it there.
    m_txtSQL->SetModified(true);
}

void TfrmSQL::actSaveExecute()
{
    const QString fileName =
        AskSaveFileName(this, {.Filter = kFileFilter,
                               .FileName = QStringLiteral("Script.sql"),
                               .Extensions = {QStringLiteral(".sql"), QStringLiteral(".txt")}});
    if (fileName.isEmpty())
        return;
    SaveLinesToFile(EditorLines(), fileName, GetFileEncoding(), false);
    ShowMessageBox(QStringLiteral("ファイルに出力しました。"), MB_ICONINFORMATION);
}

void TfrmSQL::DropFiles(const QStringList& paths)
{
    QStringList sorted = paths;
    std::sort(sorted.begin(), sorted.end());
    QStringList lines;
    m_txtSQL->Lines()->Clear();
    UpdateActions();
    // A file that cannot be read leaves the editor empty.
    for (const QString& path : sorted)
        lines << LoadLinesFromFile(path, GetFileEncoding());
    m_txtSQL->Lines()->SetText(lines.join(QStringLiteral("\r\n")));
    m_txtSQL->EmptyUndoBuffer();
    m_txtSQL->ShowStart();
    UpdateActions();
    m_pnlBuild->TextReplaced();
}

void TfrmSQL::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmSQL::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    RunCommand(this, [&] { DropFiles(paths); });
}

// --- connection -------------------------------------------------------------------------------

void TfrmSQL::FillConnectionBox()
{
    const QSignalBlocker block(m_cmbDBName);
    m_cmbDBName->clear();
    if (!frmMain)
        return;
    QComboBox* main = frmMain->cmbDBName();
    IObjectWindow* own = OwnerForm();
    for (int i = 0; i < main->count(); ++i) {
        m_cmbDBName->addItem(main->itemText(i), main->itemData(i));
        if (own && main->itemData(i).value<QObject*>() == own->Window())
            m_cmbDBName->setCurrentIndex(i);
    }
}

void TfrmSQL::RebindQueries()
{
    IObjectWindow* owner = OwnerForm();
    TqzConnection* connection = owner ? owner->dbsMain() : nullptr;
    for (TqzQuery* query : {&m_fraData->qryData(), &m_fraData->qryLob(), m_fraExplan->qryPlan(),
                            m_fraExplan->qryData(), m_qrySQL}) {
        query->close();
        query->setConnection(connection);
    }
}

void TfrmSQL::cmbDBNameSelect()
{
    const int index = m_cmbDBName->currentIndex();
    if (index < 0)
        return;
    auto* window = dynamic_cast<IObjectWindow*>(m_cmbDBName->itemData(index).value<QObject*>());
    if (!window)
        return;
    SetOwnerForm(window);
    SelectOwnerConnection();
    RebindQueries();
    const QString logon = window->UserName() + QStringLiteral(" @ ") + window->DatabaseName();
    setWindowTitle(kCaption + QStringLiteral(" - ") + logon);
    SetTaskCaption(logon);
    m_pnlBuild->SetObjectWindow(window);
    if (m_shown)
        m_fraMemo->DBChanged();
}

void TfrmSQL::DBChange(QObject* /*sender*/)
{
    FillConnectionBox();
    if (m_cmbDBName->currentIndex() >= 0)
        return;
    // The window's connection is gone.
    actExitExecute();
}

void TfrmSQL::closeEvent(QCloseEvent* event)
{
    m_fraData->grdData1()->setDataSource(nullptr);
    m_fraData->grdData2()->setDataSource(nullptr);
    if (frmMain)
        frmMain->ShowMessage(QString(), this);
    TqzForm::closeEvent(event);
}

void TfrmSQL::actExitExecute()
{
    CloseWindow();
}

// --- result pane and bind grid -------------------------------------------------------------

void TfrmSQL::ShowResultPane(bool visible)
{
    setUpdatesEnabled(false);
    const int client = height();
    if (visible) {
        QTabWidget* pane = m_btnExplan->isChecked() ? m_pagExplan : m_pagData;
        QTabWidget* other = pane == m_pagData ? m_pagExplan : m_pagData;
        if (L_nResultTabHeight <= kResultPaneInitialHeight || L_nResultTabHeight > client - 100)
            L_nResultTabHeight = client / 2;
        other->hide();
        pane->show();
        const int total = std::max(m_splResult->height(), L_nResultTabHeight + 1);
        QList<int> sizes{total - L_nResultTabHeight, 0, 0};
        sizes[pane == m_pagData ? 1 : 2] = L_nResultTabHeight;
        m_splResult->setSizes(sizes);
    } else {
        for (QTabWidget* pane : {m_pagData, m_pagExplan}) {
            if (pane->isHidden())
                continue;
            const int paneHeight = pane->height();
            // Only a height the user saw: before the window is shown the pane has none yet.
            if (isVisible() && (paneHeight > kResultPaneInitialHeight || paneHeight < client - 100))
                L_nResultTabHeight = paneHeight;
        }
        m_pagData->hide();
        m_pagExplan->hide();
    }
    setUpdatesEnabled(true);
}

void TfrmSQL::actHideResultExecute()
{
    ShowResultPane(m_pagData->isHidden() && m_pagExplan->isHidden());
}

void TfrmSQL::btnExplanClick()
{
    ShowResultPane(m_btnExplan->isChecked());
    m_txtSQL->CloseCodeAssist();
}

void TfrmSQL::ShowBindGrid(bool visible)
{
    m_grdParam->setVisible(visible);
    if (visible)
        m_fraMemo->actHidePaletteExecute();
}

void TfrmSQL::SaveWindowSize()
{
    m_pnlBuild->SaveState();
    TqzForm::SaveWindowSize();
}

// --- SQL*Plus -----------------------------------------------------------------------------------

void TfrmSQL::actSQLPlusExecute()
{
    IObjectWindow* owner = OwnerForm();
    if (!owner || !owner->dbsMain())
        return;
    const QStringList options =
        AppOption.SQLPlusOP.isEmpty()
            ? QStringList()
            : AppOption.SQLPlusOP.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    QStringList script;
    if (EditorHasText())
        script = SqlPlusScript(options, RunLines());
    else
        script = options;
    const TSqlPlusLogon logon = TSqlPlusLogon::FromObjectWindow(*owner);
    // How a failed start shows is left open: SQL*Plus simply does not appear.
    StartSqlPlus(AppOption.SQLPlus, script, logon);
}

QList<TfraData*> TfrmSQL::ResultFrames() const
{
    QList<TfraData*> frames;
    for (const QPointer<TfraData>& frame : fraDatas)
        frames << frame.data();
    return frames;
}

void RegisterSqlExecWindows()
{
    TqzWindowRegistry::instance().RegisterCreator(QStringLiteral("TfrmSQL"), [](IObjectWindow*) {
        // A work folder that cannot be written stops the window with its message.
        RunCommand(frmMain, [] { new TfrmSQL(frmMain); });
    });
    // A user command's statement as the whole text of a new window, run at once.
    SetUserCommandSqlWindow([](TfrmObject& owner, const QString& sql) {
        auto* window = new TfrmSQL(&owner);
        window->txtSQL()->Lines()->SetText(sql);
        window->actExecExecute();
    });
}
