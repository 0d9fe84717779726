#include "editors/table/tableddl.h"

#include "common/qzsub.h"

namespace {

constexpr int kColumnField = 31;
const QString kIndent = QStringLiteral("    ");

QString EndField(QString text)
{
    if (!text.endsWith(QLatin1Char(' ')))
        text += QLatin1Char(' ');
    return text;
}

bool IsLobType(const QString& type)
{
    const QString upper = type.toUpper();
    return upper == QLatin1String("NCLOB") || upper == QLatin1String("CLOB") ||
           upper == QLatin1String("BLOB") || upper == QLatin1String("BFILE");
}

QString SizeText(const TTableColumnRow& row)
{
    const QString size = row.Cell(TableCol::Size);
    return size.isEmpty() ? QString() : QLatin1Char('(') + size + QLatin1Char(')');
}

// The type, size and default of a new column, or its expression when it is virtual.
QString ColumnBody(const TTableColumnRow& row, int dbVer, bool virtualWord)
{
    if (dbVer >= 110000 && row.IsVirtual())
        return QStringLiteral("AS (") + row.Cell(TableCol::Default) +
               (virtualWord ? QStringLiteral(") VIRTUAL") : QStringLiteral(")"));
    QString text = row.Cell(TableCol::Type) + SizeText(row);
    if (!row.Cell(TableCol::Default).isEmpty())
        text += QStringLiteral(" DEFAULT ") + row.Cell(TableCol::Default);
    return text;
}

QString AlterTableName(const QString& schema, const QString& name)
{
    return QuoteIdentifier(schema) + QLatin1Char('.') + QuoteIdentifier(name);
}

QString LobStorageText(const TTableLobStorage& lob)
{
    QString text;
    const auto add = [&text](const QString& value, const QString& head, const QString& tail) {
        if (!value.isEmpty())
            text += head + value + tail;
    };
    add(lob.initial, QStringLiteral("INITIAL "), QStringLiteral("K "));
    add(lob.next, QStringLiteral("NEXT "), QStringLiteral("K "));
    add(lob.minExtents, QStringLiteral("MINEXTENTS "), QStringLiteral(" "));
    add(lob.maxExtents, QStringLiteral("MAXEXTENTS "), QStringLiteral(" "));
    add(lob.pctIncrease, QStringLiteral("PCTINCREASE "), QStringLiteral(" "));
    add(lob.freelists, QStringLiteral("FREELISTS "), QStringLiteral(" "));
    add(lob.freelistGroups, QStringLiteral("FREELIST GROUPS "), QStringLiteral(" "));
    add(lob.bufferPool, QStringLiteral("BUFFER_POOL "), QStringLiteral(" "));
    return text;
}

void AddLobClauses(QStringList& s, const TTableLobStorage& lob)
{
    // The names come from the dictionary as stored: quoted like the column list's.
    s << QStringLiteral("LOB (") + QuoteIdentifier(lob.column) + QStringLiteral(") STORE AS ") +
             QuoteIdentifier(lob.segment);
    s << QStringLiteral("(");
    s << kIndent + QStringLiteral("TABLESPACE ") + QuoteIdentifier(lob.tablespace);
    s << kIndent + (lob.inRow == QLatin1String("YES") ? QStringLiteral("ENABLE STORAGE IN ROW")
                                                      : QStringLiteral("DISABLE STORAGE IN ROW"));
    if (!lob.chunk.isEmpty())
        s << kIndent + QStringLiteral("CHUNK ") + lob.chunk;
    if (!lob.pctVersion.isEmpty())
        s << kIndent + QStringLiteral("PCTVERSION ") + lob.pctVersion;
    if (lob.cache == QLatin1String("YES"))
        s << kIndent + QStringLiteral("CACHE");
    else if (lob.cache == QLatin1String("CACHEREADS"))
        s << kIndent + QStringLiteral("CACHE READS");
    else
        s << kIndent + QStringLiteral("NOCACHE");
    s << kIndent +
             (lob.logging == QLatin1String("YES") ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"));
    const QString storage = LobStorageText(lob);
    if (!storage.isEmpty())
        s << kIndent + QStringLiteral("STORAGE( ") + storage + QLatin1Char(')');
    s << kIndent + QStringLiteral("INDEX ") + QuoteIdentifier(lob.index);
    s << QStringLiteral(")");
}

// The element lines of the constraints, each ending with ",".
QStringList ConstraintLines(const TTableCreateInput& in)
{
    QStringList s;
    if (in.copyMode && !in.copyIndex)
        return s;
    for (const TTableConstNode& node : in.constraints) {
        const QString type = node.Sub(0);
        const bool key = type == QLatin1String("PRIMARY KEY") || type == QLatin1String("UNIQUE");
        // A copy carries its primary key only, which always comes first.
        if (in.copyMode && type != QLatin1String("PRIMARY KEY"))
            break;
        const QString head = kIndent + QStringLiteral("CONSTRAINT ") + QuoteIdentifier(node.name) +
                             QLatin1Char(' ') + type + QLatin1Char(' ') + node.Sub(1);
        const QString disable =
            node.Sub(2) == QLatin1String("DISABLED") ? QStringLiteral(" DISABLE") : QString();
        if (key && in.indexOrganized && type == QLatin1String("PRIMARY KEY")) {
            s << head + QLatin1Char(',');
        } else if (key && in.keyStorage) {
            s << head + QStringLiteral(" USING INDEX");
            if (in.keyStorageLines)
                s += in.keyStorageLines(node.name);
            s.last() += QLatin1Char(',');
        } else {
            s << head + disable + QLatin1Char(',');
        }
    }
    return s;
}

} // namespace

QString PadCreateColumn(const QString& quotedName)
{
    const int width = GetByteWidth(quotedName);
    return EndField(quotedName + QString(std::max(0, kColumnField - width), QLatin1Char(' ')));
}

QString PadAlterColumn(const QString& quotedName)
{
    return EndField(quotedName.leftJustified(kColumnField));
}

bool TableColumnsNeedCreate(const QList<TTableColumnRow>& rows, const QList<QStringList>& loaded,
                            bool gridChanged, int dbVer)
{
    if (!gridChanged)
        return false;
    int k = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const TTableColumnRow& row = rows.at(i);
        if (row.loadedPos == 0) {
            if (i != rows.size() - 1)
                return true;
            continue;
        }
        ++k;
        if (row.loadedPos != k)
            return true;
        if (dbVer <= 90001 && row.Cell(TableCol::Name) != loaded.value(k - 1).value(TableCol::Name))
            return true;
    }
    return k < loaded.size();
}

