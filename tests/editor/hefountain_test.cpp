#include "editor/editorfountain.h"

#include <gtest/gtest.h>

namespace {

struct Tok
{
    int kind;
    QString text;
    bool operator==(const Tok&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Tok& t)
{
    return os << "{" << t.kind << ",'" << t.text.toStdString() << "'}";
}

// The settings every editor of the system uses.
void UseSystemSettings(TEditorFountain& f)
{
    f.Commenter = QStringLiteral("--");
    f.Quotation = QStringLiteral("'");
    f.DoubleQuotation = QStringLiteral("'");
    TFountainBracketItem* b = f.Brackets()->Add();
    b->SetLeftBracket(QStringLiteral("/*"));
    b->SetRightBracket(QStringLiteral("*/"));
    f.Colors()->Comment()->SetColor(Qt::darkGreen);
    b->ItemColor()->Assign(*f.Colors()->Comment());
    f.SetReserveWordList({QStringLiteral("select"), QStringLiteral("from")});
}

TRowAttributeData Initial()
{
    TRowAttributeData d;
    d.BracketIndex = -1;
    return d;
}

std::vector<Tok> Tokens(TFountainParser& p, const QString& row, const TRowAttributeData& data = Initial())
{
    std::vector<Tok> out;
    p.NewData(row, data);
    while (p.NextToken() != tkEnd)
        out.push_back({p.Token(), p.TokenString()});
    return out;
}

// Computes every row's start state the way the row list does, from the top.
std::vector<TRowAttributeData> States(TFountainParser& p, TRowAttributeStringList& rows)
{
    std::vector<TRowAttributeData> states;
    TRowAttributeData d = Initial();
    for (int r = 0; r < rows.Count(); ++r) {
        d.RowAttribute = rows.Rows(r);
        states.push_back(d);
        p.LastTokenBracket(r, rows, d);
        d.PrevRowAttribute = rows.Rows(r);
    }
    return states;
}

TEST(FountainParser, NumbersWordsTabsAndBlanks)
{
    TEditorFountain f;
    auto p = f.CreateParser();
    EXPECT_EQ(Tokens(*p, QStringLiteral("ab 12.5e-3 c")),
              (std::vector<Tok>{{tkWord, "ab"}, {tkFloat, "12.5e-3"}, {tkWord, "c"}}));
    EXPECT_EQ(Tokens(*p, QStringLiteral("12.x")),
              (std::vector<Tok>{{tkFloat, "12"}, {tkSymbol, "."}, {tkWord, "x"}}));
    EXPECT_EQ(Tokens(*p, QStringLiteral("1e")), (std::vector<Tok>{{tkFloat, "1e"}}));
    EXPECT_EQ(Tokens(*p, QStringLiteral("1e+")), (std::vector<Tok>{{tkFloat, "1e+"}}));
    EXPECT_EQ(Tokens(*p, QStringLiteral("1.e5 42")),
              (std::vector<Tok>{{tkFloat, "1.e5"}, {tkInteger, "42"}}));
    EXPECT_EQ(Tokens(*p, QStringLiteral("\t\t")), (std::vector<Tok>{{tkTab, "\t"}, {tkTab, "\t"}}));
    EXPECT_EQ(Tokens(*p, QStringLiteral("x_1 日本語a")),
              (std::vector<Tok>{{tkWord, "x_1"}, {tkWide, "日本語"}, {tkWord, "a"}}));
}

TEST(FountainParser, CombiningMarksEndAWordBeforeTheNextLetter)
{
    TEditorFountain f;
    auto p = f.CreateParser();
    const QString row = QStringLiteral("e") + QChar(0x0301) + QChar(0x0302) + QStringLiteral("x");
    EXPECT_EQ(Tokens(*p, row), (std::vector<Tok>{{tkWord, row.left(3)}, {tkWord, "x"}}));
}

TEST(FountainParser, ReservedWordsInAnyCaseButNotInComments)
{
    TEditorFountain f;
    UseSystemSettings(f);
    auto p = f.CreateParser();
    p->NewData(QStringLiteral("SELECT x From t -- select"), Initial());
    std::vector<std::pair<QString, bool>> seen;
    while (p->NextToken() != tkEnd)
        seen.push_back({p->TokenString(), p->IsReservedToken()});
    const std::vector<std::pair<QString, bool>> expected = {
        {"SELECT", true}, {"x", false}, {"From", true}, {"t", false}, {"-- select", false}};
    EXPECT_EQ(seen, expected);

    f.SetReserveWordList({});
    p->NewData(QStringLiteral("select"), Initial());
    p->NextToken();
    EXPECT_FALSE(p->IsReservedToken());
}

TEST(FountainParser, StatspackHeadingsAreReservedOnlyAtTheRowStart)
{
    TEditorFountain f;
    f.SetReserveWordList({QStringLiteral("QZSTSLoad Profile")});
    auto p = f.CreateParser();
    auto reserved = [&](const QString& row) {
        std::vector<bool> r;
        p->NewData(row, Initial());
        while (p->NextToken() != tkEnd)
            r.push_back(p->IsReservedToken());
        return r;
    };
    EXPECT_EQ(reserved(QStringLiteral("Load Profile")), (std::vector<bool>{true, true}));
    EXPECT_EQ(reserved(QStringLiteral("x Load Profile")), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(reserved(QStringLiteral("Load Profiles")), (std::vector<bool>{false, false}));
}

TEST(FountainParser, RequiresAFountainAndLimitsBracketPairs)
{
    struct Bare : TFountainParser
    {
        Bare()
            : TFountainParser(nullptr)
        {
        }
        TFountainColor* TokenToFountainColor() override { return nullptr; }
    };
    try {
        Bare b;
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "TFountainParser.Create need instance of TFountain");
    }
    TEditorFountain f;
    for (int i = 0; i < 14; ++i)
        f.Brackets()->Add();
    try {
        f.Brackets()->Add();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "TFountainBracketCollection\r\nYou can not add item over 14");
    }
    EXPECT_EQ(f.Brackets()->Count(), 14);
}

TEST(FountainParser, BlockCommentCarriedOverRows)
{
    TEditorFountain f;
    UseSystemSettings(f);
    auto p = f.CreateParser();
    TRowAttributeStringList rows;
    for (const char* r : {"select /* one", "two 'x'", "", "three */ from", "t"})
        rows.Add(QString::fromUtf8(r));
    const auto states = States(*p, rows);
    EXPECT_EQ(states[0].BracketIndex, -1);
    EXPECT_EQ(states[1].BracketIndex, 0);
    EXPECT_EQ(states[2].BracketIndex, 0);
    EXPECT_EQ(states[3].BracketIndex, 0);
    EXPECT_EQ(states[4].BracketIndex, -1);
    EXPECT_EQ(Tokens(*p, rows.Get(1), states[1]), (std::vector<Tok>{{tkBracket, "two 'x'"}}));
    p->NewData(rows.Get(3), states[3]);
    ASSERT_EQ(p->NextToken(), tkBracket);
    EXPECT_EQ(p->TokenString(), QStringLiteral("three */"));
    EXPECT_EQ(p->TokenToFountainColor()->Color(), QColor(Qt::darkGreen));
    ASSERT_EQ(p->NextToken(), tkWord);
    EXPECT_TRUE(p->IsReservedToken());
}

TEST(FountainParser, AccentedLettersNeverSwallowTheirNeighbour)
{
    TEditorFountain f;
    UseSystemSettings(f);
    auto p = f.CreateParser();
    EXPECT_EQ(Tokens(*p, QStringLiteral("/*é*/x 'é' y")),
              (std::vector<Tok>{{tkBracket, "/*é*/"}, {tkWord, "x"}, {tkString, "'é'"}, {tkWord, "y"}}));
}

TEST(FountainParser, RightBracketSplitByAWrap)
{
    TEditorFountain f;
    UseSystemSettings(f);
    auto p = f.CreateParser();
    TRowAttributeStringList rows;
    rows.Add(QStringLiteral("x /* a *"));
    rows.Add(QStringLiteral("/ b"));
    rows.Add(QStringLiteral("c"));
    rows.SetRows(0, raWrapped);
    const auto states = States(*p, rows);
    EXPECT_EQ(states[1].StartToken, tkBracket);
    EXPECT_EQ(states[1].WrappedByte, 1);
    EXPECT_EQ(states[1].BracketIndex, 0);
    EXPECT_EQ(Tokens(*p, rows.Get(1), states[1]), (std::vector<Tok>{{tkBracket, "/"}, {tkWord, "b"}}));
    EXPECT_EQ(states[2].BracketIndex, -1);
    EXPECT_EQ(states[2].StartToken, 0);
}

TEST(FountainParser, LineCommentStaysWhileRowsWrap)
{
    TEditorFountain f;
    UseSystemSettings(f);
    auto p = f.CreateParser();
    TRowAttributeStringList rows;
    for (const char* r : {"x -- a comm", "ent that wr", "aps twice", "select"})
        rows.Add(QString::fromUtf8(r));
    rows.SetRows(0, raWrapped);
    rows.SetRows(1, raWrapped);
    const auto states = States(*p, rows);
    EXPECT_EQ(states[1].StartToken, tkComment);
    EXPECT_EQ(states[2].StartToken, tkComment);
    EXPECT_EQ(states[3].StartToken, 0);
    EXPECT_EQ(Tokens(*p, rows.Get(2), states[2]), (std::vector<Tok>{{tkComment, "aps twice"}}));
}

TEST(FountainParser, WordCrossingAWrapContinuesOnTheNextRow)
{
    TEditorFountain f;
    auto p = f.CreateParser();
    TRowAttributeStringList rows;
    rows.Add(QStringLiteral("ab longw"));
    rows.Add(QStringLiteral("ord x"));
    rows.SetRows(0, raWrapped);
    rows.SetRows(1, raEof);
    const auto states = States(*p, rows);
    EXPECT_EQ(states[1].StartToken, tkWord);
    EXPECT_EQ(states[1].WrappedByte, 3);
    EXPECT_EQ(Tokens(*p, rows.Get(1), states[1]), (std::vector<Tok>{{tkWord, "ord"}, {tkWord, "x"}}));
}

TEST(FountainParser, QuotedTextCrossingAWrapIsRescannedAndEndsAtALineBreak)
{
    TEditorFountain f;
    UseSystemSettings(f);
    auto p = f.CreateParser();
    TRowAttributeStringList rows;
    rows.Add(QStringLiteral("x 'abc"));
    rows.Add(QStringLiteral("def' y"));
    rows.Add(QStringLiteral("'open"));
    rows.Add(QStringLiteral("z"));
    rows.SetRows(0, raWrapped);
    const auto states = States(*p, rows);
    EXPECT_EQ(states[1].StartToken, tkString);
    EXPECT_EQ(states[1].WrappedByte, 0);
    EXPECT_EQ(Tokens(*p, rows.Get(1), states[1]), (std::vector<Tok>{{tkString, "def'"}, {tkWord, "y"}}));
    EXPECT_EQ(states[3].StartToken, 0);
    EXPECT_EQ(Tokens(*p, rows.Get(3), states[3]), (std::vector<Tok>{{tkWord, "z"}}));
}

TEST(EditorFountain, StringsCommentsAndTheirColours)
{
    TEditorFountain f;
    UseSystemSettings(f);
    f.Reserve()->SetColor(Qt::blue);
    f.Colors()->Str()->SetColor(Qt::red);
    auto p = f.CreateParser();
    p->NewData(QStringLiteral("select 'it''s -- not' -- 'not a string"), Initial());
    std::vector<std::pair<Tok, TFountainColor*>> seen;
    while (p->NextToken() != tkEnd)
        seen.push_back({{p->Token(), p->TokenString()}, p->TokenToFountainColor()});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].second, f.Reserve());
    EXPECT_EQ(seen[1].first, (Tok{tkString, "'it''s -- not'"}));
    EXPECT_EQ(seen[1].second, f.Colors()->Str());
    EXPECT_EQ(seen[2].first, (Tok{tkComment, "-- 'not a string"}));
    EXPECT_EQ(seen[2].second, f.Colors()->Comment());
}

