#pragma once

#include <QString>

#include <vector>

// The In-Memory compression ratio table and the figures built from it: measured ratios of
// in-memory size to plain size by compression method, data type, length class and row-count
// class, looked up by the size estimate of the In-Memory settings frame.

struct TCompInfo
{
    QString sCompKind;
    QString sDataType;
    int nDataLen = 0;
    qint64 nRecCount = 0;
    double eCompRate = 0.0;
};

using TAryCompInfo = std::vector<TCompInfo>;

// 1500 entries; 0 to 1259 hold the measured grid (six methods, six types, their lengths, ten
// row counts), the rest stay empty and never match.
void InitCompressionRatioTable(TAryCompInfo& table);

// The length class of a declared length: 100..400 for the character types, 5..20 for
// NUMBER, 0 for DATE, the length itself for any other type.
int CompLengthClass(const QString& dataType, int dataLen);
// The row-count class: 10,000 to 100,000 in steps of 10,000, each covering 5,000 either side.
qint64 CompRecordClass(qint64 recCount);
// The ratio of the first matching entry; 1.0 when none matches.
double GetCompRate(const TAryCompInfo& table, const QString& compKind, const QString& dataType, int dataLen,
                   qint64 recCount);

// The whole number at or above a value with a fraction (truncated toward zero, plus one).
qint64 RoundUp(double value);
// "#,##0.00" followed by MB, GB (from 10,240 MB) or TB (from 10,240,000 MB), no blank.
QString FormatImSize(double bytes);
// Megabytes as "%10.2n" shows them: two decimals with thousands separators, right-aligned in
// ten characters.
QString FormatImAreaMegabytes(double bytes);
