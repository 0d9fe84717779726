/*
 * Runs the modal detail dialogs for the memory settings: three read statistics and size advice
 * into text grids, the fourth shows lines handed to it in a tree. For the advice dialogs,
 * ShowWindow builds the dialog, Load runs the queries, and only then does the modal loop start.
 * The values travel as text: ReadRows formats the fields, Fill copies the texts into a grid, and
 * MarkRows parses cells back into numbers to find the current size, so it has to run after Fill. A
 * failed advice query is swallowed and leaves its grid with one blank row.
 */
#include "monitor/fmemadvice.h"

#include "browser/fobject.h"
#include "common/qzconst.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "shell/qzgrid.h"
#include "shell/qzimages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Pads to twelve characters so that figures line up in their column; a longer number is not cut.
// Code that reads such a text back trims the blanks first.
QString Int(qint64 value)
{
    return QStringLiteral("%1").arg(value, 12);
}

// Four decimals in at least ten characters: 1 becomes four blanks and 1.0000, which MarkRows reads
// back as exactly 1. A factor such as 1.00002 is rounded to the same text and so counts as 1 too.
QString Dec4(double value)
{
    return QStringLiteral("%1").arg(value, 10, 'f', 4);
}

// The rows of a query, each value formatted by its column's formatter; the query is closed in
// any case.
QList<QStringList> ReadRows(TfrmObject* owner, const QString& sql,
                            const QList<std::function<QString(TqzField&)>>& columns)
{
    QList<QStringList> rows;
    TqzQuery* query = owner->OpenSQL(sql);
    // The guard exists only once OpenSQL has returned. From there on an exception from a formatter
    // or from next() passes through its destructor as well as the normal return.
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{query};
    for (; !query->eof(); query->next()) {
        QStringList row;
        // Formatters and fields are paired by position, so the list must follow the order of the
        // select list and may not be longer than it.
        for (int i = 0; i < columns.size(); ++i)
            row << columns[i](query->fields(i));
        rows << row;
    }
    return rows;
}

// Reads 64 bits, so counters beyond 2147483647 keep their value.
QString AsInt(TqzField& f)
{
    return Int(f.asLargeInt());
}

QString AsDec4(TqzField& f)
{
    return Dec4(f.asFloat());
}

QLabel* Note(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

} // namespace

// The size arrives in bytes and is divided without remainder, so anything below one megabyte
// becomes 0. MarkRows on the PGA page depends on this rounding down.
TqzAdviceDialog::TqzAdviceDialog(TfrmObject* owner, qint64 currentSize, const QString& caption, QSize minimum)
    : QDialog(owner)
    , FOwner(owner)
    , FCurrentSize(static_cast<int>(currentSize / SizeMB))
{
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowMinMaxButtonsHint);
    setWindowIcon(TqzImageList::instance().Icon(1));
    setMinimumSize(minimum.width(), minimum.height());
    resize(minimum);
    // The layout installs itself on the dialog through its parent argument. The derived
    // constructors fetch it with layout() and cast it to QVBoxLayout unchecked, so another layout
    // type here would break them.
    new QVBoxLayout(this);
}

