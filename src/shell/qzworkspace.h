#pragma once

#include "common/qzoption.h"
#include "shell/qzcomctrls.h"

#include <QList>
#include <QString>

#include <functional>

class IObjectWindow;
class QMenu;

// One saved workspace entry. An entry is identified by its object type, name, schema and
// connection ("user @ database") together; the title is free text.
struct TqzWorkSpace
{
    int ObjectType = 0;
    QString Title;
    QString Schema;
    QString ObjectName;
    QString Connect;

    bool SameObject(const TqzWorkSpace& other) const
    {
        return ObjectType == other.ObjectType && ObjectName == other.ObjectName && Schema == other.Schema &&
               Connect == other.Connect;
    }
};

// The saved entries of the process, as the settings hold them.
extern QList<TqzWorkSpace> WorkSpaces;
// Replaces WorkSpaces with the settings' entries (key WORKSPACE, one subkey per entry).
void LoadWorkSpace();
// Replaces the settings' entries with WorkSpaces.
void SaveWorkSpace();

// How an open command opens an entry.
enum class TqzWorkSpaceOpen { ByOption, Define, Source, Data, DataTop };

// The workspace list: the user's favourite objects of the open connections, filled by
// dragging objects from an object window's list, opened with a double click.
class TqzWorkSpaceList : public TqzListView
{
    Q_OBJECT

public:
    // View styles, as kept in the main window's layout.
    enum Style { vsIcon = 0, vsSmallIcon = 1, vsList = 2, vsReport = 3 };

    explicit TqzWorkSpaceList(QWidget* parent = nullptr);

    // The open object windows, in the main window's order (set by the main window).
    std::function<QList<IObjectWindow*>()> ObjectWindows;
    // The object window of a connection text, preferring the current one.
    std::function<IObjectWindow*(const QString&)> GetDBForm;
    // Opens the stored program execution window for an entry; without it "実行(&E)" stays
    // disabled.
    static std::function<void(IObjectWindow& owner, const QString& schema, const QString& objectName,
                              int objectType)>
        OpenExecWindow;

    // Rebuilds the list from the settings: the entries of the open connections, except
    // `eraseForm`'s (a closing window) unless another window has the same connection.
    void ShowWorkSpace(IObjectWindow* eraseForm);
    // Adds the selected items of an object window's object list (caption = name, first
    // sub-item = schema, image = object type), each object once per connection.
    void AddObjects(IObjectWindow& source);

    void OpenSelected(TqzWorkSpaceOpen how);
    void ExecSelected();
    void RenameSelected();
    void DeleteSelected();

    Style ViewStyleKind() const { return m_style; }
    void SetViewStyleKind(Style style);

    QMenu* popWorkSpace() const { return m_popWorkSpace; }
    // The docking commands of the pop-up menu; the main window docks the list.
    std::function<void(int align)> OnAlign;
    std::function<int()> CurrentAlign;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreatePopup();
    void popWorkSpacePopup();
    void lstWorkSpaceEdited(QTreeWidgetItem* item);
    IObjectWindow* SourceWindow(const QObject* source) const;
    static TqzWorkSpace EntryOf(const QTreeWidgetItem* item);
    bool Editing() const;

    Style m_style = vsSmallIcon;
    bool m_filling = false;
    QMenu* m_popWorkSpace = nullptr;
};
