#pragma once

// The segment attributes that the materialized view, materialized view log and cluster
// editors read from their dictionary rows and hand to the storage frame: the frame loads
// partitions and the like itself, but the owner writes the object's own attributes.

#include "editors/table/rstoragemodel.h"

#include <QString>

class TfraStorage;
class TqzQuery;

// The attributes of one segment as a dictionary row gives them.
struct TqzSegmentAttrs
{
    TStorageSegment Segment; // sizes in bytes
    QString Cluster;
    bool Logging = false;
    bool Cache = false;
    bool Compress = false;
};

// PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT,
// MIN_EXTENTS, MAX_EXTENTS and PCT_INCREASE from ten columns of the row from `first` on.
TStorageSegment SegmentFromRow(TqzQuery& query, int first);

// Writes the attributes into the frame's controls, before its ShowDefine. Sizes are shown
// in the largest unit that divides them.
void ShowSegmentAttrs(TfraStorage& frame, const TqzSegmentAttrs& attrs);
