#include "admin/ftablespace.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "editors/table/rinmemory.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/guisettings.h"
#include "shell/qzcomctrls.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kTbsInMemoryVersion = 12010002;
constexpr int kRowHeight = 17;
const QString kUnlimited = QStringLiteral("UNLIMITED");
const QStringList kUnits{QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"),
                         QStringLiteral("KB"), QStringLiteral("B")};

QString DefinitionQuery(int dbVer)
{
    const QString from = QStringLiteral(" FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = :NAME");
    if (dbVer >= 90000)
        return QStringLiteral("SELECT CONTENTS, STATUS, LOGGING, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, "
                              "MAX_EXTENTS, PCT_INCREASE, MIN_EXTLEN, BLOCK_SIZE, EXTENT_MANAGEMENT, "
                              "ALLOCATION_TYPE, SEGMENT_SPACE_MANAGEMENT") +
               from;
    if (dbVer >= 80100)
        return QStringLiteral(
                   "SELECT CONTENTS, STATUS, LOGGING, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, "
                   "MAX_EXTENTS, PCT_INCREASE, MIN_EXTLEN, 0, EXTENT_MANAGEMENT, ALLOCATION_TYPE, ' '") +
               from;
    if (dbVer >= 80000)
        return QStringLiteral("SELECT CONTENTS, STATUS, LOGGING, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, "
                              "MAX_EXTENTS, PCT_INCREASE, MIN_EXTLEN, 0, ' ', ' ', ' '") +
               from;
    return QStringLiteral("SELECT ' ', STATUS, ' ', INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, "
                          "PCT_INCREASE, ' ', 0, ' ', ' ', ' '") +
           from;
}

QString FileQuery(int dbVer)
{
    if (dbVer >= 100000)
        return QStringLiteral(
            "SELECT D.FILE_NAME, SUM(S.BYTES) / 1024, D.BYTES / 1024, T.STATUS, F.INC * T.BLOCK_SIZE / 1024, "
            "F.MAXEXTEND * T.BLOCK_SIZE / 1024, D.MAXBLOCKS * T.BLOCK_SIZE / 1024, D.AUTOEXTENSIBLE FROM "
            "DBA_DATA_FILES D, DBA_TABLESPACES T, DBA_FREE_SPACE S, SYS.FILEXT$ F WHERE D.TABLESPACE_NAME = "
            ":NAME "
            "AND D.TABLESPACE_NAME = T.TABLESPACE_NAME AND D.FILE_ID = S.FILE_ID(+) AND D.FILE_ID = "
            "F.FILE#(+) "
            "GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, T.STATUS, D.BYTES, F.INC, F.MAXEXTEND, T.BLOCK_SIZE, "
            "D.MAXBLOCKS, D.AUTOEXTENSIBLE UNION ALL SELECT D.FILE_NAME, (SUM(D.BYTES) - "
            "SUM(NVL(S.BYTES_USED, "
            "0))) / 1024, D.BYTES / 1024, T.STATUS, D.INCREMENT_BY * T.BLOCK_SIZE / 1024, F.MAXEXTEND * "
            "T.BLOCK_SIZE / 1024, D.MAXBLOCKS * T.BLOCK_SIZE / 1024, D.AUTOEXTENSIBLE FROM DBA_TEMP_FILES D, "
            "DBA_TABLESPACES T, V$TEMP_EXTENT_POOL S, SYS.FILEXT$ F WHERE D.TABLESPACE_NAME = :NAME AND "
            "D.TABLESPACE_NAME = T.TABLESPACE_NAME AND D.FILE_ID = S.FILE_ID(+) AND D.FILE_ID = F.FILE#(+) "
            "GROUP "
            "BY D.FILE_NAME, D.TABLESPACE_NAME, T.STATUS, D.BYTES, D.INCREMENT_BY, F.MAXEXTEND, "
            "T.BLOCK_SIZE, "
            "D.MAXBLOCKS, D.AUTOEXTENSIBLE");
    if (dbVer >= 80100)
        return QStringLiteral(
            "SELECT D.FILE_NAME, SUM(S.BYTES) / 1024, D.BYTES / 1024, V.STATUS, F.INC * V.BLOCK_SIZE / 1024, "
            "F.MAXEXTEND * V.BLOCK_SIZE / 1024, D.MAXBLOCKS * V.BLOCK_SIZE / 1024, D.AUTOEXTENSIBLE FROM "
            "DBA_DATA_FILES D, V$DATAFILE V, DBA_FREE_SPACE S, SYS.FILEXT$ F WHERE D.TABLESPACE_NAME = :NAME "
            "AND "
            "D.FILE_NAME = V.NAME AND D.FILE_ID = S.FILE_ID(+) AND D.FILE_ID = F.FILE#(+) GROUP BY "
            "D.FILE_NAME, "
            "D.TABLESPACE_NAME, V.STATUS, D.BYTES, F.INC, F.MAXEXTEND, V.BLOCK_SIZE, D.MAXBLOCKS, "
            "D.AUTOEXTENSIBLE UNION ALL SELECT D.FILE_NAME, (SUM(D.BYTES) - SUM(NVL(S.BYTES_USED, 0))) / "
            "1024, "
            "D.BYTES / 1024, V.STATUS, D.INCREMENT_BY * V.BLOCK_SIZE / 1024, F.MAXEXTEND * V.BLOCK_SIZE / "
            "1024, "
            "D.MAXBLOCKS * V.BLOCK_SIZE / 1024, D.AUTOEXTENSIBLE FROM DBA_TEMP_FILES D, V$TEMPFILE V, "
            "V$TEMP_EXTENT_POOL S, SYS.FILEXT$ F WHERE D.TABLESPACE_NAME = :NAME AND D.FILE_NAME = V.NAME "
            "AND "
            "D.FILE_ID = S.FILE_ID(+) AND D.FILE_ID = F.FILE#(+) GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, "
            "V.STATUS, D.BYTES, D.INCREMENT_BY, F.MAXEXTEND, V.BLOCK_SIZE, D.MAXBLOCKS, D.AUTOEXTENSIBLE");
    if (dbVer >= 80000)
        return QStringLiteral(
            "SELECT D.FILE_NAME, SUM(S.BYTES) / 1024, D.BYTES / 1024, V.STATUS, F.INC * V.BLOCK_SIZE / 1024, "
            "F.MAXEXTEND * V.BLOCK_SIZE / 1024, D.MAXBLOCKS * V.BLOCK_SIZE / 1024, D.AUTOEXTENSIBLE FROM "
            "DBA_DATA_FILES D, DBA_FREE_SPACE S, V$DATAFILE V, SYS.FILEXT$ F WHERE (S.FILE_ID (+)= "
            "D.FILE_ID) AND "
            "(D.TABLESPACE_NAME = :NAME) AND (D.FILE_NAME = V.NAME) AND (D.FILE_ID = F.FILE#(+)) GROUP BY "
            "D.FILE_NAME, D.TABLESPACE_NAME, V.STATUS, D.BYTES, F.INC, F.MAXEXTEND, V.BLOCK_SIZE, "
            "D.MAXBLOCKS, "
            "D.AUTOEXTENSIBLE");
    if (dbVer >= 70200)
        return QStringLiteral(
            "SELECT D.FILE_NAME, SUM(S.BYTES) / 1024, D.BYTES / 1024, V.STATUS, F.INC * 2, F.MAXEXTEND * 2, "
            "0, "
            "'NO' AUTOEXTENSIBLE FROM DBA_DATA_FILES D, DBA_FREE_SPACE S, V$DATAFILE V, SYS.FILEXT$ F WHERE "
            "(S.FILE_ID (+)= D.FILE_ID) AND (D.TABLESPACE_NAME = :NAME) AND (D.FILE_NAME = V.NAME) AND "
            "(D.FILE_ID "
            "= F.FILE#(+)) GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, V.STATUS, D.BYTES, F.INC, F.MAXEXTEND, "
            "AUTOEXTENSIBLE");
    return QStringLiteral(
        "SELECT D.FILE_NAME, SUM(S.BYTES) / 1024, D.BYTES / 1024, V.STATUS, 0, 0, 0, 'NO' AUTOEXTENSIBLE "
        "FROM "
        "DBA_DATA_FILES D, DBA_FREE_SPACE S, V$DATAFILE V WHERE (S.FILE_ID (+)= D.FILE_ID) AND "
        "(D.TABLESPACE_NAME = :NAME) AND (D.FILE_NAME = V.NAME) GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, "
        "V.STATUS, D.BYTES, AUTOEXTENSIBLE");
}

