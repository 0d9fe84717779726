#include "monitor/fdb.h"

#include "browser/fobject.h"
#include "common/qzconst.h"
#include "common/qzfiledialog.h"
#include "common/qzlistfill.h"
#include "common/qzoption.h"
#include "common/qzprivilege.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "monitor/dbstatements.h"
#include "monitor/pdbstatus.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "shell/qzwinreg.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

const QString kDBTitle = QStringLiteral("データベース情報");
constexpr int kDBHelpContext = 41200;
constexpr int kWindowIcon = 1;

// The stored alert-log folder of a database (ends with the separator), or empty.
QString StoredAlertFolder(const QString& database)
{
    const QString key = database + QLatin1Char('=');
    for (const QString& entry : AppOption.AlertLogPas)
        if (entry.startsWith(key, Qt::CaseInsensitive))
            return entry.mid(key.size());
    return QString();
}

void StoreAlertFolder(const QString& database, const QString& folder)
{
    const QString key = database + QLatin1Char('=');
    for (QString& entry : AppOption.AlertLogPas)
        if (entry.startsWith(key, Qt::CaseInsensitive)) {
            entry = key + folder;
            return;
        }
    AppOption.AlertLogPas << key + folder;
}

void SetRateColor(QLabel* panel, TRateColor color)
{
    QPalette palette = panel->palette();
    const QColor background = color == TRateColor::Red      ? QColor(Qt::red)
                              : color == TRateColor::Yellow ? QColor(Qt::yellow)
                                                            : QApplication::palette().color(QPalette::Base);
    palette.setColor(QPalette::Window, background);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    panel->setProperty("rateColor", static_cast<int>(color));
}

} // namespace

void RegisterDatabaseWindow()
{
    TqzWindowRegistry::instance().RegisterCreator(QStringLiteral("TfrmDB"),
                                                  [](IObjectWindow* owner) { TfrmDB::ShowWindow(owner); });
}

TfrmDB* TfrmDB::ShowWindow(IObjectWindow* owner)
{
    if (!owner)
        return nullptr;
    if (TfrmDB* open = FindOpen<TfrmDB>(kDBTitle, owner))
        return open;
    auto* window = new TfrmDB(owner);
    try {
        window->Open(kWindowIcon);
    } catch (const EAbort&) {
        // The pluggable state could not be read: the window does not open.
        // Its frame in the main window goes with it.
        window->CloseWindow();
        throw;
    }
    // Until the user has sized one, it opens showing the whole first page.
    window->SizeFirstOpening();
    return window;
}

TfrmDB::TfrmDB(IObjectWindow* owner)
    : TqzToolForm(kDBTitle, owner, QStringLiteral("DB"))
    , m_pdbStatus(std::make_unique<TclsPdbStatusBase>())
{
    setObjectName(QStringLiteral("frmDB"));
    setProperty("helpContext", kDBHelpContext);
    m_qryParameter = CreateQuery();
    m_qryParameter->setObjectName(QStringLiteral("qryParameter"));
    m_qryParameter->setSQL(
        QStringLiteral("SELECT NUM, NAME, VALUE, ISSYS_MODIFIABLE, TYPE FROM V$PARAMETER"));
    m_qryLogFile = CreateQuery();
    m_qryLogFile->setObjectName(QStringLiteral("qryLogFile"));
    m_qryLogFile->setSQL(QStringLiteral(
        "SELECT A.GROUP#, A.MEMBER, B.BYTES, B.THREAD#, B.FIRST_CHANGE#, B.FIRST_TIME, B.STATUS, A.STATUS "
        "FROM V$LOGFILE A, V$LOG B WHERE A.GROUP# = B.GROUP# ORDER BY A.GROUP#, A.MEMBER"));
    m_qryVersion = CreateQuery();
    m_qryVersion->setObjectName(QStringLiteral("qryVersion"));
    m_qryVersion->setSQL(QStringLiteral("SELECT BANNER FROM V$VERSION"));
    m_qrySub = CreateQuery();
    m_qrySub->setObjectName(QStringLiteral("qrySub"));
    BuildControls();
    m_rdoKind->button(0)->setChecked(true);
    GetAlertLog();
    TqzForm::LoadWindowSize();
}

TfrmDB::~TfrmDB() = default;

