// The query builder's two directions: writing the statement its design describes into the SQL
// editor, and rebuilding the design from the statement in the editor.

#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "shell/editorsettings.h"
#include "shell/qzgrid.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/qzsqlbld.h"
#include "sqlexec/qzsqlbldtable.h"
#include "sqltext/qzcodeassistcontext.h"
#include "sqltext/qzformat.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

// Handed to ParseSQLStatement as the text for a refused statement. It tells the user that this SQL
// cannot be shown in the SQL builder.
const QString kParseRefused = QStringLiteral("この SQL は、SQLビルダ上に表示する事は出来ません。");
// Ends each condition line that DesignToSQL writes. The cuts after WHERE and HAVING there remove
// exactly 5 characters, the length of this text, so the two must change together.
const QString kAnd = QStringLiteral(" AND ");
// The order matters: ConnectTypeOf uses an operator's position here as the index into its own
// table of types.
const QStringList kComparisons = {QStringLiteral("="), QStringLiteral(">"),  QStringLiteral(">="),
                                  QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("!="),
                                  QStringLiteral("<>")};

// True for the kinds written with a select list, FROM, GROUP BY and ORDER BY. The other kinds take
// their own branches in DesignToSQL.
bool IsCreatedKind(TqzSQLType kind)
{
    return kind == sqltSelect || kind == sqltCreateView;
}

// These two values of the Group column mark the clause a row belongs to. Other non-empty values
// are functions, which DesignToSQL wraps around the expression.
bool IsGroupOrHaving(const QString& grouping)
{
    return grouping == kGroupBy || grouping == kHaving;
}

// Drops the separator after the last entry of a list of lines that each end with one.
void CutLast(QStringList& lines, qsizetype first, int length)
{
    // Without this check an empty list of entries would lose characters from the line before it,
    // such as the keyword that opens the clause.
    if (lines.size() > first)
        lines.last().chop(length);
}

QString OneLine(const QString& text)
{
    // Makes a condition fit a single grid cell. The CR LF pair has to be replaced first, otherwise
    // it would become two spaces instead of one.
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result.trimmed();
}

// The operator must be one of kComparisons, because indexOf gives -1 for anything else and the
// index is not checked. ReadWhere tests this before it calls. Both "!=" and "<>" give ctNE.
TqzSQLBuildConnectType ConnectTypeOf(const QString& op)
{
    static const TqzSQLBuildConnectType types[] = {ctEQ, ctGT, ctGE, ctLT, ctLE, ctNE, ctNE};
    return types[kComparisons.indexOf(op)];
}

// Sets a flag for the duration of a scope and shows the hourglass meanwhile.
class TDesignBracket
{
public:
    explicit TDesignBracket(TqzSQLDesigner& designer)
        : m_designer(designer)
    {
        m_designer.SetSQLDesign(true);
    }
    // The flag is set to false, not back to an earlier value, so brackets must not be nested. Both
    // directions return early while FSQLDesign is set, before they create one.
    ~TDesignBracket() { m_designer.SetSQLDesign(false); }
    TDesignBracket(const TDesignBracket&) = delete;
    TDesignBracket& operator=(const TDesignBracket&) = delete;

private:
    TqzSQLDesigner& m_designer;
    TqzSqlWaitCursor m_cursor;
};

} // namespace

