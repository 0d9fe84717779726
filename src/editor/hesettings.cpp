#include "editor/hesettings.h"

#include <algorithm>

namespace {

// Closes an update however the copy ends.
struct UpdateGuard
{
    TNotifyPersistent& p;
    explicit UpdateGuard(TNotifyPersistent& x)
        : p(x)
    {
        p.BeginUpdate();
    }
    ~UpdateGuard() { p.EndUpdate(); }
};

} // namespace

void TEditorCursors::Assign(const TEditorCursors& Source)
{
    DefaultCursor = Source.DefaultCursor;
    DragSelCursor = Source.DragSelCursor;
    DragSelCopyCursor = Source.DragSelCopyCursor;
    InSelCursor = Source.InSelCursor;
    LeftMarginCursor = Source.LeftMarginCursor;
    TopMarginCursor = Source.TopMarginCursor;
    Changed();
}

TEditorCaret::TEditorCaret()
    : FCursors(std::make_unique<TEditorCursors>())
{
}
TEditorCaret::~TEditorCaret() = default;

void TEditorCaret::SetStyle(TEditorCaretStyle Value)
{
    SetField(FStyle, Value);
}

void TEditorCaret::SetTabSpaceCount(int Value)
{
    Value = std::clamp(Value, 2, 8);
    Value -= Value % 2;
    SetField(FTabSpaceCount, Value);
}

void TEditorCaret::Assign(const TEditorCaret& Source)
{
    UpdateGuard guard(*this);
    AutoCursor = Source.AutoCursor;
    AutoIndent = Source.AutoIndent;
    BackSpaceUnIndent = Source.BackSpaceUnIndent;
    FCursors->Assign(*Source.FCursors);
    FreeCaret = Source.FreeCaret;
    FreeRow = Source.FreeRow;
    InTab = Source.InTab;
    KeepCaret = Source.KeepCaret;
    LockScroll = Source.LockScroll;
    NextLine = Source.NextLine;
    PrevSpaceIndent = Source.PrevSpaceIndent;
    RowSelect = Source.RowSelect;
    SelDragMode = Source.SelDragMode;
    SelMove = Source.SelMove;
    SoftTab = Source.SoftTab;
    FStyle = Source.FStyle;
    TabIndent = Source.TabIndent;
    FTabSpaceCount = Source.FTabSpaceCount;
}

void TEditorMargin::SetClamped(int& Field, int Value)
{
    SetField(Field, std::clamp(Value, 0, 100));
}

void TEditorMargin::SetCharacter(int Value)
{
    SetClamped(FCharacter, Value);
}
void TEditorMargin::SetLeft(int Value)
{
    SetClamped(FLeft, Value);
}
void TEditorMargin::SetLine(int Value)
{
    SetClamped(FLine, Value);
}
void TEditorMargin::SetTop(int Value)
{
    SetClamped(FTop, Value);
}

void TEditorMargin::Assign(const TEditorMargin& Source)
{
    UpdateGuard guard(*this);
    FCharacter = Source.FCharacter;
    FLeft = Source.FLeft;
    FLine = Source.FLine;
    FTop = Source.FTop;
    Underline = Source.Underline;
}

void TEditorMark::SetColor(const QColor& Value)
{
    SetField(FColor, Value);
}

void TEditorMark::SetVisible(bool Value)
{
    SetField(FVisible, Value);
}

void TEditorMark::Assign(const TEditorMark& Source)
{
    FColor = Source.FColor;
    FVisible = Source.FVisible;
    Changed();
}

TEditorMarks::TEditorMarks()
{
    for (auto& m : FMarks) {
        m = std::make_unique<TEditorMark>();
        m->OnChange = [this](TEditorObject* s) { ChangedProc(s); };
    }
}

TEditorMarks::~TEditorMarks() = default;

void TEditorMarks::Assign(const TEditorMarks& Source)
{
    UpdateGuard guard(*this);
    for (int i = 0; i < 8; ++i)
        FMarks[i]->Assign(*Source.FMarks[i]);
}

TEditorViewInfo::TEditorViewInfo(TEditorObject* Component)
    : FComponent(Component)
{
    FEditorFountain = TEditorViewInfo::NewEditorFountain();
}

TEditorViewInfo::~TEditorViewInfo()
{
    FEditorFountain->NotifyEventList()->Remove(
        NotifyMethod<TNotifyPersistent>(this, &TNotifyPersistent::ChangedProc));
}

std::unique_ptr<TEditorFountain> TEditorViewInfo::NewEditorFountain()
{
    auto fountain = std::make_unique<TEditorFountain>();
    fountain->NotifyEventList()->Add(NotifyMethod<TNotifyPersistent>(this, &TNotifyPersistent::ChangedProc));
    return fountain;
}

void TEditorViewInfo::SetCommenter(const QString& Value)
{
    SetField(FEditorFountain->Commenter, Value);
}
void TEditorViewInfo::SetControlCode(bool Value)
{
    SetField(FEditorFountain->ControlCode, Value);
}
void TEditorViewInfo::SetHexPrefix(const QString& Value)
{
    SetField(FEditorFountain->HexPrefix, Value);
}
void TEditorViewInfo::SetMail(bool Value)
{
    SetField(FEditorFountain->Mail, Value);
}
void TEditorViewInfo::SetQuotation(const QString& Value)
{
    SetField(FEditorFountain->Quotation, Value.left(1));
}
void TEditorViewInfo::SetDoubleQuotation(const QString& Value)
{
    SetField(FEditorFountain->DoubleQuotation, Value.left(1));
}
void TEditorViewInfo::SetUrl(bool Value)
{
    SetField(FEditorFountain->Url, Value);
}