struct QueryClose
{
    TqzQuery* query;
    ~QueryClose() { query->close(); }
};

double TbsNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

TqzComboBox* ListBox(QWidget* parent, const char* name, const QStringList& items)
{
    auto* box = new TqzComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setCurrentIndex(-1);
    return box;
}

} // namespace

const TqzEditorKind& TfrmTBS::EditorKind()
{
    static const TqzEditorKind kind{
        QStringLiteral("TABLESPACE"), otTablespace, QStringLiteral("TBS"), 40600, QSize(780, 540), false};
    return kind;
}

TfrmTBS* TfrmTBS::Create(TfrmObject& owner, const QString& name, TOpenMode mode)
{
    return Open<TfrmTBS>(EditorKind(), owner, QString(), name, mode);
}

void TfrmTBS::GetScript(TfrmObject& owner, const QString& name, QIODevice& stream)
{
    WriteScript(new TfrmTBS(owner), QString(), name, stream);
}

TfrmTBS::TfrmTBS(TfrmObject& owner)
    : TqzAdminEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmTBS"));
    txtName()->SetCharCase(AppOption.UseLowerName ? TEditCharCase::ecNormal : TEditCharCase::ecUpperCase);
    m_actCoalesce = NewAction(QStringLiteral("actCoalesce"), QStringLiteral("結合(&L)"),
                              QStringLiteral("分断された空き領域を再結合します。"), 39);
    connect(m_actCoalesce, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actCoalesceExecute(); }); });
    AddToolAction(m_actCoalesce);
    mnuObject()->insertAction(actDelete(), m_actCoalesce);
    BuildDefinePage();
    BuildListPages();
    LoadWindowSize();
}

