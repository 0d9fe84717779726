#include "transfer/unload.h"

#include "browser/fobject.h"
#include "browser/sourcebackup.h"
#include "common/qzencoding.h"
#include "common/qzsub.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdbfiles.h"
#include "platform/db/qzquery.h"

#include <QDir>
#include <QIODevice>

#include <algorithm>

namespace {

constexpr int kRowsPerFetch = 1000;
constexpr qsizetype kWriteChunk = 4096;
const QString kDateMask = QStringLiteral("YYYY/MM/DD HH24:MI:SS");
const QString kTimestampMask = QStringLiteral("YYYY/MM/DD HH24:MI:SS.FF");
const QString kZonedMask = QStringLiteral("YYYY/MM/DD HH24:MI:SS.FF TZR");

QString DoubleQuoted(const QString& name)
{
    QString text = name;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Values SQL*Loader reads as text: enclosed, so that commas, quotes and blanks stay theirs.
bool IsTextField(const TqzField& field)
{
    switch (field.dataType()) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
    case TFieldType::ftOraClob:
        return true;
    default:
        return false;
    }
}

// Bytes without a bound, which RAWTOHEX does not take: written in hexadecimal by the program.
bool IsUnboundedBinary(const QString& type)
{
    return type == QLatin1String("BLOB") || type == QLatin1String("LONG RAW");
}

} // namespace

QString UnloadCharacterSet(int encoding)
{
    switch (encoding) {
    case 0:
        return QStringLiteral("JA16SJISTILDE");
    case 3:
        return QStringLiteral("UTF16");
    case 4:
        return QStringLiteral("AL16UTF16");
    default:
        return QStringLiteral("UTF8");
    }
}

QString UnloadFileStem(const QString& owner, const QString& table)
{
    return BackupNamePart(owner) + QLatin1Char('.') + BackupNamePart(table);
}

bool IsUnboundedText(const TUnloadColumn& column)
{
    const QString type = column.DataType.toUpper();
    return type == QLatin1String("CLOB") || type == QLatin1String("NCLOB") || type == QLatin1String("LONG") ||
           IsUnboundedBinary(type);
}

