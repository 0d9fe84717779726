#pragma once
// A complete set of editor settings kept apart from any editor: filled from an editor or
// another set, and applied to an editor (rewrapping at most once) or to another set.

#include "editor/heditor.h"

#include <QColor>
#include <QFont>
#include <QStringList>

#include <memory>
#include <stdexcept>

class TEditorProp : public TFileExtComponent
{
public:
    TEditorProp();
    ~TEditorProp() override;
    TEditorProp(const TEditorProp&) = delete;
    TEditorProp& operator=(const TEditorProp&) = delete;

    // Setting an owned object copies the given one into it.
    QColor Color() const { return FColor; }
    void SetColor(const QColor& Value);
    TEditorCaret* Caret() const { return FCaret.get(); }
    void SetCaret(const TEditorCaret& Value) { FCaret->Assign(Value); }
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& Value) { FFont = Value; }
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor& Value) { FFontColor = Value; }
    TEditorHitStyle HitStyle() const { return FHitStyle; }
    void SetHitStyle(TEditorHitStyle Value);
    TEditorImagebar* Imagebar() const { return FImagebar.get(); }
    void SetImagebar(const TEditorImagebar& Value) { FImagebar->Assign(Value); }
    TEditorLeftbar* Leftbar() const { return FLeftbar.get(); }
    void SetLeftbar(const TEditorLeftbar& Value) { FLeftbar->Assign(Value); }
    TEditorMargin* Margin() const { return FMargin.get(); }
    void SetMargin(const TEditorMargin& Value) { FMargin->Assign(Value); }
    TEditorMarks* Marks() const { return FMarks.get(); }
    void SetMarks(const TEditorMarks& Value) { FMarks->Assign(Value); }
    // Sorted without regard to case; a word already there is not added again.
    const QStringList& ReserveWordList() const { return FReserveWordList; }
    void SetReserveWordList(const QStringList& Value);
    void AddReserveWord(const QString& Word);
    TEditorRuler* Ruler() const { return FRuler.get(); }
    void SetRuler(const TEditorRuler& Value) { FRuler->Assign(Value); }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    TEditorSpeed* Speed() const { return FSpeed.get(); }
    void SetSpeed(const TEditorSpeed& Value) { FSpeed->Assign(Value); }
    TEditorViewInfo* View() const { return FView.get(); }
    void SetView(const TEditorViewInfo& Value) { FView->Assign(Value); }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TEditorWrapOption* WrapOption() const { return FWrapOption.get(); }
    void SetWrapOption(const TEditorWrapOption& Value) { FWrapOption->Assign(Value); }

    // Fired with the set as sender when the value changes.
    TNotifyEvent OnColorChange;
    TNotifyEvent OnHitStyleChange;
    TNotifyEvent OnScrollBarsChange;
    TNotifyEvent OnWordWrapChange;

    // From an editor or another set; anything else raises EAssignError. A failing step
    // ends the copy quietly, the steps before it staying done.
    virtual void Assign(const TEditorObject& Source);
    // To an editor (one rewrap at most, after which its undo history is empty) or another
    // set (through its setters); anything else raises EAssignError.
    virtual void AssignTo(TEditorObject& Dest) const;

protected:
    virtual std::unique_ptr<TEditorCaret> NewCaret();
    virtual std::unique_ptr<TEditorImagebar> NewImagebar();
    virtual std::unique_ptr<TEditorLeftbar> NewLeftbar();
    virtual std::unique_ptr<TEditorMargin> NewMargin();
    virtual std::unique_ptr<TEditorMarks> NewMarks();
    virtual std::unique_ptr<TEditorRuler> NewRuler();
    virtual std::unique_ptr<TEditorSpeed> NewSpeed();
    virtual std::unique_ptr<TEditorViewInfo> NewView();
    virtual std::unique_ptr<TEditorWrapOption> NewWrapOption();

private:
    void AssignFromEditor(const TEditor& Source);
    void AssignFromProp(const TEditorProp& Source);
    void AssignToEditor(TEditor& Dest) const;
    void AssignToProp(TEditorProp& Dest) const;
    void Fire(const TNotifyEvent& Event)
    {
        if (Event)
            Event(this);
    }

    QColor FColor;
    std::unique_ptr<TEditorCaret> FCaret;
    QFont FFont;
    QColor FFontColor;
    TEditorHitStyle FHitStyle = hsSelect;
    std::unique_ptr<TEditorImagebar> FImagebar;
    std::unique_ptr<TEditorLeftbar> FLeftbar;
    std::unique_ptr<TEditorMargin> FMargin;
    std::unique_ptr<TEditorMarks> FMarks;
    QStringList FReserveWordList;
    std::unique_ptr<TEditorRuler> FRuler;
    TScrollStyle FScrollBars = ssNone;
    std::unique_ptr<TEditorSpeed> FSpeed;
    std::unique_ptr<TEditorViewInfo> FView;
    bool FWordWrap = false;
    std::unique_ptr<TEditorWrapOption> FWrapOption;
};

// The platform's refusal to copy between unrelated classes.
class EAssignError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