void TfrmTBS::BuildDefinePage()
{
    auto* splitter = new QSplitter(Qt::Vertical, tabDefine());
    splitter->setObjectName(QStringLiteral("pnlDefine"));
    auto* pageLayout = new QVBoxLayout(tabDefine());
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(splitter);

    m_grdFile = new TqzStringGrid(splitter);
    m_grdFile->setObjectName(QStringLiteral("grdFile"));
    m_grdFile->SetColCount(fcCount);
    m_grdFile->SetFixedRows(1);
    m_grdFile->SetFixedCols(0);
    m_grdFile->SetRowCount(2);
    m_grdFile->SetHeader({QStringLiteral("名　　前"), QStringLiteral("サイズ(M)"), QStringLiteral("自動拡張"),
                          QStringLiteral("増分(M)"), QStringLiteral("最大(M)"), QStringLiteral("使用済(M)"),
                          QStringLiteral("使用率"), QStringLiteral("未使用(M)"), QStringLiteral("状態")});
    const int widths[fcCount] = {140, 60, 60, 60, 60, 60, 60, 70, 64};
    // Designed widths, widened where this platform's font needs more for the titles or
    // "UNLIMITED".
    const QFontMetrics metrics(m_grdFile->font());
    for (int c = 0; c < fcCount; ++c) {
        const QString widest = c == fcMaximum ? kUnlimited : m_grdFile->Cells(c, 0);
        m_grdFile->SetColWidths(c, std::max(widths[c], metrics.horizontalAdvance(widest) + 12));
    }
    m_grdFile->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grdFile->SetGridMode(TqzGridEditorMode::geNormal);
    m_grdFile->SetEditStyles(fcAuto, TqzGridEditStyle::geCheckBox);
    m_grdFile->OnSelectCell = [this](TqzStringGrid*, int col, int row, bool&) {
        grdFileSelectCell(col, row);
    };
    m_grdFile->OnSetEditText = [this](TqzStringGrid*, int col, int row, const QString& value) {
        grdFileSetEditText(row, value);
        // Unchecking autoextend closes the increment and the maximum.
        if (col == fcAuto)
            grdFileSelectCell(m_grdFile->Col(), m_grdFile->Row());
    };
    m_grdFile->OnDrawCell = [this](TqzStringGrid*, int col, int row, const QRect& rect, QStyle::State,
                                   QPainter* painter) { grdFileDrawCell(col, row, rect, painter); };

    auto* panel = new QWidget(splitter);
    panel->setObjectName(QStringLiteral("pnlSetting"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    const auto label = [panel](const QString& caption) { return new QLabel(caption, panel); };
    const auto num = [this, panel](const char* name) {
        auto* e = new TqzNumEdit(panel);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(80);
        WatchChanges(e);
        return e;
    };
    const auto unit = [this, panel](const char* name) {
        TqzComboBox* box = ListBox(panel, name, kUnits);
        WatchChanges(box);
        return box;
    };
    const auto row = [](QGridLayout* g, int r, int c, QWidget* a, QWidget* b = nullptr) {
        auto* line = new QHBoxLayout;
        line->setSpacing(2);
        line->addWidget(a);
        if (b)
            line->addWidget(b);
        line->addStretch(1);
        g->addLayout(line, r, c);
    };

    // Left column: type and the check boxes, then the default storage.
    QLabel* typeLabel = label(QStringLiteral("領域タイプ"));
    m_cmbType = ListBox(
        panel, "cmbType",
        {QStringLiteral("永続管理表領域"), QStringLiteral("一時表領域"), QStringLiteral("UNDO表領域")});
    connect(m_cmbType, &QComboBox::activated, this, [this] { cmbTypeChange(); });
    m_typeRow = {typeLabel, m_cmbType};
    grid->addWidget(typeLabel, 0, 0);
    row(grid, 0, 1, m_cmbType);
    const auto check = [this, panel](const char* name, const QString& caption) {
        auto* box = new TqzCheckBox(caption, panel);
        box->setObjectName(QString::fromLatin1(name));
        WatchChanges(box);
        return box;
    };
    m_chkOnline = check("chkOnline", QStringLiteral("オンライン"));
    m_chkLogging = check("chkLogging", QStringLiteral("REDOに記録"));
    m_chkReadOnly = check("chkReadOnly", QStringLiteral("読込専用"));
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_chkOnline);
    checks->addWidget(m_chkLogging);
    checks->addWidget(m_chkReadOnly);
    checks->addStretch(1);
    grid->addLayout(checks, 1, 0, 1, 2);

    grid->addWidget(label(QStringLiteral("エクステントサイズ")), 2, 0, 1, 2);
    m_txtInit = num("txtInit");
    m_cmbInit = unit("cmbInit");
    grid->addWidget(label(QStringLiteral("　初期")), 3, 0);
    row(grid, 3, 1, m_txtInit, m_cmbInit);
    m_txtNext = num("txtNext");
    m_cmbNext = unit("cmbNext");
    grid->addWidget(label(QStringLiteral("　追加")), 4, 0);
    row(grid, 4, 1, m_txtNext, m_cmbNext);
    m_txtPctInc = num("txtPctInc");
    grid->addWidget(label(QStringLiteral("　増加率")), 5, 0);
    row(grid, 5, 1, m_txtPctInc, label(QStringLiteral("%")));
    // The extent counts share one line: the panel stays low enough for the file grid.
    m_txtMin = num("txtMin");
    m_txtMax = num("txtMax");
    grid->addWidget(label(QStringLiteral("エクステント数")), 6, 0);
    auto* counts = new QHBoxLayout;
    counts->setSpacing(4);
    counts->addWidget(label(QStringLiteral("初期")));
    counts->addWidget(m_txtMin);
    counts->addWidget(label(QStringLiteral("最大")));
    counts->addWidget(m_txtMax);
    counts->addStretch(1);
    grid->addLayout(counts, 6, 1);

    // Right column: minimum extent, block size and the management choices.
    QLabel* minimumLabel = label(QStringLiteral("最小エクステントサイズ"));
    m_txtMinimum = num("txtMinimum");
    m_cmbMinimum = unit("cmbMinimum");
    m_minimumRow = {minimumLabel, m_txtMinimum, m_cmbMinimum};
    grid->addWidget(minimumLabel, 0, 3);
    row(grid, 0, 4, m_txtMinimum, m_cmbMinimum);
    QLabel* blockLabel = label(QStringLiteral("ブロックサイズ"));
    m_txtBlockSize = num("txtBlockSize");
    m_cmbBlockSize =
        ListBox(panel, "cmbBlockSize", {QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB")});
    WatchChanges(m_cmbBlockSize);
    grid->addWidget(blockLabel, 1, 3);
    row(grid, 1, 4, m_txtBlockSize, m_cmbBlockSize);
    QLabel* extentLabel = label(QStringLiteral("エクステント管理方法"));
    m_cmbExtManagement = ListBox(panel, "cmbExtManagement",
                                 {QStringLiteral("ディクショナリ管理"), QStringLiteral("ローカル管理")});
    connect(m_cmbExtManagement, &QComboBox::activated, this, [this] { cmbExtManagementChange(); });
    grid->addWidget(extentLabel, 2, 3);
    row(grid, 2, 4, m_cmbExtManagement);
    QLabel* localLabel = label(QStringLiteral("　管理サイズ"));
    m_txtLocalSize = num("txtLocalSize");
    m_cmbLocalSize = unit("cmbLocalSize");
    grid->addWidget(localLabel, 3, 3);
    row(grid, 3, 4, m_txtLocalSize, m_cmbLocalSize);
    QLabel* segmentLabel = label(QStringLiteral("空き領域管理方法"));
    m_cmbSegManagement =
        ListBox(panel, "cmbSegManagement", {QStringLiteral("AUTO"), QStringLiteral("MANUAL")});
    WatchChanges(m_cmbSegManagement);
    grid->addWidget(segmentLabel, 4, 3);
    row(grid, 4, 4, m_cmbSegManagement);
    m_blockRow = {blockLabel, m_txtBlockSize, m_cmbBlockSize, segmentLabel, m_cmbSegManagement};
    m_extentRow = {extentLabel, m_cmbExtManagement, localLabel, m_txtLocalSize, m_cmbLocalSize};
    grid->setColumnMinimumWidth(2, 24);
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(7, 1);
    panel->setMinimumHeight(panel->sizeHint().height());

    splitter->addWidget(m_grdFile);
    splitter->addWidget(panel);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
}

void TfrmTBS::BuildListPages()
{
    const auto page = [](const char* name, TqzListView*& list, const QStringList& headers,
                         const QList<int>& widths) {
        auto* tab = new QWidget;
        tab->setObjectName(QString::fromLatin1(name));
        list = new TqzListView(tab);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->SetRowSelect(true);
        list->setRootIsDecorated(false);
        list->setHeaderLabels(headers);
        for (int c = 0; c < widths.size(); ++c)
            list->setColumnWidth(c, widths.at(c));
        list->SetColumnAlignment(static_cast<int>(headers.size()) - 1, Qt::AlignRight);
        auto* layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(list);
        return tab;
    };
    m_tabContents = page("tabContents", m_lstObject,
                         {QStringLiteral("オブジェクト名"), QStringLiteral("所有者"),
                          QStringLiteral("タイプ"), QStringLiteral("サイズ(KB)")},
                         {200, 100, 120, 120});
    m_lstObject->setObjectName(QStringLiteral("lstObject"));
    m_tabFreeSpace = page("tabFreeSpace", m_lstFreeSpace,
                          {QStringLiteral("データファイル"), QStringLiteral("サイズ(KB)")}, {300, 120});
    m_lstFreeSpace->setObjectName(QStringLiteral("lstFreeSpace"));
    AddPage(m_tabContents, QStringLiteral("格納オブジェクト"));
    AddPage(m_tabFreeSpace, QStringLiteral("空き容量"));

    auto* mnuContents = new QMenu(this);
    mnuContents->setObjectName(QStringLiteral("mnuContents"));
    QAction* popOpen = NewAction(QStringLiteral("popOpen"), QStringLiteral("開く(&O)"), QString(), 17);
    QAction* popDel = NewAction(QStringLiteral("popDel"), QStringLiteral("削除(&D)"), QString(), 41);
    connect(popOpen, &QAction::triggered, this, [this] { RunCommand(this, [this] { popOpenClick(); }); });
    connect(popDel, &QAction::triggered, this, [this] { RunCommand(this, [this] { popDelClick(); }); });
    mnuContents->addAction(popOpen);
    mnuContents->addAction(popDel);
    m_lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstObject, &QWidget::customContextMenuRequested, this, [this, mnuContents](const QPoint& pos) {
        mnuContents->exec(m_lstObject->viewport()->mapToGlobal(pos));
    });
    connect(m_lstObject, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { popOpenClick(); }); });
    // Enter opens, Delete drops (lstObjectKeyDown).
    auto* enter = new QAction(m_lstObject);
    enter->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    enter->setShortcutContext(Qt::WidgetShortcut);
    connect(enter, &QAction::triggered, this, [this] { RunCommand(this, [this] { popOpenClick(); }); });
    auto* del = new QAction(m_lstObject);
    del->setShortcut(QKeySequence(Qt::Key_Delete));
    del->setShortcutContext(Qt::WidgetShortcut);
    connect(del, &QAction::triggered, this, [this] { RunCommand(this, [this] { popDelClick(); }); });
    m_lstObject->addActions({enter, del});

    m_fraInMemory = new TfraInMemory;
    m_fraInMemory->setObjectName(QStringLiteral("fraInMemory"));
    m_tabInMemory = new QWidget;
    m_tabInMemory->setObjectName(QStringLiteral("tabInMemory"));
    auto* layout = new QVBoxLayout(m_tabInMemory);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_fraInMemory);
    AddPage(m_tabInMemory, QStringLiteral("IM列ストア"));
}

