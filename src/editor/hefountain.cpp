#include "editor/hefountain.h"

#include "editor/heeastasian.h"

#include <stdexcept>

// --- colour entries ---

void TFountainColor::SetVisible(bool Value)
{
    if (FVisible != Value) {
        FVisible = Value;
        Changed();
    }
}

void TFountainColor::SetBkColor(const QColor& Value)
{
    if (FBkColor != Value) {
        FBkColor = Value;
        Changed();
    }
}

void TFountainColor::SetColor(const QColor& Value)
{
    if (FColor != Value) {
        FColor = Value;
        Changed();
    }
}

void TFountainColor::SetStyle(TFontStyles Value)
{
    if (FStyle != Value) {
        FStyle = Value;
        Changed();
    }
}

void TFountainColor::Assign(const TFountainColor& Source)
{
    FVisible = Source.FVisible;
    FBkColor = Source.FBkColor;
    FColor = Source.FColor;
    FStyle = Source.FStyle;
    Changed();
}

QVariantMap TFountainColor::ToMap() const
{
    return {{QStringLiteral("Visible"), FVisible},
            {QStringLiteral("BkColor"), FBkColor.isValid() ? FBkColor.name() : QString()},
            {QStringLiteral("Color"), FColor.isValid() ? FColor.name() : QString()},
            {QStringLiteral("Style"), int(FStyle)}};
}

void TFountainColor::FromMap(const QVariantMap& Map)
{
    BeginUpdate();
    SetVisible(Map.value(QStringLiteral("Visible")).toBool());
    const QString bk = Map.value(QStringLiteral("BkColor")).toString();
    SetBkColor(bk.isEmpty() ? QColor() : QColor(bk));
    const QString fg = Map.value(QStringLiteral("Color")).toString();
    SetColor(fg.isEmpty() ? QColor() : QColor(fg));
    SetStyle(TFontStyles(Map.value(QStringLiteral("Style")).toInt()));
    EndUpdate();
}

TFountainColorItem::TFountainColorItem(TNotifyCollection* Collection)
    : TCollectionItem(Collection)
    , FItemColor(std::make_unique<TFountainColor>())
{
    if (Collection)
        FItemColor->OnChange = [Collection](TEditorObject* s) { Collection->ChangedProc(s); };
}

void TFountainColorItem::Assign(const TCollectionItem& Source)
{
    if (auto* item = dynamic_cast<const TFountainColorItem*>(&Source))
        FItemColor->Assign(*item->ItemColor());
}

void TFountainBracketItem::Assign(const TCollectionItem& Source)
{
    if (auto* item = dynamic_cast<const TFountainBracketItem*>(&Source)) {
        FLeftBracket = item->FLeftBracket;
        FRightBracket = item->FRightBracket;
    }
    TFountainColorItem::Assign(Source);
}

TFountainBracketItem* TFountainBracketCollection::Add()
{
    if (Count() >= MaxItems)
        throw std::runtime_error(QStringLiteral("TFountainBracketCollection\r\nYou can not add item over %1")
                                     .arg(MaxItems)
                                     .toStdString());
    return static_cast<TFountainBracketItem*>(AddItem(std::make_unique<TFountainBracketItem>(this)));
}

void TFountainBracketCollection::Assign(const TFountainBracketCollection& Source)
{
    if (&Source == this)
        return;
    BeginUpdate();
    Clear();
    for (int i = 0; i < Source.Count(); ++i)
        Add()->Assign(*Source.BracketItems(i));
    EndUpdate();
}

QVariantList TFountainBracketCollection::ToList() const
{
    QVariantList list;
    for (int i = 0; i < Count(); ++i) {
        QVariantMap m = BracketItems(i)->ItemColor()->ToMap();
        m.insert(QStringLiteral("LeftBracket"), BracketItems(i)->LeftBracket());
        m.insert(QStringLiteral("RightBracket"), BracketItems(i)->RightBracket());
        list.append(m);
    }
    return list;
}

