#include "admin/fstorage.h"

#include "admin/adminscript.h"
#include "browser/fobject.h"
#include "common/qzconst.h"
#include "common/qzdbquery.h"
#include "common/qzlistfill.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzprivilege.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/objectwindow.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kStorageTitle = QStringLiteral("表領域情報");
const QString kSizeKey = QStringLiteral("STORAGE");
constexpr int kStorageHelpContext = 40500;
constexpr int kTagRole = Qt::UserRole;
constexpr int kRatioRole = Qt::UserRole + 1;
constexpr int kTablespaceRole = Qt::UserRole + 2; // a data file's tablespace
constexpr int kInMemoryTag = 6;
constexpr int kInMemoryVersion = 12010002;

const char* const kPrefixes[] = {"TBS", "RBS", "FILE", "DIR"};
const int kPageIcons[] = {otTablespace, otRollbackSegment, 71, otDirectory};

std::vector<TStorageColumn> DefaultColumns(int page)
{
    const auto c = [](const char* caption, int width, bool right, bool visible) {
        return TStorageColumn{QString::fromUtf8(caption), width, right, visible};
    };
    switch (page) {
    case TfrmStorage::pgTBS:
        return {c("領域名", 160, false, true),
                c("サイズ", 90, true, true),
                c("最大値", 90, true, true),
                c("使用済", 90, true, true),
                c("使用率", 200, true, true),
                c("未使用", 90, true, true),
                c("IM列ストア", 90, false, true),
                c("状態", 80, false, true),
                c("CONTENTS", 100, false, false),
                c("BLOCK SIZE", 100, true, false),
                c("INIT EXTENT", 100, true, false),
                c("NEXT EXTENT", 100, true, false),
                c("MIN EXTENTS", 100, true, false),
                c("MAX EXTENTS", 100, true, false),
                c("PCT INCREASE", 100, true, false),
                c("MIN EXTLEN", 100, true, false),
                c("LOGGING", 100, false, false),
                c("EXTENT MANAGEMENT", 100, false, false),
                c("ALLOCATION TYPE", 100, false, false),
                c("PLUGGED IN", 100, false, false),
                c("SPACE MANAGEMENT", 100, false, false)};
    case TfrmStorage::pgRBS:
        return {c("領域名", 160, false, true),      c("所有者", 100, false, true),
                c("表領域名", 110, false, true),    c("サイズ", 90, true, true),
                c("使用済", 90, true, true),        c("使用率", 100, true, true),
                c("取得回数", 90, true, true),      c("待機回数", 90, true, true),
                c("状態", 80, false, true),         c("INIT EXTENT", 100, true, false),
                c("NEXT EXTENT", 100, true, false), c("MIN EXTENTS", 100, true, false),
                c("MAX EXTENTS", 100, true, false), c("PCT INCREASE", 100, true, false)};
    case TfrmStorage::pgFile:
        return {c("ファイル名", 200, false, true), c("表領域名", 110, false, true),
                c("サイズ", 90, true, true),       c("最大値", 90, true, true),
                c("使用済", 90, true, true),       c("使用率", 200, true, true),
                c("未使用", 90, true, true),       c("状態", 80, false, true)};
    default:
        return {c("ディレクトリ名", 200, false, true), c("ディレクトリパス", 200, false, true)};
    }
}

int RatioTag(int page)
{
    return page == TfrmStorage::pgTBS ? 4 : 5;
}

// Draws the used share of a ratio cell as a blue bar over a silver one, without text.
class TqzRatioDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        QRect r = option.rect.adjusted(0, 2, 0, -2);
        painter->fillRect(r, QColor(Qt::lightGray));
        r.adjust(0, 2, 0, -2);
        const double ratio = std::clamp(index.data(kRatioRole).toDouble(), 0.0, 1.0);
        painter->fillRect(QRect(r.left(), r.top(), static_cast<int>(r.width() * ratio), r.height()),
                          Qt::blue);
    }
};

struct TqzQueryText
{
    QString Text;
    void Piece(const QString& s) { Text += QLatin1Char(' ') + s; }
    void Item(const QString& s) { Text += QLatin1Char(',') + s; }
};

