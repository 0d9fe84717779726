/*
 * Keeps the colours and scanning settings of a fountain and cuts row text into tokens that are
 * coloured with them. A change of a colour entry is reported to its TEditorColors, and the colours
 * and the bracket collection report to the fountain's FNotifyEventList; bulk changes are enclosed
 * in BeginUpdate and EndUpdate. The parser reads the settings from its fountain at each match,
 * moves FP over the token and leaves the kind in FToken, which TokenToFountainColor then maps to
 * an entry. ForEachColor supplies the entry names that saving, loading and the Same methods share.
 */
#include "editor/editorfountain.h"

TEditorColors::TEditorColors(TEditorFountain* Fountain)
    : FFountain(Fountain)
{
    // Ten entries are made here; the eleventh, Reserve, belongs to the fountain and is only
    // reached through it.
    FAnk = NewColor();
    FComment = NewColor();
    FDBCS = NewColor();
    FHit = NewColor();
    FInt = NewColor();
    FMail = NewColor();
    FSelect = NewColor();
    FStr = NewColor();
    FSymbol = NewColor();
    FUrl = NewColor();
    // The selection is the one entry with preset colours, white on dark blue; both are set within
    // one update.
    FSelect->BeginUpdate();
    FSelect->SetBkColor(QColor(0, 0, 128));
    FSelect->SetColor(QColor(255, 255, 255));
    FSelect->EndUpdate();
}

TEditorColors::~TEditorColors() = default;

// The callback holds a bare this. That works because the entries are owned by this object and are
// handed out only as plain pointers.
std::unique_ptr<TEditorColor> TEditorColors::NewColor()
{
    auto color = std::make_unique<TEditorColor>();
    color->OnChange = [this](TEditorObject* s) { ChangedProc(s); };
    return color;
}

// Writing through this pointer changes the fountain's own entry, not a copy kept with the other
// colours.
TEditorColor* TEditorColors::Reserve() const
{
    return FFountain->Reserve();
}

// Values are copied into the existing entries, so pointers obtained from the getters stay valid.
// Reserve is included, which means that the owning fountain's entry changes too.
void TEditorColors::Assign(const TEditorColors& Source)
{
    BeginUpdate();
    FAnk->Assign(*Source.Ank());
    FComment->Assign(*Source.Comment());
    FDBCS->Assign(*Source.DBCS());
    FHit->Assign(*Source.Hit());
    FInt->Assign(*Source.Int());
    FMail->Assign(*Source.Mail());
    FStr->Assign(*Source.Str());
    FSymbol->Assign(*Source.Symbol());
    Reserve()->Assign(*Source.Reserve());
    FUrl->Assign(*Source.Url());
    FSelect->Assign(*Source.Select());
    EndUpdate();
}

// The names are the keys of ToMap and FromMap, and ApplyFountainColorProperty compares against
// them. A renamed entry would no longer be found in maps written earlier, and a new entry has to
// be added here to be saved at all.
void TEditorColors::ForEachColor(const TFountainColorCallback& Callback) const
{
    Callback(QStringLiteral("Ank"), FAnk.get());
    Callback(QStringLiteral("Comment"), FComment.get());
    Callback(QStringLiteral("DBCS"), FDBCS.get());
    Callback(QStringLiteral("Hit"), FHit.get());
    Callback(QStringLiteral("Int"), FInt.get());
    Callback(QStringLiteral("Mail"), FMail.get());
    Callback(QStringLiteral("Reserve"), Reserve());
    Callback(QStringLiteral("Select"), FSelect.get());
    Callback(QStringLiteral("Str"), FStr.get());
    Callback(QStringLiteral("Symbol"), FSymbol.get());
    Callback(QStringLiteral("Url"), FUrl.get());
}

QVariantMap TEditorColors::ToMap() const
{
    QVariantMap map;
    ForEachColor([&map](const QString& name, TFountainColor* c) { map.insert(name, c->ToMap()); });
    return map;
}

// An entry whose name is missing from the map keeps its present colours, so a partial map changes
// just what it names.
void TEditorColors::FromMap(const QVariantMap& Map)
{
    BeginUpdate();
    ForEachColor([&Map](const QString& name, TFountainColor* c) {
        if (Map.contains(name))
            c->FromMap(Map.value(name).toMap());
    });
    EndUpdate();
}

