#pragma once

// What the database information window computes without touching a window: the colours of
// the tuning indicators, the number texts of its panels, and the statements its pages run
// (parameter changes, redo log commands, memory settings and pluggable database logging).

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The background of an indicator panel.
enum class TRateColor { Window, Yellow, Red };

// Library cache hit rate in percent: window from 99.2, yellow from 99.0, red below.
TRateColor LibraryCacheColor(double rate);
// Dictionary cache hit rate: window from 90, yellow from 85, red below.
TRateColor DictionaryCacheColor(double rate);
// Buffer cache hit rate: window from 90, yellow from 80, red below.
TRateColor BufferCacheColor(double rate);
// Free share of the shared pool: window up to 15, yellow up to 30, red above.
TRateColor FreeShareColor(double share);
// Redo buffer allocation retries: window at 0, yellow up to 100, red above.
TRateColor RedoRetryColor(qint64 retries);

// "1,234,567" right-aligned in width characters (no padding for 0).
QString FormatCount(qint64 value, int width = 12);
// Whole megabytes of a byte count with thousands separators, right-aligned in 12.
QString FormatWholeMB(double bytes);
// A number with thousands separators and the decimals ("#,##0.00" for two).
QString FormatDecimals(double value, int decimals);
inline QString FormatTwoDecimals(double value)
{
    return FormatDecimals(value, 2);
}
// value × 100 / 100 with two decimals and "%": empty when the divisor is 0.
QString FormatRate(double value, bool valid);

// The change column of a parameter: "可能", "遅延", "不可" or empty.
QString ParameterChangeText(const QString& issysModifiable);
// "ALTER SYSTEM SET name=value" with the value quoted for a string parameter (type "2") and
// " DEFERRED" for a deferred one.
QString ParameterChangeStatement(const QString& name, const QString& value, const QString& type,
                                 const QString& changeText);

// The add dialog's values.
struct TqzRedoLogRequest
{
    int Mode = 1; // 1 a group, 2 a member
    bool Rds = false;
    QString FileName;
    QString Size;
    QString Unit; // "TB", "GB", "MB", "KB", "B"
    QString Group;
    QString Thread;
    bool Reuse = false;
};
QString RedoAddStatement(const TqzRedoLogRequest& request);
QString RedoDropGroupStatement(const QString& group, bool rds);
QString RedoDropMemberStatement(const QString& fileName);
QString RedoSwitchStatement(bool rds);

// The bytes of a unit ("TB" .. "B"); 1 for an unknown one.
qint64 UnitMultiplier(const QString& unit);
// The letter a value takes in a statement: "T", "G", "M", "K", nothing for bytes.
QString UnitLetter(const QString& unit);

// One row of the memory page: whether it changed and the value written.
struct TqzMemoryRow
{
    bool Changed = false;
    QString Value; // number + unit letter
};
struct TqzMemoryChange
{
    int Scope = 0; // 0 whole memory, 1 SGA/PGA, 2 individual
    TqzMemoryRow MemoryMax, Memory;
    TqzMemoryRow Sga, Pga;
    TqzMemoryRow SharedPool, BufferCache, LargePool, JavaPool, InMemory;
    bool InMemoryAllowed = false; // the version has the In-Memory area
};
// The statements of the changed rows of the scope, in the order they run.
QStringList MemoryStatements(const TqzMemoryChange& change);

// The logging state chosen on the pluggable page and the one read last.
struct TqzPdbLogging
{
    bool Logging = true;
    bool ForceLogging = false;
    bool ForceNoLogging = false;
};
// The ALTER PLUGGABLE DATABASE statements, three lines each, for what changed.
QStringList PdbLoggingScript(const QString& pdbName, int indent, const TqzPdbLogging& chosen,
                             const TqzPdbLogging& last);
