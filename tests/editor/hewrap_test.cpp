#include "editor/hewrap.h"

#include <gtest/gtest.h>

namespace {

struct WrapCase
{
    const char* name;
    QString line;
    int width;
    std::function<void(TEditorWrapOption&)> set;
    QStringList rows;
};

QString N(int n, char c = 'a')
{
    return QString(n, QLatin1Char(c));
}

TEST(WordWrap, CutsLinesByTheLineBreakRules)
{
    const QString wide = QStringLiteral("あ");
    const WrapCase cases[] = {
        {"exactly full, no hanging mark", N(20), 20, {}, {N(20), QString()}},
        {"exactly full, hanging mark", N(20), 20, [](auto& o) { o.SetFollowRetMark(true); }, {N(20)}},
        {"one short of full", N(19), 20, {}, {N(19)}},
        {"plain cut", N(45), 20, {}, {N(20), N(20), N(5)}},
        {"word break after a blank",
         QStringLiteral("aaaa bbbb cccc dddd eeee ffff"),
         20,
         [](auto& o) { o.SetWordBreak(true); },
         {QStringLiteral("aaaa bbbb cccc dddd "), QStringLiteral("eeee ffff")}},
        {"word break in one long word", N(100), 80, [](auto& o) { o.SetWordBreak(true); }, {N(26), N(74)}},
        {"wide character at the edge moves whole", N(19) + wide + N(3), 20, {}, {N(19), wide + N(3)}},
        {"punctuation hangs",
         N(20) + QStringLiteral("。b"),
         20,
         [](auto& o) { o.SetFollowPunctuation(true); },
         {N(20) + QStringLiteral("。"), QStringLiteral("b")}},
        {"without hanging the character before moves with it",
         N(20) + QStringLiteral("。b"),
         20,
         [](auto& o) { o.SetLeading(true); },
         {N(19), QStringLiteral("a。b")}},
        {"an opening bracket never ends a row",
         N(19) + QStringLiteral("(cd"),
         20,
         [](auto& o) { o.SetLeading(true); },
         {N(19), QStringLiteral("(cd")}},
        {"a wide opening bracket at the edge",
         N(19) + QStringLiteral("「cd"),
         20,
         [](auto& o) { o.SetLeading(true); },
         {N(19), QStringLiteral("「cd")}},
        {"a run that may not begin a row pulls the character before",
         N(19) + QStringLiteral("）。x"),
         20,
         [](auto& o) { o.SetLeading(true); },
         {N(18), QStringLiteral("a）。x")}},
        {"but the row never gets shorter than four fifths",
         N(16) + QStringLiteral(").).).)."),
         20,
         [](auto& o) { o.SetLeading(true); },
         {N(16), QStringLiteral(").).).).")}},
        {"four fifths with wide characters",
         N(16) + QStringLiteral("）。）。）。）。"),
         20,
         [](auto& o) { o.SetLeading(true); },
         {N(16), QStringLiteral("）。）。）。）。")}},
        {"a tab ends at the wrap width",
         N(18) + QStringLiteral("\tb"),
         20,
         {},
         {N(18) + QStringLiteral("\t"), QStringLiteral("b")}},
    };
    for (const WrapCase& c : cases) {
        TEditorWrapOption option;
        option.SetWrapByte(c.width);
        if (c.set)
            c.set(option);
        TEditorMeasure m;
        m.WordWrap = true;
        m.WrapByte = c.width;
        m.TabSpaceCount = 8;
        EXPECT_EQ(CutLine(c.line, option, m), c.rows) << c.name;
    }
}

TEST(WordWrap, OptionClampsAndReportsRealChanges)
{
    TEditorWrapOption o;
    int calls = 0;
    o.OnChange = [&](TEditorObject*) { ++calls; };
    o.SetWrapByte(10);
    EXPECT_EQ(o.WrapByte(), 20);
    o.SetWrapByte(300);
    EXPECT_EQ(o.WrapByte(), 250);
    EXPECT_EQ(calls, 2);
    o.SetWrapByte(400);
    o.SetLeadStr(o.LeadStr());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(o.FollowStr().size(), 36);
    EXPECT_EQ(o.LeadStr().size(), 9);
    EXPECT_EQ(o.PunctuationStr().size(), 8);
    TEditorWrapOption copy;
    int copyCalls = 0;
    copy.OnChange = [&](TEditorObject*) { ++copyCalls; };
    copy.Assign(o);
    EXPECT_EQ(copyCalls, 1);
    EXPECT_EQ(copy.WrapByte(), 250);
}

TEST(WordWrap, AttributeCursorCountsCodeUnits)
{
    TEditorMeasure m;
    m.TabSpaceCount = 4;
    const QString s = QStringLiteral("a\tあb");
    const QByteArray codes = ColumnCodeString(s, m);
    ASSERT_EQ(codes, QByteArray("12334"
                                "51"));
    TEditorAttributeArray a(s, codes);
    EXPECT_EQ(a.Position(), 1);
    EXPECT_EQ(a.SourcePos(), 1);
    a.SetPosition(4);
    EXPECT_EQ(a.Attribute(), '3');
    EXPECT_EQ(a.SourcePos(), 2);
    EXPECT_EQ(a.PositionString(), QStringLiteral("\t"));
    EXPECT_EQ(a.NextPositionString(), QStringLiteral("あ"));
    a.Next();
    EXPECT_EQ(a.Attribute(), '4');
    EXPECT_EQ(a.PositionString(), QStringLiteral("あ"));
    a.Next();
    EXPECT_EQ(a.SourcePos(), 3);
    a.SetPosition(99);
    EXPECT_EQ(a.Attribute(), '0');
    EXPECT_EQ(a.SourcePos(), 4);
    EXPECT_TRUE(a.PositionString().isEmpty());
    a.SetPosition(1);
    EXPECT_EQ(a.SourcePos(), 1);
    TEditorAttributeArray empty{QString(), QByteArray()};
    EXPECT_EQ(empty.Attribute(), '0');
}

} // namespace