QLabel* TfrmDB::ValuePanel(QWidget* parent, const char* name, int width)
{
    auto* panel = new QLabel(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    panel->setFixedWidth(width);
    QFont fixed = panel->font();
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFamily(QStringLiteral("monospace"));
    panel->setFont(fixed);
    return panel;
}

void TfrmDB::BuildControls()
{
    QAction* actRefresh = NewAction("actRefresh", "最新(&R)", "リストの内容を最新の状態に変更します。", 16);
    m_actSelectFolder =
        NewAction("actSelectFolder", "選択(&D)", "アラートログ格納フォルダを選択します。", 17);
    QAction* actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);
    connect(actRefresh, &QAction::triggered, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    connect(m_actSelectFolder, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actSelectFolderExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });

    QToolBar* tolCmd = CommandBar({actRefresh, m_actSelectFolder, actExit});
    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addWidget(ConnectionPanel(), 1);

    m_pagDB = new QTabWidget(this);
    m_pagDB->setObjectName(QStringLiteral("pagDB"));
    // The tall pages scroll when the window is smaller than they are.
    const auto scrolled = [](QWidget* content) {
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(content);
        return area;
    };
    m_lstVersion = new QListWidget;
    m_lstVersion->setObjectName(QStringLiteral("lstVersion"));
    m_txtLog = new TqzMemo;
    m_txtLog->setObjectName(QStringLiteral("txtLog"));
    m_txtLog->SetReadOnly(true);
    // In the order of Page.
    const struct
    {
        QWidget* widget;
        const char* name;
        const char* caption;
    } pages[] = {{scrolled(BuildSgaPage()), "tabSGA", "ＳＧＡ"},
                 {scrolled(BuildMemoryPage()), "tabMemory", "メモリ"},
                 {BuildParameterPage(), "tabParam", "初期化ﾊﾟﾗﾒｰﾀ"},
                 {BuildLogFilePage(), "tabLogFile", "ログファイル"},
                 {m_lstVersion, "tabVersion", "バージョン情報"},
                 {m_txtLog, "tabAlertLog", "アラート情報"},
                 {BuildPdbPage(), "tabPdb", "プラガブル"}};
    for (const auto& page : pages) {
        page.widget->setProperty("pageName", QString::fromLatin1(page.name));
        m_pagDB->addTab(page.widget, QString::fromUtf8(page.caption));
    }
    connect(m_pagDB, &QTabWidget::currentChanged, this, [this](int index) {
        m_actSelectFolder->setEnabled(index == pageAlertLog);
        if (!m_reloading)
            RunCommand(this, [this] { Reload(m_pagDB); });
    });
    m_actSelectFolder->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_pagDB, 1);
    resize(900, 470);
}