QString NullColumn(const char* name)
{
    return QStringLiteral("       NULL                          ") + QString::fromLatin1(name);
}

} // namespace

// --- queries ------------------------------------------------------------------------------------

QString TfrmStorage::TablespaceQuery(int dbVer, int dbVerEx)
{
    TqzQueryText q;
    const auto half = [&](bool temporary) {
        const bool v80 = dbVer >= 80000 || temporary;
        const bool v81 = dbVer >= 80100 || temporary;
        q.Piece(QStringLiteral("SELECT D.TABLESPACE_NAME"));
        q.Item(QStringLiteral("       NVL(U.BYTES, 0)"));
        q.Item(v80 ? QStringLiteral("       NVL(U.MAXBYTES, 0)") : QStringLiteral("       0"));
        q.Item(temporary ? QStringLiteral("       NVL(U.BYTES, 0) - NVL(F.BYTES, 0)")
                         : QStringLiteral("       NVL(F.BYTES, 0)"));
        q.Item(QStringLiteral("       D.STATUS"));
        q.Item(QStringLiteral("       D.CONTENTS"));
        q.Item(dbVer >= 90000 ? QStringLiteral("       D.BLOCK_SIZE") : NullColumn("BLOCK_SIZE"));
        for (const char* column : {"INITIAL_EXTENT", "NEXT_EXTENT", "MIN_EXTENTS", "MAX_EXTENTS",
                                   "PCT_INCREASE", "MIN_EXTLEN", "LOGGING"})
            q.Item(QStringLiteral("       D.") + QString::fromLatin1(column));
        for (const char* column : {"EXTENT_MANAGEMENT", "ALLOCATION_TYPE", "PLUGGED_IN"})
            q.Item(v81 ? QStringLiteral("       D.") + QString::fromLatin1(column) : NullColumn(column));
        q.Item(dbVer >= 90000 ? QStringLiteral("       D.SEGMENT_SPACE_MANAGEMENT")
                              : NullColumn("SEGMENT_SPACE_MANAGEMENT"));
        q.Item(dbVerEx >= kInMemoryVersion ? QStringLiteral("       D.DEF_INMEMORY")
                                           : NullColumn("DEF_INMEMORY"));
        q.Piece(QStringLiteral("FROM   DBA_TABLESPACES     D"));
        q.Piece(QStringLiteral("LEFT JOIN"));
        q.Piece(QStringLiteral("("));
        q.Piece(QStringLiteral("   SELECT  TABLESPACE_NAME"));
        q.Item(QStringLiteral("           SUM(BYTES)          BYTES"));
        if (v80)
            q.Item(QStringLiteral("           SUM(MAXBYTES)       MAXBYTES"));
        q.Piece(temporary ? QStringLiteral("   FROM    DBA_TEMP_FILES")
                          : QStringLiteral("   FROM    DBA_DATA_FILES"));
        q.Piece(QStringLiteral("   GROUP"));
        q.Piece(QStringLiteral("   BY      TABLESPACE_NAME"));
        q.Piece(QStringLiteral(")  U"));
        q.Piece(QStringLiteral(" ON  D.TABLESPACE_NAME   = U.TABLESPACE_NAME"));
        q.Piece(QStringLiteral("LEFT JOIN"));
        q.Piece(QStringLiteral("("));
        q.Piece(QStringLiteral("   SELECT  TABLESPACE_NAME"));
        q.Item(temporary ? QStringLiteral("           SUM(BYTES_USED)     BYTES")
                         : QStringLiteral("           SUM(BYTES)          BYTES"));
        q.Piece(temporary ? QStringLiteral("   FROM    V$TEMP_EXTENT_POOL")
                          : QStringLiteral("   FROM    DBA_FREE_SPACE"));
        q.Piece(QStringLiteral("   GROUP"));
        q.Piece(QStringLiteral("   BY      TABLESPACE_NAME"));
        q.Piece(QStringLiteral(")  F"));
        q.Piece(QStringLiteral(" ON  D.TABLESPACE_NAME   = F.TABLESPACE_NAME"));
    };
    half(false);
    if (dbVer >= 80100) {
        q.Piece(QStringLiteral("WHERE  ("));
        q.Piece(QStringLiteral("             D.EXTENT_MANAGEMENT <>  'LOCAL'"));
        q.Piece(QStringLiteral("         OR  D.CONTENTS          <>  'TEMPORARY'"));
        q.Piece(QStringLiteral("       )"));
        q.Piece(QStringLiteral("UNION ALL"));
        half(true);
        q.Piece(QStringLiteral("WHERE  D.EXTENT_MANAGEMENT =   'LOCAL'"));
        q.Piece(QStringLiteral("AND    D.CONTENTS          =   'TEMPORARY'"));
    }
    return q.Text;
}

