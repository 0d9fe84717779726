#include "platform/db/sample/commands/samplelobblock.h"

#include "platform/db/sample/sampleerrors.h"

#include <QRegularExpression>

namespace sample {

namespace {

const QRegularExpression& appendBlockPattern()
{
    static const QString name = QStringLiteral(R"((?:"[^"]+"|[A-Za-z][\w$#]*))");
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(^\s*DECLARE\s+(\w+)\s+INTEGER\s*:=\s*:(\w+)\s*;)"
            R"(\s*(\w+)\s+(?:N?CLOB|BLOB|N?VARCHAR2\s*\(\s*\d+\s*\)|RAW\s*\(\s*\d+\s*\))\s*:=\s*:(\w+)\s*;)"
            R"(\s*(\w+)\s+(N?CLOB|BLOB)\s*;)"
            R"(\s*BEGIN\s+SELECT\s+(%1)\s+INTO\s+\5\s+FROM\s+(%1(?:\s*\.\s*%1)?))"
            R"(\s+WHERE\s+ROWID\s*=\s*:(\w+)\s+FOR\s+UPDATE\s+NOWAIT\s*;)"
            R"(\s*DBMS_LOB\s*\.\s*WRITEAPPEND\s*\(\s*\5\s*,\s*\1\s*,\s*\3\s*\)\s*;)"
            R"(\s*END\s*;\s*$)")
            .arg(name),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QVariant bindValue(const std::vector<qzdb::BindVariable>& binds, const QString& name, int row)
{
    for (const qzdb::BindVariable& b : binds)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return row < static_cast<int>(b.values.size()) ? b.values[row] : QVariant();
    throw OraError(1008, QStringLiteral("not all variables bound"));
}

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

EDatabaseError outOfRange(int argument)
{
    return OraError(21560, QStringLiteral("argument %1 is null, invalid, or out of range").arg(argument));
}

} // namespace

bool IsLobAppendBlock(const QString& sql)
{
    return appendBlockPattern().match(sql).hasMatch();
}

void RunLobAppendBlock(SampleSession& session, const QString& sql,
                       const std::vector<qzdb::BindVariable>& binds, int row)
{
    const QRegularExpressionMatch m = appendBlockPattern().match(sql);
    const QString lengthBind = m.captured(2), bufferBind = m.captured(4), rowidBind = m.captured(9);
    const bool blob = m.captured(6).compare(QLatin1String("BLOB"), Qt::CaseInsensitive) == 0;
    const QString column = m.captured(7), table = m.captured(8);

    const QString select =
        QStringLiteral("SELECT %1 FROM %2 WHERE ROWID = :%3 FOR UPDATE NOWAIT").arg(column, table, rowidBind);
    SampleSession::Result current;
    session.execute(select, *session.translate(select), binds, row, current);
    if (current.rows.empty())
        throw OraError(1403, QStringLiteral("no data found"));
    const QVariant lob = current.rows.front().front();
    // An EMPTY_CLOB() is a zero-length value; NULL has no locator to write through.
    if (!lob.isValid() || lob.isNull())
        throw OraError(6502, QStringLiteral("PL/SQL: numeric or value error: invalid LOB locator specified: "
                                            "ORA-22275"));

    // WRITEAPPEND(lob, amount, buffer): the amount is 1 to 32767 and no more than the buffer.
    const QVariant amountValue = bindValue(binds, lengthBind, row);
    const QVariant buffer = bindValue(binds, bufferBind, row);
    if (isNull(amountValue) || isNull(buffer))
        throw outOfRange(isNull(amountValue) ? 2 : 3);
    const qint64 amount = amountValue.toLongLong();
    QVariant appended;
    if (blob) {
        // A character buffer holds the bytes in hexadecimal, as RAW converts text.
        const QByteArray piece = buffer.typeId() == QMetaType::QString
                                     ? QByteArray::fromHex(buffer.toString().toLatin1())
                                     : buffer.toByteArray();
        if (amount < 1 || amount > 32767 || amount > piece.size())
            throw outOfRange(2);
        appended = lob.toByteArray() + piece.left(amount);
    } else {
        const QString piece = buffer.toString();
        if (amount < 1 || amount > 32767 || amount > piece.size())
            throw outOfRange(2);
        appended = lob.toString() + piece.left(amount);
    }

    const QString update =
        QStringLiteral("UPDATE %1 SET %2 = :VALUE WHERE ROWID = :%3").arg(table, column, rowidBind);
    std::vector<qzdb::BindVariable> updateBinds(2);
    updateBinds[0].name = QStringLiteral("VALUE");
    updateBinds[0].type = blob ? qzdb::OraType::Blob : qzdb::OraType::Clob;
    updateBinds[0].values = {appended};
    updateBinds[1].name = rowidBind;
    updateBinds[1].values = {bindValue(binds, rowidBind, row)};
    SampleSession::Result written;
    session.execute(update, *session.translate(update), updateBinds, 0, written);
}

} // namespace sample
