#pragma once

// The drag data of database objects taken from the object list, the workspace list or the
// source frame's object tree. Drop targets (the query builder, editors) read which list the
// objects came from and the object window they belong to, so that they can refuse objects of
// another connection.

#include <QList>
#include <QString>

class QMimeData;

enum class TObjectDragSource { ObjectList, WorkSpace, ObjectTree };

struct TDraggedObject
{
    QString owner;
    QString name;
    QString type;        // data dictionary spelling: "TABLE", "VIEW", "SYNONYM" …
    int imageIndex = -1; // the item's image: the object type code (45 table, 47 view …)
};

struct TObjectDrag
{
    TObjectDragSource source = TObjectDragSource::ObjectList;
    int sessionId = 0; // MYSID of the connection the objects were listed on; 0 when none
    QList<TDraggedObject> objects;
};

inline constexpr char kObjectDragMimeType[] = "application/x-quillstone-dbobjects";

// New drag data holding `drag`; the caller (QDrag) takes ownership.
QMimeData* MakeObjectDragData(const TObjectDrag& drag);
// True when `data` holds objects written by MakeObjectDragData.
bool HasObjectDragData(const QMimeData* data);
// The objects of `data`; an empty drag with no objects when it holds none or is damaged.
TObjectDrag ReadObjectDragData(const QMimeData* data);
