/*
 * Works out index advice for a parsed SQL statement. ParseForAdvice delivers the FROM tables and
 * the words of the WHERE clause; AnalyseIndexes then lists each table's existing indexes and
 * proposes new ones from the columns found among those words. The words are split into groups at
 * each OR, and a word claimed by one table is not offered to the next, so the order of the tables
 * matters. Proposals are compared with the existing indexes, which therefore have to be collected
 * first. The remaining functions format names, column lists and the cost comparison.
 */
#include "monitor/indexadvice.h"

#include "common/qzsub.h"
#include "sqltext/qzparse.h"

#include <cmath>

// Also serves as a marker: AddExisting stores it as the only child of a table without indexes, and
// MatchingIndex recognises that child by this exact text.
QString NoIndexText()
{
    return QStringLiteral("(インデックスがありません)");
}

QString UsedText()
{
    return QStringLiteral("使用");
}

QString UnusedText()
{
    return QStringLiteral("未使用");
}

QString CreatedText()
{
    return QStringLiteral("作成済");
}

QString NotCreatedText()
{
    return QStringLiteral("未作成");
}

// Returns the name inside a leading pair of double quotes, with doubled quotes reduced to one:
// "a""b" gives a"b. Text after the closing quote is dropped; without a closing quote everything to
// the end is taken. Unquoted text comes back unchanged.
QString ExtractDQuote(const QString& s)
{
    if (!s.startsWith(QLatin1Char('"')))
        return s;
    QString result;
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (s.at(i) != QLatin1Char('"')) {
            result += s.at(i);
            continue;
        }
        if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('"')) {
            result += QLatin1Char('"');
            ++i;
            continue;
        }
        break;
    }
    return result;
}

// Brings a name to the form in which names are compared here: one trailing semicolon goes, a
// quoted name keeps its case, any other is upper-cased. So emp; becomes EMP, while "Emp"; becomes
// Emp.
QString EraseStr(const QString& s)
{
    QString text = s;
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    if (text.startsWith(QLatin1Char('"')))
        return ExtractDQuote(text);
    return text.toUpper();
}

QString QuoteDelimitedNames(const QString& s, QChar delimiter, const QString& separator)
{
    // Splitting an empty string still yields one empty piece, which would come out as a quoted
    // empty name.
    if (s.isEmpty())
        return QString();
    QStringList pieces;
    for (const QString& piece : s.split(delimiter))
        pieces << QuoteIdentifier(piece.trimmed());
    return pieces.join(separator);
}

namespace {

// The first "." outside double quotes: a dot inside a quoted name belongs to the name.
qsizetype QualifierDot(const QString& word)
{
    bool quoted = false;
    // A doubled quote inside a name flips the flag twice and so changes nothing. For "a.b".c the
    // result is 5, the dot after the closing quote.
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (word.at(i) == QLatin1Char('"'))
            quoted = !quoted;
        else if (word.at(i) == QLatin1Char('.') && !quoted)
            return i;
    }
    return -1;
}

} // namespace

// Turns each word into an entry with its OR group in IndexNo. For e.deptno, OR, sal the groups are
// 0, 1, 1: the OR itself already carries the new number. On return orCount is the highest group
// number, so there are orCount + 1 groups.
std::vector<TqzNewIndexList> BuildWhereWordList(const QStringList& words, int& orCount)
{
    std::vector<TqzNewIndexList> list;
    orCount = 0;
    for (const QString& word : words) {
        TqzNewIndexList entry;
        const qsizetype dot = QualifierDot(word);
        if (dot >= 0) {
            entry.TableName = EraseStr(word.left(dot));
            entry.ColumnName = EraseStr(word.mid(dot + 1));
        } else {
            entry.ColumnName = EraseStr(word);
        }
        if (word.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0)
            ++orCount;
        entry.IndexNo = orCount;
        list.push_back(entry);
    }
    return list;
}

