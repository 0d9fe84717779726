#include "platform/db/sample/program/sampleprogramunits.h"

#include "platform/db/sample/program/sampleplsqltext.h"
#include "platform/db/sample/program/sampletriggers.h"

#include "platform/db/sample/plsql/plsqlcompiler.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

#include <sqlite3.h>

namespace sample {

namespace {

using ddl::Cursor;
using ddl::Sql;

// A type declared in a package's declaration part.
struct TypeDecl
{
    enum class Kind { Record, IndexBy, Nested, Varray, RefCursor } kind = Kind::Record;
    std::vector<std::pair<QString, QString>> fields; // records: name and type text
    QString element;                                 // collections: the element's type text
};

struct Parameter
{
    QString name;
    QString mode = QStringLiteral("IN");
    QString type;
    QString defaultText;
};

struct Subprogram
{
    QString name;
    bool function = false;
    QString returnType;
    bool pipelined = false;
    bool deterministic = false;
    std::vector<Parameter> parameters;
    QString overload;
};

// One row of ALL_ARGUMENTS before it is written.
struct ArgumentRow
{
    QString name;
    int position = 0;
    int level = 0;
    QString dataType;
    QString defaultText;
    QString mode = QStringLiteral("IN");
    std::optional<qint64> length, precision, scale;
    QString typeOwner, typeName, typeSubname, charUsed;
};

bool atStop(const Cursor& c, const QStringList& stops)
{
    const Token& t = c.peek();
    if (t.kind == TokenKind::End)
        return true;
    if (t.kind == TokenKind::QuotedIdent || t.kind == TokenKind::String)
        return false;
    for (const QString& s : stops)
        if (t.text == s)
            return true;
    return false;
}

// The type of a declaration as one text ("NUMBER", "VARCHAR2(10)", "TEA_ORDER.STATUS%TYPE",
// "TIMESTAMP WITH TIME ZONE"), up to a stop word at depth 0.
QString typeText(Cursor& c, const QStringList& stops)
{
    QString out;
    int depth = 0;
    bool lastWord = false;
    while (!c.atEnd() && (depth > 0 || !atStop(c, stops))) {
        const Token t = c.take();
        if (t.is("("))
            ++depth;
        else if (t.is(")"))
            --depth;
        const bool word =
            t.kind == TokenKind::Ident || t.kind == TokenKind::QuotedIdent || t.kind == TokenKind::Number;
        if (word && lastWord)
            out += QLatin1Char(' ');
        out += t.is("@") ? QStringLiteral("%") : t.text;
        lastWord = word;
    }
    return out;
}

void skipStatement(Cursor& c)
{
    int depth = 0;
    while (!c.atEnd()) {
        const Token t = c.take();
        if (t.is("("))
            ++depth;
        else if (t.is(")"))
            --depth;
        else if (t.is("/") && depth <= 0)
            return;
    }
}

void parseParameters(Cursor& c, Subprogram& sub)
{
    if (!c.accept("("))
        return;
    do {
        Parameter p;
        p.name = c.name();
        if (c.accept("IN")) {
            if (c.accept("OUT"))
                p.mode = QStringLiteral("IN/OUT");
        } else if (c.accept("OUT")) {
            p.mode = QStringLiteral("OUT");
        }
        c.accept("NOCOPY");
        p.type = typeText(
            c, {QStringLiteral(","), QStringLiteral(")"), QStringLiteral("DEFAULT"), QStringLiteral(":=")});
        if (c.accept("DEFAULT") || c.accept(":="))
            p.defaultText = c.rawUntil({QStringLiteral(","), QStringLiteral(")")}).trimmed();
        sub.parameters.push_back(p);
    } while (c.accept(","));
    c.expect(")");
}

// After the name: parameters, RETURN type and the clauses up to IS/AS or ";".
Subprogram parseHeader(Cursor& c, bool function)
{
    Subprogram sub;
    sub.function = function;
    sub.name = c.name();
    parseParameters(c, sub);
    if (function) {
        c.expect("RETURN");
        sub.returnType = typeText(c, {QStringLiteral("/"), QStringLiteral("IS"), QStringLiteral("AS"),
                                      QStringLiteral("PIPELINED"), QStringLiteral("DETERMINISTIC"),
                                      QStringLiteral("PARALLEL_ENABLE"), QStringLiteral("RESULT_CACHE"),
                                      QStringLiteral("AUTHID")});
    }
    while (!c.atEnd() && !c.at("/") && !c.at("IS") && !c.at("AS")) {
        const Token t = c.take();
        sub.pipelined = sub.pipelined || t.is("PIPELINED");
        sub.deterministic = sub.deterministic || t.is("DETERMINISTIC");
    }
    return sub;
}

TypeDecl parseTypeDecl(Cursor& c)
{
    TypeDecl d;
    if (c.accept("RECORD")) {
        c.expect("(");
        do {
            const QString field = c.name();
            d.fields.emplace_back(
                field, typeText(c, {QStringLiteral(","), QStringLiteral(")"), QStringLiteral("DEFAULT"),
                                    QStringLiteral(":="), QStringLiteral("NOT")}));
            if (!c.at(",") && !c.at(")"))
                c.rawUntil({QStringLiteral(","), QStringLiteral(")")});
        } while (c.accept(","));
        c.expect(")");
    } else if (c.accept("TABLE")) {
        c.expect("OF");
        d.element = typeText(c, {QStringLiteral("/"), QStringLiteral("INDEX"), QStringLiteral("NOT")});
        d.kind = c.at("INDEX") ? TypeDecl::Kind::IndexBy : TypeDecl::Kind::Nested;
    } else if (c.accept("VARRAY") || (c.accept("VARYING") && c.accept("ARRAY"))) {
        c.parenthesized();
        c.expect("OF");
        d.element = typeText(c, {QStringLiteral("/"), QStringLiteral("NOT")});
        d.kind = TypeDecl::Kind::Varray;
    } else if (c.accept("REF")) {
        d.kind = TypeDecl::Kind::RefCursor;
    }
    skipStatement(c);
    return d;
}

// Turns declared types into argument rows, composite ones with their fields below them.
class ArgumentWriter
{
public:
    ArgumentWriter(sqlite3* db, QString owner, QString package, const QHash<QString, TypeDecl>& types)
        : m_db(db)
        , m_owner(std::move(owner))
        , m_package(std::move(package))
        , m_types(types)
    {
    }