// Bracket pairs carry their own colours and are not reached by the fountain's SameBkColor, which
// walks the colour entries alone.
void TEditorBracketCollection::SameBkColor(const QColor& B)
{
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        BracketItems(i)->ItemColor()->SetBkColor(B);
    EndUpdate();
}

void TEditorBracketCollection::SameColor(const QColor& C)
{
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        BracketItems(i)->ItemColor()->SetColor(C);
    EndUpdate();
}

void TEditorBracketCollection::SameStyle(TFontStyles Style)
{
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        BracketItems(i)->ItemColor()->SetStyle(Style);
    EndUpdate();
}

TEditorFountain::TEditorFountain()
{
    // A virtual call made while the base constructor runs does not reach this class's
    // CreateBrackets, so the collection of the derived type is put in place here.
    FBrackets = CreateBrackets();
    FColors = std::make_unique<TEditorColors>(this);
    // The callback captures the list itself rather than the fountain. FColors is a member of this
    // class and is destroyed before the inherited list, so the pointer outlasts it.
    TNotifyEventList* list = FNotifyEventList.get();
    FColors->OnChange = [list](TEditorObject* s) { list->ChangedProc(s); };
}

TEditorFountain::~TEditorFountain() = default;

std::unique_ptr<TFountainBracketCollection> TEditorFountain::CreateBrackets()
{
    auto brackets = std::make_unique<TEditorBracketCollection>(this);
    TNotifyEventList* list = FNotifyEventList.get();
    brackets->OnChange = [list](TEditorObject* s) { list->ChangedProc(s); };
    return brackets;
}

// Bracket entries come first and share the name ItemColor, so a callback can't tell the pairs
// apart by name. The named colour entries follow.
void TEditorFountain::ForEachFountainColor(const TFountainColorCallback& Callback)
{
    for (int i = 0; i < FBrackets->Count(); ++i)
        Callback(QStringLiteral("ItemColor"), FBrackets->BracketItems(i)->ItemColor());
    FColors->ForEachColor(Callback);
}

void TEditorFountain::ApplyFountainColorProperty(const QString& Name, TFountainColor* Color)
{
    // Selection and search hit have to stand out from the text, so setting one colour for
    // everything leaves these two alone. The names are those passed by ForEachColor.
    if (Name.compare(QLatin1String("Select"), Qt::CaseInsensitive) == 0 ||
        Name.compare(QLatin1String("Hit"), Qt::CaseInsensitive) == 0)
        return;
    TFountain::ApplyFountainColorProperty(Name, Color);
}

// Color is only borrowed: FFountainColor points to the caller's local object during the walk and
// is cleared before returning, so it must not be kept by anything called from here.
void TEditorFountain::SameWith(const TFountainColor& Color, TFountainColorOperations Operation)
{
    FNotifyEventList->BeginUpdate();
    // The destructor ends the update on every way out, an exception included. On the normal way it
    // runs after FFountainColor has been cleared.
    struct Ender
    {
        TNotifyEventList* l;
        ~Ender() { l->EndUpdate(); }
    } ender{FNotifyEventList.get()};
    FFountainColor = &Color;
    FOperations = Operation;
    FColors->ForEachColor(
        [this](const QString& name, TFountainColor* c) { ApplyFountainColorProperty(name, c); });
    FFountainColor = nullptr;
}

void TEditorFountain::SameBkColor(const QColor& B)
{
    // The temporary is just a carrier for one value; coBkColor names the part of it that is meant.
    TFountainColor c;
    c.SetBkColor(B);
    SameWith(c, coBkColor);
}

void TEditorFountain::SameColor(const QColor& C)
{
    TFountainColor c;
    c.SetColor(C);
    SameWith(c, coColor);
}

void TEditorFountain::SameStyle(TFontStyles Style)
{
    TFountainColor c;
    c.SetStyle(Style);
    SameWith(c, coStyle);
}

std::unique_ptr<TFountainParser> TEditorFountain::NewParser()
{
    return std::make_unique<TEditorParser>(this);
}

