/*
 * Reads a table's definition from Oracle's dictionary views into the structures of the editor. A
 * load picks its statement for the server version, sends it through the runner and gets the whole
 * result back from Rows, with the query already closed; the fields are then taken by their
 * position in the select list. Older servers get constants in place of columns they lack, so the
 * positions hold for all versions. Where binding the names is not wanted or finds nothing, some
 * loads put them into the statement as quoted literals. The loader keeps no results between calls.
 */
#include "editors/table/tableloader.h"

#include "common/qzdbquery.h"
#include "common/qzoracle.h"
#include "common/qzsub.h"
#include "editors/table/schemaquery.h"
#include "platform/db/qzquery.h"

namespace {

QString Literal(const QString& text)
{
    return QuoteLiteral(text);
}

} // namespace

TTableLoader::TTableLoader(TTableQueryRunner runner, int dbVer, int dbVerEx, bool dbaMode)
    : m_runner(std::move(runner))
    , m_dbVer(dbVer)
    , m_dbVerEx(dbVerEx)
    , m_dbaMode(dbaMode)
{
}

QString TTableLoader::Row::Text(int i) const
{
    // A null, an empty string and an index past the end of the row all read as an empty string.
    const QVariant value = values.value(i);
    return value.isNull() ? QString() : value.toString();
}

QString TTableLoader::Ver(int version, const QString& s1, const QString& s2) const
{
    // Thresholds of up to six digits compare with the version, longer ones with the long form.
    const int current = version >= 1000000 ? m_dbVerEx : m_dbVer;
    // A threshold of 110000 is compared with m_dbVer, one of 9020003 with m_dbVerEx. A version
    // equal to the threshold already gets s1.
    return current >= version ? s1 : s2;
}

bool TTableLoader::UsesLiterals() const
{
    // Asked by the loads that have both a bind and a literal form of their statement; the answer
    // depends on the server version and the client version together.
    return NamesAsLiterals(m_dbVer, OCIVersion);
}

// Runs a statement and copies its whole result. Because the query is closed before the rows are
// returned, a caller can run further statements while it loops over them, as LoadConstTree does
// for the columns of each key. longFields holds the positions, from 0, of the fields to be read
// through ClientLongText.
QList<TTableLoader::Row> TTableLoader::Rows(const QString& sql, const QStringList& params,
                                            const QList<int>& longFields) const
{
    TqzQuery* query = m_runner(sql, params);
    QList<Row> rows;
    try {
        for (; !query->eof(); query->next()) {
            Row row;
            for (int i = 0; i < query->fieldCount(); ++i) {
                TqzField& field = query->fields(i);
                // Null is tested first, so neither way of reading is used on a null; the row keeps
                // its length with an invalid QVariant in that place.
                if (field.isNull())
                    row.values << QVariant();
                else if (longFields.contains(i))
                    row.values << ClientLongText(query->fields(i));
                else
                    row.values << field.value();
            }
            rows << row;
        }
    } catch (...) {
        // The query belongs to the runner's side and must not stay open after a failed fetch; the
        // error itself goes on to the caller.
        query->close();
        throw;
    }
    query->close();
    return rows;
}

// ---------------------------------------------------------------------------------------
// Statement texts

namespace {

// Kept apart from the select list because LoadHead cuts exactly this length off the end of
// TableQuery to put a literal condition there. TableQuery must therefore end with it.
const QString kTableTail = QStringLiteral(
    "FROM ALL_TABLES A, ALL_TAB_COMMENTS B WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME AND A.OWNER = "
    "B.OWNER AND A.TABLE_NAME = B.TABLE_NAME");

// The same join and conditions as the bind form, with the names quoted into the text. The blank
// before WHERE is supplied here, so the FROM part comes without one.
QString LiteralTail(const QString& from, const QString& schema, const QString& name)
{
    return from + QStringLiteral(" WHERE A.OWNER = ") + Literal(schema) +
           QStringLiteral(" AND A.TABLE_NAME = ") + Literal(name) +
           QStringLiteral(" AND A.OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME");
}

} // namespace

