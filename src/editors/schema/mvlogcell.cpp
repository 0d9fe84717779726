#include "editors/schema/mvlogcell.h"

#include "platform/db/qzquery.h"

TMViewLogCell MViewLogCell(const TqzField& field, bool showNull)
{
    if (field.isNull())
        return showNull ? TMViewLogCell{TMViewLogCellPaint::Null, QStringLiteral("(NULL)")} : TMViewLogCell{};
    switch (field.dataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return {TMViewLogCellPaint::Right, field.displayText()};
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
        // The value's own bytes, so the text is exactly as long as the value.
        return {TMViewLogCellPaint::Left, QString::fromLatin1(field.asBytes().toHex().toUpper())};
    case TFieldType::ftLargeint:
        return {TMViewLogCellPaint::Left, field.displayText()};
    default:
        return {};
    }
}
