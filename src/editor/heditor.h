#pragma once
// The text editor control: a fixed-pitch grid of rows and columns over a row list that
// several editors may share, with its own caret, margins, ruler and painting. The text
// model (rows, wrap, undo, colouring state) lives in the row list; glyph placement lives
// in the renderer; this class keeps the view: scrolling, caret, selection and painting.

#include "editor/hecaret.h"
#include "editor/heclient.h"
#include "editor/helines.h"
#include "editor/hemargins.h"
#include "editor/hemeasure.h"
#include "editor/herender.h"
#include "editor/herows.h"
#include "editor/hescreen.h"
#include "editor/heselmodel.h"
#include "editor/hesettings.h"
#include "editor/htsearch.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QPixmap>

#include <functional>
#include <memory>

class QPainter;

enum TEditorSelDragState : quint8 { sdNone, sdInit, sdDragging };
enum TEditorMouseCursorState : quint8 {
    mcClient,
    mcLeftMargin,
    mcTopMargin,
    mcInSel,
    mcDragging,
    mcDraggingCopy
};
enum TEditorHitStyle : quint8 { hsSelect, hsDraw, hsCaret };
enum TBorderStyle : quint8 { bsNone, bsSingle };
enum TScrollStyle : quint8 { ssNone, ssHorizontal, ssVertical, ssBoth };

struct TEditorStrInfo
{
    int Line = -1;
    int CharIndex = -1;
};

class TEditor;
class TEditorProp;
using TEditorNotify = std::function<void(TEditor* Sender)>;
using TDrawLineEvent = std::function<void(TEditor* Sender, const QString& LineStr, int X, int Y, int Index,
                                          const QRect& ARect, bool Selected)>;
using TSelectionChangeEvent = std::function<void(TEditor* Sender, bool Selected)>;

