#include "common/qzobjectdrag.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace {

constexpr quint32 kFormatVersion = 1;

} // namespace

QMimeData* MakeObjectDragData(const TObjectDrag& drag)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kFormatVersion << static_cast<qint32>(drag.source) << static_cast<qint32>(drag.sessionId)
        << static_cast<qint32>(drag.objects.size());
    for (const TDraggedObject& object : drag.objects)
        out << object.owner << object.name << object.type << static_cast<qint32>(object.imageIndex);
    auto* data = new QMimeData;
    data->setData(QLatin1String(kObjectDragMimeType), bytes);
    return data;
}

bool HasObjectDragData(const QMimeData* data)
{
    return data && data->hasFormat(QLatin1String(kObjectDragMimeType));
}

TObjectDrag ReadObjectDragData(const QMimeData* data)
{
    if (!HasObjectDragData(data))
        return {};
    QDataStream in(data->data(QLatin1String(kObjectDragMimeType)));
    quint32 version = 0;
    qint32 source = 0;
    qint32 sessionId = 0;
    qint32 count = 0;
    in >> version >> source >> sessionId >> count;
    if (in.status() != QDataStream::Ok || version != kFormatVersion || count < 0 ||
        source < static_cast<qint32>(TObjectDragSource::ObjectList) ||
        source > static_cast<qint32>(TObjectDragSource::ObjectTree))
        return {};
    TObjectDrag drag;
    drag.source = static_cast<TObjectDragSource>(source);
    drag.sessionId = sessionId;
    for (qint32 i = 0; i < count; ++i) {
        TDraggedObject object;
        qint32 imageIndex = -1;
        in >> object.owner >> object.name >> object.type >> imageIndex;
        if (in.status() != QDataStream::Ok)
            return {};
        object.imageIndex = imageIndex;
        drag.objects.append(object);
    }
    return drag;
}
