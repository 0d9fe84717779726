// DBMS_LOB on the runner's LOB values: temporary LOBs live in the variable; a locator of a row
// this transaction has locked changes the row's value as it is now.

#include "platform/db/sample/plsql/plsqlpackages.h"
#include "platform/db/sample/samplecursor.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/samplesession.h"

#include <cmath>

namespace sample::plsql {

namespace {

constexpr qint64 maxAmount = 32767;

EDatabaseError invalidLocator()
{
    return OraError(
        6502, QStringLiteral("PL/SQL: numeric or value error: invalid LOB locator specified: ORA-22275"));
}

EDatabaseError outOfRange(int argument)
{
    return OraError(21560, QStringLiteral("argument %1 is null, invalid, or out of range").arg(argument));
}

bool isBlobBase(const QString& base)
{
    return base == QLatin1String("BLOB") || base == QLatin1String("BFILE");
}

// The call's arguments, with LOB amounts and offsets as whole numbers.
class Arguments : public PackageArguments
{
public:
    using PackageArguments::PackageArguments;

    // A whole number argument; a default when left out; ORA-21560 when NULL.
    qint64 number(size_t at, qint64 otherwise)
    {
        if (!given(at))
            return otherwise;
        const QVariant v = scalar(at);
        if (!v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            throw outOfRange(static_cast<int>(at) + 1);
        const QVariant n = v.typeId() == QMetaType::QString ? ParseOraNumber(v.toString()) : v;
        return OraWholeCount(n.toDouble());
    }
};

// A LOB argument's content: QString for character LOBs, QByteArray for BLOBs.
struct Lob
{
    Value value;
    bool blob = false;

