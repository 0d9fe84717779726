#include "sqltext/qzcodeassistcontext.h"

#include "common/qzdbquery.h"
#include "sqltext/qzparse.h"

#include <algorithm>
#include <vector>

namespace {

enum TqzTokenPartKind { tpUser, tpTable, tpAlias, tpPackage, tpProgram, tpMember, tpPrefix };

const QString kTableSQL =
    QStringLiteral("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :TABLE_NAME ");
const QString kViewSQL =
    QStringLiteral("SELECT VIEW_NAME FROM ALL_VIEWS WHERE OWNER = :OWNER AND VIEW_NAME = :TABLE_NAME ");
const QString kUserSQL = QStringLiteral("SELECT * FROM ALL_USERS WHERE USERNAME = :USERNAME");
const QString kPackageSQL =
    QStringLiteral("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE IN ('PACKAGE', 'TYPE') AND "
                   "OWNER = :OWNER AND OBJECT_NAME = :OBJECT_NAME ");
const QString kMemberSQL = QStringLiteral(
    "SELECT OBJECT_NAME FROM ALL_ARGUMENTS WHERE OWNER = :OWNER AND PACKAGE_NAME = :PACKAGE_NAME "
    "AND OBJECT_NAME = :PROCEDURE_NAME ");
const QString kProgramSQL =
    QStringLiteral("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :OBJECT_NAME "
                   "AND OBJECT_TYPE IN ('PROCEDURE', 'FUNCTION') ");

// What the kinds of the token's parts choose: a bare prefix; a user; a table, an alias or a
// package alone or after a user (the alias first only); each maybe followed by a prefix.
// Nothing for any other sequence.
std::optional<TqzCodeAssistContext> ContextOf(const std::vector<TqzTokenPartKind>& kinds,
                                              const QStringList& parts, bool hasPrefix,
                                              const QString& userName)
{
    TqzCodeAssistContext context;
    context.HasPrefix = hasPrefix;
    const int head = int(kinds.size()) - (hasPrefix ? 1 : 0);
    if (hasPrefix)
        context.Prefix = ToDictionaryName(parts.at(head));
    const QString user = ToDictionaryName(userName);
    const auto kindsAre = [&](std::initializer_list<TqzTokenPartKind> expected) {
        return std::equal(kinds.begin(), kinds.begin() + head, expected.begin(), expected.end());
    };

    if (head == 0) {
        context.ListKind = alObjectList;
        context.Owner = user;
        context.Keywords = true;
    } else if (kindsAre({tpUser})) {
        context.ListKind = alObjectList;
        context.Owner = ToDictionaryName(parts.at(0));
    } else if (kindsAre({tpTable}) || kindsAre({tpPackage})) {
        context.ListKind = kinds.front() == tpTable ? alColumnList : alMemberList;
        context.Owner = user;
        context.Name = ToDictionaryName(parts.at(0));
    } else if (kindsAre({tpAlias})) {
        // The first part now holds the table as the statement writes it.
        const QString& table = parts.at(0);
        const qsizetype dot = table.indexOf(QLatin1Char('.'));
        context.ListKind = alColumnList;
        context.Owner = dot < 0 ? user : ParsedNameToDictionaryName(table.left(dot));
        context.Name = ParsedNameToDictionaryName(dot < 0 ? table : table.mid(dot + 1));
    } else if (kindsAre({tpUser, tpTable}) || kindsAre({tpUser, tpPackage})) {
        context.ListKind = kinds.at(1) == tpTable ? alColumnList : alMemberList;
        context.Owner = ToDictionaryName(parts.at(0));
        context.Name = ToDictionaryName(parts.at(1));
    } else {
        return std::nullopt;
    }
    return context;
}

} // namespace

QString UnquoteIdentifier(const QString& name)
{
    if (!name.startsWith(QLatin1Char('"')))
        return name;
    QString result;
    for (qsizetype i = 1; i < name.size(); ++i) {
        if (name.at(i) == QLatin1Char('"')) {
            if (i + 1 < name.size() && name.at(i + 1) == QLatin1Char('"')) {
                result += QLatin1Char('"');
                ++i;
                continue;
            }
            break;
        }
        result += name.at(i);
    }
    return result;
}