    void add(std::vector<ArgumentRow>& rows, ArgumentRow row, const QString& type, int depth = 0)
    {
        if (depth > 8) {
            row.dataType = QStringLiteral("UNDEFINED");
            rows.push_back(row);
            return;
        }
        const QString upper = type.toUpper();
        const QString bare = upper.section(QLatin1Char('('), 0, 0).trimmed();
        if (upper.endsWith(QLatin1String("%ROWTYPE"))) {
            row.dataType = QStringLiteral("PL/SQL RECORD");
            rows.push_back(row);
            const auto [owner, table] = objectName(bare.left(bare.size() - 8));
            int position = 0;
            for (const auto& column : tableColumns(owner, table)) {
                ArgumentRow field;
                field.name = column.name;
                field.position = ++position;
                field.level = row.level + 1;
                field.mode = row.mode;
                copyColumn(field, column);
                rows.push_back(field);
            }
            return;
        }
        if (upper.endsWith(QLatin1String("%TYPE"))) {
            const QString anchor = bare.left(bare.size() - 5);
            const int dot = static_cast<int>(anchor.lastIndexOf(QLatin1Char('.')));
            const auto [owner, table] = objectName(anchor.left(dot));
            const QString column = anchor.mid(dot + 1);
            row.dataType = QStringLiteral("UNDEFINED");
            for (const auto& c : tableColumns(owner, table))
                if (c.name == column)
                    copyColumn(row, c);
            rows.push_back(row);
            return;
        }
        const auto declared = m_types.constFind(bare);
        if (declared != m_types.constEnd()) {
            const TypeDecl& d = declared.value();
            row.typeOwner = m_owner;
            row.typeName = m_package;
            row.typeSubname = bare;
            switch (d.kind) {
            case TypeDecl::Kind::Record: {
                row.dataType = QStringLiteral("PL/SQL RECORD");
                rows.push_back(row);
                int position = 0;
                for (const auto& [name, fieldType] : d.fields) {
                    ArgumentRow field;
                    field.name = name;
                    field.position = ++position;
                    field.level = row.level + 1;
                    field.mode = row.mode;
                    add(rows, field, fieldType, depth + 1);
                }
                return;
            }
            case TypeDecl::Kind::IndexBy:
            case TypeDecl::Kind::Nested:
            case TypeDecl::Kind::Varray: {
                row.dataType = d.kind == TypeDecl::Kind::IndexBy  ? QStringLiteral("PL/SQL TABLE")
                               : d.kind == TypeDecl::Kind::Nested ? QStringLiteral("TABLE")
                                                                  : QStringLiteral("VARRAY");
                rows.push_back(row);
                ArgumentRow element;
                element.position = 1;
                element.level = row.level + 1;
                element.mode = row.mode;
                add(rows, element, d.element, depth + 1);
                return;
            }
            case TypeDecl::Kind::RefCursor:
                row.dataType = QStringLiteral("REF CURSOR");
                rows.push_back(row);
                return;
            }
        }
        row.dataType = scalarType(upper, bare);
        if (row.dataType == QLatin1String("UNDEFINED")) {
            // A type of the schema (an object or collection type).
            const auto [owner, name] = objectName(bare);
            if (auto t = ddl::FindObject(m_db, owner, name, {QStringLiteral("TYPE")})) {
                Sql code(m_db, QStringLiteral("SELECT TYPECODE FROM \"SYS$TYPE\" WHERE OBJ_ID = ?"));
                code.bind(1, t->id);
                const QString typecode = code.step() ? code.text(0) : QStringLiteral("OBJECT");
                row.dataType = typecode == QLatin1String("COLLECTION") ? QStringLiteral("TABLE") : typecode;
                Sql collection(m_db,
                               QStringLiteral("SELECT COLL_TYPE FROM \"SYS$COLLTYPE\" WHERE OBJ_ID = ?"));
                collection.bind(1, t->id);
                if (collection.step() && collection.text(0) == QLatin1String("VARYING ARRAY"))
                    row.dataType = QStringLiteral("VARRAY");
                row.typeOwner = t->owner;
                row.typeName = t->name;
            }
        }
        if (row.dataType == QLatin1String("VARCHAR2") || row.dataType == QLatin1String("CHAR") ||
            row.dataType == QLatin1String("CLOB"))
            row.charUsed = QStringLiteral("B");
        if (row.level > 0)
            constraint(row, upper);
        rows.push_back(row);
    }

private:
    // A field's size as declared (a parameter's own type takes none): NUMBER(p,s), VARCHAR2(n).
    static void constraint(ArgumentRow& row, const QString& type)
    {
        static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(-?\\d+)\\s*)?"));
        const auto m = size.match(type);
        if (!m.hasMatch())
            return;
        if (row.dataType == QLatin1String("NUMBER") || row.dataType == QLatin1String("FLOAT")) {
            row.precision = m.captured(1).toLongLong();
            if (row.dataType == QLatin1String("NUMBER"))
                row.scale = m.captured(2).isEmpty() ? 0 : m.captured(2).toLongLong();
        } else if (row.dataType.contains(QLatin1String("CHAR")) || row.dataType == QLatin1String("RAW")) {
            row.length = m.captured(1).toLongLong();
        }
    }

    struct Column
    {
        QString name, dataType, charUsed;
        std::optional<qint64> length, precision, scale;
    };

    static void copyColumn(ArgumentRow& row, const Column& c)
    {
        row.dataType = c.dataType.section(QLatin1Char('('), 0, 0);
        row.length = c.length;
        row.precision = c.precision;
        row.scale = c.scale;
        row.charUsed = c.charUsed;
    }

    std::pair<QString, QString> objectName(const QString& text) const
    {
        const QStringList parts = text.split(QLatin1Char('.'));
        if (parts.size() >= 2)
            return {parts[0], parts[1]};
        return {m_owner, text};
    }

