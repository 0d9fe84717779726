#include "editors/schema/mviewstorage.h"

#include "common/qzsubwidgets.h"
#include "editors/table/rstorage.h"
#include "platform/db/qzquery.h"
#include "shell/qzstdctl.h"

#include <QSignalBlocker>

TStorageSegment SegmentFromRow(TqzQuery& query, int first)
{
    const auto text = [&query, first](int i) { return query.fields(first + i).asString().trimmed(); };
    TStorageSegment segment;
    segment.pctFree = text(0);
    segment.pctUsed = text(1);
    segment.trnInit = text(2);
    segment.trnMax = text(3);
    segment.tablespace = text(4);
    segment.initial = {text(5), text(5).isEmpty() ? QString() : QStringLiteral("B")};
    segment.next = {text(6), text(6).isEmpty() ? QString() : QStringLiteral("B")};
    segment.minExtents = text(7);
    segment.maxExtents = text(8);
    segment.pctIncrease = text(9);
    return segment;
}

void ShowSegmentAttrs(TfraStorage& frame, const TqzSegmentAttrs& attrs)
{
    const TStorageSegment& s = attrs.Segment;
    frame.cmbCluster->setCurrentText(attrs.Cluster);
    frame.ShowMainSegment(s);
    // An empty PCTUSED shows empty here.
    frame.txtPctUsed->setText(s.pctUsed);
    frame.chkLogging->setChecked(attrs.Logging);
    frame.chkCache->setChecked(attrs.Cache);
    if (!frame.chkCompress->isHidden())
        frame.chkCompress->setChecked(attrs.Compress);
}
