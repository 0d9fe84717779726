#include "editor/herows.h"

#include "editor/editorfountain.h"

#include <algorithm>

namespace {

// Closes a list update however the work ends.
struct ListUpdate
{
    TheStringList& list;
    explicit ListUpdate(TheStringList& l)
        : list(l)
    {
        list.BeginUpdate();
    }
    ~ListUpdate() { list.EndUpdate(); }
};

// Colours with an empty SQL fountain when no editor is attached.
TFountain* FallbackFountain()
{
    static TEditorFountain fountain;
    return &fountain;
}

constexpr int DefaultScreenRows = 64;

} // namespace

TEditorScreenStrings::TEditorScreenStrings()
    : FUndoObj(std::make_unique<TEditorUndoObj>(this))
    , FWrapOption(std::make_unique<TEditorWrapOption>())
{
    FWrapOption->OnChange = [this](TEditorObject* s) { WrapOptionChanged(s); };
    OnChange = [this](TEditorObject* s) { ListChanged(s); };
}

TEditorScreenStrings::~TEditorScreenStrings()
{
    OnChange = nullptr;
    OnChanging = nullptr;
}

void TEditorScreenStrings::AddClient(TEditorClient* Editor)
{
    FClients.push_back(Editor);
}

void TEditorScreenStrings::RemoveClient(TEditorClient* Editor)
{
    auto it = std::find(FClients.begin(), FClients.end(), Editor);
    if (it != FClients.end())
        FClients.erase(it);
}

TEditorClient* TEditorScreenStrings::ActiveClient() const
{
    for (TEditorClient* c : FClients)
        if (c->HasFocus())
            return c;
    return MainClient();
}

TEditorMeasure TEditorScreenStrings::Measure() const
{
    TEditorMeasure m;
    if (const TEditorClient* c = MainClient()) {
        m.TabSpaceCount = c->TabSpaceCount();
        m.CjkFont = c->UsesCjkFont();
        m.Delimiters = c->Delimiters();
    }
    m.WordWrap = FWordWrap;
    m.WrapByte = FWrapOption->WrapByte();
    return m;
}

// --- reading rows ---

void TEditorScreenStrings::AddRowBreak(int Index, QString& S) const
{
    if (Index >= 0 && Index < Count() && Rows(Index) == raCrlf)
        S += QStringLiteral("\r\n");
}

void TEditorScreenStrings::ReadRows(int Index, int RowCount, QString& S, int& RowsRead,
                                    TRowAttribute& LastAttribute) const
{
    S.clear();
    RowsRead = 0;
    LastAttribute = raInvalid;
    if (Index < 0 || Index >= Count() || RowCount == 0)
        return;
    const int end = RowCount < 0 ? LineEndRow(Index) : std::min(Index + RowCount - 1, Count() - 1);
    for (int r = Index; r <= end; ++r) {
        const QString& row = StringRef(r);
        S.append(row.constData(), row.size()); // always a copy of its own
        AddRowBreak(r, S);
    }
    RowsRead = end - Index + 1;
    LastAttribute = Rows(end);
}

int TEditorScreenStrings::LineStartRow(int Index) const
{
    Index = std::min(Index, Count());
    while (Index > 0 && Rows(Index - 1) == raWrapped)
        --Index;
    return Index;
}

int TEditorScreenStrings::LineEndRow(int Index) const
{
    if (Index < 0)
        return Index;
    while (Index < Count() - 1 && Rows(Index) == raWrapped)
        ++Index;
    return Index;
}

// --- changing rows ---

TRowMarks TEditorScreenStrings::DeleteRows(int Index, int Count)
{
    if (Index < 0 || Index >= this->Count() || Count <= 0)
        return 0;
    if (Index + Count > this->Count())
        throw EStringListError();
    TRowMarks marks = 0;
    for (int r = Index; r < Index + Count; ++r)
        marks |= RowMarks(r);
    Changing();
    RemoveItems(Index, Count);
    ShiftComputed(Index, -Count);
    Changed();
    return marks;
}

