#include "tools/compareobjects.h"

#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "sqltext/lexer/sqllexer.h"

#include <QRegularExpression>

namespace {

bool IsAllSchemas(const QString& schema)
{
    return schema == QStringView(kCompareAllSchemas);
}

// The first line of a type's block and the start of its owner line.
struct ListBlock
{
    QString First;
    QString OwnerLine;
};

ListBlock BlockOf(int code, bool dbaMode)
{
    switch (code) {
    case otMaterializedView:
        return {QStringLiteral("SELECT 'MATERIALIZED VIEW', MVIEW_NAME, OWNER FROM ALL_MVIEWS "),
                QStringLiteral("WHERE OWNER = ")};
    case otMaterializedViewLog:
        return {
            dbaMode
                ? QStringLiteral("SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER FROM DBA_MVIEW_LOGS ")
                : QStringLiteral("SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER FROM USER_MVIEW_LOGS "),
            QStringLiteral("WHERE LOG_OWNER = ")};
    case otRefreshGroup:
        return {QStringLiteral("SELECT 'REFRESH GROUP', RNAME, ROWNER FROM ALL_REFRESH "),
                QStringLiteral("WHERE ROWNER = ")};
    case otDatabaseLink:
        return {dbaMode ? QStringLiteral("SELECT 'DATABASE LINK', DB_LINK, OWNER FROM DBA_DB_LINKS ")
                        : QStringLiteral("SELECT 'DATABASE LINK', DB_LINK, OWNER FROM ALL_DB_LINKS "),
                QStringLiteral("WHERE OWNER = ")};
    default:
        return {
            QStringLiteral("SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE = ") +
                QuoteLiteral(GetObjectTypeName(code)),
            QStringLiteral(" AND OWNER = ")};
    }
}

// Whether a name token names the schema as Oracle reads it: a bare word in upper case, a
// quoted name as it stands between its quotes.
bool TokenNamesSchema(QStringView token, SqlTokenKind kind, const QString& schema)
{
    if (kind == SqlTokenKind::Identifier)
        return token.toString().toUpper() == schema;
    if (kind == SqlTokenKind::QuotedIdentifier && token.size() >= 2 && token.endsWith(u'"'))
        return token.mid(1, token.size() - 2)
                   .toString()
                   .replace(QStringLiteral("\"\""), QStringLiteral("\"")) == schema;
    return false;
}

bool IsOperator(QStringView text, const SqlToken& token, char16_t op)
{
    return token.kind == SqlTokenKind::Operator && token.length == 1 && text.at(token.start) == QChar(op);
}

QString Trimmed(const QString& text)
{
    return text.trimmed();
}

} // namespace

QList<int> ComparableObjectTypes()
{
    QList<int> types;
    for (int code = otTable; code <= otLibrary; ++code)
        types.append(code);
    return types;
}

QStringList CompareObjectListSQL(const QSet<int>& chosenTypes, const QString& schema, bool dbaMode)
{
    QStringList lines;
    const bool all = IsAllSchemas(schema);
    for (int code : ComparableObjectTypes()) {
        if (!chosenTypes.isEmpty() && !chosenTypes.contains(code))
            continue;
        if (!lines.isEmpty())
            lines << QStringLiteral("UNION ALL");
        const ListBlock block = BlockOf(code, dbaMode);
        lines << block.First;
        if (!all)
            lines << block.OwnerLine + QuoteLiteral(schema);
    }
    lines << QStringLiteral("ORDER BY 1, 2, 3");
    return lines;
}

bool IsCompareSchemaMode(const QString& schema1, const QString& schema2, const QString& connection1,
                         const QString& connection2)
{
    if (IsAllSchemas(schema1) || IsAllSchemas(schema2))
        return false;
    return schema1 != schema2 || connection1 != connection2;
}

int FindPairIndex(const RecSelInf& object, const ColSelInf& list, bool schemaMode)
{
    int found = -1;
    for (int i = 0; i < list.size(); ++i) {
        const RecSelInf& other = list.at(i);
        if (other.strObjTyp != object.strObjTyp || other.strObjNm != object.strObjNm)
            continue;
        if (!schemaMode && other.strSchemaNm != object.strSchemaNm)
            continue;
        found = i;
    }
    return found;
}