// Selects 22 columns, numbered 0 to 21, whatever the version. A column that a server lacks is
// replaced by a blank or empty constant, so that the later ones do not move. LoadHead has a second
// list for object tables with the same numbering; a column added here has to be added there too.
QString TTableLoader::TableQuery() const
{
    return QStringLiteral(
               "SELECT B.COMMENTS, A.CLUSTER_NAME, A.PCT_FREE, A.PCT_USED, A.INI_TRANS, A.MAX_TRANS, "
               "A.TABLESPACE_NAME, A.INITIAL_EXTENT, A.NEXT_EXTENT, A.MIN_EXTENTS, A.MAX_EXTENTS, "
               "A.PCT_INCREASE, ") +
           Ver(70200, QStringLiteral("A.FREELISTS, A.FREELIST_GROUPS, "),
               QStringLiteral("' ' FREELISTS, ' ' FREELIST_GROUPS, ")) +
           Ver(80000, QStringLiteral("A.BUFFER_POOL, A.LOGGING, "),
               QStringLiteral("' ' BUFFER_POOL, ' ' LOGGING, ")) +
           QStringLiteral("A.CACHE, ") +
           Ver(80100, QStringLiteral("A.DURATION, A.TEMPORARY, A.ROW_MOVEMENT, A.IOT_TYPE "),
               QStringLiteral("' ' DURATION, ' ' TEMPORARY, ' ' ROW_MOVEMENT, A.IOT_TYPE ")) +
           Ver(9020003, QStringLiteral(", A.COMPRESSION "), QStringLiteral(", ''")) + kTableTail;
}

// LoadColumns reads this list by number, for example 7 for the default and 11 for the virtual
// flag. ALL_TAB_COLS is needed from 11 on for VIRTUAL_COLUMN, but it also lists hidden columns,
// hence the extra condition. The DECODE turns nullability into the cell text of the grid: empty
// for a nullable column, "1" for NOT NULL.
QString TTableLoader::ColumnQuery() const
{
    return QStringLiteral("SELECT A.COLUMN_NAME, A.DATA_TYPE, ") +
           Ver(80000, QStringLiteral("A.DATA_TYPE_OWNER, "), QStringLiteral("' ' DATA_TYPE_OWNER, ")) +
           QStringLiteral("A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, ") +
           QStringLiteral("DECODE(A.NULLABLE, 'Y', '', '1'), A.DATA_DEFAULT, B.COMMENTS, ") +
           Ver(90000, QStringLiteral("A.CHAR_LENGTH,"), QStringLiteral("A.DATA_LENGTH, ")) +
           Ver(90000, QStringLiteral("A.CHAR_USED, "), QStringLiteral("'B' CHAR_USED, ")) +
           Ver(110000, QStringLiteral("A.VIRTUAL_COLUMN, "), QStringLiteral("'NO' VIRTUAL_COLUMN, ")) +
           Ver(120000, QStringLiteral("A.DEFAULT_ON_NULL "), QStringLiteral("'NO' DEFAULT_ON_NULL ")) +
           QStringLiteral("FROM ") +
           Ver(110000, QStringLiteral("ALL_TAB_COLS A, "), QStringLiteral("ALL_TAB_COLUMNS A, ")) +
           QStringLiteral("ALL_COL_COMMENTS B ") +
           QStringLiteral("WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :TABLENAME AND A.OWNER = B.OWNER AND "
                          "A.TABLE_NAME = B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME ") +
           Ver(110000, QStringLiteral("AND A.HIDDEN_COLUMN = 'NO' "), QString()) +
           QStringLiteral("ORDER BY A.COLUMN_ID");
}

// The bind form of the constraint list. LoadConstTree builds a literal form with the same columns
// and reads both by the same numbers, so they must stay alike.
QString TTableLoader::ConstraintQuery() const
{
    return QStringLiteral(
               "SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, "
               "DELETE_RULE, STATUS, ") +
           Ver(80000, QStringLiteral("GENERATED "), QStringLiteral("' ' GENERATED ")) +
           QStringLiteral("FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME ORDER BY "
                          "CONSTRAINT_NAME");
}