// Gives one set per candidate, each starting at the next candidate and wrapping round, so every
// candidate leads once. A, B, C with limit 2 gives A B, then B C, then C A. No candidates give no
// sets; the limit has to be at least 1 for the sets to hold columns.
std::vector<QStringList> ProposalColumnSets(const QStringList& candidates, int limit)
{
    std::vector<QStringList> sets;
    const int n = static_cast<int>(candidates.size());
    const int width = std::min(limit, n);
    for (int s = 0; s < n; ++s) {
        QStringList columns;
        for (int j = 0; j < width; ++j)
            columns << candidates.at((s + j) % n);
        sets.push_back(columns);
    }
    return sets;
}

QString IndexColumnText(bool functionBased, const std::vector<TqzIndexColumn>& columns)
{
    QStringList names;
    // Plain names are joined with the same separator that AddProposals uses for its columns.
    // MatchingIndex compares such texts character by character, so the two must stay alike.
    if (!functionBased) {
        for (const TqzIndexColumn& column : columns)
            names << column.Name;
        return names.join(QStringLiteral(", "));
    }
    QString text;
    const auto append = [&text](const QString& item) {
        if (!text.isEmpty() && !text.endsWith(QLatin1Char(',')))
            text += QStringLiteral(", ");
        text += item;
    };
    // In a function-based index a SYS_NC column stands for an expression, which is shown in its
    // place; without an expression it is left out. DEPTNO followed by a descending UPPER("ENAME")
    // gives "DEPTNO", UPPER("ENAME") DESC.
    for (const TqzIndexColumn& column : columns) {
        if (!column.Name.contains(QLatin1String("SYS_NC"))) {
            append(QLatin1Char('"') + column.Name + QLatin1Char('"'));
        } else if (column.HasExpression) {
            append(column.Expression + (column.Descending ? QStringLiteral(" DESC") : QString()));
        }
    }
    return text;
}