QString RemoveSchemaName(const QString& schema, const QString& text)
{
    if (schema.isEmpty())
        return text;
    const QList<SqlToken> tokens = LexSql(text);
    QString result;
    result.reserve(text.size());
    const QStringView view(text);
    for (int i = 0; i < tokens.size(); ++i) {
        const SqlToken& token = tokens.at(i);
        const QStringView word = view.mid(token.start, token.length);
        const bool afterDot = i > 0 && IsOperator(view, tokens.at(i - 1), u'.');
        if (!afterDot && !token.unterminated && TokenNamesSchema(word, token.kind, schema)) {
            if (i + 1 < tokens.size() && IsOperator(view, tokens.at(i + 1), u'.'))
                ++i; // the "." of a qualified prefix goes with the name
            continue;
        }
        result += word;
    }
    return result;
}

QString CompareResultText(CompareResult result)
{
    switch (result) {
    case CompareResult::Equal:
        return QStringLiteral("内容一致");
    case CompareResult::Differ:
        return QStringLiteral("内容不一致");
    case CompareResult::Only1:
        return QStringLiteral("比較先１にのみ存在");
    case CompareResult::Only2:
        return QStringLiteral("比較先２にのみ存在");
    case CompareResult::NotComparable:
        break;
    }
    return QStringLiteral("比較不可");
}

bool IsGeneratedName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^(SYS_C[0-9]+|SYS_LOB.*|SYS_IL.*|SYS_NC.*)$"));
    return pattern.match(name).hasMatch();
}

QString MaskGeneratedNames(const QString& text)
{
    const QList<SqlToken> tokens = LexSql(text);
    QString result;
    result.reserve(text.size());
    const QStringView view(text);
    for (const SqlToken& token : tokens) {
        const QStringView word = view.mid(token.start, token.length);
        const bool generated =
            !token.unterminated &&
            ((token.kind == SqlTokenKind::Identifier && IsGeneratedName(word.toString().toUpper())) ||
             (token.kind == SqlTokenKind::QuotedIdentifier && IsGeneratedName(SqlQuotedValue(word))));
        result += generated ? QStringView(u"SYS_*") : word;
    }
    return result;
}

CompareResult ComparePairScripts(int typeCode, const QString& owner1, const std::optional<QString>& script1,
                                 const QString& owner2, const std::optional<QString>& script2)
{
    if (!script1 || !script2)
        return CompareResult::NotComparable;
    const QString masked1 = MaskGeneratedNames(*script1);
    const QString masked2 = MaskGeneratedNames(*script2);
    if (typeCode == otIndex || typeCode == otSequence)
        return masked1 == masked2 ? CompareResult::Equal : CompareResult::Differ;
    return RemoveSchemaName(owner1, masked1) == RemoveSchemaName(owner2, masked2) ? CompareResult::Equal
                                                                                  : CompareResult::Differ;
}

namespace {

bool Shown(CompareResult result, const CompareFilters& filters)
{
    switch (result) {
    case CompareResult::Equal:
        return filters.Equal;
    case CompareResult::Differ:
        return filters.Differ;
    case CompareResult::Only1:
        return filters.Only1;
    case CompareResult::Only2:
        return filters.Only2;
    case CompareResult::NotComparable:
        break;
    }
    return true;
}

// The results still to decide in what is left of the two lists.
int UndecidedCount(ColSelInf list1, ColSelInf list2, bool schemaMode, const CompareFilters& filters)
{
    int pairs = 0;
    for (int i = int(list1.size()) - 1; i >= 0; --i) {
        const int partner = FindPairIndex(list1.at(i), list2, schemaMode);
        if (partner < 0)
            continue;
        ++pairs;
        list1.removeAt(i);
        list2.removeAt(partner);
    }
    return pairs + (filters.Only1 ? int(list1.size()) : 0) + (filters.Only2 ? int(list2.size()) : 0);
}

} // namespace

