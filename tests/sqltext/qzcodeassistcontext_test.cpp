// The text side of code assist: name forms, the parts of the token before the caret, the
// aliases of the statement, and the popup's filter.

#include "sqltext/qzcodeassistcontext.h"
#include "sqltext/qzcodeassistlist.h"
#include "sqltext/qzcodeassistrequest.h"
#include "support/qstringprint.h"

#include <gtest/gtest.h>

namespace {

struct NameCase
{
    const char* input;
    const char* unquoted;
    const char* dictionary;
    const char* parsed;
};

// The three functions differ in what they do with quotes. UnquoteIdentifier leaves a plain name as
// it is. ToDictionaryName upper-cases a name without quotes and otherwise just takes the quotes
// out. ParsedNameToDictionaryName goes by a quote at the beginning, so sch."Tab" is upper-cased
// with its quotes kept. With a semicolon behind it, "Emp"; gives Emp, Emp; and Emp.
TEST(CodeAssistNames, QuotedAndPlainNamesTakeTheirDictionaryForm)
{
    const NameCase cases[] = {
        {"emp", "emp", "EMP", "EMP"},
        {"Emp;", "Emp;", "EMP;", "EMP"},
        {"\"Emp\"", "Emp", "Emp", "Emp"},
        {"\"Emp\";", "Emp", "Emp;", "Emp"},
        {"\"a\"\"b\"", "a\"b", "ab", "a\"b"},                     // a doubled quote inside stays one
        {"\"open", "open", "open", "open"},                       // no closing quote: the rest of the text
        {"\"x\"tail", "x", "xtail", "x"},                         // text behind the closing quote is dropped
        {"sch.\"Tab\"", "sch.\"Tab\"", "sch.Tab", "SCH.\"TAB\""}, // quotes anywhere keep the case
        {"", "", "", ""},
        {"社員", "社員", "社員", "社員"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.input);
        const QString input = QString::fromUtf8(c.input);
        EXPECT_EQ(UnquoteIdentifier(input), QString::fromUtf8(c.unquoted));
        EXPECT_EQ(ToDictionaryName(input), QString::fromUtf8(c.dictionary));
        EXPECT_EQ(ParsedNameToDictionaryName(input), QString::fromUtf8(c.parsed));
    }
}

struct SplitCase
{
    const char* token;
    bool shown;
    // An empty string stands for no parts and for one empty part alike, since both join to the
    // same text.
    const char* parts; // joined with "|"
    bool hasPrefix;
};

// What follows the last full stop is the prefix being typed: EMP.NA gives two parts and a prefix,
// EMP. gives one part and none. Five names are refused, as are two or three bare dots, while the
// gap in a..b stays as an empty part.
TEST(CodeAssistToken, SplitsIntoAtMostFourParts)
{
    const SplitCase cases[] = {
        {"", true, "", true},
        {"EMP", true, "EMP", true},
        {"EMP.", true, "EMP", false},
        {"EMP.NA", true, "EMP|NA", true},
        {".", true, "", false},
        {"..", false, "", false},
        {"...", false, "", false},
        {"a.b.c.", true, "a|b|c", false},
        {"a.b.c.d", true, "a|b|c|d", true},
        {"a.b.c.d.", true, "a|b|c|d", false},
        {"a.b.c.d.e", false, "", false},
        {"a..b", true, "a||b", true},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.token);
        const std::optional<TqzCodeAssistToken> split = SplitCodeAssistToken(QString::fromUtf8(c.token));
        // ASSERT ends the test on a mismatch, so below this line split holds a value exactly when
        // the case expects one.
        ASSERT_EQ(split.has_value(), c.shown);
        if (!split)
            continue;
        EXPECT_EQ(split->Parts.join(QLatin1Char('|')), QString::fromUtf8(c.parts));
        EXPECT_EQ(split->HasPrefix, c.hasPrefix);
    }
}

struct AliasCase
{
    const char* statement;
    const char* alias;
    const char* table; // nullptr: not found
};

