#include "plsql/sourcemodel.h"

#include "browser/qzobjectsession.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"
#include "sqltext/lexer/sqllexer.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace {

const QString kStatementIgnored = QStringLiteral("PL/SQL: Statement ignored");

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

namespace {

// A block of a script: the lines between lines holding only "/", as a part of the lines
// joined by line feeds.
struct TqzScriptBlock
{
    int Row = 0; // its first line
    qsizetype Start = 0;
    qsizetype Length = 0;
};

QList<TqzScriptBlock> ScriptBlocks(const QStringList& script)
{
    QList<TqzScriptBlock> blocks;
    TqzScriptBlock block;
    qsizetype at = 0;
    for (int i = 0; i < script.size(); ++i) {
        const qsizetype lineEnd = at + script.at(i).size();
        if (script.at(i).trimmed() == QLatin1String("/")) {
            block.Length = std::max<qsizetype>(0, at - 1 - block.Start);
            blocks << block;
            block = {i + 1, lineEnd + 1, 0};
        }
        at = lineEnd + 1;
    }
    block.Length = std::max<qsizetype>(0, at - 1 - block.Start);
    blocks << block;
    return blocks;
}

// Where the CREATE statement that begins a block names its unit, as offsets into the block.
struct TqzUnitDeclaration
{
    int ObjType = -1;
    qsizetype Create = 0; // where CREATE stands
    bool Qualified = false;
    qsizetype SchemaStart = 0;
    qsizetype SchemaEnd = 0;
    QString Schema; // as the dictionary holds it; empty when not written
    qsizetype NameStart = 0;
    qsizetype NameEnd = 0; // NameStart when no name is written: where it goes
    QString Name;
    // The block's last END: the name after it, or where a name goes before its ";".
    bool HasEnd = false;
    bool EndNamed = false;
    qsizetype EndNameStart = 0;
    qsizetype EndNameEnd = 0;
    QString EndName;
};

// Reads a block's declaration from its tokens, so that literals, comments and quoted names
// are taken as the server takes them.
class TqzDeclarationReader
{
public:
    explicit TqzDeclarationReader(QStringView block)
        : m_block(block)
        , m_tokens(LexSql(block))
    {
    }

