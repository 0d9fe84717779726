#include "editors/table/dataquery.h"

#include "common/qzdbquery.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"
#include "sqlexec/sqlscript.h"

#include <algorithm>

namespace {

// The value columns in the order the automatic quoting visits them.
constexpr TConditionCol kQuotedValueCols[] = {wcEqual, wcLower, wcUpper, wcNotEqual, wcLike};

QStringList CharacterTypes(TDataHostKind kind)
{
    QStringList types{QStringLiteral("CHAR"),  QStringLiteral("VARCHAR"),   QStringLiteral("VARCHAR2"),
                      QStringLiteral("NCHAR"), QStringLiteral("NVARCHAR2"), QStringLiteral("RAW")};
    // A table's virtual column and a materialized view's column of that kind are listed by
    // that word instead of their type; the view editor lists real types only.
    if (kind != TDataHostKind::ViewEditor)
        types << QStringLiteral("VIRTUAL");
    return types;
}

const QString kAnd = QStringLiteral(" AND ");

// The sort key of a sort cell: its digits without leading zeros ("0" for none), compared by
// length first so that 100000 follows 99999.
struct TSortEntry
{
    int Row;
    QString Key;
    bool Descending;
};

bool KeyLess(const TSortEntry& a, const TSortEntry& b)
{
    if (a.Key.size() != b.Key.size())
        return a.Key.size() < b.Key.size();
    return a.Key < b.Key;
}

QString SelectItem(const TDataSelectRequest& request, const TDataHostColumn& column)
{
    const QString name = EnclosedName(column.name);
    if (request.Kind != TDataHostKind::TableEditor)
        return name;
    if (column.dataType.startsWith(QLatin1String("TIMESTAMP"))) {
        // A value with its own zone shows it, as the SQL window's grid does.
        QString format = request.DateFormat.toUpper() + QStringLiteral(" HH24:MI:SS.FF");
        if (column.dataType.endsWith(QLatin1String(" WITH TIME ZONE")))
            format += QStringLiteral(" TZR");
        return QStringLiteral("TO_CHAR(%1, %2) %1").arg(name, QuoteLiteral(format));
    }
    if (request.ClobToChar &&
        (column.dataType == QLatin1String("CLOB") || column.dataType == QLatin1String("NCLOB")))
        return QStringLiteral("TO_CHAR(%1) %1").arg(name);
    return name;
}

} // namespace

bool TConditionRow::HasCondition() const
{
    for (int col = wcEqual; col <= wcLike; ++col)
        if (!Cells[col].isEmpty())
            return true;
    return false;
}

QString AutoQuoteCondition(const QString& value, const QString& dataType, TDataHostKind kind)
{
    if (value.isEmpty() || value.startsWith(u'\''))
        return value;
    if (StrInArray(dataType, CharacterTypes(kind)))
        return QuoteLiteral(value);
    if (ContainsAnyStr(dataType, {QStringLiteral("DATE"), QStringLiteral("TIMESTAMP")}, false)) {
        const QString upper = value.toUpper();
        if (!upper.contains(QLatin1String("TO_DATE")) && !upper.contains(QLatin1String("TO_TIMESTAMP")))
            return QuoteLiteral(value);
    }
    return value;
}

QList<TConditionRow> CarryOverConditions(const QList<TConditionRow>& previous,
                                         const QList<TDataHostColumn>& columns, TDataHostKind kind,
                                         bool autoQuote)
{
    QList<TConditionRow> rows;
    rows.reserve(columns.size());
    for (const TDataHostColumn& column : columns) {
        TConditionRow row;
        const auto old = std::find_if(previous.begin(), previous.end(),
                                      [&](const TConditionRow& r) { return r.Name() == column.name; });
        if (old != previous.end())
            row = *old;
        row.Cells[wcName] = column.name;
        if (autoQuote)
            for (TConditionCol col : kQuotedValueCols)
                row.Cells[col] = AutoQuoteCondition(row.Cells[col], column.dataType, kind);
        rows << row;
    }
    return rows;
}

QStringList PruneShownColumns(const QStringList& shown, const QList<TDataHostColumn>& columns)
{
    QStringList names;
    for (const TDataHostColumn& column : columns)
        names << column.name;
    QStringList kept;
    for (const QString& name : shown)
        if (names.contains(name))
            kept << name;
    return kept.isEmpty() ? names : kept;
}

bool IsValidRowLimit(const QString& text)
{
    if (text.isEmpty())
        return true;
    bool ok = false;
    const qint64 limit = text.toLongLong(&ok);
    return ok && limit != 0;
}