    bool valid() const { return (value.scalar.isValid() || value.lob) && !(value.lob && value.lob->freed); }
    QString text() const { return value.scalar.toString(); }
    QByteArray bytes() const
    {
        return value.scalar.typeId() == QMetaType::QString
                   ? QByteArray::fromHex(value.scalar.toString().toLatin1())
                   : value.scalar.toByteArray();
    }
    QVariant content() const { return blob ? QVariant(bytes()) : QVariant(text()); }
    qint64 length() const { return blob ? bytes().size() : text().size(); }
};

Lob lobArgument(Arguments& args, size_t at)
{
    Lob lob;
    lob.value = args.value(at);
    if (lob.value.record || lob.value.collection || lob.value.cursor)
        throw OraError(6502, QStringLiteral("PL/SQL: numeric or value error"));
    lob.blob = lob.value.scalar.typeId() == QMetaType::QByteArray || isBlobBase(args.base(at));
    return lob;
}

// A LOB argument that must have a locator (ORA-22275).
Lob validLob(Arguments& args, size_t at)
{
    Lob lob = lobArgument(args, at);
    if (!lob.valid())
        throw invalidLocator();
    return lob;
}

// A piece of a buffer argument of the LOB's kind: RAW for BLOBs (text as hexadecimal).
QVariant bufferOf(const Lob& lob, const QVariant& buffer)
{
    if (!lob.blob)
        return buffer.toString();
    return buffer.typeId() == QMetaType::QString ? QByteArray::fromHex(buffer.toString().toLatin1())
                                                 : buffer.toByteArray();
}

qint64 sizeOf(const QVariant& v)
{
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray().size() : v.toString().size();
}

// content with piece laid over it from offset (1-based), padded with blanks or zero bytes.
QVariant overlay(const Lob& lob, qint64 offset, const QVariant& piece)
{
    if (lob.blob) {
        QByteArray b = lob.bytes();
        const QByteArray p = piece.toByteArray();
        if (b.size() < offset - 1)
            b.append(QByteArray(offset - 1 - b.size(), '\0'));
        b.replace(offset - 1, std::min<qint64>(p.size(), b.size() - (offset - 1)), p);
        return b;
    }
    QString t = lob.text();
    const QString p = piece.toString();
    if (t.size() < offset - 1)
        t.append(QString(offset - 1 - t.size(), QLatin1Char(' ')));
    t.replace(offset - 1, std::min<qint64>(p.size(), t.size() - (offset - 1)), p);
    return t;
}

// The LOB a change applies to. Through a locator of a row, the row's value now: the row must
// be locked by this transaction (ORA-22920), and the locator had in it (ORA-22990 once the
// transaction it was had in ended). Else the variable's own value.
Lob writable(PackageCall& call, const Lob& lob)
{
    const LobLocator* locator = lob.value.lob.get();
    if (locator && locator->untraced)
        throw Unimplemented(QStringLiteral("DBMS_LOB writing to a LOB of a query that is not of one table"));
    if (!locator || locator->temporary || locator->table.isEmpty())
        return lob;
    SampleSession& session = call.session();
    const RowLockLedger& locks = session.rowLocks();
    const bool locked = locator->lock.transaction != 0;
    const bool ended = locked ? locks.state(locator->lock) == RowLockLedger::State::TransactionEnded
                              : locator->transaction != 0 && !locks.running(locator->transaction);
    if (ended)
        throw OraError(22990, QStringLiteral("LOB locators cannot span transactions"));
    if (!locked || locks.state(locator->lock) != RowLockLedger::State::Held || !session.inTransaction())
        throw OraError(22920, QStringLiteral("row containing the LOB value is not locked"));
    const QString query =
        QStringLiteral("SELECT %1 FROM %2 WHERE ROWID = :QS_ROW").arg(locator->column, locator->table);
    std::vector<qzdb::BindVariable> binds(1);
    binds[0].name = QStringLiteral("QS_ROW");
    binds[0].type = qzdb::OraType::Varchar2;
    binds[0].values = {locator->rowid};
    SampleSession::Result row;
    session.execute(query, *session.translate(query), binds, 0, row);
    // The row is gone (deleted since, or by the statement that returned the locator), or its
    // column holds no LOB any more.
    if (row.rows.empty() || row.rows.front().empty() || !row.rows.front().front().isValid())
        throw OraError(22922, QStringLiteral("nonexistent LOB value"));
    Lob current = lob;
    current.value.scalar = row.rows.front().front();
    return current;
}

// The LOB argument at after a change of the LOB `writable` gave: the row it came from first,
// then the variable.
void store(PackageCall& call, Arguments& args, size_t at, const Lob& target, const QVariant& content)
{
    const std::shared_ptr<LobLocator> locator =
        target.value.lob ? target.value.lob : std::make_shared<LobLocator>();
    if (!locator->table.isEmpty() && !locator->temporary) {
        // An empty LOB stays one: an empty text would be NULL.
        const bool empty = sizeOf(content) == 0;
        const QString value =
            empty ? (target.blob ? QStringLiteral("EMPTY_BLOB()") : QStringLiteral("EMPTY_CLOB()"))
                  : QStringLiteral(":QS_LOB");
        const QString update = QStringLiteral("UPDATE %1 SET %2 = %3 WHERE ROWID = :QS_ROW")
                                   .arg(locator->table, locator->column, value);
        std::vector<qzdb::BindVariable> binds;
        if (!empty) {
            qzdb::BindVariable lobBind;
            lobBind.name = QStringLiteral("QS_LOB");
            lobBind.type = target.blob ? qzdb::OraType::Blob : qzdb::OraType::Clob;
            lobBind.values = {content};
            binds.push_back(std::move(lobBind));
        }
        qzdb::BindVariable rowBind;
        rowBind.name = QStringLiteral("QS_ROW");
        rowBind.type = qzdb::OraType::Varchar2;
        rowBind.values = {locator->rowid};
        binds.push_back(std::move(rowBind));
        SampleSession::Result done;
        call.session().execute(update, *call.session().translate(update), binds, 0, done);
        if (done.rowsAffected == 0)
            throw OraError(22922, QStringLiteral("nonexistent LOB value"));
    }
    Value changed;
    changed.scalar = content;
    changed.lob = locator;
    args.assign(at, std::move(changed));
}

Value number(qint64 n)
{
    Value v;
    v.scalar = QVariant::fromValue<qlonglong>(n);
    return v;
}

} // namespace

Value DbmsLob(PackageCall& call)
{
    const QString& m = call.member();
    auto is = [&](const char* name) { return m == QLatin1String(name); };
    // Constants
    if (!call.hasArguments()) {
        if (is("CALL"))
            return number(12);
        if (is("SESSION"))
            return number(10);
        if (is("LOB_READONLY"))
            return number(0);
        if (is("LOB_READWRITE"))
            return number(1);
        if (is("LOBMAXSIZE"))
            return ScalarValue(18446744073709551615.0);
    }
    if (is("CREATETEMPORARY")) {
        Arguments args(call, {"LOB_LOC", "CACHE", "DUR"}, 2);
        auto locator = std::make_shared<LobLocator>();
        locator->temporary = true;
        Value fresh;
        fresh.scalar = isBlobBase(args.base(0)) ? QVariant(QByteArray()) : QVariant();
        fresh.lob = locator;
        args.assign(0, std::move(fresh));
        return Value();
    }
    if (is("FREETEMPORARY")) {
        Arguments args(call, {"LOB_LOC"}, 1);
        const Lob lob = validLob(args, 0);
        if (!lob.value.lob || !lob.value.lob->temporary)
            return Value();
        lob.value.lob->freed = true;
        Value freed;
        freed.lob = lob.value.lob;
        args.assign(0, std::move(freed));
        return Value();
    }
    if (is("ISTEMPORARY")) {
        Arguments args(call, {"LOB_LOC"}, 1);
        const Lob lob = lobArgument(args, 0);
        if (!lob.valid())
            return Value();
        return number(lob.value.lob && lob.value.lob->temporary ? 1 : 0);
    }
    if (is("OPEN") || is("CLOSE")) {
        Arguments args(call, {"LOB_LOC", "OPEN_MODE"}, is("OPEN") ? 2 : 1);
        if (!lobArgument(args, 0).valid())
            throw invalidLocator();
        return Value();
    }
    if (is("GETLENGTH")) {
        Arguments args(call, {"LOB_LOC"}, 1);
        const Lob lob = lobArgument(args, 0);
        if (lob.value.lob && lob.value.lob->freed)
            throw invalidLocator();
        return lob.valid() ? number(lob.length()) : Value();
    }
    if (is("SUBSTR")) {
        Arguments args(call, {"LOB_LOC", "AMOUNT", "OFFSET"}, 1);
        const Lob lob = lobArgument(args, 0);
        if (lob.value.lob && lob.value.lob->freed)
            throw invalidLocator();
        const QVariant amount = args.given(1) ? args.scalar(1) : QVariant::fromValue<qlonglong>(maxAmount);
        const QVariant offset = args.given(2) ? args.scalar(2) : QVariant::fromValue<qlonglong>(1);
        if (!lob.valid() || !amount.isValid() || !offset.isValid())
            return Value();
        return ScalarValue(
            OraLobSubstr(lob.content(), amount.toDouble(), offset.toDouble(), maxAmount, maxAmount));
    }
    if (is("INSTR")) {
        Arguments args(call, {"LOB_LOC", "PATTERN", "OFFSET", "NTH"}, 2);
        const Lob lob = lobArgument(args, 0);
        if (lob.value.lob && lob.value.lob->freed)
            throw invalidLocator();
        const QVariant pattern = args.scalar(1);
        const QVariant offset = args.given(2) ? args.scalar(2) : QVariant::fromValue<qlonglong>(1);
        const QVariant nth = args.given(3) ? args.scalar(3) : QVariant::fromValue<qlonglong>(1);
        if (!lob.valid() || !pattern.isValid() || !offset.isValid() || !nth.isValid())
            return Value();
        return ScalarValue(OraLobInstr(lob.content(), pattern, offset.toDouble(), nth.toDouble()));
    }
    if (is("APPEND")) {
        Arguments args(call, {"DEST_LOB", "SRC_LOB"}, 2);
        const Lob given = lobArgument(args, 0);
        const Lob src = lobArgument(args, 1);
        if (!given.valid() || !src.valid())
            throw invalidLocator();
        const Lob dest = writable(call, given);
        const QVariant piece = bufferOf(dest, src.blob ? QVariant(src.bytes()) : QVariant(src.text()));
        store(call, args, 0, dest, overlay(dest, dest.length() + 1, piece));
        return Value();
    }
    if (is("WRITEAPPEND") || is("WRITE")) {
        const bool append = is("WRITEAPPEND");
        Arguments args = append ? Arguments(call, {"LOB_LOC", "AMOUNT", "BUFFER"}, 3)
                                : Arguments(call, {"LOB_LOC", "AMOUNT", "OFFSET", "BUFFER"}, 4);
        const Lob lob = writable(call, validLob(args, 0));
        const qint64 amount = args.number(1, 0);
        const qint64 offset = append ? lob.length() + 1 : args.number(2, 1);
        const size_t bufferAt = append ? 2 : 3;
        const QVariant buffer = args.scalar(bufferAt);
        if (!buffer.isValid())
            throw outOfRange(static_cast<int>(bufferAt) + 1);
        const QVariant piece = bufferOf(lob, buffer);
        if (amount < 1 || amount > maxAmount || amount > sizeOf(piece))
            throw outOfRange(2);
        if (offset < 1)
            throw outOfRange(3);
        const QVariant taken =
            lob.blob ? QVariant(piece.toByteArray().left(amount)) : QVariant(piece.toString().left(amount));
        store(call, args, 0, lob, overlay(lob, offset, taken));
        return Value();
    }
    if (is("READ")) {
        Arguments args(call, {"LOB_LOC", "AMOUNT", "OFFSET", "BUFFER"}, 4);
        const Lob lob = validLob(args, 0);
        const qint64 amount = args.number(1, 0);
        const qint64 offset = args.number(2, 1);
        if (amount < 1 || amount > maxAmount)
            throw outOfRange(2);
        if (offset < 1)
            throw outOfRange(3);
        if (offset > lob.length())
            throw OraError(1403, QStringLiteral("no data found"));
        const QVariant piece =
            OraLobSubstr(lob.content(), double(amount), double(offset), maxAmount, maxAmount);
        args.assign(1, number(sizeOf(piece)));
        args.assign(3, ScalarValue(piece));
        return Value();
    }
    if (is("TRIM")) {
        Arguments args(call, {"LOB_LOC", "NEWLEN"}, 2);
        const Lob lob = writable(call, validLob(args, 0));
        const qint64 length = args.number(1, 0);
        if (length < 0)
            throw outOfRange(2);
        if (length > lob.length())
            throw OraError(22926, QStringLiteral("specified trim length is greater than current LOB value's "
                                                 "length"));
        store(call, args, 0, lob,
              lob.blob ? QVariant(lob.bytes().left(length)) : QVariant(lob.text().left(length)));
        return Value();
    }
    if (is("ERASE")) {
        Arguments args(call, {"LOB_LOC", "AMOUNT", "OFFSET"}, 2);
        const Lob lob = writable(call, validLob(args, 0));
        const qint64 amount = args.number(1, 0);
        const qint64 offset = args.number(2, 1);
        if (amount < 1)
            throw outOfRange(2);
        if (offset < 1)
            throw outOfRange(3);
        if (offset > lob.length())
            throw OraError(1403, QStringLiteral("no data found"));
        const qint64 erased = std::min(amount, lob.length() - offset + 1);
        const QVariant blank =
            lob.blob ? QVariant(QByteArray(erased, '\0')) : QVariant(QString(erased, QLatin1Char(' ')));
        store(call, args, 0, lob, overlay(lob, offset, blank));
        args.assign(1, number(erased));
        return Value();
    }
    if (is("COPY")) {
        Arguments args(call, {"DEST_LOB", "SRC_LOB", "AMOUNT", "DEST_OFFSET", "SRC_OFFSET"}, 3);
        const Lob given = lobArgument(args, 0);
        const Lob src = lobArgument(args, 1);
        if (!given.valid() || !src.valid())
            throw invalidLocator();
        const Lob dest = writable(call, given);
        const qint64 amount = args.number(2, 0);
        const qint64 destOffset = args.number(3, 1);
        const qint64 srcOffset = args.number(4, 1);
        if (amount < 1)
            throw outOfRange(3);
        if (destOffset < 1)
            throw outOfRange(4);
        if (srcOffset < 1)
            throw outOfRange(5);
        const QVariant whole = bufferOf(dest, src.blob ? QVariant(src.bytes()) : QVariant(src.text()));
        const QVariant piece = dest.blob ? QVariant(whole.toByteArray().mid(srcOffset - 1, amount))
                                         : QVariant(whole.toString().mid(srcOffset - 1, amount));
        store(call, args, 0, dest, overlay(dest, destOffset, piece));
        return Value();
    }
    call.undeclaredMember();
}

} // namespace sample::plsql
