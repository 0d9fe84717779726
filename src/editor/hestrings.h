#pragma once
// Row lists of the editor: string lists whose items carry per-row attributes, and the
// small string routines and dotted-line cache that the editor units share.

#include "editor/henotify.h"

#include <QColor>
#include <QImage>
#include <QSharedData>
#include <QString>

#include <stdexcept>
#include <vector>

class QPainter;

inline const char* const SListIndexError = "リストのインデックスが範囲を超えています";

class EStringListError : public std::runtime_error
{
public:
    EStringListError()
        : std::runtime_error(SListIndexError)
    {
    }
    QString message() const { return QString::fromUtf8(what()); }
};

enum TRowAttribute : quint8 { raCrlf = 0, raWrapped = 1, raEof = 2, raInvalid = 3 };

enum TRowMark : quint8 {
    rm0,
    rm1,
    rm2,
    rm3,
    rm4,
    rm5,
    rm6,
    rm7,
    rm8,
    rm9,
    rm10,
    rm11,
    rm12,
    rm13,
    rm14,
    rm15
};
// Bit n set for rm<n>.
using TRowMarks = quint16;
constexpr TRowMarks RowMarkBit(TRowMark m)
{
    return TRowMarks(1u << m);
}

// The parser's view of one row's start state.
struct TRowAttributeData
{
    TRowAttribute RowAttribute = raCrlf;
    TRowAttribute PrevRowAttribute = raCrlf;
    int BracketIndex = 0;
    int ElementIndex = 0;
    int WrappedByte = 0;
    int Remain = 0;
    char16_t StartToken = 0;
    char16_t PrevToken = 0;
    QString DataStr;

    bool operator==(const TRowAttributeData&) const = default;
};

// The two fields that hardly any row uses live apart, so that a row costs 40 bytes.
struct TheStringExtra : QSharedData
{
    QString FDataStr;
    quintptr FData = 0;
};

struct TheStringItem
{
    QString FString;
    QSharedDataPointer<TheStringExtra> FExtra; // null while both are empty
    // Only the low 32 bits of the two attribute words are ever used.
    quint32 FItem = 0;
    quint32 FItem2 = 0;

    quintptr Data() const { return FExtra ? FExtra->FData : 0; }
    QString DataStr() const { return FExtra ? FExtra->FDataStr : QString(); }
    void SetData(quintptr Value);
    void SetDataStr(const QString& Value);
};

// A string list whose items carry four extra fields. Rows live in blocks of a few hundred
// so that inserting or deleting in the middle of a million-row text moves one block only.
class TheStringList : public TEditorObject
{
public:
    TheStringList();
    ~TheStringList() override;
    TheStringList(const TheStringList&) = delete;
    TheStringList& operator=(const TheStringList&) = delete;

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    int Count() const { return FCount; }
    QString Get(int Index) const;
    QString Strings(int Index) const { return Get(Index); }
    // The row text without a copy: valid only until the list changes, and never to be kept,
    // since a loaded row may point into the list's own copy of the text.
    const QString& StringRef(int Index) const;
    virtual void Put(int Index, const QString& S);
    virtual int Add(const QString& S);
    virtual void Insert(int Index, const QString& S);
    virtual void Delete(int Index);
    virtual void Exchange(int Index1, int Index2);
    virtual void Clear();

    void BeginUpdate();
    void EndUpdate();

    quintptr Datas(int Index) const { return ItemAt(Index).Data(); }
    void SetDatas(int Index, quintptr Value) { ItemAt(Index).SetData(Value); }
    QString DataStrings(int Index) const { return ItemAt(Index).DataStr(); }
    void SetDataStrings(int Index, const QString& Value) { ItemAt(Index).SetDataStr(Value); }
    quintptr Items(int Index) const { return ItemAt(Index).FItem; }
    void SetItems(int Index, quintptr Value);
    quintptr Items2(int Index) const { return ItemAt(Index).FItem2; }
    void SetItems2(int Index, quintptr Value) { ItemAt(Index).FItem2 = quint32(Value); }

