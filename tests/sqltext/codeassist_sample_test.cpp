// Code assist on the sample database: what a token names for the seed's users, and the
// candidate lists read for tables, views, packages, users and bare words.

#include "../platform/db/sampletestenv.h"

#include "platform/db/qzquery.h"
#include "sqltext/qzcodeassistcontext.h"
#include "sqltext/qzcodeassistlist.h"
#include "sqltext/qzcodeassistrequest.h"
#include "sqltext/qzreserve.h"

#include <algorithm>

using namespace dbtest;

namespace {

constexpr int kVersion19 = 190000;
// Object type codes of the source editors.
constexpr int kProcedure = 51;
constexpr int kFunction = 52;
constexpr int kPackage = 53;
constexpr int kPackageBody = 54;

QString ContextText(const std::optional<TqzCodeAssistContext>& context)
{
    if (!context)
        return QStringLiteral("-");
    static const char* const kinds[] = {"objects", "columns", "members"};
    QString text = QString::fromLatin1(kinds[context->ListKind]) + QLatin1Char(' ') + context->Owner;
    if (!context->Name.isEmpty())
        text += QLatin1Char('.') + context->Name;
    if (context->HasPrefix)
        text += QStringLiteral(" prefix:") + context->Prefix;
    if (context->Keywords)
        text += QStringLiteral(" keywords");
    return text;
}

QStringList ItemTexts(const std::vector<TqzCodeAssistCandidate>& items)
{
    QStringList texts;
    for (const TqzCodeAssistCandidate& item : items)
        texts << item.Caption + QLatin1Char('|') + item.SubItem + QLatin1Char('|') +
                     QString::number(item.ImageIndex);
    return texts;
}

class CodeAssistOnSample : public SeedUsersFixture
{
protected:
    TqzConnection& connectionOf(const QString& user)
    {
        if (user == QLatin1String("TEAREAD"))
            return *reader;
        if (user == QLatin1String("QSADMIN"))
            return *admin;
        if (user == QLatin1String("TEASHOP"))
            return *owner;
        return *main;
    }

    TqzCodeAssistConnection factsOf(const QString& user, int dbVer = kVersion19)
    {
        TqzCodeAssistConnection facts;
        facts.UserName = user;
        facts.DBVer = dbVer;
        facts.DBAMode = user == QLatin1String("QSADMIN");
        return facts;
    }

    std::optional<TqzCodeAssistContext> analyze(const QString& user, const QString& token,
                                                const QString& statement)
    {
        TqzQuery query;
        query.setConnection(&connectionOf(user));
        return AnalyzeCodeAssistToken(&query, factsOf(user), token, statement.split(QLatin1Char('\n')));
    }

    // The list of a request as TEASHOP (or another user) with nothing else in the editor.
    std::optional<TqzCodeAssistResult> request(const QString& user, const QString& token,
                                               const QString& statement = QString(), int dbVer = kVersion19)
    {
        TqzCodeAssistRequest r;
        r.Token = token;
        r.Lines = statement.split(QLatin1Char('\n'));
        r.Connection = factsOf(user, dbVer);
        r.ReserveWords = {QStringLiteral("SELECT"), QStringLiteral("TABLE")};
        if (inProgramSource)
            r.Program = program;
        TqzQuery query;
        query.setConnection(&connectionOf(user));
        TqzCodeAssistService service(&query);
        return service.Request(r);
    }

    QStringList columnItems(const QString& user, const QString& token, int dbVer = kVersion19)
    {
        const std::optional<TqzCodeAssistResult> result = request(user, token, QString(), dbVer);
        if (!result)
            return {QStringLiteral("-")};
        EXPECT_EQ(result->List.CaptionTitle, QStringLiteral("列名"));
        EXPECT_EQ(result->List.SubItemTitle, QStringLiteral("データ型"));
        return ItemTexts(result->List.Items);
    }

    // The first of the logon user's objects: a table, as tables come first.
    QString firstObject()
    {
        TqzCodeAssistRequest r;
        r.Token = QStringLiteral("TEASHOP.");
        r.Connection = factsOf(QStringLiteral("TEASHOP"));
        TqzQuery query;
        query.setConnection(owner.get());
        TqzCodeAssistService service(&query);
        const std::optional<TqzCodeAssistResult> result = service.Request(r);
        EXPECT_TRUE(result && !result->List.Items.empty());
        const QString first =
            result && !result->List.Items.empty() ? ItemTexts(result->List.Items).first() : QString();
        EXPECT_TRUE(first.endsWith(QLatin1String("|TABLE|45"))) << first.toStdString();
        return first;
    }

