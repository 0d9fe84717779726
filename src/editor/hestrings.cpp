#include "editor/hestrings.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {
// Blocks split when they reach twice this size and merge away when they empty.
constexpr size_t BlockSize = 256;
} // namespace

void TheStringItem::SetData(quintptr Value)
{
    if (!FExtra && Value == 0)
        return;
    if (!FExtra)
        FExtra = new TheStringExtra;
    FExtra->FData = Value;
}

void TheStringItem::SetDataStr(const QString& Value)
{
    if (!FExtra && Value.isEmpty())
        return;
    if (!FExtra)
        FExtra = new TheStringExtra;
    FExtra->FDataStr = Value;
}

TheStringList::TheStringList() = default;

void TheStringList::Block::Recount()
{
    Wrapped = 0;
    Chars = 0;
    for (const TheStringItem& item : Items) {
        if (IsWrappedWord(item.FItem))
            ++Wrapped;
        Chars += ItemChars(item);
    }
}

void TheStringList::SetItems(int Index, quintptr Value)
{
    CheckIndex(Index);
    Block& b = FBlocks[size_t(FindBlock(Index))];
    TheStringItem& item = b.Items[size_t(Index - b.Start)];
    b.Wrapped += int(IsWrappedWord(Value)) - int(IsWrappedWord(item.FItem));
    b.Chars -= ItemChars(item);
    item.FItem = quint32(Value);
    b.Chars += ItemChars(item);
}

void TheStringList::SetItem(int Index, TheStringItem&& Value)
{
    CheckIndex(Index);
    Block& b = FBlocks[size_t(FindBlock(Index))];
    TheStringItem& item = b.Items[size_t(Index - b.Start)];
    b.Wrapped += int(IsWrappedWord(Value.FItem)) - int(IsWrappedWord(item.FItem));
    b.Chars += ItemChars(Value) - ItemChars(item);
    item = std::move(Value);
}

int TheStringList::CountLineEndsBefore(int Index) const
{
    Index = std::clamp(Index, 0, FCount);
    int ends = 0;
    for (const Block& b : FBlocks) {
        const int size = int(b.Items.size());
        if (b.Start + size <= Index) {
            ends += size - b.Wrapped;
            continue;
        }
        for (int i = 0; i < Index - b.Start; ++i)
            if (!IsWrappedWord(b.Items[size_t(i)].FItem))
                ++ends;
        break;
    }
    return ends;
}

void TheStringList::SetString(int Index, const QString& S)
{
    CheckIndex(Index);
    Block& b = FBlocks[size_t(FindBlock(Index))];
    TheStringItem& item = b.Items[size_t(Index - b.Start)];
    b.Chars += int(S.size()) - int(item.FString.size());
    item.FString = S;
}

int TheStringList::TextCharsBefore(int Index) const
{
    Index = std::clamp(Index, 0, FCount);
    int chars = 0;
    for (const Block& b : FBlocks) {
        const int size = int(b.Items.size());
        if (b.Start + size <= Index) {
            chars += b.Chars;
            continue;
        }
        for (int i = 0; i < Index - b.Start; ++i)
            chars += ItemChars(b.Items[size_t(i)]);
        break;
    }
    return chars;
}

int TheStringList::BlockStartForChars(int Offset, int& CharsBefore) const
{
    CharsBefore = 0;
    for (size_t i = 0; i < FBlocks.size(); ++i) {
        const Block& b = FBlocks[i];
        if (CharsBefore + b.Chars > Offset || i + 1 == FBlocks.size())
            return b.Start;
        CharsBefore += b.Chars;
    }
    return 0;
}

int TheStringList::IndexOfLineEnd(int N) const
{
    if (N < 0)
        return -1;
    int ends = 0;
    for (const Block& b : FBlocks) {
        const int inBlock = int(b.Items.size()) - b.Wrapped;
        if (ends + inBlock <= N) {
            ends += inBlock;
            continue;
        }
        for (size_t i = 0; i < b.Items.size(); ++i)
            if (!IsWrappedWord(b.Items[i].FItem) && ends++ == N)
                return b.Start + int(i);
    }
    return -1;
}

TheStringList::~TheStringList()
{
    OnChange = nullptr;
    OnChanging = nullptr;
}

void TheStringList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= FCount)
        throw EStringListError();
}