    std::vector<Column> tableColumns(const QString& owner, const QString& table) const
    {
        std::vector<Column> out;
        auto object = ddl::FindObject(m_db, owner, table, {QStringLiteral("TABLE"), QStringLiteral("VIEW")});
        if (!object)
            return out;
        Sql q(m_db,
              QStringLiteral("SELECT NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, CHAR_USED "
                             "FROM \"SYS$COL\" WHERE OBJ_ID = ? ORDER BY COL_ID"));
        q.bind(1, object->id);
        while (q.step()) {
            Column c;
            c.name = q.text(0);
            c.dataType = q.text(1);
            if (!q.isNull(2))
                c.length = q.integer(2);
            if (!q.isNull(3))
                c.precision = q.integer(3);
            if (!q.isNull(4))
                c.scale = q.integer(4);
            c.charUsed = q.text(5);
            out.push_back(c);
        }
        return out;
    }

public:
    static QString scalarType(const QString& upper, const QString& bare)
    {
        static const QHash<QString, QString> names = {
            {QStringLiteral("NUMBER"), QStringLiteral("NUMBER")},
            {QStringLiteral("NUMERIC"), QStringLiteral("NUMBER")},
            {QStringLiteral("DECIMAL"), QStringLiteral("NUMBER")},
            {QStringLiteral("DEC"), QStringLiteral("NUMBER")},
            {QStringLiteral("INTEGER"), QStringLiteral("NUMBER")},
            {QStringLiteral("INT"), QStringLiteral("NUMBER")},
            {QStringLiteral("SMALLINT"), QStringLiteral("NUMBER")},
            {QStringLiteral("PLS_INTEGER"), QStringLiteral("BINARY_INTEGER")},
            {QStringLiteral("BINARY_INTEGER"), QStringLiteral("BINARY_INTEGER")},
            {QStringLiteral("NATURAL"), QStringLiteral("BINARY_INTEGER")},
            {QStringLiteral("POSITIVE"), QStringLiteral("BINARY_INTEGER")},
            {QStringLiteral("SIMPLE_INTEGER"), QStringLiteral("BINARY_INTEGER")},
            {QStringLiteral("FLOAT"), QStringLiteral("FLOAT")},
            {QStringLiteral("REAL"), QStringLiteral("FLOAT")},
            {QStringLiteral("DOUBLE PRECISION"), QStringLiteral("FLOAT")},
            {QStringLiteral("BINARY_DOUBLE"), QStringLiteral("BINARY_DOUBLE")},
            {QStringLiteral("BINARY_FLOAT"), QStringLiteral("BINARY_FLOAT")},
            {QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR2")},
            {QStringLiteral("VARCHAR"), QStringLiteral("VARCHAR2")},
            {QStringLiteral("STRING"), QStringLiteral("VARCHAR2")},
            {QStringLiteral("CHAR"), QStringLiteral("CHAR")},
            {QStringLiteral("CHARACTER"), QStringLiteral("CHAR")},
            {QStringLiteral("NCHAR"), QStringLiteral("NCHAR")},
            {QStringLiteral("NVARCHAR2"), QStringLiteral("NVARCHAR2")},
            {QStringLiteral("CLOB"), QStringLiteral("CLOB")},
            {QStringLiteral("NCLOB"), QStringLiteral("NCLOB")},
            {QStringLiteral("BLOB"), QStringLiteral("BLOB")},
            {QStringLiteral("RAW"), QStringLiteral("RAW")},
            {QStringLiteral("LONG"), QStringLiteral("LONG")},
            {QStringLiteral("LONG RAW"), QStringLiteral("LONG RAW")},
            {QStringLiteral("DATE"), QStringLiteral("DATE")},
            {QStringLiteral("BOOLEAN"), QStringLiteral("PL/SQL BOOLEAN")},
            {QStringLiteral("SYS_REFCURSOR"), QStringLiteral("REF CURSOR")},
            {QStringLiteral("ROWID"), QStringLiteral("ROWID")},
            {QStringLiteral("UROWID"), QStringLiteral("UROWID")},
        };
        if (bare.startsWith(QLatin1String("TIMESTAMP"))) {
            if (upper.contains(QLatin1String("LOCAL TIME ZONE")))
                return QStringLiteral("TIMESTAMP WITH LOCAL TIME ZONE");
            if (upper.contains(QLatin1String("TIME ZONE")))
                return QStringLiteral("TIMESTAMP WITH TIME ZONE");
            return QStringLiteral("TIMESTAMP");
        }
        if (bare.startsWith(QLatin1String("INTERVAL YEAR")))
            return QStringLiteral("INTERVAL YEAR TO MONTH");
        if (bare.startsWith(QLatin1String("INTERVAL DAY")))
            return QStringLiteral("INTERVAL DAY TO SECOND");
        return names.value(bare, QStringLiteral("UNDEFINED"));
    }

private:
    sqlite3* m_db;
    QString m_owner;
    QString m_package;
    const QHash<QString, TypeDecl>& m_types;
};

// What CREATE TYPE declares: an object type (its attributes and methods, a subtype UNDER
// another) or a collection (TABLE OF, VARRAY); none for a type only named (CREATE TYPE t;).
struct TypeShape
{
    QString typecode = QStringLiteral("OBJECT"); // OBJECT or COLLECTION
    int attributes = 0;
    std::vector<std::pair<QString, QString>> attributeTypes; // name, type as written
    int methods = 0;
    bool final = true;
    bool instantiable = true;
    QString supertypeOwner, supertypeName;
    // A collection: TABLE or VARYING ARRAY, a VARRAY's limit, the element's type as written.
    QString collType;
    std::optional<qint64> upperBound;
    QString elementType;
    // Offsets of each attribute's name and type, and of the element's type.
    std::vector<std::pair<int, int>> attributeAt;
    int elementTypeAt = -1;
    // A declaration that does not parse: the symbol where it stops (PLS-00103), at its offset.
    QString unexpected;
    int unexpectedAt = -1;
};

// The symbol where a type's declaration stops parsing.
struct UnexpectedSymbol
{
    Token token;
};

bool isWord(const Token& t)
{
    return t.kind == TokenKind::Ident || t.kind == TokenKind::QuotedIdent;
}

// The syntax of a type an attribute or a collection's element is declared with: words (a name,
// schema.name, REF name, TIMESTAMP WITH TIME ZONE, NUMBER NULL ...) and size groups after them
// ("(10)", "(8,2)", "(20 CHAR)", "(*,-2)"). `after` is the token that follows the type.
void checkTypeSyntax(const std::vector<Token>& tokens, const Token& after)
{
    auto at = [&](size_t i) -> const Token& { return i < tokens.size() ? tokens[i] : after; };
    if (!isWord(at(0)))
        throw UnexpectedSymbol{at(0)};
    for (size_t i = 1; i < tokens.size();) {
        const Token& t = tokens[i];
        if (isWord(t) || t.is(".") || t.is("@")) {
            ++i;
            continue;
        }
        if (!t.is("("))
            throw UnexpectedSymbol{t};
        ++i;
        if (at(i).kind != TokenKind::Number && !at(i).is("*"))
            throw UnexpectedSymbol{at(i)};
        ++i;
        if (isWord(at(i))) // CHAR or BYTE
            ++i;
        if (at(i).is(",")) {
            ++i;
            if (at(i).is("-") || at(i).is("+"))
                ++i;
            if (at(i).kind != TokenKind::Number)
                throw UnexpectedSymbol{at(i)};
            ++i;
        }
        if (!at(i).is(")"))
            throw UnexpectedSymbol{at(i)};
        ++i;
    }
}

// The declaration after CREATE TYPE's name; the cursor is after the name.
std::optional<TypeShape> parseTypeShape(Cursor& c, const QString& owner)
{
    c.accept("FORCE");
    while (!c.atEnd() && !c.at("AS") && !c.at("IS") && !c.at("UNDER"))
        c.take(); // AUTHID ..., OID '...'
    if (c.atEnd())
        return std::nullopt;
    TypeShape shape;
    auto expect = [&](const char* word) {
        if (!c.accept(word))
            throw UnexpectedSymbol{c.peek()};
    };
    auto name = [&] {
        if (c.peek().kind != TokenKind::Ident && c.peek().kind != TokenKind::QuotedIdent)
            throw UnexpectedSymbol{c.peek()};
        return c.name();
    };
    try {
        if (c.accept("UNDER")) {
            QString schema, supertype = name();
            if (c.accept(".")) {
                schema = supertype;
                supertype = name();
            }
            shape.supertypeOwner = schema.isEmpty() ? owner : schema;
            shape.supertypeName = supertype;
        } else {
            c.take();
            if (c.at("TABLE") || c.at("VARRAY") || c.at("VARYING")) {
                shape.typecode = QStringLiteral("COLLECTION");
                if (c.accept("TABLE")) {
                    shape.collType = QStringLiteral("TABLE");
                } else {
                    if (c.accept("VARYING"))
                        expect("ARRAY");
                    else
                        c.take();
                    shape.collType = QStringLiteral("VARYING ARRAY");
                    expect("(");
                    if (c.peek().kind != TokenKind::Number)
                        throw UnexpectedSymbol{c.peek()};
                    shape.upperBound = c.take().text.toLongLong();
                    expect(")");
                }
                expect("OF");
                // The element's type runs to NOT NULL or the end.
                std::vector<Token> element;
                for (int depth = 0;;) {
                    const Token& t = c.peek(static_cast<int>(element.size()));
                    if (t.kind == TokenKind::End || (depth <= 0 && (t.is("NOT") || t.is("/"))))
                        break;
                    depth += t.is("(") ? 1 : t.is(")") ? -1 : 0;
                    element.push_back(t);
                }
                // OF NOT NULL names no element type.
                if (element.empty())
                    throw UnexpectedSymbol{c.peek()};
                checkTypeSyntax(element, c.peek(static_cast<int>(element.size())));
                shape.elementTypeAt = element.front().pos;
                shape.elementType = typeText(c, {QStringLiteral("NOT"), QStringLiteral("/")});
                return shape;
            }
            expect("OBJECT");
        }
        // Attributes and methods, at the top level of the parenthesized list; each attribute
        // has a name and a type.
        expect("(");
        bool itemStart = true;
        bool inAttribute = false;
        std::vector<Token> typeTokens; // the current attribute's type
        for (int depth = 1; depth > 0;) {
            if (c.atEnd())
                throw UnexpectedSymbol{c.peek()};
            const Token t = c.take();
            if (t.is("/")) // the statement's ";" inside the list
                throw UnexpectedSymbol{t};
            const bool itemEnd = depth == 1 && (t.is(",") || t.is(")"));
            if (itemEnd && (itemStart || (inAttribute && shape.attributeTypes.back().second.isEmpty())))
                throw UnexpectedSymbol{t};
            if (itemEnd && inAttribute) {
                checkTypeSyntax(typeTokens, t);
                shape.attributeAt.back().second = typeTokens.front().pos;
            }
            if (inAttribute && !itemEnd) {
                typeTokens.push_back(t);
                QString& type = shape.attributeTypes.back().second;
                type += (type.isEmpty() || t.is("(") || t.is(")") || t.is(",") || t.is(".") ||
                                 type.endsWith(QLatin1Char('(')) || type.endsWith(QLatin1Char('.'))
                             ? QString()
                             : QStringLiteral(" ")) +
                        t.raw();
            }
            if (t.is("(")) {
                ++depth;
            } else if (t.is(")")) {
                --depth;
                inAttribute = inAttribute && depth > 0;
            } else if (depth == 1 && t.is(",")) {
                itemStart = true;
                inAttribute = false;
                continue;
            } else if (depth == 1 && itemStart) {
                // A method starts with MEMBER, STATIC, CONSTRUCTOR, MAP or ORDER (after any
                // [NOT] OVERRIDING/FINAL/INSTANTIABLE words); anything else is an attribute.
                if (t.is("MEMBER") || t.is("STATIC") || t.is("CONSTRUCTOR") || t.is("MAP") || t.is("ORDER"))
                    ++shape.methods;
                else if (!t.is("NOT") && !t.is("OVERRIDING") && !t.is("FINAL") && !t.is("INSTANTIABLE")) {
                    if (t.kind != TokenKind::Ident && t.kind != TokenKind::QuotedIdent)
                        throw UnexpectedSymbol{t};
                    ++shape.attributes;
                    shape.attributeTypes.emplace_back(t.text, QString());
                    shape.attributeAt.emplace_back(t.pos, -1);
                    typeTokens.clear();
                    inAttribute = true;
                } else
                    continue;
            }
            itemStart = false;
        }
    } catch (const UnexpectedSymbol& u) {
        shape.unexpectedAt = u.token.kind == TokenKind::End ? static_cast<int>(c.sql().size()) : u.token.pos;
        shape.unexpected = u.token.kind == TokenKind::End ? QStringLiteral("end-of-file")
                           : u.token.is("/")              ? QStringLiteral(";")
                                                          : u.token.raw();
        return shape;
    }
    while (!c.atEnd()) {
        const bool negated = c.accept("NOT");
        if (c.accept("FINAL"))
            shape.final = !negated;
        else if (c.accept("INSTANTIABLE"))
            shape.instantiable = !negated;
        else
            c.take();
    }
    return shape;
}

struct UnitDecl
{
    QString kind; // PROCEDURE, FUNCTION, PACKAGE, PACKAGE BODY, TYPE, TYPE BODY
    std::optional<TypeShape> typeShape;
    QString schema;
    QString name;
    int namePos = 0;
    int sourceStart = 0;
    bool orReplace = false;
    bool force = false; // CREATE OR REPLACE TYPE name FORCE: replaced under other types too
    std::vector<Subprogram> subprograms;
    QHash<QString, TypeDecl> types;
};

UnitDecl parseUnit(const QString& original)
{
    const QString sql = LexablePlsql(original);
    UnitDecl u;
    Cursor c(sql);
    c.expect("CREATE");
    if (c.accept("OR")) {
        c.expect("REPLACE");
        u.orReplace = true;
    }
    if (!c.accept("EDITIONABLE"))
        c.accept("NONEDITIONABLE");
    u.sourceStart = c.peek().pos;
    u.kind = c.take().text;
    if ((u.kind == QLatin1String("PACKAGE") || u.kind == QLatin1String("TYPE")) && c.accept("BODY"))
        u.kind += QStringLiteral(" BODY");
    u.namePos = c.pos();
    std::tie(u.schema, u.name) = c.qualified(903);
    if (u.kind == QLatin1String("PACKAGE BODY") || u.kind == QLatin1String("TYPE BODY"))
        return u; // the body's subprograms are those the package declares
    if (u.kind == QLatin1String("TYPE")) {
        u.force = c.at("FORCE");
        u.typeShape = parseTypeShape(c, u.schema);
        return u;
    }
    if (u.kind != QLatin1String("PACKAGE")) {
        // A standalone unit: its header, under its own name.
        Cursor again(sql);
        while (again.peek().pos < u.namePos - 1)
            again.take();
        again.qualified(903);
        Subprogram parsed;
        parsed.function = u.kind == QLatin1String("FUNCTION");
        parseParameters(again, parsed);
        if (parsed.function) {
            again.expect("RETURN");
            parsed.returnType =
                typeText(again, {QStringLiteral("IS"), QStringLiteral("AS"), QStringLiteral("PIPELINED"),
                                 QStringLiteral("DETERMINISTIC"), QStringLiteral("PARALLEL_ENABLE"),
                                 QStringLiteral("RESULT_CACHE"), QStringLiteral("AUTHID")});
        }
        while (!again.atEnd() && !again.at("IS") && !again.at("AS")) {
            const Token t = again.take();
            parsed.pipelined = parsed.pipelined || t.is("PIPELINED");
            parsed.deterministic = parsed.deterministic || t.is("DETERMINISTIC");
        }
        parsed.name = u.name;
        u.subprograms.push_back(parsed);
        return u;
    }
    // A package's declaration part: its clauses up to IS/AS, then the declarations up to END.
    while (!c.atEnd() && !c.at("IS") && !c.at("AS"))
        c.take();
    c.take();
    while (!c.atEnd() && !c.at("END")) {
        if (c.accept("PROCEDURE") || c.at("FUNCTION")) {
            const bool function = c.accept("FUNCTION");
            u.subprograms.push_back(parseHeader(c, function));
            skipStatement(c);
        } else if (c.accept("TYPE")) {
            const QString name = c.name();
            c.expect("IS");
            u.types.insert(name, parseTypeDecl(c));
        } else {
            skipStatement(c);
        }
    }
    // Overloads: the subprograms sharing a name are numbered in their order.
    QHash<QString, int> counts, seen;
    for (const Subprogram& s : u.subprograms)
        ++counts[s.name];
    for (Subprogram& s : u.subprograms)
        if (counts.value(s.name) > 1)
            s.overload = QString::number(++seen[s.name]);
    return u;
}

void writeArguments(sqlite3* db, qint64 objectId, int subprogramId, const std::vector<ArgumentRow>& rows)
{
    Sql insert(db, QStringLiteral(
                       "INSERT INTO \"SYS$ARG\"(OBJ_ID, SUBPROGRAM_ID, SEQUENCE, ARGUMENT_NAME, POSITION, "
                       "DATA_LEVEL, DATA_TYPE, DEFAULT_VALUE, IN_OUT, DATA_LENGTH, DATA_PRECISION, "
                       "DATA_SCALE, TYPE_OWNER, TYPE_NAME, TYPE_SUBNAME, CHAR_USED) "
                       "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int sequence = 0;
    for (const ArgumentRow& r : rows) {
        // The placeholder of a subprogram without parameters has sequence 0.
        const int seq = r.dataType.isEmpty() ? 0 : ++sequence;
        insert.bind(1, objectId).bind(2, static_cast<qint64>(subprogramId)).bind(3, static_cast<qint64>(seq));
        insert.bind(4, r.name).bind(5, static_cast<qint64>(r.position)).bind(6, static_cast<qint64>(r.level));
        insert.bind(7, r.dataType).bind(8, r.defaultText).bind(9, r.mode);
        for (const auto& [index, value] :
             {std::pair{10, r.length}, std::pair{11, r.precision}, std::pair{12, r.scale}})
            value ? insert.bind(index, *value) : insert.bindNull(index);
        insert.bind(13, r.typeOwner).bind(14, r.typeName).bind(15, r.typeSubname).bind(16, r.charUsed);
        insert.run();
        insert.reset();
    }
}

// What the unit names from the schema: its tables, views, sequences and other units (the
// body also depends on its package), and SYS.STANDARD as every unit does.
void writeDependencies(sqlite3* db, qint64 objectId, const UnitDecl& u, const QString& owner,
                       const QString& sql)
{
    Sql insert(db, QStringLiteral(
                       "INSERT INTO \"SYS$DEP\"(OBJ_ID, REF_OWNER, REF_NAME, REF_TYPE) VALUES(?, ?, ?, ?)"));
    QSet<QString> done;
    auto add = [&](const QString& refOwner, const QString& name, const QString& type) {
        const QString key = refOwner + QLatin1Char('.') + name + QLatin1Char('.') + type;
        if (done.contains(key))
            return;
        done.insert(key);
        insert.bind(1, objectId).bind(2, refOwner).bind(3, name).bind(4, type);
        insert.run();
        insert.reset();
    };
    if (u.kind == QLatin1String("PACKAGE BODY"))
        add(owner, u.name, QStringLiteral("PACKAGE"));
    if (u.kind == QLatin1String("TYPE BODY"))
        add(owner, u.name, QStringLiteral("TYPE"));
    add(QStringLiteral("SYS"), QStringLiteral("STANDARD"), QStringLiteral("PACKAGE"));
    for (const NamedObject& o : NamedObjects(db, owner, sql.mid(u.sourceStart), u.name))
        add(o.owner, o.name, o.type);
}

// ALL_TYPES' row of a type: its kind and counts, none while it is only named.
void writeTypeShape(sqlite3* db, qint64 id, const QString& owner, const std::optional<TypeShape>& shape)
{
    for (const char* table : {"SYS$TYPE", "SYS$TYPEATTR", "SYS$COLLTYPE"}) {
        Sql clear(db, QStringLiteral("DELETE FROM \"%1\" WHERE OBJ_ID = ?").arg(QLatin1String(table)));
        clear.bind(1, id).run();
    }
    if (!shape || shape->unexpectedAt >= 0)
        return;
    Sql attribute(db, QStringLiteral("INSERT INTO \"SYS$TYPEATTR\"(OBJ_ID, ATTR_NO, ATTR_NAME, ATTR_TYPE) "
                                     "VALUES(?, ?, ?, ?)"));
    qint64 number = 0;
    for (const auto& [name, type] : shape->attributeTypes) {
        attribute.bind(1, id).bind(2, ++number).bind(3, name).bind(4, type).run();
        attribute.reset();
    }
    Sql row(db,
            QStringLiteral("INSERT INTO \"SYS$TYPE\"(OBJ_ID, TYPECODE, ATTRIBUTES, METHODS, FINAL, "
                           "INSTANTIABLE, SUPERTYPE_OWNER, SUPERTYPE_NAME) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    row.bind(1, id).bind(2, shape->typecode).bind(3, static_cast<qint64>(shape->attributes));
    row.bind(4, static_cast<qint64>(shape->methods));
    row.bind(5, shape->final ? QStringLiteral("YES") : QStringLiteral("NO"));
    row.bind(6, shape->instantiable ? QStringLiteral("YES") : QStringLiteral("NO"));
    if (shape->supertypeName.isEmpty()) {
        row.bindNull(7).bindNull(8);
    } else {
        row.bind(7, shape->supertypeOwner.isEmpty() ? owner : shape->supertypeOwner)
            .bind(8, shape->supertypeName);
    }
    row.run();
    if (shape->collType.isEmpty())
        return;
    Sql collection(db,
                   QStringLiteral("INSERT INTO \"SYS$COLLTYPE\"(OBJ_ID, COLL_TYPE, UPPER_BOUND, ELEM_TYPE) "
                                  "VALUES(?, ?, ?, ?)"));
    collection.bind(1, id).bind(2, shape->collType);
    shape->upperBound ? collection.bind(3, *shape->upperBound) : collection.bindNull(3);
    collection.bind(4, shape->elementType).run();
}

void recompileById(SampleSession& session, sqlite3* db, qint64 objectId);

// A declaration that does not parse: PLS-00103 at the symbol where it stops. Else the types
// a type's attributes or elements name that do not exist: PLS-00201 at each, then the end of
// the analysis, as Oracle reports them.
std::vector<CompileError> typeErrors(sqlite3* db, const QString& owner, const UnitDecl& u,
                                     const QString& source)
{
    std::vector<CompileError> errors;
    if (!u.typeShape)
        return errors;
    // The line and column of an offset in the source.
    auto lineColumn = [&](int pos) {
        const int line = static_cast<int>(source.left(pos).count(QLatin1Char('\n'))) + 1;
        const int column =
            pos - (pos > 0 ? static_cast<int>(source.lastIndexOf(QLatin1Char('\n'), pos - 1)) + 1 : 0) + 1;
        return std::pair{line, column};
    };
    if (u.typeShape->unexpectedAt >= 0) {
        const auto [line, column] = lineColumn(std::max(0, u.typeShape->unexpectedAt - u.sourceStart));
        errors.push_back(
            {line, column,
             QStringLiteral("PLS-00103: Encountered the symbol \"%1\"").arg(u.typeShape->unexpected), 103});
        return errors;
    }
    auto known = [&](const QString& type) {
        QString upper = type.toUpper().trimmed();
        if (upper.startsWith(QLatin1String("REF ")))
            upper = upper.mid(4).trimmed();
        const QString bare = upper.section(QLatin1Char('('), 0, 0).trimmed();
        if (bare.isEmpty() || bare.contains(QLatin1Char('%')) ||
            ArgumentWriter::scalarType(upper, bare) != QLatin1String("UNDEFINED"))
            return true;
        const QStringList parts = bare.split(QLatin1Char('.'));
        const QString name = QString(parts.last()).remove(QLatin1Char('"'));
        const QString schema = parts.size() > 1 ? QString(parts.first()).remove(QLatin1Char('"')) : owner;
        return ddl::FindObject(db, schema, name, {QStringLiteral("TYPE")}).has_value() ||
               ddl::FindObject(db, QStringLiteral("PUBLIC"), name, {QStringLiteral("SYNONYM")}).has_value();
    };
    auto report = [&](const QString& type, const QString& after) {
        // The type's place: after the attribute's name, or after OF.
        const QRegularExpression place(
            QStringLiteral("\\b%1\\s+(?=%2)")
                .arg(QRegularExpression::escape(after),
                     QRegularExpression::escape(type.section(QLatin1Char('('), 0, 0))),
            QRegularExpression::CaseInsensitiveOption);
        const auto m = place.match(source);
        const auto [line, column] = lineColumn(m.hasMatch() ? static_cast<int>(m.capturedEnd()) : 0);
        errors.push_back({line, column,
                          QStringLiteral("PLS-00201: identifier '%1' must be declared")
                              .arg(type.section(QLatin1Char('('), 0, 0).trimmed().toUpper()),
                          201});
    };
    // Two attributes of one name; a string type without its length.
    const TypeShape& shape = *u.typeShape;
    auto at = [&](int offset, const QString& text, int number) {
        const auto [line, column] = lineColumn(std::max(0, offset - u.sourceStart));
        errors.push_back({line, column, text, number});
    };
    auto unsized = [](const QString& type) {
        static const QStringList strings = {QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR"),
                                            QStringLiteral("NVARCHAR2")};
        return !type.contains(QLatin1Char('(')) &&
               strings.contains(type.section(QLatin1Char(' '), 0, 0).toUpper());
    };
    const QString tooLong =
        QStringLiteral("PLS-00215: String length constraints must be in range (1 .. 32767)");
    QSet<QString> names;
    for (size_t i = 0; i < shape.attributeTypes.size(); ++i) {
        const auto& [name, type] = shape.attributeTypes[i];
        const auto [nameAt, typeAt] = i < shape.attributeAt.size() ? shape.attributeAt[i] : std::pair{0, 0};
        if (names.contains(name))
            at(nameAt,
               QStringLiteral(
                   "PLS-00410: duplicate fields in RECORD,TABLE or argument list are not permitted"),
               410);
        names.insert(name);
        if (unsized(type))
            at(typeAt, tooLong, 215);
    }
    if (unsized(shape.elementType))
        at(shape.elementTypeAt, tooLong, 215);
    for (const auto& [name, type] : u.typeShape->attributeTypes)
        if (!known(type))
            report(type, name);
    if (!u.typeShape->elementType.isEmpty() && !known(u.typeShape->elementType))
        report(u.typeShape->elementType, QStringLiteral("OF"));
    if (!errors.empty())
        errors.push_back({0, 0, QStringLiteral("PL/SQL: Compilation unit analysis terminated"), 0});
    return errors;
}

// The units being compiled now, by owner, name and kind: a unit naming one of them (units
// naming each other) does not compile it again.
thread_local QSet<QString> t_compiling;

struct CompilingGuard
{
    explicit CompilingGuard(QString key)
        : key(std::move(key))
    {
        t_compiling.insert(this->key);
    }
    ~CompilingGuard() { t_compiling.remove(key); }
    CompilingGuard(const CompilingGuard&) = delete;
    CompilingGuard& operator=(const CompilingGuard&) = delete;
    QString key;
};

// The unit's catalog rows, in the DDL transaction under way: a new unit, or one replaced
// (also when ALTER ... COMPILE builds it again from its own source).
void storeUnit(SampleSession& session, sqlite3* db, const UnitDecl& u, const QString& owner,
               const QString& sql)
{
    QString source = sql.mid(u.sourceStart);
    while (!source.isEmpty() && source.back().isSpace())
        source.chop(1);
    const bool typeBody = u.kind == QLatin1String("TYPE BODY");
    const bool body = u.kind == QLatin1String("PACKAGE BODY") || typeBody;
    const int ns = body ? 2 : 1;
    // A body without its declaration is kept, but cannot be valid.
    std::vector<CompileError> errors;
    if (body && !ddl::FindObject(db, owner, u.name,
                                 {typeBody ? QStringLiteral("TYPE") : QStringLiteral("PACKAGE")})) {
        const int column = static_cast<int>(u.namePos - 1 - u.sourceStart) + 1;
        errors.push_back(
            {1, column,
             QStringLiteral("PLS-00304: cannot compile body of '%1' without its header").arg(u.name), 304});
        errors.push_back({0, 0, QStringLiteral("PL/SQL: Compilation unit analysis terminated"), 0});
    } else if (u.kind == QLatin1String("TYPE")) {
        errors = typeErrors(db, owner, u, source);
    } else {
        const QString key = owner + QLatin1Char('.') + u.name + QLatin1Char('.') + u.kind;
        CompilingGuard guard(key);
        errors = plsql::CompileUnit(session, db, owner, source, u.kind,
                                    [&](qint64 id) { recompileById(session, db, id); });
    }
    const QString status = errors.empty() ? QStringLiteral("VALID") : QStringLiteral("INVALID");
    qint64 id = 0;
    if (auto existing = ddl::FindInNamespace(db, owner, u.name, ns)) {
        if (!u.orReplace || existing->type != u.kind)
            throw OraError(955, QStringLiteral("name is already used by an existing object"), u.namePos);
        id = existing->id;
        Sql touch(db,
                  QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ?, STATUS = ? WHERE OBJ_ID = ?"));
        touch.bind(1, ddl::Now(session)).bind(2, status).bind(3, id).run();
    } else {
        id = ddl::AddObject(session, owner, u.name, u.kind, ns, status);
    }
    // The unit's earlier rows, or those of a dropped unit whose object id this one got.
    for (const char* table : {"SYS$SOURCE", "SYS$PROC", "SYS$ARG", "SYS$DEP"}) {
        Sql clear(db, QStringLiteral("DELETE FROM \"%1\" WHERE OBJ_ID = ?").arg(QLatin1String(table)));
        clear.bind(1, id).run();
    }
    WriteCompileErrors(session, db, id, errors);
    WriteSource(db, id, source);
    Sql stamp(db, QStringLiteral("INSERT OR REPLACE INTO \"SYS$COMPILED\"(OBJ_ID, STAMP) "
                                 "SELECT ?, COALESCE(MAX(STAMP), 0) + 1 FROM \"SYS$COMPILED\""));
    stamp.bind(1, id).run();
    if (u.kind == QLatin1String("TYPE"))
        writeTypeShape(db, id, owner, u.typeShape);
    writeDependencies(db, id, u, owner, sql);
    const QString package = u.kind == QLatin1String("PACKAGE") ? u.name : QString();
    ArgumentWriter writer(db, owner, package, u.types);
    Sql proc(db, QStringLiteral("INSERT INTO \"SYS$PROC\"(OBJ_ID, SUBPROGRAM_ID, PROCEDURE_NAME, OVERLOAD, "
                                "PIPELINED, DETERMINISTIC) VALUES(?, ?, ?, ?, ?, ?)"));
    int subprogramId = 0;
    for (const Subprogram& s : u.subprograms) {
        ++subprogramId;
        proc.bind(1, id).bind(2, static_cast<qint64>(subprogramId)).bind(3, s.name).bind(4, s.overload);
        proc.bind(5, s.pipelined ? QStringLiteral("YES") : QStringLiteral("NO"));
        proc.bind(6, s.deterministic ? QStringLiteral("YES") : QStringLiteral("NO"));
        proc.run();
        proc.reset();
        std::vector<ArgumentRow> rows;
        if (s.function) {
            ArgumentRow result;
            result.mode = QStringLiteral("OUT");
            writer.add(rows, result, s.returnType);
        }
        int position = 0;
        for (const Parameter& p : s.parameters) {
            ArgumentRow row;
            row.name = p.name;
            row.position = ++position;
            row.mode = p.mode;
            row.defaultText = p.defaultText;
            writer.add(rows, row, p.type);
        }
        if (rows.empty()) {
            // A procedure without parameters: one placeholder row.
            ArgumentRow placeholder;
            placeholder.position = 1;
            rows.push_back(placeholder);
        }
        writeArguments(db, id, subprogramId, rows);
    }
}

// A unit the code being compiled names, compiled again because it is invalid.
void recompileById(SampleSession& session, sqlite3* db, qint64 objectId)
{
    Sql object(db, QStringLiteral("SELECT OWNER, NAME, TYPE FROM \"SYS$OBJ\" WHERE OBJ_ID = ?"));
    object.bind(1, objectId);
    if (!object.step())
        return;
    const QString owner = object.text(0);
    const QString key = owner + QLatin1Char('.') + object.text(1) + QLatin1Char('.') + object.text(2);
    const QString type = object.text(2);
    object.reset();
    if (t_compiling.contains(key) ||
        (type != QLatin1String("PROCEDURE") && type != QLatin1String("FUNCTION") &&
         type != QLatin1String("PACKAGE") && type != QLatin1String("PACKAGE BODY")))
        return;
    RecompileProgramUnit(session, db, objectId, owner);
}

} // namespace

std::vector<NamedObject> NamedObjects(sqlite3* db, const QString& owner, const QString& code,
                                      const QString& self)
{
    std::vector<NamedObject> out;
    std::vector<Token> tokens;
    try {
        tokens = Tokenize(LexablePlsql(code));
    } catch (const EDatabaseError&) {
        // Text the SQL lexer cannot read (PL/SQL has its own): no dependencies from it.
    }
    QSet<QString> done;
    for (const Token& t : tokens) {
        if (t.kind != TokenKind::Ident || t.text == self || done.contains(t.text))
            continue;
        done.insert(t.text);
        if (auto object = ddl::FindInNamespace(db, owner, t.text, 1)) {
            if (object->type == QLatin1String("TABLE") || object->type == QLatin1String("VIEW") ||
                object->type == QLatin1String("SEQUENCE") || object->type == QLatin1String("SYNONYM") ||
                object->type == QLatin1String("PROCEDURE") || object->type == QLatin1String("FUNCTION") ||
                object->type == QLatin1String("PACKAGE") || object->type == QLatin1String("TYPE"))
                out.push_back({object->owner, object->name, object->type});
        }
    }
    return out;
}

void CreateProgramUnit(SampleSession& session, const QString& sql)
{
    const UnitDecl u = parseUnit(sql);
    const QString owner = ddl::CreationSchema(
        session, u.schema,
        u.kind.startsWith(QLatin1String("TYPE")) ? QStringLiteral("TYPE") : QStringLiteral("PROCEDURE"),
        u.namePos);
    ddl::CheckNameLength(session, u.name, u.namePos);
    ddl::InDdl(session, [&](sqlite3* db) {
        // A type is replaced only while no table is built on it (nor, without FORCE, a type).
        if (u.kind == QLatin1String("TYPE") && u.orReplace &&
            ddl::FindObject(db, owner, u.name, {QStringLiteral("TYPE")})) {
            const ddl::TypeDependents dependents = ddl::DependentsOfType(db, owner, u.name);
            if (dependents.hasTables() || (!dependents.types.empty() && !u.force))
                throw ddl::TypeHasDependents(u.namePos);
        }
        storeUnit(session, db, u, owner, sql);
        // What names the unit is compiled again before it runs (a body follows its heading).
        if (!u.kind.endsWith(QLatin1String(" BODY")))
            ddl::InvalidateDependentViews(session, db, owner, u.name);
    });
}

void WriteCompileErrors(SampleSession& session, sqlite3* db, qint64 objectId,
                        const std::vector<CompileError>& errors)
{
    Sql clear(db, QStringLiteral("DELETE FROM \"SYS$ERROR\" WHERE OBJ_ID = ?"));
    clear.bind(1, objectId).run();
    Sql insert(db, QStringLiteral("INSERT INTO \"SYS$ERROR\"(OBJ_ID, SEQUENCE, LINE, POSITION, TEXT, "
                                  "MESSAGE_NUMBER) VALUES(?, ?, ?, ?, ?, ?)"));
    qint64 sequence = 0;
    for (const CompileError& e : errors) {
        insert.bind(1, objectId).bind(2, ++sequence).bind(3, static_cast<qint64>(e.line));
        insert.bind(4, static_cast<qint64>(e.position))
            .bind(5, e.text)
            .bind(6, static_cast<qint64>(e.messageNumber));
        insert.run();
        insert.reset();
    }
    if (!errors.empty())
        session.noteCompilationErrors();
}

void WriteSource(sqlite3* db, qint64 objectId, const QString& source)
{
    Sql insert(db, QStringLiteral("INSERT INTO \"SYS$SOURCE\"(OBJ_ID, LINE, TEXT) VALUES(?, ?, ?)"));
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Each line keeps its line feed; the last one has none.
        QString text = lines[i];
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        if (i + 1 < lines.size())
            text += QLatin1Char('\n');
        insert.bind(1, objectId).bind(2, static_cast<qint64>(i + 1)).bind(3, text);
        insert.run();
        insert.reset();
    }
}

QString StoredSource(sqlite3* db, qint64 objectId)
{
    Sql lines(db, QStringLiteral("SELECT TEXT FROM \"SYS$SOURCE\" WHERE OBJ_ID = ? ORDER BY LINE"));
    lines.bind(1, objectId);
    QString source;
    while (lines.step())
        source += lines.text(0);
    return source;
}

void RecompileProgramUnit(SampleSession& session, sqlite3* db, qint64 objectId, const QString& owner)
{
    const QString sql = QStringLiteral("CREATE OR REPLACE ") + StoredSource(db, objectId);
    storeUnit(session, db, parseUnit(sql), owner, sql);
}

void RecompileReferencedUnit(SampleSession& session, sqlite3* db, qint64 objectId)
{
    recompileById(session, db, objectId);
}

bool RecompileInvalidUnit(SampleSession& session, qint64 objectId)
{
    // As Oracle's automatic recompilation: within the session's transaction, or in one of
    // its own that never waits (while another session writes, the unit stays invalid).
    sqlite3* db = session.connection();
    const bool own = !session.inTransaction();
    try {
        if (own)
            BeginImmediate(db, 0, "sample unit compile");
        Sql owner(db, QStringLiteral("SELECT OWNER, TYPE FROM \"SYS$OBJ\" WHERE OBJ_ID = ?"));
        owner.bind(1, objectId);
        if (owner.step()) {
            const QString schema = owner.text(0);
            const bool trigger = owner.text(1) == QLatin1String("TRIGGER");
            owner.reset();
            if (trigger)
                RecompileTrigger(session, db, objectId, schema);
            else
                RecompileProgramUnit(session, db, objectId, schema);
        }
        if (own)
            ExecSqlite(db, QStringLiteral("COMMIT"));
    } catch (const EDatabaseError&) {
        if (own && !sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    session.database().catalogChanged();
    Sql status(db, QStringLiteral("SELECT STATUS FROM \"SYS$OBJ\" WHERE OBJ_ID = ?"));
    status.bind(1, objectId);
    return status.step() && status.text(0) == QLatin1String("VALID");
}

} // namespace sample