TUnloadPlan BuildUnloadPlan(const QString& owner, const QString& table, const QList<TUnloadColumn>& columns,
                            int encoding, const QList<qint64>& longest)
{
    // The most bytes one UTF-16 unit takes in the data file: three in UTF-8, two in Shift_JIS
    // and UTF-16.
    const qint64 unitBytes = UnloadCharacterSet(encoding) == QLatin1String("UTF8") ? 3 : 2;
    TUnloadPlan plan;
    plan.ControlLines << QStringLiteral("LOAD DATA")
                      << QStringLiteral("CHARACTERSET ") + UnloadCharacterSet(encoding)
                      << QStringLiteral("INFILE ") +
                             QuoteLiteral(UnloadFileStem(owner, table) + QStringLiteral(".DAT"))
                      << QStringLiteral("APPEND")
                      << QStringLiteral("INTO TABLE ") + DoubleQuoted(owner) + QLatin1Char('.') +
                             DoubleQuoted(table)
                      << QStringLiteral("FIELDS TERMINATED BY \",\" OPTIONALLY ENCLOSED BY '\"'")
                      << QStringLiteral("TRAILING NULLCOLS") << QStringLiteral("(");
    QStringList items;
    for (const TUnloadColumn& column : columns) {
        const QString c = DoubleQuoted(column.Name);
        const QString type = column.DataType.toUpper();
        QString line = QStringLiteral("  ") + c;
        bool date = false;
        bool hex = false;
        if (type == QLatin1String("DATE")) {
            items << QStringLiteral("TO_CHAR(") + c + QStringLiteral(", '") + kDateMask +
                         QStringLiteral("') AS ") + c;
            line += QStringLiteral(" DATE ") + DoubleQuoted(kDateMask);
            date = true;
        } else if (type.contains(QLatin1String("TIMESTAMP"))) {
            // A zone kept as its region or offset, so that the load puts back the same instant.
            const bool zoned = type.contains(QLatin1String("TIME ZONE"));
            const QString mask = zoned ? kZonedMask : kTimestampMask;
            items << QStringLiteral("TO_CHAR(") + c + QStringLiteral(", '") + mask +
                         QStringLiteral("') AS ") + c;
            line += QStringLiteral(" \"") +
                    (zoned ? QStringLiteral("TO_TIMESTAMP_TZ(:") : QStringLiteral("TO_TIMESTAMP(:")) +
                    QuoteIdentifier(column.Name).replace(QLatin1Char('"'), QStringLiteral("\\\"")) +
                    QStringLiteral(", '") + mask + QStringLiteral("')\"");
            date = true;
        } else if (type == QLatin1String("RAW")) {
            items << QStringLiteral("RAWTOHEX(") + c + QLatin1Char(')');
            if (column.DataLength > 0 && !column.Virtual)
                line += QStringLiteral(" CHAR(%1)").arg(2 * column.DataLength);
        } else {
            items << c;
            hex = IsUnboundedBinary(type);
            // A value's UTF-16 units: no more than its bytes, or twice its characters.
            qint64 units = 0;
            if (IsUnboundedText(column))
                units = items.size() <= longest.size() ? longest.at(items.size() - 1) : 0;
            else if (type.contains(QLatin1String("CHAR")))
                units = column.CharUsed ? 2 * column.CharLength : column.DataLength;
            if (units > 0 && !column.Virtual)
                line += QStringLiteral(" CHAR(%1)").arg(units * unitBytes);
        }
        line += column.Virtual ? QStringLiteral(" filler ,") : QStringLiteral(",");
        plan.ControlLines << line;
        plan.DateItems << date;
        plan.HexItems << hex;
    }
    plan.ControlLines.last().chop(1);
    plan.ControlLines << QStringLiteral(")");
    plan.SelectList = items.join(QLatin1Char(','));
    return plan;
}

QString UnloadSelect(const QString& owner, const QString& table, const TUnloadPlan& plan)
{
    return QStringLiteral("SELECT ") + plan.SelectList + QStringLiteral(" FROM ") + DoubleQuoted(owner) +
           QLatin1Char('.') + DoubleQuoted(table);
}

bool WriteUnloadRows(TqzQuery& query, const TUnloadPlan& plan, const TqzTextEncoding& encoding,
                     QIODevice* device, TUnloadCounts& counts)
{
    const int fieldCount = query.fieldCount();
    std::vector<bool> quoted(fieldCount);
    std::vector<bool> hex(fieldCount);
    for (int i = 0; i < fieldCount; ++i) {
        quoted[i] = IsTextField(query.fields(i)) && !(i < plan.DateItems.size() && plan.DateItems[i]);
        hex[i] = i < plan.HexItems.size() && plan.HexItems[i];
    }
    counts.Longest.resize(fieldCount);
    QString text;
    auto flush = [&] {
        if (!device) {
            text.clear();
            return true;
        }
        const QByteArray bytes = encoding.encode(text);
        text.clear();
        return device->write(bytes) == bytes.size();
    };
    for (; !query.eof(); query.next()) {
        if (counts.Rows > 0)
            text += QStringLiteral("\r\n");
        for (int i = 0; i < fieldCount; ++i) {
            const TqzField& field = query.fields(i);
            if (!field.isNull()) {
                const QString value =
                    hex[i] ? QString::fromLatin1(field.asBytes().toHex().toUpper()) : field.asString();
                if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
                    ++counts.LineBreakValues;
                counts.Longest[i] = qMax<qint64>(counts.Longest[i], value.size());
                if (!quoted[i])
                    text += value;
                else if (value.isEmpty())
                    text += QStringLiteral("\" \"");
                else
                    text += DoubleQuoted(value);
            }
            text += QLatin1Char(',');
        }
        ++counts.Rows;
        if (text.size() >= kWriteChunk && !flush())
            return false;
    }
    return text.isEmpty() || flush();
}

