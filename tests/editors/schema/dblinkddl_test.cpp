// The database link editor's statements as exact text: the password quoted with its case, the
// script-output placeholder, DROP by public flag.

#include "common/qzsub.h"
#include "editors/schema/dblinkddl.h"

#include <gtest/gtest.h>

namespace {

TqzDBLinkDef Link(bool isPublic, const char* name, const char* user, const char* password, const char* host)
{
    return {isPublic, isPublic ? "PUBLIC" : "TEASHOP", name, user, password, host};
}

TEST(DBLinkDDL, CreateStatements)
{
    struct Case
    {
        const char* name;
        TqzDBLinkDef def;
        QStringList lines;
    };
    const QList<Case> cases{
        {"private with user, password keeping its case, connect string",
         Link(false, "TEA_HQ_LINK", "HQ_READER", "Secret1", "QSHQ"),
         {"CREATE DATABASE LINK TEA_HQ_LINK", "CONNECT TO HQ_READER", "IDENTIFIED BY \"Secret1\"",
          "USING 'QSHQ'", "/"}},
        {"public, never a schema prefix",
         Link(true, "TEA_ARCHIVE_LINK", "TEA_ARCHIVE", "archive", "QSARCH"),
         {"CREATE PUBLIC DATABASE LINK TEA_ARCHIVE_LINK", "CONNECT TO TEA_ARCHIVE",
          "IDENTIFIED BY \"archive\"", "USING 'QSARCH'", "/"}},
        {"CURRENT_USER needs no password",
         Link(false, "L", " CURRENT_USER ", "ignored", "DB"),
         {"CREATE DATABASE LINK L", "CONNECT TO CURRENT_USER", "USING 'DB'", "/"}},
        {"no user, no connect string",
         Link(false, "L.WORLD", "", "", "  "),
         {"CREATE DATABASE LINK L.WORLD", "/"}},
        {"inner quotes of the connect string doubled",
         Link(false, "L", "", "", "(HOST='a')"),
         {"CREATE DATABASE LINK L", "USING '(HOST=''a'')'", "/"}},
        {"a loaded link's blank password stays bare, so that it is seen as missing",
         Link(false, "L", "U", "          ", "DB"),
         {"CREATE DATABASE LINK L", "CONNECT TO U", "IDENTIFIED BY           ", "USING 'DB'", "/"}},
        {"names that need quoting",
         Link(false, "my link", "hq user", "p w", ""),
         {"CREATE DATABASE LINK \"my link\"", "CONNECT TO \"hq user\"", "IDENTIFIED BY \"p w\"", "/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DBLinkCreateLines(c.def), c.lines);
    }
}

TEST(DBLinkDDL, ScriptOutputNeverHoldsAPasswordAndSaysTheScriptIsIncomplete)
{
    const QStringList lines = DBLinkScriptLines(Link(false, "TEA_HQ_LINK", "HQ_READER", "Secret1", "QSHQ"));
    EXPECT_EQ(lines, (QStringList{"-- 未完成: IDENTIFIED BY のパスワードはディクショナリから読めません。"
                                  "補ってから実行して下さい。",
                                  "CREATE DATABASE LINK TEA_HQ_LINK", "CONNECT TO HQ_READER",
                                  "IDENTIFIED BY /* パスワード */", "USING 'QSHQ'", "/"}));
    EXPECT_FALSE(lines.join('\n').contains("Secret1"));
    // Nothing is missing without a password.
    EXPECT_EQ(DBLinkScriptLines(Link(true, "P", "CURRENT_USER", "", "X")),
              (QStringList{"CREATE PUBLIC DATABASE LINK P", "CONNECT TO CURRENT_USER", "USING 'X'", "/"}));
}

TEST(DBLinkDDL, DropAndTestStatements)
{
    EXPECT_EQ(DBLinkDropLines("PUBLIC", "TEA_ARCHIVE_LINK"),
              (QStringList{"DROP PUBLIC DATABASE LINK TEA_ARCHIVE_LINK", "/"}));
    EXPECT_EQ(DBLinkDropLines("TEASHOP", "TEA_HQ_LINK"),
              (QStringList{"DROP DATABASE LINK TEA_HQ_LINK", "/"}));
    EXPECT_EQ(DBLinkTestQuery("TEA_HQ_LINK"), "SELECT COUNT(*) FROM DUAL@TEA_HQ_LINK");
    EXPECT_EQ(DBLinkTestQuery("a\"b"), "SELECT COUNT(*) FROM DUAL@\"a\"\"b\"");
}

TEST(DBLinkDDL, PasswordRules)
{
    EXPECT_TRUE(IsBlankPassword("          "));
    EXPECT_TRUE(IsBlankPassword(" \t"));
    EXPECT_FALSE(IsBlankPassword(" x "));
    EXPECT_TRUE(LinkNeedsPassword("HQ"));
    EXPECT_FALSE(LinkNeedsPassword(" CURRENT_USER"));
    EXPECT_FALSE(LinkNeedsPassword("  "));
    EXPECT_TRUE(IsValidPassword("a'b"));
    EXPECT_FALSE(IsValidPassword("a\"b"));
    // The source page: an IDENTIFIED BY with nothing after it is a missing password.
    EXPECT_TRUE(HasBlankIdentifiedBy({"CONNECT TO U", "IDENTIFIED BY          "}));
    EXPECT_FALSE(HasBlankIdentifiedBy({"CONNECT TO U", "IDENTIFIED BY pw"}));
    EXPECT_FALSE(HasBlankIdentifiedBy({"identified by", "CONNECT TO CURRENT_USER"}));
}

} // namespace