    TqzCodeAssistProgram program;
    bool inProgramSource = false;
};

struct ContextCase
{
    const char* user;
    const char* token;
    const char* statement;
    const char* context;
};

TEST_F(CodeAssistOnSample, TokensNameTheirContext)
{
    const ContextCase cases[] = {
        // Tables and views of the logon user, with and without letters after the dot.
        {"TEASHOP", "TEA_STAFF.", "", "columns TEASHOP.TEA_STAFF"},
        {"TEASHOP", "tea_staff.na", "", "columns TEASHOP.TEA_STAFF prefix:NA"},
        {"TEASHOP", "TEA_PRODUCT_V.", "", "columns TEASHOP.TEA_PRODUCT_V"},
        // A quoted name keeps its case: the dictionary holds the upper-case name only.
        {"TEASHOP", "\"TEA_STAFF\".", "", "columns TEASHOP.TEA_STAFF"},
        {"TEASHOP", "\"tea_staff\".", "", "-"},
        // Aliases of the statement in the editor, whatever their case.
        {"TEASHOP", "s.", "SELECT s. FROM TEASHOP.TEA_STAFF s", "columns TEASHOP.TEA_STAFF"},
        {"TEASHOP", "S.na", "SELECT S.na FROM TEASHOP.TEA_STAFF s", "columns TEASHOP.TEA_STAFF prefix:NA"},
        {"TEASHOP", "x.", "SELECT x. FROM tea_shop X", "columns TEASHOP.TEA_SHOP"},
        {"TEASHOP", "t.", "SELECT t. FROM \"TEASHOP\".\"TEA_STAFF\" t", "columns TEASHOP.TEA_STAFF"},
        {"TEASHOP", "b.", "SELECT a.NAME, b.\nFROM TEA_STAFF a\nJOIN TEA_SHOP b ON a.SHOP_CODE = b.SHOP_CODE",
         "columns TEASHOP.TEA_SHOP"},
        {"TEASHOP", "s.", "SELECT * FROM TEA_ORDER o\nWHERE o.STAFF_ID IN ( SELECT s. FROM TEA_STAFF s",
         "columns TEASHOP.TEA_STAFF"},
        {"TEASHOP", "q.", "SELECT * FROM TEA_SHOP s WHERE s.SHOP_CODE IN (SELECT q. FROM tea_staff q)",
         "columns TEASHOP.TEA_STAFF"},
        {"TEASHOP", "q.",
         "SELECT * FROM TEA_SHOP s\nWHERE s.SHOP_CODE IN (SELECT q. FROM tea_staff q)\nORDER BY 1",
         "columns TEASHOP.TEA_STAFF"},
        {"TEASHOP", "q.", "SELECT q. FROM TEA_STAFF q WHERE q.STAFF_ID = 1 UNION SELECT 1 FROM DUAL",
         "columns TEASHOP.TEA_STAFF"},
        {"TEASHOP", ".", "SELECT . FROM TEA_SHOP", "columns TEASHOP.TEA_SHOP"},
        // A table of the user wins over an alias of the same name.
        {"TEASHOP", "TEA_SHOP.", "SELECT TEA_SHOP. FROM TEA_STAFF TEA_SHOP", "columns TEASHOP.TEA_SHOP"},
        // Users, their objects, tables and packages.
        {"TEASHOP", "TEAREAD.", "", "objects TEAREAD"},
        {"TEASHOP", "teashop.TEA_S", "", "objects TEASHOP prefix:TEA_S"},
        {"TEAREAD", "TEASHOP.TEA_SHOP.", "", "columns TEASHOP.TEA_SHOP"},
        {"TEAREAD", "TEASHOP.TEA_SHOP.SH", "", "columns TEASHOP.TEA_SHOP prefix:SH"},
        {"TEAREAD", "TEASHOP.TEA_STAFF.", "", "-"}, // not granted to TEAREAD
        {"TEASHOP", "TEA_ORDER_PKG.", "", "members TEASHOP.TEA_ORDER_PKG"},
        {"TEASHOP", "tea_order_pkg.add", "", "members TEASHOP.TEA_ORDER_PKG prefix:ADD"},
        {"TEAREAD", "TEASHOP.TEA_ORDER_PKG.", "", "-"}, // TEAREAD may not see the package
        {"QSADMIN", "TEASHOP.TEA_ORDER_PKG.", "", "members TEASHOP.TEA_ORDER_PKG"},
        {"QSADMIN", "TEASHOP.TEA_ORDER_PKG.OR", "", "members TEASHOP.TEA_ORDER_PKG prefix:OR"},
        // Bare words.
        {"TEASHOP", "tea", "", "objects TEASHOP prefix:TEA keywords"},
        {"TEASHOP", "", "", "objects TEASHOP prefix: keywords"},
        // Nothing to list.
        {"TEASHOP", "NOSUCH.", "", "-"},
        {"TEASHOP", "NOSUCH.x", "", "-"},
        {"TEASHOP", "..", "", "-"},
        {"TEASHOP", "TEASHOP.TEA_STAFF.NAME.", "", "-"},             // user, table, then a column
        {"TEASHOP", "a.b.c.d.", "", "-"},                            // four parts
        {"TEASHOP", "TEASHOP.TEA_ORDER_PKG.ADD_ORDER.x.y", "", "-"}, // four dots
        {"TEASHOP", "TEASHOP.TEA_RECALC_POINTS.", "", "-"},          // user and a standalone procedure
        {"TEASHOP", "TEA_RECALC_POINTS.", "", "-"},                  // a standalone procedure
        {"TEASHOP", "TEA_ORDER_PKG.ADD_ORDER.", "", "-"},            // package and member
        {"TEASHOP", "\"a'b\".", "", "-"},                            // a quote in a name is only a value
        {"TEAREAD", "TEA_PRODUCT.", "", "-"}, // a synonym is neither a table nor a view
    };
    for (const ContextCase& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.token + " in " + c.statement);
        EXPECT_EQ(ContextText(analyze(QString::fromUtf8(c.user), QString::fromUtf8(c.token),
                                      QString::fromUtf8(c.statement))),
                  QString::fromUtf8(c.context));
    }
}

