#pragma once

// The insides of the function library, shared by its families of functions: reading SQLite
// arguments, setting results and registering functions. Not for use outside the engine.

#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"

#include <sqlite3.h>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace sample {

namespace sqlfunctions {

// ORA-12899 for a value that does not fit its column.
EDatabaseError valueTooLarge(const QString& column, qint64 actual, qint64 maximum);

bool isNull(sqlite3_value* v);
QString textOf(sqlite3_value* v);
QVariant numberOf(sqlite3_value* v);
double doubleOf(sqlite3_value* v);

// Whole numbers beyond 64 bits, up to Oracle's 38 digits, are kept exact as decimal text;
// 128 bits hold every one of them.
using WideInteger = __int128;
constexpr int kWideDigits = 38;

std::optional<WideInteger> wideOf(sqlite3_value* v);
QString wideText(WideInteger w);
void resultWide(sqlite3_context* ctx, WideInteger w);
void resultText(sqlite3_context* ctx, const QString& text);
void resultNumber(sqlite3_context* ctx, double d);
void resultVariantNumber(sqlite3_context* ctx, const QVariant& v);

QString databaseZone(const SessionContext* s);
ZonedTimestamp zonedOf(sqlite3_value* v, const SessionContext* s);
QDateTime dateOf(sqlite3_value* v, SessionContext* s);
bool isCanonicalDate(sqlite3_value* value);

std::mutex& handedRowidGuard();
qint64& handedRowidEntry(SessionContext& session, sqlite3* connection, qint64 object);

using Fn = std::function<void(sqlite3_context*, int, sqlite3_value**)>;

SessionContext* sessionOf(sqlite3_context* ctx);
void add(sqlite3* db, SessionContext* context, const char* name, int args, bool deterministic, Fn fn);

std::vector<uint> codePoints(const QString& s);
QString fromCodePoints(const std::vector<uint>& cps, size_t from, size_t count);

int displayWidth(uint cp);
int compareValues(sqlite3_value* a, sqlite3_value* b);
QString rawToHex(sqlite3_value* v);
QByteArray hexToRaw(const QString& hex);

double powerOfTen(int n);
double decimalRound(double x, int n, bool truncate);

// Each family registers its functions on a connection.
void registerCharacterFunctions(sqlite3* db, SessionContext* s);
void registerNumericFunctions(sqlite3* db, SessionContext* s);
void registerDateFunctions(sqlite3* db, SessionContext* s);
void registerConversionFunctions(sqlite3* db, SessionContext* s);
void registerAggregateFunctions(sqlite3* db, SessionContext*);
void registerOtherFunctions(sqlite3* db, SessionContext* s);

} // namespace sqlfunctions
} // namespace sample
