/*
 * Describes how a row of text is split into tokens and which colours and font styles they get. A
 * TFountain holds the colour entries, bracket pairs and reserved words; a TFountainParser created
 * for it reads one row at a time. NewData supplies the row text and its attribute data, then
 * repeated NextToken calls move through it, and after each call the accessors describe the current
 * token while TokenToFountainColor picks its entry. LastTokenBracket carries the state from one
 * row to the next, so rows have to be processed in order when a construct can span several of
 * them.
 */
#pragma once
// Colouring definitions (fountains) and the token parser that cuts a row into tokens.

#include "editor/henotify.h"
#include "editor/hestrings.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Token kinds.
enum : int {
    // This is also the initial value of the parser's FToken, so Token() reads as tkEnd before the
    // first scan.
    tkEnd = 0,
    tkSymbol = 1,
    tkInteger = 3,
    tkFloat = 4,
    tkBracket = 6,
    tkComment = 7,
    tkReserved = 8,
    tkTab = 9,
    tkWord = 11,
    tkWide = 12,
    tkUrl = 21,
    tkMail = 22,
    tkHexNumber = 23,
    tkString = 26,
    tkCharCode = 27,
    tkHexCharCode = 28,
};

// The values are single bits to be combined in TFontStyles: bold with underline is 1 | 4 = 5.
enum TFontStyle : quint8 { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = quint8;

// A new entry is not visible, has two invalid colours and no style bits, so it asks for nothing
// beyond the editor's normal look.
class TFountainColor : public TNotifyPersistent
{
public:
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // An invalid colour stands for "none": the editor's normal colour is used.
    const QColor& BkColor() const { return FBkColor; }
    void SetBkColor(const QColor& Value);
    const QColor& Color() const { return FColor; }
    void SetColor(const QColor& Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);

    void Assign(const TFountainColor& Source);
    QVariantMap ToMap() const;
    void FromMap(const QVariantMap& Map);

private:
    bool FVisible = false;
    QColor FBkColor;
    QColor FColor;
    TFontStyles FStyle = 0;
};

// A mask of the aspects an operation covers: background with style is 1 | 4 = 5.
enum TFountainColorOperation : quint8 { coBkColor = 1, coColor = 2, coStyle = 4 };
using TFountainColorOperations = quint8;

// Each item owns its colour entry, so a pointer obtained from ItemColor must not be used after the
// item is gone.
class TFountainColorItem : public TCollectionItem
{
public:
    explicit TFountainColorItem(TNotifyCollection* Collection);
    TFountainColor* ItemColor() const { return FItemColor.get(); }
    // Values are copied into the existing entry rather than replacing the object, so pointers
    // handed out by ItemColor stay valid.
    void SetItemColor(const TFountainColor& Value) { FItemColor->Assign(Value); }
    void Assign(const TCollectionItem& Source) override;

private:
    std::unique_ptr<TFountainColor> FItemColor;
};

class TFountainBracketItem : public TFountainColorItem
{
public:
    using TFountainColorItem::TFountainColorItem;
    const QString& LeftBracket() const { return FLeftBracket; }
    void SetLeftBracket(const QString& Value) { FLeftBracket = Value; }
    const QString& RightBracket() const { return FRightBracket; }
    void SetRightBracket(const QString& Value) { FRightBracket = Value; }
    void Assign(const TCollectionItem& Source) override;

private:
    QString FLeftBracket;
    QString FRightBracket;
};

// At most 14 pairs: a row keeps the open pair in four bits biased by 2.
class TFountainBracketCollection : public TNotifyCollection
{
public:
    // Four bits hold 0 to 15. With the bias of 2, index -2 is stored as 0, -1 as 1, 0 as 2 and 13
    // as 15, so a fifteenth pair would not fit.
    static constexpr int MaxItems = 14;
    using TNotifyCollection::TNotifyCollection;

    TFountainBracketItem* Add();
    TFountainBracketItem* BracketItems(int Index) const
    {
        // The cast is unchecked: the collection must contain nothing but TFountainBracketItem
        // objects.
        return static_cast<TFountainBracketItem*>(Item(Index));
    }
    void Assign(const TFountainBracketCollection& Source);
    QVariantList ToList() const;
    void FromList(const QVariantList& List);
};

class TFountainParser;

// Callback of the colour-entry walk: the property name and its colour entry.
using TFountainColorCallback = std::function<void(const QString& Name, TFountainColor* Color)>;

// This is an abstract base: a concrete fountain has to implement NewParser. The getters that
// return pointers keep ownership here, and the setters for brackets and the reserve entry copy
// into the owned objects.
class TFountain : public TFileExtComponent
{
public:
    TFountain();
    ~TFountain() override;

    TFountainBracketCollection* Brackets() const { return FBrackets.get(); }
    void SetBrackets(const TFountainBracketCollection& Value) { FBrackets->Assign(Value); }
    TNotifyEventList* NotifyEventList() const { return FNotifyEventList.get(); }
    TFountainColor* Reserve() const { return FReserve.get(); }
    void SetReserve(const TFountainColor& Value) { FReserve->Assign(Value); }
    const QStringList& ReserveWordList() const { return FReserveWordList; }
    void SetReserveWordList(const QStringList& Value);

