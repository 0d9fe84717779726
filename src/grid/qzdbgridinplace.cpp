#include "grid/qzdbgridinplace.h"

#include "common/qzoption.h"
#include "grid/qzdbgridbase.h"
#include "grid/qzdbgridcolumns.h"
#include "grid/qzdbgriddatalink.h"
#include "grid/qzdbgridrecordtext.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace {

// The wait cursor and the data set's controls disabled, undone however the write loop ends;
// the auto-commit bracket when a connection is given.
class WriteBracket
{
public:
    WriteBracket(TqzQuery* query, TqzConnection* autoCommitConnection)
        : m_query(query)
        , m_autoCommit(autoCommitConnection)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_query->disableControls();
    }
    ~WriteBracket()
    {
        m_query->enableControls();
        QApplication::restoreOverrideCursor();
    }
    WriteBracket(const WriteBracket&) = delete;
    WriteBracket& operator=(const WriteBracket&) = delete;

private:
    TqzQuery* m_query;
    TAutoCommitBracket m_autoCommit;
};

// The button's face: three dots for the ellipsis, a small triangle for the pick list.
QIcon buttonIcon(TEditStyle style, const QColor& ink)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    if (style == TEditStyle::esEllipsis) {
        for (int x : {1, 5, 9})
            painter.drawRect(x, 8, 2, 2);
    } else {
        const QPoint triangle[] = {QPoint(2, 4), QPoint(10, 4), QPoint(6, 8)};
        painter.drawPolygon(triangle, 3);
    }
    return QIcon(pixmap);
}

} // namespace

TDBGridInplaceEdit::TDBGridInplaceEdit(TqzCustomDBGrid* grid)
    : QLineEdit(grid)
    , m_grid(grid)
    , m_button(new QAction(this))
{
    addAction(m_button, QLineEdit::TrailingPosition);
    m_button->setVisible(false);
    connect(m_button, &QAction::triggered, this, &TDBGridInplaceEdit::buttonClicked);
    hide();
}

void TDBGridInplaceEdit::UpdateContents()
{
    m_editStyle = m_grid->editStyle();
    setText(m_grid->editText());
    const int maxLength = m_grid->editMaxLength();
    setMaxLength(maxLength > 0 ? maxLength : 32767);
    m_button->setVisible(m_editStyle != TEditStyle::esSimple);
    if (m_editStyle != TEditStyle::esSimple)
        m_button->setIcon(buttonIcon(m_editStyle, palette().color(QPalette::ButtonText)));
    if (TGridItem* item = m_grid->currentItem()) {
        setReadOnly(item->ReadOnly());
        setFont(item->Font());
    }
}

void TDBGridInplaceEdit::buttonClicked()
{
    if (m_editStyle == TEditStyle::esEllipsis)
        m_grid->editButtonClick();
    else if (m_editStyle == TEditStyle::esPickList)
        listVisible() ? CloseUp(false) : DropDown();
}

bool TDBGridInplaceEdit::listVisible() const
{
    return m_pickList && m_pickList->isVisible();
}

void TDBGridInplaceEdit::DropDown()
{
    TGridItem* item = m_grid->currentItem();
    if (listVisible() || m_editStyle != TEditStyle::esPickList || !item)
        return;
    if (!m_pickList) {
        m_pickList = new QListWidget(this);
        m_pickList->setWindowFlags(Qt::Popup);
        connect(m_pickList, &QListWidget::itemClicked, this, [this] { CloseUp(true); });
        connect(m_pickList, &QListWidget::itemActivated, this, [this] { CloseUp(true); });
    }
    m_pickList->clear();
    m_pickList->addItems(item->PickList());
    m_pickList->setCurrentRow(-1);
    const int rows = std::max(1, std::min(item->DropDownRows(), m_pickList->count()));
    const int rowHeight =
        m_pickList->sizeHintForRow(0) > 0 ? m_pickList->sizeHintForRow(0) : fontMetrics().height();
    m_pickList->setFixedSize(width(), rows * rowHeight + 2 * m_pickList->frameWidth());
    m_pickList->move(mapToGlobal(rect().bottomLeft()));
    m_pickList->show();
}

void TDBGridInplaceEdit::CloseUp(bool accept)
{
    if (!listVisible())
        return;
    const QListWidgetItem* chosen = m_pickList->currentItem();
    const QString value = chosen ? chosen->text() : QString();
    m_pickList->hide();
    update();
    if (!accept || !chosen || !m_grid->canEditModify())
        return;
    TGridItem* item = m_grid->currentItem();
    TqzField* field = item ? item->Field() : nullptr;
    if (!field)
        return;
    field->setAsString(value);
    setText(value);
}

void TDBGridInplaceEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Without a selection it starts at the caret.
    const int selectionFrom = hasSelectedText() ? selectionStart() : cursorPosition();
    const bool wholeTextSelected = selectionFrom == 0 && selectedText().size() >= text().size();
    const bool leaveSideways = (key == Qt::Key_Left || key == Qt::Key_Right) && wholeTextSelected;
    if (leaveSideways || key == Qt::Key_Return || key == Qt::Key_Enter) {
        m_grid->setEditText(text());
        m_grid->gridKeyDown(key, event->modifiers());
        event->accept();
        return;
    }
    if (key == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        // Deleting records is the grid's.
        event->ignore();
        return;
    }
    if (m_editStyle == TEditStyle::esPickList &&
        (key == Qt::Key_F4 || (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)))) {
        listVisible() ? CloseUp(true) : DropDown();
        event->accept();
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        // Record and field moves are the grid's, with any modifier (the line edit would take
        // Ctrl+Up and Ctrl+Down as its own).
        event->ignore();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copyRequest();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteRequest();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

QMenu* TDBGridInplaceEdit::createRequestMenu()
{
    // The usual edit menu, built here because the line edit's own one calls copy, paste and
    // delete directly and would bypass the requests.
    auto* menu = new QMenu(this);
    const auto add = [menu](const char* name, const QString& text, const QKeySequence& keys, bool enabled,
                            auto&& slot) {
        QAction* action = menu->addAction(
            text +
            (keys.isEmpty() ? QString() : QLatin1Char('\t') + keys.toString(QKeySequence::NativeText)));
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, menu, slot);
        return action;
    };
    const bool writable = !isReadOnly();
    add("edit-undo", QStringLiteral("元に戻す(&U)"), QKeySequence::Undo, writable && isUndoAvailable(),
        [this] { undo(); });
    add("edit-redo", QStringLiteral("やり直し(&R)"), QKeySequence::Redo, writable && isRedoAvailable(),
        [this] { redo(); });
    menu->addSeparator();
    add("edit-cut", QStringLiteral("切り取り(&T)"), QKeySequence::Cut, writable && hasSelectedText(),
        [this] { cut(); });
    add("edit-copy", QStringLiteral("コピー(&C)"), QKeySequence::Copy, true, [this] { copyRequest(); });
    add("edit-paste", QStringLiteral("貼り付け(&P)"), QKeySequence::Paste, true, [this] { pasteRequest(); });
    add("edit-delete", QStringLiteral("削除(&D)"), QKeySequence(), true, [this] { clearRequest(); });
    menu->addSeparator();
    add("select-all", QStringLiteral("すべて選択(&A)"), QKeySequence::SelectAll, !text().isEmpty(),
        [this] { selectAll(); });
    return menu;
}

void TDBGridInplaceEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createRequestMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TDBGridInplaceEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    const QPointF at = mapTo(m_grid, event->position().toPoint());
    QMouseEvent forwarded(QEvent::MouseButtonDblClick, at, mapToGlobal(event->position()), event->button(),
                          event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(m_grid, &forwarded);
}

void TDBGridInplaceEdit::copyRequest()
{
    if (m_grid->selectedRecords().Count() > 0)
        m_grid->copySelection();
    else
        copy();
}

void TDBGridInplaceEdit::pasteRequest()
{
    const bool typed = m_grid->dataLink().isModified();
    if (!m_grid->canEditModify())
        return;
    const QString text = QGuiApplication::clipboard()->text();
    if (!IsRecordText(text)) {
        paste();
        return;
    }
    // The cell's text is no edit unless the user typed it: taken for one, it would be written
    // into the first pasted record when that one is posted.
    if (!typed)
        m_grid->dataLink().Reset();
    pasteRecords(text);
}

void TDBGridInplaceEdit::pasteRecords(const QString& text)
{
    TqzQuery* query = m_grid->dataLink().dataSet();
    if (!query)
        return;
    WriteBracket bracket(query, query->connection());
    const std::vector<QStringList> records = ParseRecordText(text);
    // Each new record posts the one filled before it; the last stays empty in insert mode.
    query->insert();
    for (const QStringList& values : records) {
        for (int i = 0; i < values.size() && i < query->fieldCount(); ++i)
            query->fields(i).setAsString(values[i]);
        query->insert();
    }
}

void TDBGridInplaceEdit::clearRequest()
{
    if (!m_grid->canEditModify())
        return;
    TBookmarkList& selected = m_grid->selectedRecords();
    if (selected.Count() == 0) {
        del();
        return;
    }
    TqzQuery* query = m_grid->dataLink().dataSet();
    if (!query)
        return;
    WriteBracket bracket(query, nullptr);
    selected.Delete();
}