QWidget* TfrmDB::BuildSgaPage()
{
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);

    auto* sizes = new QGroupBox(QStringLiteral(" 領域名・サイズ(MB)"), page);
    auto* sizeGrid = new QGridLayout(sizes);
    struct Row
    {
        const char* Caption;
        const char* Panel;
        int Indent;
    };
    static const Row sizeRows[] = {{"SGA合計", "pnlTotal", 0},
                                   {"固定サイズ", "pnlFixed", 1},
                                   {"共有プール", "pnlVariable", 1},
                                   {"ライブラリキャッシュ", "pnlLCSize", 2},
                                   {"ディクショナリキャッシュ", "pnlDCSize", 2},
                                   {"その他", "pnlOther", 2},
                                   {"空き領域", "pnlFree", 2},
                                   {"バッファキャッシュ", "pnlDBSize", 1},
                                   {"REDOバッファ", "pnlRLSize", 1},
                                   {"JAVAプール", "pnlJVSize", 1},
                                   {"IM列ストア", "pnlIMSize", 1}};
    int row = 0;
    for (const Row& r : sizeRows) {
        auto* label = new QLabel(QString(r.Indent * 2, QChar(0x3000)) + QString::fromUtf8(r.Caption), sizes);
        sizeGrid->addWidget(label, row, 0);
        sizeGrid->addWidget(ValuePanel(sizes, r.Panel, 90), row, 1);
        ++row;
    }
    sizeGrid->setRowStretch(row, 1);
    outer->addWidget(sizes);

    auto* tuning = new QGroupBox(QStringLiteral("チューニング指標"), page);
    auto* grid = new QGridLayout(tuning);
    grid->setVerticalSpacing(2);
    row = 0;
    // Each indicator: its title, then its panels side by side, then the hint.
    const auto section = [&](const char* title,
                             std::initializer_list<std::pair<const char*, const char*>> panels,
                             const char* hint, const char* hintName = nullptr) {
        grid->addWidget(new QLabel(QStringLiteral("■") + QString::fromUtf8(title), tuning), row++, 0, 1, 6);
        int column = 0;
        for (const auto& [caption, name] : panels) {
            auto* label = new QLabel(QString::fromUtf8(caption), tuning);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(label, row, column++);
            grid->addWidget(ValuePanel(tuning, name, 90), row, column++);
        }
        ++row;
        auto* note = new QLabel(QStringLiteral("　") + QString::fromUtf8(hint), tuning);
        if (hintName)
            note->setObjectName(QString::fromLatin1(hintName));
        note->setStyleSheet(QStringLiteral("color: #00007f"));
        grid->addWidget(note, row++, 0, 1, 6);
    };
    section("ライブラリキャッシュ",
            {{"要求数", "pnlLCHit"}, {"リロード数", "pnlLCMiss"}, {"ヒット率", "pnlLCRate"}},
            "ﾋｯﾄ率が低い場合(99%未満) → SHARED_POOL_SIZE を拡大");
    section("ディクショナリキャッシュ",
            {{"要求数", "pnlDCHit"}, {"ミス数", "pnlDCMiss"}, {"ヒット率", "pnlDCRate"}},
            "ﾋｯﾄ率が低い場合(85%未満) → SHARED_POOL_SIZE を拡大");
    section("共有プール", {{"空き率", "pnlFreeRate"}},
            "空き領域が大きい場合(領域の過剰確保) → SHARED_POOL_SIZE を縮小");
    section("バッファキャッシュ",
            {{"論理読込数", "pnlDBHit"}, {"物理読込数", "pnlDBMiss"}, {"ヒット率", "pnlDBRate"}},
            "ﾋｯﾄ率が低い場合(80%未満) → DB_CACHE_SIZE を拡大", "pnlDBHint");
    section("REDOバッファ", {{"割当て再試行数", "pnlRLRate"}},
            "回数が多い、または定期的に増える場合 → LOG_BUFFER を拡大");
    section("JAVAプール", {{"使用量(MB)", "pnlJVUsed"}, {"空き(MB)", "pnlJVFree"}, {"空き率", "pnlJVRate"}},
            "使用状況に応じて JAVA_POOL_SIZE を拡大/縮小");
    grid->addWidget(
        new QLabel(QStringLiteral("※ＯＳ側でページング・スワップが多発する場合 → 各設定値を縮小"), tuning),
        row++, 0, 1, 6);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(6, 1);
    outer->addWidget(tuning, 1);
    m_pnlDBHint = tuning->findChild<QLabel*>(QStringLiteral("pnlDBHint"));
    return page;
}

QWidget* TfrmDB::BuildParameterPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pnlFind = new QWidget(page);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto* find = new QHBoxLayout(pnlFind);
    find->setContentsMargins(4, 2, 4, 2);
    m_txtFind = new TqzStrEdit(pnlFind);
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    m_txtFind->SetCharCase(TEditCharCase::ecUpperCase);
    m_txtFind->installEventFilter(this);
    auto* btnFind = new QToolButton(pnlFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setToolTip(QStringLiteral("検索"));
    btnFind->setIcon(TqzImageList::instance().Icon(23));
    connect(btnFind, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    find->addWidget(m_txtFind);
    find->addWidget(btnFind);
    find->addStretch(1);
    layout->addWidget(pnlFind);

    m_lstParameter = new TqzListView(page);
    m_lstParameter->setObjectName(QStringLiteral("lstParameter"));
    m_lstParameter->SetRowSelect(true);
    m_lstParameter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstParameter->setHeaderLabels({QStringLiteral("No."), QStringLiteral("パラメータ名"),
                                     QStringLiteral("値"), QStringLiteral("変更")});
    m_lstParameter->setColumnWidth(0, 60);
    m_lstParameter->setColumnWidth(1, 250);
    m_lstParameter->setColumnWidth(2, 180);
    m_lstParameter->SetColumnAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    m_lstParameter->installEventFilter(this);
    connect(m_lstParameter, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { lstParameterDblClick(); }); });
    layout->addWidget(m_lstParameter, 1);
    return page;
}

bool TfrmDB::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == m_txtFind && enter) {
            RunCommand(this, [this] { Reload(this); });
            return true;
        }
        if (watched == m_lstParameter && enter && key->modifiers() == Qt::NoModifier) {
            RunCommand(this, [this] { lstParameterDblClick(); });
            return true;
        }
        if (watched == m_lstParameter && key->key() == Qt::Key_C &&
            (key->modifiers() & Qt::ControlModifier) && m_pagDB->currentIndex() == pageParam &&
            m_lstParameter->currentItem()) {
            CopyParameterRow();
            return true;
        }
    }
    return TqzToolForm::eventFilter(watched, event);
}

