#pragma once

#include "sqltext/qzformat.h"

#include <QKeySequence>
#include <QString>

#include <memory>

class QFont;
class QMenu;
class QObject;
class QWidget;
class TEditor;
class TEditorProp;
class TqzRegistry;

// The settings of text editing kept under the settings root: EDITOR (every SQL and source
// editor's look and behaviour, code assist), FORMAT (the SQL formatter), RESERVE (the words
// the editors colour) and SHORTCUT (the text form of the command shortcuts). The editor
// values live on the main window's property set; the rest are the globals below.

// EDITOR "CodeAssistCallOfDot", default true: code assist opens after a typed ".".
extern bool CodeAssistCallOfDot;
// EDITOR "CodeAssistDelayShow", default true: ... after a pause in typing,
extern bool CodeAssistDelayShow;
// EDITOR "CodeAssistDelayTime", default 800: ... of this many milliseconds.
extern int CodeAssistDelayTime;
// EDITOR "ShowToolPalette", default true: editors show their tool palette.
extern bool ShowToolPalette;
// FORMAT "Indent", "ItemReturn", "ReservePos", "CommaPos", "AndPos", "ReserveTrans" and
// "ItemTrans", with the defaults of the record: what FormatSQL is given.
extern TqzFormatOption FormatOption;

// Colours are kept as 0x00BBGGRR; this value means "no colour".
inline constexpr quint32 kNoColorValue = 0x1FFFFFFF;

// Puts every EDITOR value onto `prop` (the key open at EDITOR). A key written before
// "CodeAssistCallOfDot" existed is deleted with its subkeys and made anew, so that every
// value takes its default. `reserveWords` goes onto the set too.
void LoadEditorSettings(TqzRegistry& key, TEditorProp& prop, const QStringList& reserveWords);
void SaveEditorSettings(TqzRegistry& key, const TEditorProp& prop);

void LoadFormatSettings(TqzRegistry& key);
void SaveFormatSettings(TqzRegistry& key);

// The value names of RESERVE, sorted without regard to case; the built-in list when the key
// holds none.
QStringList LoadReserveWords(TqzRegistry& key);
// One value per word, named by the word, with empty data (the key emptied by the caller).
void SaveReserveWords(TqzRegistry& key, const QStringList& words);

// The settings' text form of a shortcut: "Shift+", "Ctrl+", "Alt+" in this order, then the
// key; empty for none.
QString ShortCutToText(const QKeySequence& sequence);
// No shortcut for a text that is not one.
QKeySequence TextToShortCut(const QString& text);

// The main window's set, owned without its header.
struct TEditorPropDeleter
{
    void operator()(TEditorProp* prop) const;
};
using TEditorPropPtr = std::unique_ptr<TEditorProp, TEditorPropDeleter>;
TEditorPropPtr NewEditorProp();
QFont EditorFont(const TEditorProp& prop);

// The user's editor settings on one editor: the property set, the editor context menu, the
// caret mode it returns to, the code-assist settings; box selection by Alt is forgotten.
void ApplyEditorOptions(TEditor& editor, const TEditorProp& prop, QMenu* popup);
// The same when the control is an editor; false otherwise.
bool ApplyEditorOptionsTo(QWidget* control, const TEditorProp& prop, QMenu* popup);
// The same on every editor found among `root`'s descendants, depth first, each repainted.
void ApplyEditorOptionsBelow(QObject& root, const TEditorProp& prop, QMenu* popup);
