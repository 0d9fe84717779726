/*
 * Keeps a visual design of a SQL statement in step with its text: table boxes and join lines on a
 * drawing surface, and a grid of columns and conditions. Edits made through the boxes or the grid
 * lead to DesignToSQL, and focus entering the surface or grid calls SQLToDesign. FSQLDesign
 * silences the grid and alias handlers while the designer changes the design, and FSaveSQL is the
 * text the memo is compared with to spot an edit by hand. Deleting a table or connection reports
 * back to the designer. The connection, memo and grid can go away first; their pointers are then
 * cleared.
 */
#include "sqlexec/qzsqlbld.h"

#include "common/qzdbquery.h"
#include "common/qzoracle.h"
#include "common/qzsub.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "shell/qzgrid.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/qzsqlbldtable.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>

#include <cmath>
#include <memory>

namespace {

// The list entry for all columns. It is recognised by its text and must reach the statement
// unquoted, since a quoted "*" would be read as a column name.
const QString kAllColumns = QStringLiteral("*");

// COLUMN_ID gives the columns in the table's own order, which the list box keeps.
const char kColumnsSQL[] =
    "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME "
    "ORDER BY COLUMN_ID";
const char kSynonymSQL[] = "SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE OWNER = :OWNER AND "
                           "SYNONYM_NAME = :NAME";
// The key columns are those of the primary key constraint itself, whatever index enforces it.
const char kPrimaryKeySQL[] =
    "SELECT B.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_CONS_COLUMNS B WHERE A.OWNER = "
    ":OWNER AND A.TABLE_NAME = :NAME AND A.CONSTRAINT_TYPE = 'P' AND A.OWNER = "
    "B.OWNER AND A.CONSTRAINT_NAME = B.CONSTRAINT_NAME";

// A query on the connection with :OWNER and :NAME bound, opened.
void OpenOwnerName(TqzQuery& query, const char* sql, const QString& owner, const QString& name)
{
    OpenDictionaryQuery(query, QString::fromUtf8(sql), {{"OWNER", owner}, {"NAME", name}});
}

// The kinds that contain a query. They alone get table aliases, the "*" entry and an output check
// box that can be ticked.
bool IsCreatedKind(TqzSQLType kind)
{
    return kind == sqltSelect || kind == sqltCreateView;
}

} // namespace

// Steps the last letter and adds a place after z: a gives b, z gives aa, aa gives ab and az gives
// aaa. The letters before the last one do not change, so the names grow longer instead of carrying
// over.
QString NextBuildAlias(const QString& alias)
{
    if (alias.isEmpty())
        return QStringLiteral("a");
    QString next = alias;
    const QChar last = next.back();
    if (last < QLatin1Char('z')) {
        next.back() = QChar(last.unicode() + 1);
        return next;
    }
    next.back() = QLatin1Char('a');
    return next + QLatin1Char('a');
}

QString ConnectOperator(TqzSQLBuildConnectType type)
{
    switch (type) {
    case ctEQ:
        return QStringLiteral(" = ");
    case ctGT:
        return QStringLiteral(" > ");
    case ctGE:
        return QStringLiteral(" >= ");
    case ctLT:
        return QStringLiteral(" < ");
    case ctLE:
        return QStringLiteral(" <= ");
    case ctNE:
        return QStringLiteral(" != ");
    }
    // A value not handled above reads as equality.
    return QStringLiteral(" = ");
}

// Both arrays are indexed by the enumeration value, so their order must follow it. With "greater
// than" and a left outer join the label is " >(+)" when the from table is on the left, and "(+)< "
// when it is on the right.
QString ConnectLabel(TqzSQLBuildConnectType type, TqzSQLBuildJoinType join, bool fromOnLeft)
{
    // Seen from the right the comparison reads the other way round.
    static const char* const left[] = {"=", ">", ">=", "<", "<=", "!="};
    static const char* const right[] = {"=", "<", "<=", ">", ">=", "!="};
    const QString op = QString::fromLatin1(fromOnLeft ? left[type] : right[type]);
    QString before = QStringLiteral(" ");
    QString after = QStringLiteral(" ");
    // "(+)" stands beside the table whose rows may be missing.
    const bool toMayBeMissing = join == jtLeftOuter;
    const bool fromMayBeMissing = join == jtRightOuter;
    if ((toMayBeMissing && !fromOnLeft) || (fromMayBeMissing && fromOnLeft))
        before = QStringLiteral("(+)");
    if ((toMayBeMissing && fromOnLeft) || (fromMayBeMissing && !fromOnLeft))
        after = QStringLiteral("(+)");
    return before + op + after;
}

