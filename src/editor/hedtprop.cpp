#include "editor/hedtprop.h"

#include <QApplication>
#include <QPalette>

#include <typeinfo>

namespace {

QString ClassName(const TEditorObject& Object)
{
    if (dynamic_cast<const TEditor*>(&Object))
        return QStringLiteral("TEditor");
    if (dynamic_cast<const TEditorProp*>(&Object))
        return QStringLiteral("TEditorProp");
    return QString::fromLatin1(typeid(Object).name());
}

[[noreturn]] void AssignError(const TEditorObject& Source, const TEditorObject& Dest)
{
    throw EAssignError(
        QStringLiteral("Cannot assign a %1 to a %2.").arg(ClassName(Source), ClassName(Dest)).toStdString());
}

} // namespace

TEditorProp::TEditorProp()
{
    FCaret = NewCaret();
    FImagebar = NewImagebar();
    FLeftbar = NewLeftbar();
    FMargin = NewMargin();
    FMarks = NewMarks();
    FRuler = NewRuler();
    FView = NewView();
    FSpeed = NewSpeed();
    FWrapOption = NewWrapOption();
    const QPalette palette = QApplication::palette();
    FColor = palette.color(QPalette::Base);
    FFontColor = palette.color(QPalette::Text);
    FFont.setFamily(QStringLiteral("FixedSys"));
}

TEditorProp::~TEditorProp() = default;

// The objects of a set report to nobody.
std::unique_ptr<TEditorCaret> TEditorProp::NewCaret()
{
    return std::make_unique<TEditorCaret>();
}

std::unique_ptr<TEditorImagebar> TEditorProp::NewImagebar()
{
    return std::make_unique<TEditorImagebar>();
}

std::unique_ptr<TEditorLeftbar> TEditorProp::NewLeftbar()
{
    return std::make_unique<TEditorLeftbar>();
}

std::unique_ptr<TEditorMargin> TEditorProp::NewMargin()
{
    return std::make_unique<TEditorMargin>();
}

std::unique_ptr<TEditorMarks> TEditorProp::NewMarks()
{
    return std::make_unique<TEditorMarks>();
}

std::unique_ptr<TEditorRuler> TEditorProp::NewRuler()
{
    return std::make_unique<TEditorRuler>();
}

std::unique_ptr<TEditorSpeed> TEditorProp::NewSpeed()
{
    return std::make_unique<TEditorSpeed>();
}

std::unique_ptr<TEditorViewInfo> TEditorProp::NewView()
{
    return std::make_unique<TEditorViewInfo>(this);
}

std::unique_ptr<TEditorWrapOption> TEditorProp::NewWrapOption()
{
    return std::make_unique<TEditorWrapOption>();
}

void TEditorProp::SetColor(const QColor& Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    Fire(OnColorChange);
}

void TEditorProp::SetHitStyle(TEditorHitStyle Value)
{
    if (FHitStyle == Value)
        return;
    FHitStyle = Value;
    Fire(OnHitStyleChange);
}

void TEditorProp::SetScrollBars(TScrollStyle Value)
{
    if (FScrollBars == Value)
        return;
    FScrollBars = Value;
    Fire(OnScrollBarsChange);
}

void TEditorProp::SetWordWrap(bool Value)
{
    if (FWordWrap == Value)
        return;
    FWordWrap = Value;
    Fire(OnWordWrapChange);
}

void TEditorProp::SetReserveWordList(const QStringList& Value)
{
    FReserveWordList = SortedCaseInsensitive(Value);
}

void TEditorProp::AddReserveWord(const QString& Word)
{
    SetReserveWordList(FReserveWordList + QStringList{Word});
}

// --- copying ---

void TEditor::Assign(const TEditorProp& Source)
{
    Source.AssignTo(*this);
}

void TEditorProp::Assign(const TEditorObject& Source)
{
    if (const auto* editor = dynamic_cast<const TEditor*>(&Source))
        AssignFromEditor(*editor);
    else if (const auto* prop = dynamic_cast<const TEditorProp*>(&Source))
        AssignFromProp(*prop);
    else
        AssignError(Source, *this);
}