QString ToDictionaryName(const QString& name)
{
    if (!name.contains(QLatin1Char('"')))
        return name.toUpper();
    QString result = name;
    result.remove(QLatin1Char('"'));
    return result;
}

QString ParsedNameToDictionaryName(const QString& name)
{
    QString result = name;
    if (result.endsWith(QLatin1Char(';')))
        result.chop(1);
    if (result.startsWith(QLatin1Char('"')))
        return UnquoteIdentifier(result);
    return result.toUpper();
}

std::optional<TqzCodeAssistToken> SplitCodeAssistToken(const QString& token)
{
    TqzCodeAssistToken result;
    QString rest = token;
    result.HasPrefix = !rest.endsWith(QLatin1Char('.'));
    if (!result.HasPrefix)
        rest.chop(1);
    if (!rest.isEmpty() && rest.count(QLatin1Char('.')) == rest.size())
        return std::nullopt;
    result.Parts = rest.split(QLatin1Char('.'));
    if (result.Parts.size() > 4)
        return std::nullopt;
    return result;
}

std::optional<QString> ResolveAlias(const QStringList& editorLines, const QString& alias)
{
    QStringList lines = editorLines;
    StripSQLComments(lines, false);
    TqzParseList selectItems, tables, orderItems;
    QStringList whereWords, groupItems, havingWords;
    QString viewName;
    try {
        ParseSQLStatement(lines.join(QLatin1Char('\n')), selectItems, tables, orderItems, whereWords,
                          groupItems, havingWords, QString(), viewName);
    } catch (const ESQLParseError&) {
        // What the parser read before it stopped still names tables and aliases.
    }
    for (int i = 0; i < tables.Count(); ++i) {
        if (tables.GetAlias(i).compare(alias, Qt::CaseInsensitive) == 0)
            return tables.GetObjectName(i);
    }
    return std::nullopt;
}

std::optional<TqzCodeAssistContext> AnalyzeCodeAssistToken(TqzQuery* query,
                                                           const TqzCodeAssistConnection& connection,
                                                           const QString& token,
                                                           const QStringList& editorLines)
{
    std::optional<TqzCodeAssistToken> split = SplitCodeAssistToken(token);
    if (!split)
        return std::nullopt;
    QStringList& parts = split->Parts;
    const QString user = ToDictionaryName(connection.UserName);
    std::vector<TqzTokenPartKind> kinds;

    for (int i = 0; i < parts.size(); ++i) {
        if (i == parts.size() - 1 && split->HasPrefix) {
            kinds.push_back(tpPrefix);
            break;
        }
        const QString owner = i == 0 ? user : ToDictionaryName(parts.at(0));
        const QString part = ToDictionaryName(parts.at(i));
        if (DictionaryHasRow(*query, kTableSQL, {{"OWNER", owner}, {"TABLE_NAME", part}}) ||
            DictionaryHasRow(*query, kViewSQL, {{"OWNER", owner}, {"TABLE_NAME", part}})) {
            kinds.push_back(tpTable);
            continue;
        }
        if (i == 0) {
            if (std::optional<QString> table = ResolveAlias(editorLines, parts.at(0))) {
                parts[0] = *table;
                kinds.push_back(tpAlias);
                continue;
            }
            if (DictionaryHasRow(*query, kUserSQL, {{"USERNAME", part}})) {
                kinds.push_back(tpUser);
                continue;
            }
        }
        if (DictionaryHasRow(*query, kPackageSQL, {{"OWNER", owner}, {"OBJECT_NAME", part}})) {
            kinds.push_back(tpPackage);
            continue;
        }
        if (i > 0) {
            const QString packageOwner = i == 1 ? user : ToDictionaryName(parts.at(0));
            if (DictionaryHasRow(*query, kMemberSQL,
                                 {{"OWNER", packageOwner},
                                  {"PACKAGE_NAME", ToDictionaryName(parts.at(i - 1))},
                                  {"PROCEDURE_NAME", part}})) {
                kinds.push_back(tpMember);
                continue;
            }
        }
        if (DictionaryHasRow(*query, kProgramSQL, {{"OWNER", owner}, {"OBJECT_NAME", part}})) {
            kinds.push_back(tpProgram);
            continue;
        }
        return std::nullopt;
    }
    return ContextOf(kinds, parts, split->HasPrefix, connection.UserName);
}
