#pragma once
// The SQL editor control: the text editor control with code assist, the shared key macro,
// search and replace with kept settings, ten numbered row marks and a saved-value contract.

#include "common/qzmacrolist.h"
#include "editor/heditor.h"
#include "editor/hedtprop.h"
#include "shell/sqleditorcommands.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <tuple>

class QStatusBar;
class TqzCodeAssist;

// The size the editor's next code-assist popup opens with.
struct TqzCodeAssistSize
{
    int Width = 400;
    int Height = 200;
    QList<int> ColumnWidth{250, 120};
};

// The main window's shared editor settings are of this class.
class TqzMemoProp : public TEditorProp
{
};

class TqzMemo : public TEditor, public TqzSqlEditorCommands
{
    Q_OBJECT

public:
    explicit TqzMemo(QWidget* Parent = nullptr);
    ~TqzMemo() override;

    // A panel or status bar a form may give the editor for the caret position; not used by
    // the editor itself.
    QWidget* CaretPosPanel = nullptr;
    QStatusBar* CaretPosBar = nullptr;

    TqzMacroList* MacroList() const { return FMacroList; }
    void SetMacroList(TqzMacroList* Value) { FMacroList = Value; }

    QString SaveValue;
    QString ReplaceValue;
    TSearchOptions SearchOptions = 0;
    QString SearchValue;
    // While true the view does not follow the caret.
    bool LockScrollCaret = false;
    bool NotFindMsg = false;
    bool Research = false;
    // The open popup (owned by its parent widget), at most one.
    TqzCodeAssist* CodeAssist = nullptr;
    TqzCodeAssistSize CASize;

    bool IsChanged() const;
    bool IsNull() const;
    void Save();

    // The character index of the caret in its display row.
    int CaretIndex() const;
    // The token before the caret that code assist completes.
    QString GetCodeAssistToken() const;
    void CloseCodeAssist();

    void MultiLineSelect(int SP, int EP);
    void BeginUpdate();
    void EndUpdate();
    // Moves the caret to the start of a line as the line-number bar numbers it, clamped.
    void Jump(int Line);
    void SelUpperCase();
    void SelLowerCase();
    void SetSelIndex(int StartRow, int SelIndex);

    // Search and replace through the dialogs; 6 found, 7 not found.
    void ShowSearchDialog();
    void ShowReplaceDialog();
    int NextSearch();
    int PrevSearch();
    void ClearSearch(bool i_bSearchValCrear);
    // Replaces every hit of SearchValue from the start by ReplaceValue, each replacement
    // searched for after the one before; the number replaced.
    int ReplaceAll();

    bool UsingRowMark() const;
    void SetRowMark();
    void NextRowMark();
    void PrevRowMark();

    virtual void BeginMacroRec();
    virtual void EndMacroRec();
    virtual void CancelMacroRec();
    virtual void ExecMacro();
    virtual void CancelMacroExec();
    // Writes the macro (nothing when it holds no event); a file error is raised.
    void SaveMacroFile(const QString& i_sFilePath);
    // Reads a macro file into the macro; true when it holds an event afterwards. A malformed
    // line leaves an empty waiting macro and its 1-based number in `failedLine`.
    bool LoadMacroFile(const QString& i_sFilePath, int* failedLine = nullptr);

    // TqzSqlEditorCommands
    bool ExecuteEditorCommand(const QString& actionName) override;
    TqzMacroList* SharedMacro() const override { return FMacroList; }
    void SetSharedMacro(TqzMacroList* macro) override { FMacroList = macro; }
    QMetaObject::Connection ConnectStateChanged(QObject* context, std::function<void()> slot) override;

    // The parent that receives a code-assist request and owns the popup: the frame or form
    // that holds the editor.
    QWidget* OwnerComponent() const;

signals:
    // The text changed (the frame around the editor follows it with its commands).
    void TextChanged();
    // The text, the selection, its mode or the caret changed.
    void StateChanged();

protected:
    void DoChange() override;
    void DoCaretMoved() override;
    void DoSelectionChange(bool IsSelected) override;
    void DoSelectionModeChange() override;
    bool event(QEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void ScrollCaret() override;
    void SelectTokenAtPos(const QPoint& Pos, bool UseFountain, bool KeepBracket) override;

private:
    void ResetSelectState();
    void ConvertSelCase(bool Upper);
    void RecordKey(const QKeyEvent& Event);
    // The wrap-around check of every search flow: true when a hit lies beyond the start
    // (down) or the end (up).
    bool ResearchCheck(bool Down);
    int RepeatSearch(bool Down);
    void ShowNotFound() const;
    void ReplaceHit();
    // Whether every hit lies inside one row and its replacement adds no row.
    bool ReplacesRowByRow() const;
    int ReplaceAllRows();
    TqzMacroList* FMacroList = nullptr; // not owned: the process's macro
    bool FwUseRowMark[10] = {};
    // The last key recorded from its shortcut check, whose key press is not recorded again.
    using TRecordedKey = std::tuple<int, Qt::KeyboardModifiers, QString>;
    std::optional<TRecordedKey> FRecordedOverride;
};

// A read-only pane of plain text (a tool's output, a log file): the editor's font and
// colours, but no words, strings or comments coloured and no marks, whatever editor settings
// are applied to it later.
class TqzTextPane : public TqzMemo
{
public:
    explicit TqzTextPane(QWidget* Parent = nullptr);
    ~TqzTextPane() override;

protected:
    void ViewChanged(TEditorObject* Sender) override;

private:
    std::unique_ptr<TFountain> FPlain;
};

// Plays one recorded event into an editor: a key that is a shortcut of an action of the
// editor's window triggers the action, any other key or character is typed.
void PlayMacroEvent(TEditor& Editor, const TKeyMacroData& Data);