bool TfrmTBS::IsRds() const
{
    return Owner().G_nAcsPoint() == 1;
}

void TfrmTBS::PrepareQueries()
{
    const int dbVer = Owner().DBVer();
    if (dbVer < 90100 && m_cmbType->count() == 3)
        m_cmbType->removeItem(2);
    for (QWidget* w : m_blockRow)
        w->setVisible(dbVer >= 90000);
    for (QWidget* w : m_extentRow)
        w->setVisible(dbVer >= 80100);
    for (QWidget* w : m_minimumRow)
        w->setVisible(dbVer >= 80000);
    m_chkLogging->setVisible(dbVer >= 80000);
    for (QWidget* w : m_typeRow)
        w->setVisible(dbVer >= 70300);
    pagObject()->setTabVisible(pagObject()->indexOf(m_tabInMemory), Owner().DBVerEx() >= kTbsInMemoryVersion);
}

void TfrmTBS::ChangedIsNew()
{
    TqzAdminEditor::ChangedIsNew();
    m_chkReadOnly->setEnabled(!IsNew() && m_loadedType == ttPermanent);
}

bool TfrmTBS::LoadDefine()
{
    m_loading = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    if (!IsNew()) {
        TqzQuery* query = Owner().OpenSQLWithParams(DefinitionQuery(Owner().DBVer()), {ObjectName()});
        {
            const QueryClose close{query};
            if (query->eof())
                return false;
            const QString contents = query->fields(0).asString();
            const int type = contents == QLatin1String("PERMANENT")   ? ttPermanent
                             : contents == QLatin1String("TEMPORARY") ? ttTemporary
                             : contents == QLatin1String("UNDO")      ? ttUndo
                                                                      : ttNone;
            if (type != ttNone && type < m_cmbType->count())
                m_cmbType->setCurrentIndex(type);
            m_loadedType = type;
            const QString status = query->fields(1).asString();
            m_chkOnline->setChecked(status == QLatin1String("ONLINE"));
            m_chkLogging->setChecked(query->fields(2).asString() == QLatin1String("LOGGING"));
            m_chkReadOnly->setChecked(status == QLatin1String("READ ONLY"));
            SetSizeEdit(query->fields(3).asString(), m_txtInit, m_cmbInit);
            SetSizeEdit(query->fields(4).asString(), m_txtNext, m_cmbNext);
            m_txtMin->setText(query->fields(5).asString());
            m_txtMax->setText(query->fields(6).asString());
            m_txtPctInc->setText(query->fields(7).asString());
            SetSizeEdit(query->fields(8).asString(), m_txtMinimum, m_cmbMinimum);
            SetSizeEdit(query->fields(9).asString(), m_txtBlockSize, m_cmbBlockSize);
            m_txtLocalSize->clear();
            m_cmbLocalSize->setCurrentIndex(-1);
            if (query->fields(11).asString() == QLatin1String("UNIFORM"))
                SetSizeEdit(query->fields(4).asString(), m_txtLocalSize, m_cmbLocalSize);
            const QString extent = query->fields(10).asString();
            if (extent == QLatin1String("DICTIONARY"))
                m_cmbExtManagement->setCurrentIndex(0);
            else if (extent == QLatin1String("LOCAL"))
                m_cmbExtManagement->setCurrentIndex(1);
            const QString segment = query->fields(12).asString();
            if (segment == QLatin1String("AUTO"))
                m_cmbSegManagement->setCurrentIndex(0);
            else if (segment == QLatin1String("MANUAL"))
                m_cmbSegManagement->setCurrentIndex(1);
        }
        if (Owner().DBVerEx() >= kTbsInMemoryVersion)
            pagObject()->setTabVisible(pagObject()->indexOf(m_tabInMemory), m_loadedType == ttPermanent);
        LoadFiles();
    } else if (L_bFirst) {
        SetDefaults();
        L_bFirst = false;
    }
    cmbTypeChange();
    m_chkReadOnly->setEnabled(!IsNew() && m_loadedType == ttPermanent);
    grdFileSelectCell(m_grdFile->Col(), m_grdFile->Row());
    SaveControls();
    if (IsActive(tabSource()) || SourceMode == smText)
        ShowInMemory();
    return true;
}