void TEditorScreenStrings::ReplaceRows(int Index, int Count, const TEditorStringList& NewRows)
{
    ListUpdate update(*this);
    const int N = NewRows.Count();
    std::vector<TRowMarks> marks(size_t(N), 0);
    if (N < Count) {
        // The surviving old rows are matched from the end of the region.
        const TRowMarks removed = DeleteRows(Index, Count - N);
        for (int k = 0; k < N; ++k)
            marks[size_t(k)] = RowMarks(Index + k);
        if (N == 0)
            ExcludeRowMarks(removed);
        else
            marks[0] |= removed;
    } else if (N > Count) {
        std::vector<TRowMarks> old(static_cast<size_t>(Count));
        for (int k = 0; k < Count; ++k)
            old[size_t(k)] = RowMarks(Index + k);
        Changing();
        InsertItems(Index + Count, N - Count);
        ShiftComputed(Index + Count, N - Count);
        Changed();
        for (int k = 1; k < Count; ++k)
            marks[size_t(k + N - Count)] = old[size_t(k)];
        if (Count > 0) {
            // A mark follows its text down when the insertion happened at the row start.
            const TEditorClient* active = ActiveClient();
            const bool atRowStart = active && active->Col() == 0;
            marks[size_t(atRowStart ? N - Count : 0)] |= old[0];
        }
    } else {
        for (int k = 0; k < N; ++k)
            marks[size_t(k)] = RowMarks(Index + k);
    }
    for (int k = 0; k < N; ++k) {
        TheStringItem item = NewRows.Item(k);
        item.FItem2 = (item.FItem2 & 0xFFFFu) | (quint32(marks[size_t(k)]) << 16);
        SetItem(Index + k, std::move(item));
    }
}

void TEditorScreenStrings::UpdateRows(int Index, int Count, const QString& S)
{
    if (Index < 0 || Index + Count - 1 > this->Count() - 1 || Count < 0 || (Count == 0 && S.isEmpty()))
        return;
    const int First = std::max(LineStartRow(Index), Index - 1);
    const int Last = Index + Count - 1;
    int End = LineEndRow(Last);
    ListUpdate update(*this);
    int Deleted = 0;
    int Inserted = 0;
    int Changed = 0;
    TRowAttribute attribute;
    if (First == Index && End == Last && S.isEmpty() && Count > 0) {
        TUndoData* undo = FUndoObj->NewUndoData();
        undo->DataRow = Index;
        ReadRows(Index, Count, undo->InsertStr, Deleted, undo->RowAttribute);
        const TRowMarks marks = DeleteRows(Index, Count);
        if (this->Count() > 0) {
            const int target = std::min(Index, this->Count() - 1);
            SetRowMarks(target, RowMarks(target) | marks);
        } else {
            ExcludeRowMarks(marks);
        }
        Changed = UpdateRowStates(Index, true);
        SetDrawInfo(Index, Deleted, 0, Changed);
        return;
    }
    if (Last < End && End >= 0 && End < this->Count()) {
        attribute = Rows(End);
    } else if (End < this->Count() - 1) {
        End = LineEndRow(End + 1);
        attribute = Rows(End);
    } else {
        attribute = (!S.isEmpty() && S.back() == QLatin1Char('\n')) ? raCrlf : raEof;
    }
    TUndoData* undo = FUndoObj->NewUndoData();
    undo->DataRow = First;
    ReadRows(First, End - First + 1, undo->InsertStr, Deleted, undo->RowAttribute);

    QString T;
    for (int r = First; r < Index; ++r) {
        T.append(StringRef(r).constData(), StringRef(r).size());
        AddRowBreak(r, T);
    }
    T.append(S.constData(), S.size());
    for (int r = Last + 1; r <= End; ++r) {
        T.append(StringRef(r).constData(), StringRef(r).size());
        AddRowBreak(r, T);
    }
    TEditorStringList newRows;
    TextToRows(T, newRows);
    newRows.SetRows(newRows.Count() - 1, attribute);
    undo->DeleteCount = Inserted = newRows.Count();
    ReplaceRows(First, End - First + 1, newRows);
    Changed = UpdateRowStates(First, true);
    SetDrawInfo(First, Deleted, Inserted, Changed);
}

void TEditorScreenStrings::ChangeRowMarks(int Index, TRowMarks Value)
{
    if (Index < 0 || Index >= Count())
        return;
    const TRowMarks old = RowMarks(Index);
    if (old == Value)
        return;
    IncludeRowMarks(TRowMarks(Value & ~old));
    ExcludeRowMarks(TRowMarks(old & ~Value));
    SetRowMarks(Index, Value);
    for (TEditorClient* c : FClients)
        c->RowMarksChanged(Index);
}

void TEditorScreenStrings::SetDrawInfo(int Start, int Delete, int Insert, int Invalid)
{
    FDrawInfo = {Start, Delete, Insert, Invalid, true};
}

// --- colouring state ---

