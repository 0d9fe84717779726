/*
 * Implements a text editor widget on a scroll area: it keeps a caret, a selection and a scroll
 * origin over a row list that several editors can share. Changes to helper objects arrive in
 * ViewChanged and text changes in DoChange; both re-measure, reset the scroll ranges and repaint.
 * Geometry flows one way: InitFontMetrics sets cell size, bar sizes and page size,
 * UpdateScrollInfo derives limits from them, and painting, hit testing and caret placement read
 * the results. Caret moves go through SetRow and SetCol, which let AdjustCol find a legal column
 * before UpdateCaret scrolls and shows the caret. Nested counters keep the caret hidden while
 * pixels move.
 */
#include "editor/heditor.h"

#include "editor/heresources.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPixmap>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {
// Asks for the button state at this moment instead of reading it from an event, so AdjustCol can
// tell a mouse move of the caret from a keyboard one without being passed an event.
bool LeftButtonDown()
{
    return QGuiApplication::mouseButtons() & Qt::LeftButton;
}
} // namespace

// Creation order matters here. The row list comes first because FSel and NewLines take a raw
// pointer to it, and the caret must exist before its FreeCaret default is saved. CreateHandle is
// last: until it sets FHandleCreated, ViewChanged, the metrics and the scrolling methods return
// early, so helper objects can report changes during construction without touching members that
// are not there yet.
TEditor::TEditor(QWidget* Parent)
    : QAbstractScrollArea(Parent)
    , FSel(nullptr)
    , FSystemCaret([this](const QRect& r) { viewport()->update(r); })
{
    resize(185, 89);
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    viewport()->setCursor(Qt::IBeamCursor);
    // With this attribute Qt does not clear the background before a paint event, so the painting
    // code has to fill every pixel of the area it is asked to update.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setMouseTracking(true);
    // The viewport passes the focus on to the editor, which takes the composed text.
    setAttribute(Qt::WA_InputMethodEnabled);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    FDelimiters = DefaultDelimiters();
    FList = NewList();
    FList->AddClient(this);
    FSel.SetList(FList.get());
    FLines = NewLines();
    FScreen = NewScreen();
    FView = NewView();
    FFont = QFont(QStringLiteral("FixedSys"));
    FFont.setPointSize(10);
    FMBCSFont = QFont(QStringLiteral("ＭＳ ゴシック"));
    FMBCSFont.setPointSize(10);
    FCaret = NewCaret();
    FMarks = NewMarks();
    FMargin = NewMargin();
    FImagebar = NewImagebar();
    FLeftbar = NewLeftbar();
    FRuler = NewRuler();
    CreateMarginBitmaps();
    FSpeed = NewSpeed();
    // These two defaults are what StartSelection and ChangedSelectModeAltKey go back to after the
    // Alt key has switched the mode for a while.
    DefaultSelectMode = FSel.Mode;
    DefaultCaretFreeCaret = FCaret->FreeCaret;
    // A zero-interval single shot runs once control is back in the event loop, so several starts
    // within one event lead to a single CatchUpRowStates call.
    FStateTimer.setSingleShot(true);
    FStateTimer.setInterval(0);
    connect(&FStateTimer, &QTimer::timeout, this, [this] { CatchUpRowStates(); });

    // Only moves made by the user get past the FSettingBars test; values the editor writes into
    // the bar itself are ignored, otherwise each scroll would start another one. The clamp keeps
    // the new top row within 0 and FVScrollMax. With LockScroll set, the caret row moves by the
    // same delta and so keeps its place on screen.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (FSettingBars)
            return;
        const int delta = std::clamp(v - FTopRow, -FTopRow, FVScrollMax - FTopRow);
        if (delta == 0)
            return;
        SetTopRow(FTopRow + delta);
        if (FCaret->LockScroll)
            SetRow(FRow + delta);
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (FSettingBars)
            return;
        const int delta = std::clamp(v - FTopCol, -FTopCol, FColCount / 2 + FHScrollMax - FTopCol);
        if (delta != 0)
            SetTopCol(FTopCol + delta);
    });
    CreateHandle();
}

// FDestroying is raised first because ViewChanged and the tail of SetFountain check it and then
// leave the half-destroyed members alone. SetFountain(nullptr) takes this editor out of the
// fountain's notification list, which would otherwise keep calling a dead object. The list may
// live on in another editor, so the client entry has to be removed before the shared pointer is
// dropped.
TEditor::~TEditor()
{
    FDestroying = true;
    // An override cursor belongs to the whole application, so one left over from a drag would
    // outlast this widget.
    if (FDragOverrideCursor)
        QApplication::restoreOverrideCursor();
    SetFountain(nullptr);
    FScreen.reset();
    FView.reset();
    FList->RemoveClient(this);
    FList.reset();
    FLines.reset();
    FreeMarginBitmaps();
}

// Also called again by SetBorderStyle, since a new frame changes the room left for rows and
// columns. The flag has to be set before the calls below it, because InitFontMetrics and
// UpdateScrollInfo do nothing without it.
void TEditor::CreateHandle()
{
    FHandleCreated = true;
    InitFontMetrics();
    UpdateScrollInfo();
    PaintLeftbarEdge();
    InitRuler();
    PaintOrigin();
}

// Tells whether the editor is set up and not being torn down. It says nothing about the widget
// being visible on screen.
bool TEditor::Showing() const
{
    return FHandleCreated && !FDestroying;
}

// --- factories ---

std::unique_ptr<TEditorCaret> TEditor::NewCaret()
{
    auto c = std::make_unique<TEditorCaret>();
    c->OnChange = [this](TEditorObject* s) { ViewChanged(s); };
    return c;
}

std::unique_ptr<TEditorImagebar> TEditor::NewImagebar()
{
    auto c = std::make_unique<TEditorImagebar>();
    c->OnChange = [this](TEditorObject* s) { ViewChanged(s); };
    return c;
}

std::unique_ptr<TEditorLeftbar> TEditor::NewLeftbar()
{
    auto c = std::make_unique<TEditorLeftbar>();
    c->OnChange = [this](TEditorObject* s) { ViewChanged(s); };
    return c;
}

std::unique_ptr<TEditorMarks> TEditor::NewMarks()
{
    auto c = std::make_unique<TEditorMarks>();
    c->OnChange = [this](TEditorObject* s) { ViewChanged(s); };
    return c;
}

std::unique_ptr<TEditorMargin> TEditor::NewMargin()
{
    auto c = std::make_unique<TEditorMargin>();
    c->OnChange = [this](TEditorObject* s) { ViewChanged(s); };
    return c;
}

std::unique_ptr<TEditorRuler> TEditor::NewRuler()
{
    auto c = std::make_unique<TEditorRuler>();
    c->OnChange = [this](TEditorObject* s) { ViewChanged(s); };
    return c;
}

std::unique_ptr<TEditorSpeed> TEditor::NewSpeed()
{
    return std::make_unique<TEditorSpeed>();
}

std::unique_ptr<TEditorScreen> TEditor::NewScreen()
{
    return std::make_unique<TEditorScreen>(this);
}

std::shared_ptr<TEditorScreenStrings> TEditor::NewList()
{
    return std::make_shared<TEditorScreenStrings>();
}

// The strings object gets a raw pointer to the current list, so NewList must have run before it,
// and ExchangeList has to point it at the new list after a swap.
std::unique_ptr<TEditorStrings> TEditor::NewLines()
{
    return std::make_unique<TEditorStrings>(this, FList.get());
}

std::unique_ptr<TEditorViewInfo> TEditor::NewView()
{
    auto v = std::make_unique<TEditorViewInfo>(this);
    v->OnChange = [this](TEditorObject* s) { ViewChanged(s); };
    return v;
}