void TEditorProp::AssignTo(TEditorObject& Dest) const
{
    if (auto* editor = dynamic_cast<TEditor*>(&Dest))
        AssignToEditor(*editor);
    else if (auto* prop = dynamic_cast<TEditorProp*>(&Dest))
        AssignToProp(*prop);
    else
        AssignError(*this, Dest);
}

void TEditorProp::AssignFromEditor(const TEditor& Source)
{
    try {
        SetColor(Source.Color());
        FCaret->Assign(*Source.Caret());
        FFont = Source.EditorFont();
        FFontColor = Source.FontColor();
        FHitStyle = Source.HitStyle();
        FImagebar->Assign(*Source.Imagebar());
        FLeftbar->Assign(*Source.Leftbar());
        FMargin->Assign(*Source.Margin());
        FMarks->Assign(*Source.Marks());
        SetReserveWordList(Source.ReserveWordList());
        FRuler->Assign(*Source.Ruler());
        SetScrollBars(Source.ScrollBars());
        FSpeed->Assign(*Source.Speed());
        FView->Assign(*Source.View());
        SetWordWrap(Source.WordWrap());
        FWrapOption->Assign(*Source.WrapOption());
    } catch (...) {
        // A set may end up partly filled, without a message.
    }
}

void TEditorProp::AssignFromProp(const TEditorProp& Source)
{
    try {
        SetColor(Source.FColor);
        FCaret->Assign(*Source.FCaret);
        FFont = Source.FFont;
        FFontColor = Source.FFontColor;
        FHitStyle = Source.FHitStyle;
        FImagebar->Assign(*Source.FImagebar);
        FLeftbar->Assign(*Source.FLeftbar);
        FMargin->Assign(*Source.FMargin);
        FMarks->Assign(*Source.FMarks);
        FReserveWordList = Source.FReserveWordList;
        FRuler->Assign(*Source.FRuler);
        SetScrollBars(Source.FScrollBars);
        FSpeed->Assign(*Source.FSpeed);
        FView->Assign(*Source.FView);
        SetWordWrap(Source.FWordWrap);
        FWrapOption->Assign(*Source.FWrapOption);
        SetFileExtList(Source.FileExtList());
    } catch (...) {
    }
}

void TEditorProp::AssignToEditor(TEditor& Dest) const
{
    try {
        Dest.SetColor(FColor);
        Dest.SetCaret(*FCaret);
        Dest.SetEditorFont(FFont);
        Dest.SetFontColor(FFontColor);
        Dest.SetHitStyle(FHitStyle);
        Dest.SetImagebar(*FImagebar);
        Dest.SetLeftbar(*FLeftbar);
        Dest.SetMargin(*FMargin);
        Dest.SetMarks(*FMarks);
        // Into the editor's list itself: the view copied below recolours the text.
        Dest.View()->EditorFountain()->SetReserveWordList(FReserveWordList);
        Dest.SetRuler(*FRuler);
        Dest.SetScrollBars(FScrollBars);
        Dest.SetSpeed(*FSpeed);
        Dest.SetView(*FView);
        // Turning wrap on rewraps once, with the new options; turning it off never rewraps.
        if (FWordWrap) {
            Dest.SetWrapOption(*FWrapOption);
            Dest.SetWordWrap(true);
        } else {
            Dest.SetWordWrap(false);
            Dest.SetWrapOption(*FWrapOption);
        }
    } catch (...) {
    }
}

void TEditorProp::AssignToProp(TEditorProp& Dest) const
{
    try {
        Dest.SetColor(FColor);
        Dest.SetCaret(*FCaret);
        Dest.SetFont(FFont);
        Dest.SetFontColor(FFontColor);
        Dest.SetHitStyle(FHitStyle);
        Dest.SetImagebar(*FImagebar);
        Dest.SetLeftbar(*FLeftbar);
        Dest.SetMargin(*FMargin);
        Dest.SetMarks(*FMarks);
        Dest.SetReserveWordList(FReserveWordList);
        Dest.SetRuler(*FRuler);
        Dest.SetScrollBars(FScrollBars);
        Dest.SetSpeed(*FSpeed);
        Dest.SetView(*FView);
        Dest.SetWordWrap(FWordWrap);
        Dest.SetWrapOption(*FWrapOption);
        Dest.SetFileExtList(FileExtList());
    } catch (...) {
    }
}
