#pragma once

// The index adviser's analysis without the window: the indexes that exist on the tables of a
// statement, marked by whether its plan uses them, and the non-unique indexes proposed from
// the columns that its WHERE and ON conditions name.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

inline constexpr int kAdvTableImage = 45;
inline constexpr int kAdvIndexImage = 46;
inline constexpr int kAdvInvisibleIndexImage = 115;

// The text of the only child of a table without an index.
QString NoIndexText();
QString UsedText();       // "使用"
QString UnusedText();     // "未使用"
QString CreatedText();    // "作成済"
QString NotCreatedText(); // "未作成"

// A name as the dictionary holds it: a trailing ";" dropped, a double-quoted name taken from
// between its quotes (a doubled quote as one), anything else in upper case.
QString EraseStr(const QString& s);
// The text between the opening double quote and the closing one; s itself when it does not
// start with a double quote.
QString ExtractDQuote(const QString& s);
// The pieces of s between the delimiters, trimmed, each through QuoteIdentifier, joined by
// the separator.
QString QuoteDelimitedNames(const QString& s, QChar delimiter, const QString& separator);

// One word of the WHERE and ON conditions.
struct TqzNewIndexList
{
    QString TableName;  // the qualifier before the first ".", normalised; empty without one
    int IndexNo = 0;    // the OR group
    QString ColumnName; // the rest, normalised
    bool Find = false;  // taken as a column of a table of the statement
};

// The words in order with their OR groups; orCount receives the number of "OR" words.
std::vector<TqzNewIndexList> BuildWhereWordList(const QStringList& words, int& orCount);

// The column lists proposed from the candidates: one per start position, taken cyclically,
// each of at most `limit` columns.
std::vector<QStringList> ProposalColumnSets(const QStringList& candidates, int limit);

// The column text of an index: plain names joined by ", "; for a function-based index the
// ordinary columns quoted and the hidden ones as their expression (" DESC" added when
// descending; left out when no expression was found).
struct TqzIndexColumn
{
    QString Name;
    bool HasExpression = false;
    QString Expression;
    bool Descending = false;
};
QString IndexColumnText(bool functionBased, const std::vector<TqzIndexColumn>& columns);

// A node of one of the two result trees.
struct TAdvNode
{
    QString Text;
    QStringList SubItems;
    int Image = kAdvIndexImage;
};
struct TAdvTableNode
{
    QString Text;
    std::vector<TAdvNode> Children;
    // The table as SQL names it (quoted where needed; with its owner when the statement named
    // one): a name holding a dot cannot be split back out of the text.
    QString Target;
};
using TAdvTree = std::vector<TAdvTableNode>;

// What the analysis reads of the dictionary.
class IIndexDictionary
{
public:
    struct Index
    {
        QString Owner;
        QString Name;
        QString Uniqueness;
        QString Type;
        QString Visibility;
        QString ColumnText;
    };
    virtual ~IIndexDictionary() = default;
    // ALL_OBJECTS holds a TABLE of that owner and name.
    virtual bool IsTable(const QString& owner, const QString& table) = 0;
    // The table's indexes by name, with their column texts.
    virtual std::vector<Index> Indexes(const QString& owner, const QString& table) = 0;
    virtual bool HasColumn(const QString& owner, const QString& table, const QString& column) = 0;
};

struct TAdviceTable
{
    QString ObjectName; // as written, possibly owner-qualified
    QString Alias;
};

struct TAdviceResult
{
    TAdvTree Existing;
    TAdvTree Proposals;
    bool Dual = false; // DUAL was named (and is not listed)
};

// Both trees for the tables of the FROM clause (in order), the condition words, the logon
// user as the connection holds it, the column limit (1 or more) and the (owner, name) pairs
// of the indexes the plan uses.
TAdviceResult AnalyseIndexes(IIndexDictionary& dictionary, const std::vector<TAdviceTable>& tables,
                             const QStringList& whereWords, const QString& logonUser, int columnLimit,
                             const std::vector<std::pair<QString, QString>>& planIndexes);

// The test's result text: "-d" when the cost fell, "+d" when it rose, " ±0" when unchanged.
QString CostDifferenceText(qint64 before, qint64 after);
// The whole message of a finished cost test.
QString CostTestMessage(const QString& before, const QString& after);

// The statement's lines (comments stripped, cut at the first ";") parsed into its FROM items
// and condition words; false when no line is left. A construct the parser cannot take
// raises ESQLParseError with "この SQL を解析することは出来ません。". True for a SELECT, UPDATE or
// DELETE, the statements the adviser analyses.
bool ParseForAdvice(QStringList lines, std::vector<TAdviceTable>& tables, QStringList& whereWords);