void TfrmTBS::SetDefaults()
{
    m_grdFile->SetRowCount(2);
    for (int c = 0; c < fcCount; ++c)
        m_grdFile->SetCells(c, 1, QString());
    m_cmbType->setCurrentIndex(ttPermanent);
    m_chkOnline->setChecked(true);
    m_chkLogging->setChecked(true);
    m_chkReadOnly->setChecked(false);
    for (TqzNumEdit* e : {m_txtInit, m_txtNext, m_txtPctInc, m_txtMin, m_txtMax, m_txtMinimum, m_txtBlockSize,
                          m_txtLocalSize})
        e->clear();
    for (TqzComboBox* box : {m_cmbInit, m_cmbNext, m_cmbMinimum, m_cmbLocalSize, m_cmbBlockSize,
                             m_cmbExtManagement, m_cmbSegManagement})
        box->setCurrentIndex(-1);
}

void TfrmTBS::LoadFiles()
{
    m_grdFile->SetRowCount(2);
    for (int c = 0; c < fcCount; ++c)
        m_grdFile->SetCells(c, 1, QString());
    m_grdFile->SetCurrentCell(0, 1);
    TqzQuery* query = Owner().OpenSQLWithParams(FileQuery(Owner().DBVer()), {ObjectName()});
    const QueryClose close{query};
    // The block size as shown, in KB, for the UNLIMITED test of the maximum.
    const double blockKB = m_txtBlockSize->text().trimmed().toDouble();
    int r = 1;
    for (; !query->eof(); query->next(), ++r) {
        m_grdFile->SetRowCount(r + 1);
        QStringList values;
        for (int i = 0; i < 8; ++i)
            values << query->fields(i).asString();
        const QStringList cells = TablespaceFileCells(values, blockKB);
        for (int c = 0; c < fcCount; ++c)
            m_grdFile->SetCells(c, r, cells.at(c));
    }
    m_grdFile->SetRowCount(r + 1);
    for (int c = 0; c < fcCount; ++c)
        m_grdFile->SetCells(c, r, QString());
    // The database names the files itself: no row for a new one.
    if (IsRds())
        m_grdFile->SetRowCount(r);
}