bool ConnectLineHit(const std::array<QPoint, 4>& points, const QPoint& pos)
{
    for (int i = 0; i < 3; ++i) {
        const qint64 x1 = points[i].x();
        const qint64 y1 = points[i].y();
        const qint64 dx = points[i + 1].x() - x1;
        const qint64 dy = points[i + 1].y() - y1;
        // The cross product is the distance from the line through both points times the segment's
        // length. The length is approximated as the longer side plus half the shorter, so the test
        // accepts a distance of roughly one pixel without a square root. For a step of (30, 40)
        // the limit is 40 + 15 = 55, where the true length is 50. A segment of zero length gives 0
        // < 0 and is not hit.
        const qint64 cross = std::llabs((x1 - pos.x()) * dy - (y1 - pos.y()) * dx);
        const qint64 adx = std::llabs(dx);
        const qint64 ady = std::llabs(dy);
        if (cross < std::max(adx, ady) + std::min(adx, ady) / 2)
            return true;
    }
    return false;
}

// ---- TqzGraphicControl

void TqzGraphicControl::paintEvent(QPaintEvent* event)
{
    // The base class goes first, so that whatever OnPaint draws lies on top of it.
    QWidget::paintEvent(event);
    if (OnPaint) {
        QPainter canvas(this);
        OnPaint(canvas);
    }
}

// ---- TqzSQLBuildConnect

TqzSQLBuildConnect::TqzSQLBuildConnect(TqzSQLDesigner* owner, TqzSQLBuildTable* table1,
                                       TqzSQLBuildTable* table2, const QString& column1,
                                       const QString& column2)
    : FOwner(owner)
    , FFromTable(table1)
    , FToTable(table2)
    , FFromColumn(column1)
    , FToColumn(column2)
{
    // Registers the line with the designer, which deletes it later in Clear or TableRemoved. This
    // is why CreateConnectByDrop can let go of the pointer it gets from new.
    FOwner->ConnectCreated(this);
}

TqzSQLBuildConnect::~TqzSQLBuildConnect()
{
    FOwner->ConnectRemoved(this);
}

bool TqzSQLBuildConnect::FromOnLeft() const
{
    // Tables at the same x count as having the from table on the left. CalcLines and the label
    // both ask this method, so line and operator agree.
    return !(FToTable->x() < FFromTable->x());
}

void TqzSQLBuildConnect::CalcLines()
{
    // Finds the height at which the line meets the column's row. A column that is no longer in the
    // list keeps the previous height, so the line stays where it was.
    const auto columnY = [](const TqzSQLBuildTable* table, const QString& column, int previous) {
        const TListBoxEx* list = table->ItemList();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text() != column)
                continue;
            // A column scrolled out of sight attaches at the list's top or bottom edge.
            const QRect rect = list->visualItemRect(list->item(i));
            const int height = list->viewport()->height();
            // With a list 100 pixels high, a row from 90 to 109 is cut to 90 and 100 and attaches
            // at 95. A row far below is cut to 100 and 100 and attaches at the bottom edge.
            const int top = std::clamp(rect.top(), 0, height);
            const int bottom = std::clamp(rect.bottom() + 1, 0, height);
            const QPoint origin = list->viewport()->mapTo(table, QPoint(0, 0));
            return table->y() + origin.y() + top + (bottom - top) / 2 + 4;
        }
        return previous;
    };
    const int fromY = columnY(FFromTable, FFromColumn, FLines[0].y());
    const int toY = columnY(FToTable, FToColumn, FLines[3].y());
    int startX;
    int endX;
    int stub;
    // The line leaves and enters at the sides that face each other, with a level stub of 16 pixels
    // at both ends. If the from table stands at x 16 with width 120 and the other at x 200, the
    // four x values are 136, 152, 184 and 200.
    if (!FromOnLeft()) {
        startX = FFromTable->x();
        endX = FToTable->x() + FToTable->width();
        stub = -16;
    } else {
        startX = FFromTable->x() + FFromTable->width();
        endX = FToTable->x();
        stub = 16;
    }
    FLines = {QPoint(startX, fromY), QPoint(startX + stub, fromY), QPoint(endX - stub, toY),
              QPoint(endX, toY)};
}

bool TqzSQLBuildConnect::HitTest(const QPoint& surfacePos) const
{
    // Tests the points of the last CalcLines call, which PaintBackground makes, so the answer
    // matches what is on the screen.
    return ConnectLineHit(FLines, surfacePos);
}

// ---- TqzSQLDesigner