// A fountain set from outside wins; without one the view's own fountain is used, so callers need
// no null check on FFountain.
TFountain* TEditor::GetActiveFountain() const
{
    return FFountain ? FFountain : FView->EditorFountain();
}

TCharSet TEditor::DefaultDelimiters() const
{
    return EditorDefaultDelimiters();
}

// --- notifications ---

void TEditor::DoCaretMoved()
{
    if (OnCaretMoved)
        OnCaretMoved(this);
}

void TEditor::DoDrawLine(const QRect& ARect, int X, int Y, const QString& LineStr, int Index, bool IsSelected)
{
    if (OnDrawLine)
        OnDrawLine(this, LineStr, X, Y, Index, ARect, IsSelected);
}

void TEditor::DoSelectionChange(bool IsSelected)
{
    if (OnSelectionChange)
        OnSelectionChange(this, IsSelected);
}

void TEditor::DoSelectionModeChange()
{
    if (OnSelectionModeChange)
        OnSelectionModeChange(this);
}

void TEditor::DoTopColChange()
{
    if (OnTopColChange)
        OnTopColChange(this);
}

void TEditor::DoTopRowChange()
{
    if (OnTopRowChange)
        OnTopRowChange(this);
}

// Common change handler for the helper objects, the view and the fountain. The steps that must
// happen even before the handle exists come first: copying the underline flag into the margin and
// resetting row states when the colouring rules changed. Everything after the FHandleCreated test
// concerns pixels. Metrics come before the repaint because bar widths and row height may differ
// now.
void TEditor::ViewChanged(TEditorObject* Sender)
{
    if (FDestroying)
        return;
    if (Sender == FMarks.get())
        FMargin->Underline = FMarks->Underline()->Visible() ? 1 : 0;
    else if (Sender == FView.get() || dynamic_cast<TFountain*>(Sender))
        FList->InitRowStates();
    if (!FHandleCreated)
        return;
    InitFontMetrics();
    UpdateScrollInfo();
    if (Sender == FLeftbar.get()) {
        PaintLeftbarEdge();
        PaintOrigin();
    } else if (Sender == FMargin.get() || Sender == FRuler.get()) {
        InitRuler();
        PaintOrigin();
    } else if (Sender == FImagebar.get()) {
        PaintOrigin();
    }
    viewport()->update();
    // A change to the caret object also empties the undo history and rebuilds the caret shape.
    // Other senders leave the shape alone and only need the caret scrolled into view and placed
    // again, since the margins or the cell size may have moved it.
    if (Sender == FCaret.get()) {
        FList->UndoObj()->Clear();
        UpdateCaret();
    } else {
        ScrollCaret();
        SetCaretPosition();
    }
}

// Called when the shared text has changed. The short-circuit test means the line number column is
// only re-measured while numbers are shown; if it has to be resized, the old width must be saved
// first because ScrollLeftbar shifts the text from the old edge to the new one, and the column
// count follows from that new edge. The modified flag and OnChange depend on NeedUpdate, so a pure
// redraw does not mark the text as modified.
void TEditor::DoChange()
{
    FScreen->UpdateScreen(FList->DrawInfo());
    if (FLeftbar->Visible() && FLeftbar->ShowNumber() && UpdateLeftbarColumn()) {
        const int old = FLeftbarWidth;
        UpdateLeftbarWidth();
        PaintOrigin();
        ScrollLeftbar(old, FLeftbarWidth);
        UpdateColCount();
    }
    UpdateScrollInfo();
    if (FList->DrawInfo().NeedUpdate) {
        FModified = true;
        if (OnChange)
            OnChange(this);
    }
}

// Accepts one row more than FRowCount, because that count holds whole rows and a cut-off one may
// show below them. The rectangle is only the font height tall and starts at the text; RepaintRows
// is the one to use when the bars or the spacing below the text must be redrawn too.
void TEditor::InvalidateRow(int Row)
{
    if (!FHandleCreated || Row < FTopRow || Row > FTopRow + FRowCount)
        return;
    const int top = TopMargin() + (Row - FTopRow) * RowHeight();
    viewport()->update(QRect(LeftMargin(), top, viewport()->width(), FFontHeight));
}

void TEditor::RefreshClient()
{
    InitFontMetrics();
    UpdateScrollInfo();
    viewport()->update();
}

// Calls may nest. Only the outermost pair hides the caret and suspends the underline, and
// EndLinesUpdate releases them in the reverse order; a surplus end call is ignored instead of
// driving the counter below zero.
void TEditor::BeginLinesUpdate()
{
    if (FLinesUpdateCount++ == 0) {
        CaretBeginUpdate();
        BeginUnderlineUpdate();
    }
}

void TEditor::EndLinesUpdate()
{
    if (FLinesUpdateCount > 0 && --FLinesUpdateCount == 0) {
        EndUnderlineUpdate();
        CaretEndUpdate();
    }
}

// Number of rows that would fill the primary screen, with 1024 pixels assumed if there is no
// screen. Both max calls matter: one avoids a division by zero before the font is measured, the
// other makes the result at least 1.
int TEditor::ScreenRows() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int height = screen ? screen->size().height() : 1024;
    return std::max(1, height / std::max(1, RowHeight()));
}

// --- properties ---

void TEditor::SetView(const TEditorViewInfo& Value)
{
    FView->Assign(Value);
    ScrollCaret();
    SetCaretPosition();
}

void TEditor::SetLines(const QStringList& Value)
{
    FLines->Assign(Value);
    FList->RefreshClients();
}

