// libFuzzer target of the SQL text services: any text lexes into tokens that cover it without
// a gap, formats under any options into text that lexes to the same tokens, and goes through
// the comment stripper and both modes of the statement parser without a fault.
//
// Built with clang and -DQS_FUZZ=ON; run through scripts/test with QS_FUZZ_SECONDS set.

#include "sqltext/lexer/sqllexer.h"
#include "sqltext/qzformat.h"
#include "sqltext/qzparse.h"
#include "tokenstream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what, const QString& in, const QString& out, const QString& detail)
{
    std::fprintf(stderr, "%s\n%s\n--- input ---\n%s\n--- output ---\n%s\n", what, qPrintable(detail),
                 qPrintable(in), qPrintable(out));
    std::abort();
}

void checkLexer(const QString& text)
{
    qsizetype covered = 0;
    for (const SqlToken& token : LexSql(text, true)) {
        if (token.start != covered || token.length <= 0)
            fail("tokens leave a gap", text, QString(), QString::number(covered));
        covered = token.end();
    }
    if (covered != text.size())
        fail("tokens stop short of the end", text, QString(), QString::number(covered));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the options, the second how the rest is read: UTF-8, or UTF-16 for
    // lone surrogates and other units UTF-8 cannot carry.
    const std::uint8_t pick = data[0];
    const bool utf16 = data[1] & 1;
    const char* rest = reinterpret_cast<const char*>(data + 2);
    const qsizetype length = qsizetype(size - 2);
    const QString text =
        utf16 ? QString(reinterpret_cast<const QChar*>(rest), length / 2) : QString::fromUtf8(rest, length);

    checkLexer(text);

    TqzFormatOption options;
    options.ItemReturn = pick & 1;
    options.ReservePos = (pick >> 1) & 1;
    options.CommaPos = (pick >> 2) & 1;
    options.AndPos = (pick >> 3) & 1;
    options.ReserveTrans = (pick >> 4) % 3;
    options.ItemTrans = (pick >> 6) % 3;
    options.Indent = (data[1] >> 1) % 9;
    const QString formatted = FormatSQL(text, options);
    const QString difference = TokenStreamDifference(text, formatted);
    if (!difference.isEmpty())
        fail("the formatter changed the tokens", text, formatted, difference);

    QStringList lines = text.split(u'\n');
    StripSQLComments(lines, (pick & 1) != 0);
    for (const bool strict : {true, false}) {
        TqzParseList selectItems, tables, orderItems;
        QStringList whereWords, groupItems, havingWords;
        QString viewName;
        try {
            ParseSQLStatement(lines.join(u'\n'), selectItems, tables, orderItems, whereWords, groupItems,
                              havingWords, strict ? QStringLiteral("x") : QString(), viewName);
        } catch (const ESQLParseError&) {
        }
    }
    return 0;
}
