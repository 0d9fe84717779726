#pragma once
// The editor's appearance and behaviour settings: caret, margins, marks, view, ruler,
// line-number bar, image bar and speed. Each setter clamps, stores and reports a change
// only when the value changed; Assign copies everything and reports once.

#include "editor/editorfountain.h"
#include "editor/henotify.h"

#include <QColor>

#include <memory>

using TCursor = qint16;
constexpr TCursor crDefault = 0;
constexpr TCursor crIBeam = -4;
constexpr TCursor crDrag = -12;
// The editor's own cursor shapes.
constexpr TCursor crRightArrow = 1;
constexpr TCursor crDragSelCopy = 2;

enum TDragMode : quint8 { dmManual, dmAutomatic };
enum TEditorCaretStyle : quint8 { csDefault, csBrief };
enum TEditorShowNumberMode : quint8 { nmRow, nmLine };

// Named apart from the TColor constants of common/qzcolor.h so both headers can meet in one file.
inline QColor heGray()
{
    return QColor(128, 128, 128);
}
inline QColor heSilver()
{
    return QColor(192, 192, 192);
}
inline QColor heBlack()
{
    return QColor(0, 0, 0);
}

class TEditorCursors : public TNotifyPersistent
{
public:
    TCursor DefaultCursor = crIBeam;
    TCursor DragSelCursor = crDrag;
    TCursor DragSelCopyCursor = crDragSelCopy;
    TCursor InSelCursor = crDefault;
    TCursor LeftMarginCursor = crRightArrow;
    TCursor TopMarginCursor = crDefault;

    void Assign(const TEditorCursors& Source);
};

class TEditorCaret : public TNotifyPersistent
{
public:
    TEditorCaret();
    ~TEditorCaret() override;

    // Plain fields: written without a report.
    bool AutoCursor = true;
    bool AutoIndent = true;
    bool BackSpaceUnIndent = true;
    bool FreeCaret = true;
    bool FreeRow = false;
    bool InTab = false;
    bool KeepCaret = false;
    bool LockScroll = false;
    bool NextLine = false;
    bool PrevSpaceIndent = false;
    bool RowSelect = true;
    TDragMode SelDragMode = dmAutomatic;
    bool SelMove = true;
    bool SoftTab = false;
    bool TabIndent = false;

    TEditorCursors* Cursors() const { return FCursors.get(); }
    void SetCursors(const TEditorCursors& Value) { FCursors->Assign(Value); }
    TEditorCaretStyle Style() const { return FStyle; }
    void SetStyle(TEditorCaretStyle Value);
    int TabSpaceCount() const { return FTabSpaceCount; }
    // 2..8, and even.
    void SetTabSpaceCount(int Value);

    void Assign(const TEditorCaret& Source);

private:
    std::unique_ptr<TEditorCursors> FCursors;
    TEditorCaretStyle FStyle = csDefault;
    int FTabSpaceCount = 8;
};

class TEditorMargin : public TNotifyPersistent
{
public:
    int Character() const { return FCharacter; }
    void SetCharacter(int Value);
    int Left() const { return FLeft; }
    void SetLeft(int Value);
    int Line() const { return FLine; }
    void SetLine(int Value);
    int Top() const { return FTop; }
    void SetTop(int Value);
    // 1 while the caret-row underline is shown; set by the editor.
    int Underline = 0;

    void Assign(const TEditorMargin& Source);

private:
    void SetClamped(int& Field, int Value);
    int FCharacter = 0;
    int FLeft = 19;
    int FLine = 0;
    int FTop = 2;
};

class TEditorMark : public TNotifyPersistent
{
public:
    const QColor& Color() const { return FColor; }
    void SetColor(const QColor& Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Assign(const TEditorMark& Source);

private:
    QColor FColor = heGray();
    bool FVisible = false;
};

class TEditorMarks : public TNotifyPersistent
{
public:
    TEditorMarks();
    ~TEditorMarks() override;

    TEditorMark* EofMark() const { return FMarks[0].get(); }
    TEditorMark* RetMark() const { return FMarks[1].get(); }
    TEditorMark* WrapMark() const { return FMarks[2].get(); }
    TEditorMark* HideMark() const { return FMarks[3].get(); }
    TEditorMark* Underline() const { return FMarks[4].get(); }
    TEditorMark* TabMark() const { return FMarks[5].get(); }
    TEditorMark* SemiSpaceMark() const { return FMarks[6].get(); }
    TEditorMark* SpaceMark() const { return FMarks[7].get(); }

    void Assign(const TEditorMarks& Source);

private:
    std::unique_ptr<TEditorMark> FMarks[8];
};

class TEditorViewInfo : public TNotifyPersistent
{
public:
    explicit TEditorViewInfo(TEditorObject* Component = nullptr);
    ~TEditorViewInfo() override;

