#include "editor/heeastasian.h"

#include <gtest/gtest.h>

namespace {

TEST(EastAsianWidth, ClassesOfTheExamples)
{
    struct Case
    {
        quint32 cp;
        TEastAsianWidth expected;
    };
    const Case cases[] = {
        {0x20, eaNarrow},
        {0x7E, eaNarrow},
        {0x41, eaNarrow},
        {0xA7, eaAmbiguous},
        {0xE9, eaAmbiguous},
        {0x3B1, eaAmbiguous},
        {0x416, eaAmbiguous},
        {0x2010, eaAmbiguous},
        {0x20AC, eaAmbiguous},
        {0x2460, eaAmbiguous},
        {0xE000, eaAmbiguous},
        {0xF8FF, eaAmbiguous},
        {0x3000, eaFullwidth},
        {0xFF01, eaFullwidth},
        {0xFF60, eaFullwidth},
        {0xFF61, eaHalfwidth},
        {0xFFBE, eaHalfwidth},
        {0x1100, eaWide},
        {0x3042, eaWide},
        {0x4E00, eaWide},
        {0x9FC3, eaWide},
        {0xAC00, eaWide},
        {0xD7A3, eaWide},
        {0xC0, eaNeutral},
        {0xFE00, eaAmbiguous},
        {0xFE0F, eaAmbiguous},
        {0xE0100, eaAmbiguous},
        {0xE01EF, eaAmbiguous},
        {0xFFFD, eaAmbiguous},
        // Emoji presentation came after 5.1.0; the umbrella was ambiguous before.
        {0x2614, eaAmbiguous},
        {0x1F600, eaNeutral},
        {0x231A, eaNeutral},
        {0x2B50, eaNeutral},
        // Assigned after 5.1.0: neutral.
        {0x9FC4, eaNeutral},
        {0xA960, eaNeutral},
        // Unlisted ideograph planes are wide, the private-use planes neutral.
        {0x2FFFD, eaWide},
        {0x3FFFD, eaWide},
        {0x30000, eaWide},
        {0xF0000, eaNeutral},
        {0x10FFFD, eaNeutral},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetEastAsianWidth(c.cp), c.expected) << std::hex << c.cp;
    for (quint32 cp = 0xFF01; cp <= 0xFF60; ++cp)
        ASSERT_EQ(GetEastAsianWidth(cp), eaFullwidth) << std::hex << cp;
    for (quint32 cp = 0xFF61; cp <= 0xFFBE; ++cp) {
        if (cp == 0xFFBF)
            continue;
        ASSERT_EQ(GetEastAsianWidth(cp), eaHalfwidth) << std::hex << cp;
    }
}

TEST(CombiningChar, ListedMarksOnly)
{
    EXPECT_TRUE(IsCombiningChar(0x0E31));
    EXPECT_FALSE(IsCombiningChar(0x0CBF));
    EXPECT_FALSE(IsCombiningChar(0x0CC6));
    EXPECT_TRUE(IsCombiningChar(0x0300));
    EXPECT_TRUE(IsCombiningChar(0x036F));
    EXPECT_FALSE(IsCombiningChar(0x0370));
    EXPECT_TRUE(IsCombiningChar(0x3099));
    EXPECT_TRUE(IsCombiningChar(0x1D165));
    EXPECT_TRUE(IsCombiningChar(0xE01EF));
    EXPECT_FALSE(IsCombiningChar(0x41));
}

TEST(Surrogates, KindsAndConversion)
{
    const QString pair = QString::fromUcs4(U"\U00020000");
    EXPECT_EQ(SurrogateKindAt(pair.constData(), 0), 1);
    EXPECT_EQ(SurrogateKindAt(pair.constData(), 1), 2);
    const QString empty;
    EXPECT_EQ(SurrogateKindAt(empty.constData(), 0), 0);
    EXPECT_EQ(SurrogateKindAt(pair.constData(), 5), 0);
    EXPECT_EQ(SurrogateKindAt(nullptr, 0), 0);
    EXPECT_EQ(SurrogateKindAtIndex(pair, 2), 2);
    EXPECT_EQ(SurrogateKindAtIndex(pair, 3), 0);

    const QString loneLow = QString(QChar(0xDC00)) + QLatin1Char('A');
    EXPECT_EQ(UTF16ToUCS4(loneLow), (UCS4String{0x41, 0}));
    const QString loneHigh = QString(QChar(0xD800)) + QLatin1Char('B');
    EXPECT_EQ(UTF16ToUCS4(loneHigh), (UCS4String{0x42, 0}));
    EXPECT_EQ(UTF16ToUCS4(pair), (UCS4String{0x20000, 0}));
    EXPECT_TRUE(UTF16ToUCS4(QString()).empty());
}

TEST(IsWideCharAt, CountsCodePoints)
{
    const QString pair = QString::fromUcs4(U"\U00020000");
    EXPECT_TRUE(IsWideCharAt(pair, 1, false));
    EXPECT_FALSE(IsWideCharAt(pair, 2, false));
    const QString mixed = QStringLiteral("a§あ");
    EXPECT_FALSE(IsWideCharAt(mixed, 1, true));
    EXPECT_FALSE(IsWideCharAt(mixed, 2, false));
    EXPECT_TRUE(IsWideCharAt(mixed, 2, true));
    EXPECT_TRUE(IsWideCharAt(mixed, 3, false));
    EXPECT_FALSE(IsWideCharAt(mixed, 0, true));
    EXPECT_FALSE(IsWideCharAt(QString(), 1, true));
}

TEST(CharsetsAndLocales, EastAsianSets)
{
    for (int cs : {128, 129, 130, 134, 136})
        EXPECT_TRUE(IsDBCSCharset(quint8(cs)));
    for (int cs : {0, 1, 2, 127, 131, 255})
        EXPECT_FALSE(IsDBCSCharset(quint8(cs)));
    for (quint32 id : {1028u, 1041u, 1042u, 2052u, 3076u, 4100u})
        EXPECT_TRUE(IsCJKLocale(id));
    EXPECT_FALSE(IsCJKLocale(1033));
}

} // namespace
