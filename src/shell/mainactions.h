#pragma once

#include <QString>

#include <span>

class IObjectWindow;

// When a main window command may run.
enum class TqzEnableRule {
    Always,          // no condition
    Never,           // no handler on the main window
    ObjectList,      // only holds the object-list shortcut; never used on the main window
    Listed,          // the database selector lists a connection
    ListedNotRds,    // listed, a current connection, and it is not on Amazon RDS
    Current,         // a current connection window
    CurrentVer10,    // current and DBVer >= 100000
    CurrentCDB,      // current, DBVer >= 120000 and a container database
    CurrentInMemory, // current and DBVerEx >= 12010002
    StatsPack,       // current and DBVer > 80106
    NewObject,       // listed; with a current connection also DBVer >= the row's minimum
    // Edit commands, by the focused control:
    EdAlways,      // always
    EdOnEditor,    // an SQL editor
    EdNotReadOnly, // not an SQL editor, or one that is not read-only
    EdPaste,       // the clipboard holds text, and as EdNotReadOnly
    EdSel,         // not an SQL editor, or one with a selection that is not read-only
    EdSelString,   // an SQL editor with text, not read-only, not in box mode
    EdReplace,     // an SQL editor that is not read-only
    EdComment,     // as EdReplace and, in box mode, with a selection
    EdMacroRec,    // as EdReplace and with a key macro
    EdMacroExec,   // as EdReplace, with recorded events, waiting
    EdMacroLoad,   // as EdReplace
    EdJumpDefine,  // an SQL editor with a selection, not read-only, and a current connection
};

// One row per action of the main window.
struct TqzActionDef
{
    const char* Name;
    const char* Category;
    const char* Caption;
    const char* Hint;     // "short|long"; null: none
    const char* Shortcut; // portable key sequence text; null: none
    int Image;            // index into imgMain; -1 none
    TqzEnableRule Rule;
    // What the command opens, looked up in the window registry; null when the main window
    // does it itself. Without a registration the command stays disabled.
    const char* Window = nullptr;
    // Only for new-object buttons: the lowest DBVer that has the object type.
    int MinDBVer = 0;
    // The edit command is one of the SQL editor's own (search dialogs, key macros): it is
    // enabled only while the focused editor offers them.
    bool SqlEditorOnly = false;
};

std::span<const TqzActionDef> MainActionDefs();
const TqzActionDef* FindActionDef(const QString& name);

// The state the connection rules look at.
struct TqzConnectionState
{
    bool Listed = false;
    IObjectWindow* Current = nullptr;
};

// The state the edit rules look at: the focused control.
struct TqzEditorState
{
    bool IsSqlEditor = false;
    bool ReadOnly = false;
    bool HasSelection = false;
    bool BoxMode = false;
    bool HasText = false;
    bool ClipboardHasText = false;
    bool HasMacro = false;
    bool MacroReady = false;        // events recorded, status waiting
    bool MacroRecording = false;    // status recording
    bool SqlEditorCommands = false; // the editor offers the search and macro commands
};

// Whether the row's rule allows the command (registrations not considered).
bool RuleAllows(const TqzActionDef& def, const TqzConnectionState& connection, const TqzEditorState& editor);

// "short|long" split into the tool tip and the status bar text.
QString HintShort(const QString& hint);
QString HintLong(const QString& hint);