void TEditor::SetBorderStyle(TBorderStyle Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    setFrameStyle(Value == bsSingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
    CreateHandle();
}

void TEditor::SetColor(const QColor& Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    InitRuler();
    PaintOrigin();
    viewport()->update();
}

void TEditor::SetEditorFont(const QFont& Value)
{
    FFont = Value;
    // Columns of the old font mean other pixels in the new one: a view scrolled sideways
    // starts again at the left edge.
    if (FHandleCreated && FLeftScrollWidth > 0)
        SetCol(0);
    FontChanged();
}

void TEditor::SetFontColor(const QColor& Value)
{
    FFontColor = Value;
    InitRuler();
    PaintLeftbarEdge();
    PaintOrigin();
    viewport()->update();
}

// The editor stores the pointer without owning it and never deletes a fountain here. One method
// value serves both Remove and Add, and it is removed from the old fountain before the pointer is
// overwritten. New colouring rules make all parsed row states stale, hence InitRowStates.
void TEditor::SetFountain(TFountain* Value)
{
    if (FFountain == Value)
        return;
    const TNotifyMethod method = NotifyMethod<TEditor>(this, &TEditor::ViewChanged);
    if (FFountain)
        FFountain->NotifyEventList()->Remove(method);
    FFountain = Value;
    if (FFountain)
        FFountain->NotifyEventList()->Add(method);
    if (FDestroying)
        return;
    FList->InitRowStates();
    viewport()->update();
}

// The old selection is cleared before the style changes because CleanSelection looks at FHitStyle:
// for hsCaret it must turn the hit-wide caret back into the normal one.
void TEditor::SetHitStyle(TEditorHitStyle Value)
{
    if (FHitStyle == Value)
        return;
    if (SelectedData())
        CleanSelection();
    FHitStyle = Value;
}

void TEditor::SetHitText(const QString& Value)
{
    if (FHitText == Value)
        return;
    FHitText = Value;
    viewport()->update();
}

void TEditor::SetMBCSFont(const QFont& Value)
{
    FMBCSFont = Value;
    InitFontMetrics();
    UpdateScrollInfo();
    if (FUseMBCSFont)
        viewport()->update();
}

void TEditor::SetUseMBCSFont(bool Value)
{
    if (FUseMBCSFont == Value)
        return;
    FUseMBCSFont = Value;
    InitFontMetrics();
    UpdateScrollInfo();
    viewport()->update();
}

// Ignored while selected text is being dragged, so the state the drag started with holds until it
// ends.
void TEditor::SetReadOnly(bool Value)
{
    if (FSelDragState == sdDragging)
        return;
    FReadOnly = Value;
    if (Value && SelectedData())
        viewport()->setCursor(Qt::ArrowCursor);
}

QStringList TEditor::ReserveWordList() const
{
    return FView->EditorFountain()->ReserveWordList();
}

void TEditor::SetReserveWordList(const QStringList& Value)
{
    if (FView->EditorFountain()->ReserveWordList() == Value)
        return;
    FView->EditorFountain()->SetReserveWordList(Value);
    FList->InitRowStates();
    viewport()->update();
}

void TEditor::SetScrollBars(TScrollStyle Value)
{
    if (FScrollBars == Value)
        return;
    FScrollBars = Value;
    ApplyScrollBars();
    InitFontMetrics();
    UpdateScrollInfo();
}

void TEditor::ApplyScrollBars()
{
    const bool v = FScrollBars == ssVertical || FScrollBars == ssBoth;
    const bool h = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

int TEditor::UndoListMax() const
{
    return FList->UndoObj()->ListMax();
}

void TEditor::SetUndoListMax(int Value)
{
    FList->UndoObj()->SetListMax(Value);
}

void TEditor::SetOverWrite(bool Value)
{
    if (FOverWrite == Value)
        return;
    FOverWrite = Value;
    UpdateCaret();
}

// Distance between the tops of two rows: text height, one pixel if the underline is visible, and
// the line spacing. A 16 pixel font with underline and a spacing of 2 gives 19. All row-to-pixel
// conversions must use this and not FFontHeight.
int TEditor::RowHeight() const
{
    return FFontHeight + (FMarks->Underline()->Visible() ? 1 : 0) + FMargin->Line();
}

// The state is stored even when AutoCursor is off; only the visible cursor is left alone then. The
// two dragging states replace the application's override cursor, which in Qt has an effect only if
// one was set beforehand, while the others set the cursor of the viewport alone.
void TEditor::SetCursorState(TEditorMouseCursorState Value)
{
    if (FCursorState == Value)
        return;
    FCursorState = Value;
    if (!FCaret->AutoCursor)
        return;
    auto shape = [](TCursor c) {
        auto own = [](const TEditorCursorShape& s) {
            return QCursor(QPixmap::fromImage(s.Image), s.HotSpot.x(), s.HotSpot.y());
        };
        switch (c) {
        case crIBeam:
            return QCursor(Qt::IBeamCursor);
        case crDrag:
            return QCursor(Qt::DragMoveCursor);
        case crDragSelCopy:
            return own(DragSelCopyCursor());
        case crRightArrow:
            return own(RightArrowCursor());
        default:
            return QCursor(Qt::ArrowCursor);
        }
    };
    const TEditorCursors* c = FCaret->Cursors();
    switch (Value) {
    case mcClient:
        viewport()->setCursor(shape(c->DefaultCursor));
        break;
    case mcLeftMargin:
        viewport()->setCursor(shape(c->LeftMarginCursor));
        break;
    case mcTopMargin:
        viewport()->setCursor(shape(c->TopMarginCursor));
        break;
    case mcInSel:
        viewport()->setCursor(shape(c->InSelCursor));
        break;
    case mcDragging:
        QApplication::changeOverrideCursor(shape(c->DragSelCursor));
        break;
    case mcDraggingCopy:
        QApplication::changeOverrideCursor(shape(c->DragSelCopyCursor));
        break;
    }
}

// Refused in the middle of a drag. An existing selection is kept and recomputed from the caret,
// because the same two end points cover different text in line mode and in box mode.
void TEditor::SetSelectionMode(TEditorSelectionMode Value)
{
    if (FSel.Mode == Value || FSelDragState == sdDragging)
        return;
    FSel.Mode = Value;
    if (SelectedData()) {
        if (Value == smBox)
            viewport()->setCursor(Qt::IBeamCursor);
        SelectionFromCaret();
        viewport()->update();
    }
    DoSelectionModeChange();
}

bool TEditor::UsesCjkFont() const
{
    return FRenderer.AmbiguousWide();
}

// --- rows and columns ---

QString TEditor::RowString(int Index) const
{
    return Index >= 0 && Index < FList->Count() ? FList->StringRef(Index) : QString();
}

// Any row outside the list reads as raEof, so callers may ask about the row at Count, where the
// caret can stand, without checking the range first.
TRowAttribute TEditor::RowAttribute(int Index) const
{
    return Index >= 0 && Index < FList->Count() ? FList->Rows(Index) : raEof;
}

// Yields one code character per screen column, not per text character. The caret code relies on
// three of them: '4' is the first cell of a wide character, '5' its second cell, and '3' a cell
// inside a tab. Rows outside the list give an empty array.
QByteArray TEditor::ColumnCodes(int Row) const
{
    if (Row < 0 || Row >= FList->Count())
        return {};
    return ColumnCodeString(FList->StringRef(Row), Measure());
}

int TEditor::RowWidth(int Index) const
{
    if (Index < 0 || Index >= FList->Count())
        return 0;
    return ExpandTabLength(FList->StringRef(Index), Measure());
}

int TEditor::GetListBracket(int Index) const
{
    return FList->Brackets(Index);
}

TRowAttributeData TEditor::GetListData(int Index) const
{
    TRowAttributeData d = FList->RowData(Index);
    d.RowAttribute = FList->Rows(Index);
    d.PrevRowAttribute = FList->PrevRows(Index);
    return d;
}

QString TEditor::GetListDataString(int Index) const
{
    return FList->DataStrings(Index);
}

int TEditor::GetListElement(int Index) const
{
    return FList->Elements(Index);
}

TRowAttribute TEditor::GetListPrevRow(int Index) const
{
    return FList->PrevRows(Index);
}

int TEditor::GetListPrevToken(int Index) const
{
    return FList->PrevTokens(Index);
}

int TEditor::GetListRemain(int Index) const
{
    return FList->Remains(Index);
}

TRowAttribute TEditor::GetListRow(int Index) const
{
    return RowAttribute(Index);
}

QString TEditor::GetListString(int Index) const
{
    return RowString(Index);
}

int TEditor::GetListToken(int Index) const
{
    return FList->Tokens(Index);
}

int TEditor::GetListWrappedByte(int Index) const
{
    return FList->WrappedBytes(Index);
}

TRowMarks TEditor::GetListRowMarks(int Index) const
{
    return Index >= 0 && Index < FList->Count() ? FList->RowMarks(Index) : TRowMarks(0);
}

void TEditor::SetListRowMarks(int Index, TRowMarks Value)
{
    FList->ChangeRowMarks(Index, Value);
}

// A mark colours the whole row, not only its image bar cell: the full width of
// the row is repainted in every editor that shows it, so a blinking caret never paints the
// new background as a strip of its own.
void TEditor::RowMarksChanged(int Row)
{
    RepaintRows(Row, Row);
}

// --- geometry ---

int TEditor::LeftMargin() const
{
    return FMargin->Left() + (FImagebar->Visible() ? FImagebarWidth : 0) +
           (FLeftbar->Visible() ? FLeftbarWidth : 0);
}

int TEditor::TopMargin() const
{
    return FMargin->Top() + (FRuler->Visible() ? FRulerHeight : 0);
}

// Turns a viewport point into a row and column. With Split the point snaps to the nearest border
// between cells, otherwise to the cell it lies in: for a left margin of 50 and 8 pixel cells, x =
// 72 gives (72 + 4 - 50 - 1) / 8 = 3 with Split and 22 / 8 = 2 without. The column is never
// negative, but the row is not clamped and may lie outside the text.
void TEditor::PosToRowCol(int XPos, int YPos, int& ARow, int& ACol, bool Split) const
{
    const int L = LeftMargin();
    // Integer division rounds toward zero, so points left of the text are shifted by a cell less
    // one pixel to round down instead. One pixel left of the margin then gives -8 / 8 = -1, the
    // column before FTopCol, when Split is off.
    if (XPos < L)
        XPos -= FFontWidth - 1;
    if (Split)
        ACol = std::max(0, (XPos + FFontWidth / 2 - L - 1) / FFontWidth + FTopCol);
    else
        ACol = std::max(0, (XPos - L) / FFontWidth + FTopCol);
    ARow = (YPos - TopMargin()) / RowHeight() + FTopRow;
}

// The steps depend on each other: the renderer supplies the cell size, that sizes the ruler, left
// bar and image bar, and only then do TopMargin and LeftMargin give the right room for FRowCount
// and FColCount. Callers follow up with UpdateScrollInfo, because the scroll limits are built on
// these two counts.
void TEditor::InitFontMetrics()
{
    if (!FHandleCreated)
        return;
    FRenderer.SetFonts(FFont, FMBCSFont, FUseMBCSFont, FMargin->Character());
    FFontHeight = FRenderer.FontHeight();
    FFontWidth = FRenderer.ColWidth();
    FLeftScrollWidth = FTopCol * FFontWidth;
    if (FRuler->Visible())
        UpdateRulerHeight();
    if (FLeftbar->Visible()) {
        UpdateLeftbarColumn();
        UpdateLeftbarWidth();
    }
    UpdateImagebarWidth();
    // Whole rows of the control's outer height, less a few pixels for its frame, so that the
    // last row counted never touches the bottom edge.
    const bool hbar = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    const int hbarHeight = hbar ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
    // A height of 89 with a top margin of 2 and rows of 18 pixels gives (89 - 2 - 5) / 18 = 4
    // rows; a 17 pixel scroll bar takes that down to 3. The minimum of 1 keeps page steps and
    // scroll limits usable in a tiny window.
    FRowCount = std::max(1, (height() - TopMargin() - 5 - hbarHeight) / RowHeight());
    UpdateColCount();
}

void TEditor::UpdateColCount()
{
    if (!FHandleCreated)
        return;
    // Half a cell is held back at the right edge. In a 660 pixel viewport with a left margin of 50
    // and 8 pixel cells, (660 - 50 - 4) / 8 gives 75 columns.
    FColCount = std::max(0, (viewport()->width() - LeftMargin() - FFontWidth / 2) / FFontWidth);
}

void TEditor::FontChanged()
{
    InitFontMetrics();
    UpdateScrollInfo();
    InitRuler();
    PaintOrigin();
    viewport()->update();
    UpdateCaret();
}

// --- scrolling ---

void TEditor::UpdateScrollInfo()
{
    if (!FHandleCreated)
        return;
    // For 100 rows and a page of 20 this is 119, and the bar's maximum below becomes 119 - 20 + 1
    // = 100. The last row can thus be scrolled to the top and even just out of view.
    FVScrollMax = std::max(0, FList->Count() + FRowCount - 1);
    FTopRow = std::min(FTopRow, FVScrollMax);
    FHScrollMax = WordWrap() ? WrapOption()->WrapByte() : MaxColumns;
    // The view may run half a page past the last column: with 80 visible columns and a limit of
    // 1000, FTopCol stops at 960.
    FTopCol = std::max(0, std::min(FTopCol, FHScrollMax - FColCount / 2));
    FLeftScrollWidth = FTopCol * FFontWidth;
    // Setting the range or the value makes a bar emit valueChanged, and the flag stops the
    // connected handlers from treating that as scrolling by the user.
    FSettingBars = true;
    const auto reset = qScopeGuard([this] { FSettingBars = false; });
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
        // The bar's maximum is the last top row: the range's end less the page plus one.
        verticalScrollBar()->setRange(0, std::max(FRowCount, FVScrollMax) - FRowCount + 1);
        verticalScrollBar()->setPageStep(FRowCount);
        verticalScrollBar()->setValue(FTopRow);
    }
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
        horizontalScrollBar()->setRange(0, std::max(0, FColCount / 2 + FHScrollMax - FColCount + 1));
        horizontalScrollBar()->setPageStep(std::max(1, FColCount));
        horizontalScrollBar()->setValue(FTopCol);
    }
}