QStringList TableCreateLines(const TTableCreateInput& in)
{
    QStringList s;
    const QString create =
        in.temporary ? QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ") : QStringLiteral("CREATE TABLE ");
    const bool objectTable = !in.objectType.isEmpty();
    if (objectTable)
        s << create + in.createName + QStringLiteral(" OF ") + in.objectType;
    else
        s << create + in.createName;

    QStringList elements;
    for (const TTableColumnRow& row : in.columns) {
        const QString name = row.Cell(TableCol::Name);
        if (name.isEmpty())
            continue;
        const QString field = kIndent + PadCreateColumn(QuoteIdentifier(name));
        if (objectTable) {
            if (!row.NotNull() && row.Cell(TableCol::Default).isEmpty())
                continue;
            QString line = field;
            if (!row.Cell(TableCol::Default).isEmpty())
                line += QStringLiteral(" DEFAULT ") + row.Cell(TableCol::Default);
            if (row.NotNull())
                line += QStringLiteral(" NOT NULL");
            elements << line + QLatin1Char(',');
            continue;
        }
        QString line = field + ColumnBody(row, in.dbVer, true);
        if (row.NotNull())
            line += QStringLiteral(" NOT NULL");
        elements << line + QLatin1Char(',');
    }
    elements += ConstraintLines(in);
    if (!elements.isEmpty())
        elements.last().chop(1);
    if (!objectTable || !elements.isEmpty()) {
        s << QStringLiteral("(");
        s += elements;
        s << QStringLiteral(")");
    }

    if (in.physicalClauses && in.dbVer >= 80000) {
        for (const TTableLobStorage& lob : in.lobs)
            AddLobClauses(s, lob);
        for (const TTableNested& nested : in.nested)
            s << QStringLiteral("NESTED TABLE ") + QuoteIdentifier(nested.column) +
                     QStringLiteral(" STORE AS ") + QuoteIdentifier(nested.storageTable);
    }
    s += in.inMemoryLines;
    s += in.storageLines;
    s << QStringLiteral("/");

    if (!in.comment.isEmpty())
        s << QStringLiteral("COMMENT ON TABLE ") + in.createName + QStringLiteral(" IS ") +
                 QuoteLiteral(in.comment)
          << QStringLiteral("/");
    for (const TTableColumnRow& row : in.columns)
        if (!row.Cell(TableCol::Name).isEmpty() && !row.Cell(TableCol::Comment).isEmpty())
            s << QStringLiteral("COMMENT ON COLUMN ") + in.createName + QLatin1Char('.') +
                     QuoteIdentifier(row.Cell(TableCol::Name)) + QStringLiteral(" IS ") +
                     QuoteLiteral(row.Cell(TableCol::Comment))
              << QStringLiteral("/");
    return s;
}

