#include "sqlbldfixture.h"

#include "support/hostilenames.h"

#include "common/qzsubdialogs.h"
#include "shell/editorsettings.h"
#include "sqltext/qzformat.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

QString Normal(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (result.endsWith(QLatin1Char('\n')))
        result.chop(1);
    return result;
}

// Answers every message box with OK and keeps its text.
struct MessageCatcher
{
    MessageCatcher()
    {
        previous = SetPrompter([this](QDialog& dialog) {
            if (auto* box = qobject_cast<TqzMessageDialog*>(&dialog))
                messages << box->text();
            return IDOK;
        });
    }
    ~MessageCatcher() { SetPrompter(previous); }
    QStringList messages;
    TqzPrompter previous;
};

} // namespace

TEST(SQLBuildRules, AutomaticAliasesFollowTheLetterSequence)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "a"}, {"a", "b"}, {"y", "z"}, {"z", "aa"}, {"aa", "ab"}, {"az", "aaa"}, {"zz", "zaa"},
    };
    for (const auto& [alias, next] : cases)
        EXPECT_EQ(NextBuildAlias(QString::fromLatin1(alias)), QString::fromLatin1(next)) << alias;
}

TEST(SQLBuildRules, JoinLabelsReadFromLeftToRightOnScreen)
{
    const struct
    {
        TqzSQLBuildConnectType type;
        TqzSQLBuildJoinType join;
        bool fromOnLeft;
        const char* label;
    } cases[] = {
        {ctEQ, jtInner, true, " = "},         {ctGT, jtInner, true, " > "},
        {ctGT, jtInner, false, " < "},        {ctGE, jtInner, false, " <= "},
        {ctLT, jtInner, false, " > "},        {ctLE, jtInner, false, " >= "},
        {ctNE, jtInner, false, " != "},       {ctEQ, jtLeftOuter, true, " =(+)"},
        {ctEQ, jtLeftOuter, false, "(+)= "},  {ctEQ, jtRightOuter, true, "(+)= "},
        {ctEQ, jtRightOuter, false, " =(+)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectLabel(c.type, c.join, c.fromOnLeft), QString::fromLatin1(c.label))
            << c.type << ' ' << c.join << ' ' << c.fromOnLeft;
}

TEST(SQLBuildRules, AJoinLineIsHitNearTheLineThroughASegment)
{
    const std::array<QPoint, 4> line{QPoint(100, 50), QPoint(116, 50), QPoint(284, 90), QPoint(300, 90)};
    EXPECT_TRUE(ConnectLineHit(line, QPoint(108, 50)));
    EXPECT_TRUE(ConnectLineHit(line, QPoint(200, 70)));
    // The test measures the distance to the straight line, not to the segment.
    EXPECT_TRUE(ConnectLineHit(line, QPoint(20, 50)));
    EXPECT_FALSE(ConnectLineHit(line, QPoint(200, 60)));
    EXPECT_FALSE(ConnectLineHit(line, QPoint(108, 56)));
}

TEST_F(SQLBuildTest, TablesGetTheNextFreeAliasAndStepRightThenDown)
{
    Open();
    TqzSQLBuildTable* a = design->AddTable(QStringLiteral("TEA_SHOP"));
    TqzSQLBuildTable* b = design->AddTable(QStringLiteral("TEA_SHOP"));
    TqzSQLBuildTable* c = design->AddTable(QStringLiteral("TEA_SHOP"));
    EXPECT_EQ(a->Alias(), QStringLiteral("a"));
    EXPECT_EQ(b->Alias(), QStringLiteral("b"));
    EXPECT_EQ(c->Alias(), QStringLiteral("c"));
    EXPECT_EQ(a->pos(), QPoint(16, 16));
    EXPECT_EQ(b->pos(), QPoint(166, 16));
    EXPECT_EQ(c->pos(), QPoint(316, 16));
    EXPECT_EQ(a->width(), 120);

    // Past the designer's width a window starts a new line 176 pixels further down.
    const int perLine = (design->width() - 16) / 150 + 1;
    while (design->Tables().size() <= perLine)
        design->AddTable(QStringLiteral("TEA_SHOP"));
    EXPECT_EQ(design->Tables().at(perLine)->pos(), QPoint(16, 192));
    for (const TqzSQLBuildTable* one : design->Tables()) {
        for (const TqzSQLBuildTable* other : design->Tables()) {
            if (one != other) {
                EXPECT_FALSE(one->geometry().intersects(other->geometry()));
            }
        }
    }

    design->Clear();
    design->AddTable(QStringLiteral("TEA_SHOP"));
    design->AddTable(QStringLiteral("TEA_STAFF"));
    EXPECT_EQ(design->AddTable(QStringLiteral("TEA_ORDER"))->Alias(), QStringLiteral("c"));
    design->Clear();
    design->AddTable(QStringLiteral("TEA_SHOP"), QStringLiteral("b"));
    EXPECT_EQ(design->AddTable(QStringLiteral("TEA_STAFF"))->Alias(), QStringLiteral("a"));

    // Tables of the other kinds get no alias.
    design->SetSQLType(sqltUpdate);
    EXPECT_EQ(design->AddTable(QStringLiteral("TEA_SHOP"))->TypedAlias(), QString());
}

TEST_F(SQLBuildTest, ATableListsItsColumnsWithTheKeyMarked)
{
    Open();
    TqzSQLBuildTable* lines = design->AddTable(QStringLiteral("TEASHOP.TEA_ORDER_LINE"));
    EXPECT_EQ(lines->HeaderPanel()->text(), QStringLiteral("TEASHOP.TEA_ORDER_LINE"));
    EXPECT_EQ(lines->ItemList()->item(0)->text(), QStringLiteral("*"));
    EXPECT_EQ(lines->ColumnNames(), QStringList({QStringLiteral("ORDER_ID"), QStringLiteral("LINE_NO"),
                                                 QStringLiteral("PRODUCT_ID"), QStringLiteral("QUANTITY"),
                                                 QStringLiteral("PRICE")}));
    QStringList keys;
    for (int i = 0; i < lines->ItemList()->count(); ++i)
        if (lines->ItemList()->IsKeyItem(i))
            keys << lines->ItemList()->item(i)->text();
    EXPECT_EQ(keys, QStringList({QStringLiteral("ORDER_ID"), QStringLiteral("LINE_NO")}));
    EXPECT_TRUE(lines->ItemList()->item(1)->font().bold());
    EXPECT_FALSE(lines->ItemList()->item(3)->font().bold());

    // A subquery lists the fields of its result.
    TqzSQLBuildTable* inlineView = design->AddTable(
        QStringLiteral(" (SELECT SHOP_CODE, COUNT(*) CNT FROM TEA_ORDER GROUP BY SHOP_CODE)\n"));
    EXPECT_EQ(inlineView->ColumnNames(), QStringList({QStringLiteral("SHOP_CODE"), QStringLiteral("CNT")}));
    // ... and a failing one nothing but "*".
    EXPECT_EQ(design->AddTable(QStringLiteral("(SELECT NOPE FROM NOWHERE)"))->ItemList()->count(), 1);
}

TEST_F(SQLBuildTest, ATableNamedThroughASynonymListsItsTargetsColumnsAndKey)
{
    Open(QStringLiteral("TEAREAD"));
    // A private synonym of the login user ...
    TqzSQLBuildTable* product = design->AddTable(QStringLiteral("TEA_PRODUCT"));
    EXPECT_EQ(product->HeaderPanel()->text(), QStringLiteral("TEAREAD.TEA_PRODUCT"));
    EXPECT_EQ(product->TableSchema(), QStringLiteral("TEAREAD"));
    EXPECT_TRUE(product->HasColumn(QStringLiteral("UNIT_PRICE")));
    EXPECT_EQ(product->ColumnNames().first(), QStringLiteral("PRODUCT_ID"));
    EXPECT_TRUE(product->ItemList()->IsKeyItem(1));
    // ... and a public one.
    TqzSQLBuildTable* category = design->AddTable(QStringLiteral("TEA_CATEGORY"));
    EXPECT_EQ(category->HeaderPanel()->text(), QStringLiteral("TEAREAD.TEA_CATEGORY"));
    EXPECT_EQ(category->ColumnNames(),
              QStringList({QStringLiteral("CATEGORY_ID"), QStringLiteral("NAME"), QStringLiteral("PARENT_ID"),
                           QStringLiteral("SORT_ORDER")}));
    EXPECT_TRUE(category->ItemList()->IsKeyItem(1));
    // The statement names the synonym, which the user's session resolves.
    design->DesignToSQL();
    EXPECT_EQ(Statement(), Formatted({QStringLiteral("SELECT"), QStringLiteral("FROM"),
                                      QStringLiteral("  TEA_PRODUCT a,"), QStringLiteral("  TEA_CATEGORY b")})
                               .simplified());
}

TEST_F(SQLBuildTest, DesignToSQLWritesEachKind)
{
    Open();
    struct Join
    {
        int from;
        const char* fromColumn;
        int to;
        const char* toColumn;
        TqzSQLBuildConnectType type;
        TqzSQLBuildJoinType join;
    };
    const struct
    {
        const char* name;
        TqzSQLType kind;
        QStringList tables; // "name" or "name alias"
        std::vector<Join> joins;
        std::vector<QStringList> rows;
        QStringList lines;
    } cases[] = {
        {"two tables joined, one column sorted descending",
         sqltSelect,
         {QStringLiteral("TEA_STAFF"), QStringLiteral("TEA_SHOP")},
         {{0, "SHOP_CODE", 1, "SHOP_CODE", ctEQ, jtInner}},
         {{QStringLiteral("a.NAME"), QString(), QStringLiteral("1"), kSortDescending},
          {QStringLiteral("b.NAME"), QString(), QStringLiteral("1")}},
         {QStringLiteral("SELECT"), QStringLiteral("  a.NAME,"), QStringLiteral("  b.NAME"),
          QStringLiteral("FROM"), QStringLiteral("  TEA_STAFF a,"), QStringLiteral("  TEA_SHOP b"),
          QStringLiteral("WHERE"), QStringLiteral("  a.SHOP_CODE = b.SHOP_CODE"),
          QStringLiteral("ORDER BY a.NAME DESC")}},
        {"outer joins both ways, an aggregate, grouping, conditions and another owner",
         sqltSelect,
         {QStringLiteral("TEA_SHOP"), QStringLiteral("TEA_ORDER"), QStringLiteral("PERFSTAT.STATS$SNAPSHOT")},
         {{0, "SHOP_CODE", 1, "SHOP_CODE", ctEQ, jtLeftOuter},
          {1, "STAFF_ID", 2, "SNAP_ID", ctGE, jtRightOuter}},
         {{QStringLiteral("a.NAME"), QStringLiteral("SHOP"), QStringLiteral("1"), QString(), QString(),
           kGroupBy},
          {QStringLiteral("b.ORDER_ID"), QStringLiteral("CNT"), QStringLiteral("1"), QString(), QString(),
           QStringLiteral("COUNT"), QStringLiteral("> 1")},
          {QStringLiteral("a.PREFECTURE"), QString(), QString(), QString(), QString(), QString(),
           QStringLiteral("IS NOT NULL")},
          {QStringLiteral("b.STATUS"), QString(), QString(), QString(), QString(), kHaving,
           QStringLiteral("<> 'X'")}},
         {QStringLiteral("SELECT"), QStringLiteral("  a.NAME SHOP,"),
          QStringLiteral("  COUNT(b.ORDER_ID) CNT"), QStringLiteral("FROM"), QStringLiteral("  TEA_SHOP a,"),
          QStringLiteral("  TEA_ORDER b,"), QStringLiteral("  PERFSTAT.STATS$SNAPSHOT c"),
          QStringLiteral("WHERE"), QStringLiteral("  a.SHOP_CODE = b.SHOP_CODE(+) AND "),
          QStringLiteral("  b.STAFF_ID(+) >= c.SNAP_ID AND "), QStringLiteral("  b.ORDER_ID > 1 AND "),
          QStringLiteral("  a.PREFECTURE IS NOT NULL"), QStringLiteral("GROUP BY a.NAME"),
          QStringLiteral("HAVING"), QStringLiteral("  b.STATUS <> 'X'")}},
        {"INSERT takes the first table and the rows with a value",
         sqltInsert,
         {QStringLiteral("TEA_SHOP"), QStringLiteral("TEA_STAFF")},
         {},
         {{QStringLiteral("SHOP_CODE"), QStringLiteral("'X001'")},
          {QStringLiteral("PHONE")},
          {QStringLiteral("NAME"), QStringLiteral("'新店'")}},
         {QStringLiteral("INSERT INTO TEA_SHOP"), QStringLiteral("  (SHOP_CODE, NAME)"),
          QStringLiteral("  VALUES('X001', '新店')")}},
        {"UPDATE sets the rows with a column and a value",
         sqltUpdate,
         {QStringLiteral("TEA_SHOP")},
         {},
         {{QStringLiteral("PHONE"), QStringLiteral("'0'")},
          {QStringLiteral("NAME"), QStringLiteral("'本店'")},
          {QStringLiteral("SHOP_CODE"), QString(), QString(), QString(), QString(), QString(),
           QStringLiteral("= 'X001'")}},
         {QStringLiteral("UPDATE TEA_SHOP SET"), QStringLiteral("  PHONE = '0',"),
          QStringLiteral("  NAME = '本店'"), QStringLiteral("WHERE"),
          QStringLiteral("  SHOP_CODE = 'X001'")}},
        {"DELETE with a condition",
         sqltDelete,
         {QStringLiteral("TEA_SHOP")},
         {},
         {{QStringLiteral("SHOP_CODE"), QString(), QString(), QString(), QString(), QString(),
           QStringLiteral("LIKE 'X%'")}},
         {QStringLiteral("DELETE FROM TEA_SHOP"), QStringLiteral("WHERE"),
          QStringLiteral("  SHOP_CODE LIKE 'X%'")}},
        {"CREATE VIEW over a join, sorted by positions",
         sqltCreateView,
         {QStringLiteral("TEA_PRODUCT"), QStringLiteral("TEA_CATEGORY")},
         {{0, "CATEGORY_ID", 1, "CATEGORY_ID", ctEQ, jtInner}},
         {{QStringLiteral("a.NAME"), QStringLiteral("PRODUCT"), QStringLiteral("1"), QString(),
           QStringLiteral("2")},
          {QStringLiteral("b.NAME"), QStringLiteral("CATEGORY"), QStringLiteral("1"), kSortAscending,
           QStringLiteral("1")}},
         {QStringLiteral("CREATE VIEW TEA_BUILT_V AS"), QStringLiteral("SELECT"),
          QStringLiteral("  a.NAME PRODUCT,"), QStringLiteral("  b.NAME CATEGORY"), QStringLiteral("FROM"),
          QStringLiteral("  TEA_PRODUCT a,"), QStringLiteral("  TEA_CATEGORY b"), QStringLiteral("WHERE"),
          QStringLiteral("  a.CATEGORY_ID = b.CATEGORY_ID"), QStringLiteral("ORDER BY CATEGORY,PRODUCT")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        design->SetSQLType(sqltNone);
        design->SetSQLType(c.kind);
        design->SetViewName(QStringLiteral("TEA_BUILT_V"));
        QList<TqzSQLBuildTable*> tables;
        for (const QString& table : c.tables)
            tables << design->AddTable(table);
        for (const Join& join : c.joins) {
            auto* connect = new TqzSQLBuildConnect(design, tables.at(join.from), tables.at(join.to),
                                                   QString::fromLatin1(join.fromColumn),
                                                   QString::fromLatin1(join.toColumn));
            connect->SetConnectType(join.type);
            connect->SetJoinType(join.join);
        }
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            PutRow(static_cast<int>(i) + 1, c.rows[i]);
        design->DesignToSQL();
        EXPECT_EQ(Normal(memo->Text()), Normal(Formatted(c.lines)));
        EXPECT_EQ(design->SaveSQL(), memo->Text());
        EXPECT_TRUE(memo->Modified());
        EXPECT_EQ(memo->Row(), 0);
    }
}

TEST_F(SQLBuildTest, SortPositionsAreRenumberedInTheirOrder)
{
    Open();
    design->AddTable(QStringLiteral("TEA_SHOP"));
    PutRow(1, {QStringLiteral("A"), QString(), QStringLiteral("1"), QString(), QStringLiteral("3")});
    PutRow(2, {QStringLiteral("B"), QString(), QStringLiteral("1"), kSortDescending, QString()});
    PutRow(3, {QStringLiteral("C"), QString(), QStringLiteral("1"), QString(), QStringLiteral(" 0x1 ")});
    design->DesignToSQL();
    EXPECT_EQ(Normal(memo->Text()),
              Normal(Formatted({QStringLiteral("SELECT"), QStringLiteral("  A,"), QStringLiteral("  B,"),
                                QStringLiteral("  C"), QStringLiteral("FROM"), QStringLiteral("  TEA_SHOP a"),
                                QStringLiteral("ORDER BY C,A,B DESC")})));
    EXPECT_EQ(grid->Cells(SQLBuildCol::SortOrder, 1), QStringLiteral("2"));
    EXPECT_EQ(grid->Cells(SQLBuildCol::SortOrder, 2), QStringLiteral("3"));
    EXPECT_EQ(grid->Cells(SQLBuildCol::SortOrder, 3), QStringLiteral("1"));
    EXPECT_EQ(grid->Cells(SQLBuildCol::Sort, 1), kSortAscending);
    EXPECT_EQ(grid->Cells(SQLBuildCol::Sort, 2), kSortDescending);
    EXPECT_EQ(grid->Cells(SQLBuildCol::Sort, 3), kSortAscending);
}

TEST_F(SQLBuildTest, SQLToDesignReadsStatementsBackIntoTheDesign)
{
    Open();
    const struct
    {
        const char* name;
        const char* sql;
        TqzSQLType kind;
        const char* design;
        const char* grid;
    } cases[] = {
        {"a left outer join",
         "SELECT a.NAME, b.NAME FROM TEA_STAFF a, TEA_SHOP b WHERE a.SHOP_CODE = b.SHOP_CODE(+)", sqltSelect,
         "TEASHOP.TEA_STAFF a; TEASHOP.TEA_SHOP b; a.SHOP_CODE = b.SHOP_CODE 1",
         "a.NAME||1||||\nb.NAME||1||||\n||||||"},
        {"a right outer join with <>",
         "SELECT a.NAME FROM TEA_STAFF a, TEA_SHOP b WHERE a.SHOP_CODE(+) <> b.SHOP_CODE", sqltSelect,
         "TEASHOP.TEA_STAFF a; TEASHOP.TEA_SHOP b; a.SHOP_CODE != b.SHOP_CODE 2", "a.NAME||1||||\n||||||"},
        {"BETWEEN keeps its AND; a literal lands on its operand's row",
         "SELECT p.NAME, p.UNIT_PRICE FROM TEA_PRODUCT p WHERE p.UNIT_PRICE BETWEEN 1000 AND 2000 AND "
         "p.ORIGIN = "
         "'静岡' AND p.GRAMS > 50",
         sqltSelect, "TEASHOP.TEA_PRODUCT p",
         "p.NAME||1||||\np.UNIT_PRICE||1||||BETWEEN 1000 AND 2000\np.ORIGIN||||||= '静岡'\np.GRAMS||||||> "
         "50\n||||||"},
        {"aggregates, grouping, HAVING and sorting",
         "SELECT a.NAME, SUM(b.QUANTITY) QTY, (b.PRICE) FROM TEA_PRODUCT a, TEA_ORDER_LINE b WHERE "
         "a.PRODUCT_ID = "
         "b.PRODUCT_ID GROUP BY a.NAME, b.PRICE HAVING SUM(b.QUANTITY) > 2 ORDER BY QTY DESC, a.NAME",
         sqltSelect, "TEASHOP.TEA_PRODUCT a; TEASHOP.TEA_ORDER_LINE b; a.PRODUCT_ID = b.PRODUCT_ID 0",
         "a.NAME||1|昇順|2|GROUP BY|\nb.QUANTITY|QTY|1|降順|1|SUM|\n(b.PRICE)||1||||\nb.PRICE|||||GROUP BY|\n"
         "|||||HAVING|SUM (b.QUANTITY) > 2\n||||||"},
        {"UPDATE with a condition", "UPDATE TEA_SHOP SET PHONE = '0', NAME = NAME WHERE SHOP_CODE = 'X001'",
         sqltUpdate, "TEASHOP.TEA_SHOP ", "PHONE|'0'|||||\nNAME|NAME|||||\nSHOP_CODE||||||= 'X001'\n||||||"},
        {"INSERT", "INSERT INTO TEA_SHOP (SHOP_CODE, NAME) VALUES ('X001', 'x')", sqltInsert,
         "TEASHOP.TEA_SHOP ", "SHOP_CODE|'X001'|||||\nNAME|'x'|||||\n||||||"},
        {"DELETE of another owner's table", "DELETE FROM PERFSTAT.STATS$SNAPSHOT WHERE SNAP_ID IN (1, 2)",
         sqltDelete, "PERFSTAT.STATS$SNAPSHOT ", "SNAP_ID||||||IN (1, 2)\n||||||"},
        {"CREATE VIEW; a second statement is ignored",
         "CREATE VIEW V1 AS SELECT a.NAME FROM TEA_SHOP a;\nSELECT 1 FROM DUAL", sqltCreateView,
         "TEASHOP.TEA_SHOP a", "a.NAME||1||||\n||||||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memo->SetText(QString::fromUtf8(c.sql));
        design->SQLToDesign();
        EXPECT_EQ(design->SQLType(), c.kind);
        EXPECT_EQ(DesignDump(), QString::fromUtf8(c.design));
        EXPECT_EQ(GridDump(), QString::fromUtf8(c.grid));
        EXPECT_EQ(design->SaveSQL(), memo->Text());

        // Written and read again, the design stays the same (up to the blanks the formatter
        // puts into expressions), and so does the statement written from it.
        const QString designRead = DesignDump();
        const QString gridRead = GridDump().remove(QLatin1Char(' '));
        design->DesignToSQL();
        const QString written = memo->Text();
        memo->SetText(written + QStringLiteral("\r\n"));
        design->SQLToDesign();
        EXPECT_EQ(DesignDump(), designRead);
        EXPECT_EQ(GridDump().remove(QLatin1Char(' ')), gridRead) << written.toStdString();
        design->DesignToSQL();
        EXPECT_EQ(memo->Text(), written);
    }
    EXPECT_EQ(design->ViewName(), QStringLiteral("V1"));
}

TEST_F(SQLBuildTest, ARefusedStatementShowsTheMessageAndLeavesTheDesignEmpty)
{
    Open();
    memo->SetText(QStringLiteral("SELECT a.NAME FROM TEA_SHOP a"));
    design->SQLToDesign();
    ASSERT_EQ(design->Tables().size(), 1);
    MessageCatcher catcher;
    memo->SetText(QStringLiteral("SELECT NAME FROM TEA_SHOP UNION SELECT NAME FROM TEA_STAFF"));
    design->SQLToDesign();
    EXPECT_EQ(catcher.messages,
              QStringList({QStringLiteral("この SQL は、SQLビルダ上に表示する事は出来ません。")}));
    EXPECT_TRUE(design->Tables().isEmpty());
    EXPECT_EQ(GridDump(), QStringLiteral("||||||"));
    // Not read again until edited.
    design->SQLToDesign();
    EXPECT_EQ(catcher.messages.size(), 1);
}

TEST_F(SQLBuildTest, WrittenStatementsReturnTheRowsOfHandWrittenOnes)
{
    Open();
    const auto build =
        [this](TqzSQLType kind, const QStringList& tables,
               const std::vector<std::tuple<int, const char*, int, const char*, TqzSQLBuildJoinType>>& joins,
               const std::vector<QStringList>& rows) {
            design->SetSQLType(sqltNone);
            design->SetSQLType(kind);
            QList<TqzSQLBuildTable*> added;
            for (const QString& table : tables)
                added << design->AddTable(table);
            for (const auto& [from, fromColumn, to, toColumn, join] : joins)
                (new TqzSQLBuildConnect(design, added.at(from), added.at(to), QString::fromLatin1(fromColumn),
                                        QString::fromLatin1(toColumn)))
                    ->SetJoinType(join);
            for (std::size_t i = 0; i < rows.size(); ++i)
                PutRow(static_cast<int>(i) + 1, rows[i]);
            design->DesignToSQL();
            return memo->Text();
        };
    const QString one = QStringLiteral("1");
    const struct
    {
        const char* name;
        QString built;
        const char* handWritten;
    } cases[] = {
        {"three tables, outer joins and a SUM",
         build(sqltSelect,
               {QStringLiteral("TEA_SHOP"), QStringLiteral("TEA_ORDER"), QStringLiteral("TEA_ORDER_LINE")},
               {{0, "SHOP_CODE", 1, "SHOP_CODE", jtLeftOuter}, {1, "ORDER_ID", 2, "ORDER_ID", jtLeftOuter}},
               {{QStringLiteral("a.NAME"), QString(), one, kSortAscending, one, kGroupBy},
                {QStringLiteral("c.QUANTITY"), QStringLiteral("QTY"), one, QString(), QString(),
                 QStringLiteral("SUM")}}),
         "SELECT S.NAME, SUM(L.QUANTITY) FROM TEA_SHOP S LEFT JOIN TEA_ORDER O ON O.SHOP_CODE = S.SHOP_CODE "
         "LEFT JOIN TEA_ORDER_LINE L ON L.ORDER_ID = O.ORDER_ID GROUP BY S.NAME ORDER BY S.NAME"},
        {"an inner join with a condition, sorted descending",
         build(sqltSelect, {QStringLiteral("TEA_PRODUCT"), QStringLiteral("TEA_CATEGORY")},
               {{0, "CATEGORY_ID", 1, "CATEGORY_ID", jtInner}},
               {{QStringLiteral("a.NAME"), QString(), one, kSortDescending},
                {QStringLiteral("b.NAME"), QStringLiteral("CAT"), one},
                {QStringLiteral("a.UNIT_PRICE"), QString(), QString(), QString(), QString(), QString(),
                 QStringLiteral("BETWEEN 500 AND 3000")}}),
         "SELECT P.NAME, C.NAME FROM TEA_PRODUCT P JOIN TEA_CATEGORY C ON C.CATEGORY_ID = P.CATEGORY_ID "
         "WHERE P.UNIT_PRICE BETWEEN 500 AND 3000 ORDER BY P.NAME DESC"},
        {"a right outer join, counted and filtered by HAVING",
         build(sqltSelect, {QStringLiteral("TEA_STAFF"), QStringLiteral("TEA_SHOP")},
               {{0, "SHOP_CODE", 1, "SHOP_CODE", jtRightOuter}},
               {{QStringLiteral("b.SHOP_CODE"), QString(), one, kSortAscending, one, kGroupBy},
                {QStringLiteral("a.STAFF_ID"), QString(), one, QString(), QString(), QStringLiteral("COUNT")},
                {QStringLiteral("COUNT(a.STAFF_ID)"), QString(), QString(), QString(), QString(), kHaving,
                 QStringLiteral(">= 0")}}),
         "SELECT H.SHOP_CODE, COUNT(S.STAFF_ID) FROM TEA_SHOP H LEFT JOIN TEA_STAFF S ON S.SHOP_CODE = "
         "H.SHOP_CODE "
         "GROUP BY H.SHOP_CODE HAVING COUNT(S.STAFF_ID) >= 0 ORDER BY H.SHOP_CODE"},
        {"the other aggregates",
         build(sqltSelect, {QStringLiteral("TEA_PRODUCT")}, {},
               {{QStringLiteral("a.UNIT_PRICE"), QString(), one, QString(), QString(), QStringLiteral("AVG")},
                {QStringLiteral("a.UNIT_PRICE"), QString(), one, QString(), QString(), QStringLiteral("MAX")},
                {QStringLiteral("a.UNIT_PRICE"), QString(), one, QString(), QString(), QStringLiteral("MIN")},
                {QStringLiteral("a.GRAMS"), QString(), one, QString(), QString(), QStringLiteral("COUNT")},
                {QStringLiteral("a.GRAMS"), QString(), one, QString(), QString(), QStringLiteral("SUM")}}),
         "SELECT AVG(UNIT_PRICE), MAX(UNIT_PRICE), MIN(UNIT_PRICE), COUNT(GRAMS), SUM(GRAMS) FROM "
         "TEA_PRODUCT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList expected = Rows(QString::fromUtf8(c.handWritten));
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(Rows(c.built), expected) << c.built.toStdString();
    }

    // The writing kinds change what their hand-written equivalents would.
    const QString insert = build(sqltInsert, {QStringLiteral("TEA_SHOP")}, {},
                                 {{QStringLiteral("SHOP_CODE"), QStringLiteral("'QB01'")},
                                  {QStringLiteral("NAME"), QStringLiteral("'ビルダ店'")}});
    window->ExecuteSQL(insert);
    EXPECT_EQ(Rows(QStringLiteral("SELECT NAME FROM TEA_SHOP WHERE SHOP_CODE = 'QB01'")),
              QStringList({QStringLiteral("ビルダ店")}));
    const QString update = build(sqltUpdate, {QStringLiteral("TEA_SHOP")}, {},
                                 {{QStringLiteral("PHONE"), QStringLiteral("'03-0000'")},
                                  {QStringLiteral("SHOP_CODE"), QString(), QString(), QString(), QString(),
                                   QString(), QStringLiteral("= 'QB01'")}});
    window->ExecuteSQL(update);
    EXPECT_EQ(Rows(QStringLiteral("SELECT PHONE FROM TEA_SHOP WHERE SHOP_CODE = 'QB01'")),
              QStringList({QStringLiteral("03-0000")}));
    const QString remove = build(sqltDelete, {QStringLiteral("TEA_SHOP")}, {},
                                 {{QStringLiteral("SHOP_CODE"), QString(), QString(), QString(), QString(),
                                   QString(), QStringLiteral("LIKE 'QB%'")}});
    window->ExecuteSQL(remove);
    EXPECT_TRUE(Rows(QStringLiteral("SELECT NAME FROM TEA_SHOP WHERE SHOP_CODE = 'QB01'")).isEmpty());

    design->SetViewName(QStringLiteral("TEA_BUILT_V"));
    const QString view =
        build(sqltCreateView, {QStringLiteral("TEA_PRODUCT"), QStringLiteral("TEA_CATEGORY")},
              {{0, "CATEGORY_ID", 1, "CATEGORY_ID", jtInner}},
              {{QStringLiteral("a.NAME"), QStringLiteral("PRODUCT"), one},
               {QStringLiteral("b.NAME"), QStringLiteral("CATEGORY"), one}});
    window->ExecuteSQL(view);
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT PRODUCT, CATEGORY FROM TEA_BUILT_V ORDER BY PRODUCT, CATEGORY")),
        Rows(QStringLiteral("SELECT P.NAME, C.NAME FROM TEA_PRODUCT P, TEA_CATEGORY C WHERE C.CATEGORY_ID = "
                            "P.CATEGORY_ID ORDER BY 1, 2")));
}

TEST_F(SQLBuildTest, RenamingAnAliasRewritesColumnsAndConditions)
{
    Open();
    TqzSQLBuildTable* shop = design->AddTable(QStringLiteral("TEA_SHOP"));
    PutRow(1, {QStringLiteral("a.NAME"), QString(), QStringLiteral("1")});
    PutRow(2, {QStringLiteral("A.PHONE"), QString(), QString(), QString(), QString(), QString(),
               QStringLiteral("<> a.NAME")});
    design->DesignToSQL();
    QTest::mouseClick(shop->AliasEdit(), Qt::LeftButton);
    QTest::keyClick(shop->AliasEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(shop->AliasEdit(), QStringLiteral("x"));
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("x.NAME"));
    EXPECT_EQ(grid->Cells(0, 2), QStringLiteral("x.PHONE"));
    EXPECT_EQ(grid->Cells(6, 2), QStringLiteral("<> x.NAME"));
    EXPECT_TRUE(Statement().contains(QStringLiteral("TEA_SHOP x"))) << Statement().toStdString();
    // Without an alias the table's name is the prefix.
    QTest::keyClick(shop->AliasEdit(), Qt::Key_Backspace);
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("TEA_SHOP.NAME"));
    EXPECT_EQ(grid->Cells(6, 2), QStringLiteral("<> TEA_SHOP.NAME"));
}

TEST_F(SQLBuildTest, TableAndColumnNamesThatNeedQuotesAreWrittenQuotedWithAndWithoutAnAlias)
{
    Open();
    for (const HostileName& h : kHostileNames) {
        if (h.ObjectKind != HostileName::Table)
            continue;
        SCOPED_TRACE(h.Name);
        window->ExecuteSQL(HostileCreateStatement(h, QStringLiteral("TEASHOP")));
        window->ExecuteSQL(QStringLiteral("INSERT INTO TEASHOP.") + h.quoted() +
                           QStringLiteral(" VALUES (1, 'n')"));
        design->SetSQLType(sqltNone);
        design->SetSQLType(sqltSelect);
        TqzSQLBuildTable* table = design->AddTable(QStringLiteral("TEASHOP.") + h.name());
        ASSERT_EQ(table->TableName(), h.name());
        for (int i = 0; i < table->ItemList()->count(); ++i)
            table->ItemList()->item(i)->setSelected(table->ItemList()->item(i)->text() ==
                                                    QStringLiteral("NOTE"));
        design->AddGridEntries(table->ItemList(), false);
        EXPECT_EQ(Rows(Statement()), QStringList{QStringLiteral("n")}) << Statement().toStdString();
        // The alias cleared: the table's own name qualifies the column, quoted as a name.
        QTest::mouseClick(table->AliasEdit(), Qt::LeftButton);
        QTest::keyClick(table->AliasEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(table->AliasEdit(), Qt::Key_Backspace);
        EXPECT_EQ(grid->Cells(0, 1), h.quoted() + QStringLiteral(".NOTE"));
        EXPECT_EQ(Rows(Statement()), QStringList{QStringLiteral("n")}) << Statement().toStdString();
    }
}

TEST_F(SQLBuildTest, RemovingATableRemovesItsRowsAndJoins)
{
    Open();
    TqzSQLBuildTable* staff = design->AddTable(QStringLiteral("TEA_STAFF"));
    TqzSQLBuildTable* shop = design->AddTable(QStringLiteral("TEA_SHOP"));
    TqzSQLBuildTable* order = design->AddTable(QStringLiteral("TEA_ORDER"));
    new TqzSQLBuildConnect(design, staff, shop, QStringLiteral("SHOP_CODE"), QStringLiteral("SHOP_CODE"));
    new TqzSQLBuildConnect(design, order, staff, QStringLiteral("STAFF_ID"), QStringLiteral("STAFF_ID"));
    new TqzSQLBuildConnect(design, order, shop, QStringLiteral("SHOP_CODE"), QStringLiteral("SHOP_CODE"));
    PutRow(1, {QStringLiteral("a.NAME"), QString(), QStringLiteral("1")});
    PutRow(2, {QStringLiteral("b.NAME"), QString(), QStringLiteral("1")});
    PutRow(3, {QStringLiteral(" a.STAFF_ID"), QString(), QStringLiteral("1")});
    design->SetSelected(staff);
    pane->actDelTableUpdate();
    pane->actDelTable()->trigger();
    EXPECT_EQ(design->Tables(), QList<TqzSQLBuildTable*>({shop, order}));
    ASSERT_EQ(design->Connects().size(), 1);
    EXPECT_EQ(design->Connects().first()->FromTable(), order);
    EXPECT_EQ(design->Selected(), nullptr);
    EXPECT_EQ(GridDump(), QStringLiteral("b.NAME||1||||\n||||||"));
    EXPECT_FALSE(Statement().contains(QStringLiteral("TEA_STAFF")));
}

TEST_F(SQLBuildTest, TypingInTheEditorDisablesTheTablesUntilTheSurfaceIsEntered)
{
    Open();
    design->AddTable(QStringLiteral("TEA_SHOP"));
    design->DesignToSQL();
    QApplication::processEvents();
    EXPECT_TRUE(design->Tables().first()->isEnabled());
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("x"));
    QTest::mouseMove(design->viewport(), QPoint(500, 150));
    EXPECT_FALSE(design->Tables().first()->isEnabled());
    // Entering the surface reads the statement back; the tables come back enabled.
    memo->SetText(QStringLiteral("SELECT b.NAME FROM TEA_STAFF b"));
    QTest::mouseClick(design->viewport(), Qt::LeftButton, {}, QPoint(600, 150));
    QApplication::processEvents();
    ASSERT_EQ(design->Tables().size(), 1);
    EXPECT_EQ(design->Tables().first()->TableName(), QStringLiteral("TEA_STAFF"));
    EXPECT_TRUE(design->Tables().first()->isEnabled());
}

TEST_F(SQLBuildTest, ALowerCaseStatementReadsTheTablesColumnsAndJoins)
{
    Open();
    memo->SetText(QStringLiteral("select s.name, count(o.status) from tea_shop s, tea_order o\r\n"
                                 "where s.shop_code = o.shop_code(+) group by s.name"));
    design->SQLToDesign();
    ASSERT_EQ(design->Tables().size(), 2);
    EXPECT_EQ(design->Tables().at(0)->TableName(), QStringLiteral("TEA_SHOP"));
    EXPECT_TRUE(design->Tables().at(0)->ColumnNames().contains(QStringLiteral("SHOP_CODE")));
    EXPECT_TRUE(design->Tables().at(1)->ColumnNames().contains(QStringLiteral("STATUS")));
    EXPECT_EQ(design->Connects().size(), 1) << "the outer join is drawn";
}
