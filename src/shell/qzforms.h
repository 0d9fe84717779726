#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QWidget>

class IObjectWindow;
class QComboBox;
class QEventLoop;
class QMdiSubWindow;
class QTabWidget;
class TqzQuery;

enum TSourceMode { smShow, smText };

// A child window's button on the main window's task bar, painted in its connection's
// colours.
class TqzTaskButton : public QToolButton
{
    Q_OBJECT

public:
    explicit TqzTaskButton(QWidget* parent = nullptr);

    // The window key of the window whose connection colours the button shows.
    int Tag() const { return m_tag; }
    void SetTag(int tag)
    {
        m_tag = tag;
        update();
    }

    // Sets the caption and widens the button so that the bold (pressed) caption fits.
    void SetCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kMinimumWidth = 104;
    int m_tag = 0;
};

// Draws the items of a connection combo box (the main window's selector, the tool windows'
// connection boxes) in their connection's colours, without a selection mark. Each item's
// Qt::UserRole data is its object window's widget.
class TqzConnectionItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Fills a tool window's connection box with the main window's connections (or, without a main
// window, the owner's alone) and selects the owner's entry. Returns whether the owner is among
// them.
bool FillConnectionBox(QComboBox& box, IObjectWindow* own);

// Tells every child window of the main window that an object of the type was created, changed
// or dropped on the connection of the object window `connection`.
void NotifyObjectChanged(IObjectWindow* connection, int objType);

// Base of every editor and tool window: the owner object window whose connection it works
// on, its task button, the new and modified flags with the question on closing, the
// connection-changed and reload notices, page switching and its size kept in the settings.
class TqzForm : public QWidget
{
    Q_OBJECT

public:
    // `owner` is an object window, the main window (the form then works on the current
    // connection) or another child window (it takes that one's connection). `sizeKey` names
    // the subkey under GUI where the window keeps its size; empty: none.
    explicit TqzForm(QWidget* owner, const QString& sizeKey = QString());
    ~TqzForm() override;

    IObjectWindow* OwnerForm() const;
    void SetOwnerForm(IObjectWindow* owner);
    int ObjType() const { return m_objType; }
    void SetObjType(int type);
    bool IsNew() const { return m_isNew; }
    void SetIsNew(bool isNew);
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    bool UseLowerName() const { return m_useLowerName; }
    QString TaskCaption() const;
    void SetTaskCaption(const QString& caption);
    TSourceMode SourceMode = smShow;

    int WindowKey() const { return m_windowKey; }
    TqzTaskButton* TaskButton() const { return m_taskButton; }
    // The first page control among the form's controls, or null.
    QTabWidget* PageControl() const;
    QString SizeKey() const { return m_sizeKey; }
    // The previous (-1) or next (1) page of the page control, which takes the focus.
    void MovePage(int step);

    void CreateTaskButton();
    void SetIconIndex(int index);
    // After a tool window switched its owner: task colours and the selector follow.
    void SelectOwnerConnection();
    void SetTaskTag(int value);

    // A query of the form, bound to the owner's main session (and rebound when the owner
    // changes). The form never opens a connection of its own.
    TqzQuery* CreateQuery();

    // "SCHEMA." for a name in generated SQL, or empty when the script options leave the
    // schema out.
    QString GetSchemaPrefix(const QString& schema) const;
    QString GetRefSchemaPrefix(const QString& schema, const QString& baseSchema) const;

    // May the form close? Asks whether to apply unapplied changes first.
    bool CloseQuery();
    // The form became the active child window.
    void Activate();
    // Puts the form into the main window's MDI area and shows it, or brings it to the front.
    // The first showing of every child: over a maximised child it opens maximised, laid out
    // over the whole area (once the opening code has run); otherwise with its stored size.
    QMdiSubWindow* ShowChild();
    // Closes the form and its frame in the main window's MDI area (closing the form alone
    // would leave the frame behind, empty).
    void CloseWindow();
    // The frame in the MDI area takes the size when no size of this form is stored yet (a
    // first opening sized for what the form shows), widened where a tool bar would be cut; an
    // invalid size gives FittedFrameSize. A maximised frame is left filling the area.
    void SizeFirstOpening(const QSize& size = QSize());
    // The frame size that shows the whole tool bars, every column of the lists and the whole
    // of each shown scrolled page, and never less than the frame has now.
    QSize FittedFrameSize() const;
    // Shows the form as an application-modal window over the main window and returns when it
    // has closed (for the forms that are dialogs of another window).
    void ShowModalWindow();

    // What descendants fill in.
    // The user changed something on the form or on a frame it hosts.
    virtual void OnChange() { SetModified(true); }
    virtual void ChangedIsNew() {}
    virtual void Compile(QObject* sender);
    virtual void Reload(QObject* sender);
    virtual void DBChange(QObject* sender);
    // The form lists objects of the type: a change of one on its connection reloads it.
    virtual bool ListsObjects(int /*objType*/) const { return false; }
    virtual void LoadWindowSize();
    virtual void SaveWindowSize();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

    int L_SELFINSTANCE_VALUE = 0;

private:
    void ShowFromTaskButton();
    // The client size that shows the whole tool bars, with `columns` every column of the lists
    // and each shown scrolled page too; the frame width that holds the tool bars.
    QSize FittedNeed(bool columns) const;
    int FittedWidth() const;
    // Once, when the form's controls exist (before it is first shown).
    void PrepareControls();
    void BindQueries();
    void ReleaseQueries();
    void LeaveConnectionRegistry();

    QPointer<QWidget> m_ownerForm;
    QEventLoop* m_modalLoop = nullptr; // while ShowModalWindow waits
    int m_objType = 0;
    bool m_isNew = false;
    bool m_modified = false;
    bool m_useLowerName = false;
    bool m_prepared = false;
    int m_windowKey = 0;
    QPointer<TqzTaskButton> m_taskButton;
    QString m_sizeKey;
    QSize m_loadedSize;
};