int TheStringList::FindBlock(int Index) const
{
    if (FLastBlock < FBlocks.size()) {
        const Block& b = FBlocks[FLastBlock];
        if (Index >= b.Start && Index < b.Start + int(b.Items.size()))
            return int(FLastBlock);
    }
    auto it = std::upper_bound(FBlocks.begin(), FBlocks.end(), Index,
                               [](int i, const Block& b) { return i < b.Start; });
    const size_t bi = size_t(it - FBlocks.begin()) - 1;
    FLastBlock = bi;
    return int(bi);
}

TheStringItem& TheStringList::ItemAt(int Index)
{
    CheckIndex(Index);
    Block& b = FBlocks[size_t(FindBlock(Index))];
    return b.Items[size_t(Index - b.Start)];
}

const TheStringItem& TheStringList::ItemAt(int Index) const
{
    CheckIndex(Index);
    const Block& b = FBlocks[size_t(FindBlock(Index))];
    return b.Items[size_t(Index - b.Start)];
}

const QString& TheStringList::StringRef(int Index) const
{
    return ItemAt(Index).FString;
}

void TheStringList::RenumberFrom(size_t BlockIndex)
{
    int start =
        BlockIndex == 0 ? 0 : FBlocks[BlockIndex - 1].Start + int(FBlocks[BlockIndex - 1].Items.size());
    for (size_t i = BlockIndex; i < FBlocks.size(); ++i) {
        FBlocks[i].Start = start;
        start += int(FBlocks[i].Items.size());
    }
}

void TheStringList::InsertItems(int Index, int Count)
{
    Q_ASSERT(Index >= 0 && Index <= FCount && Count >= 0);
    if (Count == 0)
        return;
    size_t bi;
    if (FBlocks.empty()) {
        FBlocks.push_back(Block{});
        bi = 0;
    } else if (Index == FCount) {
        bi = FBlocks.size() - 1;
    } else {
        bi = size_t(FindBlock(Index));
    }
    Block& b = FBlocks[bi];
    const size_t offset = size_t(Index - b.Start);
    b.Items.insert(b.Items.begin() + qsizetype(offset), size_t(Count), TheStringItem{});
    b.Chars += 2 * Count; // an empty row ending with a line break
    FCount += Count;
    if (b.Items.size() >= 2 * BlockSize) {
        // Split into blocks of BlockSize rows.
        std::vector<TheStringItem> all = std::move(b.Items);
        std::vector<Block> pieces;
        for (size_t i = 0; i < all.size(); i += BlockSize) {
            Block piece;
            const size_t end = std::min(all.size(), i + BlockSize);
            piece.Items.assign(std::make_move_iterator(all.begin() + qsizetype(i)),
                               std::make_move_iterator(all.begin() + qsizetype(end)));
            piece.Recount();
            pieces.push_back(std::move(piece));
        }
        FBlocks.erase(FBlocks.begin() + qsizetype(bi));
        FBlocks.insert(FBlocks.begin() + qsizetype(bi), std::make_move_iterator(pieces.begin()),
                       std::make_move_iterator(pieces.end()));
    }
    RenumberFrom(bi);
    FLastBlock = bi;
}

void TheStringList::RemoveItems(int Index, int Count)
{
    Q_ASSERT(Index >= 0 && Count >= 0 && Index + Count <= FCount);
    if (Count == 0)
        return;
    size_t bi = size_t(FindBlock(Index));
    const size_t first = bi;
    int offset = Index - FBlocks[bi].Start;
    int remaining = Count;
    while (remaining > 0) {
        auto& items = FBlocks[bi].Items;
        const int take = std::min(remaining, int(items.size()) - offset);
        for (int k = offset; k < offset + take; ++k) {
            if (IsWrappedWord(items[size_t(k)].FItem))
                --FBlocks[bi].Wrapped;
            FBlocks[bi].Chars -= ItemChars(items[size_t(k)]);
        }
        items.erase(items.begin() + offset, items.begin() + offset + take);
        remaining -= take;
        offset = 0;
        ++bi;
    }
    FCount -= Count;
    FBlocks.erase(std::remove_if(FBlocks.begin() + qsizetype(first), FBlocks.begin() + qsizetype(bi),
                                 [](const Block& b) { return b.Items.empty(); }),
                  FBlocks.begin() + qsizetype(bi));
    // Merge a small block into its neighbour so that deletions do not leave dust.
    if (first < FBlocks.size() && first + 1 < FBlocks.size() &&
        FBlocks[first].Items.size() + FBlocks[first + 1].Items.size() < BlockSize) {
        auto& dst = FBlocks[first].Items;
        auto& src = FBlocks[first + 1].Items;
        dst.insert(dst.end(), std::make_move_iterator(src.begin()), std::make_move_iterator(src.end()));
        FBlocks[first].Wrapped += FBlocks[first + 1].Wrapped;
        FBlocks[first].Chars += FBlocks[first + 1].Chars;
        FBlocks.erase(FBlocks.begin() + qsizetype(first) + 1);
    }
    RenumberFrom(first < FBlocks.size() ? first : FBlocks.size());
    FLastBlock = 0;
}