// Hides the caret and suspends the underline before the picture moves, since their pixels would
// otherwise be carried along with the text. The scope guard restores both on every way out.
void TEditor::SetTopRow(int Value)
{
    if (!FHandleCreated)
        return;
    CaretBeginUpdate();
    BeginUnderlineUpdate();
    const auto done = qScopeGuard([this] {
        EndUnderlineUpdate();
        CaretEndUpdate();
    });
    SetTopRowValue(Value);
}

void TEditor::SetTopRowValue(int Value)
{
    // The difference is old minus new, so it has the sign of the pixel movement: going from top
    // row 10 to 13 gives -3 and the text moves up three rows. It is limited to one row more than a
    // page, as a longer jump leaves nothing on screen worth moving. An unchanged top row returns
    // before the event is raised.
    const int v = std::clamp(Value, 0, FList->Count());
    int d = FTopRow - v;
    FTopRow = v;
    d = std::clamp(d, -(FRowCount + 1), FRowCount + 1);
    if (d * RowHeight() == 0)
        return;
    const QRect clip(0, TopMargin(), viewport()->width(), viewport()->height() - TopMargin());
    ScrollClient(0, d * RowHeight(), nullptr, clip);
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
        FSettingBars = true;
        verticalScrollBar()->setValue(FTopRow);
        FSettingBars = false;
    }
    DoTopRowChange();
}

// The ruler mark is erased while FTopCol still has the value it was drawn with. The clip rectangle
// starts at the left margin, so the bars stay put while the text and the ruler above it shift.
void TEditor::SetTopCol(int Value)
{
    if (!FHandleCreated)
        return;
    if (FRuler->Visible())
        EraseRulerMark(FCol);
    CaretBeginUpdate();
    const auto done = qScopeGuard([this] { CaretEndUpdate(); });
    const int v = std::clamp(Value, 0, std::max(0, FHScrollMax - FColCount / 2));
    const int d = FTopCol - v;
    FTopCol = v;
    if (d * FFontWidth == 0)
        return;
    const int L = LeftMargin();
    ScrollClient(d * FFontWidth, 0, nullptr, QRect(L, 0, viewport()->width() - L, viewport()->height()));
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
        FSettingBars = true;
        horizontalScrollBar()->setValue(FTopCol);
        FSettingBars = false;
    }
    DoTopColChange();
}

void TEditor::ScrollClient(int DX, int DY, const QRect* ScrollRect, const QRect& ClipRect)
{
    if (!FHandleCreated)
        return;
    BeginUnderlineUpdate();
    const auto done = qScopeGuard([this] { EndUnderlineUpdate(); });
    // Keeps the pixel offset in step with FTopCol: moving from column 0 to 10 with 8 pixel cells
    // passes DX = -80 and leaves 80 here. Callers must therefore pass the movement of the picture,
    // not of the view.
    FLeftScrollWidth -= DX;
    viewport()->scroll(DX, DY, ScrollRect ? ScrollRect->intersected(ClipRect) : ClipRect);
    if (FRuler->Visible() && DX != 0)
        viewport()->update(QRect(LeftMargin(), 0, viewport()->width(), FRulerHeight));
}