// Number 3, the index type, decides how the column text is built, and number 4, the visibility,
// which image the node gets.
QString TTableLoader::IndexQuery() const
{
    return QStringLiteral("SELECT OWNER, INDEX_NAME, UNIQUENESS, ") +
           Ver(80000, QStringLiteral("INDEX_TYPE "), QStringLiteral("' ' INDEX_TYPE ")) +
           QStringLiteral(",") +
           Ver(110000, QStringLiteral("VISIBILITY "), QStringLiteral("' ' VISIBILITY ")) +
           QStringLiteral(
               "FROM ALL_INDEXES WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :TABLENAME ORDER BY INDEX_NAME");
}

// USER_SEGMENTS has no OWNER column, so the owner is joined only in DBA mode. The extents are
// divided by 1024: 65536 bytes come out as 64.
QString TTableLoader::LobStorageQuery() const
{
    return QStringLiteral(
               "SELECT A.COLUMN_NAME, A.SEGMENT_NAME, B.TABLESPACE_NAME,  A.IN_ROW, A.CHUNK, A.PCTVERSION, "
               "A.CACHE, A.LOGGING, B.INITIAL_EXTENT / 1024, B.NEXT_EXTENT / 1024, B.MIN_EXTENTS, "
               "B.MAX_EXTENTS, B.PCT_INCREASE, B.FREELISTS, B.FREELIST_GROUPS, B.BUFFER_POOL, A.INDEX_NAME "
               "FROM ALL_LOBS A, ") +
           (m_dbaMode ? QStringLiteral("DBA_SEGMENTS B ") : QStringLiteral("USER_SEGMENTS B ")) +
           QStringLiteral(
               "WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME AND A.SEGMENT_NAME = B.SEGMENT_NAME AND "
               "B.SEGMENT_TYPE = 'LOBSEGMENT'") +
           (m_dbaMode ? QStringLiteral(" AND A.OWNER = B.OWNER") : QString());
}

// ---------------------------------------------------------------------------------------
// Loads

std::optional<TTableHead> TTableLoader::LoadHead(const QString& schema, const QString& name) const
{
    const QStringList params{schema, name};
    // Up to four reads, and the first that finds a row wins: ALL_TABLES with binds, then with
    // literals, and from 8.0 on ALL_OBJECT_TABLES in the same two ways.
    QList<Row> rows = Rows(TableQuery(), params);
    if (rows.isEmpty()) {
        QString sql = TableQuery();
        // Removes the bind condition and leaves the select list, to which the literal condition is
        // added.
        sql.chop(kTableTail.size());
        rows = Rows(sql + LiteralTail(QStringLiteral("FROM ALL_TABLES A, ALL_TAB_COMMENTS B"), schema, name),
                    {});
    }
    bool objectTable = false;
    if (rows.isEmpty() && m_dbVer >= 80000) {
        // This list matches TableQuery except at 17 and 18, where the owner and name of the object
        // type stand in place of DURATION and TEMPORARY.
        const QString head =
            QStringLiteral(
                "SELECT B.COMMENTS, A.CLUSTER_NAME, A.PCT_FREE, A.PCT_USED, A.INI_TRANS, A.MAX_TRANS, "
                "A.TABLESPACE_NAME, A.INITIAL_EXTENT, A.NEXT_EXTENT, A.MIN_EXTENTS, A.MAX_EXTENTS, "
                "A.PCT_INCREASE, A.FREELISTS, A.FREELIST_GROUPS, A.BUFFER_POOL, A.LOGGING, A.CACHE, "
                "A.TABLE_TYPE_OWNER, A.TABLE_TYPE, A.ROW_MOVEMENT, A.IOT_TYPE ") +
            Ver(9020003, QStringLiteral(", A.COMPRESSION "), QStringLiteral(", ''"));
        rows = Rows(head + QStringLiteral(
                               "FROM ALL_OBJECT_TABLES A, ALL_TAB_COMMENTS B WHERE A.OWNER = :OWNER AND "
                               "A.TABLE_NAME = :NAME AND A.OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME"),
                    params);
        if (rows.isEmpty())
            rows = Rows(head + LiteralTail(QStringLiteral("FROM ALL_OBJECT_TABLES A, ALL_TAB_COMMENTS B"),
                                           schema, name),
                        {});
        // Set even if both reads came back empty; the check that follows then returns before the
        // flag is used.
        objectTable = true;
    }
    if (rows.isEmpty())
        return std::nullopt;
    TTableHead head;
    // Values are stored as text by position, nulls as empty strings, so the numbering of the
    // select list carries over to Value().
    for (int i = 0; i < rows.first().values.size(); ++i)
        head.values << rows.first().Text(i);
    if (objectTable) {
        // Read for object tables only: in a relational table the same positions hold the duration
        // and the temporary flag.
        head.typeSchema = head.Value(17);
        head.typeName = head.Value(18);
    }
    return head;
}