// The keys must match those in ReadProperties letter for letter, since a key that is not found
// there silently keeps the old value.
void TEditorFountain::WriteProperties(QVariantMap& Properties) const
{
    TFountain::WriteProperties(Properties);
    Properties.insert(QStringLiteral("Colors"), FColors->ToMap());
    Properties.insert(QStringLiteral("Commenter"), Commenter);
    Properties.insert(QStringLiteral("ControlCode"), ControlCode);
    Properties.insert(QStringLiteral("HexPrefix"), HexPrefix);
    Properties.insert(QStringLiteral("Mail"), Mail);
    Properties.insert(QStringLiteral("Quotation"), Quotation);
    Properties.insert(QStringLiteral("DoubleQuotation"), DoubleQuotation);
    Properties.insert(QStringLiteral("Url"), Url);
}

void TEditorFountain::ReadProperties(const QVariantMap& Properties)
{
    // Colours and settings are read inside one update of the list.
    FNotifyEventList->BeginUpdate();
    TFountain::ReadProperties(Properties);
    if (Properties.contains(QStringLiteral("Colors")))
        FColors->FromMap(Properties.value(QStringLiteral("Colors")).toMap());
    // The present value is the fallback, so properties saved without a key leave that setting as
    // it is.
    Commenter = Properties.value(QStringLiteral("Commenter"), Commenter).toString();
    ControlCode = Properties.value(QStringLiteral("ControlCode"), ControlCode).toBool();
    HexPrefix = Properties.value(QStringLiteral("HexPrefix"), HexPrefix).toString();
    Mail = Properties.value(QStringLiteral("Mail"), Mail).toBool();
    Quotation = Properties.value(QStringLiteral("Quotation"), Quotation).toString();
    DoubleQuotation = Properties.value(QStringLiteral("DoubleQuotation"), DoubleQuotation).toString();
    Url = Properties.value(QStringLiteral("Url"), Url).toBool();
    FNotifyEventList->EndUpdate();
}

// --- parser ---

TEditorParser::TEditorParser(TEditorFountain* Fountain)
    : TFountainParser(Fountain)
{
    // During construction the call can't reach an override in a derived class, and the qualified
    // name makes that visible. A derived parser with further handlers has to bind them in its own
    // constructor.
    TEditorParser::BindHandlers();
}

void TEditorParser::BindHandlers()
{
    // The base binds first, so that the three handlers below are added to its table or replace
    // what it put there.
    TFountainParser::BindHandlers();
    // The Scan methods are virtual, and a call through a member pointer still dispatches, so an
    // override of ScanString is used without binding it again.
    BindTokenHandler(tkString, static_cast<Handler>(&TEditorParser::ScanString));
    BindTokenHandler(tkCharCode, static_cast<Handler>(&TEditorParser::ScanCharCode));
    BindTokenHandler(tkHexCharCode, static_cast<Handler>(&TEditorParser::ScanHexCharCode));
}

// The order of the tests decides what a character means when several would fit. A successful Match
// method for a comment, quotation or prefix has already moved FP past the opening characters, so
// its Scan method starts behind them. The prefix #$ has to be tried before #: otherwise #$1F would
// end as a character code without digits, right before the $.
void TEditorParser::ScanNormalToken()
{
    TEditorFountain* f = Editor();
    if (FBracketIndex == -1 && MatchBracketStart())
        ScanBracket();
    else if (f && f->Mail && MatchMailStart())
        ScanMail();
    else if (f && f->Url && MatchUrlStart())
        ScanUrl();
    else if (MatchCommenter())
        ScanComment();
    else if (MatchQuotation())
        ScanString();
    else if (MatchHexCharCodePrefix())
        ScanHexCharCode();
    else if (MatchCharCodePrefix())
        ScanCharCode();
    else if (MatchHexPrefix())
        ScanHexDigits();
    else
        DispatchChar(At(FP));
}

// An empty Commenter turns line comments off. FP moves only on a match: with -- it advances by 2,
// and otherwise the next test sees the same position.
bool TEditorParser::MatchCommenter()
{
    TEditorFountain* f = Editor();
    if (!f || f->Commenter.isEmpty() || !TextAt(FP, f->Commenter))
        return false;
    FP += int(f->Commenter.size());
    return true;
}