// Gives a read-only grid with its header in row 0 and one blank data row, the same shape Fill
// produces for an empty result. A grid whose query fails keeps this shape.
TqzStringGrid* TqzAdviceDialog::NewGrid(const QStringList& titles)
{
    auto* grid = new TqzStringGrid(this);
    grid->SetColCount(static_cast<int>(titles.size()));
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetRowCount(2);
    grid->SetHeader(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The columns share the dialog's width.
    const int width = titles.size() > 4 ? 108 : 130;
    // Five titles take 5 x 108 = 540 pixels and four take 4 x 130 = 520, both below the dialogs'
    // minimum widths of 608 and 528.
    for (int c = 0; c < titles.size(); ++c)
        grid->setColumnWidth(c, width);
    return grid;
}

void TqzAdviceDialog::Fill(TqzStringGrid* grid, const QList<QStringList>& rows)
{
    // The count includes the header: 7 rows give 8, and no rows give max(1, 0) + 1 = 2. Data is
    // written from grid row 1 for the same reason.
    grid->SetRowCount(std::max<int>(1, static_cast<int>(rows.size())) + 1);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid->SetCells(c, r + 1, rows[r][c]);
}

void TqzAdviceDialog::MarkRows(int column, double value)
{
    // RowCount and Cells count the header as row 0, while item() counts data rows only, so grid
    // row 1 is item row 0 below.
    for (int row = 1; row < m_grdData->RowCount(); ++row) {
        bool ok = false;
        double cell = m_grdData->Cells(column, row).trimmed().toDouble(&ok);
        // A cell that is not a number counts as 0 and so matches only when 0 is looked for.
        if (!ok)
            cell = 0;
        // An exact comparison of doubles is enough here: the text 1.0000 parses to exactly 1, and
        // sizes in megabytes are whole numbers.
        if (cell != value)
            continue;
        for (int c = 0; c < m_grdData->ColCount(); ++c)
            if (QTableWidgetItem* item = m_grdData->item(row - 1, c)) {
                item->setForeground(Qt::blue);
                // The flag lets MarkedRows find the rows without looking at colours. The role
                // number must be the same in both methods.
                item->setData(Qt::UserRole + 7, true);
            }
    }
}

// Looking at column 0 is enough, because MarkRows flags the items across the whole row. The
// numbers returned are grid rows, so the first data row is 1.
QList<int> TqzAdviceDialog::MarkedRows() const
{
    QList<int> rows;
    for (int row = 1; row < m_grdData->RowCount(); ++row)
        if (QTableWidgetItem* item = m_grdData->item(row - 1, 0);
            item && item->data(Qt::UserRole + 7).toBool())
            rows << row;
    return rows;
}

QWidget* TqzAdviceDialog::OkButton()
{
    auto* box = new QWidget(this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* ok = new QPushButton(QStringLiteral("OK"), box);
    ok->setObjectName(QStringLiteral("btnOk"));
    // As the default button it also answers Enter; accept then ends the modal loop.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addStretch(1);
    layout->addWidget(ok);
    return box;
}

// ---- shared pool

void TfrmSharedAdvice::ShowWindow(TfrmObject* owner, qint64 currentSize)
{
    // The dialog lives on the stack and is destroyed when the modal loop returns. Loading comes
    // first, so an exception that leaves Load ends the call before a window is shown.
    TfrmSharedAdvice dialog(owner, currentSize);
    dialog.Load();
    RunModalDialog(dialog);
}

TfrmSharedAdvice::TfrmSharedAdvice(TfrmObject* owner, qint64 currentSize)
    : TqzAdviceDialog(owner, currentSize, QStringLiteral("詳細情報 - 共有プールサイズ"), QSize(608, 515))
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(Note("◆現在のキャッシュヒット率", this));
    // Five titles, although the query returns four columns: Load works out the hit rate itself and
    // inserts it as the fourth.
    m_grdHits = NewGrid({QStringLiteral("名前空間"), QStringLiteral("要求数"), QStringLiteral("ヒット数"),
                         QStringLiteral("ヒット率"), QStringLiteral("リロード")});
    m_grdHits->setObjectName(QStringLiteral("grdHits"));
    layout->addWidget(m_grdHits, 1);
    layout->addWidget(Note("ヒット率が低い場合は、プールサイズが足りていない可能性があります。", this));
    layout->addWidget(Note("◆節約時間の推定", this));
    m_grdData = NewGrid({QStringLiteral("サイズ"), QStringLiteral("サイズ係数"), QStringLiteral("節約時間"),
                         QStringLiteral("時間係数")});
    m_grdData->setObjectName(QStringLiteral("grdData"));
    layout->addWidget(m_grdData, 1);
    layout->addWidget(Note("プールサイズを変更した際の、節約時間推定情報が表示されます。", this));
    layout->addWidget(Note("サイズ変更時にどれだけ効果があるかは、時間係数で判断します。", this));
    layout->addWidget(OkButton());
}

void TfrmSharedAdvice::Load()
{
    const TqzSqlWaitCursor wait;
    // The counts are 64-bit: busy instances pass 2^31 pins.
    QList<QStringList> hits = ReadRows(
        FOwner,
        QStringLiteral("SELECT NAMESPACE, SUM(PINS), SUM(PINHITS), SUM(RELOADS) FROM V$LIBRARYCACHE GROUP BY "
                       "NAMESPACE"),
        {[](TqzField& f) { return f.asString(); }, AsInt, AsInt, AsInt});
    // The rows arrive as namespace, requests, hits and reloads. Inserting the rate at index 3
    // moves the reloads to index 4, which matches the grid's titles.
    for (QStringList& row : hits) {
        const qint64 pins = row[1].trimmed().toLongLong();
        const qint64 pinHits = row[2].trimmed().toLongLong();
        // 1900 hits out of 2000 requests give 95.0000. Without requests the cell stays empty,
        // which also avoids a division by zero.
        const QString rate =
            pins > 0 ? Dec4(static_cast<double>(pinHits) / static_cast<double>(pins) * 100) : QString();
        row.insert(3, rate);
    }
    Fill(m_grdHits, hits);
    // The advice has its own try block, so when it cannot be read the hit rates filled in above
    // still appear.
    try {
        Fill(
            m_grdData,
            ReadRows(FOwner,
                     QStringLiteral("SELECT SHARED_POOL_SIZE_FOR_ESTIMATE, SHARED_POOL_SIZE_FACTOR, "
                                    "ESTD_LC_TIME_SAVED, ESTD_LC_TIME_SAVED_FACTOR FROM V$SHARED_POOL_ADVICE "
                                    "ORDER BY SHARED_POOL_SIZE_FOR_ESTIMATE"),
                     {AsInt, AsDec4, AsInt, AsDec4}));
    } catch (...) {
    }
    // Column 1 is the size factor, which is 1 for the size in use, so FCurrentSize is not needed
    // for this grid.
    MarkRows(1, 1);
}

// ---- buffer cache

void TfrmCacheAdvice::ShowWindow(TfrmObject* owner, qint64 currentSize)
{
    TfrmCacheAdvice dialog(owner, currentSize);
    dialog.Load();
    RunModalDialog(dialog);
}

TfrmCacheAdvice::TfrmCacheAdvice(TfrmObject* owner, qint64 currentSize)
    : TqzAdviceDialog(owner, currentSize, QStringLiteral("詳細情報 - バッファキャッシュサイズ"),
                      QSize(528, 515))
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(Note("◆現在のキャッシュヒット率", this));
    auto* panels = new QGridLayout;
    const auto panel = [this](const char* name) {
        auto* p = new QLabel(this);
        p->setObjectName(QString::fromLatin1(name));
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        p->setMinimumWidth(120);
        return p;
    };
    m_pnlLogicalReads2 = panel("pnlLogicalReads2");
    m_pnlPhysicalReads2 = panel("pnlPhysicalReads2");
    m_pnlHitRate2 = panel("pnlHitRate2");
    panels->addWidget(Note("アクセス要求数", this), 0, 0);
    panels->addWidget(m_pnlLogicalReads2, 0, 1);
    panels->addWidget(Note("ディスク読込数", this), 1, 0);
    panels->addWidget(m_pnlPhysicalReads2, 1, 1);
    panels->addWidget(Note("※ダイレクト読込を除く", this), 1, 2);
    panels->addWidget(Note("キャッシュヒット率", this), 2, 0);
    panels->addWidget(m_pnlHitRate2, 2, 1);
    // Column 3 holds no widget and takes up the spare width, which keeps captions and values
    // together on the left.
    panels->setColumnStretch(3, 1);
    layout->addLayout(panels);
    layout->addWidget(Note("ヒット率が低い場合は、バッファサイズが足りていない可能性があります。", this));
    auto* head = new QHBoxLayout;
    head->addWidget(Note("◆物理読込の推定", this));
    head->addStretch(1);
    m_chkCacheAdvice = new QCheckBox(QStringLiteral("推定計算 "), this);
    m_chkCacheAdvice->setObjectName(QStringLiteral("chkCacheAdvice"));
    // The box only displays the db_cache_advice setting, so the user cannot change it;
    // ShowCacheAdviceState sets the tick.
    m_chkCacheAdvice->setEnabled(false);
    head->addWidget(m_chkCacheAdvice);
    layout->addLayout(head);
    m_grdData = NewGrid({QStringLiteral("キャッシュサイズ"), QStringLiteral("バッファサイズ"),
                         QStringLiteral("物理読込"), QStringLiteral("物理読込係数")});
    m_grdData->setObjectName(QStringLiteral("grdData"));
    layout->addWidget(m_grdData, 1);
    layout->addWidget(Note("バッファキャッシュサイズを変更した際の、物理読込推定情報が表示されます。", this));
    layout->addWidget(Note("サイズ変更時にどれだけ効果があるかは、読込係数で判断します。", this));
    layout->addWidget(OkButton());
}

