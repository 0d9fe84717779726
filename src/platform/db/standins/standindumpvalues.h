#pragma once

// The values of the dump's ROW lines and the escapes of its texts, shared by the export and the
// import halves.

#include "platform/db/qzdbdriver.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

namespace dumpformat {

// Rows sent to or read from the database at a time.
constexpr int kBatchRows = 2000;

// A text with "\\", "\t", "\n" and "\r" escaped, as UTF-8, and back.
void AppendEscaped(QByteArray& out, const QString& text);
QString Unescaped(QByteArrayView bytes);

// The code letter of a column of this type in a COLUMNS line, and the type a code binds as.
char KindCode(qzdb::OraType type);
qzdb::OraType BindType(char code);

// One value of a ROW line in the form of its column's code.
void AppendValue(QByteArray& out, char code, const QVariant& value);
// Whether a ROW line's field holds a value of the code's form, and the value it holds.
bool ValueReadable(char code, QByteArrayView field);
QVariant ParsedValue(char code, QByteArrayView field);

} // namespace dumpformat
