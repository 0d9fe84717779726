// Statement pieces several windows share: the size unit letter and ALTER SYSTEM SET.

#include "common/qzsqlclause.h"

#include <gtest/gtest.h>

TEST(SizeClause, TheLetterAfterTheNumberFollowsTheUnitBox)
{
    const struct
    {
        const char* unit;
        const char* letter;
    } cases[] = {
        {"KB", "K"},
        {"MB", "M"},
        {"GB", "G"},
        {"TB", "T"},
        {"PB", "P"},
        {"EB", "E"},
        // Bytes take no letter; an unknown or lower-case unit writes none rather than a guess.
        {"B", ""},
        {"", ""},
        {"gb", ""},
        {"ZB", ""},
        {"XB", ""},
        {"KBB", ""},
        {"K", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizeClauseLetter(QString::fromLatin1(c.unit)), QString::fromLatin1(c.letter)) << c.unit;
}

TEST(SizeClause, AlterSystemSetQuotesStringsAndDefers)
{
    const struct
    {
        const char* name;
        QString value;
        const char* type;
        QString change;
        QString sql;
    } cases[] = {
        {"open_cursors", "300", "3", "可能", "ALTER SYSTEM SET open_cursors=300"},
        {"nls_date_format", "YYYY'MM", "2", "可能", "ALTER SYSTEM SET nls_date_format='YYYY''MM'"},
        {"sort_area_size", "65536", "3", "遅延", "ALTER SYSTEM SET sort_area_size=65536 DEFERRED"},
        {"audit_file_dest", "/u01/a", "2", "遅延", "ALTER SYSTEM SET audit_file_dest='/u01/a' DEFERRED"},
        {"sga_target", "1G", "6", "", "ALTER SYSTEM SET sga_target=1G"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlterSystemSetStatement(QString::fromLatin1(c.name), c.value, QString::fromLatin1(c.type),
                                          c.change),
                  c.sql)
            << c.name;
}