    // Whole items, for moving rows with all their fields.
    const TheStringItem& Item(int Index) const { return ItemAt(Index); }
    void SetItem(int Index, const TheStringItem& Value) { SetItem(Index, TheStringItem(Value)); }
    void SetItem(int Index, TheStringItem&& Value);

    // Rows whose attribute (the low two bits of Items) says that their line goes on in the
    // next row are counted per block, so that logical lines are found without a walk.
    static bool IsWrappedWord(quintptr Item) { return (Item & 0x3) == 1; }
    // Rows before Index whose line does not go on.
    int CountLineEndsBefore(int Index) const;
    // The row of the N-th (from 0) such row, or -1.
    int IndexOfLineEnd(int N) const;
    // Characters of the rows before Index, a row whose attribute is raCrlf counting two more
    // (its line break), also kept per block.
    int TextCharsBefore(int Index) const;
    // The first row of the block in which that count passes Offset (the last block when it
    // never does), and the count before that row.
    int BlockStartForChars(int Offset, int& CharsBefore) const;

protected:
    virtual void Changed();
    virtual void Changing();
    virtual void SetUpdateState(bool Updating);

    TheStringItem& ItemAt(int Index);
    const TheStringItem& ItemAt(int Index) const;
    // Raw storage operations: no index check beyond the asserts, no events.
    void InsertItems(int Index, int Count);
    void RemoveItems(int Index, int Count);
    // Appends one row in the cheapest way (bulk loading).
    void AppendItem(TheStringItem&& Item);
    // Keeps Text alive for as long as the rows are; rows made by RawRow point into it, so a
    // large text is loaded without one allocation per row.
    void KeepText(const QString& Text) { FTexts.push_back(Text); }
    static QString RawRow(const QString& Text, qsizetype Start, qsizetype Length);
    void CheckIndex(int Index) const;

    int FUpdateCount = 0;

    struct Block
    {
        int Start = 0;
        int Wrapped = 0;
        int Chars = 0;
        std::vector<TheStringItem> Items;
        void Recount();
    };
    static int ItemChars(const TheStringItem& Item)
    {
        return int(Item.FString.size()) + ((Item.FItem & 0x3) == 0 ? 2 : 0);
    }
    // Hands over every row and leaves the list empty (no events), for rebuilding the rows
    // in one pass with AppendItem.
    std::vector<Block> TakeBlocks();

private:
    void SetString(int Index, const QString& S);
    int FindBlock(int Index) const;
    void RenumberFrom(size_t BlockIndex);
    void ReleaseAll();

    std::vector<Block> FBlocks;
    std::vector<QString> FTexts;
    int FCount = 0;
    int FBaseUpdateCount = 0;
    mutable size_t FLastBlock = 0;
};