QString TfrmStorage::RollbackSegmentQuery()
{
    return QStringLiteral("SELECT A.SEGMENT_NAME, A.OWNER, A.TABLESPACE_NAME, B.BYTES, NVL(C.HWMSIZE, 0), "
                          "C.GETS, C.WAITS, A.STATUS, "
                          "A.INITIAL_EXTENT, A.NEXT_EXTENT, A.MIN_EXTENTS, A.MAX_EXTENTS, A.PCT_INCREASE "
                          "FROM DBA_ROLLBACK_SEGS A, "
                          "DBA_SEGMENTS B, V$ROLLSTAT C WHERE A.SEGMENT_NAME = B.SEGMENT_NAME AND "
                          "B.SEGMENT_TYPE = 'ROLLBACK' AND "
                          "A.SEGMENT_ID = C.USN(+)");
}

QString TfrmStorage::DataFileQuery(int dbVer)
{
    const QString data = QStringLiteral(
        "SELECT\tD.FILE_NAME, D.TABLESPACE_NAME, D.BYTES, D.MAXBYTES, SUM(S.BYTES), T.STATUS FROM "
        "DBA_DATA_FILES D, "
        "DBA_FREE_SPACE S, DBA_TABLESPACES T WHERE D.FILE_ID = S.FILE_ID (+) AND D.TABLESPACE_NAME = "
        "T.TABLESPACE_NAME GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, T.STATUS, D.BYTES, D.MAXBYTES");
    if (dbVer >= 80100)
        return data +
               QStringLiteral(
                   " UNION ALL SELECT\tD.FILE_NAME, D.TABLESPACE_NAME, D.BYTES, D.MAXBYTES, D.BYTES - "
                   "NVL(SUM(S.BYTES_CACHED), 0), T.STATUS FROM DBA_TEMP_FILES D, V$TEMP_EXTENT_POOL S, "
                   "DBA_TABLESPACES T WHERE D.FILE_ID = S.FILE_ID (+) AND D.TABLESPACE_NAME = "
                   "T.TABLESPACE_NAME GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, T.STATUS, D.BYTES, "
                   "D.MAXBYTES ");
    if (dbVer >= 80000)
        return data;
    return QStringLiteral(
        "SELECT\tD.FILE_NAME, D.TABLESPACE_NAME, D.BYTES, 0, SUM(S.BYTES), V.STATUS FROM DBA_DATA_FILES D, "
        "DBA_FREE_SPACE S, V$DATAFILE V WHERE D.FILE_ID = S.FILE_ID (+) AND D.FILE_NAME = V.NAME GROUP BY "
        "D.FILE_NAME, D.TABLESPACE_NAME, V.STATUS, D.BYTES");
}

QString TfrmStorage::FormatSize(double bytes, const QString& unit)
{
    double divisor = 1;
    if (unit == QLatin1String("TB"))
        divisor = static_cast<double>(SizeTB);
    else if (unit == QLatin1String("GB"))
        divisor = static_cast<double>(SizeGB);
    else if (unit == QLatin1String("MB"))
        divisor = static_cast<double>(SizeMB);
    else if (unit == QLatin1String("KB"))
        divisor = static_cast<double>(SizeKB);
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    const QString text = locale.toString(bytes / divisor, 'f', unit == QLatin1String("B") ? 0 : 1);
    return text.rightJustified(9);
}

// --- window -------------------------------------------------------------------------------------

TfrmStorage* TfrmStorage::ShowWindow(IObjectWindow* owner)
{
    return ShowTool<TfrmStorage>(kStorageTitle, owner, otTablespace, QSize());
}

