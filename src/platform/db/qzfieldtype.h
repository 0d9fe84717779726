#pragma once

#include <QHashFunctions>

// Field and parameter data types of the data-access layer.
enum class TFieldType {
    ftUnknown,
    ftString,
    ftWideString,
    ftFixedChar,
    ftFixedWideChar,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftFloat,
    ftBCD,
    ftFMTBcd,
    ftDate,
    ftTime,
    ftDateTime,
    ftTimeStamp,
    ftOraTimeStamp,
    ftOraInterval,
    ftBytes,
    ftVarBytes,
    ftBlob,
    ftMemo,
    ftWideMemo,
    ftOraBlob,
    ftOraClob,
    ftDataSet,
    ftObject,
    ftCursor
};

inline size_t qHash(TFieldType type, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(type), seed);
}

// Integer, floating-point and decimal types: shown right-aligned, bound as NUMBER.
inline bool IsNumericFieldType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return true;
    default:
        return false;
    }
}

// Horizontal alignment of a field's text.
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// What a data set is doing with its current record.
enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum class TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// The column-size mode: while true, character columns described by a driver get their
// length in characters as their size (the SQL window and the data pages set it while they
// open a user's query). False at start.
extern bool UserQueryOpening;
