// The view editor's statements run on the sample database and read back through its loader:
// the view's text, its columns and the comments of the view and of its columns.

#include "roundtripfixture.h"

#include "editors/schema/viewddl.h"
#include "editors/schema/viewmodel.h"
#include "support/hostilenames.h"

namespace {

class ViewRoundTrip : public RoundTripFixture
{
protected:
    static TqzViewDDL Product()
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
    // Name and comment of each column, and the view's comment last.
    static QStringList NamesAndComments(const TqzViewDefinition& def)
    {
        QStringList texts;
        for (const TqzViewColumn& column : def.Columns)
            texts << column.Name + ":" + column.Comment;
        return texts << def.Comment;
    }
    QStringList Loaded(TqzObjectSession& session, const QString& name)
    {
        return NamesAndComments(LoadViewDefinition(session, QStringLiteral("TEASHOP"), name, QString(),
                                                   [](const QString&) { return QString(); }));
    }
};

TEST_F(ViewRoundTrip, TheWholeScriptReadsBackAsItsTextColumnsAndComments)
{
    struct Case
    {
        const char* name;
        TqzViewDDL view;
        QString text;
        QString storedText; // the line breaks of the script are single line feeds
        QStringList loaded;
    };
    TqzViewDDL forced = Product();
    forced.Prefix.clear();
    forced.Name = QStringLiteral("RT_FORCE_V");
    forced.Force = true;
    forced.ColumnList = true;
    forced.Comment.clear();
    const QList<Case> cases{
        {"head, text and the comments that are not blank",
         Product(),
         "SELECT PRODUCT_ID, NAME, UNIT_PRICE\r\n  FROM TEASHOP.TEA_PRODUCT\nWHERE 1 = 1",
         "SELECT PRODUCT_ID, NAME, UNIT_PRICE\n  FROM TEASHOP.TEA_PRODUCT\nWHERE 1 = 1",
         {"PRODUCT_ID:", "NAME:商品名 'A'", "UNIT_PRICE:", "商品一覧"}},
        {"FORCE and the column list",
         forced,
         "SELECT 1, 2, 3 FROM DUAL",
         "SELECT 1, 2, 3 FROM DUAL",
         {"PRODUCT_ID:", "NAME:商品名 'A'", "UNIT_PRICE:", ""}},
    };
    auto session = Open(QStringLiteral("TEASHOP"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), ViewCreateLines(c.view, c.text)));
        EXPECT_EQ(LoadViewText(*session, QStringLiteral("TEASHOP"), c.view.Name), c.storedText);
        EXPECT_EQ(Loaded(*session, c.view.Name), c.loaded);
    }
}

TEST_F(ViewRoundTrip, ChangedCommentsReadBackIncludingAnEmptiedOne)
{
    auto session = Open(QStringLiteral("TEASHOP"));
    ASSERT_TRUE(Run(
        QStringLiteral("TEASHOP"),
        ViewCreateLines(Product(), QStringLiteral("SELECT PRODUCT_ID, NAME, UNIT_PRICE FROM TEA_PRODUCT"))));
    TqzViewDDL view = Product();
    view.CommentChanged = true;
    view.Comment.clear();
    view.Columns[0].Comment = QStringLiteral(" ID ");
    view.Columns[0].CommentChanged = true;
    view.Columns[1].Comment.clear();
    view.Columns[1].CommentChanged = true;
    ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), ViewChangedCommentLines(view)));
    EXPECT_EQ(Loaded(*session, QStringLiteral("TEA_PRODUCT_V")),
              (QStringList{"PRODUCT_ID: ID ", "NAME:", "UNIT_PRICE:", ""}));
}

TEST_F(ViewRoundTrip, AWrappedColumnListNamesEveryColumn)
{
    QStringList names;
    QStringList selected;
    QStringList expected;
    for (int i = 1; i <= 12; ++i) {
        names << QStringLiteral("COLUMN_NUMBER_%1").arg(i, 2, 10, QLatin1Char('0'));
        selected << QString::number(i);
        expected << names.last() + ":";
    }
    names << QStringLiteral("a b");
    selected << QStringLiteral("13");
    expected << QStringLiteral("a b:") << QString();
    TqzViewDDL view;
    view.Prefix = QStringLiteral("TEASHOP.");
    view.Name = QStringLiteral("RT_WIDE_V");
    view.ColumnList = true;
    for (const QString& name : names)
        view.Columns << TqzViewDDLColumn{name, QString()};
    ASSERT_TRUE(Run(QStringLiteral("TEASHOP"),
                    ViewCreateLines(view, QStringLiteral("SELECT ") + selected.join(", ") + " FROM DUAL")));
    auto session = Open(QStringLiteral("TEASHOP"));
    EXPECT_EQ(Loaded(*session, view.Name), expected);
}

TEST_F(ViewRoundTrip, TheTextOfAViewUnderAQuotedNameReadsBackAndAMissingViewHasNone)
{
    auto session = Open(QStringLiteral("TEASHOP"));
    for (const QString& name : HostileNamesOf(HostileName::Table)) {
        SCOPED_TRACE(name.toStdString());
        TqzViewDDL view;
        view.Prefix = QStringLiteral("TEASHOP.");
        view.Name = name;
        const QString text = QStringLiteral("SELECT '") + QString(name).replace('\'', "''") + "' N FROM DUAL";
        ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), ViewCreateLines(view, text)));
        EXPECT_EQ(LoadViewText(*session, QStringLiteral("TEASHOP"), name), text);
        // Only the name as the dictionary holds it finds the view.
        if (name.toUpper() != name)
            EXPECT_EQ(LoadViewText(*session, QStringLiteral("TEASHOP"), name.toUpper()), std::nullopt);
    }
    EXPECT_EQ(LoadViewText(*session, QStringLiteral("TEASHOP"), QStringLiteral("NO_SUCH_VIEW")),
              std::nullopt);
}

} // namespace