TRowAttributeData TEditorScreenStrings::InitialState() const
{
    TRowAttributeData d;
    d.BracketIndex = -1;
    return d;
}

TRowAttributeData TEditorScreenStrings::RowData(int Index) const
{
    TRowAttributeData d;
    d.RowAttribute = Rows(Index);
    d.PrevRowAttribute = PrevRows(Index);
    d.BracketIndex = Brackets(Index);
    d.ElementIndex = Elements(Index);
    d.WrappedByte = WrappedBytes(Index);
    d.Remain = Remains(Index);
    d.StartToken = Tokens(Index);
    d.PrevToken = PrevTokens(Index);
    d.DataStr = DataStrings(Index);
    return d;
}

void TEditorScreenStrings::StoreRowState(int Row, const TRowAttributeData& d)
{
    quintptr w1 = Items(Row) & 0x3;
    w1 |= quintptr(d.PrevRowAttribute & 0x3) << 2;
    w1 |= quintptr((d.BracketIndex + 2) & 0xF) << 4;
    w1 |= quintptr(std::clamp(d.ElementIndex, 0, 255)) << 8;
    w1 |= quintptr(std::clamp(d.WrappedByte, 0, 255)) << 16;
    w1 |= quintptr(std::clamp(d.Remain, 0, 255)) << 24;
    SetItems(Row, w1);
    quintptr w2 = Items2(Row) & ~quintptr(0xFFFF);
    w2 |= quintptr(d.StartToken & 0xFF) | quintptr(d.PrevToken & 0xFF) << 8;
    SetItems2(Row, w2);
    if (d.DataStr != DataStrings(Row))
        SetDataStrings(Row, d.DataStr);
}

bool TEditorScreenStrings::SameRowState(int Row, const TRowAttributeData& d) const
{
    return PrevRows(Row) == d.PrevRowAttribute && Brackets(Row) == d.BracketIndex &&
           Elements(Row) == d.ElementIndex && WrappedBytes(Row) == d.WrappedByte &&
           Remains(Row) == d.Remain && Tokens(Row) == d.StartToken && PrevTokens(Row) == d.PrevToken &&
           DataStrings(Row) == d.DataStr;
}

void TEditorScreenStrings::ClearRowState(int Row)
{
    SetItems(Row, Items(Row) & 0x3);
    SetItems2(Row, Items2(Row) & ~quintptr(0xFFFF));
    if (!DataStrings(Row).isEmpty())
        SetDataStrings(Row, QString());
}

void TEditorScreenStrings::MarkUncomputedFrom(int Row)
{
    const int end = std::min(FComputedEnd, Count());
    for (int r = std::max(Row, 0); r < end; ++r)
        ClearRowState(r);
    FComputedEnd = std::min(FComputedEnd, std::max(Row, 0));
}

void TEditorScreenStrings::ShiftComputed(int Index, int Delta)
{
    if (FComputedEnd > Index)
        FComputedEnd = std::max(Index, FComputedEnd + Delta);
}

std::unique_ptr<TFountainParser> TEditorScreenStrings::StateParser() const
{
    const TEditorClient* main = MainClient();
    TFountain* fountain = main && main->ActiveFountain() ? main->ActiveFountain() : FallbackFountain();
    return fountain->CreateParser();
}

int TEditorScreenStrings::UpdateRowStates(int Index, bool Notify)
{
    if (Index < 0 || Index >= Count())
        return 0;
    if (Notify && Index - FComputedEnd >= LazyStateRows)
        return 0;
    const TEditorClient* main = MainClient();
    const std::unique_ptr<TFountainParser> parser = StateParser();

    int start = 0;
    TRowAttributeData d = InitialState();
    for (int r = std::min(Index - 1, FComputedEnd - 1); r >= 0; --r) {
        if (Brackets(r) != -2) {
            d = RowData(r);
            d.RowAttribute = Rows(r);
            parser->LastTokenBracket(r, *this, d);
            d.PrevRowAttribute = Rows(r);
            start = r + 1;
            break;
        }
    }
    const int screenRows = main ? main->ScreenRows() : DefaultScreenRows;
    const int limit = std::min(std::max(screenRows, 1) * 2 + Index, Count() - 1);
    int changed = 0;
    for (int r = start; r <= limit; ++r) {
        if (SameRowState(r, d))
            return changed;
        StoreRowState(r, d);
        FComputedEnd = std::max(FComputedEnd, r + 1);
        if (Notify) {
            ++changed;
            for (TEditorClient* c : FClients)
                c->InvalidateRow(r);
        }
        d.RowAttribute = Rows(r);
        parser->LastTokenBracket(r, *this, d);
        d.PrevRowAttribute = Rows(r);
    }
    MarkUncomputedFrom(limit + 1);
    return changed;
}

