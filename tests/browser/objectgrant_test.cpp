// The GRANT statements of an object's privileges: their exact text, the schema prefix by the
// script option, and the grants read from the sample database for a DBA and for a plain user.

#include "objectwindowfixture.h"

#include "browser/objectgrant.h"
#include "common/qzencoding.h"
#include "platform/db/qzconnection.h"

#include <QBuffer>
#include <QFile>

namespace {

class ObjectGrantTest : public ObjectWindowFixture
{
protected:
    QString Grants(TfrmObject* w, const QString& schema, const QString& name, QByteArray* raw = nullptr)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        w->OutputGrant(schema, name, buffer);
        if (raw)
            *raw = buffer.data();
        return GetFileEncoding().decode(buffer.data());
    }
};

} // namespace

TEST(GrantLinesTest, GoldenTexts)
{
    const QList<TqzGrantRow> rows = {
        {"PUBLIC", "SELECT", "NO", "TEA_SHOP"},
        {"TEAREAD", "SELECT    ", "YES", "TEA_SHOP"},
        // Cut by a 10-character column, restored.
        {"QSADMIN", "ON COMMIT", "NO", "TEA_MV"},
        {"QSADMIN", "QUERY REWR", "YES", "TEA_MV"},
        // Read whole, kept.
        {"QSADMIN", "ON COMMIT REFRESH", "NO", "TEA_MV"},
        {"QSADMIN", "KEEP SEQUENCE", "NO", "TEA_SEQ"},
        // Names that need quotes keep the statement what it is.
        {"tea reader", "SELECT", "NO", "a\"b"},
        {"販売", "UPDATE", "YES", "受注"},
    };
    EXPECT_EQ(GrantLines(rows, "TEASHOP", false),
              (QStringList{
                  "GRANT SELECT ON TEA_SHOP TO PUBLIC",
                  "/",
                  "GRANT SELECT ON TEA_SHOP TO TEAREAD WITH GRANT OPTION",
                  "/",
                  "GRANT ON COMMIT REFRESH ON TEA_MV TO QSADMIN",
                  "/",
                  "GRANT QUERY REWRITE ON TEA_MV TO QSADMIN WITH GRANT OPTION",
                  "/",
                  "GRANT ON COMMIT REFRESH ON TEA_MV TO QSADMIN",
                  "/",
                  "GRANT KEEP SEQUENCE ON TEA_SEQ TO QSADMIN",
                  "/",
                  "GRANT SELECT ON \"a\"\"b\" TO \"tea reader\"",
                  "/",
                  "GRANT UPDATE ON 受注 TO 販売 WITH GRANT OPTION",
                  "/",
              }));
    EXPECT_EQ(GrantLines(rows.mid(0, 1), "Tea Shop", true),
              (QStringList{"GRANT SELECT ON \"Tea Shop\".TEA_SHOP TO PUBLIC", "/"}));
    EXPECT_TRUE(GrantLines({}, "TEASHOP", true).isEmpty());
}

TEST(GrantLinesTest, SchemaPrefixByTheOwnerOption)
{
    struct Case
    {
        int Option;
        const char* Schema;
        bool Named;
    };
    const Case cases[] = {
        {0, "TEASHOP", true},  {0, "QSADMIN", true},  {1, "TEASHOP", false},
        {1, "QSADMIN", true},  {1, "teashop", true}, // compared exactly
        {2, "TEASHOP", false}, {2, "QSADMIN", false}, {3, "QSADMIN", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NamesSchema(c.Option, c.Schema, "TEASHOP"), c.Named) << c.Option << " " << c.Schema;
}

TEST_F(ObjectGrantTest, GrantsOfTheSampleForAPlainUserAndForADba)
{
    AppOption.Encoding = 2;
    ScriptOption.Owner = 1;
    TfrmObject* teashop = OpenWindow("TEASHOP");
    teashop->ExecuteSQL("GRANT SELECT, UPDATE ON TEA_SHOP TO TEAREAD WITH GRANT OPTION");
    // A name that LIKE would also match through "_" must not bring its grants in.
    teashop->ExecuteSQL("CREATE TABLE TEAXSHOP (ID NUMBER)");
    teashop->ExecuteSQL("GRANT DELETE ON TEAXSHOP TO TEAREAD");

    const QString own = Grants(teashop, "TEASHOP", "TEA_SHOP");
    EXPECT_EQ(own, "GRANT SELECT ON TEA_SHOP TO TEAREAD WITH GRANT OPTION\r\n/\r\n"
                   "GRANT UPDATE ON TEA_SHOP TO TEAREAD WITH GRANT OPTION\r\n/\r\n"
                   "GRANT SELECT ON TEA_SHOP TO TEASHOP_READER\r\n/\r\n");
    EXPECT_EQ(Grants(teashop, "TEASHOP", "TEA_ORDER_LINE_NONE"), "") << "no privilege, no text";

    // A DBA reads DBA_TAB_PRIVS; another schema's object is named with its schema.
    TfrmObject* admin = OpenWindow("QSADMIN");
    ASSERT_TRUE(admin->DBAMODE());
    QByteArray raw;
    EXPECT_EQ(Grants(admin, "TEASHOP", "TEA_SHOP", &raw),
              "GRANT SELECT ON TEASHOP.TEA_SHOP TO TEAREAD WITH GRANT OPTION\r\n/\r\n"
              "GRANT UPDATE ON TEASHOP.TEA_SHOP TO TEAREAD WITH GRANT OPTION\r\n/\r\n"
              "GRANT SELECT ON TEASHOP.TEA_SHOP TO TEASHOP_READER\r\n/\r\n");
    EXPECT_TRUE(raw.startsWith("GRANT")) << "no byte-order mark";

    // The file encoding whatever the stream: UTF-16 here only because the option says so.
    AppOption.Encoding = 3;
    Grants(admin, "TEASHOP", "TEA_SHOP", &raw);
    EXPECT_EQ(raw.left(4), QByteArray("G\0R\0", 4));
}