TqzSQLDesigner::TqzSQLDesigner(QWidget* parent)
    : QScrollArea(parent)
{
    // The empty first entry in both pick lists lets the user clear the cell again.
    FPickSortType = {QString(), kSortAscending, kSortDescending};
    FPickGroupType = {QString(),
                      kGroupBy,
                      kHaving,
                      QStringLiteral("AVG"),
                      QStringLiteral("COUNT"),
                      QStringLiteral("MAX"),
                      QStringLiteral("MEDIAN"),
                      QStringLiteral("MIN"),
                      QStringLiteral("STDDEV"),
                      QStringLiteral("STDDEV_POP"),
                      QStringLiteral("STDDEV_SAMP"),
                      QStringLiteral("SUM"),
                      QStringLiteral("VAR_POP"),
                      QStringLiteral("VAR_SAMP"),
                      QStringLiteral("VARIANCE")};

    // The surface is 1024 by 1024 pixels wherever the tables stand.
    FBackGround = new TqzGraphicControl;
    FBackGround->setFixedSize(kSurfaceSize, kSurfaceSize);
    FBackGround->setAutoFillBackground(true);
    // Without tracking, moves arrive only while a button is held, and the pointer would not turn
    // into a hand over a line.
    FBackGround->setMouseTracking(true);
    FBackGround->setAcceptDrops(true);
    FBackGround->installEventFilter(this);
    FBackGround->OnPaint = [this](QPainter& canvas) { PaintBackground(canvas); };
    setWidget(FBackGround);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setSingleStep(32);
    verticalScrollBar()->setSingleStep(32);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->installEventFilter(this);
    ConnectFocusTracking();
}

TqzSQLDesigner::~TqzSQLDesigner()
{
    // Must be set before anything is taken down: it stops FocusChanged, the event handlers and the
    // second half of TableRemoved from working on a designer that is half gone.
    FDestroying = true;
    disconnect(qApp, nullptr, this, nullptr);
    // The grid may outlive the designer; its handlers must not reach back into it.
    if (FGrid) {
        FGrid->OnSelectCell = nullptr;
        FGrid->OnDrawCell = nullptr;
        FGrid->OnGetPickListitems = nullptr;
        FGrid->OnSetEditText = nullptr;
    }
    Clear();
}

void TqzSQLDesigner::ConnectFocusTracking()
{
    connect(qApp, &QApplication::focusChanged, this, &TqzSQLDesigner::FocusChanged);
}

void TqzSQLDesigner::FocusChanged(QWidget* old, QWidget* now)
{
    // There is no new focus widget when the application loses the focus, and nothing needs reading
    // back then.
    if (!now || FDestroying)
        return;
    // A widget counts as inside its parent or as the parent itself, so moving the focus between
    // two table boxes does not read the statement again.
    const auto within = [](const QWidget* parent, const QWidget* widget) {
        return parent && widget && (widget == parent || parent->isAncestorOf(widget));
    };
    // Entering the surface or the grid reads back a statement edited by hand.
    if ((within(this, now) && !within(this, old)) || (within(FGrid, now) && !within(FGrid, old)))
        SQLToDesign();
}

QWidget* TqzSQLDesigner::Surface() const
{
    return FBackGround;
}

QString TqzSQLDesigner::UserName() const
{
    return FDatabase ? FDatabase->param(QStringLiteral("User_Name")) : QString();
}

void TqzSQLDesigner::SetDatabase(TqzConnection* value)
{
    // The old connection's signal has to go first; otherwise its later destruction would clear the
    // pointer to the new one. SetSQLText does the same for the memo.
    if (FDatabase)
        disconnect(FDatabase, &QObject::destroyed, this, nullptr);
    FDatabase = value;
    if (FDatabase)
        connect(FDatabase, &QObject::destroyed, this, [this] { FDatabase = nullptr; });
}

void TqzSQLDesigner::SetSQLText(TqzMemo* value)
{
    if (FSQLText)
        disconnect(FSQLText, &QObject::destroyed, this, nullptr);
    FSQLText = value;
    if (FSQLText)
        connect(FSQLText, &QObject::destroyed, this, [this] { FSQLText = nullptr; });
}

void TqzSQLDesigner::Clear()
{
    // Dropping the selection first leaves FSelected pointing at nothing while the tables are
    // deleted. Both loops rely on each deletion taking its object off the list; without that they
    // would not end.
    SetSelected(nullptr);
    while (!FConnects.isEmpty())
        delete FConnects.last();
    while (!FTables.isEmpty())
        delete FTables.last();
}

void TqzSQLDesigner::SetSelected(TqzSQLBuildTable* value)
{
    FSelected = value;
    for (TqzSQLBuildTable* table : FTables)
        table->ShowSelected(table == value);
}

