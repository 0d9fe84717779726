#pragma once

// The base of the tool windows that work for one connection at a time (users, tablespaces,
// the recycle bin, sessions ...): one window per connection, a connection box that follows
// the main window's selector, the window closing when its connection goes, and the walk over
// the selected items of a list with the multi-item delete loop.

#include "shell/qzforms.h"

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QToolBar;
class QTreeWidgetItem;
class TfrmObject;
class TqzListView;
struct TqzCheckItem;

// The MDI child of the class with the caption, brought to the front, or null.
QWidget* FindOpenWindow(const QMetaObject& meta, const QString& caption);

class TqzToolForm : public TqzForm
{
    Q_OBJECT

public:
    // The window of the class captioned for the connection, brought to the front, or null.
    template <class T> static T* FindOpen(const QString& title, IObjectWindow* owner);

    // The open window of the class for the owner's connection, or a new one opened with the
    // icon; null without an owner. T makes TqzToolForm a friend when its constructor is private.
    template <class T> static T* ShowTool(const QString& title, IObjectWindow* owner, int icon);
    // As above; a window made now opens at firstSize (an invalid size: large enough for its
    // whole tool bar and the columns of its lists) until the user has sized one of its kind.
    template <class T>
    static T* ShowTool(const QString& title, IObjectWindow* owner, int icon, const QSize& firstSize);

    // "title - user @ database" of the connection.
    static QString ToolCaption(const QString& title, const IObjectWindow* owner);

    QComboBox* cmbDBName() const { return m_cmbDBName; }
    // The window's action of that object name, or null.
    QAction* Action(const QString& name) const;
    TfrmObject* Owner() const;

    // The connection chosen in the box becomes the window's; the main window follows and the
    // window reloads.
    void cmbDBNameChange();
    // The connections changed: the box copies the list again; the window closes when its
    // connection is gone.
    void DBChange(QObject* sender) override;

    // What one step of the selection loop did with its item: done (unselected), removed (it
    // leaves the list), failed (it stays selected) or pending (left for the action).
    enum class LoopStep { Done, Removed, Failed, Pending };
    struct LoopCounts
    {
        int Done = 0;
        int Failed = 0;
        int Pending = 0;
        int Unprocessed = 0; // left by Escape, or when the connection went
    };
    // Runs step on each selected item of the list in list order until Escape: wait cursor
    // and the item's number on the status line. An exception ends the loop and passes on with
    // its item still selected.
    LoopCounts SelectionLoop(TqzListView& list, bool scroll,
                             const std::function<LoopStep(QTreeWidgetItem& item)>& step);

    // The multi-item delete: asks (with "削除時のエラーを無視する" and the further boxes), runs
    // each selected item's statement, removes the dropped items, and with errors ignored makes
    // further passes over the failed ones while a pass still drops something. A failure not
    // ignored shows its error and ends the action; otherwise the completion message follows,
    // with the counts when something was left. Returns whether anything was dropped.
    bool DeleteLoop(TqzListView& list, const std::vector<TqzCheckItem>& extraChecks,
                    const std::function<QString(const QTreeWidgetItem& item)>& statement);

protected:
    // The window is captioned and bound to the owner's connection; sizeKey names its GUI key.
    TqzToolForm(const QString& title, IObjectWindow* owner, const QString& sizeKey);

    // An action of the window: object name, caption, hint (tool tip and status line) and
    // image index (-1 for none).
    QAction* NewAction(const char* name, const char* caption, const char* hint, int image);
    // The command tool bar "tolCmd" with the actions, text beside icons.
    QToolBar* CommandBar(const QList<QAction*>& actions);
    // The panel labelled "データベース" with the connection box, for the tool bar.
    QWidget* ConnectionPanel();
    // Caption and task-bar text from the current connection.
    void UpdateCaption();
    // Task button, icon, connection box filled and the first load; then shown.
    void Open(int icon);

private:
    QString m_title;
    QComboBox* m_cmbDBName = nullptr;
    bool m_inLoop = false;
};

template <class T> T* TqzToolForm::ShowTool(const QString& title, IObjectWindow* owner, int icon)
{
    if (!owner)
        return nullptr;
    if (T* open = FindOpen<T>(title, owner))
        return open;
    auto* window = new T(owner);
    window->Open(icon);
    return window;
}

template <class T>
T* TqzToolForm::ShowTool(const QString& title, IObjectWindow* owner, int icon, const QSize& firstSize)
{
    const bool open = FindOpen<T>(title, owner) != nullptr;
    T* window = ShowTool<T>(title, owner, icon);
    if (window && !open)
        window->SizeFirstOpening(firstSize);
    return window;
}

template <class T> T* TqzToolForm::FindOpen(const QString& title, IObjectWindow* owner)
{
    return static_cast<T*>(FindOpenWindow(T::staticMetaObject, ToolCaption(title, owner)));
}