    std::optional<TqzUnitDeclaration> Read() const
    {
        TqzUnitDeclaration unit;
        qsizetype i = Meaningful(0);
        if (!IsWord(i, "CREATE"))
            return std::nullopt;
        unit.Create = m_tokens.at(i).start;
        i = Meaningful(i + 1);
        if (IsWord(i, "OR") && IsWord(Meaningful(i + 1), "REPLACE"))
            i = Meaningful(Meaningful(i + 1) + 1);
        if (IsWord(i, "EDITIONABLE") || IsWord(i, "NONEDITIONABLE"))
            i = Meaningful(i + 1);
        if (IsWord(i, "AND") &&
            (IsWord(Meaningful(i + 1), "RESOLVE") || IsWord(Meaningful(i + 1), "COMPILE")))
            i = Meaningful(Meaningful(i + 1) + 1);
        if (IsWord(i, "NOFORCE"))
            i = Meaningful(i + 1);
        QString kind;
        const qsizetype second = Meaningful(i + 1);
        if ((IsWord(i, "PACKAGE") || IsWord(i, "TYPE")) && IsWord(second, "BODY")) {
            kind = Text(i).toString().toUpper() + QStringLiteral(" BODY");
            i = Meaningful(second + 1);
        } else if (IsWord(i, "JAVA") && IsWord(second, "SOURCE")) {
            kind = QStringLiteral("JAVA SOURCE");
            i = Meaningful(second + 1);
            if (IsWord(i, "NAMED"))
                i = Meaningful(i + 1);
        } else if (IsWord(i, "PACKAGE") || IsWord(i, "TYPE") || IsWord(i, "PROCEDURE") ||
                   IsWord(i, "FUNCTION") || IsWord(i, "TRIGGER")) {
            kind = Text(i).toString().toUpper();
            i = Meaningful(i + 1);
        } else {
            return std::nullopt;
        }
        if (!IsName(i))
            return std::nullopt;
        unit.ObjType = GetObjectTypeCode(kind);
        // "SCHEMA.NAME"; a template written before its name ends at the ".".
        const qsizetype dot = PastBlanks(i + 1);
        if (IsOperator(dot, u'.')) {
            unit.Qualified = true;
            unit.SchemaStart = m_tokens.at(i).start;
            unit.SchemaEnd = m_tokens.at(i).end();
            unit.Schema = DictionaryName(i);
            const qsizetype name = PastBlanks(dot + 1);
            if (IsName(name)) {
                unit.NameStart = m_tokens.at(name).start;
                unit.NameEnd = m_tokens.at(name).end();
                unit.Name = DictionaryName(name);
            } else {
                unit.NameStart = unit.NameEnd = m_tokens.at(dot).end();
            }
        } else {
            unit.NameStart = m_tokens.at(i).start;
            unit.NameEnd = m_tokens.at(i).end();
            unit.Name = DictionaryName(i);
        }
        ReadEnd(unit);
        return unit;
    }

private:
    void ReadEnd(TqzUnitDeclaration& unit) const
    {
        qsizetype end = m_tokens.size() - 1;
        while (end >= 0 && !IsWord(end, "END"))
            --end;
        if (end < 0)
            return;
        const qsizetype next = Meaningful(end + 1);
        if (IsName(next)) {
            unit.HasEnd = unit.EndNamed = true;
            unit.EndNameStart = m_tokens.at(next).start;
            unit.EndNameEnd = m_tokens.at(next).end();
            unit.EndName = DictionaryName(next);
        } else if (IsOperator(next, u';')) {
            unit.HasEnd = true;
            unit.EndNameStart = m_tokens.at(end).end();
            unit.EndNameEnd = m_tokens.at(next).start;
        }
    }
    // The first token from `from` on that is neither blank nor comment; the end when none.
    qsizetype Meaningful(qsizetype from) const
    {
        while (from < m_tokens.size() && m_tokens.at(from).isTrivia())
            ++from;
        return from;
    }
    // The token at `from`, past blanks; the end when a comment comes first (a template written
    // before its name has one, or a reserved word, after its ".").
    qsizetype PastBlanks(qsizetype from) const
    {
        if (from < m_tokens.size() && m_tokens.at(from).kind == SqlTokenKind::Whitespace)
            ++from;
        if (from < m_tokens.size() && m_tokens.at(from).isTrivia())
            return m_tokens.size();
        return from;
    }
    QStringView Text(qsizetype i) const { return m_block.mid(m_tokens.at(i).start, m_tokens.at(i).length); }
    bool IsWord(qsizetype i, const char* word) const
    {
        return i < m_tokens.size() && m_tokens.at(i).kind == SqlTokenKind::Identifier &&
               Text(i).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool IsOperator(qsizetype i, char16_t op) const
    {
        return i < m_tokens.size() && m_tokens.at(i).kind == SqlTokenKind::Operator &&
               Text(i) == QStringView(&op, 1);
    }
    // A name: quoted, or bare and no reserved word ("IS" and "AS" follow a name, never are one).
    bool IsName(qsizetype i) const
    {
        if (i >= m_tokens.size() || m_tokens.at(i).unterminated)
            return false;
        if (m_tokens.at(i).kind == SqlTokenKind::QuotedIdentifier)
            return true;
        return m_tokens.at(i).kind == SqlTokenKind::Identifier &&
               !IsSqlReservedWord(Text(i).toString().toUpper());
    }
    // The name an identifier stands for: a quoted one without its quotes, a bare one upper-cased.
    QString DictionaryName(qsizetype i) const
    {
        return m_tokens.at(i).kind == SqlTokenKind::QuotedIdentifier ? SqlQuotedValue(Text(i))
                                                                     : Text(i).toString().toUpper();
    }

    QStringView m_block;
    QList<SqlToken> m_tokens;
};

// A part [Start, End) of a block and what takes its place.
struct TqzTextEdit
{
    qsizetype Start = 0;
    qsizetype End = 0;
    QString With;
};

// The edits `plan` makes in the block of the lines' first unit of the type, applied to the
// lines; false when there is no such unit or nothing changed.
bool EditDeclaration(QStringList& lines, int objType,
                     const std::function<QList<TqzTextEdit>(const TqzUnitDeclaration&)>& plan)
{
    const QString text = lines.join(QLatin1Char('\n'));
    for (const TqzScriptBlock& block : ScriptBlocks(lines)) {
        const std::optional<TqzUnitDeclaration> unit =
            TqzDeclarationReader(QStringView(text).mid(block.Start, block.Length)).Read();
        if (!unit || unit->ObjType != objType)
            continue;
        const QList<TqzTextEdit> edits = plan(*unit);
        QString edited = text;
        // From the last part to the first, so that the offsets of the earlier ones stay.
        for (qsizetype k = edits.size() - 1; k >= 0; --k)
            edited.replace(block.Start + edits.at(k).Start, edits.at(k).End - edits.at(k).Start,
                           edits.at(k).With);
        if (edited == text)
            return false;
        lines = edited.split(QLatin1Char('\n'));
        return true;
    }
    return false;
}

} // namespace

bool RenameSourceSchema(QStringList& lines, int objType, const QString& newSchema)
{
    if (newSchema.isEmpty())
        return false;
    return EditDeclaration(lines, objType,
                           [&newSchema](const TqzUnitDeclaration& unit) -> QList<TqzTextEdit> {
                               if (unit.Schema == newSchema)
                                   return {};
                               const QString quoted = QuoteIdentifier(newSchema);
                               if (!unit.Qualified)
                                   return {{unit.NameStart, unit.NameStart, quoted + QLatin1Char('.')}};
                               return {{unit.SchemaStart, unit.SchemaEnd, quoted}};
                           });
}

bool RenameSourceName(QStringList& lines, int objType, const QString& newName)
{
    if (newName.isEmpty())
        return false;
    return EditDeclaration(lines, objType, [&](const TqzUnitDeclaration& unit) -> QList<TqzTextEdit> {
        if (unit.Name == newName)
            return {};
        const QString quoted = QuoteIdentifier(newName);
        QList<TqzTextEdit> edits{{unit.NameStart, unit.NameEnd, quoted}};
        // The END names the unit as its declaration did; a template written before its name
        // gets the name after its bare END.
        const bool endFollows =
            unit.EndNamed ? !unit.Name.isEmpty() && unit.EndName == unit.Name : unit.Name.isEmpty();
        if (HasEndRename(objType) && unit.HasEnd && endFollows)
            edits << TqzTextEdit{unit.EndNameStart, unit.EndNameEnd,
                                 unit.EndNamed ? quoted : QLatin1Char(' ') + quoted};
        return edits;
    });
}

QList<TqzCreatedUnit> CreatedUnits(const QStringList& script, const QString& defaultSchema)
{
    const QString text = script.join(QLatin1Char('\n'));
    QList<TqzCreatedUnit> units;
    for (const TqzScriptBlock& block : ScriptBlocks(script)) {
        const QStringView part = QStringView(text).mid(block.Start, block.Length);
        const std::optional<TqzUnitDeclaration> unit = TqzDeclarationReader(part).Read();
        // A declaration without a name creates nothing.
        if (!unit || unit->Name.isEmpty())
            continue;
        units << TqzCreatedUnit{unit->ObjType, unit->Qualified ? unit->Schema : defaultSchema, unit->Name,
                                block.Row + static_cast<int>(part.left(unit->Create).count(u'\n'))};
    }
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
