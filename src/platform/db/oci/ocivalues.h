#pragma once

// The parts of the OCI driver that need no client library: Oracle's internal NUMBER and
// DATE byte forms, the mapping of described types, placeholder scanning, statement kinds,
// error texts and version numbers. Kept apart so they can be tested on any machine.

#include "platform/db/oci/ocidecl.h"
#include "platform/db/qzdbdriver.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

namespace qzdb::oci {

// The message when the client library cannot be loaded, and when a bind or column has a
// type the driver cannot hand over.
QString clientLibraryMessage();
QString unknownDataTypeMessage();

// NUMBER in OCI's varnum form: a length byte followed by Oracle's internal bytes.
constexpr int kVarnumSize = 22;
// Decimal text of a varnum ("-12.5", "0"); empty when the bytes are not a number.
QString varnumText(const ub1* varnum);
// The value as the layer carries it: qlonglong, double, or the decimal text when a double
// would lose digits.
QVariant varnumValue(const ub1* varnum);
// Encodes a number (integer, double, bool or decimal text); false with the reason when the
// value is not a number or out of NUMBER's range.
bool encodeVarnum(const QVariant& value, ub1* varnum, QString* error);

// DATE in Oracle's 7-byte form (century, year, month, day, hour, minute, second).
QDateTime decodeDate(const ub1* date);
void encodeDate(const QDateTime& value, ub1* date);

// What the describe of one result column reports.
struct DescribedColumn
{
    QString name;
    ub2 dataType = 0;
    ub2 dataSize = 0;
    sb2 precision = 0;
    sb1 scale = 0;
    ub1 charsetForm = SQLCS_IMPLICIT;
    bool charUsed = false;
    ub2 charSize = 0;
    bool nullable = true;
    ub1 fsPrecision = 0;    // timestamps and day-to-second intervals
    ub1 lfPrecision = 0;    // leading field of intervals
    QString objectTypeName; // named types (XMLTYPE ...)
};
ColumnInfo columnInfo(const DescribedColumn& column);

// A bind placeholder in statement text: position of the ':' and length with it (UTF-16
// units), and the name without ':' (and without the quotes of a quoted name).
struct Placeholder
{
    int position = 0;
    int length = 0;
    QString name;
    bool quoted = false;
};
bool isBindNameChar(QChar c);
// Placeholders outside literals and comments, in text order (a name used twice appears
// twice).
std::vector<Placeholder> scanPlaceholders(const QString& sql);
// The text with the insides of literals, comments and quoted names blanked, same length.
QString codeOnly(const QString& sql);

StatementKind statementKind(ub2 ociStatementType, const QString& sql);

// The error of an OCI call as the layer reports it: Oracle's text without trailing line
// breaks, and the code (taken from the text when the call gave none).
struct ErrorText
{
    int code = 0;
    QString message;
};
ErrorText errorText(sb4 code, const QByteArray& text);
// Codes that mean the session is gone (killed, not logged on, network lost).
bool isConnectionLost(int code);

// 19, 3, 0, 0, 0 gives 190300000.
int versionNumber(int major, int minor, int update, int patch, int portUpdate);
// The release number of OCIServerRelease as "19.0.0.0.0".
QString releaseText(ub4 release);

// Logon mode and credentials of a session.
ub4 sessionMode(AuthMode mode);
ub4 sessionCredentials(const ConnectParams& params);
// The connect identifier handed to the client: EZConnect and descriptors pass unchanged.
QString connectIdentifier(const ConnectParams& params);

} // namespace qzdb::oci