QList<TTableColumnRow> TTableLoader::LoadColumns(const QString& schema, const QString& name,
                                                 const QString& semantics, const TTableRefPrefix& refPrefix,
                                                 bool& nested) const
{
    QList<TTableColumnRow> columns;
    // Position 7 is DATA_DEFAULT, a LONG column of the dictionary.
    const QList<Row> rows = Rows(ColumnQuery(), {schema, name}, {7});
    for (const Row& r : rows) {
        TTableColumnRow column;
        // Trimmed because servers before 8.0 get a blank constant here, which must count as no
        // owner.
        const QString typeOwner = r.Text(2).trimmed();
        // The flag is set for a column whose type has an owner, and it is never reset here, so the
        // caller has to start it with false.
        if (!typeOwner.isEmpty())
            nested = true;
        column.cells[TableCol::Name] = r.Text(0);
        // A virtual column shows the marker kVirtualType instead of its data type. Other types get
        // the owner's prefix, if they have an owner, in front of the type name.
        column.cells[TableCol::Type] =
            r.Text(11) == QLatin1String("YES")
                ? kVirtualType
                : (typeOwner.isEmpty() ? QString() : refPrefix(typeOwner, schema)) + r.Text(1);
        // Works from the type cell, so that cell has to be filled before. Number 9 is the length
        // in characters from 9.0 on and the byte length before; number 10 then says "B".
        column.cells[TableCol::Size] = FormatColumnSize(column.cells[TableCol::Type], r.Value(3), r.Value(4),
                                                        r.Value(5), r.Value(9), r.Text(10), semantics);
        column.cells[TableCol::NotNull] = r.Text(6);
        // DEFAULT_ON_NULL is carried in the text of the default: a default of 0 with the option
        // becomes "ON NULL 0".
        QString def = r.Text(12) == QLatin1String("YES") ? QStringLiteral("ON NULL ") : QString();
        def += r.Text(7).trimmed();
        // A default of NULL is no default at all.
        column.cells[TableCol::Default] = def == QLatin1String("NULL") ? QString() : def;
        column.cells[TableCol::Comment] = r.Text(8);
        // Counts from 1 in the order of COLUMN_ID. The size is taken before the row is appended,
        // so the first column gets 1.
        column.loadedPos = static_cast<int>(columns.size()) + 1;
        columns << column;
    }
    return columns;
}

// Returns the columns in key order, joined with the character 1. A comma or blank would not do, as
// quoted names may contain them; callers split at the same character.
QString TTableLoader::KeyColumns(const QString& schema, const QString& name, const QString& constraint) const
{
    QStringList names;
    for (const Row& r :
         Rows(QStringLiteral("SELECT COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND "
                             "TABLE_NAME = :NAME AND CONSTRAINT_NAME = :CONST ORDER BY POSITION"),
              {schema, name, constraint}))
        names << r.Text(0);
    return names.join(QLatin1Char('\x01'));
}