    virtual std::unique_ptr<TFountainParser> CreateParser();
    bool HasItalicFontStyle();
    void SameFountainColor(const TFountainColor& FountainColor, TFountainColorOperations Operations);
    // Every colour entry this fountain publishes, nested ones included.
    virtual void ForEachFountainColor(const TFountainColorCallback& Callback);

protected:
    std::unique_ptr<TFountainColor> CreateFountainColor();
    virtual std::unique_ptr<TFountainBracketCollection> CreateBrackets();
    virtual void ApplyFountainColorProperty(const QString& Name, TFountainColor* Color);
    virtual std::unique_ptr<TFountainParser> NewParser() = 0;

    void WriteProperties(QVariantMap& Properties) const override;
    void ReadProperties(const QVariantMap& Properties) override;

    // Members are destroyed in reverse order of declaration, so the event list outlives the
    // brackets and the reserve entry declared after it. Keep it first.
    std::unique_ptr<TNotifyEventList> FNotifyEventList;
    std::unique_ptr<TFountainBracketCollection> FBrackets;
    std::unique_ptr<TFountainColor> FReserve;
    QStringList FReserveWordList;
    bool FHasItalicFontStyle = false;
    // Not owned, and null by default; whatever it points to must outlive its use here.
    const TFountainColor* FFountainColor = nullptr;
    TFountainColorOperations FOperations = 0;
};

class TFountainParser
{
public:
    // Fountain may be null only for a parser run without colouring (bracket index -2).
    explicit TFountainParser(TFountain* Fountain, bool FountainRequired = true);
    virtual ~TFountainParser() = default;

    void NewData(const QString& S, const TRowAttributeData& Data);
    virtual int NextToken();
    int Token() const { return FToken; }
    int SourcePos() const { return FTokenPtr; }
    // The current token is the half-open range from FTokenPtr to FP, counted in UTF-16 units: a
    // start of 4 with FP at 9 gives length 5. Columns on screen may differ for tabs and wide
    // characters.
    int TokenLength() const { return FP - FTokenPtr; }
    QString TokenString() const { return FBuffer.mid(FTokenPtr, FP - FTokenPtr); }
    QString TokenStringStatsPack() const;
    int DrawBracketIndex() const { return FDrawBracketIndex; }
    int BracketIndex() const { return FBracketIndex; }
    int ElementIndex() const { return FElementIndex; }
    bool IsStartToken() const { return FIsStartToken; }
    // Turns Data from the state at the start of row Index into that of row Index + 1.
    virtual void LastTokenBracket(int Index, const TRowAttributeStringList& Strings, TRowAttributeData& Data);
    virtual bool IsReservedToken();
    // The colour entry of the current token; null for the normal colours.
    virtual TFountainColor* TokenToFountainColor() = 0;

protected:
    using Handler = void (TFountainParser::*)();

    // A virtual call made while the base constructor runs does not reach an override, so a derived
    // parser's bindings need a call made after construction.
    virtual void BindHandlers();
    void BindCharHandler(int Code, Handler H);
    void BindTokenHandler(int Kind, Handler H);
    void DispatchChar(QChar C);
    void DispatchToken(int Kind);

    virtual void SkipSpaces();
    virtual bool MatchBracketStart();
    virtual void ScanBracket();
    virtual bool MatchMailStart();
    virtual void ScanMail();
    virtual bool MatchUrlStart();
    virtual void ScanUrl();
    virtual void ScanReservedWord();
    virtual void ScanEndChar();
    virtual void ScanTab();
    virtual void ScanLineFeed();
    virtual void ScanReturn();
    virtual void ScanComment();
    virtual void ScanHexDigits();
    virtual void ScanNumber();
    virtual void ScanWord();
    virtual void ResumeWide();
    virtual void ScanWide();
    virtual void ScanSymbol();
    virtual void ResumeStartToken();
    virtual void ScanNormalToken();
    virtual void MarkReservedKind(int& Kind);
    // The base class names comments alone; a derived parser with other such kinds overrides this
    // and should keep the comment case if it still needs it.
    virtual bool ContinuedKinds(int Kind) const { return Kind == tkComment; }
    virtual bool LineCommentKinds(int Kind) const { return Kind == tkComment; }

    // The character at position I of the row, #0 past its end.
    QChar At(int I) const { return I < FBuffer.size() ? FBuffer.at(I) : QChar(0); }
    // At returns #0 past the row's end, so a scan that stops on this test needs no separate bounds
    // check. A NUL inside the text ends the scan in the same way.
    static bool IsEndChar(QChar C) { return C.isNull() || C == QLatin1Char('\n') || C == QLatin1Char('\r'); }
    bool TextAt(int I, const QString& S, bool IgnoreCase = false) const;

    // There are 256 slots but a QChar has 65536 values, so a character code needs a bound or a
    // mapping before it can be an index.
    Handler FMethodTable[256];
    Handler FTokenMethodTable[256];
    QString FBuffer;
    // The value -2 means a run without colouring, the one case in which FFountain may be null.
    int FBracketIndex = -2;
    QString FDataStr;
    int FDrawBracketIndex = -2;
    int FElementIndex = 0;
    // Not owned: the fountain has to live as long as the parser uses it.
    TFountain* FFountain;
    bool FIsStartToken = false;
    int FP = 0;
    TRowAttribute FPrevRowAttribute = raCrlf;
    int FPrevToken = 0;
    int FRemain = 0;
    TRowAttribute FRowAttribute = raCrlf;
    int FSourcePtr = 0;
    int FStartToken = 0;
    int FToken = 0;
    int FTokenPtr = 0;
    int FWrappedByte = 0;
};

// Two-character wide tokens carried to a row start without a character count: the
// pinned byte-era rule, kept as specified.
bool IsResumeWidePair(QChar First, QChar Second);