class TEditor : public QAbstractScrollArea,
                public TEditorObject,
                public TEditorClient,
                public TEditorScreenView
{
public:
    explicit TEditor(QWidget* Parent = nullptr);
    ~TEditor() override;

    // --- owned settings (setting one copies it; the change arrives through ViewChanged) ---
    TEditorCaret* Caret() const { return FCaret.get(); }
    void SetCaret(const TEditorCaret& Value) { FCaret->Assign(Value); }
    TEditorMarks* Marks() const { return FMarks.get(); }
    void SetMarks(const TEditorMarks& Value) { FMarks->Assign(Value); }
    TEditorMargin* Margin() const { return FMargin.get(); }
    void SetMargin(const TEditorMargin& Value) { FMargin->Assign(Value); }
    TEditorImagebar* Imagebar() const { return FImagebar.get(); }
    void SetImagebar(const TEditorImagebar& Value) { FImagebar->Assign(Value); }
    TEditorLeftbar* Leftbar() const { return FLeftbar.get(); }
    void SetLeftbar(const TEditorLeftbar& Value) { FLeftbar->Assign(Value); }
    TEditorRuler* Ruler() const { return FRuler.get(); }
    void SetRuler(const TEditorRuler& Value) { FRuler->Assign(Value); }
    TEditorSpeed* Speed() const { return FSpeed.get(); }
    void SetSpeed(const TEditorSpeed& Value) { FSpeed->Assign(Value); }
    TEditorViewInfo* View() const { return FView.get(); }
    void SetView(const TEditorViewInfo& Value);
    TEditorStrings* Lines() const { return FLines.get(); }
    void SetLines(const QStringList& Value);
    TEditorScreenStrings* InternalList() const { return FList.get(); }
    const TEditorRenderer& Renderer() const { return FRenderer; }

    // --- published properties ---
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& Value);
    // The font as named; Renderer().Font() is what is drawn (with a fallback family).
    QFont EditorFont() const { return FFont; }
    QColor FontColor() const { return FFontColor; }
    void SetEditorFont(const QFont& Value);
    void SetFontColor(const QColor& Value);
    TFountain* Fountain() const { return FFountain; }
    void SetFountain(TFountain* Value);
    TEditorHitStyle HitStyle() const { return FHitStyle; }
    void SetHitStyle(TEditorHitStyle Value);
    QString HitText() const { return FHitText; }
    void SetHitText(const QString& Value);
    int HitSelLength() const { return FHitSelLength; }
    void SetHitSelLength(int Value);
    // Images of the row marks 0..9 and 10..15; an image a list lacks comes from the
    // built-in set.
    const QList<QImage>& ImageDigits() const { return FImageDigits; }
    void SetImageDigits(const QList<QImage>& Value);
    const QList<QImage>& ImageMarks() const { return FImageMarks; }
    void SetImageMarks(const QList<QImage>& Value);
    QFont MBCSFont() const { return FMBCSFont; }
    void SetMBCSFont(const QFont& Value);
    bool UseMBCSFont() const { return FUseMBCSFont; }
    void SetUseMBCSFont(bool Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    QStringList ReserveWordList() const;
    void SetReserveWordList(const QStringList& Value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    int ScrollMax() const { return FHScrollMax; }
    void SetScrollMax(int Value) { FHScrollMax = Value; }
    int UndoListMax() const;
    void SetUndoListMax(int Value);
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    bool WordWrap() const { return FList->WordWrap(); }
    void SetWordWrap(bool Value) { FList->SetWordWrap(Value); }
    TEditorWrapOption* WrapOption() const { return FList->WrapOption(); }
    void SetWrapOption(const TEditorWrapOption& Value) { FList->WrapOption()->Assign(Value); }
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    bool OverWrite() const { return FOverWrite; }
    void SetOverWrite(bool Value);

    // --- public properties ---
    int ColWidth() const { return FFontWidth; }
    int FontHeight() const { return FFontHeight; }
    int RowHeight() const;
    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    int LeftScrollWidth() const { return FLeftScrollWidth; }
    int ListCount() const override { return FList->Count(); }
    TEditorMouseCursorState CursorState() const { return FCursorState; }
    void SetCursorState(TEditorMouseCursorState Value);
    TCharSet Delimiters() const override { return FDelimiters; }
    void SetDelimiters(const TCharSet& Value) { FDelimiters = Value; }
    TEditorUndoObj* EditorUndoObj() const { return FList->UndoObj(); }
    TEditorSelectionMode SelectionMode() const { return FSel.Mode; }
    void SetSelectionMode(TEditorSelectionMode Value);
    bool Selected() const { return FSel.Selected(); }
    bool SelectedData() const override { return FSel.SelectedData(); }
    bool SelectedDraw() const { return FSel.SelectedDraw(FHitStyle == hsDraw); }
    bool HitSelected() const { return FSel.HitSelected(); }
    TSelectedPosition SelDrawPosition() const { return FSel.Draw; }
    TSelectedPosition SelStrPosition() const { return FSel.Str; }
    int SelStart() const;
    void SetSelStart(int Value);
    int SelLength() const;
    void SetSelLength(int Value);
    QString SelText() const;

    int Row() const override { return FRow; }
    void SetRow(int Value) override;
    int Col() const override { return FCol; }
    void SetCol(int Value) override;
    int TopRow() const override { return FTopRow; }
    void SetTopRow(int Value) override;
    int TopCol() const { return FTopCol; }
    void SetTopCol(int Value);

    bool CodeAssistCallOfDot = false;
    bool CodeAssistDelayShow = false;
    int CodeAssistDelayTime = 0;
    TEditorSelectionMode DefaultSelectMode = smLine;
    bool DefaultCaretFreeCaret = true;
    bool KeyDownAltKey = false;

    // --- events ---
    TEditorNotify OnCaretMoved;
    TEditorNotify OnChange;
    TDrawLineEvent OnDrawLine;
    TSelectionChangeEvent OnSelectionChange;
    TEditorNotify OnSelectionModeChange;
    TEditorNotify OnTopColChange;
    TEditorNotify OnTopRowChange;

    // --- geometry ---
    int LeftMargin() const;
    int TopMargin() const;
    int ImagebarWidth() const { return FImagebarWidth; }
    int LeftbarWidth() const { return FLeftbarWidth; }
    int LeftbarColumn() const { return FLeftbarColumn; }
    int RulerHeight() const { return FRulerHeight; }
    void PosToRowCol(int XPos, int YPos, int& ARow, int& ACol, bool Split) const;
    void SetRowCol(int ARow, int ACol);
    // The caret on the first row and column and the view at the text's top left corner,
    // focused or not: where a text just read in starts.
    void ShowStart();
    // The row's column code string under the current settings.
    QByteArray ColumnCodes(int Row) const;
    TEditorMeasure Measure() const { return FList->Measure(); }
    int RowWidth(int Index) const;
    QString RowString(int Index) const;
    TRowAttribute RowAttribute(int Index) const;

    // --- list access ---
    int GetListBracket(int Index) const;
    TRowAttributeData GetListData(int Index) const;
    QString GetListDataString(int Index) const;
    int GetListElement(int Index) const;
    TRowAttribute GetListPrevRow(int Index) const;
    int GetListPrevToken(int Index) const;
    int GetListRemain(int Index) const;
    TRowAttribute GetListRow(int Index) const;
    QString GetListString(int Index) const;
    int GetListToken(int Index) const;
    int GetListWrappedByte(int Index) const;
    TRowMarks GetListRowMarks(int Index) const;
    void SetListRowMarks(int Index, TRowMarks Value);

    // --- selection by code ---
    void StartSelection();
    void ExtendSelection();
    void CleanSelection() override;
    bool IsSelectedArea(int ARow, int ACol) const;

    // --- Selection, drag and clipboard ---
    void HitToSelected();
    // Whole-row selection from the line-number bar.
    void StartRowSelection(int ARow);
    void ExtendRowSelection(int ARow);
    virtual bool CanSelDrag() const;
    TEditorSelDragState SelDragState() const { return FSelDragState; }
    void CancelSelDrag();
    // Drops a copy of the selection, or moves the selected text, to a display position.
    virtual void CopySelection(int ARow, int ACol);
    void MoveSelection(int ARow, int ACol);
    void DeleteSelection();
    void ClearSelection() { DeleteSelection(); }
    void SelectAll();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // Pastes the lines of Buffer as a rectangle at the selection's or the caret's column.
    void SetSelTextBox(const QString& Buffer);
    // Copies at most BufSize - 1 selected characters and a terminating null; answers how many.
    int GetSelTextBuf(QChar* Buffer, int BufSize) const;
    // The clipboard type whose presence marks the clipboard text as a box selection.
    static QString BoxMimeType();

    // --- Edit-control operations (the main window's edit commands call these) ---
    // Offsets count every line break as two characters; a line is a display row.
    bool EditCanUndo() const;
    bool EditUndo();
    bool EditRedo();
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    QString Text() const;
    void SetText(const QString& Value);
    int TextLength() const;
    void GetSel(int& Start, int& End) const;
    // Start 0 with End -1 selects everything.
    void SetSel(int Start, int End);
    void ScrollCaretIntoView();
    // Unless read-only.
    void SetModify(bool Value);
    int GetLineCount() const { return ListCount(); }
    // Line -1 is the caret row; -1 for a row beyond the last one.
    int LineIndex(int Line) const;
    // Offset -1: the caret row, less the selected characters when a selection exists.
    int LineLength(int Offset) const;
    void ReplaceSel(const QString& Value);
    QString GetLine(int Line, int MaxChars) const;
    // Offset -1: the row of the selection's start, else of the caret.
    int LineFromChar(int Offset) const;
    void EmptyUndoBuffer();
    int GetFirstVisibleLine() const { return FTopRow; }
    // The viewport point of the cell that holds the character at Offset.
    QPoint PosFromChar(int Offset) const;
    // The offset of the character nearest a viewport point, and its row; -1 outside the view.
    int CharFromPos(const QPoint& Pos, int* ARow = nullptr) const;

    // --- Keyboard, mouse and input method ---
    // Asked for code assist (F6, Ctrl+Space, a typed "." when so set) with the caret's point.
    std::function<void(TEditor* Sender, const QPoint& CaretPos)> OnCodeAssist;
    TEditorNotify OnDblClick;
    bool KeyRepeat() const { return FKeyRepeat; }
    // The input method's composition text shown at the caret (not part of the text).
    QString PreeditText() const { return FPreeditText; }

    void ChangingSelectModeAltKey();
    void ChangedSelectModeAltKey();
    void ExchangeList(TEditor* Source);
    void MoveCaretToIndex(int StartRow, int Index) override;
    // The next (Direction 1) or previous (-1) token start from a position, for word jumps.
    bool NextTokenPos(int& ARow, int& ACol, int Direction) const;
    int RowColToOffset(int StartRow, int ARow, int ACol) const;
    void ScrollPage(int Delta);
    void UpdateScrollInfo();
    // Whether the view is drawn: painting and carets do nothing while it is not.
    bool Showing() const;

    // Puts text in fixed cells (opaque: the clip rectangle is filled with the brush first).
    void DrawTextRect(const QRect& Rect, int X, int Y, const QString& S, bool Opaque);
    static int FindHit(const QString& Hit, const QString& Text, int Start, bool MatchCase);
    // Where the caret is drawn (empty while the editor has no focus).
    QRect CaretRect() const { return FSystemCaret.Exists() ? FSystemCaret.Rect() : QRect(); }
    bool CaretShowing() const { return FCaretShowing; }
    bool UsesCjkFont() const override;
    TFountain* ActiveFountain() const override { return GetActiveFountain(); }

    // --- the operations a descendant overrides (in their historical order) ---
    virtual void UpdateImagebarWidth();
    virtual void CreateMarginBitmaps();
    virtual void FreeMarginBitmaps();
    virtual bool UpdateLeftbarColumn();
    virtual void UpdateLeftbarWidth();
    virtual void UpdateRulerHeight();
    virtual void PaintRulerBase();
    virtual void PaintRulerMark(int ACol);
    virtual void EraseRulerMark(int ACol);
    virtual void PaintLeftbarEdge();
    virtual void PaintOrigin();
    virtual void SizeRulerBase();
    virtual void InitRuler();
    virtual void CreateRulerDigitMask();
    virtual void ColorRulerDigits();
    virtual void PaintRulerEdge();
    virtual void PaintRulerGauge();
    void InvalidateLeftbar(int Row1, int Row2) override;
    virtual void PaintLeftbar(int Row1, int Row2);
    virtual void PaintRuler();
    virtual int RulerBaseWidth() const;
    virtual void ScrollLeftbar(int OldWidth, int NewWidth);
    virtual void ScrollClient(int DX, int DY, const QRect* ScrollRect, const QRect& ClipRect);
    virtual void DrawEof(int X, int Y);
    virtual void DrawRetMark(int X, int Y);
    virtual void DrawRetMarkSelected(int X, int Y);
    virtual void DrawWrapMark(int X, int Y);
    virtual void DrawWrapMarkSelected(int X, int Y);
    virtual void DrawHideMark(int X, int Y);
    virtual void DrawHideMarkSelected(int X, int Y);
    virtual void DrawUnderline(int ARow);
    virtual void EraseUnderline(int ARow);
    virtual void DrawTabArrow(int X, int Y, bool IsSelected);
    virtual void DrawTabMark(int X, int Y);
    virtual void DrawTabMarkSelected(int X, int Y);
    virtual void DrawSemiSpaceMark(int X, int Y);
    virtual void DrawSpaceMark(int X, int Y);
    virtual void PaintHook() {}
    virtual void BeginUnderlineUpdate();
    virtual void EndUnderlineUpdate();
    virtual int UnderlineTop(int ARow) const;
    void CaretBeginUpdate() override;
    void CaretEndUpdate() override;
    virtual void HideEditorCaret();
    virtual void ShowEditorCaret();
    virtual bool CaretOutOfView() const;
    virtual void SetCaretPosition();
    virtual void InitCaret();
    virtual void ScrollCaret();
    virtual void CaretPoint(int& X, int& Y) const;
    virtual void UpdateCaret();
    virtual TFountain* GetActiveFountain() const;
    virtual TCharSet DefaultDelimiters() const;
    virtual std::unique_ptr<TEditorCaret> NewCaret();
    virtual std::unique_ptr<TEditorImagebar> NewImagebar();
    virtual std::unique_ptr<TEditorLeftbar> NewLeftbar();
    virtual std::unique_ptr<TEditorMarks> NewMarks();
    virtual std::unique_ptr<TEditorMargin> NewMargin();
    virtual std::unique_ptr<TEditorRuler> NewRuler();
    virtual std::unique_ptr<TEditorSpeed> NewSpeed();
    virtual std::unique_ptr<TEditorScreen> NewScreen();
    virtual std::shared_ptr<TEditorScreenStrings> NewList();
    virtual std::unique_ptr<TEditorStrings> NewLines();
    virtual std::unique_ptr<TEditorViewInfo> NewView();
    virtual void DoCaretMoved();
    void DoChange() override;
    virtual void DoDrawLine(const QRect& ARect, int X, int Y, const QString& LineStr, int Index,
                            bool IsSelected);
    virtual void DoSelectionChange(bool IsSelected);
    virtual void DoSelectionModeChange();
    virtual void DoTopColChange();
    virtual void DoTopRowChange();
    virtual void ViewChanged(TEditorObject* Sender);

    // --- row list notifications ---
    void InvalidateRow(int Row) override;
    void RowMarksChanged(int Row) override;
    void RefreshClient() override;
    void BeginLinesUpdate() override;
    void EndLinesUpdate() override;
    int TabSpaceCount() const override { return FCaret->TabSpaceCount(); }
    int ScreenRows() const override;
    bool InitBracketsFull() const override { return FSpeed->InitBracketsFull; }
    bool IsDestroying() const override { return FDestroying; }
    // While a host reads the editor's settings: wrapping and colouring wait for Loaded.
    bool IsLoading() const override { return FLoading; }
    void BeginLoading() { FLoading = true; }
    void Loaded();
    bool HasFocus() const override { return hasFocus(); }

    void InitFontMetrics();
    void UpdateColCount();
    void FontChanged();
    void RepaintRows(int Row1, int Row2) override;
    void ScrollTextRows(int FromRow, int Delta) override;
    void ScrollImagebarRows(int FromRow, int Delta) override;
    void PaintImagebar(int Row1, int Row2);

    // --- editing commands (each one edit of the row list, so one undo step) ---
    // Types Source at the caret: over a selection, past the row's end, or over the
    // characters at the caret in overwrite mode.
    void PutStringToLine(const QString& Source);
    // Inserts a text that may hold line breaks in place of the selection, or at the caret.
    void SetSelTextBuf(const QString& Buffer);
    void DeleteRow(int Index);
    void SelIndent();
    void SelUnIndent();
    void SelTabIndent();
    void SelTabUnIndent();
    // Toggles "--" line comments on the selected rows (the caret row without a selection).
    void SelCommentOut();
    // Finds the next (sfrDown) or previous match from the selection, hit or caret and shows
    // it as the hit; false when there is none.
    virtual bool Search(const QString& SearchValue, TSearchOptions SearchOptions);
    virtual void PutRowMark(int Index, TRowMark Mark);
    virtual void DeleteRowMark(int Index, TRowMark Mark);
    virtual void GotoRowMark(TRowMark Mark);
    virtual void Undo();
    virtual void Redo();
    virtual bool CanUndo() const;
    virtual bool CanRedo() const;
    // The selected rows less their selected parts: one item per row of a box, one item in
    // line mode; each item's Datas is the 1-based position where the selection was cut out.
    void SelectionRemainder(TEditorStringList& List) const;
    // The display row and the character index in that row under a client point.
    virtual bool PosToStrInfo(const QPoint& Pos, TEditorStrInfo& Info) const;

    // --- tokens and word selection (points are viewport positions) ---
    // The kind of the token under the point (#0 for none), parsed from the state kept for
    // the line's first row, so that a string or comment begun on an earlier line counts.
    QChar TokenBracketFromCaret();
    QChar TokenBracketFromPos(const QPoint& Pos);
    // The same parsed from outside any bracket region.
    QChar TokenFromCaret();
    QChar TokenFromPos(const QPoint& Pos);
    QString TokenStringBracketFromCaret();
    QString TokenStringBracketFromPos(const QPoint& Pos);
    QString TokenStringFromCaret();
    QString TokenStringFromPos(const QPoint& Pos);
    // The plain token: a word, a number, a run of wide characters or one symbol.
    QString WordFromCaret();
    QString WordFromPos(const QPoint& Pos);
    void SelectTokenBracketFromCaret();
    void SelectTokenBracketFromPos(const QPoint& Pos);
    void SelectTokenFromCaret();
    void SelectTokenFromPos(const QPoint& Pos);
    void SelectWordFromCaret();
    void SelectWordFromPos(const QPoint& Pos);
    // Selects the whole STATSPACK report heading under the point.
    void SelectWordFromCaretStatsPack();
    void SelectWordFromPosStatsPack(const QPoint& Pos);

    // --- property bundle ---
    // Takes every setting of the bundle (the bundle's AssignTo).
    void Assign(const TEditorProp& Source);

protected:
    // Editing commands.
    // The row caret offsets of an edit at ARow are counted from: the rows before it keep
    // their place whatever the edit rewraps.
    int OffsetBaseRow(int ARow) const;
    // The character index of a column, not limited to the row's length.
    int ColumnCharIndex(int ARow, int ACol) const;
    // Whether a line-mode command may change row R without moving the rows below it.
    bool RowKeepsPlace(int R, int NewWidth) const;
    // Row R is a logical line of its own: neither wrapped into the next row nor continued.
    bool RowIsWholeLine(int R) const;
    void FinishLineCommand(int First, int Last);
    void ShiftIndent(int Direction);

    // Tokens and word selection.
    virtual void GetTokenAtPos(QString& S, const QPoint& Pos, bool UseFountain, QChar& Kind,
                               bool KeepBracket);
    virtual void SelectTokenAtPos(const QPoint& Pos, bool UseFountain, bool KeepBracket);
    virtual void SelectTokenAtPosStatsPack(const QPoint& Pos, bool UseFountain, bool KeepBracket);
    QPoint CaretClientPos() const;

    // Painting.
    void PaintRect(const QRect& Rect);
    void DrawRow(const QRect& Rect, int X, int Y, const QString& S, int Index, TFountainParser* Parser);
    void DrawSelectedRow(const QRect& Rect, int X, int Y, const QString& S, int Index,
                         TFountainParser* Parser);
    void DrawRowParts(const QRect& Rect, int X, int Y, const QString& S, int Index, TFountainParser* Parser);
    QRect BoxPartRect(int Row, const QByteArray& Codes, int FromCol, int ToCol) const;
    void DrawSpaceMarks(const QString& S, int X, int Top);
    void DrawTabArrows(int X, int Y, const QByteArray& Codes, bool IsSelected);
    void DrawSelectionChange();
    // The colouring state a row is painted from: guessed while the rows far above it are not
    // computed yet (GuessPaintStates), else computed now when missing.
    TRowAttributeData PaintRowState(int Index);
    void GuessPaintStates(int First, int Last);
    // Computes the colouring state down to the view a slice at a time, then repaints it.
    void CatchUpRowStates();
    // The painter of the paint in progress; null outside paintEvent.
    QPainter* Canvas() const { return FCanvas; }

    // Selection internals.
    void ActivateSelection();
    void SelectionFromCaret();
    int CaretCharIndex() const;

    void AdjustCol(bool KeepCol, int Direction);
    void RememberCol(bool KeepCol);

    // TEditorScreenView
    int VisibleRowCount() const override { return FRowCount; }
    bool ImagebarVisible() const override { return FImagebar->Visible(); }
    bool LeftbarShowsNumbers() const override { return FLeftbar->Visible() && FLeftbar->ShowNumber(); }
    TEditorShowNumberMode ShowNumberMode() const override { return FLeftbar->ShowNumberMode(); }
    void RepaintTextArea() override;

    // Keyboard, mouse and input method.
    bool event(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    void KeyDown(int Key, Qt::KeyboardModifiers Modifiers);
    void TypeBackspace();
    void TypeTab(bool Shift);
    void TypeReturn(bool Shift);
    void TypeText(const QString& Text);
    void DeleteKey();
    void DoCodeAssist();
    void BeginSelDrag();
    void StartSelDragging(bool CopyMode);
    void EndSelDrag(bool CopyMode, bool Outside);
    void UpdatePreedit();

    // Qt
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void scrollContentsBy(int, int) override {}
    bool viewportEvent(QEvent* Event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;
    void UpdateImeWindow();

    // Fields that carry design.
    TBorderStyle FBorderStyle = bsSingle;
    int FCol = 0;
    int FRow = 0;
    int FColCount = 0;
    int FRowCount = 1;
    int FFontWidth = 12;
    int FFontHeight = 12;
    TEditorMouseCursorState FCursorState = mcClient;
    TCharSet FDelimiters;
    int FHitSelLength = 0;
    TEditorHitStyle FHitStyle = hsSelect;
    QString FHitText;
    int FHitStart = 0;
    int FHitEnd = 0;
    bool FModified = false;
    bool FOverWrite = false;
    bool FReadOnly = false;
    int FTopCol = 0;
    int FTopRow = 0;
    TScrollStyle FScrollBars = ssNone;
    bool FWantReturns = true;
    bool FWantTabs = true;
    QFont FFont;
    QColor FFontColor = Qt::black;
    QColor FColor = Qt::white;
    QFont FMBCSFont;
    bool FUseMBCSFont = false;
    bool FCaretNoMove = false;
    int FCaretUpdateCount = 0;
    bool FCaretShowing = false;
    int FColBuf = 0;
    bool FColKeeping = false;
    int FHScrollMax = MaxColumns;
    int FVScrollMax = 0;
    bool FItalicFontStyle = false;
    bool FKeyRepeat = false;
    bool FCompositionCanceled = false;
    int FLeftScrollWidth = 0;
    std::shared_ptr<TEditorScreenStrings> FList;
    std::unique_ptr<TEditorScreen> FScreen;
    int FUnderlineUpdateCount = 0;
    TEditorSelDragState FSelDragState = sdNone;
    // The selection: its state, anchor and both forms (data only; painted here).
    TEditorSelectionModel FSel;
    int FImagebarWidth = 0;
    int FLeftbarColumn = 4;
    int FLeftbarWidth = 0;
    int FRulerHeight = 0;

private:
    void ConnectSettings();
    void CreateHandle();
    void SetTopRowValue(int Value);
    void ApplyScrollBars();
    void VScrollAction(int Action);
    void HScrollAction(int Action);
    QColor SelectionMarkColor() const;
    void UpdateRulerMarkRect(int ACol);
    TMarginMetrics MarginMetrics() const;

    // Keyboard, mouse and input method.
    bool FLeftButtonDown = false;
    QPoint FMouseSelStartPos;
    bool FDragOverrideCursor = false;
    QString FPreeditText;
    QWidget* FPreeditView = nullptr; // owned by the viewport

    TEditorRenderer FRenderer;
    TEditorSystemCaret FSystemCaret;
    std::unique_ptr<TEditorCaret> FCaret;
    std::unique_ptr<TEditorMarks> FMarks;
    std::unique_ptr<TEditorMargin> FMargin;
    std::unique_ptr<TEditorImagebar> FImagebar;
    std::unique_ptr<TEditorLeftbar> FLeftbar;
    std::unique_ptr<TEditorRuler> FRuler;
    std::unique_ptr<TEditorSpeed> FSpeed;
    std::unique_ptr<TEditorViewInfo> FView;
    std::unique_ptr<TEditorStrings> FLines;
    TFountain* FFountain = nullptr; // not owned
    bool FHandleCreated = false;
    bool FDestroying = false;
    bool FLoading = false;
    QList<QImage> FImageDigits;
    QList<QImage> FImageMarks;
    bool FSettingBars = false;
    int FLinesUpdateCount = 0;
    QPainter* FCanvas = nullptr;
    // Guessed states of the rows from FGuessedFirst during a paint; empty otherwise.
    std::vector<TRowAttributeData> FGuessedStates;
    int FGuessedFirst = 0;
    QTimer FStateTimer;

    // The margins and the off-screen pieces they are drawn from.
    TEditorMarginPainter FMargins;
};

// Cuts text into words, numbers, runs of wide characters, tabs and single symbols, without
// a fountain: no reserved words, comments, strings or brackets, and no colours.
class TTokenParser : public TFountainParser
{
public:
    explicit TTokenParser(TFountain* Fountain = nullptr);
    TFountainColor* TokenToFountainColor() override { return nullptr; }
};