// Collects the statement line by line from the tables, the connections and the grid rows, formats
// it and replaces the editor's text with it. Entries are written with a trailing separator and the
// last one is cut afterwards. Row 0 of the grid is not read. The grid is also written to: the sort
// numbers are renewed along the way.
void TqzSQLDesigner::DesignToSQL()
{
    if (FSQLDesign || !FDatabase || !FGrid || !FSQLText)
        return;
    TDesignBracket bracket(*this);
    // The snapshot follows whatever happens below, a formatter error included.
    struct TSnapshot
    {
        TqzStringGrid* grid;
        // Declared after the bracket and so destroyed before it: the grid is saved while the
        // design flag is still set.
        ~TSnapshot() { grid->Save(); }
    } snapshot{FGrid};

    TqzStringGrid& grid = *FGrid;
    const auto cell = [&grid](int col, int row) { return grid.Cells(col, row); };
    const int rows = grid.RowCount();
    const bool created = IsCreatedKind(FSQLType);
    QStringList lines;

    if (FSQLType == sqltCreateView)
        lines << QStringLiteral("CREATE VIEW ") + FViewName + QStringLiteral(" AS");
    if (created) {
        if (!FTables.isEmpty())
            lines << QStringLiteral("SELECT");
        // Marks where the select items begin, so that CutLast can tell an empty list from a filled
        // one.
        const qsizetype first = lines.size();
        for (int row = 1; row < rows; ++row) {
            // A row enters the select list only if its Output box is ticked and it has an
            // expression or an alias. Rows kept just for a condition or a sort have no tick and
            // are passed over.
            if ((cell(SQLBuildCol::Expr, row).isEmpty() && cell(SQLBuildCol::Alias, row).isEmpty()) ||
                !grid.GetChecked(SQLBuildCol::Output, row))
                continue;
            if (lines.isEmpty())
                lines << QStringLiteral("SELECT");
            QString item = cell(SQLBuildCol::Expr, row);
            const QString grouping = cell(SQLBuildCol::Group, row);
            // With SAL as expression, SUM as grouping and TOTAL as alias, the line becomes "
            // SUM(SAL) TOTAL,". Group By and Having are not functions, so such a row keeps its
            // plain expression.
            if (!grouping.isEmpty() && !IsGroupOrHaving(grouping))
                item = grouping + QLatin1Char('(') + item + QLatin1Char(')');
            if (!cell(SQLBuildCol::Alias, row).isEmpty())
                item += QLatin1Char(' ') + cell(SQLBuildCol::Alias, row);
            lines << QStringLiteral("  ") + item + QLatin1Char(',');
        }
        CutLast(lines, first, 1);
        if (!FTables.isEmpty()) {
            lines << QStringLiteral("FROM");
            for (const TqzSQLBuildTable* table : FTables)
                lines << QStringLiteral("  ") + table->TableClause() + QLatin1Char(',');
            // Starting from 0 is enough here, since at least one table line has just been added.
            CutLast(lines, 0, 1);
        }
    } else if (FSQLType == sqltInsert) {
        // Only the first table of the design is used for INSERT, and likewise for UPDATE and
        // DELETE below.
        if (!FTables.isEmpty())
            lines << QStringLiteral("INSERT INTO ") + FTables.first()->TableClause();
        QStringList columns;
        QStringList values;
        // For INSERT the Expr column holds the column name and the Alias column its value. A row
        // without a value is left out of both lists, which keeps them the same length and in the
        // same order.
        for (int row = 1; row < rows; ++row)
            if (!cell(SQLBuildCol::Alias, row).isEmpty()) {
                columns << cell(SQLBuildCol::Expr, row);
                values << cell(SQLBuildCol::Alias, row);
            }
        if (!columns.isEmpty())
            lines << QStringLiteral("  (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (!values.isEmpty())
            lines << QStringLiteral("  VALUES(") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    } else if (FSQLType == sqltUpdate) {
        if (!FTables.isEmpty())
            lines << QStringLiteral("UPDATE ") + FTables.first()->TableClause() + QStringLiteral(" SET");
        const qsizetype first = lines.size();
        // As with INSERT, Alias holds the new value. A row needs both the column and the value to
        // become an assignment.
        for (int row = 1; row < rows; ++row)
            if (!cell(SQLBuildCol::Expr, row).isEmpty() && !cell(SQLBuildCol::Alias, row).isEmpty())
                lines << QStringLiteral("  ") + cell(SQLBuildCol::Expr, row) + QStringLiteral(" = ") +
                             cell(SQLBuildCol::Alias, row) + QLatin1Char(',');
        CutLast(lines, first, 1);
    } else if (FSQLType == sqltDelete) {
        if (!FTables.isEmpty())
            lines << QStringLiteral("DELETE FROM ") + FTables.first()->TableClause();
    }

    if (FSQLType != sqltInsert && FSQLType != sqltNone) {
        bool where = false;
        const qsizetype first = lines.size();
        if (!FConnects.isEmpty()) {
            lines << QStringLiteral("WHERE");
            where = true;
            // Joins come before the grid's conditions. The "(+)" follows the from column for
            // jtRightOuter and the to column for jtLeftOuter; ReadWhere maps the marks back the
            // same way, so a join keeps its direction when it is read again.
            for (const TqzSQLBuildConnect* connect : FConnects)
                lines << QStringLiteral("  ") + connect->FromTable()->GetRefName() +
                             QuoteIdentifier(connect->FromColumn()) +
                             (connect->JoinType() == jtRightOuter ? QStringLiteral("(+)") : QString()) +
                             ConnectOperator(connect->ConnectType()) + connect->ToTable()->GetRefName() +
                             QuoteIdentifier(connect->ToColumn()) +
                             (connect->JoinType() == jtLeftOuter ? QStringLiteral("(+)") : QString()) + kAnd;
        }
        for (int row = 1; row < rows; ++row) {
            // Conditions on Group By and Having rows are left for the HAVING part below.
            if (cell(SQLBuildCol::Condition, row).isEmpty() || IsGroupOrHaving(cell(SQLBuildCol::Group, row)))
                continue;
            // The keyword is written once, by the first join or the first condition. It is always
            // followed by at least one line, so the cut below never hits the keyword itself.
            if (!where)
                lines << QStringLiteral("WHERE");
            where = true;
            lines << QStringLiteral("  ") + cell(SQLBuildCol::Expr, row) + QLatin1Char(' ') +
                         cell(SQLBuildCol::Condition, row) + kAnd;
        }
        CutLast(lines, first, 5);
    }
    if (created) {
        QStringList groups;
        for (int row = 1; row < rows; ++row)
            if (cell(SQLBuildCol::Group, row) == kGroupBy && !cell(SQLBuildCol::Expr, row).isEmpty())
                groups << cell(SQLBuildCol::Expr, row);
        if (!groups.isEmpty())
            lines << QStringLiteral("GROUP BY ") + groups.join(QLatin1Char(','));
    }
    if (FSQLType != sqltInsert && FSQLType != sqltNone) {
        const qsizetype first = lines.size();
        for (int row = 1; row < rows; ++row) {
            if (cell(SQLBuildCol::Condition, row).isEmpty() ||
                !IsGroupOrHaving(cell(SQLBuildCol::Group, row)))
                continue;
            // No line has been added since first was taken, so this is the first HAVING condition
            // and the keyword goes in front of it.
            if (lines.size() == first)
                lines << QStringLiteral("HAVING");
            lines << QStringLiteral("  ") + cell(SQLBuildCol::Expr, row) + QLatin1Char(' ') +
                         cell(SQLBuildCol::Condition, row) + kAnd;
        }
        CutLast(lines, first, 5);
    }
    if (created) {
        // Pairs of sort key and grid row. The keys are compared as text, hence the padding with
        // zeros: "2" becomes 00002 and "10" becomes 00010, which puts 2 before 10.
        QList<std::pair<QString, int>> keyed;
        for (int row = 1; row < rows; ++row) {
            if ((cell(SQLBuildCol::Expr, row).isEmpty() && cell(SQLBuildCol::Alias, row).isEmpty()) ||
                (cell(SQLBuildCol::Sort, row).isEmpty() && cell(SQLBuildCol::SortOrder, row).isEmpty()))
                continue;
            QString digits;
            for (const QChar c : cell(SQLBuildCol::SortOrder, row).trimmed())
                if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                    digits += c;
            // Leading zeros go, so that the key is the number written with five digits at least.
            while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
                digits.remove(0, 1);
            // A row with a direction but no number gets 99999 and so follows the rows with small
            // numbers. A row whose order cell holds no digit and that has no direction is not
            // sorted by at all.
            if (!digits.isEmpty() || !cell(SQLBuildCol::Sort, row).isEmpty())
                keyed.append({(digits.isEmpty() ? QStringLiteral("99999") : digits)
                                  .rightJustified(5, QLatin1Char('0')),
                              row});
            // The typed number is dropped for every row examined, and the rows that really take
            // part get a new one below.
            grid.SetCells(SQLBuildCol::SortOrder, row, QString());
        }
        // The sort must be stable so that rows with equal keys, such as several without a number,
        // stay in grid order.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList items;
        for (qsizetype i = 0; i < keyed.size(); ++i) {
            const int row = keyed.at(i).second;
            // Sorting goes by the alias where there is one, otherwise by the expression.
            QString item = cell(SQLBuildCol::Alias, row).isEmpty() ? cell(SQLBuildCol::Expr, row)
                                                                   : cell(SQLBuildCol::Alias, row);
            if (cell(SQLBuildCol::Sort, row) == kSortDescending)
                item += QStringLiteral(" DESC");
            // A number without a direction counts as ascending, and the grid is made to show it.
            if (cell(SQLBuildCol::Sort, row).isEmpty())
                grid.SetCells(SQLBuildCol::Sort, row, kSortAscending);
            // Numbers are given afresh from 1 without gaps. Three rows holding 3, nothing but a
            // direction, and 1 end up as 2, 3 and 1.
            grid.SetCells(SQLBuildCol::SortOrder, row, QString::number(i + 1));
            items << item;
        }
        if (!items.isEmpty())
            lines << QStringLiteral("ORDER BY ") + items.join(QLatin1Char(','));
    }

    // The formatting comes before any change to the editor, so if it throws, the editor's text and
    // FSaveSQL stay as they were.
    const QString text = FormatSQL(lines.join(QStringLiteral("\r\n")), FormatOption);
    TqzMemo& editor = *FSQLText;
    editor.Lines()->SetText(text);
    if (!editor.Text().isEmpty() && !editor.Modified())
        editor.SetModified(true);
    editor.SetRowCol(0, 0);
    // Read back from the editor instead of taken from the formatted string, because SQLToDesign
    // compares the editor's own text with it to see whether anything was edited since.
    FSaveSQL = editor.Text();
    CheckTablesEnabled();
}

// Looks through the whole Alias column before the Expr column, so an alias wins over an equal
// expression in an earlier row. Case is ignored and empty cells never match. Gives -1 if there is
// no such row.
int TqzSQLDesigner::FindRow(const QString& item) const
{
    for (int col : {SQLBuildCol::Alias, SQLBuildCol::Expr})
        for (int row = 1; row < FGrid->RowCount(); ++row)
            if (!FGrid->Cells(col, row).isEmpty() &&
                FGrid->Cells(col, row).compare(item, Qt::CaseInsensitive) == 0)
                return row;
    return -1;
}

// Hands out the spare row at the bottom of the grid and adds a new one below it. With 5 rows it
// returns row 4 and leaves 6 rows. Callers fill the returned row and rely on it being blank
// before.
int TqzSQLDesigner::TakeLastRow()
{
    const int row = FGrid->RowCount() - 1;
    FGrid->SetRowCount(row + 2);
    return row;
}

// Splits the operand at its first dot into table alias and column, and gives the table that has
// this column. Without a dot every table is tried. If several match, the last one in FTables is
// taken. Null means that the operand is not a known column, as with a literal; column is filled in
// either case.
TqzSQLBuildTable* TqzSQLDesigner::FindOperandTable(const QString& operand, QString& column) const
{
    const qsizetype dot = operand.indexOf(QLatin1Char('.'));
    const QString alias = UnquoteIdentifier(TrimWhiteSpace(dot >= 0 ? operand.left(dot) : QString()));
    column = UnquoteIdentifier(TrimWhiteSpace(dot >= 0 ? operand.mid(dot + 1) : operand));
    TqzSQLBuildTable* found = nullptr;
    for (TqzSQLBuildTable* table : FTables)
        if ((alias.isEmpty() || table->Alias().compare(alias, Qt::CaseInsensitive) == 0) &&
            table->HasColumn(column))
            found = table;
    return found;
}

// Stores one condition in the grid, either on an existing row for the same expression or on a new
// row. ReadWhere and ReadHaving both end here, and having says which clause the condition came
// from.
void TqzSQLDesigner::PutCondition(const QString& left, const QString& op, const QString& right, bool having)
{
    QString leftOperand = left;
    QString oper = op;
    QString rightPart = right;
    // An operator not listed here cannot be split into expression and condition, so the whole text
    // is kept together. "STATUS", "NOT", "IN (1,2)" becomes "STATUS NOT IN (1,2)" with an empty
    // operator, and usually ends up in the Condition cell of a new row.
    if (!kComparisons.contains(oper.toUpper()) &&
        !QStringList{QStringLiteral("IS"), QStringLiteral("IN"), QStringLiteral("LIKE"),
                     QStringLiteral("BETWEEN")}
             .contains(oper.toUpper())) {
        leftOperand = (leftOperand + QLatin1Char(' ') + oper + QLatin1Char(' ') + rightPart).trimmed();
        oper.clear();
        rightPart.clear();
    }
    const int found = FindRow(leftOperand);
    // A row holds only one condition, so a second one on the same expression needs another row. A
    // HAVING condition also needs a row that is ungrouped or Group By: a row with a function would
    // not be written under HAVING.
    const bool fits = found >= 1 && FGrid->Cells(SQLBuildCol::Condition, found).isEmpty() &&
                      (!having || FGrid->Cells(SQLBuildCol::Group, found).isEmpty() ||
                       FGrid->Cells(SQLBuildCol::Group, found) == kGroupBy);
    if (fits) {
        FGrid->SetCells(SQLBuildCol::Condition, found, OneLine(oper + QLatin1Char(' ') + rightPart));
        // Marks an ungrouped row so that DesignToSQL writes its condition under HAVING. A Group By
        // row already counts as such and keeps its value.
        if (having && FGrid->Cells(SQLBuildCol::Group, found).isEmpty())
            FGrid->SetCells(SQLBuildCol::Group, found, kHaving);
        return;
    }
    const int row = TakeLastRow();
    if (!leftOperand.isEmpty() && !oper.isEmpty() && !rightPart.isEmpty()) {
        FGrid->SetCells(SQLBuildCol::Expr, row, OneLine(leftOperand));
        FGrid->SetCells(SQLBuildCol::Condition, row, OneLine(oper + QLatin1Char(' ') + rightPart));
    } else {
        // With no separate operator the whole text goes into Condition and Expr stays empty.
        // DesignToSQL joins the two cells again, so the condition comes back complete.
        FGrid->SetCells(SQLBuildCol::Condition, row,
                        OneLine(leftOperand + QLatin1Char(' ') + oper + QLatin1Char(' ') + rightPart));
    }
    FGrid->SetCells(SQLBuildCol::Group, row, having ? kHaving : QString());
    // Left unticked, since the row exists only for its condition and must not appear in the select
    // list.
    FGrid->SetCells(SQLBuildCol::Output, row, QString());
}

// Gathers the words into left operand, operator and right part until an AND closes the condition.
// A comparison between columns of two known tables becomes a connection on the design surface;
// anything else goes to the grid through PutCondition.
void TqzSQLDesigner::ReadWhere(const QStringList& words)
{
    QString left;
    QString op;
    QString right;
    bool leftOuter = false;
    bool rightOuter = false;
    bool between = false;
    const auto finish = [&] {
        if (left.isEmpty() && op.isEmpty() && right.isEmpty())
            return;
        QString leftColumn;
        QString rightColumn;
        TqzSQLBuildTable* leftTable = FindOperandTable(left, leftColumn);
        TqzSQLBuildTable* rightTable = right.isEmpty() ? nullptr : FindOperandTable(right, rightColumn);
        // For "E.DEPTNO = D.DEPTNO (+)" both sides name a table, the operator is a comparison and
        // rightOuter is set, so a connection of type jtLeftOuter results. "E.DEPTNO = 10" finds no
        // table on the right and becomes a grid condition.
        if (leftTable && rightTable && kComparisons.contains(op)) {
            auto* connect = new TqzSQLBuildConnect(this, leftTable, rightTable, leftColumn, rightColumn);
            connect->SetConnectType(ConnectTypeOf(op));
            if (leftOuter)
                connect->SetJoinType(jtRightOuter);
            else if (rightOuter)
                connect->SetJoinType(jtLeftOuter);
        } else {
            PutCondition(left, op, right, false);
        }
        left.clear();
        op.clear();
        right.clear();
        leftOuter = rightOuter = between = false;
    };
    // The extra AND at the end closes the last condition, which has no AND of its own.
    for (const QString& word : words + QStringList{QStringLiteral("AND")}) {
        if (word.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0 && !between) {
            finish();
            continue;
        }
        // Reached with AND only inside a BETWEEN. That AND belongs to the condition: "SAL BETWEEN
        // 1 AND 5" gives the right part "1 AND 5", and the next AND closes the condition again.
        const bool isBetweenAnd = word.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0;
        if (word.compare(QLatin1String("BETWEEN"), Qt::CaseInsensitive) == 0)
            between = true;
        else if (isBetweenAnd)
            between = false;
        // A left operand ending in a dot is not finished yet, so the column name that follows is
        // joined to it.
        if (left.isEmpty() || left.endsWith(QLatin1Char('.'))) {
            left += word;
        } else if (op.isEmpty()) {
            if (word == QLatin1String("(+)"))
                leftOuter = true;
            else
                op = word;
        } else if (word == QLatin1String("(+)") && !right.isEmpty()) {
            rightOuter = true;
        } else {
            right += (right.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
    }
}

// Splits the words the same way as ReadWhere, with the closing AND added and the AND of a BETWEEN
// kept. There are no joins here, so each condition goes straight to PutCondition.
void TqzSQLDesigner::ReadHaving(const QStringList& words)
{
    QString left;
    QString op;
    QString right;
    bool between = false;
    for (const QString& word : words + QStringList{QStringLiteral("AND")}) {
        const bool isAnd = word.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0;
        if (isAnd && !between) {
            if (!left.isEmpty() || !op.isEmpty() || !right.isEmpty())
                PutCondition(left, op, right, true);
            left.clear();
            op.clear();
            right.clear();
            continue;
        }
        if (word.compare(QLatin1String("BETWEEN"), Qt::CaseInsensitive) == 0)
            between = true;
        else if (isAnd)
            between = false;
        if (left.isEmpty())
            left = word;
        else if (op.isEmpty())
            op = word;
        else
            right += (right.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
}

// Clears the design and builds it again in steps that depend on each other: tables, select rows,
// groups, conditions, sorting. The later steps look up the tables and rows made by the earlier
// ones.
void TqzSQLDesigner::SQLToDesign()
{
    if (FSQLDesign || !FDatabase || !FGrid || !FSQLText)
        return;
    // The text is what was last written or read, so the design still matches it and is left alone.
    if (FSQLText->Text() == FSaveSQL)
        return;
    struct TFinish
    {
        TqzSQLDesigner& designer;
        ~TFinish()
        {
            // A refused statement is not read again until it is edited.
            designer.FSaveSQL = designer.FSQLText ? designer.FSQLText->Text() : QString();
            if (designer.FGrid)
                designer.FGrid->Save();
            designer.CheckTablesEnabled();
        }
    } finish{*this};
    // Declared after finish, so the design flag is cleared and the hourglass gone before finish
    // records the text and saves the grid.
    TDesignBracket bracket(*this);

    Clear();
    ClearGrid();
    QStringList lines = FSQLText->Text().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    StripSQLComments(lines, true);
    // Nothing is left besides comments: the design stays empty, and finish still records the text
    // as read.
    if (lines.isEmpty())
        return;
    QString text = lines.join(QLatin1Char('\n'));
    // The full-width space used in Japanese text becomes a plain one before the statement is
    // parsed.
    text.replace(QChar(0x3000), QLatin1Char(' '));
    // Keeps the name of an earlier view from staying behind when the parser sets none.
    FViewName.clear();

    TqzParseList selectItems;
    TqzParseList tables;
    TqzParseList orderItems;
    QStringList whereWords;
    QStringList groupItems;
    QStringList havingWords;
    TqzSQLType kind = sqltNone;
    try {
        kind = ParseSQLStatement(text, selectItems, tables, orderItems, whereWords, groupItems, havingWords,
                                 kParseRefused, FViewName);
    } catch (const ESQLParseError& error) {
        Clear();
        ClearGrid();
        ShowMessageBox(error.message(), MB_OK | MB_ICONWARNING);
        return;
    }
    SetSQLType(kind);
    try {
        for (int i = 0; i < tables.Count(); ++i) {
            // An unquoted name stands for its upper-case dictionary name, as Oracle reads it;
            // looked up as typed, a lower-case name would find no columns.
            const QString name = tables.GetObjectName(i);
            AddTable(name.startsWith(QLatin1Char('"')) || name.startsWith(QLatin1Char('('))
                         ? UnquoteIdentifier(name)
                         : name.toUpper(),
                     tables.GetAlias(i));
        }
    } catch (...) {
        // A failure halfway must not leave a design with only some of the tables, so it is emptied
        // before the error goes on to the caller.
        Clear();
        ClearGrid();
        throw;
    }

    const bool created = IsCreatedKind(kind);
    for (int i = 0; i < selectItems.Count(); ++i) {
        const int row = TakeLastRow();
        QString item = selectItems.GetObjectName(i);
        QString grouping;
        const QString upper = item.toUpper();
        for (const QString& function : FPickGroupType) {
            if (function.isEmpty())
                continue;
            // The item is compared in upper case, so the names in FPickGroupType must be in upper
            // case to match.
            if (upper.startsWith(function + QLatin1Char('(')) && upper.endsWith(QLatin1Char(')'))) {
                // Takes the text between the parentheses, in the case it was typed. "SUM(SAL)" has
                // 8 characters and the function 3, so 3 characters from position 4 are kept: Expr
                // gets SAL and Group gets SUM.
                item = item.mid(function.size() + 1, item.size() - function.size() - 2).trimmed();
                grouping = function;
                break;
            }
        }
        FGrid->SetCells(SQLBuildCol::Expr, row, item);
        FGrid->SetCells(SQLBuildCol::Alias, row, selectItems.GetAlias(i));
        // Only a select list has ticks. For the other kinds the row holds a column and its value,
        // and DesignToSQL does not look at the tick.
        FGrid->SetCells(SQLBuildCol::Output, row, created ? QStringLiteral("1") : QString());
        FGrid->SetCells(SQLBuildCol::Group, row, grouping);
    }
    for (const QString& group : groupItems) {
        int found = -1;
        // Groups are matched against Expr alone, not the alias. A group that is not in the select
        // list gets its own row below.
        for (int row = 1; row < FGrid->RowCount(); ++row)
            if (FGrid->Cells(SQLBuildCol::Expr, row).compare(group, Qt::CaseInsensitive) == 0) {
                found = row;
                break;
            }
        if (found < 0) {
            found = TakeLastRow();
            FGrid->SetCells(SQLBuildCol::Expr, found, group);
        }
        FGrid->SetCells(SQLBuildCol::Group, found, kGroupBy);
    }
    // Must follow the steps above: joins are recognised by the tables already added, and
    // PutCondition attaches conditions to the rows already filled.
    ReadWhere(whereWords);
    ReadHaving(havingWords);
    for (int i = 0; i < orderItems.Count(); ++i) {
        const QString item = orderItems.GetObjectName(i);
        const QString direction =
            orderItems.GetAlias(i).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ? kSortDescending
                                                                                            : kSortAscending;
        // An item may be an alias or an expression. If neither is in the grid, it gets an unticked
        // row that serves only for sorting.
        int row = FindRow(item);
        if (row < 1) {
            row = TakeLastRow();
            FGrid->SetCells(SQLBuildCol::Expr, row, item);
            FGrid->SetCells(SQLBuildCol::Output, row, QString());
        }
        FGrid->SetCells(SQLBuildCol::Sort, row, direction);
        // Numbered from 1 in the order of the clause, which DesignToSQL uses to write the items in
        // the same sequence.
        FGrid->SetCells(SQLBuildCol::SortOrder, row, QString::number(i + 1));
    }
    // Leaves the bottom row blank, as the spare row that TakeLastRow hands out next.
    for (int col = 0; col < SQLBuildCol::Count; ++col)
        FGrid->SetCells(col, FGrid->RowCount() - 1, QString());
    FBackGround->update();
}