TfrmStorage::TfrmStorage(IObjectWindow* owner)
    : TqzToolForm(kStorageTitle, owner, kSizeKey)
{
    setObjectName(QStringLiteral("frmStorage"));
    setProperty("helpContext", kStorageHelpContext);
    BuildControls();
    m_qryObject = CreateQuery();
    m_qryObject->setObjectName(QStringLiteral("qryObject"));
    m_qryAny = CreateQuery();
    m_qryAny->setObjectName(QStringLiteral("qryAny"));
    TfrmStorage::LoadWindowSize();
}

void TfrmStorage::BuildControls()
{
    m_actNew = NewAction("actNew", "新規(&N)", "新しいオブジェクトを作成します。", otTablespace);
    m_actOpen = NewAction("actOpen", "開く(&O)", "選択中のオブジェクトを開きます。", 17);
    m_actScript =
        NewAction("actScript", "スクリプト出力(&S)", "選択したオブジェクトのスクリプトを出力します。", 18);
    m_actOnline = NewAction("actOnline", "オンラインに構成変更", "オンラインに構成変更", -1);
    m_actOffline = NewAction("actOffline", "オフラインに構成変更", "オフラインに構成変更", -1);
    m_actShrink = NewAction("actShrink", "最適サイズに縮小", "最適サイズに縮小", -1);
    m_actDelete = NewAction("actDelete", "削除(&D)", "選択中のオブジェクトを削除します。", 41);
    m_actRefresh = NewAction("actRefresh", "最新(&R)", "リストの内容を最新の状態に変更します。", 16);
    m_actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);
    const auto run = [this](QAction* action, void (TfrmStorage::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { RunCommand(this, [this, handler] { (this->*handler)(); }); });
    };
    run(m_actNew, &TfrmStorage::actNewExecute);
    run(m_actOpen, &TfrmStorage::actOpenExecute);
    run(m_actScript, &TfrmStorage::actScriptExecute);
    run(m_actShrink, &TfrmStorage::actShrinkExecute);
    run(m_actDelete, &TfrmStorage::actDeleteExecute);
    connect(m_actOnline, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { OnlineOffline(QStringLiteral(" ONLINE")); }); });
    connect(m_actOffline, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { OnlineOffline(QStringLiteral(" OFFLINE")); }); });
    connect(m_actRefresh, &QAction::triggered, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    connect(m_actExit, &QAction::triggered, this, [this] { CloseWindow(); });

    m_mnuObject = new QMenu(QStringLiteral("表領域情報(&O)"), this);
    m_mnuObject->setObjectName(QStringLiteral("mnuObject"));
    m_mnuObject->addActions(
        {m_actNew, m_actOpen, m_actScript, m_actOnline, m_actOffline, m_actShrink, m_actDelete});
    m_mnuObject->addSeparator();
    m_mnuColList = m_mnuObject->addMenu(QStringLiteral("列表示"));
    m_mnuColList->setObjectName(QStringLiteral("mnuColList"));
    setProperty("mergedMenu", QVariant::fromValue<QObject*>(m_mnuObject));

    QToolBar* tolCmd = CommandBar({m_actNew, m_actOpen, m_actDelete, m_actRefresh, m_actExit});
    auto* pnlSize = new QWidget(this);
    auto* sizeLayout = new QHBoxLayout(pnlSize);
    sizeLayout->setContentsMargins(4, 0, 4, 0);
    sizeLayout->addWidget(new QLabel(QStringLiteral("サイズ"), pnlSize));
    m_cmbSize = new TqzComboBox(pnlSize);
    m_cmbSize->setObjectName(QStringLiteral("cmbSize"));
    m_cmbSize->addItems({QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"),
                         QStringLiteral("KB"), QStringLiteral("B")});
    m_cmbSize->setCurrentText(QStringLiteral("KB"));
    sizeLayout->addWidget(m_cmbSize);
    connect(m_cmbSize, &QComboBox::activated, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addWidget(ConnectionPanel(), 1);
    bar->addWidget(pnlSize);

    m_pagStorage = new QTabWidget(this);
    m_pagStorage->setObjectName(QStringLiteral("pagStorage"));
    const char* const names[] = {"tabTBS", "tabRBS", "tabFile", "tabDir"};
    const char* const captions[] = {"表領域", "ロールバックセグメント", "データファイル", "ディレクトリ"};
    for (int i = 0; i < 4; ++i) {
        auto* page = new QWidget(m_pagStorage);
        page->setObjectName(QString::fromLatin1(names[i]));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        m_pagStorage->addTab(page, TqzImageList::instance().Icon(kPageIcons[i]),
                             QString::fromUtf8(captions[i]));
    }

    m_lstObject = new TqzListView(this);
    m_lstObject->setObjectName(QStringLiteral("lstObject"));
    m_lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstObject->SetRowSelect(true);
    m_lstObject->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
    m_lstObject->installEventFilter(this);
    connect(m_lstObject, &QTreeWidget::itemDoubleClicked, this, [this] { m_actOpen->trigger(); });
    connect(m_lstObject, &QTreeWidget::itemSelectionChanged, this, &TfrmStorage::UpdateActions);
    connect(m_lstObject, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_mnuObject->popup(m_lstObject->viewport()->mapToGlobal(at)); });
    connect(m_pagStorage, &QTabWidget::currentChanged, this, [this] {
        CaptureWidths();
        PlaceList();
        RunCommand(this, [this] { Reload(this); });
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_pagStorage, 1);
    PlaceList();
    for (int page = 0; page < 4; ++page)
        m_columns[page] = DefaultColumns(page);
}

TfrmStorage::Page TfrmStorage::ActivePage() const
{
    return static_cast<Page>(std::max(0, m_pagStorage->currentIndex()));
}

int TfrmStorage::EditorType() const
{
    switch (ActivePage()) {
    case pgRBS:
        return otRollbackSegment;
    case pgDir:
        return otDirectory;
    default:
        return otTablespace;
    }
}

void TfrmStorage::PlaceList()
{
    m_pagStorage->currentWidget()->layout()->addWidget(m_lstObject);
    m_lstObject->show();
}

int TfrmStorage::ColumnOfTag(int tag) const
{
    for (int i = 0; i < m_lstObject->columnCount(); ++i)
        if (m_lstObject->headerItem()->data(i, kTagRole).toInt() == tag)
            return i;
    return -1;
}

void TfrmStorage::CaptureWidths()
{
    if (m_shownPage < 0)
        return;
    std::vector<TStorageColumn>& records = m_columns[m_shownPage];
    for (int i = 0; i < m_lstObject->columnCount(); ++i) {
        const int tag = m_lstObject->headerItem()->data(i, kTagRole).toInt();
        if (tag >= 0 && tag < static_cast<int>(records.size()))
            records[tag].Width = m_lstObject->columnWidth(i);
    }
}

void TfrmStorage::LoadWindowSize()
{
    TqzForm::LoadWindowSize();
    for (int page = 0; page < 4; ++page) {
        const QString prefix = QString::fromLatin1(kPrefixes[page]);
        std::vector<TStorageColumn> records = DefaultColumns(page);
        for (int i = 0; i < static_cast<int>(records.size()); ++i) {
            records[i].Width =
                GuiSettings::ReadInt(kSizeKey, prefix + QStringLiteral("Size%1").arg(i), records[i].Width);
            records[i].Visible = GuiSettings::ReadBool(kSizeKey, prefix + QStringLiteral("Visible%1").arg(i),
                                                       records[i].Visible);
        }
        m_columns[page] = records;
    }
}

void TfrmStorage::SaveWindowSize()
{
    TqzForm::SaveWindowSize();
    CaptureWidths();
    for (int page = 0; page < 4; ++page) {
        const QString prefix = QString::fromLatin1(kPrefixes[page]);
        const std::vector<TStorageColumn>& records = m_columns[page];
        for (int i = 0; i < static_cast<int>(records.size()); ++i) {
            GuiSettings::WriteInt(kSizeKey, prefix + QStringLiteral("Size%1").arg(i), records[i].Width);
            GuiSettings::WriteBool(kSizeKey, prefix + QStringLiteral("Visible%1").arg(i), records[i].Visible);
        }
    }
}

void TfrmStorage::ColListClick(int tag)
{
    std::vector<TStorageColumn>& records = m_columns[ActivePage()];
    if (tag <= 0 || tag >= static_cast<int>(records.size()))
        return;
    records[tag].Visible = !records[tag].Visible;
    Reload(this);
}

void TfrmStorage::UpdateActions()
{
    IObjectWindow* owner = OwnerForm();
    const bool selected = !m_lstObject->selectedItems().isEmpty();
    const Page page = ActivePage();
    // The editors open once their subsystem has installed them.
    const bool editor = owner && owner->HasObjectEditor(EditorType());
    m_actNew->setIcon(TqzImageList::instance().Icon(kPageIcons[page]));
    m_actNew->setEnabled(editor);
    m_actOpen->setEnabled(editor && selected);
    m_actScript->setEnabled(selected);
    m_actOnline->setEnabled(selected && page != pgDir);
    m_actOffline->setEnabled(selected && page != pgDir);
    m_actShrink->setEnabled(selected && page == pgRBS);
    m_actDelete->setEnabled(selected);
}

bool TfrmStorage::ListsObjects(int objType) const
{
    return objType == otTablespace || objType == otRollbackSegment;
}

void TfrmStorage::Reload(QObject* /*sender*/)
{
    IObjectWindow* owner = OwnerForm();
    if (!owner)
        return;
    const TqzSqlWaitCursor wait;
    UpdateCaption();
    m_pagStorage->setTabVisible(pgDir, owner->DBVer() >= 80000);
    const Page page = ActivePage();
    m_lstObject->clear();
    m_lstObject->setColumnCount(0);
    m_shownPage = page;

    // The column menu and the list's columns from the page's records.
    const bool inMemory = owner->DBVerEx() >= kInMemoryVersion;
    m_mnuColList->clear();
    QStringList headers;
    std::vector<int> tags;
    const std::vector<TStorageColumn>& records = m_columns[page];
    for (int tag = 0; tag < static_cast<int>(records.size()); ++tag) {
        if (page == pgTBS && tag == kInMemoryTag && !inMemory)
            continue;
        QAction* entry = m_mnuColList->addAction(records[tag].Caption);
        entry->setCheckable(true);
        entry->setChecked(records[tag].Visible);
        entry->setData(tag);
        entry->setEnabled(tag != 0);
        connect(entry, &QAction::triggered, this,
                [this, tag] { RunCommand(this, [this, tag] { ColListClick(tag); }); });
        if (records[tag].Visible) {
            headers << records[tag].Caption;
            tags.push_back(tag);
        }
    }
    m_lstObject->setHeaderLabels(headers);
    for (int i = 0; i < m_lstObject->columnCount(); ++i) {
        m_lstObject->setItemDelegateForColumn(i, nullptr);
        const TStorageColumn& record = records[tags[i]];
        m_lstObject->headerItem()->setData(i, kTagRole, tags[i]);
        m_lstObject->setColumnWidth(i, record.Width);
        m_lstObject->SetColumnAlignment(i, record.Right ? Qt::AlignRight | Qt::AlignVCenter
                                                        : Qt::AlignLeft | Qt::AlignVCenter);
        if (page != pgDir && tags[i] == RatioTag(page))
            m_lstObject->setItemDelegateForColumn(i, new TqzRatioDelegate(m_lstObject));
    }

    QString sql;
    switch (page) {
    case pgTBS:
        sql = TablespaceQuery(owner->DBVer(), owner->DBVerEx());
        break;
    case pgRBS:
        sql = RollbackSegmentQuery();
        break;
    case pgFile:
        sql = DataFileQuery(owner->DBVer());
        break;
    case pgDir:
        sql = QStringLiteral("SELECT DIRECTORY_NAME, DIRECTORY_PATH FROM DBA_DIRECTORIES");
        break;
    }

    if (frmMain)
        frmMain->SetLoopMessage(0, 0);
    struct Restore
    {
        TfrmStorage* w;
        ~Restore()
        {
            if (frmMain)
                frmMain->SetDefMessage();
            w->UpdateActions();
        }
    } restore{this};
    struct SortAtEnd
    {
        TqzListView* list;
        ~SortAtEnd() { list->Sort(); }
    } sort{m_lstObject};
    TqzListFill fill(m_lstObject, m_qryObject, !AppOption.Progress);
    const QString unit = m_cmbSize->currentText();
    try {
        m_qryObject->setSQL(sql);
        for (m_qryObject->open(); !m_qryObject->eof() && !IsEscapePressed(); m_qryObject->next()) {
            auto* item = new QTreeWidgetItem(m_lstObject);
            item->setIcon(0, TqzImageList::instance().Icon(kPageIcons[page]));
            item->setText(0, m_qryObject->fields(0).asString());
            FillRow(*item, unit);
            if (AppOption.Progress)
                repaint();
        }
    } catch (const EDatabaseError& e) {
        ShowPrivilegeWarning(e);
    }
}

void TfrmStorage::FillRow(QTreeWidgetItem& item, const QString& unit)
{
    const Page page = ActivePage();
    TqzQuery& q = *m_qryObject;
    const auto text = [&](int column) { return q.fields(column).asString(); };
    const auto number = [&](int column) { return TextToFloatOrDefault(text(column), 0); };
    const auto size = [&](double bytes) { return FormatSize(bytes, unit); };
    const auto ratioOf = [](double free, double total) { return total == 0 ? 0.0 : 1 - free / total; };

    QHash<int, QString> values;
    double ratio = 0;
    if (page == pgTBS) {
        const double total = number(1);
        const double maximum = number(2);
        const double free = number(3);
        ratio = ratioOf(free, total);
        values[1] = size(total);
        values[2] = size(std::max(total, maximum));
        values[3] = ratio < 0 ? QStringLiteral("N/A") : size(total - free);
        values[5] = size(free);
        values[6] = text(18);
        values[7] = text(4);
        for (int tag = 8; tag <= 20; ++tag)
            values[tag] = text(tag - 3);
    } else if (page == pgRBS) {
        const double total = number(3);
        const double mark = number(4);
        const double free = mark <= total ? total - mark : 0;
        ratio = ratioOf(free, total);
        values[1] = text(1);
        values[2] = text(2);
        values[3] = size(total);
        values[4] = size(mark);
        for (int tag = 6; tag <= 13; ++tag)
            values[tag] = text(tag - 1);
    } else if (page == pgFile) {
        const double total = number(2);
        const double maximum = number(3);
        const double free = number(4);
        ratio = ratioOf(free, total);
        values[1] = text(1);
        values[2] = size(total);
        values[3] = size(std::max(total, maximum));
        values[4] = ratio < 0 ? QStringLiteral("N/A") : size(total - free);
        values[6] = size(free);
        values[7] = text(5);
        item.setData(0, kTablespaceRole, text(1));
    } else {
        values[1] = text(1);
    }
    if (page != pgDir) {
        if (ratio < 0)
            ratio = 0;
        values[RatioTag(page)] = QString::number(ratio);
    }
    for (int i = 1; i < m_lstObject->columnCount(); ++i) {
        const int tag = m_lstObject->headerItem()->data(i, kTagRole).toInt();
        item.setText(i, values.value(tag));
        if (page != pgDir && tag == RatioTag(page))
            item.setData(i, kRatioRole, ratio);
    }
}

bool TfrmStorage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lstObject && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            m_actOpen->trigger();
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            m_actDelete->trigger();
            return true;
        }
    }
    return TqzToolForm::eventFilter(watched, event);
}