    TEditorFountain* EditorFountain() const { return FEditorFountain.get(); }
    TEditorObject* Owner() const { return FComponent; }

    TEditorBracketCollection* Brackets() const { return FEditorFountain->EditorBrackets(); }
    void SetBrackets(const TFountainBracketCollection& Value) { FEditorFountain->SetBrackets(Value); }
    TEditorColors* Colors() const { return FEditorFountain->Colors(); }
    void SetColors(const TEditorColors& Value) { FEditorFountain->SetColors(Value); }
    const QString& Commenter() const { return FEditorFountain->Commenter; }
    void SetCommenter(const QString& Value);
    bool ControlCode() const { return FEditorFountain->ControlCode; }
    void SetControlCode(bool Value);
    const QString& HexPrefix() const { return FEditorFountain->HexPrefix; }
    void SetHexPrefix(const QString& Value);
    bool Mail() const { return FEditorFountain->Mail; }
    void SetMail(bool Value);
    // Only the first character is kept.
    const QString& Quotation() const { return FEditorFountain->Quotation; }
    void SetQuotation(const QString& Value);
    const QString& DoubleQuotation() const { return FEditorFountain->DoubleQuotation; }
    void SetDoubleQuotation(const QString& Value);
    bool Url() const { return FEditorFountain->Url; }
    void SetUrl(bool Value);

    void Assign(const TEditorViewInfo& Source);

protected:
    virtual std::unique_ptr<TEditorFountain> NewEditorFountain();

private:
    TEditorObject* FComponent;
    std::unique_ptr<TEditorFountain> FEditorFountain;
};

class TEditorRuler : public TNotifyPersistent
{
public:
    const QColor& BkColor() const { return FBkColor; }
    void SetBkColor(const QColor& Value);
    const QColor& Color() const { return FColor; }
    void SetColor(const QColor& Value);
    bool Edge() const { return FEdge; }
    void SetEdge(bool Value);
    // 8 or 10.
    int GaugeRange() const { return FGaugeRange; }
    void SetGaugeRange(int Value);
    const QColor& MarkColor() const { return FMarkColor; }
    void SetMarkColor(const QColor& Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Assign(const TEditorRuler& Source);

private:
    QColor FBkColor = heSilver();
    QColor FColor = heBlack();
    bool FEdge = true;
    int FGaugeRange = 10;
    QColor FMarkColor = heBlack();
    bool FVisible = false;
};

class TEditorLeftbar : public TNotifyPersistent
{
public:
    const QColor& BkColor() const { return FBkColor; }
    void SetBkColor(const QColor& Value);
    const QColor& Color() const { return FColor; }
    void SetColor(const QColor& Value);
    int Column() const { return FColumn; }
    void SetColumn(int Value);
    bool Edge() const { return FEdge; }
    void SetEdge(bool Value);
    int LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int Value);
    int RightMargin() const { return FRightMargin; }
    void SetRightMargin(int Value);
    bool ShowNumber() const { return FShowNumber; }
    void SetShowNumber(bool Value);
    TEditorShowNumberMode ShowNumberMode() const { return FShowNumberMode; }
    void SetShowNumberMode(TEditorShowNumberMode Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool ZeroBase() const { return FZeroBase; }
    void SetZeroBase(bool Value);
    bool ZeroLead() const { return FZeroLead; }
    void SetZeroLead(bool Value);
    void Assign(const TEditorLeftbar& Source);

private:
    QColor FBkColor = heSilver();
    QColor FColor = heBlack();
    int FColumn = 4;
    bool FEdge = true;
    int FLeftMargin = 8;
    int FRightMargin = 4;
    bool FShowNumber = true;
    TEditorShowNumberMode FShowNumberMode = nmRow;
    bool FVisible = false;
    bool FZeroBase = false;
    bool FZeroLead = false;
};

class TEditorImagebar : public TNotifyPersistent
{
public:
    int DigitWidth() const { return FDigitWidth; }
    void SetDigitWidth(int Value);
    int LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int Value);
    int MarkWidth() const { return FMarkWidth; }
    void SetMarkWidth(int Value);
    int RightMargin() const { return FRightmargin; }
    void SetRightMargin(int Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Assign(const TEditorImagebar& Source);

private:
    int FDigitWidth = 8;
    int FLeftMargin = 2;
    int FMarkWidth = 0;
    int FRightmargin = 2;
    bool FVisible = true;
};

// Plain values without change reports; ranges 1..4.
class TEditorSpeed : public TEditorObject
{
public:
    int CaretVerticalAc = 2;
    bool InitBracketsFull = false;
    int PageVerticalRange = 2;
    int PageVerticalRangeAc = 2;
    void Assign(const TEditorSpeed& Source);
};