void TfrmCacheAdvice::Load()
{
    const TqzSqlWaitCursor wait;
    qint64 logical = 0;
    qint64 physical = 0;
    // The rows come in no fixed order, so the physical reads are summed with signs: the total is
    // added, both direct kinds are subtracted. 5000 reads with 800 direct and 200 direct lob reads
    // give 4000, whichever comes first.
    for (const QStringList& row :
         ReadRows(FOwner,
                  QStringLiteral(
                      "SELECT NAME, VALUE FROM V$SYSSTAT WHERE NAME IN ('session logical reads','physical "
                      "reads','physical reads direct','physical reads direct (lob)')"),
                  {[](TqzField& f) { return f.asString(); },
                   [](TqzField& f) { return QString::number(f.asLargeInt()); }})) {
        const qint64 value = row[1].toLongLong();
        if (row[0] == QLatin1String("session logical reads"))
            logical = value;
        else if (row[0] == QLatin1String("physical reads"))
            physical += value;
        else
            physical -= value;
    }
    m_pnlLogicalReads2->setText(QStringLiteral("%1").arg(logical, 10));
    m_pnlPhysicalReads2->setText(QStringLiteral("%1").arg(physical, 10));
    // 4000 physical reads against 100000 logical ones give (1 - 0.04) x 100, shown as 96.00 %.
    // With no logical reads the panel stays empty instead of dividing by zero.
    m_pnlHitRate2->setText(
        logical > 0
            ? QStringLiteral("%1").arg(
                  (1.0 - static_cast<double>(physical) / static_cast<double>(logical)) * 100, 3, 'f', 2) +
                  QStringLiteral(" %")
            : QString());
    // The setting is read inside the same try block, so a failure there skips the advice query
    // too; the figures above are already set.
    try {
        ShowCacheAdviceState();
        Fill(m_grdData,
             ReadRows(FOwner,
                      QStringLiteral("SELECT SIZE_FOR_ESTIMATE, BUFFERS_FOR_ESTIMATE, ESTD_PHYSICAL_READS, "
                                     "ESTD_PHYSICAL_READ_FACTOR FROM V$DB_CACHE_ADVICE ORDER BY "
                                     "SIZE_FOR_ESTIMATE"),
                      {AsInt, AsInt, AsInt, AsDec4}));
    } catch (...) {
    }
    // Column 3 is the physical read factor. Other cache sizes whose factor also rounds to 1.0000
    // are marked along with the current one.
    MarkRows(3, 1);
}

