/*
 * Supplies the compression ratios and number formats that the size estimate works with.
 * InitCompressionRatioTable expands the constant grids into a flat vector with one entry per
 * method, type, length class and row-count class. GetCompRate reduces a real length and row count
 * to those same classes and searches the vector for an exact match, so the class functions and the
 * grids have to change together. The vector belongs to the caller and must be filled before the
 * first lookup. The rounding and formatting functions depend only on their arguments.
 */
#include "inmemoryratio.h"

#include <QLocale>

#include <cmath>

namespace {

// Upper limit for the entries appendRow writes, as it does not check the index. The grids fill
// 1260 entries, which leaves room for 24 more rows of ten.
constexpr int kTableSize = 1500;
// Number of row-count classes. It has to agree with the classes CompRecordClass returns, because
// appendRow derives each entry's row count from its position in the row.
constexpr int kCounts = 10;

// Measured ratios of the character types: one row of ten row-count classes per method, type
// and length, in the table's order.
struct CharRatios
{
    // Becomes the entry's compression text, which GetCompRate compares exactly, so it must be
    // spelled as the callers pass it, without the MEMCOMPRESS keyword.
    const char* method;
    const char* type;
    // A length class as CompLengthClass returns it, not a column's own length; a row with some
    // other value here would never be found.
    int length;
    // Position 0 is for 10,000 rows and position 9 for 100,000. A row written with fewer than ten
    // figures still compiles, and the remaining ratios become zero, which would make the estimated
    // columns vanish.
    double rates[kCounts];
};

// Rows must stay grouped by method, with the groups in the order of kMethods, because
// InitCompressionRatioTable walks this array once and never goes back.
const CharRatios kCharRatios[] = {
    {"NO MEMCOMPRESS", "CHAR", 100, {0.97, 0.95, 0.94, 0.94, 0.94, 1.08, 1.06, 1.04, 1.02, 1.00}},
    {"NO MEMCOMPRESS", "CHAR", 200, {0.92, 0.90, 0.94, 0.91, 0.90, 0.92, 0.86, 0.90, 0.86, 0.86}},
    {"NO MEMCOMPRESS", "CHAR", 300, {0.88, 0.90, 0.91, 0.89, 0.86, 0.84, 0.85, 0.84, 0.85, 0.85}},
    {"NO MEMCOMPRESS", "CHAR", 400, {0.90, 0.89, 0.89, 0.89, 0.89, 0.89, 0.89, 0.89, 0.89, 0.89}},
    {"NO MEMCOMPRESS", "VARCHAR2", 100, {0.93, 0.93, 0.96, 0.94, 0.90, 0.94, 0.91, 0.90, 0.92, 0.91}},
    {"NO MEMCOMPRESS", "VARCHAR2", 200, {0.92, 0.91, 0.91, 0.92, 0.91, 0.87, 0.86, 0.87, 0.86, 0.89}},
    {"NO MEMCOMPRESS", "VARCHAR2", 300, {0.90, 0.87, 0.88, 0.88, 0.87, 0.85, 0.87, 0.84, 0.88, 0.84}},
    {"NO MEMCOMPRESS", "VARCHAR2", 400, {0.86, 0.88, 0.85, 0.87, 0.85, 0.84, 0.82, 0.82, 0.82, 0.84}},
    {"NO MEMCOMPRESS", "NCHAR", 100, {0.91, 0.95, 0.95, 0.89, 0.92, 0.89, 0.87, 0.92, 0.87, 0.88}},
    {"NO MEMCOMPRESS", "NCHAR", 200, {0.92, 0.90, 0.92, 0.92, 0.88, 0.85, 0.89, 0.84, 0.85, 0.84}},
    {"NO MEMCOMPRESS", "NCHAR", 300, {0.89, 0.85, 0.88, 0.86, 0.86, 0.86, 0.83, 0.82, 0.85, 0.84}},
    {"NO MEMCOMPRESS", "NCHAR", 400, {0.84, 0.82, 0.82, 0.83, 0.84, 0.81, 0.79, 0.81, 0.79, 0.82}},
    {"NO MEMCOMPRESS", "NVARCHAR2", 100, {0.94, 0.93, 0.89, 0.92, 0.91, 0.92, 0.92, 0.87, 0.87, 0.88}},
    {"NO MEMCOMPRESS", "NVARCHAR2", 200, {0.88, 0.88, 0.91, 0.86, 0.87, 0.85, 0.89, 0.88, 0.88, 0.87}},
    {"NO MEMCOMPRESS", "NVARCHAR2", 300, {0.86, 0.89, 0.86, 0.85, 0.83, 0.84, 0.84, 0.86, 0.83, 0.81}},
    {"NO MEMCOMPRESS", "NVARCHAR2", 400, {0.85, 0.83, 0.86, 0.82, 0.81, 0.82, 0.82, 0.82, 0.79, 0.80}},
    {"FOR DML", "CHAR", 100, {0.93, 0.90, 0.90, 0.90, 0.92, 0.87, 0.87, 0.91, 0.88, 0.84}},
    {"FOR DML", "CHAR", 200, {0.90, 0.92, 0.88, 0.89, 0.89, 0.84, 0.88, 0.83, 0.82, 0.86}},
    {"FOR DML", "CHAR", 300, {0.86, 0.88, 0.85, 0.85, 0.85, 0.85, 0.86, 0.86, 0.82, 0.85}},
    {"FOR DML", "CHAR", 400, {0.81, 0.85, 0.83, 0.80, 0.80, 0.83, 0.78, 0.80, 0.81, 0.78}},
    {"FOR DML", "VARCHAR2", 100, {0.92, 0.89, 0.89, 0.88, 0.90, 0.89, 0.90, 0.89, 0.89, 0.84}},
    {"FOR DML", "VARCHAR2", 200, {0.89, 0.92, 0.88, 0.88, 0.89, 0.85, 0.89, 0.85, 0.85, 0.87}},
    {"FOR DML", "VARCHAR2", 300, {0.84, 0.87, 0.83, 0.87, 0.83, 0.85, 0.83, 0.84, 0.85, 0.83}},
    {"FOR DML", "VARCHAR2", 400, {0.85, 0.82, 0.84, 0.83, 0.80, 0.81, 0.81, 0.80, 0.81, 0.77}},
    {"FOR DML", "NCHAR", 100, {0.92, 0.92, 0.86, 0.86, 0.88, 0.87, 0.87, 0.86, 0.84, 0.85}},
    {"FOR DML", "NCHAR", 200, {0.87, 0.86, 0.88, 0.86, 0.88, 0.87, 0.86, 0.83, 0.85, 0.83}},
    {"FOR DML", "NCHAR", 300, {0.82, 0.83, 0.81, 0.83, 0.83, 0.80, 0.83, 0.80, 0.78, 0.78}},
    {"FOR DML", "NCHAR", 400, {0.83, 0.80, 0.81, 0.80, 0.81, 0.81, 0.81, 0.80, 0.78, 0.78}},
    {"FOR DML", "NVARCHAR2", 100, {0.89, 0.87, 0.88, 0.89, 0.87, 0.90, 0.89, 0.85, 0.87, 0.86}},
    {"FOR DML", "NVARCHAR2", 200, {0.86, 0.87, 0.84, 0.85, 0.86, 0.86, 0.86, 0.86, 0.86, 0.85}},
    {"FOR DML", "NVARCHAR2", 300, {0.85, 0.84, 0.83, 0.82, 0.80, 0.81, 0.82, 0.80, 0.79, 0.81}},
    {"FOR DML", "NVARCHAR2", 400, {0.81, 0.82, 0.79, 0.81, 0.80, 0.82, 0.77, 0.77, 0.80, 0.77}},
    {"FOR QUERY LOW", "CHAR", 100, {0.98, 0.99, 0.96, 0.93, 0.93, 0.96, 0.91, 0.95, 0.91, 0.90}},
    {"FOR QUERY LOW", "CHAR", 200, {0.96, 0.94, 0.91, 0.94, 0.93, 0.94, 0.93, 0.90, 0.92, 0.86}},
    {"FOR QUERY LOW", "CHAR", 300, {0.92, 0.89, 0.90, 0.92, 0.89, 0.88, 0.88, 0.90, 0.84, 0.85}},
    {"FOR QUERY LOW", "CHAR", 400, {0.86, 0.88, 0.89, 0.84, 0.86, 0.86, 0.88, 0.83, 0.86, 0.83}},
    {"FOR QUERY LOW", "VARCHAR2", 100, {0.97, 0.97, 0.97, 0.94, 0.93, 0.91, 0.92, 0.92, 0.88, 0.89}},
    {"FOR QUERY LOW", "VARCHAR2", 200, {0.94, 0.94, 0.95, 0.91, 0.92, 0.93, 0.90, 0.93, 0.92, 0.92}},
    {"FOR QUERY LOW", "VARCHAR2", 300, {0.90, 0.93, 0.92, 0.87, 0.86, 0.86, 0.89, 0.88, 0.84, 0.87}},
    {"FOR QUERY LOW", "VARCHAR2", 400, {0.86, 0.90, 0.86, 0.87, 0.86, 0.87, 0.86, 0.82, 0.85, 0.82}},
    {"FOR QUERY LOW", "NCHAR", 100, {0.95, 0.94, 0.91, 0.91, 0.92, 0.90, 0.90, 0.93, 0.88, 0.90}},
    {"FOR QUERY LOW", "NCHAR", 200, {0.91, 0.89, 0.93, 0.89, 0.93, 0.88, 0.90, 0.89, 0.90, 0.88}},
    {"FOR QUERY LOW", "NCHAR", 300, {0.87, 0.91, 0.90, 0.90, 0.90, 0.88, 0.89, 0.83, 0.85, 0.84}},
    {"FOR QUERY LOW", "NCHAR", 400, {0.84, 0.84, 0.86, 0.84, 0.82, 0.81, 0.84, 0.82, 0.84, 0.85}},
    {"FOR QUERY LOW", "NVARCHAR2", 100, {0.95, 0.97, 0.92, 0.96, 0.92, 0.94, 0.90, 0.89, 0.89, 0.92}},
    {"FOR QUERY LOW", "NVARCHAR2", 200, {0.94, 0.94, 0.89, 0.91, 0.90, 0.91, 0.88, 0.87, 0.85, 0.86}},
    {"FOR QUERY LOW", "NVARCHAR2", 300, {0.90, 0.91, 0.88, 0.88, 0.88, 0.84, 0.84, 0.87, 0.87, 0.83}},
    {"FOR QUERY LOW", "NVARCHAR2", 400, {0.86, 0.87, 0.83, 0.83, 0.85, 0.83, 0.86, 0.85, 0.82, 0.83}},
    {"FOR QUERY HIGH", "CHAR", 100, {0.97, 1.41, 1.25, 1.37, 1.28, 1.22, 1.18, 1.15, 1.12, 1.09}},
    {"FOR QUERY HIGH", "CHAR", 200, {1.04, 1.03, 1.08, 1.04, 1.01, 1.06, 1.01, 0.99, 1.01, 1.01}},
    {"FOR QUERY HIGH", "CHAR", 300, {1.01, 1.05, 1.01, 1.01, 1.01, 1.02, 0.97, 0.98, 1.01, 0.99}},
    {"FOR QUERY HIGH", "CHAR", 400, {0.99, 0.97, 0.99, 0.96, 0.95, 0.96, 0.97, 0.97, 0.94, 0.97}},
    {"FOR QUERY HIGH", "VARCHAR2", 100, {1.10, 1.08, 1.11, 1.06, 1.07, 1.05, 1.04, 1.03, 1.06, 1.03}},
    {"FOR QUERY HIGH", "VARCHAR2", 200, {1.05, 1.07, 1.07, 1.04, 1.03, 1.03, 1.00, 1.02, 1.02, 1.02}},
    {"FOR QUERY HIGH", "VARCHAR2", 300, {1.04, 1.05, 1.00, 1.04, 1.00, 1.02, 0.97, 1.00, 0.98, 0.98}},
    {"FOR QUERY HIGH", "VARCHAR2", 400, {1.01, 0.98, 1.01, 0.99, 0.95, 0.95, 0.96, 0.96, 0.97, 0.93}},
    {"FOR QUERY HIGH", "NCHAR", 100, {1.09, 1.04, 1.05, 1.06, 1.06, 1.02, 1.04, 1.04, 1.06, 1.03}},
    {"FOR QUERY HIGH", "NCHAR", 200, {1.02, 1.01, 1.02, 1.02, 1.02, 1.00, 1.02, 1.01, 1.00, 0.96}},
    {"FOR QUERY HIGH", "NCHAR", 300, {1.01, 0.99, 0.98, 0.97, 1.02, 1.01, 0.99, 0.96, 0.97, 0.96}},
    {"FOR QUERY HIGH", "NCHAR", 400, {0.96, 0.97, 0.99, 0.97, 0.93, 0.94, 0.92, 0.97, 0.91, 0.94}},
    {"FOR QUERY HIGH", "NVARCHAR2", 100, {1.10, 1.08, 1.06, 1.04, 1.08, 1.07, 1.03, 1.02, 1.05, 0.99}},
    {"FOR QUERY HIGH", "NVARCHAR2", 200, {1.04, 1.04, 1.03, 1.01, 1.03, 1.01, 0.99, 0.99, 1.02, 0.99}},
    {"FOR QUERY HIGH", "NVARCHAR2", 300, {1.02, 0.99, 0.97, 1.02, 1.01, 1.00, 0.96, 0.96, 0.94, 0.95}},
    {"FOR QUERY HIGH", "NVARCHAR2", 400, {0.95, 0.95, 0.99, 0.96, 0.95, 0.97, 0.95, 0.95, 0.96, 0.95}},
    {"FOR CAPACITY LOW", "CHAR", 100, {0.62, 0.59, 0.63, 0.58, 0.60, 0.58, 0.59, 0.59, 0.58, 0.61}},
    {"FOR CAPACITY LOW", "CHAR", 200, {0.58, 0.62, 0.59, 0.61, 0.58, 0.59, 0.61, 0.58, 0.58, 0.58}},
    {"FOR CAPACITY LOW", "CHAR", 300, {0.58, 0.61, 0.58, 0.58, 0.59, 0.58, 0.56, 0.57, 0.52, 0.57}},
    {"FOR CAPACITY LOW", "CHAR", 400, {0.54, 0.55, 0.55, 0.56, 0.57, 0.55, 0.55, 0.52, 0.52, 0.53}},
    {"FOR CAPACITY LOW", "VARCHAR2", 100, {0.63, 0.64, 0.63, 0.60, 0.62, 0.62, 0.58, 0.58, 0.61, 0.56}},
    {"FOR CAPACITY LOW", "VARCHAR2", 200, {0.62, 0.61, 0.59, 0.57, 0.57, 0.55, 0.61, 0.58, 0.57, 0.60}},
    {"FOR CAPACITY LOW", "VARCHAR2", 300, {0.56, 0.59, 0.58, 0.59, 0.56, 0.58, 0.58, 0.55, 0.57, 0.55}},
    {"FOR CAPACITY LOW", "VARCHAR2", 400, {0.56, 0.57, 0.58, 0.54, 0.58, 0.53, 0.56, 0.53, 0.56, 0.54}},
    {"FOR CAPACITY LOW", "NCHAR", 100, {0.63, 0.62, 0.63, 0.62, 0.61, 0.59, 0.62, 0.55, 0.58, 0.55}},
    {"FOR CAPACITY LOW", "NCHAR", 200, {0.57, 0.57, 0.57, 0.60, 0.55, 0.58, 0.55, 0.56, 0.54, 0.56}},
    {"FOR CAPACITY LOW", "NCHAR", 300, {0.58, 0.58, 0.57, 0.57, 0.57, 0.57, 0.57, 0.57, 0.57, 0.53}},
    {"FOR CAPACITY LOW", "NCHAR", 400, {0.55, 0.55, 0.52, 0.56, 0.57, 0.55, 0.52, 0.53, 0.54, 0.55}},
    {"FOR CAPACITY LOW", "NVARCHAR2", 100, {0.61, 0.61, 0.57, 0.59, 0.62, 0.60, 0.57, 0.61, 0.56, 0.55}},
    {"FOR CAPACITY LOW", "NVARCHAR2", 200, {0.59, 0.59, 0.56, 0.58, 0.56, 0.55, 0.60, 0.56, 0.56, 0.55}},
    {"FOR CAPACITY LOW", "NVARCHAR2", 300, {0.56, 0.58, 0.54, 0.54, 0.57, 0.58, 0.57, 0.57, 0.56, 0.56}},
    {"FOR CAPACITY LOW", "NVARCHAR2", 400, {0.57, 0.54, 0.57, 0.55, 0.55, 0.55, 0.52, 0.51, 0.53, 0.54}},
    {"FOR CAPACITY HIGH", "CHAR", 100, {0.46, 0.46, 0.46, 0.44, 0.49, 0.43, 0.48, 0.45, 0.43, 0.46}},
    {"FOR CAPACITY HIGH", "CHAR", 200, {0.44, 0.43, 0.43, 0.45, 0.42, 0.45, 0.43, 0.42, 0.44, 0.44}},
    {"FOR CAPACITY HIGH", "CHAR", 300, {0.46, 0.46, 0.44, 0.41, 0.41, 0.42, 0.45, 0.43, 0.42, 0.39}},
    {"FOR CAPACITY HIGH", "CHAR", 400, {0.46, 0.42, 0.42, 0.45, 0.44, 0.43, 0.40, 0.39, 0.41, 0.41}},
    {"FOR CAPACITY HIGH", "VARCHAR2", 100, {0.45, 0.49, 0.45, 0.49, 0.46, 0.47, 0.47, 0.44, 0.43, 0.45}},
    {"FOR CAPACITY HIGH", "VARCHAR2", 200, {0.45, 0.46, 0.47, 0.43, 0.47, 0.44, 0.41, 0.42, 0.42, 0.42}},
    {"FOR CAPACITY HIGH", "VARCHAR2", 300, {0.45, 0.46, 0.41, 0.44, 0.40, 0.41, 0.42, 0.44, 0.40, 0.40}},
    {"FOR CAPACITY HIGH", "VARCHAR2", 400, {0.40, 0.43, 0.45, 0.43, 0.40, 0.43, 0.43, 0.42, 0.38, 0.41}},
    {"FOR CAPACITY HIGH", "NCHAR", 100, {0.50, 0.49, 0.49, 0.48, 0.48, 0.48, 0.48, 0.48, 0.48, 0.48}},
    {"FOR CAPACITY HIGH", "NCHAR", 200, {0.47, 0.45, 0.45, 0.43, 0.42, 0.46, 0.43, 0.41, 0.42, 0.39}},
    {"FOR CAPACITY HIGH", "NCHAR", 300, {0.42, 0.42, 0.45, 0.41, 0.41, 0.44, 0.42, 0.41, 0.40, 0.43}},
    {"FOR CAPACITY HIGH", "NCHAR", 400, {0.41, 0.42, 0.40, 0.42, 0.42, 0.43, 0.43, 0.40, 0.42, 0.37}},
    {"FOR CAPACITY HIGH", "NVARCHAR2", 100, {0.44, 0.47, 0.47, 0.45, 0.44, 0.44, 0.46, 0.47, 0.46, 0.46}},
    {"FOR CAPACITY HIGH", "NVARCHAR2", 200, {0.45, 0.47, 0.44, 0.44, 0.41, 0.46, 0.42, 0.42, 0.41, 0.42}},
    {"FOR CAPACITY HIGH", "NVARCHAR2", 300, {0.45, 0.43, 0.44, 0.42, 0.45, 0.39, 0.41, 0.44, 0.40, 0.39}},
    {"FOR CAPACITY HIGH", "NVARCHAR2", 400, {0.36, 0.36, 0.36, 0.35, 0.38, 0.37, 0.37, 0.37, 0.37, 0.35}},
};

// NUMBER and DATE compress alike under every method.
struct ScalarRatios
{
    const char* type;
    // For NUMBER this is a class of digits, not bytes, which is why ratios far above 1 occur: they
    // turn a digit count into bytes. DATE has the single class 0.
    int length;
    double rates[kCounts];
};

const ScalarRatios kScalarRatios[] = {
    {"NUMBER", 5, {8.62, 9.13, 9.03, 8.98, 9.12, 9.07, 9.04, 9.01, 8.08, 7.19}},
    {"NUMBER", 10, {8.62, 8.42, 5.62, 8.29, 6.63, 5.60, 4.74, 4.18, 3.72, 3.34}},
    {"NUMBER", 15, {7.00, 3.39, 2.33, 3.37, 2.74, 3.35, 2.88, 2.52, 2.24, 2.02}},
    {"NUMBER", 20, {5.89, 3.03, 3.98, 3.00, 2.41, 1.99, 1.71, 1.50, 1.33, 1.20}},
    {"DATE", 0, {8.00, 7.82, 5.21, 3.91, 4.64, 3.87, 3.32, 2.01, 1.79, 1.61}},
};

// Drives the fill order. A method missing here, or placed differently from its group in
// kCharRatios, would stop the walk at that group, and the character rows from there on would be
// left out.
const char* const kMethods[] = {"NO MEMCOMPRESS", "FOR DML",          "FOR QUERY LOW",
                                "FOR QUERY HIGH", "FOR CAPACITY LOW", "FOR CAPACITY HIGH"};

// Writes one grid row as ten consecutive entries and moves the caller's index past them. The array
// reference keeps the size in the type, so a row of another length does not compile.
void appendRow(TAryCompInfo& table, size_t& next, const char* method, const char* type, int length,
               const double (&rates)[kCounts])
{
    for (int i = 0; i < kCounts; ++i) {
        TCompInfo& entry = table[next++];
        entry.sCompKind = QString::fromLatin1(method);
        entry.sDataType = QString::fromLatin1(type);
        entry.nDataLen = length;
        // The long long factor keeps the product in 64 bits like the field; i = 0 gives 10,000 and
        // i = 9 gives 100,000, the values CompRecordClass returns.
        entry.nRecCount = 10000LL * (i + 1);
        entry.eCompRate = rates[i];
    }
}

// Fixes the separators to the comma for thousands and the point for decimals, so the size texts
// look the same whatever the user's regional settings are.
QLocale groupingLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

// Each method takes 210 entries: 16 character rows and 5 scalar rows of ten. The FOR DML entries
// therefore begin at index 210, and the last of the six methods ends at index 1259.
void InitCompressionRatioTable(TAryCompInfo& table)
{
    // Clearing first makes resize build every entry anew, so a second call leaves nothing behind
    // from an earlier fill.
    table.clear();
    table.resize(kTableSize);
    size_t next = 0;
    // Declared outside the loop so that each method continues where the previous one stopped.
    const CharRatios* row = std::begin(kCharRatios);
    for (const char* method : kMethods) {
        // qstrcmp compares the characters; comparing the pointers would depend on whether equal
        // literals share storage.
        for (; row != std::end(kCharRatios) && qstrcmp(row->method, method) == 0; ++row)
            appendRow(table, next, row->method, row->type, row->length, row->rates);
        // The scalar ratios are repeated under each method because the lookup always compares the
        // method as well.
        for (const ScalarRatios& scalar : kScalarRatios)
            appendRow(table, next, method, scalar.type, scalar.length, scalar.rates);
    }
}

// The limits lie halfway between the character classes, and a length on a limit goes to the higher
// class: 149 gives 100, 150 gives 200, and anything from 350 up gives 400. Lengths of zero fall
// into the lowest class.
int CompLengthClass(const QString& dataType, int dataLen)
{
    if (dataType == QLatin1String("CHAR") || dataType == QLatin1String("VARCHAR2") ||
        dataType == QLatin1String("NCHAR") || dataType == QLatin1String("NVARCHAR2")) {
        if (dataLen < 150)
            return 100;
        if (dataLen < 250)
            return 200;
        if (dataLen < 350)
            return 300;
        return 400;
    }
    // A precision of 7 gives 5 and 8 gives 10. An unsized NUMBER, which the estimate counts as 18
    // digits, lands in the top class 20.
    if (dataType == QLatin1String("NUMBER")) {
        if (dataLen < 8)
            return 5;
        if (dataLen < 13)
            return 10;
        if (dataLen < 18)
            return 15;
        return 20;
    }
    // The length is ignored, so DATE finds its row even when the grid shows a size for it.
    if (dataType == QLatin1String("DATE"))
        return 0;
    // The ratio grids hold no other types, so such a length matches nothing and GetCompRate
    // answers 1.0.
    return dataLen;
}

// Tries the upper limits 15,000 to 95,000 in turn: 23,000 is not below 15,000 but is below 25,000,
// so its class is 20,000. Counts under 15,000, zero included, use the 10,000 class, and counts
// from 95,000 up share the 100,000 class.
qint64 CompRecordClass(qint64 recCount)
{
    for (qint64 upper = 15000; upper <= 95000; upper += 10000)
        if (recCount < upper)
            return upper - 5000;
    return 100000;
}

// VARCHAR2 of length 120 with 42,000 rows under FOR QUERY LOW becomes length class 100 and row
// class 40,000, which gives 0.94. The method and type texts are compared case-sensitively.
double GetCompRate(const TAryCompInfo& table, const QString& compKind, const QString& dataType, int dataLen,
                   qint64 recCount)
{
    const int lengthClass = CompLengthClass(dataType, dataLen);
    const qint64 recordClass = CompRecordClass(recCount);
    // A plain scan is used, so each lookup may visit the whole vector, and a miss always does.
    for (const TCompInfo& entry : table) {
        if (entry.sCompKind == compKind && entry.sDataType == dataType && entry.nDataLen == lengthClass &&
            entry.nRecCount == recordClass)
            return entry.eCompRate;
    }
    return 1.0;
}

// A value that is already whole stays as it is: 86.2 gives 87 and 86.0 gives 86.
qint64 RoundUp(double value)
{
    const double whole = std::trunc(value);
    return static_cast<qint64>(whole) + (value != whole ? 1 : 0);
}

QString FormatImSize(double bytes)
{
    const double megabytes = bytes / 1048576.0;
    const QLocale locale = groupingLocale();
    // The unit is chosen before rounding to two decimals, so a value just under the limit can
    // still print as "10,240.00MB", while exactly 10,240 MB prints as "10.00GB".
    if (megabytes < 10240.0)
        return locale.toString(megabytes, 'f', 2) + QStringLiteral("MB");
    if (megabytes < 10240000.0)
        return locale.toString(bytes / 1073741824.0, 'f', 2) + QStringLiteral("GB");
    return locale.toString(bytes / (1048576.0 * 1048576.0), 'f', 2) + QStringLiteral("TB");
}

QString FormatImAreaMegabytes(double bytes)
{
    // Padding only widens the text: 1,234.50 gets two leading blanks, and a text longer than ten
    // characters is returned whole.
    return groupingLocale().toString(bytes / 1048576.0, 'f', 2).rightJustified(10, QLatin1Char(' '));
}
