#include "platform/db/sample/samplefunctions_p.h"

#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledatetime.h"

#include "platform/db/qzdbdriver.h"
#include "platform/db/sample/sampleerrors.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace sample {

using namespace sqlfunctions;

// --- SQLite functions -----------------------------------------------------------------------

namespace sqlfunctions {

// ORA-12899. The arguments go in at once: a column name may itself hold "%2".
EDatabaseError valueTooLarge(const QString& column, qint64 actual, qint64 maximum)
{
    return OraError(12899, QStringLiteral("value too large for column %1 (actual: %2, maximum: %3)")
                               .arg(column, QString::number(actual), QString::number(maximum)));
}

bool isNull(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

QString textOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return OraNumberText(static_cast<qint64>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return OraNumberText(sqlite3_value_double(v));
    case SQLITE_BLOB: {
        const QByteArray b(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        return QString::fromLatin1(b.toHex().toUpper());
    }
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return QString::fromUtf8(p, sqlite3_value_bytes(v));
    }
    }
}

// A number argument: integers stay integers.
QVariant numberOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant::fromValue<qlonglong>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default:
        return ParseOraNumber(textOf(v));
    }
}

double doubleOf(sqlite3_value* v)
{
    return numberOf(v).toDouble();
}

std::optional<WideInteger> wideOf(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return sqlite3_value_int64(v);
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    static const QRegularExpression digits(QStringLiteral(R"(^\s*([+-]?)([0-9]{1,38})\s*$)"));
    const QRegularExpressionMatch m = digits.match(textOf(v));
    if (!m.hasMatch())
        return std::nullopt;
    WideInteger w = 0;
    for (const QChar d : m.capturedView(2))
        w = w * 10 + (d.unicode() - u'0');
    return m.captured(1) == QLatin1String("-") ? -w : w;
}

QString wideText(WideInteger w)
{
    const bool negative = w < 0;
    QString digits;
    do {
        const int d = static_cast<int>(w % 10);
        digits.prepend(QChar(u'0' + (negative ? -d : d)));
        w /= 10;
    } while (w != 0);
    return negative ? QLatin1Char('-') + digits : digits;
}