void TfrmCacheAdvice::ShowCacheAdviceState()
{
    const TqzSqlWaitCursor wait;
    const QSignalBlocker blocker(m_chkCacheAdvice);
    // Unchecked is the starting point, so any value other than ON, including READY, an empty
    // result or an exception leaves the box off.
    m_chkCacheAdvice->setChecked(false);
    const QList<QStringList> rows =
        ReadRows(FOwner, QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_cache_advice'"),
                 {[](TqzField& f) { return f.asString(); }});
    if (!rows.isEmpty() && rows.first().value(0) == QLatin1String("ON"))
        m_chkCacheAdvice->setChecked(true);
}

// ---- PGA

void TfrmPGAAdvice::ShowWindow(TfrmObject* owner, qint64 currentSize)
{
    TfrmPGAAdvice dialog(owner, currentSize);
    dialog.Load();
    RunModalDialog(dialog);
}

TfrmPGAAdvice::TfrmPGAAdvice(TfrmObject* owner, qint64 currentSize)
    : TqzAdviceDialog(owner, currentSize, QStringLiteral("詳細情報 - PGAサイズ"), QSize(608, 515))
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(Note("◆キャッシュヒット率の推定", this));
    m_grdData =
        NewGrid({QStringLiteral("サイズ"), QStringLiteral("ヒット率"), QStringLiteral("オーバーフロー")});
    m_grdData->setObjectName(QStringLiteral("grdData"));
    layout->addWidget(m_grdData, 1);
    layout->addWidget(Note("PGAサイズを変更した際の、ヒット率推定情報が表示されます。", this));
    layout->addWidget(OkButton());
}

