#include "sqleditor/qzcodeassist.h"

#include "shell/qzimages.h"
#include "sqleditor/qzmemo.h"
#include "sqleditor/qzmemowords.h"
#include "sqltext/qzcodeassistrequest.h"

#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace {

// The popup's frame is its own: a corner the user drags to resize it.
class TqzResizeGrip : public QWidget
{
public:
    explicit TqzResizeGrip(QWidget* popup)
        : QWidget(popup)
        , m_popup(popup)
    {
        setCursor(Qt::SizeFDiagCursor);
        resize(12, 12);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        m_start = event->globalPosition().toPoint();
        m_size = m_popup->size();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() & Qt::LeftButton)
            m_popup->resize(m_size + QSize(event->globalPosition().toPoint().x() - m_start.x(),
                                           event->globalPosition().toPoint().y() - m_start.y()));
    }

private:
    QWidget* m_popup;
    QPoint m_start;
    QSize m_size;
};

int KeyOfCharacter(QChar c)
{
    switch (c.unicode()) {
    case '\t':
        return Qt::Key_Tab;
    case '\r':
        return Qt::Key_Return;
    case '\b':
        return Qt::Key_Backspace;
    case ' ':
        return Qt::Key_Space;
    default:
        return 0;
    }
}

void SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
}

} // namespace

QString QuoteCodeAssistCaption(const QString& caption)
{
    const QString trimmed = caption.trimmed();
    const auto quoted = [&] {
        return QLatin1Char('"') + QString(caption).replace(u'"', QLatin1String("\"\"")) + QLatin1Char('"');
    };
    if (!trimmed.startsWith(QLatin1Char('"')) &&
        (QLocale().toUpper(caption) != caption || trimmed.size() != caption.size() ||
         caption.contains(QLatin1Char('-'))))
        return quoted();
    static const QString special = QStringLiteral("()（） @=");
    for (const QChar c : caption) {
        if (special.contains(c))
            return quoted();
    }
    return caption;
}

TqzCodeAssist::TqzCodeAssist(TqzMemo* AEdit, QWidget* AOwner, int X, int Y)
    : QTreeWidget(AOwner)
    , m_editor(AEdit)
    , m_buf(new QLineEdit(this))
    , m_grip(new TqzResizeGrip(this))
{
    setObjectName(QStringLiteral("CodeAssist"));
    hide();
    m_buf->setObjectName(QStringLiteral("Buf"));
    m_buf->hide();
    setMinimumSize(200, 100);
    setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 10));

    int width = std::max(AEdit->CASize.Width, 200);
    int height = std::max(AEdit->CASize.Height, 100);
    const int editorWidth = AEdit->width();
    int left = X;
    const int top = Y + AEdit->mapTo(AOwner, QPoint(0, 0)).y() + AEdit->EditorFont().pointSize() + 40;
    int overflow = X + width - editorWidth + 30;
    if (overflow > 0)
        height -= overflow;
    if (editorWidth < width)
        width = editorWidth;
    overflow = X + width - editorWidth + 30;
    if (overflow > 0) {
        left -= overflow;
        height = 150;
    }
    setGeometry(left, top, width, height);

    setRootIsDecorated(false);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformRowHeights(true);
    setFrameShape(QFrame::Box);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        for (int i = 0; i < 6; ++i)
            AddItems();
    });
}

TqzCodeAssist::~TqzCodeAssist() = default;

void TqzCodeAssist::SetBuffer(const QString& Buffer)
{
    m_buf->setText(Buffer);
    m_buf->setCursorPosition(static_cast<int>(Buffer.size()));
}

QString TqzCodeAssist::Buffer() const
{
    return m_buf->text();
}

void TqzCodeAssist::AddRow(int index)
{
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, CaptionListW.at(index));
    item->setText(1, SubItemListW.at(index));
    const int image = ImageListW.at(index);
    if (Images && image >= 0)
        item->setIcon(0, Images->Icon(image));
}