void TfrmTBS::SaveControls()
{
    for (TqzNumEdit* e : {m_txtInit, m_txtNext, m_txtPctInc, m_txtMin, m_txtMax, m_txtMinimum, m_txtBlockSize,
                          m_txtLocalSize})
        e->Save();
    for (TqzComboBox* box : {m_cmbType, m_cmbInit, m_cmbNext, m_cmbMinimum, m_cmbLocalSize, m_cmbBlockSize,
                             m_cmbExtManagement, m_cmbSegManagement})
        box->Save();
    for (TqzCheckBox* box : {m_chkOnline, m_chkLogging, m_chkReadOnly})
        box->Save();
    m_grdFile->Save();
    m_saved = Edited();
}

TqzTablespaceDef TfrmTBS::Edited() const
{
    TqzTablespaceDef def;
    def.Name = ObjectName();
    def.Type = m_cmbType->currentIndex();
    def.Online = m_chkOnline->isChecked();
    def.Logging = m_chkLogging->isChecked();
    def.ReadOnly = m_chkReadOnly->isChecked();
    def.Init = {m_txtInit->text(), m_cmbInit->currentText()};
    def.Next = {m_txtNext->text(), m_cmbNext->currentText()};
    def.PctIncrease = m_txtPctInc->text();
    def.MinExtents = m_txtMin->text();
    def.MaxExtents = m_txtMax->text();
    def.Minimum = {m_txtMinimum->text(), m_cmbMinimum->currentText()};
    def.BlockSize = {m_txtBlockSize->text(), m_cmbBlockSize->currentText()};
    def.ExtentManagement = m_cmbExtManagement->currentIndex();
    def.LocalSize = {m_txtLocalSize->text(), m_cmbLocalSize->currentText()};
    def.SegmentManagement = m_cmbSegManagement->currentIndex();
    for (int r = 1; r < m_grdFile->RowCount(); ++r)
        def.Files << TqzTablespaceFile{m_grdFile->Cells(fcName, r), m_grdFile->Cells(fcSize, r),
                                       m_grdFile->GetChecked(fcAuto, r), m_grdFile->Cells(fcIncrement, r),
                                       m_grdFile->Cells(fcMaximum, r)};
    return def;
}

void TfrmTBS::cmbTypeChange()
{
    const int t = m_cmbType->currentIndex();
    const int e = m_cmbExtManagement->currentIndex();
    const bool permanent = t == ttPermanent;
    m_chkOnline->setEnabled(permanent);
    m_chkLogging->setEnabled(permanent);
    for (QWidget* w : {static_cast<QWidget*>(m_txtBlockSize), static_cast<QWidget*>(m_cmbBlockSize),
                       static_cast<QWidget*>(m_cmbExtManagement), static_cast<QWidget*>(m_cmbSegManagement)})
        w->setEnabled(permanent);
    for (QWidget* w : {static_cast<QWidget*>(m_txtInit), static_cast<QWidget*>(m_cmbInit),
                       static_cast<QWidget*>(m_txtNext), static_cast<QWidget*>(m_cmbNext),
                       static_cast<QWidget*>(m_txtPctInc), static_cast<QWidget*>(m_txtMin),
                       static_cast<QWidget*>(m_txtMax), static_cast<QWidget*>(m_txtMinimum),
                       static_cast<QWidget*>(m_cmbMinimum)})
        w->setEnabled(permanent && e == 0);
    if (Owner().DBVerEx() >= kTbsInMemoryVersion)
        pagObject()->setTabVisible(pagObject()->indexOf(m_tabInMemory), permanent);
    cmbExtManagementChange();
}

void TfrmTBS::cmbExtManagementChange()
{
    const int t = m_cmbType->currentIndex();
    const int e = m_cmbExtManagement->currentIndex();
    m_txtLocalSize->setEnabled(t == ttTemporary || t == ttUndo || e == 1);
    m_cmbLocalSize->setEnabled(m_txtLocalSize->isEnabled());
    for (QWidget* w : {static_cast<QWidget*>(m_txtInit), static_cast<QWidget*>(m_cmbInit),
                       static_cast<QWidget*>(m_txtNext), static_cast<QWidget*>(m_cmbNext),
                       static_cast<QWidget*>(m_txtPctInc), static_cast<QWidget*>(m_txtMin),
                       static_cast<QWidget*>(m_txtMax), static_cast<QWidget*>(m_txtMinimum),
                       static_cast<QWidget*>(m_cmbMinimum)})
        w->setEnabled(t == ttPermanent && e == 0);
    if (!m_loading)
        OnChange();
}