bool TEditorScreenStrings::ComputeRowStatesAhead(int Last, int MaxRows)
{
    Last = std::min(Last, Count() - 1);
    if (FComputedEnd > Last)
        return true;
    const std::unique_ptr<TFountainParser> parser = StateParser();
    TRowAttributeData d = InitialState();
    if (FComputedEnd > 0) {
        const int r = FComputedEnd - 1;
        d = RowData(r);
        parser->LastTokenBracket(r, *this, d);
        d.PrevRowAttribute = Rows(r);
    }
    const int end = std::min(Count(), FComputedEnd + std::max(MaxRows, 1));
    for (int r = FComputedEnd; r < end; ++r) {
        StoreRowState(r, d);
        d.RowAttribute = Rows(r);
        parser->LastTokenBracket(r, *this, d);
        d.PrevRowAttribute = Rows(r);
    }
    FComputedEnd = end;
    return FComputedEnd > Last;
}

std::vector<TRowAttributeData> TEditorScreenStrings::GuessRowStates(int First, int Last) const
{
    // Enough rows to close what a statement or two may have opened.
    constexpr int LeadRows = 64;
    std::vector<TRowAttributeData> states;
    Last = std::min(Last, Count() - 1);
    if (First < 0 || First > Last)
        return states;
    states.reserve(size_t(Last - First + 1));
    const std::unique_ptr<TFountainParser> parser = StateParser();
    TRowAttributeData d = InitialState();
    for (int r = LineStartRow(std::max(0, First - LeadRows)); r <= Last; ++r) {
        if (r >= First)
            states.push_back(d);
        d.RowAttribute = Rows(r);
        parser->LastTokenBracket(r, *this, d);
        d.PrevRowAttribute = Rows(r);
    }
    return states;
}

void TEditorScreenStrings::InitRowStates()
{
    const TEditorClient* main = MainClient();
    if (main && (main->IsLoading() || main->IsDestroying()))
        return;
    MarkUncomputedFrom(0);
    if (Count() == 0)
        return;
    const std::unique_ptr<TFountainParser> parser = StateParser();
    const int screenRows = main ? main->ScreenRows() : DefaultScreenRows;
    // A view far down the text is painted from guessed states until the rows above it are
    // computed (GuessRowStates), so only the first screens are computed here.
    const int top = main && main->TopRow() < LazyStateRows ? main->TopRow() : 0;
    const int last = main && main->InitBracketsFull()
                         ? Count() - 1
                         : std::min(Count() - 1, std::max(screenRows, 1) * 2 + top);
    TRowAttributeData d = InitialState();
    for (int r = 0; r <= last; ++r) {
        StoreRowState(r, d);
        d.RowAttribute = Rows(r);
        parser->LastTokenBracket(r, *this, d);
        d.PrevRowAttribute = Rows(r);
    }
    FComputedEnd = last + 1;
}

// --- wrapping ---

void TEditorScreenStrings::TextToRows(const QString& S, TEditorStringList& NewRows) const
{
    ListUpdate update(NewRows);
    NewRows.Clear();
    if (S.isEmpty()) {
        NewRows.Add(QString());
        return;
    }
    if (!FWordWrap) {
        SetStringsText(S, NewRows);
        return;
    }
    TEditorStringList lines;
    SetStringsText(S, lines);
    const TEditorMeasure m = Measure();
    for (int i = 0; i < lines.Count(); ++i) {
        const QStringList cut = CutLine(lines.StringRef(i), *FWrapOption, m);
        for (int k = 0; k < cut.size(); ++k) {
            const int row = NewRows.Add(cut[k]);
            NewRows.SetRows(row, k + 1 < cut.size() ? raWrapped : raCrlf);
        }
    }
}

int TEditorScreenStrings::WrapRowCount(const QString& S) const
{
    if (!FWordWrap)
        return 1;
    const TEditorMeasure m = Measure();
    if (ExpandTabLength(S, m) < FWrapOption->WrapByte())
        return 1;
    return int(CutLine(S, *FWrapOption, m).size());
}

