#pragma once

#include "shell/mainactions.h"

#include <QString>

class IObjectWindow;
class QWidget;
class TEditor;
class TqzSqlEditorCommands;

// A record grid, as the select-all command sees it: selecting every record is its own
// operation, and its cell editor (when it has one) is an ordinary line edit inside it.
class TqzRecordGridSelection
{
public:
    virtual ~TqzRecordGridSelection() = default;
    // Marks every record and every column (or row, for the transposed grid) as selected.
    virtual void SelectAllRecords() = 0;
};

// The main window's edit commands, sent to the control with the keyboard focus: the SQL
// editor uses its own operations, a plain edit or an editable combo box its standard ones,
// a record grid selects its records. Kept apart from the main window so that it acts on
// any focused control the caller names.
class TqzEditCommands
{
public:
    // The limits the commands test before changing anything.
    static constexpr int kMaxConvertLength = 100000;
    static constexpr int kMaxFormatLineLength = 10000;

    explicit TqzEditCommands(QWidget* focus);

    // The SQL editor that has the focus, or null.
    TEditor* Editor() const { return m_editor; }
    // What the update rules look at.
    TqzEditorState State(bool clipboardHasText) const;

    // Runs the edit command of the action name; false when it is none of the commands here.
    // `current` is the current connection window (may be null).
    bool Execute(const QString& actionName, IObjectWindow* current);

    void Undo();
    void Redo();
    void Cut();
    void Copy();
    void Paste();
    void Delete();
    void SelectAll();
    void ToggleSelectMode();

    enum class Conversion { Upper, Lower, FullWidth, HalfWidth };
    void Convert(Conversion conversion);

    void FormatSql();
    void JumpToLine();
    // The line as the user typed it; a warning when it is no line of the editor.
    bool JumpToLineText(const QString& text);
    void JumpToDefinition(IObjectWindow* current);

private:
    QWidget* m_focus;
    TEditor* m_editor;
    TqzSqlEditorCommands* m_commands; // the editor's own commands, when it offers them
};

// Moves the editor's caret to the start of a line as its line-number bar numbers it
// (clamped into the text), scrolling so that some rows around it show.
void JumpEditorToLine(TEditor& editor, int line);

// Opens, through the connection's object editors, one window per object the selected text
// names: "owner.name", or a name of the user's own or a public object. Partitions are
// skipped. Nothing opens on any failure.
void OpenDefinitions(IObjectWindow* current, const QString& selection);

// The statement that finds what a selected name stands for: the owner given, or the
// user's own objects and the public ones.
QString DefinitionQuery(bool ownerGiven);