namespace {

// Owner, table and node text of one FROM item; the owner of an unqualified name is the
// logon user as given.
struct TableName
{
    QString Owner;
    QString Table;
    QString NodeText;
    QString Target;
};

// For scott.emp the owner is SCOTT, the table EMP and the node text SCOTT.EMP; Target is the same
// name passed through QuoteIdentifier. An unqualified name gets the logon user as owner for
// dictionary lookups, but its node text and Target stay without one.
TableName SplitTableName(const QString& objectName, const QString& logonUser)
{
    TableName name;
    const qsizetype dot = QualifierDot(objectName);
    if (dot >= 0) {
        name.Owner = EraseStr(objectName.left(dot));
        name.Table = EraseStr(objectName.mid(dot + 1));
        name.NodeText = name.Owner + QLatin1Char('.') + name.Table;
        name.Target = QuoteIdentifier(name.Owner) + QLatin1Char('.') + QuoteIdentifier(name.Table);
    } else {
        name.Owner = logonUser;
        name.Table = EraseStr(objectName);
        name.NodeText = name.Table;
        name.Target = QuoteIdentifier(name.Table);
    }
    return name;
}

bool NameTaken(const TAdvTree& tree, const QString& name)
{
    for (const TAdvTableNode& table : tree)
        for (const TAdvNode& node : table.Children)
            if (node.Text == name)
                return true;
    return false;
}

// The existing index of the first table node of that object name with the same column text.
const TAdvNode* MatchingIndex(const TAdvTree& existing, const QString& objectName, const QString& columnText)
{
    // Node texts are built without the enclosing quotes and the name comes as written in the
    // statement, so quotes and case are evened out before comparing.
    const QString key = QString(objectName).remove(QLatin1Char('"')).toUpper();
    for (const TAdvTableNode& table : existing) {
        if (table.Text.toUpper() != key)
            continue;
        for (const TAdvNode& node : table.Children) {
            if (node.Text == NoIndexText() ||
                (node.Image != kAdvIndexImage && node.Image != kAdvInvisibleIndexImage))
                break;
            // Sub-item 1 holds the column text. Order counts: an index on A, B does not match a
            // proposal for B, A.
            if (node.SubItems.value(1) == columnText)
                return &node;
        }
        return nullptr;
    }
    return nullptr;
}

void AddExisting(IIndexDictionary& dictionary, const TAdviceTable& entry, const QString& logonUser,
                 const std::vector<std::pair<QString, QString>>& planIndexes, TAdviceResult& result)
{
    const TableName name = SplitTableName(entry.ObjectName, logonUser);
    // Names that are not tables get no node; DUAL among them is only noted in the result.
    if (!dictionary.IsTable(name.Owner, name.Table)) {
        if (name.Table.compare(QLatin1String("DUAL"), Qt::CaseInsensitive) == 0)
            result.Dual = true;
        return;
    }
    if (name.Owner.toUpper() == QLatin1String("SYS") && name.Table.toUpper() == QLatin1String("DUAL")) {
        result.Dual = true;
        return;
    }
    TAdvTableNode table{name.NodeText, {}, name.Target};
    const std::vector<IIndexDictionary::Index> indexes = dictionary.Indexes(name.Owner, name.Table);
    if (indexes.empty())
        table.Children.push_back({NoIndexText(), {}, kAdvIndexImage});
    for (const IIndexDictionary::Index& index : indexes) {
        bool used = false;
        // An index counts as used when the plan names both its owner and its name, since another
        // schema may have an index of the same name.
        for (const auto& [owner, indexName] : planIndexes)
            used = used || (owner == index.Owner && indexName == index.Name);
        // The order of the sub-items is fixed: kind, columns, use, owner. MatchingIndex and
        // AddProposals read the first two by position.
        table.Children.push_back(
            {index.Name,
             {index.Uniqueness + QStringLiteral(" INDEX"), index.ColumnText, used ? UsedText() : UnusedText(),
              index.Owner},
             index.Visibility == QLatin1String("INVISIBLE") ? kAdvInvisibleIndexImage : kAdvIndexImage});
    }
    result.Existing.push_back(table);
}

// Collects this table's columns for each OR group and adds one proposal per column set. Find is
// set on the shared word list, so a word taken here is skipped for later groups and later tables.
void AddProposals(IIndexDictionary& dictionary, const TAdviceTable& entry, const QString& logonUser,
                  std::vector<TqzNewIndexList>& words, int orCount, int columnLimit, TAdviceResult& result)
{
    const TableName name = SplitTableName(entry.ObjectName, EraseStr(logonUser));
    const QString alias = EraseStr(entry.Alias);
    if (!dictionary.IsTable(name.Owner, name.Table))
        return;
    for (int group = 0; group <= orCount; ++group) {
        QStringList candidates;
        for (TqzNewIndexList& word : words) {
            if (word.IndexNo != group || word.Find)
                continue;
            if (!word.TableName.isEmpty())
                word.Find = alias.isEmpty() ? word.TableName == name.Table : word.TableName == alias;
            else
                word.Find = dictionary.HasColumn(name.Owner, name.Table, word.ColumnName);
            // A column repeated within a group is still marked as found, but enters the candidates
            // once.
            if (word.Find && !word.ColumnName.trimmed().isEmpty() &&
                !candidates.contains(word.ColumnName, Qt::CaseInsensitive))
                candidates << word.ColumnName;
        }
        for (const QStringList& columns : ProposalColumnSets(candidates, columnLimit)) {
            auto table =
                std::find_if(result.Proposals.begin(), result.Proposals.end(),
                             [&name](const TAdvTableNode& node) { return node.Text == name.NodeText; });
            // The table node is created with its first proposal, so tables without candidates do
            // not appear. Appending can invalidate the iterator, hence the new one.
            if (table == result.Proposals.end()) {
                result.Proposals.push_back({name.NodeText, {}, name.Target});
                table = result.Proposals.end() - 1;
            }
            const QString stem = QStringLiteral("IDX_") + name.Table;
            QString indexName = stem;
            // Names run IDX_EMP, IDX_EMP2, IDX_EMP3: the counter is raised before its first use,
            // so no name ends in 1. Both trees are searched, across all their tables.
            for (int counter = 1;
                 NameTaken(result.Existing, indexName) || NameTaken(result.Proposals, indexName);)
                indexName = stem + QString::number(++counter);
            const QString columnText = columns.join(QStringLiteral(", "));
            TAdvNode node{indexName, {QStringLiteral("NONUNIQUE INDEX"), columnText}, kAdvIndexImage};
            // If an index on the same columns exists, the proposal takes over its name and kind.
            // The generated name is then not used up and the next column set can receive it.
            if (const TAdvNode* match = MatchingIndex(result.Existing, entry.ObjectName, columnText)) {
                node.Text = match->Text;
                node.SubItems[0] = match->SubItems.value(0);
                node.SubItems << CreatedText();
            } else {
                node.SubItems << NotCreatedText();
            }
            table->Children.push_back(node);
        }
    }
}

} // namespace