// Puts one logical line (its old rows) back as rows: cut to the wrap width, or joined.
// Rows that come out unchanged keep everything they carried.
void TEditorScreenStrings::AppendLine(std::vector<TheStringItem>& Line, bool Wrap, const TEditorMeasure& M)
{
    const int W = FWrapOption->WrapByte();
    if (Line.size() == 1 && (!Wrap || ExpandTabLength(Line[0].FString, M) < W)) {
        if (IsWrappedWord(Line[0].FItem))
            Line[0].FItem = (Line[0].FItem & ~0x3u) | raCrlf;
        AppendItem(std::move(Line[0]));
        return;
    }
    QString text;
    for (const TheStringItem& item : Line)
        text += item.FString;
    const QStringList cut =
        !Wrap || ExpandTabLength(text, M) < W ? QStringList{text} : CutLine(text, *FWrapOption, M);
    bool same = cut.size() == qsizetype(Line.size());
    for (qsizetype k = 0; same && k < cut.size(); ++k)
        same = cut[k] == Line[size_t(k)].FString;
    if (same) {
        for (TheStringItem& item : Line)
            AppendItem(std::move(item));
        return;
    }
    // The k-th new row takes the marks of the k-th old row; rows beyond give theirs to the
    // last new row.
    std::vector<TRowMarks> marks(size_t(cut.size()), 0);
    for (size_t k = 0; k < Line.size(); ++k)
        marks[std::min(k, marks.size() - 1)] |= TRowMarks(Line[k].FItem2 >> 16);
    for (qsizetype k = 0; k < cut.size(); ++k) {
        TheStringItem item;
        item.FString = cut[k];
        item.FItem = k + 1 < cut.size() ? raWrapped : raCrlf;
        item.FItem2 = quint32(marks[size_t(k)]) << 16;
        AppendItem(std::move(item));
    }
}

// The rows of a loaded line cut to the wrap width, each pointing into the kept text.
void TEditorScreenStrings::AppendWrappedLine(const QString& Text, qsizetype Start, const QString& Line,
                                             const TEditorMeasure& M)
{
    const QStringList cut = CutLine(Line, *FWrapOption, M);
    qsizetype at = Start;
    for (qsizetype k = 0; k < cut.size(); ++k) {
        TheStringItem item;
        item.FString = RawRow(Text, at, cut[k].size());
        item.FItem = k + 1 < cut.size() ? raWrapped : raCrlf;
        at += cut[k].size();
        AppendItem(std::move(item));
    }
}

void TEditorScreenStrings::WrapAll()
{
    const TEditorClient* main = MainClient();
    if (Count() == 0 || (main && main->IsLoading()))
        return;
    RebuildRows(true);
}

void TEditorScreenStrings::UnwrapAll()
{
    if (Count() == 0)
        return;
    RebuildRows(false);
}

void TEditorScreenStrings::RebuildRows(bool Wrap)
{
    CleanClientSelections();
    TNotifyEvent saved = std::move(OnChange);
    OnChange = nullptr;
    struct Restore
    {
        TEditorScreenStrings* self;
        TNotifyEvent& saved;
        ~Restore() { self->OnChange = std::move(saved); }
    } restore{this, saved};
    ListUpdate update(*this);

    const TRowAttribute lastAttribute = Rows(Count() - 1);
    const TEditorMeasure m = Measure();
    // One pass over the old rows, releasing each block once it is consumed.
    std::vector<Block> old = TakeBlocks();
    std::vector<TheStringItem> line;
    for (Block& b : old) {
        for (TheStringItem& item : b.Items) {
            const bool wrapped = IsWrappedWord(item.FItem);
            line.push_back(std::move(item));
            if (!wrapped) {
                AppendLine(line, Wrap, m);
                line.clear();
            }
        }
        b = Block();
    }
    if (!line.empty())
        AppendLine(line, Wrap, m);
    SetRows(Count() - 1, lastAttribute == raWrapped ? raEof : lastAttribute);
    FComputedEnd = Count();
}

void TEditorScreenStrings::AfterRewrap()
{
    InitRowStates();
    RefreshClients();
    AdjustClientRows();
    ResetClientCols();
}

void TEditorScreenStrings::SetWordWrap(bool Value)
{
    if (FWordWrap == Value)
        return;
    FWordWrap = Value;
    const TEditorClient* main = MainClient();
    if (main && main->IsLoading())
        return;
    FUndoObj->Clear();
    if (Value)
        WrapAll();
    else
        UnwrapAll();
    AfterRewrap();
}

void TEditorScreenStrings::WrapOptionChanged(TEditorObject*)
{
    const TEditorClient* main = MainClient();
    if ((main && main->IsLoading()) || !FWordWrap)
        return;
    FUndoObj->Clear();
    WrapAll();
    AfterRewrap();
}

