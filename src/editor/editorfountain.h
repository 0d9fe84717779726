/*
 * Declares a fountain that owns its colour entries and bracket pairs, together with the parser
 * that reads them. Entries are changed through Assign or their setters and report upwards, while
 * the plain settings are public fields that report nothing themselves. The parser keeps no copy of
 * the settings, so it depends on its fountain staying alive.
 */
#pragma once
// The colouring fountain of SQL-like text: colour entries per token class, comment and
// quotation settings, and its parser.

#include "editor/hefountain.h"

class TEditorFountain;

using TEditorColor = TFountainColor;

// Owns one entry per colour class except Reserve, which it borrows from the fountain. It must
// therefore not be used after that fountain is gone.
class TEditorColors : public TNotifyPersistent
{
public:
    explicit TEditorColors(TEditorFountain* Fountain);
    ~TEditorColors() override;

    // The getters hand out pointers to entries that remain owned here; callers must not delete
    // them.
    TEditorColor* Ank() const { return FAnk.get(); }
    TEditorColor* Comment() const { return FComment.get(); }
    TEditorColor* DBCS() const { return FDBCS.get(); }
    TEditorColor* Hit() const { return FHit.get(); }
    TEditorColor* Int() const { return FInt.get(); }
    TEditorColor* Mail() const { return FMail.get(); }
    TEditorColor* Reserve() const;
    TEditorColor* Select() const { return FSelect.get(); }
    TEditorColor* Str() const { return FStr.get(); }
    TEditorColor* Symbol() const { return FSymbol.get(); }
    TEditorColor* Url() const { return FUrl.get(); }

    // The setters copy into the existing entry instead of replacing it, so its change callback
    // remains connected and earlier pointers stay good.
    void SetAnk(const TEditorColor& V) { FAnk->Assign(V); }
    void SetComment(const TEditorColor& V) { FComment->Assign(V); }
    void SetDBCS(const TEditorColor& V) { FDBCS->Assign(V); }
    void SetHit(const TEditorColor& V) { FHit->Assign(V); }
    void SetInt(const TEditorColor& V) { FInt->Assign(V); }
    void SetMail(const TEditorColor& V) { FMail->Assign(V); }
    void SetReserve(const TEditorColor& V) { Reserve()->Assign(V); }
    void SetSelect(const TEditorColor& V) { FSelect->Assign(V); }
    void SetStr(const TEditorColor& V) { FStr->Assign(V); }
    void SetSymbol(const TEditorColor& V) { FSymbol->Assign(V); }
    void SetUrl(const TEditorColor& V) { FUrl->Assign(V); }

    void Assign(const TEditorColors& Source);
    // The published entries by name, in name order.
    void ForEachColor(const TFountainColorCallback& Callback) const;
    QVariantMap ToMap() const;
    void FromMap(const QVariantMap& Map);

private:
    std::unique_ptr<TEditorColor> NewColor();

    std::unique_ptr<TEditorColor> FAnk, FComment, FDBCS, FHit, FInt, FMail, FSelect, FStr, FSymbol, FUrl;
    // Not owned: the fountain owns this object and passes itself in.
    TEditorFountain* FFountain;
};

// Adds bulk setters that give every pair the same background, text colour or style within one
// update.
class TEditorBracketCollection : public TFountainBracketCollection
{
public:
    using TFountainBracketCollection::TFountainBracketCollection;
    void SameBkColor(const QColor& B);
    void SameColor(const QColor& C);
    void SameStyle(TFontStyles Style);
};

class TEditorFountain : public TFountain
{
public:
    TEditorFountain();
    ~TEditorFountain() override;

    TEditorColors* Colors() const { return FColors.get(); }
    // Copies the values; the fountain keeps its own TEditorColors object.
    void SetColors(const TEditorColors& Value) { FColors->Assign(Value); }
    TEditorBracketCollection* EditorBrackets() const
    {
        // The cast relies on FBrackets holding what CreateBrackets of this class made. An override
        // has to return this type or one derived from it.
        return static_cast<TEditorBracketCollection*>(FBrackets.get());
    }

    // Written directly; the view settings that own the fountain report the change.
    QString Commenter;
    // Turns on both character code forms, # with decimal digits and #$ with hexadecimal ones.
    bool ControlCode = false;
    QString HexPrefix;
    bool Mail = false;
    // The parser uses just the first character of this and of DoubleQuotation.
    QString Quotation;
    QString DoubleQuotation;
    bool Url = false;

    void SameBkColor(const QColor& B);
    void SameColor(const QColor& C);
    void SameStyle(TFontStyles Style);
    void ForEachFountainColor(const TFountainColorCallback& Callback) override;

protected:
    std::unique_ptr<TFountainBracketCollection> CreateBrackets() override;
    void ApplyFountainColorProperty(const QString& Name, TFountainColor* Color) override;
    std::unique_ptr<TFountainParser> NewParser() override;
    void WriteProperties(QVariantMap& Properties) const override;
    void ReadProperties(const QVariantMap& Properties) override;

private:
    // Shared by the three Same methods; Operation selects which part of Color is applied.
    void SameWith(const TFountainColor& Color, TFountainColorOperations Operation);

    std::unique_ptr<TEditorColors> FColors;
};

class TEditorParser : public TFountainParser
{
public:
    explicit TEditorParser(TEditorFountain* Fountain);
    TFountainColor* TokenToFountainColor() override;

protected:
    void BindHandlers() override;
    void ScanNormalToken() override;
    // ScanString leaves its token at tkString when a row ends before the closing quotation.
    bool ContinuedKinds(int Kind) const override { return Kind == tkComment || Kind == tkString; }

    // Each Match method tests the text at FP and moves past the opening characters only when it
    // returns true. The matching Scan method relies on that, and an override has to keep to it.
    virtual bool MatchQuotation();
    virtual void ScanString();
    virtual bool MatchCommenter();
    virtual bool MatchHexPrefix();
    virtual bool MatchHexCharCodePrefix();
    virtual void ScanHexCharCode();
    virtual bool MatchCharCodePrefix();
    virtual void ScanCharCode();

private:
    // The constructor accepts nothing but a TEditorFountain, which makes the cast valid.
    TEditorFountain* Editor() const { return static_cast<TEditorFountain*>(FFountain); }
};