void TqzCodeAssist::ShowItems()
{
    if (isVisible())
        setFocus();
    CaptionListW.clear();
    SubItemListW.clear();
    ImageListW.clear();
    clear();
    const QString prefix = CodeAssistFilterPrefix(m_buf->text());
    if (prefix != m_buf->text())
        SetBuffer(prefix);
    for (int i = 0; i < CaptionList.size(); ++i) {
        const QString& caption = CaptionList.at(i);
        if (!CodeAssistCaptionMatches(caption, prefix))
            continue;
        CaptionListW << caption;
        SubItemListW << SubItemList.value(i);
        ImageListW << ImageList.value(i, -1);
        if (topLevelItemCount() < ItemMax) {
            AddRow(static_cast<int>(CaptionListW.size()) - 1);
            if (topLevelItemCount() == 1) {
                setCurrentItem(topLevelItem(0));
                topLevelItem(0)->setSelected(true);
            }
        }
    }
}

void TqzCodeAssist::AddItems()
{
    if (topLevelItemCount() < CaptionListW.size())
        AddRow(topLevelItemCount());
}

QString TqzCodeAssist::InsertText(const QString& Caption) const
{
    if (!UseLowerName || (RWTable && RWTable->contains(Caption)))
        return Caption;
    return QuoteCodeAssistCaption(Caption);
}

bool TqzCodeAssist::Closed() const
{
    return !isEnabled() || !m_editor || m_editor->CodeAssist != this;
}

void TqzCodeAssist::Accept(QChar Key)
{
    TqzMemo* editor = m_editor;
    if (!editor)
        return;
    QTreeWidgetItem* row = currentItem();
    // F6 opens the popup on a read-only editor too; its text stays as it is.
    if (row && row->isSelected() && !editor->ReadOnly()) {
        int left = 0, right = 0;
        MemoAcceptWordExtent(editor->RowString(editor->Row()), editor->CaretIndex(), left, right);
        for (int i = 0; i < right; ++i)
            SendKey(editor, Qt::Key_Delete, Qt::NoModifier, QString());
        for (int i = 0; i < left; ++i)
            SendKey(editor, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        editor->PutStringToLine(InsertText(row->text(0)));
    }
    editor->CloseCodeAssist();
    if (Key != QLatin1Char('\r'))
        SendKey(editor, KeyOfCharacter(Key), Qt::NoModifier, QString(Key));
}

void TqzCodeAssist::SendToBuffer(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // A key the buffer ignores goes on to its parent, this popup: m_forwarding stops it there.
    const QScopedValueRollback forwarding(m_forwarding, true);
    SendKey(m_buf, key, modifiers, text);
}

void TqzCodeAssist::SendToEditor(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    if (m_editor)
        SendKey(m_editor, key, modifiers, text);
}

void TqzCodeAssist::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const QString text = event->text();
    event->accept();
    if (m_forwarding || Closed())
        return;
    switch (key) {
    case Qt::Key_PageDown:
        for (int i = 0; i < 8; ++i)
            AddItems();
        QTreeWidget::keyPressEvent(event);
        return;
    case Qt::Key_End:
        for (qsizetype i = CaptionListW.size() + 1; i > 0; --i)
            AddItems();
        QTreeWidget::keyPressEvent(event);
        return;
    case Qt::Key_Down:
        AddItems();
        QTreeWidget::keyPressEvent(event);
        return;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_Home:
        QTreeWidget::keyPressEvent(event);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Past either end of the prefix the popup closes and the caret moves in the editor.
        const bool atEnd = key == Qt::Key_Left ? m_buf->cursorPosition() == 0
                                               : m_buf->cursorPosition() == m_buf->text().size();
        if (atEnd) {
            TqzMemo* editor = m_editor;
            editor->CloseCodeAssist();
            SendKey(editor, key, mods, text);
            return;
        }
        SendToBuffer(key, mods, text);
        SendToEditor(key, mods, text);
        return;
    }
    case Qt::Key_Delete:
        SendToBuffer(key, mods, text);
        ShowItems();
        SendToEditor(key, mods, text);
        return;
    default:
        break;
    }
    if ((mods & Qt::ControlModifier) && (key == Qt::Key_V || key == Qt::Key_X)) {
        if (key == Qt::Key_V)
            m_editor->Paste();
        else
            m_editor->Cut();
        return;
    }
    if (text.isEmpty()) {
        // A key that types nothing still reaches the buffer and the editor.
        SendToBuffer(key, mods, text);
        SendToEditor(key, mods, text);
        return;
    }
    const QChar c = text.at(0);
    static const QString accepting = QStringLiteral("\t\r %,.;");
    if (accepting.contains(c)) {
        if (c == QLatin1Char(' ') && (mods & Qt::ControlModifier))
            return;
        Accept(c);
        return;
    }
    if (c == QChar(0x1B)) {
        m_editor->CloseCodeAssist();
        return;
    }
    if (c == QLatin1Char('\b') && m_buf->cursorPosition() == 0) {
        TqzMemo* editor = m_editor;
        editor->CloseCodeAssist();
        SendKey(editor, Qt::Key_Backspace, Qt::NoModifier, text);
        return;
    }
    SendToBuffer(key, mods, text);
    ShowItems();
    SendToEditor(key, mods, text);
}