// Packs the row attributes into the two words of each item.
class TRowAttributeStringList : public TheStringList
{
public:
    TRowAttribute Rows(int Index) const { return TRowAttribute(Items(Index) & 0x3); }
    void SetRows(int Index, TRowAttribute Value) { SetBits1(Index, 0, 2, Value); }
    TRowAttribute PrevRows(int Index) const { return TRowAttribute((Items(Index) >> 2) & 0x3); }
    void SetPrevRows(int Index, TRowAttribute Value) { SetBits1(Index, 2, 2, Value); }
    int Brackets(int Index) const { return int((Items(Index) >> 4) & 0xF) - 2; }
    void SetBrackets(int Index, int Value) { SetBits1(Index, 4, 4, quint32(Value + 2)); }
    int Elements(int Index) const { return int((Items(Index) >> 8) & 0xFF); }
    void SetElements(int Index, int Value) { SetBits1(Index, 8, 8, quint32(Value)); }
    int WrappedBytes(int Index) const { return int((Items(Index) >> 16) & 0xFF); }
    void SetWrappedBytes(int Index, int Value) { SetBits1(Index, 16, 8, quint32(Value)); }
    int Remains(int Index) const { return int((Items(Index) >> 24) & 0xFF); }
    void SetRemains(int Index, int Value) { SetBits1(Index, 24, 8, quint32(Value)); }
    char16_t Tokens(int Index) const { return char16_t(Items2(Index) & 0xFF); }
    void SetTokens(int Index, char16_t Value) { SetBits2(Index, 0, 8, Value); }
    char16_t PrevTokens(int Index) const { return char16_t((Items2(Index) >> 8) & 0xFF); }
    void SetPrevTokens(int Index, char16_t Value) { SetBits2(Index, 8, 8, Value); }
    TRowMarks RowMarks(int Index) const { return TRowMarks((Items2(Index) >> 16) & 0xFFFF); }
    void SetRowMarks(int Index, TRowMarks Value) { SetBits2(Index, 16, 16, Value); }

private:
    static quintptr Replace(quintptr word, int shift, int bits, quint32 value)
    {
        const quintptr mask = ((quintptr(1) << bits) - 1) << shift;
        return (word & ~mask) | ((quintptr(value) << shift) & mask);
    }
    void SetBits1(int Index, int shift, int bits, quint32 v)
    {
        SetItems(Index, Replace(Items(Index), shift, bits, v));
    }
    void SetBits2(int Index, int shift, int bits, quint32 v)
    {
        SetItems2(Index, Replace(Items2(Index), shift, bits, v));
    }
};

// --- shared routines ---

// No character is a lead byte: text is UTF-16, so the byte-era pairing never applies.
inline bool IsLeadByteChar(QChar)
{
    return false;
}
// The pinned two-character blank: U+30FB followed by U+0040 counts as one wide blank.
inline bool IsWideBlankPair(QChar c1, QChar c2)
{
    return c1.unicode() == 0x30FB && c2.unicode() == 0x0040;
}

int CountChar(const QString& S, QChar C, int N);
bool IsLeadUnitAt(const QString& S, int Index);
bool IsTrailUnitAt(const QString& S, int Index);
QChar CharAtIndex(const QString& S, int Index);
bool ContainsSubText(const QString& Sub, const QString& S);
inline int IntMax(int A, int B)
{
    return A > B ? A : B;
}
inline int IntMin(int A, int B)
{
    return A < B ? A : B;
}
// Splits Text into lines (CR, LF, CR LF) into Strings under one update.
void SetStringsText(const QString& Text, TheStringList& Strings);
int LeadingBlankWidth(const QString& S);
QString TrimLeadingBlanks(const QString& S);

// --- dotted lines ---

void PaintDotLine(QImage& Image, int X, int Y, int Width, const QColor& Color, const QColor& BkColor);
void DrawDotLine(QPainter& Painter, int X1, int Y, int X2, const QColor& Color, const QColor& BkColor);

class TDotLineItem
{
public:
    TDotLineItem(const QColor& Color, const QColor& BkColor, int Width);
    const QColor& BkColor() const { return FBkColor; }
    const QColor& Color() const { return FColor; }
    const QImage& Line() const { return FLine; }
    bool Equal(const QColor& Color, const QColor& BkColor) const
    {
        return FColor == Color && FBkColor == BkColor;
    }
    void Paint();

private:
    QColor FBkColor;
    QColor FColor;
    QImage FLine;
};

// One cached one-pixel-high line per colour pair, never evicted.
class TDotLineCollection
{
public:
    explicit TDotLineCollection(int Width = 4096)
        : FWidth(Width)
    {
    }
    const QImage& LineBitmap(const QColor& AColor, const QColor& ABkColor);
    int Count() const { return int(FItems.size()); }

private:
    int FWidth;
    std::vector<std::unique_ptr<TDotLineItem>> FItems;
};

TDotLineCollection& DotLineCollection();