void TqzSQLDesigner::SetSQLType(TqzSQLType value)
{
    if (value == FSQLType)
        return;
    FSQLType = value;
    // A new kind starts from an empty design. The flag is already set when the designer itself is
    // at work, and then the design must be kept. Otherwise it is raised here so that clearing the
    // cells does not come back through GridSetEditText.
    if (!FSQLDesign) {
        FSQLDesign = true;
        Clear();
        ClearGrid();
        if (FSQLText)
            FSQLText->Lines()->Clear();
        // The memo and the remembered text are emptied together, so that the cleared memo does not
        // pass for an edit by hand.
        FSaveSQL.clear();
        FSQLDesign = false;
    }
    // The second column serves two purposes: an alias in a query, a value in the other kinds. The
    // output check box can be changed in a query and is for viewing elsewhere.
    if (FGrid) {
        FGrid->SetCells(SQLBuildCol::Alias, 0,
                        IsCreatedKind(value) ? QStringLiteral("別名") : QStringLiteral("値"));
        FGrid->SetEditStyles(SQLBuildCol::Output, IsCreatedKind(value) ? TqzGridEditStyle::geCheckBox
                                                                       : TqzGridEditStyle::geViewCheckBox);
    }
}

void TqzSQLDesigner::SetGrid(TqzStringGrid* value)
{
    if (FGrid) {
        // The old grid must stop sending its drops here, and its destruction must not clear the
        // pointer to the new one.
        FGrid->viewport()->removeEventFilter(this);
        disconnect(FGrid, &QObject::destroyed, this, nullptr);
    }
    FGrid = value;
    if (!FGrid)
        return;
    connect(FGrid, &QObject::destroyed, this, [this] { FGrid = nullptr; });
    FGrid->SetColCount(SQLBuildCol::Count);
    // One heading row and one empty row are the smallest grid; the other methods count on row 1
    // being there.
    FGrid->SetRowCount(2);
    FGrid->SetFixedCols(0);
    FGrid->SetFixedRows(1);
    FGrid->OnSelectCell = [this](TqzStringGrid*, int col, int row, bool& canSelect) {
        GridSelectCell(col, row, canSelect);
    };
    FGrid->OnDrawCell = [this](TqzStringGrid*, int col, int row, const QRect& rect, QStyle::State,
                               QPainter* painter) { GridDrawCell(col, row, rect, painter); };
    FGrid->OnGetPickListitems = [this](int col, int, QStringList& items) {
        if (col == SQLBuildCol::Expr)
            items = PickColumns();
        else if (col == SQLBuildCol::Sort)
            items = FPickSortType;
        else if (col == SQLBuildCol::Group)
            items = FPickGroupType;
    };
    FGrid->OnSetEditText = [this](TqzStringGrid*, int col, int row, const QString&) {
        GridSetEditText(col, row);
    };
    FGrid->setAcceptDrops(true);
    FGrid->viewport()->setAcceptDrops(true);
    FGrid->viewport()->installEventFilter(this);
    // Marks the present cells as the starting point for the IsChanged test in GridSetEditText,
    // which calls Save again after an edit.
    FGrid->Save();
}

// Offers the columns of all tables in the order the tables were listed. GetRefName is put directly
// before the name, so it has to bring its own separator.
QStringList TqzSQLDesigner::PickColumns() const
{
    QStringList items;
    for (const TqzSQLBuildTable* table : FTables) {
        const TListBoxEx* list = table->ItemList();
        for (int i = 0; i < list->count(); ++i) {
            const QString name = list->item(i)->text();
            items << table->GetRefName() + (name == kAllColumns ? name : QuoteIdentifier(name));
        }
    }
    return items;
}

TqzSQLBuildTable* TqzSQLDesigner::AddTable(const QString& tableName)
{
    // Takes the first free alias: with a and c in use the new table gets b. The other statement
    // kinds pass an empty alias.
    QString alias;
    if (IsCreatedKind(FSQLType)) {
        const auto taken = [this](const QString& candidate) {
            for (const TqzSQLBuildTable* table : FTables)
                if (table->Alias() == candidate)
                    return true;
            return false;
        };
        alias = QStringLiteral("a");
        while (taken(alias))
            alias = NextBuildAlias(alias);
    }
    return AddTable(tableName, alias);
}

TqzSQLBuildTable* TqzSQLDesigner::AddTable(const QString& tableName, const QString& alias)
{
    // A child created after its parent is shown stays hidden until show is called. Without a
    // connection the box gets its name but no columns, and the name is not split into owner and
    // table.
    auto* table = new TqzSQLBuildTable(this, alias);
    PlaceTable(table);
    table->show();
    if (FDatabase)
        ReadColumns(table, TrimWhiteSpace(tableName));
    else
        table->SetTableName(TrimWhiteSpace(tableName));
    return table;
}