QList<TUnloadColumn> TqzUnloader::Columns(const QString& owner, const QString& table)
{
    const QString virtualColumn =
        m_owner.DBVer() < 110000 ? QStringLiteral("'' AS VIRTUAL_COLUMN") : QStringLiteral("VIRTUAL_COLUMN");
    TqzQuery* query = m_owner.OpenSQLWithParams(
        QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, ") + virtualColumn +
            QStringLiteral(", COLUMN_ID, DATA_LENGTH, CHAR_LENGTH, CHAR_USED FROM ALL_TAB_COLS "
                           "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID"),
        {owner, table});
    QList<TUnloadColumn> columns;
    for (; !query->eof(); query->next())
        columns.append({query->fields(0).asString(), query->fields(1).asString(),
                        query->fields(2).asString() == QLatin1String("YES"), query->fields(4).asLargeInt(),
                        query->fields(5).asLargeInt(), query->fields(6).asString() == QLatin1String("C")});
    query->close();
    return columns;
}

TUnloadCounts TqzUnloader::Unload(const QString& owner, const QString& table, bool controlFile, bool dataFile)
{
    const QList<TUnloadColumn> columns = Columns(owner, table);
    if (columns.isEmpty())
        throw ETextFileError(owner + QLatin1Char('.') + table +
                             QStringLiteral(" の列を読み込めませんでした。"));
    return WriteUnloadFiles(*m_owner.dbsMain(), m_folder, m_encoding, owner, table, columns, controlFile,
                            dataFile);
}

TUnloadCounts WriteUnloadFiles(TqzConnection& connection, const QString& folder, int encodingOption,
                               const QString& owner, const QString& table,
                               const QList<TUnloadColumn>& columns, bool controlFile, bool dataFile)
{
    TUnloadCounts counts;
    const TUnloadPlan plan = BuildUnloadPlan(owner, table, columns, encodingOption);
    const QString stem = QDir(folder).filePath(UnloadFileStem(owner, table));
    // The data file replaces what its name held: never a file of a database open here.
    if (dataFile)
        if (const QString refusal = qzdb::databaseFileWriteRefusal(stem + QStringLiteral(".DAT"));
            !refusal.isEmpty())
            throw ETextFileError(refusal);
    // CLOB, NCLOB and LONG fields take the length of their longest value: the control file
    // follows the rows.
    const bool measured = controlFile && std::any_of(columns.begin(), columns.end(), IsUnboundedText);
    const auto writeControl = [&] {
        SaveLinesToFile(BuildUnloadPlan(owner, table, columns, encodingOption, counts.Longest).ControlLines,
                        stem + QStringLiteral(".CTL"), TqzTextEncoding(TextEncodingKind::Ansi), false);
    };
    if (controlFile && !measured)
        writeControl();
    if (!dataFile && !measured)
        return counts;

    // A query of its own: the object window's keeps its settings and its rows.
    TqzQuery query;
    query.setConnection(&connection);
    query.setFetchBlobs(true);
    query.setRowsetSize(kRowsPerFetch);
    query.setSQL(UnloadSelect(owner, table, plan));
    query.open();
    const TqzTextEncoding encoding = TqzTextEncoding::fromOption(encodingOption);
    if (!dataFile) {
        WriteUnloadRows(query, plan, encoding, nullptr, counts);
        query.close();
        writeControl();
        return counts;
    }
    QString error;
    const bool saved = SaveWholeFileWith(
        stem + QStringLiteral(".DAT"), SavedFileAccess::Keep,
        [&](QIODevice& device) {
            const QByteArray mark = encoding.preamble();
            return device.write(mark) == mark.size() &&
                   WriteUnloadRows(query, plan, encoding, &device, counts);
        },
        &error);
    query.close();
    if (!saved)
        throw ETextFileError(error);
    if (measured)
        writeControl();
    return counts;
}
