#include "editor/hesettings.h"

#include <algorithm>

namespace {

template <class T> bool Store(T& Field, const T& Value)
{
    if (Field == Value)
        return false;
    Field = Value;
    return true;
}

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
    if (Store(FStyle, Value))
        Changed();
}

void TEditorCaret::SetTabSpaceCount(int Value)
{
    Value = std::clamp(Value, 2, 8);
    Value -= Value % 2;
    if (Store(FTabSpaceCount, Value))
        Changed();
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
    if (Store(Field, std::clamp(Value, 0, 100)))
        Changed();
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
    if (Store(FColor, Value))
        Changed();
}

void TEditorMark::SetVisible(bool Value)
{
    if (Store(FVisible, Value))
        Changed();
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
    if (Store(FBkColor, Value))
        Changed();
}
void TEditorRuler::SetColor(const QColor& Value)
{
    if (Store(FColor, Value))
        Changed();
}
void TEditorRuler::SetEdge(bool Value)
{
    if (Store(FEdge, Value))
        Changed();
}
void TEditorRuler::SetMarkColor(const QColor& Value)
{
    if (Store(FMarkColor, Value))
        Changed();
}
void TEditorRuler::SetVisible(bool Value)
{
    if (Store(FVisible, Value))
        Changed();
}

void TEditorRuler::SetGaugeRange(int Value)
{
    Value = std::clamp(Value, 8, 10);
    Value -= Value % 2;
    if (Store(FGaugeRange, Value))
        Changed();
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
    if (Store(FBkColor, Value))
        Changed();
}
void TEditorLeftbar::SetColor(const QColor& Value)
{
    if (Store(FColor, Value))
        Changed();
}
void TEditorLeftbar::SetColumn(int Value)
{
    if (Store(FColumn, std::clamp(Value, 1, 8)))
        Changed();
}
void TEditorLeftbar::SetEdge(bool Value)
{
    if (Store(FEdge, Value))
        Changed();
}
void TEditorLeftbar::SetLeftMargin(int Value)
{
    if (Store(FLeftMargin, std::clamp(Value, 0, 100)))
        Changed();
}
void TEditorLeftbar::SetRightMargin(int Value)
{
    if (Store(FRightMargin, std::clamp(Value, 0, 100)))
        Changed();
}
void TEditorLeftbar::SetShowNumber(bool Value)
{
    if (Store(FShowNumber, Value))
        Changed();
}
void TEditorLeftbar::SetShowNumberMode(TEditorShowNumberMode Value)
{
    if (Store(FShowNumberMode, Value))
        Changed();
}
void TEditorLeftbar::SetVisible(bool Value)
{
    if (Store(FVisible, Value))
        Changed();
}
void TEditorLeftbar::SetZeroBase(bool Value)
{
    if (Store(FZeroBase, Value))
        Changed();
}
void TEditorLeftbar::SetZeroLead(bool Value)
{
    if (Store(FZeroLead, Value))
        Changed();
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
    if (Store(FDigitWidth, std::clamp(Value, 0, 100)))
        Changed();
}
void TEditorImagebar::SetLeftMargin(int Value)
{
    if (Store(FLeftMargin, std::clamp(Value, 0, 100)))
        Changed();
}
void TEditorImagebar::SetMarkWidth(int Value)
{
    if (Store(FMarkWidth, std::clamp(Value, 0, 100)))
        Changed();
}
void TEditorImagebar::SetRightMargin(int Value)
{
    if (Store(FRightmargin, std::clamp(Value, 0, 100)))
        Changed();
}
void TEditorImagebar::SetVisible(bool Value)
{
    if (Store(FVisible, Value))
        Changed();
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