bool TfrmTBS::IsNewRow(int row) const
{
    return IsNew() || row >= m_grdFile->SaveRowCount() - 1;
}

void TfrmTBS::grdFileSelectCell(int col, int row)
{
    const bool edit = (col == fcName && IsNewRow(row) && !IsRds()) || col == fcSize ||
                      ((col == fcIncrement || col == fcMaximum) && m_grdFile->GetChecked(fcAuto, row));
    if (!edit)
        m_grdFile->SetEditorMode(false);
    m_grdFile->SetOptions(edit ? goEditing : 0);
}

void TfrmTBS::grdFileSetEditText(int row, const QString& value)
{
    if (m_loading)
        return;
    if (!value.isEmpty() && row == m_grdFile->RowCount() - 1 && !IsRds()) {
        m_grdFile->SetRowCount(m_grdFile->RowCount() + 1);
        for (int c = 0; c < fcCount; ++c)
            m_grdFile->SetCells(c, m_grdFile->RowCount() - 1, QString());
    }
    if (Modified() || m_grdFile->IsChanged())
        OnChange();
}

void TfrmTBS::grdFileDrawCell(int col, int row, const QRect& rect, QPainter* painter)
{
    if (col != fcUsage || m_grdFile->Cells(fcName, row).isEmpty())
        return;
    painter->save();
    painter->fillRect(QRect(QPoint(rect.left(), rect.top() + 2), QPoint(rect.right(), rect.top() + 14)),
                      QColor(0xC0, 0xC0, 0xC0));
    const double v = TbsNumber(m_grdFile->Cells(fcUsage, row));
    if (v > 0) {
        const int right = rect.left() + static_cast<int>(std::lround(v * rect.width() / 1000.0));
        painter->fillRect(QRect(QPoint(rect.left(), rect.top() + 4), QPoint(right, rect.top() + 12)),
                          Qt::blue);
    }
    painter->restore();
}

bool TfrmTBS::InMemoryShown() const
{
    return Owner().DBVerEx() >= kTbsInMemoryVersion && m_cmbType->currentIndex() == ttPermanent;
}

void TfrmTBS::ShowInMemory()
{
    GTIMPTInf settings;
    settings.bUsed = false;
    m_fraInMemory->ShowData(TObjectType::TABLESPACE, QString(), ObjectName(), QString(), QString(), settings,
                            IsNew());
}

void TfrmTBS::ShowPageData()
{
    if (IsActive(m_tabInMemory))
        ShowInMemory();
    if (IsActive(m_tabContents)) {
        SetModified(false);
        ShowContents();
    }
    if (IsActive(m_tabFreeSpace)) {
        SetModified(false);
        ShowFreeSpace();
    }
}

bool TfrmTBS::IsCreate() const
{
    return TqzAdminEditor::IsCreate() || m_cmbType->IsChanged() || m_txtBlockSize->IsChanged() ||
           m_cmbBlockSize->IsChanged() || m_cmbExtManagement->IsChanged() || m_txtLocalSize->IsChanged() ||
           m_cmbLocalSize->IsChanged() || m_cmbSegManagement->IsChanged();
}

void TfrmTBS::CheckFiles()
{
    const int rows = m_grdFile->RowCount();
    bool named = false;
    if (IsRds()) {
        if (rows > 1 && m_grdFile->Cells(fcSize, 1).trimmed().isEmpty()) {
            m_grdFile->SetCurrentCell(fcSize, 1);
            Refuse(QStringLiteral("サイズを指定して下さい。"), m_grdFile);
        }
        named = rows > 1;
    } else {
        for (int r = 1; r < rows; ++r) {
            const bool hasName = !m_grdFile->Cells(fcName, r).trimmed().isEmpty();
            if (!hasName && (!m_grdFile->Cells(fcSize, r).trimmed().isEmpty() ||
                             !m_grdFile->Cells(fcIncrement, r).trimmed().isEmpty() ||
                             !m_grdFile->Cells(fcMaximum, r).trimmed().isEmpty())) {
                m_grdFile->SetCurrentCell(fcName, r);
                Refuse(QStringLiteral("データファイル名を指定して下さい。"), m_grdFile);
            }
            if (hasName && m_grdFile->Cells(fcSize, r).trimmed().isEmpty()) {
                m_grdFile->SetCurrentCell(fcSize, r);
                Refuse(QStringLiteral("サイズを指定して下さい。"), m_grdFile);
            }
            named = named || hasName;
        }
    }
    if (!named)
        Refuse(QStringLiteral("データファイルを１つ以上指定して下さい。"), m_grdFile);
}

