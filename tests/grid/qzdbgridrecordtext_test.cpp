// Reading record text (the clipboard form of records).

#include "grid/qzdbgridrecordtext.h"

#include <gtest/gtest.h>

namespace {

QString records(const QString& text)
{
    QStringList lines;
    for (const QStringList& values : ParseRecordText(text))
        lines << values.join(QLatin1Char('|'));
    return lines.join(QLatin1Char('#'));
}

} // namespace

TEST(RecordText, ReadsValuesLinesAndQuotes)
{
    struct Case
    {
        const char* name;
        QString text;
        QString expected; // values joined by "|", records by "#"
    };
    const Case cases[] = {
        {"two lines of two", "a\tb\r\nc\td", "a|b#c|d"},
        {"final line break", "a\tb\r\nc\td\r\n", "a|b#c|d"},
        {"a bare LF ends a line too", "a\tb\nc", "a|b#c"},
        {"empty values", "\t\r\nx\t", "|#x|"},
        {"quoted tab and line break", "\"x\ty\r\nz\"\tw", "x\ty\r\nz|w"},
        {"doubled quote inside quotes", "\"x\"\"y\"\tz", "x\"y|z"},
        // A doubled quote keeps the value quoted, so a tab after it still belongs to the
        // value; this is what the copy writes for a value holding a quote and a tab.
        {"tab after a doubled quote stays in the value", "\"a\"\"\tb\"\tc", "a\"\tb|c"},
        {"quotes inside an unquoted value stay", "x\"y\"\tz", "x\"y\"|z"},
        // An unclosed quote holds the rest of the text, line break included: no line ends.
        {"an unclosed quote ends no line", "\"x\ty", ""},
        {"empty quoted value", "\"\"\tz", "|z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(records(c.text), c.expected) << c.name;
}

TEST(RecordText, TellsRecordsFromAWord)
{
    EXPECT_TRUE(IsRecordText("a\tb"));
    EXPECT_TRUE(IsRecordText("a\r\nb"));
    EXPECT_FALSE(IsRecordText("word"));
    EXPECT_FALSE(IsRecordText("two\nlines")) << "only CR LF or TAB make records";
}