void TqzSQLDesigner::PlaceTable(TqzSQLBuildTable* table)
{
    const auto overlaps = [this, table] {
        for (const TqzSQLBuildTable* other : FTables)
            if (other != table && other->geometry().intersects(table->geometry()))
                return true;
        return false;
    };
    // Moves the box 150 pixels right until it overlaps no other, and starts a new row 176 pixels
    // lower once it passes the designer's width. At width 500 a box at x 16 tries 166, 316 and
    // 466, then 616 is too far and it goes back to 16.
    while (overlaps()) {
        table->move(table->x() + 150, table->y());
        if (table->x() > width())
            table->move(16, table->y() + 176);
    }
}

void TqzSQLDesigner::ReadColumns(TqzSQLBuildTable* table, const QString& name)
{
    TListBoxEx* list = table->ItemList();
    const bool allColumns = IsCreatedKind(FSQLType);
    // A name in brackets is a subquery. Its text without the brackets is opened just to learn the
    // field names.
    if (name.startsWith(QLatin1Char('(')) && name.endsWith(QLatin1Char(')'))) {
        table->SetTableName(name);
        if (allColumns)
            list->AddColumn(kAllColumns, false);
        try {
            TqzQuery query;
            query.setConnection(FDatabase);
            query.setParamCreate(false);
            query.setSQL(name.mid(1, name.size() - 2));
            query.open();
            for (int i = 0; i < query.fieldCount(); ++i)
                list->AddColumn(query.fields(i).displayName(), false);
            query.close();
        } catch (...) {
            // The subquery is the user's own text; a failing one just shows no columns.
        }
        return;
    }
    // "HR.EMPLOYEES" splits into owner HR and table EMPLOYEES; a name without a dot belongs to the
    // connected user.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString owner = dot >= 0 ? name.left(dot) : UserName();
    const QString tableName = dot >= 0 ? name.mid(dot + 1) : name;
    table->SetTableName(tableName);
    table->SetTableSchema(owner);
    if (allColumns)
        list->AddColumn(kAllColumns, false);

    TqzQuery query;
    query.setConnection(FDatabase);
    QString columnOwner = owner;
    QString columnName = tableName;
    // This first run only finds out whether the name has columns of its own; the rows themselves
    // are read further down. The same query object is reopened for each step, so a value that is
    // needed later must be copied out before the next call.
    OpenOwnerName(query, kColumnsSQL, columnOwner, columnName);
    if (query.eof()) {
        // A synonym lists its target's columns: the owner's own first, then a public one.
        OpenOwnerName(query, kSynonymSQL, owner, tableName);
        if (query.eof())
            OpenOwnerName(query, kSynonymSQL, QStringLiteral("PUBLIC"), tableName);
        // The box keeps the synonym's name while the target's owner and name serve the remaining
        // lookups. If no synonym is found either, the list gets no columns from the dictionary.
        if (!query.eof()) {
            columnOwner = query.fields(0).asString();
            columnName = query.fields(1).asString();
        }
    }
    // Collected before the columns so that AddColumn can be told at once which ones belong to the
    // key; a key of several columns marks them all.
    QStringList keys;
    OpenOwnerName(query, kPrimaryKeySQL, columnOwner, columnName);
    for (; !query.eof(); query.next())
        keys << query.fields(0).asString();
    OpenOwnerName(query, kColumnsSQL, columnOwner, columnName);
    for (; !query.eof(); query.next()) {
        const QString column = query.fields(0).asString();
        list->AddColumn(column, keys.contains(column));
    }
    query.close();
}

void TqzSQLDesigner::RemoveTable(TqzSQLBuildTable* table)
{
    // Compares the pointer with the known tables before deleting, so a null pointer or a table
    // that is not in this designer does nothing. The tidying up happens in TableRemoved.
    if (table && FTables.contains(table))
        delete table;
}

void TqzSQLDesigner::TableRemoved(TqzSQLBuildTable* table)
{
    if (FSelected == table)
        SetSelected(nullptr);
    // Runs backwards because every deletion shortens the list; the indexes still to come stay
    // valid.
    for (qsizetype i = FConnects.size() - 1; i >= 0; --i)
        if (FConnects.at(i)->FromTable() == table || FConnects.at(i)->ToTable() == table)
            delete FConnects.at(i);
    FTables.removeOne(table);
    // When the designer closes, the grid and the statement are left as they are.
    if (FDestroying)
        return;
    if (FGrid) {
        // Removing table b drops the rows whose expression starts with "b.", in either case. Going
        // from the bottom up keeps the remaining row numbers right, and the last data row is
        // emptied instead of deleted so that the grid keeps its two rows.
        const QString prefix = table->RefAlias() + QLatin1Char('.');
        for (int row = FGrid->RowCount() - 1; row >= 1; --row)
            if (FGrid->Cells(SQLBuildCol::Expr, row).trimmed().startsWith(prefix, Qt::CaseInsensitive)) {
                if (FGrid->RowCount() > 2)
                    FGrid->DeleteRow(row);
                else
                    for (int col = 0; col < SQLBuildCol::Count; ++col)
                        FGrid->SetCells(col, row, QString());
            }
        EnsureLastEmptyRow();
    }
    FBackGround->update();
    DesignToSQL();
}

