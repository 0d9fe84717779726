#pragma once

// Pieces of statement text that several windows write the same way.

#include <QString>

// The letter a size clause takes after its number for a unit box's text: "K", "M", "G", "T",
// "P" or "E" for "KB" to "EB", nothing for bytes ("B") or anything else.
QString SizeClauseLetter(const QString& unit);

// "ALTER SYSTEM SET name=value", the value quoted for a string parameter (type "2"), with
// " DEFERRED" when the change column reads "遅延".
QString AlterSystemSetStatement(const QString& name, const QString& value, const QString& type,
                                const QString& changeText);