QStringList TableAlterLines(const TTableAlterInput& in)
{
    const QString table = AlterTableName(in.schema, in.name);
    QStringList clauses;
    for (const TTableColumnRow& row : in.columns) {
        if (row.Cell(TableCol::Name).isEmpty())
            continue;
        if (row.loadedPos == 0) {
            QString line = QStringLiteral("ADD(") +
                           PadAlterColumn(QuoteIdentifier(row.Cell(TableCol::Name))) +
                           ColumnBody(row, in.dbVer, false);
            if (row.NotNull())
                line += QStringLiteral(" NOT NULL");
            clauses << line + QLatin1Char(')');
            continue;
        }
        const QStringList old = in.loaded.value(row.loadedPos - 1, QStringList(TableCol::Count, QString()));
        const auto changed = [&](int col) { return row.Cell(col) != old.value(col); };
        const bool typeChanged = changed(TableCol::Type);
        const bool sizeChanged = changed(TableCol::Size);
        const bool notNullChanged = changed(TableCol::NotNull);
        const bool defaultChanged = changed(TableCol::Default);
        if (!typeChanged && !sizeChanged && !notNullChanged && !defaultChanged)
            continue;
        // The column is named as loaded: a rename follows in a statement of its own.
        QString line = QStringLiteral("MODIFY(") + PadAlterColumn(QuoteIdentifier(old.value(TableCol::Name)));
        if (in.dbVer >= 110000 && row.IsVirtual()) {
            line += QStringLiteral("AS (") + row.Cell(TableCol::Default) + QLatin1Char(')');
        } else {
            // A LOB column's type cannot be named again when only its constraint or default changes.
            const QString type = row.Cell(TableCol::Type);
            if (!((notNullChanged || defaultChanged) && IsLobType(type)))
                line += type;
            line += SizeText(row);
            const QString def = row.Cell(TableCol::Default);
            if (defaultChanged || (in.dbVer >= 120000 && sizeChanged && IsOnNullDefault(def)))
                line += def.isEmpty() ? QStringLiteral(" DEFAULT NULL") : QStringLiteral(" DEFAULT ") + def;
        }
        if (notNullChanged)
            line += row.NotNull() ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL");
        clauses << line + QLatin1Char(')');
    }
    clauses += in.storageClauses;

    QStringList s;
    if (!clauses.isEmpty()) {
        const bool versionCompresses = in.dbVerEx >= 9020003;
        if (versionCompresses && in.compressChanged == 0)
            s << QStringLiteral("ALTER TABLE ") + table << QStringLiteral("MOVE NOCOMPRESS")
              << QStringLiteral("/");
        s << QStringLiteral("ALTER TABLE ") + table;
        s += clauses;
        s << QStringLiteral("/");
        if (versionCompresses && in.compressChanged == 1)
            s << QStringLiteral("ALTER TABLE ") + table << QStringLiteral("MOVE COMPRESS")
              << QStringLiteral("/");
    }
    if (in.dbVer > 90001)
        for (const TTableColumnRow& row : in.columns) {
            if (row.Cell(TableCol::Name).isEmpty() || row.loadedPos == 0)
                continue;
            const QString oldName = in.loaded.value(row.loadedPos - 1).value(TableCol::Name);
            if (row.Cell(TableCol::Name) != oldName)
                s << QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" RENAME COLUMN ") +
                         QuoteIdentifier(oldName) + QStringLiteral(" TO ") +
                         QuoteIdentifier(row.Cell(TableCol::Name))
                  << QStringLiteral("/");
        }
    s += in.partitionStatements;
    if (in.commentChanged)
        s << QStringLiteral("COMMENT ON TABLE ") + in.createName + QStringLiteral(" IS ") +
                 QuoteLiteral(in.comment)
          << QStringLiteral("/");
    for (const TTableColumnRow& row : in.columns) {
        if (row.Cell(TableCol::Name).isEmpty())
            continue;
        const QString oldComment =
            row.loadedPos == 0 ? QString() : in.loaded.value(row.loadedPos - 1).value(TableCol::Comment);
        if (row.Cell(TableCol::Comment) != oldComment)
            s << QStringLiteral("COMMENT ON COLUMN ") + in.createName + QLatin1Char('.') +
                     QuoteIdentifier(row.Cell(TableCol::Name)) + QStringLiteral(" IS ") +
                     QuoteLiteral(row.Cell(TableCol::Comment))
              << QStringLiteral("/");
    }
    s += in.inMemoryStatements;
    return s;
}

QStringList TableDropLines(const QString& schema, const QString& name, bool cascade, bool purge)
{
    QString line = QStringLiteral("DROP TABLE ") + AlterTableName(schema, name);
    if (cascade)
        line += QStringLiteral(" CASCADE CONSTRAINTS");
    if (purge)
        line += QStringLiteral(" PURGE");
    return {line, QStringLiteral("/")};
}