// Moves view and caret together. The caret gets the distance the view really covered, not Delta:
// from top row 5 a Delta of -20 stops at 0, and a caret on row 12 goes to 7. Paging up when
// already at the top sends the caret to the first row, and paging down stops once the end row is
// at the top.
void TEditor::ScrollPage(int Delta)
{
    if (FTopRow == 0 && Delta < 0) {
        SetRow(0);
        return;
    }
    if ((FTopRow >= FList->Count() || FList->Rows(FTopRow) == raEof) && Delta > 0)
        return;
    CaretBeginUpdate();
    const auto done = qScopeGuard([this] { CaretEndUpdate(); });
    const int old = FTopRow;
    SetTopRow(std::max(0, std::min(FTopRow + Delta, FList->Count())));
    SetRow(FRow + FTopRow - old);
}

// Shifts the picture from FromRow downward while FTopRow stays as it is; a positive Delta moves
// rows down. The start row is brought into the visible range first. The strip left of the text is
// not touched, so the image bar needs ScrollImagebarRows with the same arguments.
void TEditor::ScrollTextRows(int FromRow, int Delta)
{
    if (!FHandleCreated)
        return;
    const int first = std::min(std::max(FTopRow, FromRow), FTopRow + FRowCount);
    const int d = std::clamp(Delta, -(FRowCount + 1), FRowCount + 1);
    const int top = TopMargin() + (first - FTopRow) * RowHeight();
    const int L = LeftMargin();
    CaretBeginUpdate();
    BeginUnderlineUpdate();
    const auto done = qScopeGuard([this] {
        EndUnderlineUpdate();
        CaretEndUpdate();
    });
    viewport()->scroll(0, d * RowHeight(),
                       QRect(L, top, viewport()->width() - L, viewport()->height() - top));
}

void TEditor::ScrollImagebarRows(int FromRow, int Delta)
{
    if (!FHandleCreated)
        return;
    const int first = std::min(std::max(FTopRow, FromRow), FTopRow + FRowCount);
    const int d = std::clamp(Delta, -(FRowCount + 1), FRowCount + 1);
    const int top = TopMargin() + (first - FTopRow) * RowHeight();
    viewport()->scroll(0, d * RowHeight(), QRect(0, top, FImagebarWidth, viewport()->height() - top));
}

// Takes the two rows in either order, cuts them to the visible range, including the cut-off row at
// the bottom, and repaints from x = 0 so that the bars are covered as well.
void TEditor::RepaintRows(int Row1, int Row2)
{
    if (!FHandleCreated)
        return;
    const int a = std::max(std::min(Row1, Row2), FTopRow);
    const int b = std::min(std::max(Row1, Row2), FTopRow + FRowCount);
    if (b < a)
        return;
    const int T = TopMargin();
    viewport()->update(
        QRect(0, T + (a - FTopRow) * RowHeight(), viewport()->width(), (b - a) * RowHeight() + RowHeight()));
}

void TEditor::RepaintTextArea()
{
    const int T = TopMargin();
    viewport()->update(QRect(0, T, viewport()->width(), viewport()->height() - T));
}

// --- caret ---

void TEditor::SetRow(int Value)
{
    const int n = FList->Count();
    if (Value == FRow && FRow != n)
        return;
    BeginUnderlineUpdate();
    const auto done = qScopeGuard([this] { EndUnderlineUpdate(); });
    int v = std::clamp(Value, 0, n);
    // The place after the last row is allowed only if that row is not the end row. With ten rows,
    // the last being raEof, SetRow(10) ends on row 9.
    if (v == n && n > 0 && FList->Rows(n - 1) == raEof)
        --v;
    FRow = v;
    const int oldCol = FCol;
    AdjustCol(true, -1);
    if (FRuler->Visible() && FCol != oldCol) {
        EraseRulerMark(oldCol);
        PaintRulerMark(FCol);
    }
}

// The direction of travel tells AdjustCol which way to leave a forbidden cell. With a wide
// character in columns 4 and 5, SetCol(5) coming from 4 ends on 6, and coming from 6 it ends on 4,
// so the caret can cross the character both ways.
void TEditor::SetCol(int Value)
{
    const int v = std::clamp(Value, 0, MaxColumns + 1);
    if (FRuler->Visible())
        EraseRulerMark(FCol);
    const int old = FCol;
    FCol = v;
    AdjustCol(false, v > old ? 1 : -1);
    if (FRuler->Visible())
        PaintRulerMark(FCol);
}

// Stores only the first column of a run of vertical moves. Later corrections in the same run must
// not replace it, or the caret would drift left over short rows.
void TEditor::RememberCol(bool KeepCol)
{
    if (KeepCol && !FColKeeping) {
        FColBuf = FCol;
        FColKeeping = true;
    }
}

// Moves FCol to a column the caret may stand on. KeepCol is set for row changes: the remembered
// column is tried again on each new row, so with KeepCaret a caret at 40 that drops to 10 on a
// short row returns to 40 on the next long one. A horizontal move forgets it. The checks run in
// this order because each may move the column into a case handled by a later one.
void TEditor::AdjustCol(bool KeepCol, int Direction)
{
    const QByteArray codes = ColumnCodes(FRow);
    const int n = int(codes.size());
    auto code = [&](int c) { return c >= 0 && c < n ? codes.at(c) : '0'; };
    if (!KeepCol)
        FColKeeping = false;
    else if (FColKeeping)
        FCol = FColBuf;
    if (!FCaret->FreeCaret && FCol > n) {
        if (FCaret->KeepCaret && KeepCol && !FColKeeping) {
            FColBuf = LeftButtonDown() ? n : FCol;
            FColKeeping = true;
        }
        // With FreeRow, a vertical move without the mouse button may leave the caret beyond the
        // end of the row; in all other cases it is pulled back to the end.
        if (!(FCaret->FreeRow && KeepCol && !LeftButtonDown()))
            FCol = n;
    }
    if (code(FCol) == '5') {
        RememberCol(KeepCol);
        FCol += Direction;
    }
    if (!FCaret->InTab && code(FCol) == '3') {
        RememberCol(KeepCol);
        while (code(FCol) == '3')
            FCol += Direction;
    }
    // A wrapped row has no place after its last character, as that position is the start of the
    // next row, so the caret backs up to n - 1. On other rows it may pass the text only up to the
    // wrap width: with a width of 80 and a text of 30 columns, column 95 becomes 79. The steps
    // that follow go left only, since going right would cross the limit again.
    if (WordWrap() && FCol >= n) {
        RememberCol(KeepCol);
        const int wrap = WrapOption()->WrapByte();
        if (RowAttribute(FRow) == raWrapped && FRow < FList->Count())
            FCol = std::max(0, n - 1);
        else if (FCol >= wrap)
            FCol = std::max(n, wrap - 1);
        if (code(FCol) == '5')
            --FCol;
        if (!FCaret->InTab)
            while (code(FCol) == '3')
                --FCol;
    }
    // The caret may pass MaxColumns only if a wide character starts in the last column, because
    // its second cell is no place to stop.
    if (FCol > MaxColumns && code(MaxColumns - 1) != '4')
        FCol = MaxColumns;
    FCol = std::max(0, FCol);
    if (!FCaretNoMove)
        UpdateCaret();
}