void TheStringList::AppendItem(TheStringItem&& Item)
{
    if (FBlocks.empty() || FBlocks.back().Items.size() >= BlockSize) {
        Block b;
        b.Start = FCount;
        b.Items.reserve(BlockSize);
        FBlocks.push_back(std::move(b));
    }
    Block& b = FBlocks.back();
    if (IsWrappedWord(Item.FItem))
        ++b.Wrapped;
    b.Chars += ItemChars(Item);
    b.Items.push_back(std::move(Item));
    ++FCount;
}

std::vector<TheStringList::Block> TheStringList::TakeBlocks()
{
    std::vector<Block> blocks = std::move(FBlocks);
    FBlocks.clear();
    FCount = 0;
    FLastBlock = 0;
    return blocks;
}

void TheStringList::ReleaseAll()
{
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    FTexts.clear();
    FCount = 0;
    FLastBlock = 0;
}

QString TheStringList::RawRow(const QString& Text, qsizetype Start, qsizetype Length)
{
    return Length == 0 ? QString() : QString::fromRawData(Text.constData() + Start, Length);
}

QString TheStringList::Get(int Index) const
{
    const QString& s = ItemAt(Index).FString;
    // A row that points into a loaded text leaves the list as a copy of its own.
    if (!s.isEmpty() && !s.data_ptr().isMutable())
        return QString(s.constData(), s.size());
    return s;
}

void TheStringList::Put(int Index, const QString& S)
{
    CheckIndex(Index);
    Changing();
    SetString(Index, S);
    Changed();
}

int TheStringList::Add(const QString& S)
{
    const int index = FCount;
    Insert(index, S);
    return index;
}

void TheStringList::Insert(int Index, const QString& S)
{
    if (Index < 0 || Index > FCount)
        throw EStringListError();
    Changing();
    InsertItems(Index, 1);
    SetString(Index, S);
    Changed();
}

void TheStringList::Delete(int Index)
{
    CheckIndex(Index);
    Changing();
    RemoveItems(Index, 1);
    Changed();
}

void TheStringList::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    TheStringItem a = ItemAt(Index1);
    TheStringItem b = ItemAt(Index2);
    SetItem(Index1, std::move(b));
    SetItem(Index2, std::move(a));
    Changed();
}

void TheStringList::Clear()
{
    if (FCount == 0)
        return;
    Changing();
    ReleaseAll();
    Changed();
}

void TheStringList::BeginUpdate()
{
    if (FBaseUpdateCount++ == 0)
        SetUpdateState(true);
}

void TheStringList::EndUpdate()
{
    if (--FBaseUpdateCount == 0)
        SetUpdateState(false);
}

void TheStringList::SetUpdateState(bool Updating)
{
    if (Updating) {
        Changing();
        ++FUpdateCount;
    } else {
        --FUpdateCount;
        Changed();
    }
}

void TheStringList::Changed()
{
    if (FUpdateCount == 0 && OnChange)
        OnChange(this);
}

void TheStringList::Changing()
{
    if (FUpdateCount == 0 && OnChanging)
        OnChanging(this);
}

// --- routines ---

int CountChar(const QString& S, QChar C, int N)
{
    const int n = std::min(int(S.size()), N);
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (S.at(i) == C)
            ++count;
    return count;
}

bool IsLeadUnitAt(const QString& S, int Index)
{
    for (int i = 1; i <= S.size() && i <= Index; ++i) {
        if (IsLeadByteChar(S.at(i - 1))) {
            if (i == Index)
                return true;
            ++i; // the trail
        }
    }
    return false;
}