// Builds the column text of an index. A plain index gives bare names, as in A, B. A function-based
// one gives quoted names, with the expression in place of a generated column: NAME followed by a
// descending UPPER("CITY") becomes "NAME", UPPER("CITY") DESC.
QString TTableLoader::IndexColumns(const QString& owner, const QString& index, bool functionBased) const
{
    QString text;
    const QList<Row> columns =
        Rows(QStringLiteral("SELECT COLUMN_NAME FROM ALL_IND_COLUMNS WHERE INDEX_OWNER = "
                            ":OWNER AND INDEX_NAME = :NAME ORDER BY COLUMN_POSITION"),
             {owner, index});
    for (const Row& c : columns) {
        const QString column = c.Text(0);
        if (!functionBased) {
            text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + column;
            continue;
        }
        // The separator goes in front of the next part, and not when the text is still empty or
        // already ends with a comma.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char(',')))
            text += QStringLiteral(", ");
        // Oracle keeps an index expression in a hidden column with a generated name that starts
        // with SYS_NC. Such a name says nothing to a reader, so the expression is looked up below.
        if (!column.contains(QLatin1String("SYS_NC"))) {
            text += QLatin1Char('"') + column + QLatin1Char('"');
            continue;
        }
        // Matched through the column position, because ALL_IND_EXPRESSIONS does not carry the
        // column name. Field 0, the expression, is a LONG. Descending columns are stored as
        // expressions as well, which is why DESC is added in this branch.
        const QList<Row> expressions = Rows(
            QStringLiteral(
                "SELECT A.COLUMN_EXPRESSION, B.DESCEND FROM ALL_IND_EXPRESSIONS A, ALL_IND_COLUMNS B WHERE "
                "A.INDEX_OWNER = :OWNER AND A.INDEX_NAME = :NAME AND B.INDEX_OWNER = :OWNER AND "
                "B.INDEX_NAME = :NAME AND A.COLUMN_POSITION = B.COLUMN_POSITION AND B.COLUMN_NAME = "
                ":COLUMN_NAME ORDER BY A.COLUMN_POSITION"),
            {owner, index, column}, {0});
        for (const Row& e : expressions)
            text += e.Text(0) + (e.Text(1) == QLatin1String("DESC") ? QStringLiteral(" DESC") : QString());
    }
    return text;
}