// Many of the statements have nothing behind the alias's full stop, as while typing, so the
// resolver must read past that hole to reach FROM. The table comes back as written, with owner and
// quotes. An empty alias fits TEA_SHOP, the table that has none.
TEST(CodeAssistAlias, FindsTheTableOfAnAliasWhateverItsCase)
{
    const AliasCase cases[] = {
        {"SELECT s. FROM TEASHOP.TEA_STAFF s", "s", "TEASHOP.TEA_STAFF"},
        {"SELECT s. FROM TEASHOP.TEA_STAFF s", "S", "TEASHOP.TEA_STAFF"},
        {"SELECT S. FROM tea_shop S, tea_staff t WHERE", "t", "tea_staff"},
        {"SELECT a.x, b. FROM TEA_STAFF a JOIN TEA_SHOP b ON a.SHOP_CODE = b.SHOP_CODE", "b", "TEA_SHOP"},
        {"SELECT a.x FROM TEA_STAFF a LEFT OUTER JOIN TEA_SHOP b ON a.k = b.k", "b", "TEA_SHOP"},
        {"SELECT * FROM TEA_ORDER o WHERE o.SHOP_CODE IN ( SELECT s. FROM TEA_STAFF s", "s", "TEA_STAFF"},
        {"SELECT * FROM TEA_ORDER o WHERE o.SHOP_CODE IN ( SELECT s. FROM TEA_STAFF s", "o", "TEA_ORDER"},
        {"SELECT q. FROM TEA_STAFF q WHERE q.STAFF_ID = 1 UNION SELECT 1 FROM DUAL", "q",
         "TEA_STAFF"}, // read before the failure
        {"SELECT t. FROM \"TEASHOP\".\"TeaStaff\" t", "t", "\"TEASHOP\".\"TeaStaff\""},
        {"DELETE FROM TEA_CART_TMP c WHERE c.", "c", "TEA_CART_TMP"},
        {"UPDATE TEA_SHOP h SET h.", "h", "TEA_SHOP"},
        {"SELECT . FROM TEA_SHOP, TEA_STAFF st", "", "TEA_SHOP"}, // an empty alias
        {"SELECT x. FROM TEA_SHOP h", "x", nullptr},
        {"SELECT * FROM TEA_SHOP", "TEA_SHOP", nullptr}, // a table name is no alias
    };
    for (const AliasCase& c : cases) {
        SCOPED_TRACE(c.statement);
        const std::optional<QString> table =
            ResolveAlias(QStringList{QString::fromUtf8(c.statement)}, QString::fromUtf8(c.alias));
        if (!c.table) {
            EXPECT_FALSE(table.has_value());
            continue;
        }
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(*table, QString::fromUtf8(c.table));
    }
}

TEST(CodeAssistAlias, CommentsDoNotHideOrInventAliases)
{
    // The alias x occurs only in comments, once behind -- and once in a block comment next to a
    // real table name, so finding it would mean that a comment was parsed. The REM row in front
    // must not keep the statement behind it from being read.
    const QStringList lines{QStringLiteral("REM the customers"),
                            QStringLiteral("SELECT c. -- c stands for x"),
                            QStringLiteral("FROM TEA_CUSTOMER c /* , TEA_SHOP x */"), QString()};
    // value_or turns a missing result into a failed comparison; dereferencing an empty optional
    // would be undefined behaviour.
    EXPECT_EQ(ResolveAlias(lines, QStringLiteral("c")).value_or(QString()), QStringLiteral("TEA_CUSTOMER"));
    EXPECT_FALSE(ResolveAlias(lines, QStringLiteral("x")).has_value());
}

// Case plays no part: sta finds STAFF_ID and MIX finds MixedCase. An empty prefix lets even *
// through. The match has to start at the first character, so AME does not find NAME.
TEST(CodeAssistFilter, MatchesCaptionsByTheirUpperCaseBeginning)
{
    EXPECT_TRUE(CodeAssistCaptionMatches(QStringLiteral("STAFF_ID"), QStringLiteral("sta")));
    EXPECT_TRUE(CodeAssistCaptionMatches(QStringLiteral("MixedCase"), QStringLiteral("MIX")));
    EXPECT_TRUE(CodeAssistCaptionMatches(QStringLiteral("*"), QString()));
    EXPECT_FALSE(CodeAssistCaptionMatches(QStringLiteral("*"), QStringLiteral("S")));
    EXPECT_FALSE(CodeAssistCaptionMatches(QStringLiteral("NAME"), QStringLiteral("AME")));
    // Blanks and line breaks around the typed text are cut off, so a prefix of blanks alone
    // filters nothing out.
    EXPECT_EQ(CodeAssistFilterPrefix(QStringLiteral(" \tNA\r\n")), QStringLiteral("NA"));
    EXPECT_EQ(CodeAssistFilterPrefix(QStringLiteral("   ")), QString());
}