// Moves row and column as one step. FCaretNoMove holds back the caret updates inside SetRow and
// SetCol, so the view scrolls once to the final position and not to a passing one on the way.
void TEditor::SetRowCol(int ARow, int ACol)
{
    if (ARow == FRow && ACol == FCol)
        return;
    FCaretNoMove = true;
    const auto done = qScopeGuard([this] {
        FCaretNoMove = false;
        UpdateCaret();
    });
    SetRow(ARow);
    const QByteArray codes = ColumnCodes(FRow);
    auto code = [&](int c) { return c >= 0 && c < codes.size() ? codes.at(c) : '0'; };
    // The target is snapped to the left here, since SetCol would push it right when coming from a
    // smaller column. Going from column 0 to 5, the second cell of a wide character at 4, must end
    // on 4 and not on 6.
    if (code(ACol) == '5')
        --ACol;
    if (!FCaret->InTab)
        while (ACol > 0 && code(ACol) == '3')
            --ACol;
    SetCol(ACol);
}

// The origin is set explicitly because SetRowCol returns at once if the caret is already at the
// start, and scrolling to the caret works only while the editor has the focus.
void TEditor::ShowStart()
{
    SetRowCol(0, 0);
    SetTopRow(0);
    SetTopCol(0);
}

// Index counts text positions from the start of StartRow, while the caret needs a screen column,
// so the part of the row before the target is measured with its tabs expanded. With tab stops
// every 4 columns, character index 2 in a row made of a tab and "ab" becomes column 5. A position
// past the text puts the caret after the last row.
void TEditor::MoveCaretToIndex(int StartRow, int Index)
{
    const TRowPosition p = AdvancePosition(*FList, {StartRow, 0}, Index);
    if (p.Row >= FList->Count()) {
        SetRow(FList->Count());
        SetCol(0);
        return;
    }
    SetRow(p.Row);
    const QString& s = FList->StringRef(p.Row);
    SetCol(std::min(ExpandTabLength(QStringView(s).left(p.CharIndex), Measure()), RowWidth(p.Row)));
}

// Counts characters from the start of StartRow to a screen position. A raCrlf row adds 2 for its
// line break, a raEof row adds 1 and a wrapped row nothing, as its text simply goes on. With "abc"
// ended by a line break and then "de", row 1 column 1 gives 3 + 2 + 1 = 6.
int TEditor::RowColToOffset(int StartRow, int ARow, int ACol) const
{
    if (ARow < StartRow)
        return 0;
    int offset = 0;
    for (int r = StartRow; r < ARow && r < FList->Count(); ++r) {
        const int len = int(FList->StringRef(r).size());
        offset += len + (FList->Rows(r) == raCrlf ? 2 : FList->Rows(r) == raEof ? 1 : 0);
    }
    if (ARow < FList->Count()) {
        const QByteArray codes = ColumnCodes(ARow);
        offset += ColumnToCharIndex(codes, ACol, int(FList->StringRef(ARow).size()));
    }
    return offset;
}

int TEditor::CaretCharIndex() const
{
    if (FRow >= FList->Count())
        return 0;
    return ColumnToCharIndex(ColumnCodes(FRow), FCol, int(FList->StringRef(FRow).size()));
}

void TEditor::CaretPoint(int& X, int& Y) const
{
    X = (FCol - FTopCol) * FFontWidth + LeftMargin();
    Y = TopMargin() + (FRow - FTopRow) * RowHeight();
    if (FCaret->Style() == csBrief && !FOverWrite)
        Y += FFontHeight - 2;
}

// Builds the caret shape for the current mode: a 2 pixel bar when inserting, a block one cell wide
// when overwriting, and a 2 pixel high line for the brief style when inserting. Block and line
// double in width on a wide character. The caret ends up hidden, so a call to ShowEditorCaret has
// to follow.
void TEditor::InitCaret()
{
    if (!FHandleCreated || !hasFocus())
        return;
    const int w = std::max(1, FFontWidth - FMargin->Character());
    const QByteArray codes = ColumnCodes(FRow);
    const bool onWide = FCol >= 0 && FCol < codes.size() && codes.at(FCol) == '4';
    int width = 2;
    int height = FFontHeight;
    if (FOverWrite || FCaret->Style() == csBrief)
        width = onWide ? 2 * w : w;
    if (FCaret->Style() == csBrief && !FOverWrite)
        height = 2;
    HideEditorCaret();
    FSystemCaret.Create(width, height);
    FCaretShowing = false;
}

// Hides the caret until the matching CaretEndUpdate. Pairs may nest, and while the counter is
// above zero ShowEditorCaret does nothing, so inner code cannot bring the caret back too early.
void TEditor::CaretBeginUpdate()
{
    if (FCaretUpdateCount++ == 0)
        HideEditorCaret();
}

void TEditor::CaretEndUpdate()
{
    if (FCaretUpdateCount > 0)
        --FCaretUpdateCount;
    if (FCaretUpdateCount == 0)
        ShowEditorCaret();
}

void TEditor::HideEditorCaret()
{
    if (hasFocus() && FCaretShowing) {
        FSystemCaret.Hide();
        FCaretShowing = false;
    }
}

void TEditor::ShowEditorCaret()
{
    if (FCaretUpdateCount == 0 && hasFocus() && !FCaretShowing && !CaretOutOfView()) {
        FSystemCaret.Show();
        FCaretShowing = FSystemCaret.Showing();
    }
}

// Looser than the test in ScrollCaret: a caret in the cut-off row or column at the edge still
// counts as visible here, whereas ScrollCaret brings it fully into view.
bool TEditor::CaretOutOfView() const
{
    return FRow < FTopRow || FRow > FTopRow + FRowCount || FCol < FTopCol || FCol > FTopCol + FColCount;
}

void TEditor::SetCaretPosition()
{
    if (!FHandleCreated || !hasFocus())
        return;
    int x = 0, y = 0;
    CaretPoint(x, y);
    FSystemCaret.SetPos(x, y);
    if (CaretOutOfView())
        HideEditorCaret();
    // While a key repeats, the input method is not told about each step; the flag records that its
    // position is out of date, and UpdateImeWindow clears it.
    if (FKeyRepeat)
        FCompositionCanceled = true;
    else
        UpdateImeWindow();
    DoCaretMoved();
}

// Scrolls as little as possible vertically but by at least a quarter page sideways, so typing at
// the edge does not scroll on each character. With 80 columns from 0, a caret at column 80 moves
// the left edge to 20, and one at 200 moves it to 121. Does nothing without the focus.
void TEditor::ScrollCaret()
{
    if (!FHandleCreated || !hasFocus())
        return;
    if (FRow < FTopRow)
        SetTopRow(FRow);
    else if (FRow > FTopRow + FRowCount - 1)
        SetTopRow(FRow - FRowCount + 1);
    if (FCol < FTopCol)
        SetTopCol(std::max(0, std::min(FCol, FTopCol - FColCount / 4)));
    else if (FCol > FTopCol + FColCount - 1)
        SetTopCol(
            std::min(std::max(FCol - FColCount + 1, FTopCol + FColCount / 4), FHScrollMax - FColCount / 2));
}

// The order counts: the shape has to exist before it is placed, and scrolling changes the origin
// from which the position is computed.
void TEditor::UpdateCaret()
{
    InitCaret();
    ScrollCaret();
    SetCaretPosition();
    ShowEditorCaret();
}

// The system caret exists only while the editor has the focus: it is created here and destroyed in
// focusOutEvent.
void TEditor::focusInEvent(QFocusEvent* Event)
{
    QAbstractScrollArea::focusInEvent(Event);
    InitCaret();
    SetCaretPosition();
    ShowEditorCaret();
}