// Fills the tree in three steps: constraints, indexes, triggers. The constraints have to come
// first, since the index step compares its names with them. Servers that need literals get them
// for the constraint list; the other statements of this method use binds.
TTableConstTree TTableLoader::LoadConstTree(const QString& schema, const QString& name,
                                            const TTableRefPrefix& refPrefix) const
{
    TTableConstTree tree;
    QList<Row> constraints;
    if (UsesLiterals()) {
        constraints =
            Rows(QStringLiteral("SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_OWNER, "
                                "R_CONSTRAINT_NAME, DELETE_RULE, STATUS, ") +
                     Ver(80000, QStringLiteral("GENERATED "), QStringLiteral("' ' GENERATED ")) +
                     QStringLiteral("FROM ALL_CONSTRAINTS WHERE OWNER = ") + Literal(schema) +
                     QStringLiteral(" AND TABLE_NAME = ") + Literal(name) +
                     QStringLiteral(" ORDER BY CONSTRAINT_NAME"),
                 {}, {2});
    } else {
        constraints = Rows(ConstraintQuery(), {schema, name}, {2});
    }
    // Turns the joined result of KeyColumns into a list for display, with each name quoted where
    // QuoteIdentifier does so.
    const auto quotedList = [](const QString& joined) {
        QStringList quoted;
        for (const QString& column : joined.split(QLatin1Char('\x01'), Qt::SkipEmptyParts))
            quoted << QuoteIdentifier(column);
        return quoted.join(QStringLiteral(", "));
    };
    for (const Row& r : constraints) {
        const QString constName = r.Text(0);
        const QString type = r.Text(1);
        const QString status = r.Text(6);
        TTableConstNode node{constName, TableImage::Constraint, {}};
        // Nodes are made for the types C, P, U and R; a constraint of another type adds nothing to
        // the tree.
        if (type == QLatin1String("C")) {
            const QString condition = r.Text(2);
            // Oracle stores NOT NULL as a check constraint, which the column grid already shows.
            // From 8.0 on, "ID" IS NOT NULL with a generated name is left out, but the same
            // condition under a name given by the user stays. Before 8.0 that distinction is not
            // available, so the text of the condition alone decides.
            const bool shown = m_dbVer >= 80000 ? !condition.contains(QLatin1String("IS NOT NULL")) ||
                                                      r.Text(7).contains(QLatin1String("USER"))
                                                : !condition.contains(QLatin1String("NOT NULL"));
            if (!shown)
                continue;
            node.subItems = {QStringLiteral("CHECK"), QLatin1Char('(') + condition + QLatin1Char(')'),
                             status};
            tree.constraints << node;
        } else if (type == QLatin1String("P")) {
            // The raw names go to tree.primary in key order, and the quoted ones are used just for
            // the text of the node.
            const QString columns = KeyColumns(schema, name, constName);
            tree.primary = columns.split(QLatin1Char('\x01'), Qt::SkipEmptyParts);
            node.subItems = {QStringLiteral("PRIMARY KEY"),
                             QLatin1Char('(') + quotedList(columns) + QLatin1Char(')'), status};
            // The query sorts by name, so the primary key is put in front to stand first whatever
            // it is called.
            tree.constraints.prepend(node);
        } else if (type == QLatin1String("U")) {
            node.subItems = {QStringLiteral("UNIQUE"),
                             QLatin1Char('(') + quotedList(KeyColumns(schema, name, constName)) +
                                 QLatin1Char(')'),
                             status};
            tree.constraints << node;
        } else if (type == QLatin1String("R")) {
            TForeignKeyRef ref;
            ref.columns = KeyColumns(schema, name, constName).split(QLatin1Char('\x01'), Qt::SkipEmptyParts);
            ref.deleteRule = r.Text(5);
            // Fields 3 and 4 name the referenced key. Its columns are read in key order, as are
            // the columns of this side, so equal positions in the two lists belong together.
            const QList<Row> target =
                Rows(QStringLiteral("SELECT OWNER, TABLE_NAME, COLUMN_NAME FROM ALL_CONS_COLUMNS "
                                    "WHERE OWNER = :OWNER AND CONSTRAINT_NAME = :NAME ORDER BY "
                                    "POSITION"),
                     {r.Text(3), r.Text(4)});
            // If the referenced key cannot be read, owner and table stay empty, and the text below
            // is built without asking for a prefix.
            if (!target.isEmpty()) {
                ref.refOwner = target.first().Text(0);
                ref.refTable = target.first().Text(1);
                if (!target.first().Text(2).isEmpty())
                    for (const Row& t : target)
                        ref.refColumns << t.Text(2);
            }
            const QString text =
                ForeignKeyText(ref, ref.refOwner.isEmpty() ? QString() : refPrefix(ref.refOwner, schema));
            node.foreign = ref;
            // The fourth item is the owner; index and trigger nodes keep theirs in the same place.
            node.subItems = {QStringLiteral("FOREIGN KEY"), text, status, schema};
            tree.constraints << node;
        }
    }

    for (const Row& r : Rows(IndexQuery(), {schema, name})) {
        const QString owner = r.Text(0);
        const QString index = r.Text(1);
        // The index that enforces a key of the same owner is listed, marked as the key's.
        bool keyIndex = false;
        // An equal name is not enough: the index must also belong to the schema of the table,
        // because an index of that name can exist in another schema.
        for (const TTableConstNode& c : std::as_const(tree.constraints))
            if (c.name == index &&
                (c.Sub(0) == QLatin1String("PRIMARY KEY") || c.Sub(0) == QLatin1String("UNIQUE")))
                keyIndex = owner == schema;
        // Before 11 the query delivers just a blank for the visibility, so the node shows ENABLED
        // instead.
        const QString visibility = m_dbVer >= 110000 ? r.Text(4) : QStringLiteral("ENABLED");
        TTableConstNode node{index,
                             visibility == QLatin1String("INVISIBLE") ? TableImage::InvisibleIndex
                                                                      : TableImage::Index,
                             {r.Text(2) + QStringLiteral(" INDEX"),
                              IndexColumns(owner, index, r.Text(3).contains(QLatin1String("FUNCTION-BASED"))),
                              visibility, owner}};
        node.keyIndex = keyIndex;
        tree.indexes << node;
    }

    // The second item is left empty so that the status stands in the third place, as it does for
    // constraints.
    for (const Row& r :
         Rows(QStringLiteral("SELECT OWNER, TRIGGER_NAME, STATUS FROM ALL_TRIGGERS WHERE TABLE_OWNER = "
                             ":OWNER AND TABLE_NAME = :TABLENAME ORDER BY TRIGGER_NAME"),
              {schema, name}))
        tree.triggers << TTableConstNode{
            r.Text(1), TableImage::Trigger, {QStringLiteral("TRIGGER"), QString(), r.Text(2), r.Text(0)}};
    return tree;
}