TAdviceResult AnalyseIndexes(IIndexDictionary& dictionary, const std::vector<TAdviceTable>& tables,
                             const QStringList& whereWords, const QString& logonUser, int columnLimit,
                             const std::vector<std::pair<QString, QString>>& planIndexes)
{
    TAdviceResult result;
    // All existing indexes must be in the result before the first proposal, because the proposals
    // check their names and columns against them.
    for (const TAdviceTable& entry : tables)
        AddExisting(dictionary, entry, logonUser, planIndexes, result);
    int orCount = 0;
    std::vector<TqzNewIndexList> words = BuildWhereWordList(whereWords, orCount);
    for (const TAdviceTable& entry : tables)
        AddProposals(dictionary, entry, logonUser, words, orCount, columnLimit, result);
    return result;
}

// The sign shows the change in cost: 120 before and 45 after gives -75, the reverse gives +75.
QString CostDifferenceText(qint64 before, qint64 after)
{
    const qint64 d = before - after;
    if (d >= 1)
        return QStringLiteral("-") + QString::number(d);
    if (d < 0)
        return QStringLiteral("+") + QString::number(after - before);
    return QStringLiteral(" ±0");
}

QString CostTestMessage(const QString& before, const QString& after)
{
    // Only the difference is rounded; the two costs are shown as passed in. 12.4 and 7.6 count as
    // 12 and 8 and give -4. Text that is not a number counts as 0.
    const auto whole = [](const QString& text) { return std::llround(text.trimmed().toDouble()); };
    const QString blanks(14, QLatin1Char(' '));
    const QStringList lines = {
        blanks + QStringLiteral("【テスト結果】") + blanks,
        QString(),
        QStringLiteral("[インデックス作成前]　　") + before,
        QStringLiteral("[インデックス作成後]　　") + after,
        QString(25, QLatin1Char('-')),
        QStringLiteral("[　 　 　結果      　] 　") + CostDifferenceText(whole(before), whole(after)),
        QString(),
        QStringLiteral("※単位：コスト　(実行計画より算出します。"),
        QStringLiteral("コストが少ないほど処理時間は早くなります。)"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

// Returns true only for SELECT, UPDATE and DELETE. Tables are appended to what the caller's list
// already holds, and this happens for other statement kinds too, so the result has to be checked
// before the lists are used. If nothing is left after removing the comments, the outputs stay
// untouched.
bool ParseForAdvice(QStringList lines, std::vector<TAdviceTable>& tables, QStringList& whereWords)
{
    StripSQLComments(lines, true);
    if (lines.isEmpty())
        return false;
    TqzParseList selectItems;
    TqzParseList tableList;
    TqzParseList orderItems;
    QStringList groupItems;
    QStringList havingWords;
    QString viewName;
    const TqzSQLType kind = ParseSQLStatement(
        lines.join(QStringLiteral("\r\n")), selectItems, tableList, orderItems, whereWords, groupItems,
        havingWords, QStringLiteral("この SQL を解析することは出来ません。"), viewName);
    for (int i = 0; i < tableList.Count(); ++i)
        tables.push_back({tableList.GetObjectName(i), tableList.GetAlias(i)});
    return kind == sqltSelect || kind == sqltUpdate || kind == sqltDelete;
}