TEST(EditorFountain, OneQuotationSetEndsTheRowsColouring)
{
    TEditorFountain f;
    f.Quotation = QStringLiteral("'");
    auto p = f.CreateParser();
    EXPECT_EQ(Tokens(*p, QStringLiteral("a 'b' c")), (std::vector<Tok>{{tkWord, "a"}}));
}

TEST(EditorFountain, HexPrefixInEitherCaseAndCharacterCodes)
{
    TEditorFountain f;
    f.HexPrefix = QStringLiteral("0x");
    f.ControlCode = true;
    auto p = f.CreateParser();
    EXPECT_EQ(
        Tokens(*p, QStringLiteral("0X1f 0xAb #13 #$0D")),
        (std::vector<Tok>{
            {tkHexNumber, "0X1f"}, {tkHexNumber, "0xAb"}, {tkCharCode, "#13"}, {tkHexCharCode, "#$0D"}}));
    p->NewData(QStringLiteral("0x1f"), Initial());
    p->NextToken();
    EXPECT_EQ(p->TokenToFountainColor(), f.Colors()->Int());
}

TEST(EditorFountain, MailAndUrlWhenSwitchedOn)
{
    TEditorFountain f;
    f.Mail = true;
    f.Url = true;
    auto p = f.CreateParser();
    EXPECT_EQ(
        Tokens(*p, QStringLiteral("me@example.com http://x.org/a?b=1 @x")),
        (std::vector<Tok>{
            {tkMail, "me@example.com"}, {tkUrl, "http://x.org/a?b=1"}, {tkSymbol, "@"}, {tkWord, "x"}}));
}