// The fields are taken strictly in the order of LobStorageQuery, 0 to 16. A column inserted in
// that list shifts the numbers below it.
QList<TTableLobStorage> TTableLoader::LoadLobStorage(const QString& schema, const QString& name) const
{
    QList<TTableLobStorage> lobs;
    for (const Row& r : Rows(LobStorageQuery(), {schema, name})) {
        TTableLobStorage lob;
        lob.column = r.Text(0);
        lob.segment = r.Text(1);
        lob.tablespace = r.Text(2);
        lob.inRow = r.Text(3);
        lob.chunk = r.Text(4);
        lob.pctVersion = r.Text(5);
        lob.cache = r.Text(6);
        lob.logging = r.Text(7);
        lob.initial = r.Text(8);
        lob.next = r.Text(9);
        lob.minExtents = r.Text(10);
        lob.maxExtents = r.Text(11);
        lob.pctIncrease = r.Text(12);
        lob.freelists = r.Text(13);
        lob.freelistGroups = r.Text(14);
        lob.bufferPool = r.Text(15);
        lob.index = r.Text(16);
        lobs << lob;
    }
    return lobs;
}

// Pairs the column of the parent table with the name of the table that stores its nested rows.
QList<TTableNested> TTableLoader::LoadNested(const QString& schema, const QString& name) const
{
    QList<TTableNested> nested;
    for (const Row& r :
         Rows(QStringLiteral("SELECT PARENT_TABLE_COLUMN, TABLE_NAME FROM ALL_NESTED_TABLES WHERE OWNER "
                             "= :OWNER AND PARENT_TABLE_NAME = :NAME"),
              {schema, name}))
        nested << TTableNested{r.Text(0), r.Text(1)};
    return nested;
}

// One LONG or LONG RAW column is enough, and a table can have no more than one. A table that is
// not found gives false.
bool TTableLoader::HasLongColumn(const QString& schema, const QString& name) const
{
    for (const Row& r :
         Rows(QStringLiteral("SELECT DATA_TYPE FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME "
                             "= :NAME"),
              {schema, name}))
        if (r.Text(0) == QLatin1String("LONG") || r.Text(0) == QLatin1String("LONG RAW"))
            return true;
    return false;
}