void TFountainBracketCollection::FromList(const QVariantList& List)
{
    BeginUpdate();
    Clear();
    for (const QVariant& v : List) {
        if (Count() >= MaxItems)
            break;
        const QVariantMap m = v.toMap();
        TFountainBracketItem* item = Add();
        item->SetLeftBracket(m.value(QStringLiteral("LeftBracket")).toString());
        item->SetRightBracket(m.value(QStringLiteral("RightBracket")).toString());
        item->ItemColor()->FromMap(m);
    }
    EndUpdate();
}

// --- fountain ---

TFountain::TFountain()
{
    FNotifyEventList = std::make_unique<TNotifyEventList>(this);
    FBrackets = TFountain::CreateBrackets();
    FReserveWordList = CreateFileExtList();
    FReserve = CreateFountainColor();
}

TFountain::~TFountain() = default;

std::unique_ptr<TFountainColor> TFountain::CreateFountainColor()
{
    auto color = std::make_unique<TFountainColor>();
    TNotifyEventList* list = FNotifyEventList.get();
    color->OnChange = [list](TEditorObject* s) { list->ChangedProc(s); };
    return color;
}

std::unique_ptr<TFountainBracketCollection> TFountain::CreateBrackets()
{
    auto brackets = std::make_unique<TFountainBracketCollection>(this);
    TNotifyEventList* list = FNotifyEventList.get();
    brackets->OnChange = [list](TEditorObject* s) { list->ChangedProc(s); };
    return brackets;
}

void TFountain::SetReserveWordList(const QStringList& Value)
{
    FReserveWordList = SortedCaseInsensitive(Value);
    FNotifyEventList->ChangedProc(nullptr);
}

std::unique_ptr<TFountainParser> TFountain::CreateParser()
{
    return NewParser();
}

void TFountain::ForEachFountainColor(const TFountainColorCallback& Callback)
{
    for (int i = 0; i < FBrackets->Count(); ++i)
        Callback(QStringLiteral("ItemColor"), FBrackets->BracketItems(i)->ItemColor());
    Callback(QStringLiteral("Reserve"), FReserve.get());
}

bool TFountain::HasItalicFontStyle()
{
    FHasItalicFontStyle = false;
    ForEachFountainColor([this](const QString&, TFountainColor* color) {
        if (color->Style() & fsItalic)
            FHasItalicFontStyle = true;
    });
    return FHasItalicFontStyle;
}

void TFountain::SameFountainColor(const TFountainColor& FountainColor, TFountainColorOperations Operations)
{
    FFountainColor = &FountainColor;
    FOperations = Operations;
    ForEachFountainColor(
        [this](const QString& name, TFountainColor* color) { ApplyFountainColorProperty(name, color); });
    FFountainColor = nullptr;
}

void TFountain::ApplyFountainColorProperty(const QString&, TFountainColor* Color)
{
    if (!FFountainColor)
        return;
    if (FOperations & coBkColor)
        Color->SetBkColor(FFountainColor->BkColor());
    if (FOperations & coColor)
        Color->SetColor(FFountainColor->Color());
    if (FOperations & coStyle)
        Color->SetStyle(FFountainColor->Style());
}

void TFountain::WriteProperties(QVariantMap& Properties) const
{
    TFileExtComponent::WriteProperties(Properties);
    Properties.insert(QStringLiteral("Brackets"), FBrackets->ToList());
    Properties.insert(QStringLiteral("Reserve"), FReserve->ToMap());
    Properties.insert(QStringLiteral("ReserveWordList"), FReserveWordList);
}

void TFountain::ReadProperties(const QVariantMap& Properties)
{
    TFileExtComponent::ReadProperties(Properties);
    FNotifyEventList->BeginUpdate();
    if (Properties.contains(QStringLiteral("Brackets")))
        FBrackets->FromList(Properties.value(QStringLiteral("Brackets")).toList());
    if (Properties.contains(QStringLiteral("Reserve")))
        FReserve->FromMap(Properties.value(QStringLiteral("Reserve")).toMap());
    if (Properties.contains(QStringLiteral("ReserveWordList")))
        SetReserveWordList(Properties.value(QStringLiteral("ReserveWordList")).toStringList());
    FNotifyEventList->EndUpdate();
}

