#pragma once

#include <QString>

// The items of the Excel report definitions: for each a caption shown in the report setup
// and an element name written into the definition files. The ordinal is the item's number.
enum TqzRepData {
    rtObject,
    rtTable,
    rtView,
    rtIndex,
    rtObjectType,
    rtSeq,
    rtObjectName,
    rtSchema,
    rtCreateDate,
    rtUpdateDate,
    rtComment,
    rtTableName,
    rtStorageType,
    rtTableSpace,
    rtLogging,
    rtPctFree,
    rtPctUsed,
    rtIniTrans,
    rtMaxTrans,
    rtInitExtent,
    rtNextExtent,
    rtPctIncrease,
    rtMinExtent,
    rtMaxExtent,
    rtFreeLists,
    rtFreeGroup,
    rtBufferPool,
    rtCache,
    rtPartitionKey,
    rtCross,
    rtCoverCross,
    rtRowMovement,
    rtViewName,
    rtDDL,
    rtIndexName,
    rtIndexType,
    rtColumnName,
    rtDataType,
    rtDataLength,
    rtDataScale,
    rtNotNull,
    rtDefaultValue,
    rtIsPrimaryKey,
    rtConstName,
    rtConstValue,
    rtIndexStatus,
    rtIndexMonStart,
    rtIndexMonEnd,
    rtIndexUsed,
    rtIMTBLUse,
    rtIMTBLComp,
    rtIMTBLPriority,
    rtIMTBLDistribute,
    rtIMTBLDuplicate,
    rtIMCOLUse,
    rtIMCOLComp,
};

inline constexpr int RepDataCount = rtIMCOLComp + 1;

// Column 0 the caption, column 1 the element name.
QString RepDataCaptions(TqzRepData item, int column);

// The first item whose text in the column (0 captions, 1 element names) equals the text,
// case included; 0 when none does, so a miss reads like the object list report.
int LookupRepDataCaption(const QString& text, int column);
