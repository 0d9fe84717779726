// The view's statements as exact text: the head with and without FORCE and the column
// list, the column list wrapped at 70 characters, the view text split at its line breaks,
// the comments of the whole script and the changed comments of the definition page, the
// template of a new view and its renaming.

#include "editors/schema/viewddl.h"

#include <gtest/gtest.h>

namespace {

TqzViewDDL Product()
{
    TqzViewDDL view;
    view.Prefix = QStringLiteral("TEASHOP.");
    view.Name = QStringLiteral("TEA_PRODUCT_V");
    view.Comment = QStringLiteral("商品一覧");
    view.Columns = {{QStringLiteral("PRODUCT_ID"), QString()},
                    {QStringLiteral("NAME"), QStringLiteral("商品名 'A'")},
                    {QStringLiteral("UNIT_PRICE"), QStringLiteral("   ")}};
    return view;
}

TEST(ViewDDL, TheWholeScriptHasTheHeadTheTextAndTheCommentsThatAreNotBlank)
{
    EXPECT_EQ(
        ViewCreateLines(Product(),
                        QStringLiteral("SELECT PRODUCT_ID, NAME, UNIT_PRICE\r\n  FROM T\nWHERE 1 = 1")),
        (QStringList{"CREATE OR REPLACE VIEW TEASHOP.TEA_PRODUCT_V AS", "SELECT PRODUCT_ID, NAME, UNIT_PRICE",
                     "  FROM T", "WHERE 1 = 1", "/", "COMMENT ON TABLE TEASHOP.TEA_PRODUCT_V IS '商品一覧'",
                     "/", "COMMENT ON COLUMN TEASHOP.TEA_PRODUCT_V.NAME IS '商品名 ''A'''", "/"}));
}

TEST(ViewDDL, ForceAndTheColumnListGoIntoTheHead)
{
    TqzViewDDL view = Product();
    view.Prefix.clear();
    view.Force = true;
    view.ColumnList = true;
    view.Comment.clear();
    EXPECT_EQ(ViewCreateLines(view, QStringLiteral("SELECT 1, 2, 3 FROM DUAL")),
              (QStringList{"CREATE OR REPLACE FORCE VIEW TEA_PRODUCT_V", "    (PRODUCT_ID,NAME,UNIT_PRICE)",
                           "AS", "SELECT 1, 2, 3 FROM DUAL", "/",
                           "COMMENT ON COLUMN TEA_PRODUCT_V.NAME IS '商品名 ''A'''", "/"}));
}

TEST(ViewDDL, ColumnNamesWrapOnceALinePassesSeventyCharacters)
{
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QStringLiteral("COLUMN_NUMBER_%1").arg(i, 2, 10, QLatin1Char('0'));
    const QStringList lines = ViewColumnListLines(names);
    EXPECT_EQ(lines, (QStringList{
                         "    (COLUMN_NUMBER_01,COLUMN_NUMBER_02,COLUMN_NUMBER_03,COLUMN_NUMBER_04,",
                         "    COLUMN_NUMBER_05,COLUMN_NUMBER_06,COLUMN_NUMBER_07,COLUMN_NUMBER_08,",
                         "    COLUMN_NUMBER_09,COLUMN_NUMBER_10,COLUMN_NUMBER_11,COLUMN_NUMBER_12)",
                     }));
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 70 + 17) << line.toStdString();

    // One column; a name that needs quotes keeps them; the last line never ends with a comma.
    EXPECT_EQ(ViewColumnListLines({QStringLiteral("ID")}), QStringList{"    (ID)"});
    EXPECT_EQ(ViewColumnListLines({QStringLiteral("ID"), QStringLiteral("a b")}),
              QStringList{"    (ID,\"a b\")"});
    names.removeLast();
    EXPECT_TRUE(ViewColumnListLines(names).last().endsWith(QLatin1String("_11)")));
}

TEST(ViewDDL, ChangedCommentsOnlyIncludingAnEmptiedOne)
{
    TqzViewDDL view = Product();
    EXPECT_TRUE(ViewChangedCommentLines(view).isEmpty());
    view.CommentChanged = true;
    view.Comment.clear();
    view.Columns[0].Comment = QStringLiteral(" ID ");
    view.Columns[0].CommentChanged = true;
    view.Columns[1].Comment.clear();
    view.Columns[1].CommentChanged = true;
    view.Columns << TqzViewDDLColumn{QStringLiteral(" "), QStringLiteral("x"), true};
    EXPECT_EQ(ViewChangedCommentLines(view),
              (QStringList{"COMMENT ON TABLE TEASHOP.TEA_PRODUCT_V IS ''", "/",
                           "COMMENT ON COLUMN TEASHOP.TEA_PRODUCT_V.PRODUCT_ID IS ' ID '", "/",
                           "COMMENT ON COLUMN TEASHOP.TEA_PRODUCT_V.NAME IS ''", "/"}));
}

TEST(ViewDDL, TheHeadAloneWhenTheTextIsMissing)
{
    EXPECT_EQ(ViewCreateHead(Product()), QStringList{"CREATE OR REPLACE VIEW TEASHOP.TEA_PRODUCT_V AS"});
}

TEST(ViewDDL, ANewViewsTemplateIsRenamedInTheFirstLineHoldingTheOldName)
{
    QStringList lines = NewViewTemplate(QStringLiteral("HR."), QString());
    EXPECT_EQ(lines, (QStringList{"CREATE VIEW HR. AS", "SELECT"}));
    EXPECT_TRUE(ReplaceFirstOccurrence(lines, QStringLiteral("."), QStringLiteral(".V1")));
    EXPECT_EQ(lines.first(), "CREATE VIEW HR.V1 AS");
    lines.insert(0, QStringLiteral("-- hr.v1"));
    EXPECT_TRUE(ReplaceFirstOccurrence(lines, QStringLiteral(".V1"), QStringLiteral(".V2")));
    EXPECT_EQ(lines, (QStringList{"-- hr.V2", "CREATE VIEW HR.V1 AS", "SELECT"}));
    EXPECT_FALSE(ReplaceFirstOccurrence(lines, QStringLiteral(".NOPE"), QStringLiteral(".X")));
}

} // namespace