TqzSQLBuildTable* TqzSQLDesigner::TableOfList(const QWidget* list) const
{
    // Gives null for a list that is in none of this designer's tables; AddGridEntries and
    // CreateConnectByDrop then do nothing.
    for (TqzSQLBuildTable* table : FTables)
        if (table->ItemList() == list)
            return table;
    return nullptr;
}

void TqzSQLDesigner::RepaintBackground()
{
    // Paints at once instead of waiting for the event loop, so a new line has its points
    // calculated when this returns.
    FBackGround->repaint();
}

void TqzSQLDesigner::InvalidateBackground()
{
    FBackGround->update();
}

void TqzSQLDesigner::PaintBackground(QPainter& canvas)
{
    canvas.fillRect(FBackGround->rect(), palette().color(QPalette::Button));
    canvas.setPen(Qt::black);
    for (TqzSQLBuildConnect* connect : FConnects) {
        // The points are worked out anew at each painting, so moving or scrolling a table needs
        // nothing more than a repaint.
        connect->CalcLines();
        const auto& points = connect->Lines();
        canvas.drawPolyline(points.data(), static_cast<int>(points.size()));
        // The label sits halfway along the slanting middle piece, between the two stubs.
        const QPoint middle = (points[1] + points[2]) / 2;
        const QString label =
            ConnectLabel(connect->ConnectType(), connect->JoinType(), connect->FromOnLeft());
        const QRect box = canvas.fontMetrics().boundingRect(label);
        canvas.drawText(QRect(middle.x() - box.width() / 2 - 1, middle.y() - box.height() / 2,
                              box.width() + 2, box.height()),
                        Qt::AlignCenter, label);
    }
}

void TqzSQLDesigner::TableMouseDown(TqzSQLBuildTable* table, const QPoint& surfacePos)
{
    // A statement edited by hand is read back first; until then the tables stay disabled.
    CheckTablesEnabled();
    if (!table->isEnabled())
        return;
    table->raise();
    // Taking the focus can run FocusChanged and with it SQLToDesign. The table is therefore looked
    // up again before it is selected, in case the design has been rebuilt.
    setFocus(Qt::MouseFocusReason);
    if (!FTables.contains(table))
        return;
    FState = dsMoving;
    SetSelected(table);
    FDragStartPos = surfacePos;
}

void TqzSQLDesigner::SurfaceMouseMove(const QPoint& surfacePos)
{
    if (FState == dsMoving && FSelected) {
        // Moves the box by the distance since the last event and then takes the new position as
        // the start. From (100, 100) to (110, 95) a box at (40, 40) goes to (50, 35). Neither
        // coordinate goes below zero, which keeps the box from leaving at the top or left.
        FSelected->move(std::max(0, surfacePos.x() + FSelected->x() - FDragStartPos.x()),
                        std::max(0, surfacePos.y() + FSelected->y() - FDragStartPos.y()));
        FDragStartPos = surfacePos;
        if (!FConnects.isEmpty())
            FBackGround->update();
        return;
    }
    for (TqzSQLBuildConnect* connect : FConnects)
        if (connect->HitTest(surfacePos)) {
            FBackGround->setCursor(Qt::PointingHandCursor);
            return;
        }
    FBackGround->unsetCursor();
}

void TqzSQLDesigner::SurfaceMouseUp()
{
    FState = dsNormal;
}

void TqzSQLDesigner::AliasChanged(const QString& oldAlias, const QString& newAlias)
{
    // While the designer is changing the design itself, a new alias must not be carried into the
    // grid or the statement.
    if (FSQLDesign || !FGrid)
        return;
    for (int row = 1; row < FGrid->RowCount(); ++row)
        for (int col : {SQLBuildCol::Expr, SQLBuildCol::Condition}) {
            QString text = FGrid->Cells(col, row);
            text.replace(oldAlias + QLatin1Char('.'), newAlias + QLatin1Char('.'), Qt::CaseInsensitive);
            FGrid->SetCells(col, row, text);
        }
    DesignToSQL();
}