TEST_F(CodeAssistOnSample, ColumnListOfATableWithItsKey)
{
    EXPECT_EQ(
        columnItems(QStringLiteral("TEASHOP"), QStringLiteral("TEA_STAFF.")),
        (QStringList{QStringLiteral("*||-1"), QStringLiteral("STAFF_ID|NUMBER(6,0)|46"),
                     QStringLiteral("NAME|VARCHAR2(40 CHAR)|-1"), QStringLiteral("SHOP_CODE|CHAR(4)|-1"),
                     QStringLiteral("MANAGER_ID|NUMBER(6,0)|-1"), QStringLiteral("HIRED_ON|DATE|-1")}));
    // A composite key marks both its columns; types without a size show alone.
    EXPECT_EQ(
        columnItems(QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER_LINE.")),
        (QStringList{QStringLiteral("*||-1"), QStringLiteral("ORDER_ID|NUMBER(10,0)|46"),
                     QStringLiteral("LINE_NO|NUMBER(3,0)|46"), QStringLiteral("PRODUCT_ID|NUMBER(6,0)|-1"),
                     QStringLiteral("QUANTITY|NUMBER(5,0)|-1"), QStringLiteral("PRICE|NUMBER(8,2)|-1")}));
    // The key's columns come from the constraint, also when its index has another name.
    exec(*owner,
         QStringLiteral(
             "CREATE TABLE PKZ (ID NUMBER(5), NAME VARCHAR2(5), CONSTRAINT PKZ_PK PRIMARY KEY (ID))"));
    exec(*owner, QStringLiteral("ALTER INDEX PKZ_PK RENAME TO PKZ_KEY_IX"));
    EXPECT_EQ(columnItems(QStringLiteral("TEASHOP"), QStringLiteral("PKZ.")),
              (QStringList{QStringLiteral("*||-1"), QStringLiteral("ID|NUMBER(5,0)|46"),
                           QStringLiteral("NAME|VARCHAR2(5)|-1")}));
    const QStringList product = columnItems(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT."));
    EXPECT_TRUE(product.contains(QStringLiteral("DESCRIPTION|CLOB|-1"))) << product.join(u' ').toStdString();
    EXPECT_TRUE(product.contains(QStringLiteral("CREATED_AT|DATE|-1")));
    EXPECT_TRUE(product.contains(QStringLiteral("UNIT_PRICE|NUMBER(8,2)|-1")));
}

TEST_F(CodeAssistOnSample, CharacterLengthsShowTheirUnitWhenTheSessionCountsOtherwise)
{
    exec(*owner, QStringLiteral("CREATE TABLE SIZES (N NUMBER, F FLOAT, R RAW(16), B VARCHAR2(10 BYTE), "
                                "C VARCHAR2(10 CHAR), K CHAR(3 CHAR), NV NVARCHAR2(5))"));
    const QStringList inBytes{QStringLiteral("*||-1"),
                              QStringLiteral("N|NUMBER|-1"),
                              QStringLiteral("F|FLOAT(126)|-1"),
                              QStringLiteral("R|RAW(16)|-1"),
                              QStringLiteral("B|VARCHAR2(10)|-1"),
                              QStringLiteral("C|VARCHAR2(10 CHAR)|-1"),
                              QStringLiteral("K|CHAR(3 CHAR)|-1"),
                              QStringLiteral("NV|NVARCHAR2(5)|-1")};
    EXPECT_EQ(columnItems(QStringLiteral("TEASHOP"), QStringLiteral("SIZES.")), inBytes);

    exec(*owner, QStringLiteral("ALTER SESSION SET NLS_LENGTH_SEMANTICS = CHAR"));
    QStringList inCharacters = inBytes;
    inCharacters[4] = QStringLiteral("B|VARCHAR2(10 BYTE)|-1");
    inCharacters[5] = QStringLiteral("C|VARCHAR2(10)|-1");
    inCharacters[6] = QStringLiteral("K|CHAR(3)|-1");
    EXPECT_EQ(columnItems(QStringLiteral("TEASHOP"), QStringLiteral("SIZES.")), inCharacters);
}

TEST_F(CodeAssistOnSample, ColumnListOfAView)
{
    const std::optional<TqzCodeAssistResult> result = request(
        QStringLiteral("TEASHOP"), QStringLiteral("v."), QStringLiteral("SELECT v. FROM TEA_PRODUCT_V v"));
    ASSERT_TRUE(result);
    const QStringList expected =
        rows(*owner, QStringLiteral("SELECT COLUMN_NAME FROM USER_TAB_COLUMNS WHERE "
                                    "TABLE_NAME = 'TEA_PRODUCT_V' ORDER BY COLUMN_ID"));
    ASSERT_FALSE(expected.isEmpty());
    QStringList captions;
    for (const TqzCodeAssistCandidate& item : result->List.Items) {
        captions << item.Caption;
        EXPECT_EQ(item.ImageIndex, -1) << item.Caption.toStdString(); // a view has no key
    }
    EXPECT_EQ(captions, QStringList{QStringLiteral("*")} + expected);
}

TEST_F(CodeAssistOnSample, TableOfAnotherSchemaThroughItsOwnerAndTheSynonymThatLeadsThere)
{
    // TEAREAD reaches TEASHOP's table by its owner's name; its own synonym of the same name
    // is no table or view of its own, so a dot after it lists nothing.
    const QStringList columns =
        columnItems(QStringLiteral("TEAREAD"), QStringLiteral("TEASHOP.TEA_PRODUCT."));
    ASSERT_GT(columns.size(), 2);
    EXPECT_EQ(columns.at(1), QStringLiteral("PRODUCT_ID|NUMBER(6,0)|46"));
    EXPECT_FALSE(request(QStringLiteral("TEAREAD"), QStringLiteral("TEA_PRODUCT.")));
    EXPECT_FALSE(request(QStringLiteral("TEAREAD"), QStringLiteral("p."),
                         QStringLiteral("SELECT p. FROM TEA_PRODUCT p")));
    // The synonym itself is one of TEAREAD's objects.
    const std::optional<TqzCodeAssistResult> objects =
        request(QStringLiteral("TEAREAD"), QStringLiteral("TEA_PRODUCT"));
    ASSERT_TRUE(objects);
    EXPECT_TRUE(ItemTexts(objects->List.Items).contains(QStringLiteral("TEA_PRODUCT|SYNONYM|60")));
}

TEST_F(CodeAssistOnSample, VirtualAndHiddenColumnsByVersion)
{
    // TEA_PRODUCT has a virtual column, and its function-based index on UPPER(NAME) a hidden one.
    ASSERT_EQ(
        rows(*owner, QStringLiteral("SELECT COLUMN_NAME FROM USER_TAB_COLS WHERE TABLE_NAME = 'TEA_PRODUCT' "
                                    "AND HIDDEN_COLUMN = 'YES'")),
        QStringList{QStringLiteral("SYS_NC00012$")});
    const QStringList head{QStringLiteral("*||-1"),
                           QStringLiteral("PRODUCT_ID|NUMBER(6,0)|46"),
                           QStringLiteral("PRODUCT_CODE|VARCHAR2(12)|-1"),
                           QStringLiteral("NAME|VARCHAR2(60 CHAR)|-1"),
                           QStringLiteral("CATEGORY_ID|NUMBER(4,0)|-1"),
                           QStringLiteral("UNIT_PRICE|NUMBER(8,2)|-1"),
                           QStringLiteral("GRAMS|NUMBER(5,0)|-1"),
                           QStringLiteral("ORIGIN|VARCHAR2(40 CHAR)|-1"),
                           QStringLiteral("DESCRIPTION|CLOB|-1"),
                           QStringLiteral("PHOTO|BLOB|-1"),
                           QStringLiteral("CREATED_AT|DATE|-1")};
    EXPECT_EQ(columnItems(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT.")),
              head + QStringList{QStringLiteral("PRICE_WITH_TAX|VIRTUAL|-1")});

    // Before 11.0 no column is virtual, and the hidden one stays out all the same.
    database->setVersion(QStringLiteral("10.2.0.4.0"));
    EXPECT_EQ(columnItems(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT."), 100204),
              head + QStringList{QStringLiteral("PRICE_WITH_TAX|NUMBER|-1")});

    // Before 9.0 a length is the byte length and no unit is known.
    database->setVersion(QStringLiteral("8.1.7.4.0"));
    QStringList before9 = head;
    before9[3] = QStringLiteral("NAME|VARCHAR2(240)|-1");
    before9[7] = QStringLiteral("ORIGIN|VARCHAR2(160)|-1");
    EXPECT_EQ(columnItems(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT."), 80107),
              before9 + QStringList{QStringLiteral("PRICE_WITH_TAX|NUMBER|-1")});
}

TEST_F(CodeAssistOnSample, MemberListOfAPackageWithOverloads)
{
    const std::optional<TqzCodeAssistResult> result =
        request(QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER_PKG."));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->List.CaptionTitle, QStringLiteral("プログラム名"));
    EXPECT_EQ(result->List.SubItemTitle, QStringLiteral("タイプ"));
    QStringList members = ItemTexts(result->List.Items);
    members.sort();
    // ADD_ORDER is listed once for its two overloads, as a procedure: the fields of its record
    // collection argument have no names, but they are no function result. PRINT_SUMMARY has
    // no arguments, and its one argument row without a name makes it a function in this list.
    EXPECT_EQ(
        members,
        (QStringList{QStringLiteral("ADD_LINE|PROCEDURE|51"), QStringLiteral("ADD_ORDER|PROCEDURE|51"),
                     QStringLiteral("IS_SHIPPED|FUNCTION|52"), QStringLiteral("OPEN_ORDER_COUNT|FUNCTION|52"),
                     QStringLiteral("ORDER_TOTAL|FUNCTION|52"), QStringLiteral("PRINT_SUMMARY|FUNCTION|52"),
                     QStringLiteral("SET_STATUS|PROCEDURE|51")}));
    EXPECT_FALSE(result->AcceptAtOnce);

    // Letters after the dot set the filter; one member left is written at once.
    const std::optional<TqzCodeAssistResult> open =
        request(QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER_PKG.open"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->Buffer, QStringLiteral("OPEN"));
    EXPECT_TRUE(open->AcceptAtOnce);
    const std::optional<TqzCodeAssistResult> add =
        request(QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER_PKG.ADD_"));
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->AcceptAtOnce); // ADD_LINE and ADD_ORDER
}

TEST_F(CodeAssistOnSample, PrefixFiltersAndASingleCandidateIsAcceptedAtOnce)
{
    const std::optional<TqzCodeAssistResult> staff =
        request(QStringLiteral("TEASHOP"), QStringLiteral("TEA_STAFF.staf"));
    ASSERT_TRUE(staff);
    EXPECT_EQ(staff->Buffer, QStringLiteral("STAF"));
    EXPECT_TRUE(staff->AcceptAtOnce);
    const std::optional<TqzCodeAssistResult> s =
        request(QStringLiteral("TEASHOP"), QStringLiteral("TEA_STAFF.S"));
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->AcceptAtOnce); // STAFF_ID and SHOP_CODE
    const std::optional<TqzCodeAssistResult> none =
        request(QStringLiteral("TEASHOP"), QStringLiteral("TEA_STAFF.Q"));
    ASSERT_TRUE(none); // shown, empty after filtering
    EXPECT_FALSE(none->AcceptAtOnce);
    const std::optional<TqzCodeAssistResult> dot =
        request(QStringLiteral("TEASHOP"), QStringLiteral("TEA_STAFF."));
    ASSERT_TRUE(dot);
    EXPECT_TRUE(dot->Buffer.isEmpty());
}

TEST_F(CodeAssistOnSample, ObjectListOfAUserIsSortedByTypeThenName)
{
    const std::optional<TqzCodeAssistResult> result =
        request(QStringLiteral("TEASHOP"), QStringLiteral("TEASHOP."));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->List.CaptionTitle, QStringLiteral("オブジェクト名"));
    EXPECT_EQ(result->List.SubItemTitle, QStringLiteral("タイプ"));
    const QStringList items = ItemTexts(result->List.Items);
    // No reserved words after a dot, and what the list holds is ordered by type, then name.
    EXPECT_FALSE(items.contains(QStringLiteral("SELECT|KEYWORD|10")));
    for (const char* expected :
         {"TEA_STAFF|TABLE|45", "TEA_STAFF_PK|INDEX|46", "TEA_PRODUCT_V|VIEW|47",
          "TEA_RECALC_POINTS|PROCEDURE|51", "TEA_TAX|FUNCTION|52", "TEA_ORDER_PKG|PACKAGE|53",
          "TEA_ORDER_SEQ|SEQUENCE|58", "TEA_HQ_ORDERS|SYNONYM|60", "TEA_HQ_LINK|DATABASE LINK|64",
          "TEA_STAFF_PK|CONSTRAINT|66"})
        EXPECT_TRUE(items.contains(QString::fromUtf8(expected))) << expected;
    // Package bodies are not listed, nor the index of a dropped table waiting in the recycle bin.
    EXPECT_FALSE(items.join(u' ').contains(QStringLiteral("BODY")));
    const QStringList binIndexes =
        rows(*owner, QStringLiteral("SELECT OBJECT_NAME FROM USER_RECYCLEBIN WHERE TYPE = 'INDEX'"));
    ASSERT_FALSE(binIndexes.isEmpty());
    for (const QString& index : binIndexes)
        EXPECT_FALSE(items.contains(index + QStringLiteral("|INDEX|46")));
    int lastOrder = 0;
    QString lastName;
    const QStringList typeOrder{QStringLiteral("TABLE"),
                                QStringLiteral("INDEX"),
                                QStringLiteral("VIEW"),
                                QStringLiteral("JAVA SOURCE"),
                                QStringLiteral("JAVA CLASS"),
                                QStringLiteral("JAVA RESOURCE"),
                                QStringLiteral("PROCEDURE"),
                                QStringLiteral("FUNCTION"),
                                QStringLiteral("PACKAGE"),
                                QStringLiteral("TYPE"),
                                QStringLiteral("TRIGGER"),
                                QStringLiteral("SEQUENCE"),
                                QStringLiteral("CLUSTER"),
                                QStringLiteral("SYNONYM"),
                                QStringLiteral("MATERIALIZED VIEW"),
                                QStringLiteral("MATERIALIZED VIEW LOG"),
                                QStringLiteral("REFRESH GROUP"),
                                QStringLiteral("DATABASE LINK"),
                                QStringLiteral("LIBRARY"),
                                QStringLiteral("CONSTRAINT")};
    for (const TqzCodeAssistCandidate& item : result->List.Items) {
        const int order = int(typeOrder.indexOf(item.SubItem)) + 1;
        ASSERT_GT(order, 0) << item.SubItem.toStdString();
        EXPECT_TRUE(order > lastOrder || (order == lastOrder && item.Caption >= lastName))
            << item.Caption.toStdString() << " after " << lastName.toStdString();
        lastOrder = order;
        lastName = item.Caption;
    }

    // A user who owns none of the listed objects shows no popup.
    EXPECT_FALSE(request(QStringLiteral("TEASHOP"), QStringLiteral("READER.")));
}

TEST_F(CodeAssistOnSample, ObjectListReadsByTheRightsOfTheLogonUser)
{
    // TEASHOP's private database link: a DBA reads it from DBA_DB_LINKS, TEAREAD cannot see
    // it in ALL_DB_LINKS.
    const QString link = QStringLiteral("TEA_HQ_LINK|DATABASE LINK|64");
    const std::optional<TqzCodeAssistResult> asDba =
        request(QStringLiteral("QSADMIN"), QStringLiteral("TEASHOP."));
    ASSERT_TRUE(asDba);
    EXPECT_TRUE(ItemTexts(asDba->List.Items).contains(link));
    const std::optional<TqzCodeAssistResult> asReader =
        request(QStringLiteral("TEAREAD"), QStringLiteral("TEASHOP.TEA_"));
    ASSERT_TRUE(asReader);
    EXPECT_TRUE(ItemTexts(asReader->List.Items).contains(QStringLiteral("TEA_SHOP|TABLE|45")));
    EXPECT_FALSE(ItemTexts(asReader->List.Items).contains(link));
    EXPECT_FALSE(ItemTexts(asReader->List.Items).contains(QStringLiteral("TEA_STAFF|TABLE|45")));
}

TEST_F(CodeAssistOnSample, ObjectListStatementRunsOnEveryVersionAndRight)
{
    struct VersionCase
    {
        const char* version;
        int dbVer;
    };
    for (const VersionCase& v : {VersionCase{"9.2.0.8.0", 90208}, VersionCase{"10.1.0.5.0", 100105},
                                 VersionCase{"12.1.0.2.0", 120102}, VersionCase{"19.0.0.0.0", 190000}}) {
        database->setVersion(QString::fromLatin1(v.version));
        for (const char* user : {"TEASHOP", "QSADMIN"}) {
            SCOPED_TRACE(std::string(v.version) + " " + user);
            const std::optional<TqzCodeAssistResult> result =
                request(QString::fromLatin1(user), QStringLiteral("TEASHOP."), QString(), v.dbVer);
            ASSERT_TRUE(result);
            EXPECT_TRUE(ItemTexts(result->List.Items).contains(QStringLiteral("TEA_STAFF_PK|CONSTRAINT|66")));
            // From 10.0 the constraints of a table in the recycle bin are left out.
            const bool binConstraint = std::any_of(
                result->List.Items.begin(), result->List.Items.end(), [](const TqzCodeAssistCandidate& item) {
                    return item.ImageIndex == 66 && item.Caption.startsWith(QLatin1String("BIN$"));
                });
            EXPECT_EQ(binConstraint, v.dbVer < 100000);
        }
    }
}

TEST_F(CodeAssistOnSample, BareWordListsObjectsThenReservedWords)
{
    const std::optional<TqzCodeAssistResult> result =
        request(QStringLiteral("TEASHOP"), QStringLiteral("ta"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Buffer, QStringLiteral("TA"));
    const QStringList items = ItemTexts(result->List.Items);
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items.mid(items.size() - 2),
              (QStringList{QStringLiteral("SELECT|KEYWORD|10"), QStringLiteral("TABLE|KEYWORD|10")}));
    EXPECT_EQ(items.first(), firstObject());
    EXPECT_TRUE(items.contains(QStringLiteral("TEA_STAFF|TABLE|45")));
    EXPECT_FALSE(items.contains(QStringLiteral("P_RATE|NUMBER|80"))); // no arguments in the SQL window

    // An empty token lists everything, unfiltered.
    const std::optional<TqzCodeAssistResult> all = request(QStringLiteral("TEASHOP"), QString());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->List.Items.size(), result->List.Items.size());
    EXPECT_TRUE(all->Buffer.isEmpty());

    // A user without objects still gets the reserved words for a bare word.
    const std::optional<TqzCodeAssistResult> reader =
        request(QStringLiteral("READER"), QStringLiteral("SEL"));
    ASSERT_TRUE(reader);
    EXPECT_EQ(ItemTexts(reader->List.Items),
              (QStringList{QStringLiteral("SELECT|KEYWORD|10"), QStringLiteral("TABLE|KEYWORD|10")}));
    EXPECT_TRUE(reader->AcceptAtOnce);
}

TEST_F(CodeAssistOnSample, ArgumentsLeadOnlyInAnExistingProgramSource)
{
    const auto firstItems = [&](int objType, bool isNew, const char* name) {
        program.ObjType = objType;
        program.IsNew = isNew;
        program.Schema = QStringLiteral("TEASHOP");
        program.Name = QString::fromUtf8(name);
        inProgramSource = true;
        const std::optional<TqzCodeAssistResult> result =
            request(QStringLiteral("TEASHOP"), QStringLiteral("p_"));
        EXPECT_TRUE(result);
        QStringList items = result ? ItemTexts(result->List.Items) : QStringList();
        return items.mid(0, 3);
    };
    EXPECT_EQ(firstItems(kProcedure, false, "TEA_RECALC_POINTS"),
              (QStringList{QStringLiteral("P_CUSTOMER_ID|NUMBER|80"), QStringLiteral("P_RATE|NUMBER|80"),
                           firstObject()}));
    EXPECT_EQ(firstItems(kFunction, false, "TEA_TAX").mid(0, 2),
              (QStringList{QStringLiteral("P_AMOUNT|NUMBER|80"), firstObject()}));
    // A package body lists the arguments of all its members, sorted by name.
    program.ObjType = kPackageBody;
    program.Name = QStringLiteral("TEA_ORDER_PKG");
    const std::optional<TqzCodeAssistResult> body = request(QStringLiteral("TEASHOP"), QStringLiteral("p_"));
    ASSERT_TRUE(body);
    QStringList arguments, names;
    for (const TqzCodeAssistCandidate& item : body->List.Items) {
        if (item.ImageIndex < 80)
            break;
        arguments << item.Caption + QLatin1Char('|') + QString::number(item.ImageIndex);
        names << item.Caption;
    }
    EXPECT_TRUE(arguments.contains(QStringLiteral("P_ORDER_ID|81"))) << arguments.join(u' ').toStdString();
    EXPECT_TRUE(arguments.contains(QStringLiteral("P_ORDER_ID|80")));
    EXPECT_TRUE(arguments.contains(QStringLiteral("P_STATUS|82")));
    EXPECT_TRUE(arguments.contains(QStringLiteral("P_CUSTOMER_ID|80")));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // A new program, and a package declaration, list none.
    EXPECT_EQ(firstItems(kProcedure, true, "TEA_RECALC_POINTS").first(), firstObject());
    EXPECT_EQ(firstItems(kPackage, false, "TEA_ORDER_PKG").first(), firstObject());
    // A dot is no bare word: no arguments either.
    program.ObjType = kProcedure;
    program.IsNew = false;
    program.Name = QStringLiteral("TEA_RECALC_POINTS");
    const std::optional<TqzCodeAssistResult> dotted =
        request(QStringLiteral("TEASHOP"), QStringLiteral("TEASHOP."));
    ASSERT_TRUE(dotted);
    EXPECT_EQ(ItemTexts(dotted->List.Items).first(), firstObject());
}

TEST_F(CodeAssistOnSample, QuotedNamesKeepTheirCase)
{
    exec(*owner, QStringLiteral("CREATE TABLE \"Mixed\" (\"Id\" NUMBER(3), NAME VARCHAR2(5))"));
    exec(*owner, QStringLiteral("CREATE TABLE MIXED (OTHER DATE)"));
    EXPECT_EQ(columnItems(QStringLiteral("TEASHOP"), QStringLiteral("\"Mixed\".")),
              (QStringList{QStringLiteral("*||-1"), QStringLiteral("Id|NUMBER(3,0)|-1"),
                           QStringLiteral("NAME|VARCHAR2(5)|-1")}));
    EXPECT_EQ(columnItems(QStringLiteral("TEASHOP"), QStringLiteral("mixed.")),
              (QStringList{QStringLiteral("*||-1"), QStringLiteral("OTHER|DATE|-1")}));
    EXPECT_EQ(columnItems(QStringLiteral("TEASHOP"), QStringLiteral("m."), 190000),
              (QStringList{QStringLiteral("-")})); // no statement in the editor: no alias
    const std::optional<TqzCodeAssistResult> alias = request(QStringLiteral("TEASHOP"), QStringLiteral("m."),
                                                             QStringLiteral("SELECT m. FROM \"Mixed\" m"));
    ASSERT_TRUE(alias);
    EXPECT_EQ(alias->List.Items.size(), 3u);
}

} // namespace