bool TEditorParser::MatchQuotation()
{
    TEditorFountain* f = Editor();
    if (!f)
        return false;
    // Only the first character of each setting counts; anything after it is ignored.
    const QChar c = At(FP);
    if ((!f->Quotation.isEmpty() && c == f->Quotation.at(0)) ||
        (!f->DoubleQuotation.isEmpty() && c == f->DoubleQuotation.at(0))) {
        ++FP;
        return true;
    }
    return false;
}

bool TEditorParser::MatchHexCharCodePrefix()
{
    TEditorFountain* f = Editor();
    if (!f || !f->ControlCode || !TextAt(FP, QStringLiteral("#$")))
        return false;
    FP += 2;
    return true;
}

bool TEditorParser::MatchCharCodePrefix()
{
    TEditorFountain* f = Editor();
    if (!f || !f->ControlCode || At(FP) != QLatin1Char('#'))
        return false;
    ++FP;
    return true;
}

// An empty prefix turns this test off. FP moves by the length of the setting, so a prefix of two
// characters advances it by 2.
bool TEditorParser::MatchHexPrefix()
{
    TEditorFountain* f = Editor();
    if (!f || f->HexPrefix.isEmpty() || !TextAt(FP, f->HexPrefix.toUpper(), true))
        return false;
    FP += int(f->HexPrefix.size());
    return true;
}

// Expects FP behind the opening quotation character. With ' as a quotation, the rest a''b' passes
// a, skips the doubled pair, passes b and stops behind the last '. If the row ends first, the
// token stays tkString and FP rests on the end character.
void TEditorParser::ScanString()
{
    TEditorFountain* f = Editor();
    if (!f || f->Quotation.isEmpty() || f->DoubleQuotation.isEmpty()) {
        FToken = tkEnd;
        return;
    }
    FToken = tkString;
    const QChar q1 = f->Quotation.at(0);
    const QChar q2 = f->DoubleQuotation.at(0);
    // Only characters up to U+00FF close quoted text.
    auto closes = [q1, q2](QChar c) { return c.unicode() <= 0xFF && (c == q1 || c == q2); };
    while (!IsEndChar(At(FP))) {
        const QChar c = At(FP);
        if (closes(c)) {
            ++FP;
            if (closes(At(FP))) {
                ++FP; // a doubled quotation character stays inside
                continue;
            }
            return;
        }
        // A lead character is stepped over together with its second half, so that half is never
        // tested as a closing quotation.
        FP += IsLeadByteChar(c) ? 2 : 1;
    }
}

void TEditorParser::ScanCharCode()
{
    FToken = tkCharCode;
    // Of #13#10 this takes 13 and stops at the second #, which then starts a token of its own.
    while (At(FP).unicode() >= '0' && At(FP).unicode() <= '9')
        ++FP;
}

void TEditorParser::ScanHexCharCode()
{
    FToken = tkHexCharCode;
    for (;;) {
        // The explicit ranges admit ASCII digits and letters only; full-width digits end the
        // token.
        const ushort u = At(FP).unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f'))
            ++FP;
        else
            break;
    }
}

// A null result means that the token has no entry of its own. Hit and Select are not chosen here,
// since they don't depend on the kind of token.
TFountainColor* TEditorParser::TokenToFountainColor()
{
    TEditorFountain* f = Editor();
    if (!f)
        return nullptr;
    // Reserved words are tested before the switch; a reserved word scanned as tkWord would
    // otherwise get the Ank colour.
    if (IsReservedToken())
        return f->Reserve();
    TEditorColors* c = f->Colors();
    switch (FToken) {
    case tkSymbol:
        return c->Symbol();
    case tkInteger:
    case tkFloat:
    case tkHexNumber:
        return c->Int();
    case tkBracket:
        if (FDrawBracketIndex >= 0 && FDrawBracketIndex < f->Brackets()->Count())
            return f->Brackets()->BracketItems(FDrawBracketIndex)->ItemColor();
        return nullptr; // a pair that no longer exists: normal colours until recomputed
    case tkComment:
        return c->Comment();
    case tkReserved:
        return f->Reserve();
    case tkWord:
        return c->Ank();
    case tkWide:
        return c->DBCS();
    case tkUrl:
        return c->Url();
    case tkMail:
        return c->Mail();
    // Quoted text and both forms of character code share one entry.
    case tkString:
    case tkCharCode:
    case tkHexCharCode:
        return c->Str();
    default:
        return nullptr;
    }
}