// --- parser ---

bool IsResumeWidePair(QChar First, QChar Second)
{
    const ushort a = First.unicode();
    const ushort b = Second.unicode();
    if (a == 0x0081 || (a >= 0x0084 && a <= 0x0087))
        return true;
    if (a != 0x30FB)
        return false;
    return (b >= 0x40 && b <= 0x4E) || (b >= 0x59 && b <= 0x5F) || (b >= 0x7A && b <= 0x80) ||
           (b >= 0x97 && b <= 0xF0) || (b >= 0xF2 && b <= 0xFF);
}

TFountainParser::TFountainParser(TFountain* Fountain, bool FountainRequired)
    : FFountain(Fountain)
{
    if (!Fountain && FountainRequired)
        throw std::runtime_error("TFountainParser.Create need instance of TFountain");
    TFountainParser::BindHandlers();
}

void TFountainParser::BindCharHandler(int Code, Handler H)
{
    FMethodTable[Code < 255 ? Code : 255] = H;
}

void TFountainParser::BindTokenHandler(int Kind, Handler H)
{
    FTokenMethodTable[Kind < 255 ? Kind : 255] = H;
}

void TFountainParser::BindHandlers()
{
    for (int c = 0; c < 256; ++c) {
        Handler h = &TFountainParser::ScanSymbol;
        if (c == 0)
            h = &TFountainParser::ScanEndChar;
        else if (c == 9)
            h = &TFountainParser::ScanTab;
        else if (c == 10)
            h = &TFountainParser::ScanLineFeed;
        else if (c == 13)
            h = &TFountainParser::ScanReturn;
        else if (c >= '0' && c <= '9')
            h = &TFountainParser::ScanNumber;
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
            h = &TFountainParser::ScanWord;
        else if (c >= 255)
            h = &TFountainParser::ScanWide;
        BindCharHandler(c, h);
    }
    BindCharHandler(255, &TFountainParser::ScanWide);
    for (int k = 0; k < 256; ++k)
        BindTokenHandler(k, &TFountainParser::ScanSymbol);
    BindTokenHandler(tkInteger, &TFountainParser::ScanNumber);
    BindTokenHandler(tkFloat, &TFountainParser::ScanNumber);
    BindTokenHandler(tkBracket, &TFountainParser::ScanBracket);
    BindTokenHandler(tkComment, &TFountainParser::ScanComment);
    BindTokenHandler(tkReserved, &TFountainParser::ScanReservedWord);
    BindTokenHandler(tkWord, &TFountainParser::ScanWord);
    BindTokenHandler(tkWide, &TFountainParser::ResumeWide);
    BindTokenHandler(tkUrl, &TFountainParser::ScanUrl);
    BindTokenHandler(tkMail, &TFountainParser::ScanMail);
    BindTokenHandler(tkHexNumber, &TFountainParser::ScanHexDigits);
}

void TFountainParser::DispatchChar(QChar C)
{
    (this->*FMethodTable[C.unicode() < 255 ? C.unicode() : 255])();
}

void TFountainParser::DispatchToken(int Kind)
{
    (this->*FTokenMethodTable[Kind < 255 ? Kind : 255])();
}