void TqzCodeAssist::inputMethodEvent(QInputMethodEvent* event)
{
    event->accept();
    if (Closed() || event->commitString().isEmpty())
        return;
    m_buf->insert(event->commitString());
    ShowItems();
    if (m_editor) {
        QInputMethodEvent commit;
        commit.setCommitString(event->commitString());
        QCoreApplication::sendEvent(m_editor, &commit);
    }
}

void TqzCodeAssist::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    if (m_editor && !m_editor->hasFocus() && isEnabled() && m_editor->CodeAssist == this)
        m_editor->CloseCodeAssist();
}

void TqzCodeAssist::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (!Closed())
        Accept(QLatin1Char('\r'));
}

void TqzCodeAssist::wheelEvent(QWheelEvent* event)
{
    for (int i = 0; i < 8; ++i)
        AddItems();
    QTreeWidget::wheelEvent(event);
}

void TqzCodeAssist::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    m_grip->move(width() - m_grip->width(), height() - m_grip->height());
    m_grip->raise();
}

TqzCodeAssist* OpenCodeAssist(TqzMemo& editor, QWidget* owner, const QPoint& caretPos,
                              const TqzCodeAssistSource& source, const QString& prefix,
                              const QStringList* reservedWords, bool useLowerName, const TqzImageList* images)
{
    editor.CloseCodeAssist();
    auto* popup = new TqzCodeAssist(&editor, owner, caretPos.x(), caretPos.y());
    popup->Images = images;
    popup->RWTable = reservedWords;
    popup->UseLowerName = useLowerName;
    popup->setColumnCount(2);
    if (!source.CaptionTitle().isEmpty() || !source.SubItemTitle().isEmpty()) {
        popup->setHeaderLabels({source.CaptionTitle(), source.SubItemTitle()});
        popup->setHeaderHidden(false);
    }
    popup->setColumnWidth(0, editor.CASize.ColumnWidth.value(0, 250));
    popup->setColumnWidth(1, editor.CASize.ColumnWidth.value(1, 120));
    const int count = source.Count();
    for (int i = 0; i < count; ++i) {
        const TqzCodeAssistItem item = source.Item(i);
        popup->CaptionList << item.Caption;
        popup->SubItemList << item.SubItem;
        popup->ImageList << item.ImageIndex;
    }
    editor.CodeAssist = popup;
    if (!prefix.isEmpty())
        popup->SetBuffer(prefix);
    popup->ShowItems();
    if (popup->topLevelItemCount() == 1) {
        popup->Accept(QLatin1Char('\r'));
        return nullptr;
    }
    popup->show();
    popup->raise();
    popup->setFocus();
    if (QTreeWidgetItem* first = popup->topLevelItem(0)) {
        popup->setCurrentItem(first);
        first->setSelected(true);
    }
    return popup;
}
