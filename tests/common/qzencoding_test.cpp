#include "common/qzencoding.h"

#include "common/qzoption.h"
#include "commonfixture.h"

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

TEST(TextEncoding, OptionValuesChooseTheEncodingAndItsMark)
{
    const struct
    {
        int option;
        TextEncodingKind kind;
        const char* mark;
    } cases[] = {
        {0, TextEncodingKind::Ansi, ""},        {1, TextEncodingKind::Utf7, ""},
        {2, TextEncodingKind::Utf8, "efbbbf"},  {3, TextEncodingKind::Utf16LE, "fffe"},
        {4, TextEncodingKind::Utf16BE, "feff"}, {7, TextEncodingKind::Ansi, ""},
        {-1, TextEncodingKind::Ansi, ""},
    };
    for (const auto& c : cases) {
        const TqzTextEncoding e = TqzTextEncoding::fromOption(c.option);
        EXPECT_EQ(e.kind(), c.kind) << c.option;
        EXPECT_EQ(e.preamble(), hex(c.mark)) << c.option;
        AppOption.Encoding = c.option;
        EXPECT_EQ(GetFileEncoding().kind(), c.kind) << c.option;
    }
}

TEST(AnsiCodePage, KeepsTheWindowsMappingOfItsOwnCharacters)
{
    const struct
    {
        const char16_t* text;
        const char* bytes;
    } cases[] = {
        {u"日本語", "93fa967b8cea"}, {u"～", "8160"}, // wave dash as Windows maps it
        {u"①Ⅰ", "87408754"},                          // NEC special characters
        {u"髙﨑", "fbfcfab1"},                        // IBM extensions
        {u"￢∵＼", "81ca81e6815f"},  {u"ｱ", "b1"},    {u"\x1a\x1c\x7f", "1a1c7f"}, {u"A\\~", "415c7e"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(AnsiEncode(text), hex(c.bytes)) << c.bytes;
        EXPECT_EQ(AnsiDecode(hex(c.bytes)), text) << c.bytes;
    }
    // An NEC-selected IBM extension reads as its character and is written in the IBM row.
    EXPECT_EQ(AnsiDecode(hex("ed40")), QStringLiteral("纊"));
    EXPECT_EQ(AnsiEncode(QStringLiteral("纊")), hex("fa5c"));
    // What the code page cannot hold becomes "?".
    EXPECT_EQ(AnsiEncode(QStringLiteral("a😀b日")), QByteArray("a?b\x93\xfa"));
}

TEST(Utf7, EncodesAndDecodesStandardForms)
{
    EXPECT_EQ(Utf7Encode(QStringLiteral("Hi 日本語+1!")), QByteArray("Hi +ZeVnLIqe-+-1+ACE-"));
    EXPECT_EQ(Utf7Decode("A+ImIDkQ."), QStringLiteral("A\u2262\u0391."));
    EXPECT_EQ(Utf7Decode("Hi Mom -+Jjo--!"), QStringLiteral("Hi Mom -\u263A-!"));
    EXPECT_EQ(Utf7Decode("+ZeVnLIqe-"), QStringLiteral("日本語"));
    EXPECT_EQ(Utf7Decode("+-+-"), QStringLiteral("++"));
    for (const QString& text :
         {QStringLiteral("a+b-c"), QStringLiteral("+-"), QStringLiteral("日本語-x"), QStringLiteral("😀"),
          QString(), QStringLiteral("~\\!\"#"), QStringLiteral("SELECT 'ｱ' FROM DUAL;\r\n")})
        EXPECT_EQ(Utf7Decode(Utf7Encode(text)), text) << text.toStdString();
}

class TextFileTest : public CommonServicesTest
{
protected:
    QString path(const char* name) const { return folders.root() + QLatin1Char('/') + QLatin1String(name); }

    const QStringList lines{QStringLiteral("SELECT '日本語～①' FROM DUAL;"), QStringLiteral("髙﨑 + ｱ"),
                            QString(), QStringLiteral("end")};
};

TEST_F(TextFileTest, AnsiOptionWritesTheCodePageAndReadsItBack)
{
    AppOption.Encoding = 0;
    SaveLinesToFile({QStringLiteral("日本語")}, path("a.sql"), GetFileEncoding());
    EXPECT_EQ(TestEnv::readFile(path("a.sql")), hex("93fa967b8cea0d0a"));

    SaveLinesToFile(lines, path("b.sql"), GetFileEncoding());
    EXPECT_EQ(LoadLinesFromFile(path("b.sql"), GetFileEncoding()), lines);
}

TEST_F(TextFileTest, Utf7FileRoundTrip)
{
    AppOption.Encoding = 1;
    SaveLinesToFile(lines, path("u7.sql"), GetFileEncoding());
    const QByteArray bytes = TestEnv::readFile(path("u7.sql"));
    EXPECT_TRUE(bytes.startsWith("SELECT '+ZeVnLIqe"));
    for (const char b : bytes)
        EXPECT_LT(static_cast<unsigned char>(b), 0x80);
    EXPECT_EQ(LoadLinesFromFile(path("u7.sql"), GetFileEncoding()), lines);
}

TEST_F(TextFileTest, UnicodeFilesCarryTheirMarkAndTheMarkWinsOnReading)
{
    const struct
    {
        int option;
        const char* start;
    } cases[] = {{2, "efbbbf41"}, {3, "fffe4100"}, {4, "feff0041"}};
    for (const auto& c : cases) {
        AppOption.Encoding = c.option;
        SaveLinesToFile({QStringLiteral("A日")}, path("m.txt"), GetFileEncoding());
        EXPECT_TRUE(TestEnv::readFile(path("m.txt")).startsWith(hex(c.start))) << c.option;
        EXPECT_EQ(LoadLinesFromFile(path("m.txt"), TqzTextEncoding(TextEncodingKind::Ansi)),
                  QStringList{QStringLiteral("A日")})
            << c.option;
        SaveLinesToFile({QStringLiteral("A")}, path("n.txt"), GetFileEncoding(), false);
        EXPECT_FALSE(TestEnv::readFile(path("n.txt")).startsWith(GetFileEncoding().preamble())) << c.option;
    }
}

TEST_F(TextFileTest, FailuresAreReported)
{
    TestEnv::writeFile(path("plain"), "x");
    EXPECT_THROW(SaveLinesToFile(lines, path("plain") + QStringLiteral("/sub.sql"), GetFileEncoding()),
                 ETextFileError);
    EXPECT_THROW(LoadLinesFromFile(path("missing.sql"), GetFileEncoding()), ETextFileError);
    EXPECT_EQ(TestEnv::readFile(path("plain")), QByteArray("x"));
}

TEST(EncodeForFile, KeepsWhatTheFileCanHold)
{
    AppOption.Encoding = 2;
    EXPECT_EQ(EncodeForFile(QStringLiteral("日本😀")), QStringLiteral("日本😀"));
    AppOption.Encoding = 3;
    EXPECT_EQ(EncodeForFile(QStringLiteral("日本😀")), QStringLiteral("日本?"));
    AppOption.Encoding = 0;
    EXPECT_EQ(EncodeForFile(QStringLiteral("～①")), QStringLiteral("～①"));
    const QByteArray c = NewAnsiCStr(QStringLiteral("日本"));
    EXPECT_EQ(c, hex("93fa967b"));
    EXPECT_EQ(c.constData()[c.size()], '\0');
    AppOption.Encoding = 2;
}

} // namespace
