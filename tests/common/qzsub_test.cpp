#include "common/qzsub.h"

#include <gtest/gtest.h>

namespace {

TEST(TrimWhiteSpace, RemovesOnlyTabLineBreaksAndBlanksAtTheEnds)
{
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral(" \t\r\n "), QString()},
        {QStringLiteral("\t SELECT  1 \r\n"), QStringLiteral("SELECT  1")},
        {QStringLiteral("\u3000全角\u3000"), QStringLiteral("\u3000全角\u3000")},
        {QStringLiteral("\fA\f"), QStringLiteral("\fA\f")},
        {QStringLiteral(" a b "), QStringLiteral("a b")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimWhiteSpace(c.in), c.out) << c.in.toStdString();
}

} // namespace