void TfrmDB::CopyParameterRow()
{
    QTreeWidgetItem* item = m_lstParameter->currentItem();
    if (!item)
        return;
    QApplication::clipboard()->setText(
        QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(QLatin1Char('\t')));
}

void TfrmDB::Reload(QObject* /*sender*/)
{
    TfrmObject* owner = Owner();
    if (!owner || m_reloading)
        return;
    const TqzSqlWaitCursor wait;
    struct Guard
    {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{m_reloading};
    m_reloading = true;
    m_sga = SgaBytes();
    UpdateCaption();

    // The pluggable page: from 12c on, except on a container database's root.
    const bool showPdb = owner->DBVerEx() >= 12000000 && owner->G_wDBType() != dbtCDB;
    if (!showPdb && m_pagDB->currentIndex() == pagePdb)
        m_pagDB->setCurrentIndex(pageSGA);
    m_pagDB->setTabVisible(pagePdb, showPdb);
    m_pdbShown = showPdb;
    if (owner->DBVerEx() >= 12000000) {
        ReadPdbState();
        ShowPdbLogging();
    }

    if (m_pnlDBHint)
        m_pnlDBHint->setText(owner->DBVer() < 90000
                                 ? QStringLiteral("ﾋｯﾄ率が低い場合(80%未満) → DB_BLOCK_BUFFERS を拡大")
                                 : QStringLiteral("ﾋｯﾄ率が低い場合(80%未満) → DB_CACHE_SIZE を拡大"));
    switch (m_pagDB->currentIndex()) {
    case pageSGA:
        ReloadSga();
        break;
    case pageMemory:
        ReloadMemory();
        break;
    case pageParam:
        ReloadParameters();
        break;
    case pageLogFile:
        ReloadLogFiles();
        break;
    case pageVersion:
        ReloadVersion();
        break;
    case pageAlertLog:
        if (StoredAlertFolder(owner->DatabaseName()).isEmpty())
            actSelectFolderExecute();
        GetAlertLog();
        break;
    default:
        break;
    }
}

void TfrmDB::ReloadSga()
{
    TfrmObject* owner = Owner();
    bool skipped = false;
    // Runs one query of the page: an Oracle error skips the step, any other error ends the
    // refresh; the query is closed in any case.
    const auto step = [&](const QString& sql, const std::function<void(TqzQuery&)>& row) {
        TqzQuery* query = nullptr;
        try {
            query = owner->OpenSQL(sql);
            for (; !query->eof(); query->next())
                row(*query);
            query->close();
        } catch (const EDatabaseError& e) {
            if (query)
                query->close();
            if (!e.isNative())
                throw;
            skipped = true;
        }
    };
    const auto panel = [this](const char* name) { return findChild<QLabel*>(QString::fromLatin1(name)); };

    step(QStringLiteral("SELECT NAME, VALUE FROM V$SGA"), [this](TqzQuery& q) {
        const QString name = q.fields(0).asString();
        const double value = static_cast<double>(q.fields(1).asLargeInt());
        if (name == QLatin1String("Fixed Size"))
            m_sga.Fixed = value;
        else if (name == QLatin1String("Variable Size"))
            m_sga.Variable = value;
        else if (name == QLatin1String("Database Buffers"))
            m_sga.DBBuf = value;
        else if (name == QLatin1String("Redo Buffers"))
            m_sga.RLBuf = value;
    });
    const auto shared = [this](TqzQuery& q) {
        const QString name = q.fields(0).asString();
        const double bytes = static_cast<double>(q.fields(1).asLargeInt());
        if (name == QLatin1String("library cache"))
            m_sga.LCBuf = bytes;
        else if (name == QLatin1String("dictionary cache"))
            m_sga.DCBuf = bytes;
        else if (name == QLatin1String("free memory"))
            m_sga.Free = bytes;
    };
    if (owner->DBVer() < 80000) {
        step(QStringLiteral("SELECT NAME, BYTES FROM V$SGASTAT"), shared);
    } else {
        step(QStringLiteral("SELECT NAME, BYTES FROM V$SGASTAT WHERE POOL = 'shared pool'"), shared);
        step(QStringLiteral("SELECT NAME, BYTES FROM V$SGASTAT WHERE POOL = 'java pool'"),
             [this](TqzQuery& q) {
                 const QString name = q.fields(0).asString();
                 const double bytes = static_cast<double>(q.fields(1).asLargeInt());
                 if (name == QLatin1String("memory in use"))
                     m_sga.JUsed = bytes;
                 else if (name == QLatin1String("free memory"))
                     m_sga.JFree = bytes;
             });
        const double java = m_sga.JFree + m_sga.JUsed;
        panel("pnlJVRate")->setText(FormatRate(java > 0 ? m_sga.JFree / java * 100 : 0, java > 0));
    }
    // Hit rates: requests and misses as whole numbers, the rate coloured by its thresholds.
    const auto rates = [&](const char* hit, const char* miss, const char* rate, TRateColor (*color)(double)) {
        return [&, hit, miss, rate, color](TqzQuery& q) {
            const qint64 requests = q.fields(0).asLargeInt();
            const qint64 misses = q.fields(1).asLargeInt();
            panel(hit)->setText(FormatCount(requests));
            panel(miss)->setText(FormatCount(misses));
            const bool valid = requests > 0;
            const double value =
                valid ? (1.0 - static_cast<double>(misses) / static_cast<double>(requests)) * 100 : 0;
            panel(rate)->setText(FormatRate(value, valid));
            SetRateColor(panel(rate), valid ? color(value) : TRateColor::Window);
        };
    };
    step(QStringLiteral("SELECT SUM(PINS), SUM(RELOADS) FROM V$LIBRARYCACHE"),
         rates("pnlLCHit", "pnlLCMiss", "pnlLCRate", &LibraryCacheColor));
    step(QStringLiteral("SELECT SUM(GETS), SUM(GETMISSES) FROM V$ROWCACHE"),
         rates("pnlDCHit", "pnlDCMiss", "pnlDCRate", &DictionaryCacheColor));
    {
        const bool valid = m_sga.Variable > 0;
        const double share = valid ? m_sga.Free / m_sga.Variable * 100 : 0;
        panel("pnlFreeRate")->setText(FormatRate(share, valid));
        SetRateColor(panel("pnlFreeRate"), valid ? FreeShareColor(share) : TRateColor::Window);
    }
    step(QStringLiteral(
             "SELECT A.VALUE + B.VALUE, C.VALUE FROM V$SYSSTAT A, V$SYSSTAT B, V$SYSSTAT C WHERE "
             "A.NAME = 'db block gets' AND B.NAME = 'consistent gets' AND C.NAME = 'physical reads'"),
         rates("pnlDBHit", "pnlDBMiss", "pnlDBRate", &BufferCacheColor));
    step(QStringLiteral("SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'redo buffer allocation retries'"),
         [&](TqzQuery& q) {
             const qint64 retries = q.fields(0).asLargeInt();
             panel("pnlRLRate")->setText(FormatCount(retries));
             SetRateColor(panel("pnlRLRate"), RedoRetryColor(retries));
         });
    if (owner->DBVerEx() > 12010001)
        step(QStringLiteral("SELECT DISTINCT SUM(ALLOC_BYTES) FROM (SELECT DISTINCT ALLOC_BYTES FROM "
                            "V$INMEMORY_AREA) T1"),
             [this](TqzQuery& q) { m_sga.IMSize = static_cast<double>(q.fields(0).asLargeInt()); });
    if (skipped)
        ShowPrivilegeWarning(kPrivilegeSomeValues);
    ShowSizes();
}

void TfrmDB::ShowSizes()
{
    const auto panel = [this](const char* name) { return findChild<QLabel*>(QString::fromLatin1(name)); };
    const SgaBytes& s = m_sga;
    panel("pnlTotal")
        ->setText(FormatTwoDecimals((s.Fixed + s.Variable + s.DBBuf + s.RLBuf + s.IMSize) /
                                    static_cast<double>(SizeMB)));
    panel("pnlFixed")->setText(FormatWholeMB(s.Fixed));
    panel("pnlVariable")->setText(FormatWholeMB(s.Variable));
    panel("pnlLCSize")->setText(FormatWholeMB(s.LCBuf));
    panel("pnlDCSize")->setText(FormatWholeMB(s.DCBuf));
    panel("pnlOther")->setText(FormatWholeMB(s.Variable - (s.LCBuf + s.DCBuf + s.Free + s.JFree + s.JUsed)));
    panel("pnlFree")->setText(FormatWholeMB(s.Free));
    panel("pnlDBSize")->setText(FormatWholeMB(s.DBBuf));
    panel("pnlRLSize")->setText(FormatWholeMB(s.RLBuf));
    panel("pnlJVSize")->setText(FormatWholeMB(s.JUsed + s.JFree));
    panel("pnlJVUsed")->setText(FormatWholeMB(s.JUsed));
    panel("pnlJVFree")->setText(FormatWholeMB(s.JFree));
    panel("pnlIMSize")->setText(FormatWholeMB(s.IMSize));
}

void TfrmDB::ReloadParameters()
{
    const QString find = m_txtFind->text().toUpper();
    m_lstParameter->setUpdatesEnabled(false);
    m_lstParameter->clear();
    struct Restore
    {
        TfrmDB* w;
        ~Restore()
        {
            w->m_qryParameter->close();
            w->m_lstParameter->setUpdatesEnabled(true);
            w->m_lstParameter->Sort();
        }
    } restore{this};
    try {
        for (m_qryParameter->open(); !m_qryParameter->eof(); m_qryParameter->next()) {
            const QString name = m_qryParameter->fields(1).asString();
            if (!find.isEmpty() && !name.toUpper().contains(find))
                continue;
            auto* item = new QTreeWidgetItem(m_lstParameter);
            item->setText(0, QStringLiteral("%1").arg(m_qryParameter->fields(0).asString(), 4));
            item->setText(1, name);
            item->setText(2, m_qryParameter->fields(2).asString());
            item->setText(3, ParameterChangeText(m_qryParameter->fields(3).asString()));
            item->setData(0, Qt::UserRole, m_qryParameter->fields(4).asString());
        }
    } catch (const EDatabaseError& e) {
        ShowPrivilegeWarning(e);
    }
}

void TfrmDB::lstParameterDblClick()
{
    TfrmObject* owner = Owner();
    QTreeWidgetItem* item = m_lstParameter->currentItem();
    if (!owner || !item || item->text(3) == QStringLiteral("不可"))
        return;
    QString value = item->text(2);
    if (!InputQueryChecks(AppTitle(), item->text(1) + QStringLiteral("の値を変更します。"), value, {}, false))
        return;
    owner->ExecuteSQL(ParameterChangeStatement(item->text(1), value, item->data(0, Qt::UserRole).toString(),
                                               item->text(3)));
    Reload(this);
}

void TfrmDB::ReloadVersion()
{
    const TqzListFill fill(m_lstVersion, m_qryVersion);
    m_lstVersion->clear();
    try {
        for (m_qryVersion->open(); !m_qryVersion->eof(); m_qryVersion->next())
            m_lstVersion->addItem(m_qryVersion->fields(0).asString());
    } catch (const EDatabaseError& e) {
        ShowPrivilegeWarning(e);
    }
}

void TfrmDB::actSelectFolderExecute()
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    QFileDialog dialog(this, QStringLiteral("アラートログファイル格納フォルダの選択"),
                       StoredAlertFolder(owner->DatabaseName()));
    PrepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString folder = QDir::toNativeSeparators(dialog.selectedFiles().first());
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    StoreAlertFolder(owner->DatabaseName(), folder);
    GetAlertLog();
}

namespace {

void ShowLog(TqzMemo* memo, const QString& text)
{
    memo->SetLines(text.split(QLatin1Char('\n')));
    memo->SetModified(false);
    memo->EmptyUndoBuffer();
}

} // namespace

void TfrmDB::GetAlertLog()
{
    TfrmObject* owner = Owner();
    const QString folder = owner ? StoredAlertFolder(owner->DatabaseName()) : QString();
    // Without a stored folder there is nothing to search.
    const QStringList found =
        folder.isEmpty() ? QStringList()
                         : QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    if (!folder.isEmpty() && !QDir(folder).exists()) {
        ShowLog(m_txtLog, QStringLiteral("アラートファイルを取得できません。"));
        return;
    }
    if (found.isEmpty()) {
        ShowLog(m_txtLog, QStringLiteral("指定先にアラートファイルが存在しません。"));
        return;
    }
    QFile file(QDir(folder).filePath(found.first()));
    if (!file.open(QIODevice::ReadOnly)) {
        ShowLog(m_txtLog, QStringLiteral("アラートファイルを取得できません。"));
        return;
    }
    ShowLog(m_txtLog, QString::fromUtf8(file.readAll()));
}