void TEditor::focusOutEvent(QFocusEvent* Event)
{
    QAbstractScrollArea::focusOutEvent(Event);
    // Losing the focus ends a drag the way losing the mouse capture would.
    if (FSelDragState != sdNone)
        CancelSelDrag();
    FSystemCaret.Destroy();
    FCaretShowing = false;
}

void TEditor::resizeEvent(QResizeEvent* Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    InitFontMetrics();
    UpdateScrollInfo();
    InitRuler();
    PaintOrigin();
    viewport()->update();
}

// The column count depends on the viewport's width, which also changes when a scroll bar comes or
// goes while the editor itself keeps its size.
bool TEditor::viewportEvent(QEvent* Event)
{
    if (Event->type() == QEvent::Resize) {
        const bool r = QAbstractScrollArea::viewportEvent(Event);
        InitFontMetrics();
        UpdateScrollInfo();
        return r;
    }
    return QAbstractScrollArea::viewportEvent(Event);
}

void TEditor::UpdateImeWindow()
{
    if (QInputMethod* im = QGuiApplication::inputMethod())
        im->update(Qt::ImCursorRectangle | Qt::ImFont);
    FCompositionCanceled = false;
    if (!FPreeditText.isEmpty())
        UpdatePreedit();
}

QVariant TEditor::inputMethodQuery(Qt::InputMethodQuery Query) const
{
    switch (Query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // In the editor's own coordinates: the viewport sits inside the frame.
        return QRect((FCol - FTopCol) * FFontWidth + LeftMargin(),
                     TopMargin() + (FRow - FTopRow) * RowHeight(), std::max(2, FFontWidth), FFontHeight)
            .translated(viewport()->geometry().topLeft());
    case Qt::ImFont:
        return FRenderer.Font();
    default:
        return QAbstractScrollArea::inputMethodQuery(Query);
    }
}

// Wrapping changes which rows exist, so it has to come before the row states are set up. The
// modified flag is cleared last, so that nothing reported by these steps makes freshly loaded text
// look edited.
void TEditor::Loaded()
{
    FLoading = false;
    if (WordWrap())
        FList->WrapAll();
    FList->InitRowStates();
    FModified = false;
}

// Marks a search hit in one of three ways. HitSelecting makes ActivateSelection choose
// sstHitSelected instead of sstSelected, which keeps ExtendSelection from changing the hit when
// the caret moves. FHitSelLength is stored last because CleanSelection, reached through
// SetSelLength, sets it to zero.
void TEditor::SetHitSelLength(int Value)
{
    switch (FHitStyle) {
    case hsSelect:
        SetSelLength(Value);
        break;
    case hsDraw: {
        FSel.HitSelecting = true;
        const auto done = qScopeGuard([this] { FSel.HitSelecting = false; });
        SetSelLength(Value);
        break;
    }
    case hsCaret:
        if (Value > 0) {
            {
                FSel.HitSelecting = true;
                const auto done = qScopeGuard([this] { FSel.HitSelecting = false; });
                SetSelLength(Value);
            }
            if (FHandleCreated && hasFocus()) {
                // SetRowCol may rebuild the normal caret, so the wide one is created after it. It
                // covers the hit on its first row only: columns 4 to 9 with 8 pixel cells give 40
                // pixels, and a hit that runs on to further rows reaches to the end of this one.
                SetRowCol(FSel.Draw.Sr, FSel.Draw.Sc);
                const int end = FSel.Draw.Sr == FSel.Draw.Er ? FSel.Draw.Ec : RowWidth(FSel.Draw.Sr);
                HideEditorCaret();
                FSystemCaret.Create(std::max(2, FFontWidth * (end - FSel.Draw.Sc)), FFontHeight);
                int x = 0, y = 0;
                CaretPoint(x, y);
                FSystemCaret.SetPos(x, y);
                ShowEditorCaret();
            }
        } else {
            SetSelLength(Value);
        }
        break;
    }
    FHitSelLength = Value;
}

void TEditor::SetImageDigits(const QList<QImage>& Value)
{
    FImageDigits = Value;
    if (FImagebar->Visible())
        viewport()->update();
}

void TEditor::SetImageMarks(const QList<QImage>& Value)
{
    FImageMarks = Value;
    if (FImagebar->Visible())
        viewport()->update();
}

// Finds the next or previous token start and changes ARow and ACol in place. The result is true if
// the position moved, so it is false at the end of the last row going forward and at the very
// start going back.
bool TEditor::NextTokenPos(int& ARow, int& ACol, int Direction) const
{
    if (ARow < 0 || ARow >= FList->Count())
        return false;
    const int row0 = ARow, col0 = ACol;
    // Token starts of a row in columns, symbols left out.
    auto starts = [this](int Row) {
        std::vector<int> cols;
        const QString text = ExpandTab(FList->StringRef(Row), Measure());
        // Maps each index of the expanded text to its screen column, with one extra entry for the
        // end, because the parser reports text indices while the caret works in columns.
        const std::vector<int> table = [&] {
            std::vector<int> t(size_t(text.size()) + 1, 0);
            int c = 0;
            for (qsizetype i = 0; i < text.size(); ++i) {
                t[size_t(i)] = c;
                const QChar ch = text.at(i);
                c += ch.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()
                         ? FRenderer.CellsAt(text, i - 1)
                     : ch.isLowSurrogate() ? 1
                                           : FRenderer.CellsAt(text, i);
            }
            t[size_t(text.size())] = c;
            return t;
        }();
        // Each row is parsed from fresh data, not from the state carried over from the row above.
        const std::unique_ptr<TFountainParser> parser = GetActiveFountain()->CreateParser();
        TRowAttributeData d;
        d.BracketIndex = -1;
        parser->NewData(text, d);
        while (parser->NextToken() != tkEnd) {
            if (parser->Token() != tkSymbol && parser->SourcePos() < text.size())
                cols.push_back(table[size_t(parser->SourcePos())]);
        }
        return cols;
    };
    if (Direction > 0) {
        if (ACol >= RowWidth(ARow)) {
            if (ARow + 1 >= FList->Count())
                return false;
            ++ARow;
            // Column -1 lets a token starting at column 0 of the new row pass the test for a start
            // greater than ACol.
            ACol = -1;
        }
        for (int c : starts(ARow))
            if (c > ACol) {
                ACol = c;
                return ARow != row0 || ACol != col0;
            }
        // No further token in this row. A wrapped row continues below, so the search goes to the
        // next row's start; any other row offers its own end as a stop. In "foo bar" the stops
        // from column 0 are 4 and then 7.
        if (FList->Rows(ARow) == raWrapped && ARow + 1 < FList->Count()) {
            ++ARow;
            ACol = 0;
        } else {
            ACol = RowWidth(ARow);
        }
        return ARow != row0 || ACol != col0;
    }
    if (ACol <= 0) {
        if (ARow == 0)
            return false;
        --ARow;
        ACol = RowWidth(ARow);
        // Going back over a line break stops at the end of the row above. After a wrapped row
        // there is no break, so the search for a token start goes on in it.
        if (FList->Rows(ARow) == raCrlf)
            return true;
    }
    int found = -1;
    for (int c : starts(ARow))
        if (c < ACol)
            found = c;
    if (found >= 0) {
        ACol = found;
    } else if (ARow > 0) {
        --ARow;
        ACol = RowWidth(ARow);
    } else {
        ACol = 0;
    }
    return ARow != row0 || ACol != col0;
}

// --- Alt-key selection mode ---