void TqzSQLDesigner::AddGridEntries(TListBoxEx* list, bool fromDrag)
{
    TqzSQLBuildTable* table = TableOfList(list);
    if (FSQLDesign || !FGrid || !table)
        return;
    EnsureLastEmptyRow();
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        if (!item->isSelected())
            continue;
        // The last row is the empty one and takes the entry, and the grid then grows by one. With
        // two rows the first entry goes to row 1 and the count becomes 3, so the next one goes to
        // row 2.
        const int row = FGrid->RowCount() - 1;
        const QString name = item->text();
        FGrid->SetCells(SQLBuildCol::Expr, row,
                        table->GetRefName() + (name == kAllColumns ? name : QuoteIdentifier(name)));
        const QList<int> emptied =
            fromDrag ? QList<int>{SQLBuildCol::Alias, SQLBuildCol::Sort, SQLBuildCol::SortOrder,
                                  SQLBuildCol::Group, SQLBuildCol::Condition}
                     : QList<int>{SQLBuildCol::Alias, SQLBuildCol::SortOrder, SQLBuildCol::Condition};
        for (int col : emptied)
            FGrid->SetCells(col, row, QString());
        FGrid->SetCells(SQLBuildCol::Output, row, IsCreatedKind(FSQLType) ? QStringLiteral("1") : QString());
        FGrid->SetRowCount(row + 2);
    }
    DesignToSQL();
}

void TqzSQLDesigner::CreateConnectByDrop(TListBoxEx* source, TListBoxEx* target, const QString& targetColumn)
{
    TqzSQLBuildTable* from = TableOfList(source);
    TqzSQLBuildTable* to = TableOfList(target);
    // A line needs two different boxes, so joining a table with itself takes a second box for it.
    // The dragged column is the source list's current item, which may be missing.
    if (!from || !to || from == to || !source->currentItem())
        return;
    new TqzSQLBuildConnect(this, from, to, source->currentItem()->text(), targetColumn);
    RepaintBackground();
    DesignToSQL();
}

void TqzSQLDesigner::CheckTablesEnabled()
{
    if (!FSQLText)
        return;
    // The boxes can be used only while the memo still holds the remembered text. A box that has
    // the focus is left alone, since disabling it would take the focus away, and the last
    // condition avoids setting a state that is already there.
    const bool same = FSQLText->Text() == FSaveSQL;
    const QWidget* focus = QApplication::focusWidget();
    for (TqzSQLBuildTable* table : FTables)
        if (focus != table && !table->isAncestorOf(focus) && table->isEnabled() != same)
            table->setEnabled(same);
}

bool TqzSQLDesigner::event(QEvent* event)
{
    // Checking on the designer's own events lets the boxes follow an edit in the memo without a
    // signal from it.
    if (!FDestroying && event->type() != QEvent::DeferredDelete)
        CheckTablesEnabled();
    return QScrollArea::event(event);
}

bool TqzSQLDesigner::eventFilter(QObject* watched, QEvent* event)
{
    if (FDestroying)
        return QScrollArea::eventFilter(watched, event);
    if (watched == FBackGround || watched == viewport()) {
        CheckTablesEnabled();
        // Events come from the surface and from the viewport, whose origins differ once the area
        // is scrolled. Going through global coordinates gives surface positions for both.
        const auto surfacePos = [this](QMouseEvent* mouse) {
            return FBackGround->mapFromGlobal(mouse->globalPosition().toPoint());
        };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            setFocus(Qt::MouseFocusReason);
            return false;
        case QEvent::MouseMove:
            SurfaceMouseMove(surfacePos(static_cast<QMouseEvent*>(event)));
            return false;
        case QEvent::MouseButtonRelease:
            SurfaceMouseUp();
            return false;
        case QEvent::MouseButtonDblClick:
            if (OnConnectDblClick) {
                const QPoint pos = surfacePos(static_cast<QMouseEvent*>(event));
                // The first line under the pointer wins, and returning true ends the handling of
                // the double click there.
                for (TqzSQLBuildConnect* connect : FConnects)
                    if (connect->HitTest(pos)) {
                        OnConnectDblClick(this, connect);
                        return true;
                    }
            }
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            if (watched != FBackGround)
                return false;
            // The cast also holds for DragEnter, as Qt derives that event from the move event.
            // Without an OnDragOver handler the drag is refused.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            bool accept = false;
            if (OnDragOver)
                OnDragOver(drag, accept);
            if (accept)
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop:
            if (watched != FBackGround)
                return false;
            if (OnDragDrop)
                OnDragDrop(static_cast<QDropEvent*>(event));
            return true;
        default:
            return false;
        }
    }
    if (FGrid && watched == FGrid->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Columns can be dropped on the grid only from a list with a selection, because
            // AddGridEntries copies the selected items. The same test is made again for the drop.
            const TListBoxEx* list = TListBoxEx::ColumnDragSource(drag->mimeData(), this);
            if (list && !list->selectedItems().isEmpty())
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            TListBoxEx* list = TListBoxEx::ColumnDragSource(drop->mimeData(), this);
            if (list && !list->selectedItems().isEmpty()) {
                drop->acceptProposedAction();
                AddGridEntries(list, true);
            }
            return true;
        }
        default:
            return false;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