struct ObjectListCase
{
    int dbVer;
    bool dba;
    const char* present;
    const char* absent;
};

// DBA rights swap the USER_ views and ALL_DB_LINKS for DBA_ ones, while ALL_CONSTRAINTS stays for
// both. At 90200 the recycle bin and the DROPPED column must be missing, and constraints are read
// without the join. RECYCLEBIN alone in the absent list covers both the USER_ and the DBA_ view.
TEST(CodeAssistObjectList, StatementFollowsVersionAndRights)
{
    const ObjectListCase cases[] = {
        {190000, false, "USER_RECYCLEBIN|USER_MVIEW_LOGS|ALL_DB_LINKS|INNER JOIN ALL_CONSTRAINTS",
         "DBA_RECYCLEBIN|DBA_MVIEW_LOGS|DBA_DB_LINKS"},
        {190000, true, "DBA_RECYCLEBIN|DBA_MVIEW_LOGS|DBA_DB_LINKS|INNER JOIN ALL_CONSTRAINTS",
         "USER_RECYCLEBIN|USER_MVIEW_LOGS|ALL_DB_LINKS"},
        {100000, false, "USER_RECYCLEBIN|A.DROPPED", "FROM   ALL_CONSTRAINTS"},
        {90200, false, "FROM   ALL_CONSTRAINTS|USER_MVIEW_LOGS", "RECYCLEBIN|A.DROPPED"},
        {90200, true, "FROM   ALL_CONSTRAINTS|DBA_MVIEW_LOGS", "RECYCLEBIN|A.DROPPED"},
    };
    for (const ObjectListCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.dbVer) + (c.dba ? " DBA" : ""));
        const QString sql = BuildObjectListSQL(c.dbVer, c.dba);
        EXPECT_TRUE(
            sql.startsWith(QLatin1String(" SELECT OBJECT_NAME,       OBJECT_TYPE,       CASE OBJECT_TYPE ")));
        EXPECT_TRUE(sql.endsWith(QLatin1String(" ORDER BY     ORDER_NO,       OBJECT_NAME")));
        // The owner is one bind parameter wherever it is compared.
        EXPECT_FALSE(sql.contains(QLatin1Char('\'') + QLatin1String("TEASHOP")));
        // The count is the same for each version and right tested, so a branch added with its own
        // owner comparison has to change it here.
        EXPECT_EQ(sql.count(QLatin1String(":OWNER")), 6);
        for (const QString& word : QString::fromUtf8(c.present).split(QLatin1Char('|')))
            EXPECT_TRUE(sql.contains(word)) << word.toStdString();
        for (const QString& word : QString::fromUtf8(c.absent).split(QLatin1Char('|')))
            EXPECT_FALSE(sql.contains(word)) << word.toStdString();
    }
}

// A type without an image gives -1. Names count as a whole: TYPE has an image and TYPE BODY has
// none, so a match by beginning would be wrong.
TEST(CodeAssistObjectImages, FollowTheObjectTypeCodes)
{
    EXPECT_EQ(CodeAssistObjectImage(QStringLiteral("TABLE")), 45);
    EXPECT_EQ(CodeAssistObjectImage(QStringLiteral("TYPE")), 55);
    EXPECT_EQ(CodeAssistObjectImage(QStringLiteral("SYNONYM")), 60);
    EXPECT_EQ(CodeAssistObjectImage(QStringLiteral("MATERIALIZED VIEW LOG")), 62);
    EXPECT_EQ(CodeAssistObjectImage(QStringLiteral("CONSTRAINT")), 66);
    EXPECT_EQ(CodeAssistObjectImage(QStringLiteral("PACKAGE BODY")), -1);
    EXPECT_EQ(CodeAssistObjectImage(QStringLiteral("TYPE BODY")), -1);
    EXPECT_EQ(CodeAssistObjectImage(QStringLiteral("USER")), -1);
    EXPECT_EQ(CodeAssistObjectImage(QStringLiteral("QUEUE")), -1);
}

} // namespace
