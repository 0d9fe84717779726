#pragma once

#include "grid/qzdbgridbase.h"

#include <QLineEdit>

class QAction;
class QMenu;
class QListWidget;

// The edit box over the current cell of a record grid. Besides editing one value it hands
// Enter (and Left or Right with the whole text selected) to the grid with its text, passes
// a copy to the grid while records are selected, turns pasted record text into new records
// and a clear request into deleting the selected records.
class TDBGridInplaceEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TDBGridInplaceEdit(TqzCustomDBGrid* grid);

    // Takes the text, the help style (plain, ellipsis button, pick list) and the read-only
    // flag and font of the grid's current item; the grid calls it when it shows the editor.
    void UpdateContents();
    TEditStyle editStyle() const { return m_editStyle; }

    // The pick list of the current item under the editor.
    void DropDown();
    // Closes the list; accepting puts the chosen entry into the current field when the
    // record may be modified (no entry chosen: nothing changes).
    void CloseUp(bool accept);
    bool listVisible() const;
    QListWidget* pickList() const { return m_pickList; }
    // The button at the right edge (shown for the ellipsis and pick-list styles).
    QAction* editButton() const { return m_button; }

    // The window system's copy, paste and clear requests; the shortcuts reach them too.
    void copyRequest();
    void pasteRequest();
    void clearRequest();

    // Inserts one new record per line of record text into the grid's data set, under the
    // auto-commit bracket; used by the paste request.
    void pasteRecords(const QString& text);

    // The edit box's menu, its Copy, Paste and Delete sending the requests above.
    QMenu* createRequestMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A double click is the grid's too: it opens the cell's value editor.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void buttonClicked();

    TqzCustomDBGrid* m_grid;           // not owned: the grid owns the editor
    QAction* m_button;                 // owned by the editor
    QListWidget* m_pickList = nullptr; // owned by the editor, made on first drop-down
    TEditStyle m_editStyle = TEditStyle::esSimple;
};
