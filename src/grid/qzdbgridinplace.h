#pragma once

#include <QLineEdit>

class TqzCustomDBGrid;

// The edit box over the current cell of a record grid. Besides editing one value it hands
// Enter (and Left or Right with the whole text selected) to the grid with its text, passes
// a copy to the grid while records are selected, turns pasted record text into new records
// and a clear request into deleting the selected records.
class TDBGridInplaceEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TDBGridInplaceEdit(TqzCustomDBGrid* grid);

    // The window system's copy, paste and clear requests; the shortcuts reach them too.
    void copyRequest();
    void pasteRequest();
    void clearRequest();

    // Inserts one new record per line of record text into the grid's data set, under the
    // auto-commit bracket; used by the paste request.
    void pasteRecords(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TqzCustomDBGrid* m_grid; // not owned: the grid owns the editor
};
