#include "tools/xlssetupitems.h"

namespace {

QList<TqzRepData> Range(TqzRepData from, TqzRepData to)
{
    QList<TqzRepData> items;
    for (int i = from; i <= to; ++i)
        items << static_cast<TqzRepData>(i);
    return items;
}

QList<TqzRepData> ColumnItems()
{
    return QList<TqzRepData>{rtSeq, rtComment} + Range(rtColumnName, rtIsPrimaryKey) +
           QList<TqzRepData>{rtIMCOLUse, rtIMCOLComp};
}

} // namespace

QList<TqzRepData> ReportDefinitionTypes()
{
    return {rtObject, rtTable, rtView};
}

QList<TqzRepData> OfferedReportItems(TqzRepData type, TqzReportPart part)
{
    switch (type) {
    case rtObject:
        if (part == TqzReportPart::Header)
            return {rtObjectType, rtSchema};
        if (part == TqzReportPart::Body1)
            return Range(rtSeq, rtComment);
        return {};
    case rtTable:
        if (part == TqzReportPart::Header)
            return QList<TqzRepData>{rtSchema, rtComment} + Range(rtTableName, rtRowMovement) +
                   Range(rtIMTBLUse, rtIMTBLDuplicate);
        if (part == TqzReportPart::Body1)
            return ColumnItems();
        return QList<TqzRepData>{rtSeq} + Range(rtConstName, rtIndexUsed);
    case rtView:
        if (part == TqzReportPart::Header)
            return {rtSchema, rtComment, rtCross, rtCoverCross, rtViewName, rtDDL};
        if (part == TqzReportPart::Body1)
            return ColumnItems();
        return {};
    default:
        return {};
    }
}
