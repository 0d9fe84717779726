#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QTreeWidget;
class QWidget;

// Window helpers shared by the screens: incremental search over lists and grids, the size
// fields with a unit box, the Escape test of long loops and committing the active control.

// A grid the incremental search can walk; the string grid implements it (rows and columns
// as the grid counts them, fixed ones included).
class TqzGridSearchTarget
{
public:
    virtual ~TqzGridSearchTarget() = default;
    virtual int SearchFirstRow() const = 0;
    virtual int SearchRowCount() const = 0;
    virtual QString SearchCellText(int col, int row) const = 0;
    virtual void SearchSelectCell(int col, int row) = 0;
    // Closes the editor and leaves the grid without its editing option.
    virtual void SearchEndEdit() = 0;
};

// The text as a number edit keeps it: ASCII digits and the last ".", with "-" put in front when
// the text held one and a minus is allowed; with numbersOnly, digits alone.
QString FilterNumberText(const QString& text, bool allowMinus, bool numbersOnly);

// Finds the next item containing the search edit's text (case-insensitive), wrapping once
// around the list, selects it and scrolls it to the top. A miss is reported with a warning.
// The check list is a list widget too, so one search serves both.
void FindInListBox(QLineEdit* edit, QListWidget* list);
void FindInCheckListBox(QLineEdit* edit, QListWidget* list);
// Searches the caption and every sub-item an item has.
void FindInListView(QLineEdit* edit, QTreeWidget* view);
// The same over the SQL history list (mode 1) or the favourites list (mode 2): an entry
// matches by its caption or, when it has sub-items, by a line of its SQL file (the work
// folder's file named by the entry's line of the history or favourites index).
void FindInSQLLogList(QLineEdit* edit, QTreeWidget* list, int mode);
// Searches one column from the row after startRow, then the whole column.
void FindInStringGrid(QLineEdit* edit, TqzGridSearchTarget* grid, int col, int startRow);

// Shows a size in bytes in the largest unit of the box that divides it exactly.
void SetSizeEdit(const QString& sizeText, QLineEdit* edit, QComboBox* unitBox);
// The size entered, converted to the unit code 0 B, 1 KB, 2 MB, 3 GB or 4 TB (truncated).
qint64 GetSizeEdit(QLineEdit* edit, QComboBox* unitBox, int targetUnit);

// The width a window needs to show its whole caption beside its icon and caption buttons.
int CaptionWidth(const QWidget& window);

// True when Escape was pressed in the active window since the last answer. Long loops pump
// events between steps and ask; the key still reaches its control. A latch left from before
// the loop is forgotten whenever the application waits idle.
bool IsEscapePressed();
// Pumps the events between two steps of such a loop. A window's close asked for meanwhile
// (TqzLocalWait) stops the loop as Escape does, IsEscapePressed answering true next whatever
// window is active, and runs once the loop has returned.
void ProcessLoopEvents();

// Applies the user's display options to a control according to its class: an editor control
// takes the user's editor settings through the handler below; a plain string grid (a
// QTableWidget other than the program's own string grid) takes the data font, fixed pitch.
// Every other control is left as it is.
void ApplyDisplayOptions(QWidget* control);
// The editor settings belong to the main window, which installs how they reach an editor
// control: the handler answers true when the control was one. An empty one removes it.
void SetEditorDisplayOptionsHandler(std::function<bool(QWidget*)> handler);

// Commits an edit in progress in the focused control before an action reads the values: an
// item view's open editor writes its cell; other controls run their DoExit slot when they
// declare one.
void ExitActiveControl();