void TfrmTBS::CheckCompile()
{
    TqzAdminEditor::CheckCompile();
    if (IsActive(tabDefine()) || IsActive(m_tabInMemory)) {
        QWidget* start = ActivePage();
        if (IsActive(m_tabInMemory))
            pagObject()->setCurrentWidget(tabDefine());
        CheckFiles();
        pagObject()->setCurrentWidget(start);
        if (InMemoryShown()) {
            if (!IsActive(m_tabInMemory))
                ShowInMemory();
            m_fraInMemory->Check();
        }
    }
    if (!IsNew() && IsCreate())
        CheckRecreate();
    if (!IsNew() && IsCreate() &&
        ShowMessageBox(QStringLiteral("表領域が再作成されます。\r\n一度削除されますがよろしいでしょうか。"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        Abort();
}

void TfrmTBS::CheckRecreate()
{
    // A tablespace that holds segments cannot be dropped: nothing runs.
    TqzQuery* query = Owner().OpenSQLWithParams(
        QStringLiteral("SELECT COUNT(*) FROM DBA_SEGMENTS WHERE TABLESPACE_NAME = :NAME"), {ObjectName()});
    int segments = 0;
    {
        const QueryClose close{query};
        segments = query->eof() ? 0 : static_cast<int>(query->fields(0).asInteger());
    }
    if (segments > 0) {
        ShowMessageBox(FormatText(QStringLiteral("表領域にセグメントが %d 個あるため、再作成できません。\r\n"
                                                 "何も実行されていません。"),
                                  {segments}),
                       MB_OK | MB_ICONWARNING);
        Abort();
    }
}

void TfrmTBS::GetSourceCreate(QStringList& s)
{
    TqzTablespaceTarget target{Owner().DBVer(), IsRds(), SourceMode == smText, ScriptOption.Storage,
                               ScriptOption.CacheLog};
    QStringList inMemory;
    if (m_cmbType->currentIndex() == ttPermanent) {
        // The clauses as for a new tablespace: a re-created one gets its settings again.
        m_fraInMemory->SetIsNewObj(true);
        m_fraInMemory->SetIsForce(true);
        struct Restore
        {
            TfraInMemory* frame;
            bool isNew;
            ~Restore()
            {
                frame->SetIsNewObj(isNew);
                frame->SetIsForce(false);
            }
        } restore{m_fraInMemory, IsNew()};
        m_fraInMemory->GetSource(inMemory);
    }
    s += TablespaceCreateLines(Edited(), target, inMemory);
}

void TfrmTBS::GetSourceAlter(QStringList& s)
{
    const TqzTablespaceTarget target{Owner().DBVer(), IsRds(), false, true, true};
    const TqzTablespaceDef now = Edited();
    TqzTablespaceDef saved = m_saved;
    if (now.Online != saved.Online || now.ReadOnly != saved.ReadOnly) {
        // Another window may have changed the status since the load: a ticked box sends only
        // what does not stand already.
        TqzQuery* query = Owner().OpenSQLWithParams(ExistenceQuery(), {ObjectName()});
        const QueryClose close{query};
        if (!query->eof()) {
            const QString status = query->fields(0).asString();
            if (now.Online != saved.Online)
                saved.Online = status == QLatin1String("ONLINE");
            if (now.ReadOnly != saved.ReadOnly)
                saved.ReadOnly = status == QLatin1String("READ ONLY");
        }
    }
    s += TablespaceAlterLines(now, saved, target);
    if (InMemoryShown()) {
        // From the definition page the frame holds the settings as they stand.
        if (!IsActive(m_tabInMemory))
            ShowInMemory();
        m_fraInMemory->GetSource(s);
    }
}

QStringList TfrmTBS::DropLines() const
{
    return TablespaceDropLines(ObjectName());
}

TqzAdminEditor::TqzOfflineStep TfrmTBS::RecreateOffline() const
{
    return {TablespaceStatusStatement(ObjectName(), false),
            m_saved.Online ? TablespaceStatusStatement(ObjectName(), true) : QString()};
}

QString TfrmTBS::ExistenceQuery() const
{
    return QStringLiteral("SELECT STATUS FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = :NAME");
}

QStringList TfrmTBS::DeleteOptions() const
{
    return {QStringLiteral("INCLUDING CONTENTS オプション"),
            QStringLiteral("CASCADE CONSTRAINTS オプション")};
}

QString TfrmTBS::DeleteStatement(const QList<bool>& options) const
{
    return TablespaceDeleteStatement(ObjectName(), options.value(0), options.value(1));
}

QList<QWidget*> TfrmTBS::ExistingOnlyPages() const
{
    return {tabSource(), m_tabContents, m_tabFreeSpace};
}

QList<QWidget*> TfrmTBS::DefinitionPages() const
{
    return {tabDefine(), m_tabInMemory};
}

void TfrmTBS::AfterCompile()
{
    m_fraInMemory->SetSave(true);
    TqzAdminEditor::AfterCompile();
}

void TfrmTBS::UpdateActions()
{
    TqzAdminEditor::UpdateActions();
    if (m_actCoalesce)
        m_actCoalesce->setEnabled(Owner().DBVer() >= 70300 && !Modified() && !IsNew());
}

void TfrmTBS::actCoalesceExecute()
{
    if (!m_actCoalesce->isEnabled())
        return;
    if (ShowMessageBox(QStringLiteral("未使用領域を結合しますか？"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    Owner().ExecuteSQL(QStringLiteral("ALTER TABLESPACE ") + QuoteIdentifier(ObjectName()) +
                       QStringLiteral(" COALESCE"));
    pagObjectChange();
}

void TfrmTBS::LoadWindowSize()
{
    TqzAdminEditor::LoadWindowSize();
    for (int c = 0; c < fcCount; ++c)
        m_grdFile->SetColWidths(c, GuiSettings::ReadInt(Kind().SizeKey,
                                                        QStringLiteral("COL") + QString::number(c),
                                                        m_grdFile->columnWidth(c)));
}

void TfrmTBS::SaveWindowSize()
{
    TqzAdminEditor::SaveWindowSize();
    for (int c = 0; c < fcCount; ++c)
        GuiSettings::WriteInt(Kind().SizeKey, QStringLiteral("COL") + QString::number(c),
                              m_grdFile->columnWidth(c));
}