// An exact whole result: an integer within 64 bits, decimal text up to 38 digits, beyond
// that a double as Oracle rounds to 38 digits.
void resultWide(sqlite3_context* ctx, WideInteger w)
{
    if (w >= std::numeric_limits<qint64>::min() && w <= std::numeric_limits<qint64>::max())
        return sqlite3_result_int64(ctx, static_cast<qint64>(w));
    const QString text = wideText(w);
    if (text.size() - (w < 0 ? 1 : 0) <= kWideDigits) {
        const QByteArray u = text.toUtf8();
        return sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
    }
    sqlite3_result_double(ctx, static_cast<double>(w));
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    if (text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray u = text.toUtf8();
    sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
}

} // namespace sqlfunctions
namespace sqlfunctions {

void resultNumber(sqlite3_context* ctx, double d)
{
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

void resultVariantNumber(sqlite3_context* ctx, const QVariant& v)
{
    if (!v.isValid())
        sqlite3_result_null(ctx);
    else if (v.typeId() == QMetaType::LongLong)
        sqlite3_result_int64(ctx, v.toLongLong());
    else
        resultNumber(ctx, v.toDouble());
}

// The database's zone (DBTIMEZONE), which TIMESTAMP WITH LOCAL TIME ZONE values are kept in.
QString databaseZone(const SessionContext* s)
{
    return s->database ? s->database->knobs().timeZone : s->timeZone;
}

// A TIMESTAMP WITH TIME ZONE argument: its stored form (a text without a zone names a time of
// the session's zone), or text in the session's format, with a zone or without.
ZonedTimestamp zonedOf(sqlite3_value* v, const SessionContext* s)
{
    const QString text = textOf(v);
    const ZonedTimestamp stored = ReadZoned(text, s->timeZone);
    if (stored.isValid())
        return stored;
    ZonedTimestamp parsed;
    try {
        ParseDateTime(text, s->nlsTimestampFormat, s->statementTime, &parsed);
    } catch (const EDatabaseError&) {
        ParseDateTime(text, s->nlsTimestampFormat + QStringLiteral(" TZR"), s->statementTime, &parsed);
    }
    if (parsed.zone.isEmpty())
        parsed.zone = s->timeZone;
    return parsed;
}

QDateTime dateOf(sqlite3_value* v, SessionContext* s)
{
    const QString text = textOf(v);
    QDateTime dt = FromCanonical(text);
    if (!dt.isValid())
        dt = ParseDateTime(text, s->nlsDateFormat, s->statementTime);
    return dt;
}

struct Registered
{
    Fn fn;
    SessionContext* context;
};

void trampoline(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* reg = static_cast<Registered*>(sqlite3_user_data(ctx));
    try {
        reg->fn(ctx, argc, argv);
    } catch (const std::exception& e) {
        ResultError(ctx, e);
    }
}

void destroyRegistered(void* p)
{
    delete static_cast<Registered*>(p);
}

// The highest rowid ora_next_rowid handed out, by database file and table: shared by the
// process's sessions, each keeping where its tables' entries lie (they stay where they are).
std::mutex& handedRowidGuard()
{
    static std::mutex guard;
    return guard;
}

qint64& handedRowidEntry(SessionContext& session, sqlite3* connection, qint64 object)
{
    static std::map<std::pair<std::string, qint64>, qint64> handed;
    if (session.handedRowidsOf != connection) {
        session.handedRowids.clear();
        session.handedRowidsOf = connection;
        session.lastHandedRowid = {0, nullptr};
    }
    if (session.lastHandedRowid.second && session.lastHandedRowid.first == object)
        return *session.lastHandedRowid.second;
    qint64*& entry = session.handedRowids[object];
    if (!entry) {
        const char* file = sqlite3_db_filename(connection, "main");
        entry = &handed[std::pair<std::string, qint64>(file ? file : "", object)];
    }
    session.lastHandedRowid = {object, entry};
    return *entry;
}

// Functions read the session through the registration record.
SessionContext* sessionOf(sqlite3_context* ctx)
{
    return static_cast<Registered*>(sqlite3_user_data(ctx))->context;
}

void add(sqlite3* db, SessionContext* context, const char* name, int args, bool deterministic, Fn fn)
{
    int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    if (deterministic)
        flags |= SQLITE_DETERMINISTIC;
    auto* reg = new Registered{std::move(fn), context};
    sqlite3_create_function_v2(db, name, args, flags, reg, trampoline, nullptr, nullptr, destroyRegistered);
}

std::vector<uint> codePoints(const QString& s)
{
    const QList<uint> list = s.toUcs4();
    return std::vector<uint>(list.begin(), list.end());
}

QString fromCodePoints(const std::vector<uint>& cps, size_t from, size_t count)
{
    QString out;
    for (size_t i = from; i < from + count && i < cps.size(); ++i)
        out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cps[i]), 1);
    return out;
}

} // namespace sqlfunctions
namespace sqlfunctions {

int compareValues(sqlite3_value* a, sqlite3_value* b)
{
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if ((ta == SQLITE_INTEGER || ta == SQLITE_FLOAT) && (tb == SQLITE_INTEGER || tb == SQLITE_FLOAT)) {
        const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const QString x = textOf(a), y = textOf(b);
    return QString::compare(x, y, Qt::CaseSensitive);
}

} // namespace sqlfunctions

namespace {

int numberVsize(double value)
{
    if (value == 0)
        return 1;
    QString digits = OraNumberText(std::fabs(value));
    int point = digits.indexOf(QLatin1Char('.'));
    QString intPart = point < 0 ? digits : digits.left(point);
    QString decPart = point < 0 ? QString() : digits.mid(point + 1);
    if (intPart.size() % 2)
        intPart.prepend(QLatin1Char('0'));
    if (decPart.size() % 2)
        decPart.append(QLatin1Char('0'));
    QString all = intPart + decPart;
    QStringList pairs;
    for (int i = 0; i < all.size(); i += 2)
        pairs << all.mid(i, 2);
    while (!pairs.isEmpty() && pairs.first() == QLatin1String("00"))
        pairs.removeFirst();
    while (!pairs.isEmpty() && pairs.last() == QLatin1String("00"))
        pairs.removeLast();
    int bytes = 1 + static_cast<int>(pairs.size());
    if (value < 0 && pairs.size() < 20)
        ++bytes;
    return bytes;
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

QString base64Digits(qint64 value, int digits)
{
    QString out(digits, QLatin1Char('A'));
    for (int i = digits - 1; i >= 0 && value > 0; --i) {
        out[i] = QLatin1Char(kBase64[value & 63]);
        value >>= 6;
    }
    return out;
}

// -1 when the text holds a character outside the alphabet.
qint64 fromBase64Digits(const QString& text)
{
    qint64 value = 0;
    for (const QChar c : text) {
        const char* at = c.unicode() < 128 ? std::strchr(kBase64, static_cast<char>(c.unicode())) : nullptr;
        if (!at || c.unicode() == 0)
            return -1;
        value = value * 64 + (at - kBase64);
    }
    return value;
}

} // namespace

std::optional<qint64> StoreTarget::packed() const
{
    const int type = static_cast<int>(this->type);
    if (source < 0 || source > 7 || type < 0 || type > 255 || byteSize < 0 || byteSize >= (1 << 18) ||
        charLength < 0 || charLength >= (1 << 18) || precision < 0 || precision > 127 || scale < -127 ||
        scale > 128)
        return std::nullopt;
    quint64 bits = static_cast<quint64>(source);
    bits = bits << 8 | static_cast<quint64>(type);
    bits = bits << 18 | static_cast<quint64>(byteSize);
    bits = bits << 18 | static_cast<quint64>(charLength);
    bits = bits << 1 | (charSemantics ? 1U : 0U);
    bits = bits << 7 | static_cast<quint64>(precision);
    bits = bits << 8 | static_cast<quint64>(scale + 127);
    return static_cast<qint64>(bits);
}

std::optional<StoreTarget> StoreTarget::unpacked(qint64 packed)
{
    if (packed < 0)
        return std::nullopt;
    auto bits = static_cast<quint64>(packed);
    StoreTarget target;
    target.scale = static_cast<int>(bits & 0xFF) - 127;
    bits >>= 8;
    target.precision = static_cast<int>(bits & 0x7F);
    bits >>= 7;
    target.charSemantics = (bits & 1) != 0;
    bits >>= 1;
    target.charLength = static_cast<int>(bits & 0x3FFFF);
    bits >>= 18;
    target.byteSize = static_cast<int>(bits & 0x3FFFF);
    bits >>= 18;
    target.type = static_cast<qzdb::OraType>(bits & 0xFF);
    bits >>= 8;
    target.source = static_cast<int>(bits);
    return target;
}

qint64 HandedRowid(SessionContext& session, sqlite3* connection, qint64 object)
{
    const std::lock_guard<std::mutex> lock(handedRowidGuard());
    return handedRowidEntry(session, connection, object);
}

void NoteHandedRowid(SessionContext& session, sqlite3* connection, qint64 object, qint64 rowid)
{
    const std::lock_guard<std::mutex> lock(handedRowidGuard());
    qint64& last = handedRowidEntry(session, connection, object);
    last = std::max(last, rowid);
}

QString HighestRowidSql(qint64 object, const QString& quotedTable)
{
    return QStringLiteral("(SELECT max(coalesce(max(rowid), 0), coalesce((SELECT HIGHEST FROM "
                          "\"SYS$ROWIDMARK\" WHERE OBJ_ID = %1), 0)) FROM %2)")
        .arg(object)
        .arg(quotedTable);
}

QString NextRowidSql(qint64 object, const QString& quotedTable)
{
    return QStringLiteral("ora_next_rowid(%1, %2)")
        .arg(QString::number(object), HighestRowidSql(object, quotedTable));
}

QString MarkDeletedRowidsSql(qint64 object, const QString& quotedTable)
{
    return QStringLiteral("INSERT INTO \"SYS$ROWIDMARK\"(OBJ_ID, HIGHEST) SELECT %1, max(rowid) FROM %2 "
                          "WHERE rowid IS NOT NULL GROUP BY 1 ON CONFLICT(OBJ_ID) DO UPDATE SET "
                          "HIGHEST = max(HIGHEST, excluded.HIGHEST)")
        .arg(object)
        .arg(quotedTable);
}
void sqlfunctions::registerOtherFunctions(sqlite3* db, SessionContext* s)
{
    // Sequences: ora_nextval(id, owner, name), ora_currval(id, name).
    add(db, s, "ora_nextval", 3, false, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        SessionContext* session = sessionOf(ctx);
        const qint64 id = sqlite3_value_int64(argv[0]);
        const qint64 value = session->database->nextValue(id, textOf(argv[1]), textOf(argv[2]));
        session->currentValues.insert(id, value);
        sqlite3_result_int64(ctx, value);
    });
    add(db, s, "ora_currval", 2, false, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        SessionContext* session = sessionOf(ctx);
        const auto it = session->currentValues.constFind(sqlite3_value_int64(argv[0]));
        if (it == session->currentValues.constEnd())
            throw OraError(8002, QStringLiteral("sequence %1.CURRVAL is not yet defined in this session")
                                     .arg(textOf(argv[1])));
        sqlite3_result_int64(ctx, it.value());
    });
    // Called by the foreign-key triggers: the check waits for the end of the statement.
    add(db, s, "ora_key_check", -1, false, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        KeyCheck check{textOf(argv[0]), textOf(argv[1]), {}};
        for (int i = 2; i < argc; ++i) {
            switch (sqlite3_value_type(argv[i])) {
            case SQLITE_NULL: // a part of a unique key
                check.values << QVariant();
                break;
            case SQLITE_INTEGER:
                check.values << QVariant(static_cast<qint64>(sqlite3_value_int64(argv[i])));
                break;
            case SQLITE_FLOAT:
                check.values << QVariant(sqlite3_value_double(argv[i]));
                break;
            case SQLITE_BLOB:
                check.values << QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(argv[i])),
                                                    sqlite3_value_bytes(argv[i])));
                break;
            default:
                check.values << QVariant(textOf(argv[i]));
            }
        }
        sessionOf(ctx)->keyChecks.push_back(std::move(check));
        sqlite3_result_null(ctx);
    });
    // VSIZE: argument kind 0 text, 1 number, 2 date, 3 timestamp, 4 raw.
    add(db, s, "ora_vsize", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const int kind = sqlite3_value_int(argv[1]);
        if (kind == 1)
            return sqlite3_result_int(ctx, numberVsize(doubleOf(argv[0])));
        if (kind == 2)
            return sqlite3_result_int(ctx, 7);
        if (kind == 3)
            return sqlite3_result_int(ctx, 11);
        if (sqlite3_value_type(argv[0]) == SQLITE_BLOB)
            return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
        sqlite3_result_int64(ctx, textOf(argv[0]).toUtf8().size());
    });
    auto extremeFn = [](bool greatest) {
        return [greatest](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
            int best = 0;
            for (int i = 0; i < argc; ++i) {
                if (isNull(argv[i]))
                    return sqlite3_result_null(ctx);
                if (i > 0) {
                    const int c = compareValues(argv[i], argv[best]);
                    if ((greatest && c > 0) || (!greatest && c < 0))
                        best = i;
                }
            }
            sqlite3_result_value(ctx, argv[best]);
        };
    };
    add(db, s, "ora_greatest", -1, true, extremeFn(true));
    add(db, s, "ora_least", -1, true, extremeFn(false));
    add(db, s, "ora_user", 0, false, [](sqlite3_context* ctx, int, sqlite3_value**) {
        const SessionContext* s = sessionOf(ctx);
        resultText(ctx, s->sessionUser.isEmpty() ? s->userName : s->sessionUser);
    });
    // DBMS_TRANSACTION.LOCAL_TRANSACTION_ID: NULL unless the session has a transaction open.
    // The session's write transaction is the one SQLite transaction left open between
    // statements.
    add(db, s, "ora_local_transaction_id", 0, false, [](sqlite3_context* ctx, int, sqlite3_value**) {
        if (sqlite3_get_autocommit(sqlite3_context_db_handle(ctx)))
            return sqlite3_result_null(ctx);
        resultText(ctx, QStringLiteral("%1.0.1").arg(sessionOf(ctx)->sid));
    });
    add(db, s, "ora_uid", 0, false, [](sqlite3_context* ctx, int, sqlite3_value**) {
        sqlite3_result_int64(ctx, sessionOf(ctx)->userId);
    });
    add(db, s, "ora_sys_context", -1, false, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (argc < 2 || isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        SessionContext* session = sessionOf(ctx);
        const QString ns = textOf(argv[0]).toUpper();
        const QString p = textOf(argv[1]).toUpper();
        if (ns != QLatin1String("USERENV"))
            return sqlite3_result_null(ctx);
        QString value;
        if (p == QLatin1String("SID"))
            value = QString::number(session->sid);
        else if (p == QLatin1String("SESSION_USER"))
            value = session->sessionUser.isEmpty() ? session->userName : session->sessionUser;
        else if (p == QLatin1String("CURRENT_USER"))
            value = session->userName;
        else if (p == QLatin1String("CURRENT_SCHEMA"))
            value = session->schema;
        else if (p == QLatin1String("SESSION_USERID") || p == QLatin1String("CURRENT_USERID") ||
                 p == QLatin1String("CURRENT_SCHEMAID"))
            value = QString::number(session->userId);
        else if (p == QLatin1String("DB_NAME") || p == QLatin1String("DB_UNIQUE_NAME"))
            value = session->dbName;
        else if (p == QLatin1String("INSTANCE_NAME"))
            value = session->instanceName;
        else if (p == QLatin1String("INSTANCE"))
            value = QStringLiteral("1");
        else if (p == QLatin1String("SERVICE_NAME"))
            value = session->dbName;
        else if (p == QLatin1String("HOST") || p == QLatin1String("SERVER_HOST") ||
                 p == QLatin1String("TERMINAL"))
            value = QSysInfo::machineHostName();
        else if (p == QLatin1String("OS_USER"))
            value = qEnvironmentVariable("USER", QStringLiteral("oracle"));
        else if (p == QLatin1String("ISDBA"))
            value = session->sysdba ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        else if (p == QLatin1String("CON_NAME"))
            value = session->containerName.isEmpty() ? session->dbName : session->containerName;
        else if (p == QLatin1String("CON_ID"))
            value = QString::number(session->containerId);
        else if (p == QLatin1String("SESSIONID") || p == QLatin1String("AUDSID"))
            value = QString::number(session->sid * 1000 + session->serial);
        else if (p == QLatin1String("LANGUAGE"))
            value = QStringLiteral("AMERICAN_JAPAN.AL32UTF8");
        else if (p == QLatin1String("LANG"))
            value = QStringLiteral("US");
        else if (p == QLatin1String("NLS_DATE_FORMAT"))
            value = session->nlsDateFormat;
        else if (p == QLatin1String("NLS_TERRITORY"))
            value = QStringLiteral("JAPAN");
        else if (p == QLatin1String("AUTHENTICATION_METHOD"))
            value = QStringLiteral("PASSWORD");
        else if (p == QLatin1String("IP_ADDRESS"))
            value = QStringLiteral("127.0.0.1");
        else if (p == QLatin1String("MODULE") || p == QLatin1String("ACTION") ||
                 p == QLatin1String("CLIENT_INFO") || p == QLatin1String("CLIENT_IDENTIFIER"))
            value = QString();
        else
            throw OraError(2003, QStringLiteral("invalid USERENV parameter"));
        resultText(ctx, value);
    });
    // How many rows a query block keeps under its "ROWNUM op value" conditions, given as
    // (op, value) pairs; -1 for all. A row is numbered only once it passes, so the kept rows
    // are the first ones up to the first number a condition refuses.
    add(db, s, "ora_rownum_limit", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        constexpr double all = std::numeric_limits<double>::infinity();
        double keep = all;
        for (int i = 0; i + 1 < argc; i += 2) {
            const QString op = textOf(argv[i]);
            if (isNull(argv[i + 1])) {
                keep = 0;
                continue;
            }
            const double v = doubleOf(argv[i + 1]);
            double k = all;
            if (op == QLatin1String("<="))
                k = v < 1 ? 0 : std::floor(v);
            else if (op == QLatin1String("<"))
                k = v <= 1 ? 0 : std::ceil(v) - 1;
            else if (op == QLatin1String("="))
                k = v == 1 ? 1 : 0;
            else if (op == QLatin1String(">"))
                k = v < 1 ? all : 0;
            else if (op == QLatin1String(">="))
                k = v <= 1 ? all : 0;
            else if (op == QLatin1String("<>"))
                k = v == std::floor(v) && v >= 1 ? v - 1 : all;
            keep = std::min(keep, k);
        }
        sqlite3_result_int64(ctx, keep == all ? -1 : OraWholeCount(keep));
    });
    // OFFSET and FETCH counts: whole rows, none below zero or for NULL; a percentage of
    // `rows` rounds up.
    add(db, s, "ora_row_limit", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_int64(ctx, 0);
        double v = doubleOf(argv[0]);
        if (argc > 1)
            v = std::ceil(v * doubleOf(argv[1]) / 100.0 - 1e-9);
        sqlite3_result_int64(ctx, v <= 0 ? 0 : OraWholeCount(std::floor(v)));
    });
    // MERGE: each target row matched by one source row at most.
    add(db, s, "ora_merge_stable", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (sqlite3_value_int64(argv[0]) > 1)
            throw OraError(30926, QStringLiteral("unable to get a stable set of rows in the source tables"));
        sqlite3_result_int(ctx, 1);
    });
    // MERGE: the highest rowid of its target before its INSERT (kept with one argument, read
    // with none).
    add(db, s, "ora_merge_mark", -1, false, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        SessionContext* session = sessionOf(ctx);
        if (argc > 0)
            session->mergeMark = sqlite3_value_int64(argv[0]);
        sqlite3_result_int64(ctx, session->mergeMark);
    });
    // The rowid of a row inserted into the table `object` whose highest rowid is the second
    // argument: above it and above every rowid handed out before, so that the rowid of a
    // deleted row is not handed out again (SQLite would reuse the highest).
    add(db, s, "ora_next_rowid", 2, false, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        const std::lock_guard<std::mutex> lock(handedRowidGuard());
        qint64& last =
            handedRowidEntry(*sessionOf(ctx), sqlite3_context_db_handle(ctx), sqlite3_value_int64(argv[0]));
        last = std::max(last, sqlite3_value_int64(argv[1])) + 1;
        sqlite3_result_int64(ctx, last);
    });
    // ROWID text: object id (6), file (3), block (6) and row (3) in Oracle's base 64.
    add(db, s, "ora_rowid", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[1]))
            return sqlite3_result_null(ctx);
        const qint64 row = sqlite3_value_int64(argv[1]);
        resultText(ctx, base64Digits(sqlite3_value_int64(argv[0]), 6) + base64Digits(1, 3) +
                            base64Digits(row >> 12, 6) + base64Digits(row & 0xFFF, 3));
    });
    // The SQLite rowid a ROWID text stands for in the table `object`, or NULL (ORA-01410
    // when the text is no ROWID).
    add(db, s, "ora_rowid_decode", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const QString text = textOf(argv[0]);
        const qint64 object = fromBase64Digits(text.mid(0, 6));
        const qint64 block = fromBase64Digits(text.mid(9, 6));
        const qint64 row = fromBase64Digits(text.mid(15, 3));
        if (text.size() != 18 || object < 0 || block < 0 || row < 0 || fromBase64Digits(text.mid(6, 3)) < 0)
            throw OraError(1410, QStringLiteral("invalid ROWID"));
        if (object != sqlite3_value_int64(argv[1]))
            return sqlite3_result_null(ctx);
        sqlite3_result_int64(ctx, (block << 12) | row);
    });
    // A recursive query that does not end: CONNECT BY with no PRIOR to find loops by
    // (ORA-30009, where Oracle runs out of memory), a recursive WITH whose rows repeat
    // (ORA-32044), stopped after a million rows of the statement.
    add(db, s, "ora_recursion_guard", 1, false, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        constexpr qint64 limit = 1'000'000;
        if (++sessionOf(ctx)->recursionRows > limit) {
            if (sqlite3_value_int(argv[0]) == 0)
                throw OraError(30009, QStringLiteral("Not enough memory for CONNECT BY operation"));
            throw OraError(32044, QStringLiteral("cycle detected while executing recursive WITH query"));
        }
        sqlite3_result_int(ctx, 1);
    });
    // A CONNECT BY step that reaches a row already on its path.
    add(db, s, "ora_connect_by_loop", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (sqlite3_value_int64(argv[0]) > 0)
            throw OraError(1436, QStringLiteral("CONNECT BY loop in user data"));
        sqlite3_result_int(ctx, 1);
    });
}

void ResultError(sqlite3_context* ctx, const std::exception& e)
{
    const QByteArray u = StatementFault(e).message().toUtf8();
    sqlite3_result_error(ctx, u.constData(), static_cast<int>(u.size()));
}

void RegisterFunctions(sqlite3* db, SessionContext* s)
{
    registerConversionFunctions(db, s);
    registerOtherFunctions(db, s);
    registerCharacterFunctions(db, s);
    registerNumericFunctions(db, s);
    registerDateFunctions(db, s);
    registerAggregateFunctions(db, s);
}

} // namespace sample