bool RunObjectComparison(CompareRunInput input, const CompareScriptFunc& script,
                         const std::function<bool()>& escape,
                         const std::function<void(const CompareRow&)>& addRow, CompareCounts* counts)
{
    CompareCounts local;
    CompareCounts& tally = counts ? *counts : local;
    tally = CompareCounts();
    const auto stop = [&] {
        tally.Unprocessed = UndecidedCount(input.List1, input.List2, input.SchemaMode, input.Filters);
        return false;
    };
    const auto comparePair = [&](const RecSelInf& one, const RecSelInf& two) {
        const int code = GetObjectTypeCode(Trimmed(one.strObjTyp));
        const QString name = Trimmed(one.strObjNm);
        const QString owner1 = Trimmed(one.strSchemaNm);
        const QString owner2 = Trimmed(two.strSchemaNm);
        const std::optional<QString> text2 = script(2, code, owner2, name);
        const std::optional<QString> text1 = script(1, code, owner1, name);
        const CompareResult result = ComparePairScripts(code, owner1, text1, owner2, text2);
        ++(result == CompareResult::NotComparable ? tally.Failed : tally.Done);
        if (Shown(result, input.Filters))
            addRow({code, name, owner1, Trimmed(one.strObjTyp), result});
    };

    for (int i = int(input.List1.size()) - 1; i >= 0; --i) {
        if (escape())
            return stop();
        const int partner = FindPairIndex(input.List1.at(i), input.List2, input.SchemaMode);
        if (partner < 0)
            continue;
        comparePair(input.List1.at(i), input.List2.at(partner));
        input.List1.removeAt(i);
        input.List2.removeAt(partner);
    }
    for (int i = int(input.List2.size()) - 1; i >= 0; --i) {
        if (escape())
            return stop();
        const int partner = FindPairIndex(input.List2.at(i), input.List1, input.SchemaMode);
        if (partner < 0)
            continue;
        comparePair(input.List1.at(partner), input.List2.at(i));
        input.List1.removeAt(partner);
        input.List2.removeAt(i);
    }

    // An object left under a generated name pairs with one of the other side's of the same type
    // whose script is the same once the generated names are masked.
    for (int i = int(input.List1.size()) - 1; i >= 0; --i) {
        const RecSelInf one = input.List1.at(i);
        if (!IsGeneratedName(Trimmed(one.strObjNm)))
            continue;
        if (escape())
            return stop();
        const QString type = Trimmed(one.strObjTyp);
        const int code = GetObjectTypeCode(type);
        const QString owner1 = Trimmed(one.strSchemaNm);
        std::optional<std::optional<QString>> text1;
        for (int j = int(input.List2.size()) - 1; j >= 0; --j) {
            const RecSelInf& two = input.List2.at(j);
            if (two.strObjTyp != one.strObjTyp || !IsGeneratedName(Trimmed(two.strObjNm)) ||
                (!input.SchemaMode && two.strSchemaNm != one.strSchemaNm))
                continue;
            if (!text1)
                text1 = script(1, code, owner1, Trimmed(one.strObjNm));
            if (!*text1)
                break;
            const QString owner2 = Trimmed(two.strSchemaNm);
            if (ComparePairScripts(code, owner1, *text1, owner2,
                                   script(2, code, owner2, Trimmed(two.strObjNm))) != CompareResult::Equal)
                continue;
            ++tally.Done;
            if (Shown(CompareResult::Equal, input.Filters))
                addRow({code, Trimmed(one.strObjNm), owner1, type, CompareResult::Equal});
            input.List1.removeAt(i);
            input.List2.removeAt(j);
            break;
        }
    }

    // The objects of one side are taken off their list as they are listed.
    const auto listRest = [&](ColSelInf& list, const QString& schemaText, CompareResult result) {
        while (!list.isEmpty()) {
            if (escape())
                return false;
            const RecSelInf object = list.takeLast();
            const QString type = Trimmed(object.strObjTyp);
            addRow({GetObjectTypeCode(type), Trimmed(object.strObjNm),
                    input.SchemaMode ? schemaText : Trimmed(object.strSchemaNm), type, result});
            ++tally.Done;
        }
        return true;
    };
    if (input.Filters.Only1 && !listRest(input.List1, input.Schema1, CompareResult::Only1))
        return stop();
    tally.Done += input.Filters.Only1 ? 0 : int(input.List1.size());
    if (input.Filters.Only2 && !listRest(input.List2, input.Schema2, CompareResult::Only2))
        return stop();
    tally.Done += input.Filters.Only2 ? 0 : int(input.List2.size());
    return true;
}
