#include "plsql/sourcemodel.h"

#include "browser/qzobjectsession.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"

#include <QRegularExpression>

namespace {

const QString kStatementIgnored = QStringLiteral("PL/SQL: Statement ignored");

// In the first line that holds `from` exactly, its first occurrence in any case becomes `to`.
bool ReplaceInFirstLine(QStringList& lines, const QString& from, const QString& to)
{
    for (QString& line : lines) {
        if (!line.contains(from, Qt::CaseSensitive))
            continue;
        const qsizetype at = line.indexOf(from, 0, Qt::CaseInsensitive);
        line.replace(at, from.size(), to);
        return true;
    }
    return false;
}

bool HasEndRename(int objType)
{
    return objType == otProcedure || objType == otFunction || objType == otPackage ||
           objType == otPackageBody;
}

// Closes the query whatever happens.
struct CloseQuery
{
    TqzQuery* query;
    ~CloseQuery()
    {
        if (query)
            query->close();
    }
};

} // namespace

QString SourceRowText(const QString& text)
{
    return text.endsWith(QLatin1Char('\n')) ? text.chopped(1) : text;
}

void RewriteDeclaration(QStringList& lines, const QString& name, const QString& prefix)
{
    QString n = QuoteIdentifier(name).toUpper();
    qsizetype row = -1;
    for (qsizetype i = 0; i < lines.size() && row < 0; ++i)
        if (lines.at(i).toUpper().contains(n))
            row = i;
    if (row < 0)
        return;
    QString line = lines.at(row);
    qsizetype blank = -1;
    for (qsizetype i = 0; i < line.size() && blank < 0; ++i)
        if (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t'))
            blank = i;
    if (blank < 0)
        return;
    if (line.contains(QLatin1Char('"') + n))
        n.prepend(QLatin1Char('"'));
    const qsizetype found = line.toUpper().indexOf(n, blank);
    if (found > blank + 1)
        line.remove(blank + 1, found - blank - 1);
    const qsizetype at = line.toUpper().indexOf(n, blank);
    line.insert(at < 0 ? 0 : at, prefix);
    lines[row] = line;
}

QStringList SourceScriptLines(const QStringList& rows, const TqzSourceScript& how)
{
    QStringList lines = rows;
    const bool java = how.ObjType == otJavaSource;
    if (how.Rewrite && !java) {
        const bool body = how.ObjType == otPackageBody || how.ObjType == otTypeBody;
        RewriteDeclaration(lines, how.Name,
                           body ? QStringLiteral("BODY ") + how.SchemaPrefix : how.SchemaPrefix);
    }
    if (java)
        lines.prepend(QStringLiteral("CREATE OR REPLACE JAVA SOURCE NAMED ") + how.SchemaPrefix +
                      QuoteIdentifier(how.Name) + QStringLiteral(" AS"));
    else if (!lines.isEmpty())
        lines[0] = QStringLiteral("CREATE OR REPLACE ") + lines.at(0);
    lines << QStringLiteral("/");
    return lines;
}

std::optional<QStringList> LoadSourceRows(TqzObjectSession& session, const QString& schema,
                                          const QString& name, const QString& typeName)
{
    TqzQuery* query =
        session.OpenSQLWithParams(QStringLiteral("SELECT TEXT FROM ALL_SOURCE WHERE OWNER = :OWNER "
                                                 "AND NAME = :NAME AND TYPE = :TYPE ORDER BY LINE"),
                                  {schema, name, typeName});
    const CloseQuery close{query};
    if (query->eof())
        return std::nullopt;
    QStringList rows;
    for (; !query->eof(); query->next())
        rows << SourceRowText(query->fields(0).asString());
    return rows;
}

QStringList SourceTemplate(int objType, const QString& schema, const QString& name)
{
    const QString s = QuoteIdentifier(schema);
    const QString n = QuoteIdentifier(name);
    const QString end = QStringLiteral("END ") + n + QLatin1Char(';');
    switch (objType) {
    case otProcedure:
        return {QStringLiteral("CREATE PROCEDURE ") + s + QLatin1Char('.') + n +
                    QStringLiteral(" /* (引数, 引数...) */"),
                QStringLiteral("IS"), QStringLiteral("BEGIN"), QStringLiteral("  NULL;"), end};
    case otFunction:
        return {QStringLiteral("CREATE FUNCTION ") + s + QLatin1Char('.') + n +
                    QStringLiteral(" /* (引数, 引数...) */"),
                QStringLiteral("RETURN -- 戻り値のデータ型"),
                QStringLiteral("IS"),
                QStringLiteral("BEGIN"),
                QStringLiteral("  NULL;"),
                end};
    case otPackage:
        return {QStringLiteral("CREATE PACKAGE ") + s + QLatin1Char('.') + n,
                QStringLiteral("IS"),
                QStringLiteral("  -- グローバル変数宣言"),
                QStringLiteral("  /* 変数名 データ型; */"),
                QStringLiteral("  -- プロシージャ、関数宣言"),
                QStringLiteral("  /* PROCEDURE 名前(引数...); */"),
                QStringLiteral("  /* FUNCTION  名前(引数...) RETURN データ型; */"),
                end};
    case otPackageBody:
        return {QStringLiteral("CREATE PACKAGE BODY ") + s + QLatin1Char('.') + n, QStringLiteral("IS"), end};
    case otType:
        return {QStringLiteral("CREATE TYPE ") + s + QLatin1Char('.') + n,
                QStringLiteral("-- オブジェクト型の場合"),
                QStringLiteral("AS OBJECT ("),
                QStringLiteral("  属性名 データ型,"),
                QStringLiteral("  MEMBER PROCEDURE 名前(引数...),"),
                QStringLiteral("  MEMBER FUNCTION 名前(引数...) RETURN データ型"),
                QStringLiteral(")"),
                QStringLiteral("-- テーブル型の場合"),
                QStringLiteral("AS TABLE OF データ型"),
                QStringLiteral("-- 配列型の場合"),
                QStringLiteral("AS VARRAY( 最大要素数 ) OF データ型")};
    case otTypeBody:
        return {QStringLiteral("CREATE TYPE BODY ") + s + QLatin1Char('.') + n + QStringLiteral(" AS"),
                QStringLiteral("END;")};
    case otJavaSource:
        return {QStringLiteral("CREATE JAVA SOURCE NAMED ") + s + QLatin1Char('.') + n,
                QStringLiteral("-- 外部ファイル読み込みの場合"),
                QStringLiteral("USING BFILE(ディレクトリ名, 'ファイル名');"),
                QStringLiteral("-- 直接記述の場合"),
                QStringLiteral("AS"),
                QStringLiteral("public class クラス名 {};")};
    default:
        return {};
    }
}

bool RenameSourceSchema(QStringList& lines, const QString& oldSchema, const QString& newSchema)
{
    return ReplaceInFirstLine(lines, QuoteIdentifier(oldSchema) + QLatin1Char('.'),
                              QuoteIdentifier(newSchema) + QLatin1Char('.'));
}

bool RenameSourceName(QStringList& lines, int objType, const QString& oldName, const QString& newName)
{
    const QString oldQuoted = QuoteIdentifier(oldName);
    const QString newQuoted = QuoteIdentifier(newName);
    bool changed = ReplaceInFirstLine(lines, QLatin1Char('.') + oldQuoted, QLatin1Char('.') + newQuoted);
    if (!HasEndRename(objType))
        return changed;
    // From the last line up to the last line that holds END.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        QString& line = lines[i];
        // A template written without a name ends with a bare "END ;": the name goes after END.
        if (oldQuoted.isEmpty()) {
            static const QRegularExpression bareEnd(QStringLiteral(R"(^(\s*END)\s*;)"),
                                                    QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = bareEnd.match(line);
            if (m.hasMatch()) {
                line.replace(0, m.capturedLength(),
                             m.captured(1) + QLatin1Char(' ') + newQuoted + QLatin1Char(';'));
                return true;
            }
        } else if (line.contains(oldQuoted, Qt::CaseSensitive)) {
            const qsizetype at = line.indexOf(oldQuoted, 0, Qt::CaseInsensitive);
            line.replace(at, oldQuoted.size(), newQuoted);
            return true;
        }
        if (line.toUpper().contains(QStringLiteral("END")))
            break;
    }
    return changed;
}

namespace {

// The name an identifier of the text stands for: a quoted one without its quotes, a bare one
// upper-cased.
QString DictionaryName(const QString& identifier)
{
    if (identifier.startsWith(QLatin1Char('"')))
        return identifier.mid(1, identifier.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return identifier.toUpper();
}

// The created unit of one block starting at `row`, if its first statement creates one.
std::optional<TqzCreatedUnit> CreatedUnit(const QString& block, int row, const QString& defaultSchema)
{
    // Blanks and comments before the statement.
    qsizetype at = 0;
    for (;;) {
        while (at < block.size() && block.at(at).isSpace())
            ++at;
        if (block.mid(at, 2) == QLatin1String("--")) {
            const qsizetype end = block.indexOf(QLatin1Char('\n'), at);
            at = end < 0 ? block.size() : end;
        } else if (block.mid(at, 2) == QLatin1String("/*")) {
            const qsizetype end = block.indexOf(QLatin1String("*/"), at + 2);
            at = end < 0 ? block.size() : end + 2;
        } else {
            break;
        }
    }
    static const QString ident = QStringLiteral(R"(("(?:[^"]|"")+"|[^\W\d_][\w$#]*))");
    static const QRegularExpression create(
        QStringLiteral(
            R"(^CREATE\s+(?:OR\s+REPLACE\s+)?(?:(?:NON)?EDITIONABLE\s+)?)"
            R"((?:AND\s+(?:RE)?SOLVE\s+|AND\s+COMPILE\s+)?(?:NOFORCE\s+)?)"
            R"((PACKAGE\s+BODY|TYPE\s+BODY|PACKAGE|TYPE|PROCEDURE|FUNCTION|TRIGGER|JAVA\s+SOURCE)\s+)"
            R"((?:NAMED\s+)?)") +
            ident + QStringLiteral(R"((?:\s*\.\s*)") + ident + QStringLiteral(")?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = create.match(block.mid(at));
    if (!m.hasMatch())
        return std::nullopt;
    QString word = m.captured(1).toUpper();
    word.replace(QRegularExpression(QStringLiteral(R"(\s+)")), QStringLiteral(" "));
    TqzCreatedUnit unit;
    unit.ObjType = GetObjectTypeCode(word);
    const bool qualified = !m.captured(3).isEmpty();
    unit.Schema = qualified ? DictionaryName(m.captured(2)) : defaultSchema;
    unit.Name = DictionaryName(qualified ? m.captured(3) : m.captured(2));
    unit.Row = row + static_cast<int>(block.left(at).count(QLatin1Char('\n')));
    return unit;
}

} // namespace

QList<TqzCreatedUnit> CreatedUnits(const QStringList& script, const QString& defaultSchema)
{
    QList<TqzCreatedUnit> units;
    QStringList block;
    int start = 0;
    const auto endBlock = [&](int next) {
        if (const std::optional<TqzCreatedUnit> unit =
                CreatedUnit(block.join(QLatin1Char('\n')), start, defaultSchema))
            units << *unit;
        block.clear();
        start = next;
    };
    for (int i = 0; i < script.size(); ++i) {
        if (script.at(i).trimmed() == QLatin1String("/"))
            endBlock(i + 1);
        else
            block << script.at(i);
    }
    endBlock(static_cast<int>(script.size()));
    return units;
}

QList<TqzSourceError> LoadSourceErrors(TqzObjectSession& session, const QString& schema, const QString& name,
                                       const QString& typeName)
{
    TqzQuery* query = session.OpenSQLWithParams(
        QStringLiteral(
            "SELECT SEQUENCE, LINE, POSITION, TEXT FROM ALL_ERRORS WHERE OWNER = :OWNER AND NAME = "
            ":NAME AND TYPE = :TYPE"),
        {schema, name, typeName});
    const CloseQuery close{query};
    QList<TqzSourceError> errors;
    for (; !query->eof(); query->next()) {
        const QString text = query->fields(3).asString();
        if (text != kStatementIgnored)
            errors << TqzSourceError{static_cast<int>(query->fields(1).asInteger()),
                                     static_cast<int>(query->fields(2).asInteger()), text};
    }
    return errors;
}

QString SourceErrorItem(const TqzSourceError& error)
{
    return QString::number(error.Line) + QLatin1Char(',') + QString::number(error.Position) +
           QLatin1Char(':') + error.Text;
}

int StoredLineOneOffset(const QString& firstLine)
{
    static const QRegularExpression create(
        QStringLiteral(R"(^\s*CREATE\s+(OR\s+REPLACE\s+)?((NON)?EDITIONABLE\s+)?)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = create.match(firstLine);
    return m.hasMatch() ? static_cast<int>(m.capturedLength()) : 0;
}

QString SourceDropStatement(int objType, const QString& schema, const QString& name, bool force)
{
    return QStringLiteral("DROP ") + GetObjectTypeName(objType) + QLatin1Char(' ') + QuoteIdentifier(schema) +
           QLatin1Char('.') + QuoteIdentifier(name) +
           (objType == otType && force ? QStringLiteral(" FORCE") : QString());
}

QString SampleFileName(int objType)
{
    switch (objType) {
    case otProcedure:
        return QStringLiteral("procedure.sql");
    case otFunction:
        return QStringLiteral("function.sql");
    case otPackage:
        return QStringLiteral("package.sql");
    case otPackageBody:
        return QStringLiteral("packagebody.sql");
    case otType:
        return QStringLiteral("type.sql");
    case otTypeBody:
        return QStringLiteral("typebody.sql");
    default:
        return {};
    }
}