void TEditor::ChangingSelectModeAltKey()
{
    if (!SelectedData() && DefaultSelectMode == smLine) {
        SetSelectionMode(smBox);
        FCaret->FreeCaret = true;
    }
}

void TEditor::ChangedSelectModeAltKey()
{
    if (!SelectedData() && FSel.Mode != DefaultSelectMode) {
        SetSelectionMode(DefaultSelectMode);
        FCaret->FreeCaret = DefaultCaretFreeCaret;
    }
}

// --- shared text ---

void TEditor::ExchangeList(TEditor* Source)
{
    if (!Source || Source->FList == FList)
        return;
    CleanSelection();
    FList->RemoveClient(this);
    FList = Source->FList;
    FSel.SetList(FList.get());
    FList->AddClient(this);
    FLines->SetList(FList.get());
    InitFontMetrics();
    UpdateScrollInfo();
    PaintOrigin();
    viewport()->update();
}

// --- selection ---

int TEditor::SelStart() const
{
    if (FList->Count() == 0)
        return 0;
    if (SelectedData())
        return TextOffset(*FList, FSel.Str.Sr, FSel.Str.Sc);
    return TextOffset(*FList, FRow, CaretCharIndex());
}

void TEditor::SetSelStart(int Value)
{
    CleanSelection();
    if (FList->Count() == 0)
        return;
    if (Value <= 0) {
        SetRowCol(0, 0);
        return;
    }
    MoveCaretToIndex(0, Value);
}

int TEditor::SelLength() const
{
    if (!Selected())
        return 0;
    return SelectionLength(*FList, FSel.Str, FSel.Draw, FSel.Mode, Measure());
}

// Selects Value text positions starting at the present selection, or at the caret if there is
// none, so repeated calls keep the same start and only move the end. Zero or less drops the
// selection and leaves the caret at its start.
void TEditor::SetSelLength(int Value)
{
    if (FList->Count() == 0)
        return;
    if (FSel.Mode == smBox)
        SetSelectionMode(smLine);
    if (Value <= 0) {
        if (SelectedData()) {
            SetRowCol(FSel.Draw.Sr, FSel.Draw.Sc);
            CleanSelection();
        }
        return;
    }
    if (SelectedData())
        SetRowCol(FSel.Draw.Sr, FSel.Draw.Sc);
    StartSelection();
    const TRowPosition p = AdvancePosition(*FList, {FRow, CaretCharIndex()}, Value);
    {
        // SetRow and SetCol are called directly because SetRowCol would clear this flag on its way
        // out; it is a plain bool and does not nest. The single UpdateCaret below then shows the
        // final position, from which ExtendSelection takes the end of the selection.
        FCaretNoMove = true;
        const auto done = qScopeGuard([this] { FCaretNoMove = false; });
        if (p.Row >= FList->Count()) {
            SetRow(FList->Count());
            SetCol(0);
        } else {
            SetRow(p.Row);
            SetCol(
                std::min(ExpandTabLength(QStringView(FList->StringRef(p.Row)).left(p.CharIndex), Measure()),
                         RowWidth(p.Row)));
        }
    }
    UpdateCaret();
    ExtendSelection();
}

QString TEditor::SelText() const
{
    if (!Selected())
        return {};
    return SelectionText(*FList, FSel.Str, FSel.Draw, FSel.Mode, Measure());
}

// Sets the starting point only; text becomes selected when ExtendSelection is called after the
// caret has moved. Alt reverses the default mode: line becomes box with a free caret, and box
// becomes line. The mode is chosen before CleanSelection because that call may reset
// KeyDownAltKey.
void TEditor::StartSelection()
{
    if (!KeyDownAltKey) {
        SetSelectionMode(DefaultSelectMode);
        FCaret->FreeCaret = DefaultCaretFreeCaret;
    } else if (DefaultSelectMode == smBox) {
        SetSelectionMode(smLine);
        FCaret->FreeCaret = DefaultCaretFreeCaret;
    } else {
        SetSelectionMode(smBox);
        FCaret->FreeCaret = true;
    }
    CleanSelection();
    if (FList->Count() == 0)
        return;
    FSel.Anchor(FRow, CaretCharIndex(), FCol);
}

void TEditor::ExtendSelection()
{
    if (FSel.State == sstInit)
        ActivateSelection();
    else if (FSel.State == sstSelected)
        SelectionFromCaret();
}

// The underline stays suspended from here until CleanSelection makes the matching end call, so a
// selection that was activated has to be ended through CleanSelection.
void TEditor::ActivateSelection()
{
    if (FSel.State != sstInit)
        return;
    BeginUnderlineUpdate();
    FSel.State = FSel.HitSelecting ? sstHitSelected : sstSelected;
    SelectionFromCaret();
}

void TEditor::SelectionFromCaret()
{
    if (!SelectedData())
        return;
    FSel.FollowCaret(FRow, CaretCharIndex(), FCol);
    if (SelectedDraw())
        DrawSelectionChange();
    DoSelectionChange(FSel.State != sstNone);
}

// Ends the selection and repaints what it covered. The caretHit test needs the old state, and the
// repaint needs FSel.Draw as it was, so both come before the reset and Collapse. Without a
// selection it returns early, which keeps the end call for the underline paired with the one begun
// in ActivateSelection.
void TEditor::CleanSelection()
{
    if (!FHandleCreated || !SelectedData())
        return;
    const bool caretHit = FSel.State == sstHitSelected && FHitStyle == hsCaret;
    FSel.State = sstNone;
    FHitSelLength = 0;
    if (caretHit)
        UpdateCaret();
    if (FSel.Draw.Sr != FSel.Draw.Er || FSel.Draw.Sc != FSel.Draw.Ec) {
        const int a = std::max(FSel.Draw.Sr - 1, FTopRow);
        const int b = std::min(FSel.Draw.Er, FTopRow + FRowCount);
        if (b >= a) {
            const int T = TopMargin();
            viewport()->update(QRect(LeftMargin(), T + (a - FTopRow) * RowHeight(), viewport()->width(),
                                     (b - a + 1) * RowHeight()));
        }
    }
    FSel.Collapse(FRow, FCol);
    EndUnderlineUpdate();
    FColKeeping = false;
    KeyDownAltKey = false;
    DoSelectionChange(false);
}

bool TEditor::IsSelectedArea(int ARow, int ACol) const
{
    return FSel.Contains(ARow, ACol);
}

void TEditor::DrawSelectionChange()
{
    // The guard copies the new range to Old on each way out, even when nothing is drawn, so the
    // next call compares with the latest range.
    const auto done = qScopeGuard([this] { FSel.Old = FSel.Draw; });
    if (!Showing())
        return;
    // Rows whose painted selection may differ: those in one range and not the other, and
    // the end rows of both ranges; in box mode a column change touches every row.
    const TSelectedPosition& o = FSel.Old;
    const TSelectedPosition& n = FSel.Draw;
    auto repaint = [this](int r1, int r2) {
        if (r1 <= r2)
            RepaintRows(r1, r2);
    };
    if (FSel.Mode == smBox && (o.Sc != n.Sc || o.Ec != n.Ec)) {
        repaint(std::min(o.Sr, n.Sr), std::max(o.Er, n.Er));
        return;
    }
    // Only rows between the old and the new start, and between the old and the new end, are
    // repainted. If a selection from row 5 grows from row 20 to row 22, rows 5 and 20 to 22 are
    // redrawn and those between are left alone.
    repaint(std::min(o.Sr, n.Sr), std::max(o.Sr, n.Sr));
    repaint(std::min(o.Er, n.Er), std::max(o.Er, n.Er));
}
