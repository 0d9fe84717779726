// The synonym editor's statements and dictionary queries as exact text.

#include "editors/schema/synonymddl.h"

#include <gtest/gtest.h>

namespace {

TqzSynonymDef Synonym(bool isPublic, const char* owner, const char* name, const char* tableOwner,
                      const char* tableName, const char* link = "")
{
    return {isPublic, owner, name, tableOwner, tableName, link, "TABLE"};
}

TEST(SynonymDDL, CreateReadsAsTwoLinesWithTheTargetOnTheSecond)
{
    struct Case
    {
        const char* name;
        TqzSynonymDef def;
        const char* ownPrefix;
        const char* targetPrefix;
        bool orReplace;
        QStringList lines;
    };
    const QList<Case> cases{
        {"private, target in another schema",
         Synonym(false, "TEAREAD", "TEA_PRODUCT", "TEASHOP", "TEA_PRODUCT"),
         "TEAREAD.",
         "TEASHOP.",
         false,
         {"CREATE SYNONYM TEAREAD.TEA_PRODUCT", " FOR TEASHOP.TEA_PRODUCT", "/"}},
        {"public",
         Synonym(true, "PUBLIC", "TEA_CATEGORY", "TEASHOP", "TEA_CATEGORY"),
         "",
         "TEASHOP.",
         false,
         {"CREATE PUBLIC SYNONYM TEA_CATEGORY", " FOR TEASHOP.TEA_CATEGORY", "/"}},
        {"over a database link",
         Synonym(false, "TEASHOP", "TEA_HQ_ORDERS", "HQ", "ORDERS", "TEA_HQ_LINK"),
         "",
         "HQ.",
         false,
         {"CREATE SYNONYM TEA_HQ_ORDERS", " FOR HQ.ORDERS@TEA_HQ_LINK", "/"}},
        {"a blank link is none",
         Synonym(false, "S", "N", "T", "O", "  "),
         "",
         "",
         false,
         {"CREATE SYNONYM N", " FOR O", "/"}},
        {"replaced in one statement",
         Synonym(false, "S", "N", "T", "O"),
         "S.",
         "T.",
         true,
         {"CREATE OR REPLACE SYNONYM S.N", " FOR T.O", "/"}},
        {"public replaced",
         Synonym(true, "PUBLIC", "N", "T", "O"),
         "",
         "T.",
         true,
         {"CREATE OR REPLACE PUBLIC SYNONYM N", " FOR T.O", "/"}},
        {"names that need quotes cannot change the statement",
         Synonym(false, "s", "a\"b", "T", "x; DROP TABLE y", "l'k"),
         "\"s\".",
         "T.",
         false,
         {"CREATE SYNONYM \"s\".\"a\"\"b\"", " FOR T.\"x; DROP TABLE y\"@\"l'k\"", "/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SynonymCreateLines(c.def, c.ownPrefix, c.targetPrefix, c.orReplace), c.lines);
    }
}

TEST(SynonymDDL, DropNamesItsSchemaOrPublic)
{
    EXPECT_EQ(SynonymDropLines("TEAREAD", "TEA_PRODUCT"),
              (QStringList{"DROP SYNONYM TEAREAD.TEA_PRODUCT", "/"}));
    EXPECT_EQ(SynonymDropLines("PUBLIC", "TEA_CATEGORY"),
              (QStringList{"DROP PUBLIC SYNONYM TEA_CATEGORY", "/"}));
    EXPECT_EQ(SynonymDropLines("tea", "Syn"), (QStringList{"DROP SYNONYM \"tea\".\"Syn\"", "/"}));
}

TEST(SynonymDDL, ReplacingNeedsAServerOf9Point2)
{
    EXPECT_FALSE(ServerReplacesSynonyms(90100));
    EXPECT_TRUE(ServerReplacesSynonyms(90200));
    EXPECT_TRUE(ServerReplacesSynonyms(190000));
}

TEST(SynonymModel, QueriesByViewVersionAndClient)
{
    TqzBoundQuery q = SynonymQuery(false, 190000, 0, "TEAREAD", "TEA_PRODUCT");
    EXPECT_EQ(q.Sql, "SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM ALL_SYNONYMS WHERE OWNER = :AOWNER AND "
                     "SYNONYM_NAME = :ANAME");
    EXPECT_EQ(q.Params, (QStringList{"TEAREAD", "TEA_PRODUCT"}));

    q = SynonymQuery(true, 110200, 1900000000, "TEAREAD", "TEA_PRODUCT");
    EXPECT_EQ(q.Sql, "SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM DBA_SYNONYMS WHERE OWNER = :AOWNER AND "
                     "SYNONYM_NAME = :ANAME");

    // From 12.1 with a client of 9 or later the names are literals; a quote in them is doubled.
    q = SynonymQuery(true, 120100, 900000000, "TEA'READ", "TEA_PRODUCT");
    EXPECT_EQ(q.Sql,
              "SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM DBA_SYNONYMS WHERE OWNER = 'TEA''READ' AND "
              "SYNONYM_NAME = 'TEA_PRODUCT'");
    EXPECT_TRUE(q.Params.isEmpty());

    EXPECT_EQ(SynonymTargetTypes(80000), (QStringList{"TABLE", "VIEW", "PROCEDURE", "FUNCTION", "PACKAGE",
                                                      "TYPE", "SEQUENCE", "SYNONYM"}));
    EXPECT_EQ(SynonymTargetTypes(73400),
              (QStringList{"TABLE", "VIEW", "PROCEDURE", "FUNCTION", "PACKAGE", "SEQUENCE", "SYNONYM"}));
}

} // namespace
