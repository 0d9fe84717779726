#include "common/qzpassword.h"

#include <gtest/gtest.h>

namespace {

TEST(ScramblePassword, LengthDependsOnThePaddedPasswordAndEachTextDiffers)
{
    const QByteArray eight("Scott123");
    const QByteArray first = ScramblePassword(eight);
    const QByteArray second = ScramblePassword(eight);
    EXPECT_EQ(first.size(), 132);
    EXPECT_NE(first, second);
    EXPECT_EQ(UnscramblePassword(first), eight);
    EXPECT_EQ(UnscramblePassword(second), eight);
    EXPECT_FALSE(first.contains("Scott"));

    const QByteArray seventy(70, 'x');
    const QByteArray long70 = ScramblePassword(seventy);
    EXPECT_EQ(long70.size(), 144);
    EXPECT_EQ(UnscramblePassword(long70), seventy);

    EXPECT_TRUE(ScramblePassword(QByteArray()).isEmpty());
}

TEST(ScramblePassword, EightBitBytesComeBackByteForByte)
{
    // 日本語 in CP932 and in UTF-8.
    for (const QByteArray& password : {QByteArray("\x93\xfa\x96\x7b\x8c\xea"), QByteArray("日本語pw")}) {
        for (int run = 0; run < 20; ++run)
            EXPECT_EQ(UnscramblePassword(ScramblePassword(password)), password);
    }
}

TEST(UnscramblePassword, StripsBlanksAndControlsAtTheEnds)
{
    // Old values lose blanks at their ends; passwords kept in the secret store do not.
    EXPECT_EQ(UnscramblePassword(ScramblePassword("tiger ")), QByteArray("tiger"));
    EXPECT_EQ(UnscramblePassword(ScramblePassword("\t a b\x01")), QByteArray("a b"));
}

TEST(UnscramblePassword, ShortOrMalformedTextsGiveNothing)
{
    for (const char* text : {"", "K", "K7", "K7m", "K7mQ", "K7mQ2"})
        EXPECT_TRUE(UnscramblePassword(text).isEmpty()) << text;
    QByteArray damaged = ScramblePassword("tiger");
    damaged[10] = '!';
    EXPECT_TRUE(UnscramblePassword(damaged).isEmpty());
    QByteArray badKey = ScramblePassword("tiger");
    badKey[badKey.size() / 2 - 1] = '~';
    EXPECT_TRUE(UnscramblePassword(badKey).isEmpty());
}

} // namespace