QString EnclosedName(const QString& name)
{
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QString ConditionWhereClause(const QList<TConditionRow>& rows)
{
    QString text;
    for (const TConditionRow& row : rows) {
        if (!row.HasCondition())
            continue;
        if (text.isEmpty())
            text = QStringLiteral(" WHERE ");
        const QString name = QuoteIdentifier(row.Name());
        const auto& cells = row.Cells;
        if (!cells[wcEqual].isEmpty())
            text += name + QStringLiteral(" = ") + cells[wcEqual] + kAnd;
        if (!cells[wcNotEqual].isEmpty())
            text += name + QStringLiteral(" <> ") + cells[wcNotEqual] + kAnd;
        if (!cells[wcLike].isEmpty())
            text += name + QStringLiteral(" LIKE ") + cells[wcLike] + kAnd;
        if (!cells[wcLower].isEmpty() && !cells[wcUpper].isEmpty()) {
            text += name + QStringLiteral(" BETWEEN ") + cells[wcLower] + kAnd + cells[wcUpper] + kAnd;
        } else {
            if (!cells[wcLower].isEmpty())
                text += name + QStringLiteral(" >= ") + cells[wcLower] + kAnd;
            if (!cells[wcUpper].isEmpty())
                text += name + QStringLiteral(" <= ") + cells[wcUpper] + kAnd;
        }
    }
    // The last condition's " AND " goes; the blank before it stays.
    if (TrimWhiteSpace(text).toUpper().endsWith(QLatin1String("AND")))
        text.chop(4);
    return text;
}

QString SortOrderClause(QList<TConditionRow>& rows)
{
    QList<TSortEntry> entries;
    for (int r = 0; r < rows.size(); ++r) {
        QString& cell = rows[r].Cells[wcSort];
        if (cell.trimmed().isEmpty())
            continue;
        const QString text = cell.trimmed().toUpper();
        const bool descending = text.contains(QLatin1String("DESC"));
        QString digits;
        for (QChar c : text)
            if (c >= u'0' && c <= u'9')
                digits += c;
        cell.clear();
        if (digits.isEmpty() && !descending)
            continue;
        qsizetype zeros = 0;
        while (zeros < digits.size() - 1 && digits.at(zeros) == u'0')
            ++zeros;
        entries << TSortEntry{r, digits.isEmpty() ? QStringLiteral("0") : digits.mid(zeros), descending};
    }
    if (entries.isEmpty())
        return QString();
    // Equal keys keep the grid's order.
    std::stable_sort(entries.begin(), entries.end(), KeyLess);
    QStringList items;
    for (int place = 0; place < entries.size(); ++place) {
        const TSortEntry& entry = entries.at(place);
        const QString desc = entry.Descending ? QStringLiteral(" DESC") : QString();
        items << QuoteIdentifier(rows.at(entry.Row).Name()) + desc;
        rows[entry.Row].Cells[wcSort] = QString::number(place + 1) + desc;
    }
    return QStringLiteral(" ORDER BY ") + items.join(u',');
}

QString BuildDataSelect(const TDataSelectRequest& request, QList<TConditionRow>& rows)
{
    QStringList items;
    for (const TDataHostColumn& column : request.Columns)
        items << SelectItem(request, column);
    QString sql = QStringLiteral("SELECT ") + items.join(QStringLiteral(", "));
    sql += request.WithRowId ? QStringLiteral(", ROWID FROM ") : QStringLiteral(" FROM ");
    sql += EnclosedName(request.Schema) + u'.' + EnclosedName(request.Name);
    const QString where = ConditionWhereClause(rows);
    sql += where;
    if (!TrimBlanksAndControls(request.FreeCondition).isEmpty())
        sql += (where.isEmpty() ? QStringLiteral(" WHERE ") : kAnd) + request.FreeCondition;
    return sql + SortOrderClause(rows);
}

bool MatchBindRows(QList<TBindRow>& rows, const QStringList& paramNames)
{
    bool changed = rows.size() != paramNames.size();
    rows.resize(paramNames.size());
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).Name != paramNames.at(i)) {
            rows[i].Value.clear();
            changed = true;
        }
        rows[i].Name = paramNames.at(i);
    }
    return changed;
}

void BindDataParams(TqzParams& params, const QList<TBindRow>& rows)
{
    const int count = std::min(params.count(), static_cast<int>(rows.size()));
    for (int i = 0; i < count; ++i) {
        TqzParam& param = params[i];
        const QString& value = rows.at(i).Value;
        param.setParamType(TParamType::ptInputOutput);
        param.setSize(BindVariableSize(value));
        SetClientString(param, value);
        param.setDataType(TFieldType::ftWideString);
    }
}
