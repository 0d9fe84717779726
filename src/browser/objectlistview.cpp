#include "browser/objectlistview.h"

#include "common/qzobjectdrag.h"
#include "common/qzobjtype.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QMimeData>

namespace {

constexpr int kNameColumn = 0;
constexpr int kOwnerColumn = 1;
constexpr int kTypeColumn = 2;

} // namespace

TqzObjectListView::TqzObjectListView(QWidget* parent)
    : TqzListView(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setAcceptDrops(false);
    // A click on the selected item's caption renames it; F2 is taken by the window.
    setEditTriggers(QAbstractItemView::SelectedClicked);
}

QStringList TqzObjectListView::mimeTypes() const
{
    return {QString::fromLatin1(kObjectDragMimeType)};
}

QMimeData* TqzObjectListView::mimeData(const QList<QTreeWidgetItem*>& /*items*/) const
{
    // Every selected item once, in list order, whichever cells the view hands over.
    TObjectDrag drag;
    drag.source = TObjectDragSource::ObjectList;
    drag.sessionId = SessionId ? SessionId() : 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = topLevelItem(i);
        if (!item->isSelected())
            continue;
        TDraggedObject object;
        object.name = item->text(kNameColumn);
        object.owner = item->text(kOwnerColumn);
        object.imageIndex = item->data(kNameColumn, Qt::UserRole).toInt();
        object.type = item->text(kTypeColumn);
        if (object.type.isEmpty())
            object.type = GetObjectTypeName(object.imageIndex);
        drag.objects << object;
    }
    return MakeObjectDragData(drag);
}

void TqzObjectListView::EditCaption(QTreeWidgetItem* item)
{
    if (item)
        edit(indexFromItem(item, kNameColumn), AllEditTriggers, nullptr);
}

bool TqzObjectListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Other triggers (any key press asks too) go their usual way and open no editor.
    if (trigger != AllEditTriggers && !(editTriggers() & trigger))
        return TqzListView::edit(index, trigger, event);
    QTreeWidgetItem* item = itemFromIndex(index);
    if (!item || IsEditing() || !OnEditing || !OnEditing(*item))
        return false;
    // Only the caption is edited, wherever the click was.
    const QModelIndex caption = indexFromItem(item, kNameColumn);
    if (!(item->flags() & Qt::ItemIsEditable))
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (!TqzListView::edit(caption, trigger, event))
        return false;
    m_editing = caption;
    return true;
}

void TqzObjectListView::commitData(QWidget* editor)
{
    // The text is not written to the item here: the window renames the object first and
    // sets the caption only when that worked.
    const QMetaProperty user = editor->metaObject()->userProperty();
    m_committed = m_editing;
    m_committedText = user.isValid() ? user.read(editor).toString() : QString();
}

void TqzObjectListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    TqzListView::closeEditor(editor, hint);
    m_editing = QPersistentModelIndex();
    // The rename runs once the editor is gone, so that its messages meet no open editor.
    const QPersistentModelIndex committed = m_committed;
    m_committed = QPersistentModelIndex();
    QTreeWidgetItem* item = committed.isValid() ? itemFromIndex(committed) : nullptr;
    if (item && OnEdited)
        OnEdited(*item, m_committedText);
}

void TqzObjectListView::keyPressEvent(QKeyEvent* event)
{
    if (!IsEditing() && OnKeyDown && OnKeyDown(*event)) {
        event->accept();
        return;
    }
    TqzListView::keyPressEvent(event);
}

void TqzObjectListView::focusInEvent(QFocusEvent* event)
{
    TqzListView::focusInEvent(event);
    if (OnEnter)
        OnEnter();
}

// Objects are dragged out of the list, never dropped onto it.
void TqzObjectListView::dragEnterEvent(QDragEnterEvent* event)
{
    event->ignore();
}

void TqzObjectListView::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
}

void TqzObjectListView::dropEvent(QDropEvent* event)
{
    event->ignore();
}