// B is a key of the given table and A a foreign key that points to it, possibly from another
// schema. The join needs owner and name, since constraint names are unique only within a schema.
QList<QPair<QString, QString>> TTableLoader::ReferencingForeignKeys(const QString& schema,
                                                                    const QString& name) const
{
    const QString head =
        QStringLiteral("SELECT A.OWNER, A.CONSTRAINT_NAME FROM ALL_CONSTRAINTS A, ALL_CONSTRAINTS B "
                       "WHERE A.R_OWNER = B.OWNER AND A.R_CONSTRAINT_NAME = B.CONSTRAINT_NAME AND "
                       "B.OWNER = ");
    const QList<Row> rows =
        UsesLiterals()
            ? Rows(head + Literal(schema) + QStringLiteral(" AND B.TABLE_NAME = ") + Literal(name), {})
            : Rows(head + QStringLiteral(":OWNER AND B.TABLE_NAME = :NAME"), {schema, name});
    QList<QPair<QString, QString>> keys;
    for (const Row& r : rows)
        keys << qMakePair(r.Text(0), r.Text(1));
    return keys;
}

QList<QPair<QString, QString>> TTableLoader::TableIndexes(const QString& schema, const QString& name) const
{
    // Head and tail are shared by the literal and the bind form, so the two cannot drift apart.
    // Indexes of type LOB are left out, because Oracle creates and manages them along with the LOB
    // column.
    const QString head = QStringLiteral("SELECT OWNER, INDEX_NAME FROM ALL_INDEXES WHERE TABLE_OWNER = ");
    const QString tail = QStringLiteral(" AND INDEX_TYPE <> 'LOB' ORDER BY OWNER, INDEX_NAME");
    const QList<Row> rows =
        UsesLiterals()
            ? Rows(head + Literal(schema) + QStringLiteral(" AND TABLE_NAME = ") + Literal(name) + tail, {})
            : Rows(head + QStringLiteral(":OWNER AND TABLE_NAME = :NAME") + tail, {schema, name});
    QList<QPair<QString, QString>> indexes;
    for (const Row& r : rows)
        indexes << qMakePair(r.Text(0), r.Text(1));
    return indexes;
}

QStringList TTableLoader::TablesStartingWith(const QString& schema, const QString& prefix) const
{
    // Escapes the LIKE wildcards in the typed prefix. The backslash goes first, otherwise the
    // backslashes added for "_" and "%" would be doubled. T_1 becomes T\_1%, which finds T_1X but
    // not TA1.
    QString pattern = prefix;
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    pattern.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    pattern.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    pattern += QLatin1Char('%');
    const QString head = QStringLiteral("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = ");
    // The ESCAPE clause is required, as Oracle gives the backslash no special meaning in LIKE
    // without it.
    const QString tail = QStringLiteral(" ESCAPE '\\' ORDER BY TABLE_NAME");
    const QList<Row> rows =
        UsesLiterals()
            ? Rows(head + Literal(schema) + QStringLiteral(" AND TABLE_NAME LIKE ") + Literal(pattern) + tail,
                   {})
            : Rows(head + QStringLiteral(":OWNER AND TABLE_NAME LIKE :NAME") + tail, {schema, pattern});
    QStringList names;
    for (const Row& r : rows)
        names << r.Text(0);
    return names;
}

// Lists the columns that hold data of their own, with their COLUMN_ID. From 11 on, hidden and
// virtual columns are filtered out; older servers have neither flag, so no filter is added. The
// statement has no ORDER BY, so a caller that needs the column order has to sort by the number.
QList<QPair<QString, int>> TTableLoader::StoredColumns(const QString& schema, const QString& name) const
{
    const QString sql =
        QStringLiteral("SELECT COLUMN_NAME, COLUMN_ID FROM ") +
        Ver(110000, QStringLiteral("ALL_TAB_COLS "), QStringLiteral("ALL_TAB_COLUMNS ")) +
        QStringLiteral("WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ") +
        Ver(110000, QStringLiteral("AND HIDDEN_COLUMN = 'NO' AND VIRTUAL_COLUMN = 'NO'"), QString());
    QList<QPair<QString, int>> columns;
    for (const Row& r : Rows(sql, {schema, name}))
        columns << qMakePair(r.Text(0), r.Value(1).toInt());
    return columns;
}