// ---- the grid

bool TqzSQLDesigner::CellAvailable(int col) const
{
    // Decides which columns mean something for the statement kind; drawing and editing both ask
    // here. The comparisons rely on the expression and alias columns having the lowest numbers. An
    // insert thus uses expression and value, and an update adds the condition.
    switch (FSQLType) {
    case sqltNone:
        return col == SQLBuildCol::Expr;
    case sqltSelect:
    case sqltCreateView:
        return true;
    case sqltInsert:
        return col <= SQLBuildCol::Alias;
    case sqltUpdate:
        return col <= SQLBuildCol::Alias || col == SQLBuildCol::Condition;
    case sqltDelete:
        return col == SQLBuildCol::Expr || col == SQLBuildCol::Condition;
    }
    return false;
}

void TqzSQLDesigner::GridSelectCell(int col, int, bool&)
{
    if (!FGrid)
        return;
    // Editing is switched per cell as the selection moves, while the selection itself is not
    // refused. The output column is a check box and needs no text editor.
    const bool editing = CellAvailable(col) && col != SQLBuildCol::Output;
    FGrid->SetOptions(editing ? FGrid->Options() | goEditing : FGrid->Options() & ~goEditing);
}

void TqzSQLDesigner::GridDrawCell(int col, int row, const QRect& rect, QPainter* painter)
{
    // Columns in use keep the grid's own drawing; the others are painted over in the button colour
    // with their content still readable.
    if (CellAvailable(col) || !FGrid)
        return;
    painter->fillRect(rect, palette().color(QPalette::Button));
    if (col == SQLBuildCol::Output) {
        FGrid->DrawCheck(painter, col, row, rect, false);
        return;
    }
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, FGrid->Cells(col, row));
}

void TqzSQLDesigner::GridSetEditText(int col, int row)
{
    // Cells filled by the designer itself, and calls without a real change, must not write the
    // statement again.
    if (FSQLDesign || !FGrid || !FGrid->IsChanged())
        return;
    // Sort direction and sort order belong together, so emptying one empties the other.
    if (col == SQLBuildCol::Sort && FGrid->Cells(col, row).isEmpty())
        FGrid->SetCells(SQLBuildCol::SortOrder, row, QString());
    if (col == SQLBuildCol::SortOrder && FGrid->Cells(col, row).isEmpty())
        FGrid->SetCells(SQLBuildCol::Sort, row, QString());
    // Typing in the last row adds a new empty one: with two rows an entry in row 1 makes the count
    // 3. In a query the row is also ticked for output, unless the output cell is the one being
    // edited.
    if (row == FGrid->RowCount() - 1 && (!FGrid->Cells(SQLBuildCol::Expr, row).isEmpty() ||
                                         !FGrid->Cells(SQLBuildCol::Alias, row).isEmpty())) {
        FGrid->SetRowCount(FGrid->RowCount() + 1);
        if (col != SQLBuildCol::Output && IsCreatedKind(FSQLType))
            FGrid->SetCells(SQLBuildCol::Output, row, QStringLiteral("1"));
    }
    DesignToSQL();
    // Comes last so that the cells changed above count as saved too.
    FGrid->Save();
}

void TqzSQLDesigner::EnsureLastEmptyRow()
{
    if (!FGrid)
        return;
    // Leaves at least a heading and one data row, and adds a row when any cell of the last one is
    // filled. AddGridEntries relies on this, as it writes into the last row.
    if (FGrid->RowCount() < 2)
        FGrid->SetRowCount(2);
    const int last = FGrid->RowCount() - 1;
    for (int col = 0; col < SQLBuildCol::Count; ++col)
        if (!FGrid->Cells(col, last).isEmpty()) {
            FGrid->SetRowCount(last + 2);
            return;
        }
}

void TqzSQLDesigner::ClearGrid()
{
    if (!FGrid)
        return;
    // Cutting the grid to two rows removes the other entries, but row 1 survives and has to be
    // emptied cell by cell.
    FGrid->SetRowCount(2);
    for (int col = 0; col < SQLBuildCol::Count; ++col)
        FGrid->SetCells(col, 1, QString());
}