TEST(EditorFountain, SameColorSparesSelectionAndHitAndNotifiesOnce)
{
    TEditorFountain f;
    UseSystemSettings(f);
    int calls = 0;
    struct L
    {
        int* calls;
        void On(TEditorObject*) { ++*calls; }
    } l{&calls};
    f.NotifyEventList()->Add(NotifyMethod(&l, &L::On));
    const QColor selectBefore = f.Colors()->Select()->Color();
    f.SameColor(Qt::magenta);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f.Colors()->Ank()->Color(), QColor(Qt::magenta));
    EXPECT_EQ(f.Reserve()->Color(), QColor(Qt::magenta));
    EXPECT_EQ(f.Colors()->Url()->Color(), QColor(Qt::magenta));
    EXPECT_EQ(f.Colors()->Select()->Color(), selectBefore);
    EXPECT_FALSE(f.Colors()->Hit()->Color().isValid());
    EXPECT_EQ(f.Colors()->Select()->BkColor(), QColor(0, 0, 128));

    f.Colors()->Comment()->SetStyle(fsItalic);
    EXPECT_TRUE(f.HasItalicFontStyle());
    EXPECT_EQ(calls, 2);
}

TEST(EditorFountain, PropertiesSurviveAStreamRoundTrip)
{
    TEditorFountain a;
    UseSystemSettings(a);
    a.Colors()->Int()->SetColor(Qt::cyan);
    a.SetFileExtList({QStringLiteral(".sql")});
    TEditorFountain b;
    b.LoadFromStream(a.SaveToStream());
    EXPECT_EQ(b.Commenter, QStringLiteral("--"));
    EXPECT_EQ(b.Brackets()->Count(), 1);
    EXPECT_EQ(b.Brackets()->BracketItems(0)->RightBracket(), QStringLiteral("*/"));
    EXPECT_EQ(b.Colors()->Int()->Color(), QColor(Qt::cyan));
    EXPECT_EQ(b.ReserveWordList(), a.ReserveWordList());
    EXPECT_TRUE(b.HasExt(QStringLiteral(".SQL")));
}

} // namespace