bool IsTrailUnitAt(const QString& S, int Index)
{
    for (int i = 1; i <= S.size() && i <= Index; ++i) {
        if (IsLeadByteChar(S.at(i - 1))) {
            if (i + 1 == Index)
                return true;
            ++i;
        }
    }
    return false;
}

QChar CharAtIndex(const QString& S, int Index)
{
    if (Index < 1 || Index > S.size())
        return QChar(0);
    return S.at(Index - 1);
}

bool ContainsSubText(const QString& Sub, const QString& S)
{
    if (Sub.isEmpty() || Sub.size() > S.size())
        return false;
    int i = 0;
    while (i + Sub.size() <= S.size()) {
        if (QStringView(S).mid(i, Sub.size()) == Sub)
            return true;
        i += IsLeadByteChar(S.at(i)) ? 2 : 1;
    }
    return false;
}

void SetStringsText(const QString& Text, TheStringList& Strings)
{
    Strings.BeginUpdate();
    struct Ender
    {
        TheStringList& s;
        ~Ender() { s.EndUpdate(); }
    } ender{Strings};
    Strings.Clear();
    if (Text.isEmpty())
        return;
    int lines = int(Text.count(QLatin1Char('\n')));
    if (Text.back() != QLatin1Char('\n'))
        ++lines;
    for (int k = 0; k < lines; ++k)
        Strings.Add(QString());
    const QChar* p = Text.constData();
    const QChar* end = p + Text.size();
    int k = 0;
    while (p < end && !p->isNull()) {
        const QChar* start = p;
        while (p < end && !p->isNull() && *p != QLatin1Char('\r') && *p != QLatin1Char('\n'))
            ++p;
        const QString line(start, int(p - start));
        if (k < Strings.Count())
            Strings.Put(k, line);
        else
            Strings.Add(line);
        ++k;
        if (p < end && *p == QLatin1Char('\r'))
            ++p;
        if (p < end && *p == QLatin1Char('\n'))
            ++p;
    }
}

int LeadingBlankWidth(const QString& S)
{
    if (S.isEmpty())
        return -1;
    int width = 0;
    for (int i = 0; i < S.size(); ++i) {
        if (S.at(i) == QLatin1Char(' ')) {
            ++width;
        } else if (i + 1 < S.size() && IsWideBlankPair(S.at(i), S.at(i + 1))) {
            width += 2;
            ++i;
        } else {
            break;
        }
    }
    return width;
}

QString TrimLeadingBlanks(const QString& S)
{
    int i = 0;
    while (i < S.size()) {
        if (S.at(i).unicode() <= 0x20)
            ++i;
        else if (i + 1 < S.size() && IsWideBlankPair(S.at(i), S.at(i + 1)))
            i += 2;
        else
            break;
    }
    return S.mid(i);
}

// --- dotted lines ---

void PaintDotLine(QImage& Image, int X, int Y, int Width, const QColor& Color, const QColor& BkColor)
{
    for (int x = X; x < X + Width && x < Image.width(); ++x)
        if (x >= 0 && Y >= 0 && Y < Image.height())
            Image.setPixelColor(x, Y, ((x - X) % 2 == 0) ? Color : BkColor);
}

TDotLineItem::TDotLineItem(const QColor& Color, const QColor& BkColor, int Width)
    : FBkColor(BkColor)
    , FColor(Color)
    , FLine(Width, 1, QImage::Format_RGB32)
{
}

void TDotLineItem::Paint()
{
    PaintDotLine(FLine, 0, 0, FLine.width(), FColor, FBkColor);
}

const QImage& TDotLineCollection::LineBitmap(const QColor& AColor, const QColor& ABkColor)
{
    for (const auto& item : FItems)
        if (item->Equal(AColor, ABkColor))
            return item->Line();
    FItems.push_back(std::make_unique<TDotLineItem>(AColor, ABkColor, FWidth));
    FItems.back()->Paint();
    return FItems.back()->Line();
}

TDotLineCollection& DotLineCollection()
{
    static TDotLineCollection collection([] {
        // As wide as the screen, or a generous width without one.
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? std::max(screen->geometry().width(), 1) : 4096;
    }());
    return collection;
}

void DrawDotLine(QPainter& Painter, int X1, int Y, int X2, const QColor& Color, const QColor& BkColor)
{
    const QImage& line = DotLineCollection().LineBitmap(Color, BkColor);
    Painter.drawImage(QPoint(X1, Y), line, QRect(0, 0, X2 - X1 + 1, 1));
}
