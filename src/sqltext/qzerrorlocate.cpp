#include "sqltext/qzerrorlocate.h"

#include "common/qzdbquery.h"
#include "sqltext/qzcodeassistcontext.h"
#include "sqltext/qzparse.h"

#include <algorithm>

namespace {

const QString kExistingTableSQL =
    QStringLiteral("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :TABLE_NAME");
// A view or a synonym exists as well: the statement can name it where a table stands. A name
// without an owner may also be a public synonym.
const QString kViewOrSynonymSQL =
    QStringLiteral("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :TABLE_NAME "
                   "AND OBJECT_TYPE IN ('VIEW', 'SYNONYM')");
const QString kViewOrAnySynonymSQL =
    QStringLiteral("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER IN (:OWNER, 'PUBLIC') AND OBJECT_NAME = "
                   ":TABLE_NAME AND OBJECT_TYPE IN ('VIEW', 'SYNONYM')");

// What may stand beside a name for it to count as the name itself (the SQL editor's word
// delimiters): blank, parentheses, percent sign, semicolon, full stop, comma, plus, minus,
// angle brackets, braces, square brackets, both quotes, CR, LF and TAB.
bool IsNameDelimiter(QChar c)
{
    return QStringView(u" ()%;.,+-<>{}[]\"'\r\n\t").contains(c);
}

// Upper case character by character, so that positions stay those of the row.
QString UpperKeepingPositions(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        c = c.toUpper();
    return result;
}

// The identifier of an ORA-00904 message: between the colon behind the code and the next.
QString InvalidIdentifierName(const QString& message)
{
    const qsizetype first = message.indexOf(QLatin1Char(':'));
    if (first < 0)
        return QString();
    const qsizetype second = message.indexOf(QLatin1Char(':'), first + 1);
    QString name = message.mid(first + 1, second < 0 ? -1 : second - first - 1);
    name.remove(QLatin1Char('"'));
    return name.trimmed();
}

bool TableKnown(TqzQuery& query, const QString& owner, const QString& table, bool ownerWritten)
{
    if (DictionaryHasRow(query, kExistingTableSQL, {{"OWNER", owner}, {"TABLE_NAME", table}}))
        return true;
    return DictionaryHasRow(query, ownerWritten ? kViewOrSynonymSQL : kViewOrAnySynonymSQL,
                            {{"OWNER", owner}, {"TABLE_NAME", table}});
}

// The statement's rows with the tables its parser reads; a statement it cannot take still
// gives the tables read before the failure.
struct TqzStatementTables
{
    TqzParseList Tables;
    bool ParseFailed = false;
};

void ReadStatementTables(const QStringList& rows, int firstLine, int lastLine, TqzStatementTables& result)
{
    QString text;
    for (int row = std::max(firstLine, 0); row <= lastLine && row < rows.size(); ++row)
        text += rows.at(row) + QLatin1Char('\n');
    if (text.isEmpty())
        return;
    TqzParseList selectItems, orderItems;
    QStringList whereWords, groupItems, havingWords;
    QString viewName;
    try {
        ParseSQLStatement(text, selectItems, result.Tables, orderItems, whereWords, groupItems, havingWords,
                          QString(), viewName);
    } catch (const ESQLParseError&) {
        result.ParseFailed = true;
    }
}

// Selects the first table of the statement that the dictionary does not know and that
// stands in the text; false when there is none.
bool LocateMissingTable(TqzErrorLocatorTarget& editor, TqzQuery& query, const QStringList& rows,
                        const QString& userName, int firstLine, int lastLine, const TqzParseList& tables)
{
    for (int i = 0; i < tables.Count(); ++i) {
        const QString name = tables.GetObjectName(i);
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        const QString owner = dot < 0 ? userName : ParsedNameToDictionaryName(name.left(dot));
        const QString table = ParsedNameToDictionaryName(dot < 0 ? name : name.mid(dot + 1));
        if (TableKnown(query, owner, table, dot >= 0))
            continue;
        const QString written = UpperKeepingPositions(name);
        const int offset = FindSQLErrorName(rows, firstLine, lastLine, written);
        if (offset >= 0) {
            editor.Select(offset, int(written.size()));
            return true;
        }
    }
    return false;
}

} // namespace

int FindSQLErrorName(const QStringList& rows, int firstLine, int lastLine, const QString& name)
{
    if (name.isEmpty())
        return -1;
    int offset = 0;
    for (int row = 0; row < rows.size(); offset += int(rows.at(row).size()) + 2, ++row) {
        if (row < firstLine || row > lastLine)
            continue;
        const QString text = UpperKeepingPositions(rows.at(row));
        for (qsizetype q = text.indexOf(name); q >= 0; q = text.indexOf(name, q + 1)) {
            const qsizetype end = q + name.size();
            if ((q == 0 || IsNameDelimiter(text.at(q - 1))) &&
                (end == text.size() || IsNameDelimiter(text.at(end))))
                return offset + int(q);
        }
    }
    return -1;
}

void LocateSQLError(TqzErrorLocatorTarget& editor, TqzQuery* query, const QString& userName, int firstLine,
                    int lastLine, const QString& errorMessage)
{
    const QStringList rows = editor.Rows();
    if (errorMessage.contains(QLatin1String("ORA-00904"))) {
        const QString name = InvalidIdentifierName(errorMessage);
        const int offset = FindSQLErrorName(rows, firstLine, lastLine, name);
        if (offset >= 0)
            editor.Select(offset, int(name.size()));
        else
            editor.SelectRows(firstLine, lastLine);
        return;
    }
    if (errorMessage.contains(QLatin1String("ORA-00942"))) {
        TqzStatementTables statement;
        ReadStatementTables(rows, firstLine, lastLine, statement);
        if (statement.ParseFailed)
            editor.SelectRows(firstLine, lastLine);
        LocateMissingTable(editor, *query, rows, userName, firstLine, lastLine, statement.Tables);
        return;
    }
    if (!editor.HasSelection())
        editor.SelectRows(firstLine, lastLine);
}
