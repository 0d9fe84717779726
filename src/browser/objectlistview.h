#pragma once

#include "shell/qzcomctrls.h"

#include <QPersistentModelIndex>

#include <functional>

// The object window's list of objects: it starts drags with the data of the selected objects
// (qzobjectdrag) and takes no drop itself, edits a caption in place only when the window
// allows it, and hands the keys and the focus to the window.
class TqzObjectListView : public TqzListView
{
    Q_OBJECT

public:
    explicit TqzObjectListView(QWidget* parent = nullptr);

    // The session id of the connection, written into the drag data.
    std::function<int()> SessionId;
    // Asked before a caption edit starts: false keeps the caption as it is.
    std::function<bool(QTreeWidgetItem& item)> OnEditing;
    // A caption edit ended with this text; the item still shows its old caption.
    std::function<void(QTreeWidgetItem& item, const QString& text)> OnEdited;
    // A key pressed in the list while no caption is edited: true when it was used.
    std::function<bool(QKeyEvent& event)> OnKeyDown;
    // The list got the focus.
    std::function<void()> OnEnter;

    // Starts editing the item's caption, when OnEditing allows it.
    void EditCaption(QTreeWidgetItem* item);
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPersistentModelIndex m_editing;
    QPersistentModelIndex m_committed;
    QString m_committedText;
};