void TEditorViewInfo::Assign(const TEditorViewInfo& Source)
{
    UpdateGuard guard(*this);
    SetBrackets(*Source.Brackets());
    SetColors(*Source.Colors());
    SetCommenter(Source.Commenter());
    SetControlCode(Source.ControlCode());
    SetHexPrefix(Source.HexPrefix());
    SetMail(Source.Mail());
    SetQuotation(Source.Quotation());
    SetDoubleQuotation(Source.DoubleQuotation());
    SetUrl(Source.Url());
}

void TEditorRuler::SetBkColor(const QColor& Value)
{
    SetField(FBkColor, Value);
}
void TEditorRuler::SetColor(const QColor& Value)
{
    SetField(FColor, Value);
}
void TEditorRuler::SetEdge(bool Value)
{
    SetField(FEdge, Value);
}
void TEditorRuler::SetMarkColor(const QColor& Value)
{
    SetField(FMarkColor, Value);
}
void TEditorRuler::SetVisible(bool Value)
{
    SetField(FVisible, Value);
}

void TEditorRuler::SetGaugeRange(int Value)
{
    Value = std::clamp(Value, 8, 10);
    Value -= Value % 2;
    SetField(FGaugeRange, Value);
}

void TEditorRuler::Assign(const TEditorRuler& Source)
{
    FBkColor = Source.FBkColor;
    FColor = Source.FColor;
    FEdge = Source.FEdge;
    FGaugeRange = Source.FGaugeRange;
    FMarkColor = Source.FMarkColor;
    FVisible = Source.FVisible;
    Changed();
}

void TEditorLeftbar::SetBkColor(const QColor& Value)
{
    SetField(FBkColor, Value);
}
void TEditorLeftbar::SetColor(const QColor& Value)
{
    SetField(FColor, Value);
}
void TEditorLeftbar::SetColumn(int Value)
{
    SetField(FColumn, std::clamp(Value, 1, 8));
}
void TEditorLeftbar::SetEdge(bool Value)
{
    SetField(FEdge, Value);
}
void TEditorLeftbar::SetLeftMargin(int Value)
{
    SetField(FLeftMargin, std::clamp(Value, 0, 100));
}
void TEditorLeftbar::SetRightMargin(int Value)
{
    SetField(FRightMargin, std::clamp(Value, 0, 100));
}
void TEditorLeftbar::SetShowNumber(bool Value)
{
    SetField(FShowNumber, Value);
}
void TEditorLeftbar::SetShowNumberMode(TEditorShowNumberMode Value)
{
    SetField(FShowNumberMode, Value);
}
void TEditorLeftbar::SetVisible(bool Value)
{
    SetField(FVisible, Value);
}
void TEditorLeftbar::SetZeroBase(bool Value)
{
    SetField(FZeroBase, Value);
}
void TEditorLeftbar::SetZeroLead(bool Value)
{
    SetField(FZeroLead, Value);
}

void TEditorLeftbar::Assign(const TEditorLeftbar& Source)
{
    FBkColor = Source.FBkColor;
    FColor = Source.FColor;
    FColumn = Source.FColumn;
    FEdge = Source.FEdge;
    FLeftMargin = Source.FLeftMargin;
    FRightMargin = Source.FRightMargin;
    FShowNumber = Source.FShowNumber;
    FShowNumberMode = Source.FShowNumberMode;
    FVisible = Source.FVisible;
    FZeroBase = Source.FZeroBase;
    FZeroLead = Source.FZeroLead;
    Changed();
}

void TEditorImagebar::SetDigitWidth(int Value)
{
    SetField(FDigitWidth, std::clamp(Value, 0, 100));
}
void TEditorImagebar::SetLeftMargin(int Value)
{
    SetField(FLeftMargin, std::clamp(Value, 0, 100));
}
void TEditorImagebar::SetMarkWidth(int Value)
{
    SetField(FMarkWidth, std::clamp(Value, 0, 100));
}
void TEditorImagebar::SetRightMargin(int Value)
{
    SetField(FRightmargin, std::clamp(Value, 0, 100));
}
void TEditorImagebar::SetVisible(bool Value)
{
    SetField(FVisible, Value);
}

void TEditorImagebar::Assign(const TEditorImagebar& Source)
{
    FDigitWidth = Source.FDigitWidth;
    FLeftMargin = Source.FLeftMargin;
    FMarkWidth = Source.FMarkWidth;
    FRightmargin = Source.FRightmargin;
    FVisible = Source.FVisible;
    Changed();
}

void TEditorSpeed::Assign(const TEditorSpeed& Source)
{
    CaretVerticalAc = Source.CaretVerticalAc;
    InitBracketsFull = Source.InitBracketsFull;
    PageVerticalRange = Source.PageVerticalRange;
    PageVerticalRangeAc = Source.PageVerticalRangeAc;
}