// --- whole text ---

void TEditorScreenStrings::Clear()
{
    CleanClientSelections();
    FUndoObj->Clear();
    SetDrawInfo(0, Count(), 0, 0);
    TheStringList::Clear();
    FDrawInfo = {};
    for (TEditorClient* c : FClients) {
        c->SetRow(0);
        c->SetCol(0);
    }
    FValidRowMarks = 0;
    FComputedEnd = 0;
}

namespace {

// Calls Row(start, length) for every line of a text of units C (CR, LF and CR LF end a
// line; a final line break adds no line) and returns whether the last line ended unbroken.
template <class C, class Row> bool SplitLines(const C* p, qsizetype n, const Row& row)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto u = p[i];
        if (u != C('\n') && u != C('\r'))
            continue;
        row(start, i - start);
        if (u == C('\r') && i + 1 < n && p[i + 1] == C('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n) {
        row(start, n - start);
        return true;
    }
    return false;
}

} // namespace

void TEditorScreenStrings::SetText(const QString& Text)
{
    ListUpdate update(*this);
    Clear();
    if (Text.isEmpty())
        return;
    Changing();
    // The rows point into one kept copy of the text instead of one allocation each, and a
    // line is wrapped as it is read, so that the rows are made once.
    KeepText(Text);
    const TEditorClient* main = MainClient();
    const bool wrap = FWordWrap && !(main && main->IsLoading());
    const TEditorMeasure m = Measure();
    const int W = FWrapOption->WrapByte();
    const bool unbroken = SplitLines(reinterpret_cast<const char16_t*>(Text.constData()), Text.size(),
                                     [&](qsizetype s, qsizetype len) {
                                         TheStringItem item;
                                         item.FString = RawRow(Text, s, len);
                                         if (wrap && ExpandTabLength(item.FString, m) >= W)
                                             AppendWrappedLine(Text, s, item.FString, m);
                                         else
                                             AppendItem(std::move(item));
                                     });
    if (unbroken)
        SetRows(Count() - 1, raEof);
    Changed();
    InitRowStates();
}

void TEditorScreenStrings::SetTextUtf8(QByteArrayView Text)
{
    SetText(QString::fromUtf8(Text));
}

int TEditorScreenStrings::LineCount() const
{
    if (!FWordWrap || Count() == 0)
        return Count();
    return CountLineEndsBefore(Count()) + (Rows(Count() - 1) == raWrapped ? 1 : 0);
}

int TEditorScreenStrings::LineToRow(int Line) const
{
    if (!FWordWrap || Line <= 0)
        return Line;
    const int end = IndexOfLineEnd(Line - 1);
    if (end < 0 || end + 1 > Count())
        throw EStringListError();
    return end + 1;
}

int TEditorScreenStrings::RowToLine(int Row) const
{
    if (!FWordWrap)
        return Row;
    int lines = CountLineEndsBefore(std::min(Row, Count()));
    if (Row >= Count() && Count() > 0 && Rows(Count() - 1) == raEof)
        --lines;
    return lines;
}

// --- clients ---

void TEditorScreenStrings::SetUpdateState(bool Updating)
{
    TEditorStringList::SetUpdateState(Updating);
    if (!Updating) {
        FDrawInfo = {};
        AdjustClientRows();
    }
}

void TEditorScreenStrings::ListChanged(TEditorObject*)
{
    const std::vector<TEditorClient*> clients = FClients;
    for (TEditorClient* c : clients)
        c->DoChange();
}

void TEditorScreenStrings::CleanClientSelections()
{
    for (TEditorClient* c : FClients)
        if (c->SelectedData())
            c->CleanSelection();
}

void TEditorScreenStrings::ResetClientCols()
{
    for (TEditorClient* c : FClients)
        c->SetCol(0);
}

void TEditorScreenStrings::RefreshClients()
{
    for (TEditorClient* c : FClients)
        c->RefreshClient();
}

void TEditorScreenStrings::AdjustClientRows()
{
    const int n = Count();
    const int lastLegal = n == 0 ? 0 : (Rows(n - 1) == raEof ? n - 1 : n);
    for (TEditorClient* c : FClients) {
        if (c->Row() > n - 1 && c->Row() != lastLegal)
            c->SetRow(lastLegal);
        if (c->TopRow() > n - 1 && c->TopRow() != lastLegal)
            c->SetTopRow(lastLegal);
    }
}
