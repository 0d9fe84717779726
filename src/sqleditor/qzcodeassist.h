#pragma once
// The code-assist popup: a list of candidates under the caret that narrows as the user goes
// on typing the word, and that replaces the word with the chosen candidate.

#include "sqltext/qzcodeassistlist.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>

class QLineEdit;
class TqzImageList;
class TqzMemo;

// One candidate: its text, the text of the second column and its image in the main image
// list (-1 for none).
using TqzCodeAssistItem = TqzCodeAssistCandidate;

// Whatever builds the candidates (object, column and package member lists, keywords) hands
// them to the popup through this.
class TqzCodeAssistSource
{
public:
    virtual ~TqzCodeAssistSource() = default;
    virtual int Count() const = 0;
    virtual TqzCodeAssistItem Item(int index) const = 0;
    // The headings of the two columns; the popup shows a header only when one is given.
    virtual QString CaptionTitle() const { return {}; }
    virtual QString SubItemTitle() const { return {}; }
};

class TqzCodeAssist : public QTreeWidget
{
    Q_OBJECT

public:
    // Hidden, placed for the caret point (x, y) of the editor inside `owner`, its parent.
    TqzCodeAssist(TqzMemo* AEdit, QWidget* AOwner, int X, int Y);
    ~TqzCodeAssist() override;

    // The reserved words, never quoted on insertion; not owned.
    const QStringList* RWTable = nullptr;
    // Candidates that need quoting are inserted in double quotes.
    bool UseLowerName = false;
    // Where the images of the first column come from; not owned.
    const TqzImageList* Images = nullptr;

    QStringList CaptionList;
    QStringList SubItemList;
    QList<int> ImageList;
    QStringList CaptionListW;
    QStringList SubItemListW;
    QList<int> ImageListW;
    int ItemMax = 100;

    void SetBuffer(const QString& Buffer);
    QString Buffer() const;
    // Filters the candidates by the typed prefix and shows the first ItemMax of them.
    void ShowItems();
    // Lists the next filtered candidate, when there is one.
    void AddItems();
    // Puts the selected candidate in place of the word at the editor's caret, closes the
    // popup and passes the accepting character on (unless it is a carriage return).
    void Accept(QChar Key);

    // The text that goes into the editor for a caption.
    QString InsertText(const QString& Caption) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddRow(int index);
    void SendToBuffer(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    void SendToEditor(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    bool Closed() const;

    QPointer<TqzMemo> m_editor;
    QLineEdit* m_buf;
    bool m_forwarding = false; // a key is on its way to the buffer
    QWidget* m_grip;
};

// Quotes a caption the way code assist inserts it when UseLowerName is on: a name that
// changes under upper-casing, has blanks at its ends or a hyphen, or holds a bracket, a blank,
// "@" or "="; inner double quotes are doubled.
QString QuoteCodeAssistCaption(const QString& caption);

// What the code-assist request does once it knows the candidates: builds the popup at the
// caret, fills it, stores it in the editor, filters by the prefix already typed, and then
// accepts at once when one row is listed or shows and focuses the list. Null when it accepted.
TqzCodeAssist* OpenCodeAssist(TqzMemo& editor, QWidget* owner, const QPoint& caretPos,
                              const TqzCodeAssistSource& source, const QString& prefix,
                              const QStringList* reservedWords, bool useLowerName,
                              const TqzImageList* images);