bool TfrmStorage::RefusedByUndo()
{
    return ActivePage() == pgRBS && CheckAutoUndo(m_qryAny, true);
}

void TfrmStorage::actNewExecute()
{
    IObjectWindow* owner = OwnerForm();
    if (!owner || !m_actNew->isEnabled() || RefusedByUndo())
        return;
    owner->OpenObject(EditorType(), QString(), QString(), omDefine);
}

void TfrmStorage::actOpenExecute()
{
    IObjectWindow* owner = OwnerForm();
    if (!owner || !m_actOpen->isEnabled())
        return;
    const Page page = ActivePage();
    const int type = EditorType();
    SelectionLoop(*m_lstObject, false, [&](QTreeWidgetItem& item) {
        // A data file opens its tablespace, whichever columns are shown.
        const QString name = page == pgFile ? item.data(0, kTablespaceRole).toString() : item.text(0);
        if (!owner->OpenObject(type, QString(), name, AppOption.OpenMode))
            Abort();
        return LoopStep::Done;
    });
}

void TfrmStorage::actScriptExecute()
{
    if (!m_actScript->isEnabled())
        return;
    const Page page = ActivePage();
    const int type = EditorType();
    AdminScriptOutput(*this, *m_lstObject, [&](const QTreeWidgetItem& item) {
        TqzAdminScriptItem script;
        script.ObjectType = type;
        script.TypeName = GetObjectTypeName(type);
        script.Name = page == pgFile ? item.data(0, kTablespaceRole).toString() : item.text(0);
        if (page == pgDir) {
            const QString name = item.text(0);
            script.WriteGrants = [name](TfrmObject& window, QIODevice& stream) {
                WriteDirectoryGrants(window, name, stream);
            };
        }
        return script;
    });
}