void TfrmPGAAdvice::Load()
{
    const TqzSqlWaitCursor wait;
    try {
        // The target column is in bytes and is cut to whole megabytes while it is formatted, so
        // that it has the same unit as FCurrentSize.
        Fill(m_grdData,
             ReadRows(FOwner,
                      QStringLiteral(
                          "SELECT PGA_TARGET_FOR_ESTIMATE, ESTD_PGA_CACHE_HIT_PERCENTAGE, "
                          "ESTD_OVERALLOC_COUNT FROM V$PGA_TARGET_ADVICE ORDER BY PGA_TARGET_FOR_ESTIMATE"),
                      {[](TqzField& f) { return Int(f.asLargeInt() / SizeMB); }, AsDec4, AsInt}));
    } catch (...) {
    }
    // This view is searched by size, not by a factor. Equal byte counts give equal megabytes,
    // since both sides were divided by SizeMB in the same way.
    MarkRows(0, FCurrentSize);
}

// ---- SGA detail

void TfrmPerformHint::ShowWindow(QWidget* owner, const QList<TqzHintLine>& lines)
{
    TfrmPerformHint dialog(owner, lines);
    RunModalDialog(dialog);
}

TfrmPerformHint::TfrmPerformHint(QWidget* owner, const QList<TqzHintLine>& lines)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("詳細情報 - SGAサイズ"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowMinMaxButtonsHint);
    setWindowIcon(TqzImageList::instance().Icon(1));
    resize(452, 480);
    auto* layout = new QVBoxLayout(this);
    m_lstValues = new QTreeWidget(this);
    m_lstValues->setObjectName(QStringLiteral("lstValues"));
    m_lstValues->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("値")});
    m_lstValues->setColumnWidth(0, 240);
    m_lstValues->header()->setStretchLastSection(true);
    // Holds the latest line that is not a child. The lines A, child, child, B give A with two
    // children and then B. A child that comes before any heading becomes a top-level node, and
    // children never become headings, so the tree has at most two levels.
    QTreeWidgetItem* heading = nullptr;
    for (const TqzHintLine& line : lines) {
        QTreeWidgetItem* node =
            line.Child && heading ? new QTreeWidgetItem(heading) : new QTreeWidgetItem(m_lstValues);
        if (!line.Child)
            heading = node;
        node->setText(0, line.Name);
        node->setText(1, line.Value);
        node->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Expanding comes after the loop because it acts on the nodes present at that moment. The view
    // is then brought back to the first heading, if there is one.
    m_lstValues->expandAll();
    if (m_lstValues->topLevelItemCount() > 0)
        m_lstValues->scrollToItem(m_lstValues->topLevelItem(0), QAbstractItemView::PositionAtTop);
    layout->addWidget(m_lstValues, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    layout->addLayout(row);
}