bool TFountainParser::TextAt(int I, const QString& S, bool IgnoreCase) const
{
    if (S.isEmpty())
        return false;
    for (int k = 0; k < S.size(); ++k) {
        QChar c = At(I + k);
        if (c.isNull())
            return false;
        if (IgnoreCase && c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
        if (c != S.at(k))
            return false;
    }
    return true;
}

void TFountainParser::NewData(const QString& S, const TRowAttributeData& Data)
{
    FBuffer = S;
    FSourcePtr = FTokenPtr = FP = 0;
    FDrawBracketIndex = -2;
    FRowAttribute = Data.RowAttribute;
    FPrevRowAttribute = Data.PrevRowAttribute;
    FBracketIndex = Data.BracketIndex;
    FElementIndex = Data.ElementIndex;
    FWrappedByte = Data.WrappedByte;
    FRemain = Data.Remain;
    FStartToken = Data.StartToken;
    FPrevToken = Data.PrevToken;
    FDataStr = Data.DataStr;
    FToken = tkEnd;
}

void TFountainParser::SkipSpaces()
{
    for (;;) {
        const ushort c = At(FSourcePtr).unicode();
        if ((c >= 1 && c <= 8) || (c >= 10 && c <= 32))
            ++FSourcePtr;
        else
            break;
    }
}

int TFountainParser::NextToken()
{
    SkipSpaces();
    FP = FTokenPtr = FSourcePtr;
    FIsStartToken = FStartToken != 0;
    const QChar c = At(FP);
    if (IsEndChar(c))
        FToken = tkEnd;
    else if (FStartToken != 0)
        ResumeStartToken();
    else if (FBracketIndex >= 0)
        ScanBracket();
    else
        ScanNormalToken();
    FSourcePtr = FP;
    return FToken;
}

void TFountainParser::ResumeStartToken()
{
    if (FWrappedByte > 0) {
        FToken = FStartToken;
        for (int i = 0; i < FWrappedByte && !IsEndChar(At(FP)); ++i)
            ++FP;
        if (FToken == tkBracket) {
            FDrawBracketIndex = FBracketIndex;
            FBracketIndex = -1;
        }
    } else {
        DispatchToken(FStartToken);
    }
    FStartToken = 0;
    FWrappedByte = 0;
}

void TFountainParser::ScanNormalToken()
{
    if (FBracketIndex == -1 && MatchBracketStart())
        ScanBracket();
    else
        DispatchChar(At(FP));
}

bool TFountainParser::MatchBracketStart()
{
    if (!FFountain)
        return false;
    const TFountainBracketCollection* brackets = FFountain->Brackets();
    for (int i = 0; i < brackets->Count(); ++i) {
        const QString& left = brackets->BracketItems(i)->LeftBracket();
        if (!left.isEmpty() && TextAt(FP, left)) {
            FBracketIndex = i;
            FP += int(left.size());
            return true;
        }
    }
    return false;
}

void TFountainParser::ScanBracket()
{
    const TFountainBracketCollection* brackets = FFountain ? FFountain->Brackets() : nullptr;
    if (!brackets || FBracketIndex < 0 || FBracketIndex >= brackets->Count() ||
        brackets->BracketItems(FBracketIndex)->RightBracket().isEmpty()) {
        FToken = tkEnd;
        return;
    }
    FToken = tkBracket;
    FDrawBracketIndex = FBracketIndex;
    const QString& right = brackets->BracketItems(FBracketIndex)->RightBracket();
    while (!IsEndChar(At(FP))) {
        if (TextAt(FP, right)) {
            FP += int(right.size());
            FBracketIndex = -1;
            return;
        }
        FP += IsLeadByteChar(At(FP)) ? 2 : 1;
    }
}

void TFountainParser::ScanComment()
{
    FToken = tkComment;
    while (!IsEndChar(At(FP)))
        ++FP;
}

void TFountainParser::ScanTab()
{
    FToken = tkTab;
    ++FP;
}

void TFountainParser::ScanEndChar()
{
    FToken = tkEnd;
}

void TFountainParser::ScanLineFeed()
{
    FToken = tkEnd;
    ++FP;
}

void TFountainParser::ScanReturn()
{
    FToken = tkEnd;
    ++FP;
    if (At(FP) == QLatin1Char('\n'))
        ++FP;
}

void TFountainParser::ScanSymbol()
{
    FToken = tkSymbol;
    if (!IsEndChar(At(FP)))
        ++FP;
}

void TFountainParser::ScanWide()
{
    FToken = tkWide;
    ++FP;
    while (At(FP).unicode() >= 256)
        ++FP;
}

void TFountainParser::ResumeWide()
{
    FToken = tkWide;
    if (IsResumeWidePair(At(FP), At(FP + 1)) && !IsEndChar(At(FP + 1)))
        FP += 2;
}

static bool IsWordChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

void TFountainParser::ScanWord()
{
    FToken = tkWord;
    bool marks = false;
    for (;;) {
        const QChar c = At(FP);
        if (!marks && IsWordChar(c)) {
            ++FP;
            continue;
        }
        quint32 cp = c.unicode();
        int units = 1;
        if (IsHighSurrogate(c) && IsLowSurrogate(At(FP + 1))) {
            cp = ((cp & 0x3FF) << 10 | (At(FP + 1).unicode() & 0x3FF)) + 0x10000;
            units = 2;
        }
        if (cp != 0 && IsCombiningChar(cp)) {
            marks = true;
            FP += units;
            continue;
        }
        break;
    }
}

static bool IsDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

void TFountainParser::ScanNumber()
{
    FToken = tkInteger;
    while (IsDigit(At(FP)))
        ++FP;
    auto exponent = [this] {
        // At "E"/"e": the letter, then a sign and digits, or digits.
        ++FP;
        if (At(FP) == QLatin1Char('+') || At(FP) == QLatin1Char('-')) {
            ++FP;
            while (IsDigit(At(FP)))
                ++FP;
        } else {
            while (IsDigit(At(FP)))
                ++FP;
        }
    };
    const QChar c = At(FP);
    if (c == QLatin1Char('.')) {
        FToken = tkFloat;
        ++FP;
        if (IsDigit(At(FP))) {
            while (IsDigit(At(FP)))
                ++FP;
            if (At(FP) == QLatin1Char('E') || At(FP) == QLatin1Char('e'))
                exponent();
        } else if (At(FP) == QLatin1Char('E') || At(FP) == QLatin1Char('e')) {
            exponent();
        } else {
            --FP; // the full stop is given back
        }
    } else if (c == QLatin1Char('E') || c == QLatin1Char('e')) {
        FToken = tkFloat;
        exponent();
    }
}

static bool IsHexDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

void TFountainParser::ScanHexDigits()
{
    FToken = tkHexNumber;
    while (IsHexDigit(At(FP)))
        ++FP;
}

void TFountainParser::ScanReservedWord()
{
    DispatchChar(At(FP));
    FToken = tkReserved;
}

static bool IsMailChar(QChar c)
{
    const ushort u = c.unicode();
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
        return true;
    switch (u) {
    case '!':
    case '$':
    case '%':
    case '&':
    case '*':
    case ',':
    case '-':
    case '.':
    case '/':
    case ';':
    case '=':
    case '?':
    case '@':
    case '^':
    case '_':
    case '~':
        return true;
    default:
        return false;
    }
}

bool TFountainParser::MatchMailStart()
{
    const QChar c = At(FP);
    if (IsEndChar(c) || !IsMailChar(c) || c == QLatin1Char('@'))
        return false;
    bool at = false;
    for (int i = FP; IsMailChar(At(i)); ++i) {
        if (At(i) == QLatin1Char('@')) {
            at = true;
        } else if (at && At(i) == QLatin1Char('.')) {
            FP = i + 1;
            return true;
        }
    }
    return false;
}

void TFountainParser::ScanMail()
{
    FToken = tkMail;
    while (IsMailChar(At(FP)))
        ++FP;
}

bool TFountainParser::MatchUrlStart()
{
    const QChar c = At(FP);
    QStringList candidates;
    if (c == QLatin1Char('f'))
        candidates = {QStringLiteral("ftp:")};
    else if (c == QLatin1Char('h'))
        candidates = {QStringLiteral("http:"), QStringLiteral("https:")};
    else if (c == QLatin1Char('w'))
        candidates = {QStringLiteral("www.")};
    for (const QString& s : candidates) {
        if (TextAt(FP, s)) {
            FP += int(s.size());
            return true;
        }
    }
    return false;
}

static bool IsUrlChar(QChar c)
{
    const ushort u = c.unicode();
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
        return true;
    switch (u) {
    case '#':
    case '%':
    case '&':
    case '+':
    case '-':
    case '.':
    case '/':
    case ':':
    case '=':
    case '?':
    case '_':
    case '~':
        return true;
    default:
        return false;
    }
}

void TFountainParser::ScanUrl()
{
    FToken = tkUrl;
    while (IsUrlChar(At(FP)))
        ++FP;
}

bool TFountainParser::IsReservedToken()
{
    if (FIsStartToken || FToken == tkEnd || FToken == tkBracket || FToken == tkComment || !FFountain)
        return false;
    const QStringList& list = FFountain->ReserveWordList();
    static const QString marker = QStringLiteral("QZSTS");
    if (list.isEmpty() || !list.first().contains(marker))
        return SortedContains(list, TokenString());
    return SortedContains(list, marker + TokenStringStatsPack());
}

void TFountainParser::MarkReservedKind(int& Kind)
{
    if (IsReservedToken())
        Kind = tkReserved;
}

static bool IsHeadingChar(QChar c)
{
    const ushort u = c.unicode();
    return u == '(' || u == ')' || u == '-' || (u >= '1' && u <= '9') || (u >= 'A' && u <= 'Z') ||
           (u >= 'a' && u <= 'z');
}

QString TFountainParser::TokenStringStatsPack() const
{
    int start = FTokenPtr;
    while (start > 0 && !FBuffer.at(start - 1).isNull())
        --start;
    int end = FP;
    for (;;) {
        const QChar c = At(end);
        if (c.isNull())
            break;
        if (IsHeadingChar(c))
            ++end;
        else if (c == QLatin1Char(' ') && IsHeadingChar(At(end + 1)))
            ++end;
        else
            break;
    }
    return FBuffer.mid(start, end - start);
}

void TFountainParser::LastTokenBracket(int Index, const TRowAttributeStringList& Strings,
                                       TRowAttributeData& Data)
{
    if (LineCommentKinds(Data.StartToken)) {
        if (Data.RowAttribute != raWrapped)
            Data.StartToken = 0;
        Data.WrappedByte = 0;
        return;
    }
    QString S = Strings.StringRef(Index);
    const int L = int(S.size());
    bool blank = true;
    for (QChar c : S)
        if (c != QLatin1Char(' ')) {
            blank = false;
            break;
        }
    if (blank)
        return;
    const bool nextExists = Index + 1 < Strings.Count();
    if (Data.RowAttribute == raWrapped && nextExists)
        S += Strings.StringRef(Index + 1);

    int D = Data.BracketIndex;
    int E = Data.ElementIndex;
    int K = 0;
    NewData(S, Data);
    bool stopped = false;
    while (NextToken() != tkEnd) {
        K = FToken;
        Data.BracketIndex = FBracketIndex;
        if (K == tkBracket)
            D = FDrawBracketIndex;
        E = FElementIndex;
        if (SourcePos() + TokenLength() > L) {
            stopped = true;
            break;
        }
        Data.ElementIndex = FElementIndex;
        Data.PrevToken = char16_t(FPrevToken);
    }
    Data.WrappedByte = 0;
    Data.StartToken = 0;
    if (!stopped)
        return;
    if (SourcePos() >= L) {
        Data.BracketIndex = -1;
        return;
    }
    const int X = SourcePos() + TokenLength();
    Data.ElementIndex = E;
    if (K == tkBracket) {
        if (Data.BracketIndex == -1) {
            Data.BracketIndex = D;
            const TFountainBracketCollection* brackets = FFountain ? FFountain->Brackets() : nullptr;
            if (brackets && D >= 0 && D < brackets->Count() &&
                X - L < brackets->BracketItems(D)->RightBracket().size()) {
                Data.StartToken = tkBracket;
                Data.WrappedByte = X - L;
            }
        }
        return;
    }
    MarkReservedKind(K);
    Data.StartToken = char16_t(K);
    if (ContinuedKinds(K))
        return;
    const bool reachesEnd = X >= S.size();
    const bool nextWrapped = nextExists && Strings.Rows(Index + 1) == raWrapped;
    Data.WrappedByte = (reachesEnd && nextWrapped) ? 0 : X - L;
}
