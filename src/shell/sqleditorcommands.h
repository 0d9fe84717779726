#pragma once

#include <QMetaObject>
#include <QString>

#include <functional>

class QObject;
class QWidget;
class TEditor;
class TqzMacroList;

// The SQL editor's own commands (search and replace, key macros), which the main window's
// edit commands reach through the focused editor. The SQL editor is built on the shell, so
// the shell knows it only through this interface.
class TqzSqlEditorCommands
{
public:
    virtual ~TqzSqlEditorCommands() = default;

    // Runs one of the main window's commands on this editor (actEditFind, actEditFindNext,
    // actEditFindPrev, actEditFindClear, actEditReplace, actEditMacroRec, actEditMacroExec,
    // actEditMacroSave, actEditMacroLoad); false for any other name.
    virtual bool ExecuteEditorCommand(const QString& actionName) = 0;

    // The key macro every editor shares; the display options hand it over.
    virtual TqzMacroList* SharedMacro() const = 0;
    virtual void SetSharedMacro(TqzMacroList* macro) = 0;

    // Calls `slot` after every change of the text, the selection or the caret, for as long as
    // `context` lives: the main window's command states follow the editor by it.
    virtual QMetaObject::Connection ConnectStateChanged(QObject* context, std::function<void()> slot) = 0;
};

// The editor the shell's own windows show SQL in (the DDL preview and execution log, the
// string edit dialog): the SQL editor once the program has made it the factory, the text
// editor control before.
using TqzSqlEditorFactory = std::function<TEditor*(QWidget* parent)>;
void SetSqlEditorFactory(TqzSqlEditorFactory factory);
TEditor* NewSqlEditor(QWidget* parent);