void TfrmStorage::OnlineOffline(const QString& clause)
{
    IObjectWindow* owner = OwnerForm();
    const Page page = ActivePage();
    if (!owner || !m_actOnline->isEnabled() || RefusedByUndo())
        return;
    SelectionLoop(*m_lstObject, true, [&](QTreeWidgetItem& item) {
        QString sql;
        if (page == pgTBS)
            sql = QStringLiteral("ALTER TABLESPACE ") + QuoteIdentifier(item.text(0));
        else if (page == pgRBS)
            sql = QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuoteIdentifier(item.text(0));
        else
            sql = QStringLiteral("ALTER DATABASE DATAFILE ") + QuoteLiteral(item.text(0));
        owner->ExecuteSQL(sql + clause);
        return LoopStep::Done;
    });
    // The open editors of these objects follow, and this list with them.
    if (IObjectWindow* connection = OwnerForm(); connection && frmMain)
        NotifyObjectChanged(connection, page == pgRBS ? otRollbackSegment : otTablespace);
    else
        Reload(this);
}

void TfrmStorage::actShrinkExecute()
{
    IObjectWindow* owner = OwnerForm();
    if (!owner || !m_actShrink->isEnabled() || RefusedByUndo())
        return;
    if (ShowMessageBox(QStringLiteral("最適サイズに縮小しますか？"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    SelectionLoop(*m_lstObject, true, [&](QTreeWidgetItem& item) {
        owner->ExecuteSQL(QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuoteIdentifier(item.text(0)) +
                          QStringLiteral(" SHRINK"));
        return LoopStep::Done;
    });
    Reload(this);
}

void TfrmStorage::actDeleteExecute()
{
    if (!m_actDelete->isEnabled() || RefusedByUndo())
        return;
    const Page page = ActivePage();
    bool contents = false;
    bool cascade = false;
    std::vector<TqzCheckItem> checks;
    if (page == pgTBS) {
        checks.push_back({QStringLiteral("INCLUDING CONTENTS オプション"), &contents});
        checks.push_back({QStringLiteral("CASCADE CONSTRAINTS オプション"), &cascade});
    }
    DeleteLoop(*m_lstObject, checks, [&](const QTreeWidgetItem& item) {
        switch (page) {
        case pgTBS:
            // CASCADE CONSTRAINTS belongs to INCLUDING CONTENTS; alone it adds nothing.
            return QStringLiteral("DROP TABLESPACE ") + QuoteIdentifier(item.text(0)) +
                   (contents ? QStringLiteral(" INCLUDING CONTENTS") +
                                   (cascade ? QStringLiteral(" CASCADE CONSTRAINTS") : QString())
                             : QString());
        case pgRBS:
            return QStringLiteral("DROP ROLLBACK SEGMENT ") + QuoteIdentifier(item.text(0));
        case pgFile:
            return QStringLiteral("ALTER DATABASE DATAFILE ") + QuoteLiteral(item.text(0)) +
                   QStringLiteral(" OFFLINE DROP");
        case pgDir:
            break;
        }
        return QStringLiteral("DROP DIRECTORY ") + QuoteIdentifier(item.text(0));
    });
    UpdateActions();
}
