// The texts the table and column browser makes, before formatting, as a table of cases.

#include "tools/fieldtext.h"

#include "support/hostilenames.h"

#include <gtest/gtest.h>

namespace {

QList<TqzFieldColumn> Columns(std::initializer_list<std::pair<const char*, const char*>> list)
{
    QList<TqzFieldColumn> columns;
    for (const auto& [table, column] : list)
        columns.append({QString::fromUtf8(table), QString::fromUtf8(column)});
    return columns;
}

} // namespace

TEST(FieldText, StatementsAndReferencesFollowTablesAliasesAndColumns)
{
    const QList<TqzFieldTable> one = {{"T1", "T1"}};
    const QList<TqzFieldTable> two = {{"T1", "A"}, {"T2", "B"}};
    const QList<TqzFieldTable> emptyAlias = {{"T1", ""}, {"T2", "B"}};
    const auto both = Columns({{"T1", "C1"}, {"T2", "C2"}});
    const auto own = Columns({{"T1", "ID"}, {"T1", "NOTE"}});
    const struct
    {
        const char* Label;
        QString Text;
        const char* Expected;
    } cases[] = {
        {"select two", FieldSelectText({}, two, both), "SELECT A.C1,B.C2 FROM T1 A,T2 B"},
        {"select two, other owner", FieldSelectText("SCOTT.", two, both),
         "SELECT A.C1,B.C2 FROM SCOTT.T1 A,SCOTT.T2 B"},
        {"select, empty alias", FieldSelectText({}, emptyAlias, both), "SELECT C1,B.C2 FROM T1 ,T2 B"},
        {"select, no column", FieldSelectText({}, two, {}), "SELECT * FROM T1 A,T2 B"},
        {"select one", FieldSelectText({}, one, own), "SELECT ID,NOTE FROM T1"},
        {"select one, no column", FieldSelectText("X.", one, {}), "SELECT * FROM X.T1"},
        {"insert", FieldInsertText({}, "T1", own), "INSERT INTO T1 (ID,NOTE) VALUES()"},
        {"insert, no column", FieldInsertText("X.", "T1", {}), "INSERT INTO X.T1 VALUES()"},
        {"update", FieldUpdateText({}, "T1", own), "UPDATE T1 SET\r\nID= ,\r\nNOTE= "},
        {"update, no column", FieldUpdateText({}, "T1", {}), "UPDATE T1 SET\r\n"},
        {"references two", FieldColumnReferences(two, both), "A.C1,B.C2"},
        {"references one", FieldColumnReferences(one, own), "ID,NOTE"},
        {"table names", FieldTableNames(two), "T1,T2"},
        // Names in lower case, with blanks or dots are quoted; an alias stays as typed.
        {"quoted names",
         FieldSelectText({}, {{"t.1", "x"}, {"T2", "Mixed"}}, Columns({{"t.1", "a b"}, {"T2", "c"}})),
         "SELECT x.\"a b\",Mixed.\"c\" FROM \"t.1\" x,T2 Mixed"},
        {"quoted update", FieldUpdateText({}, "it's", Columns({{"it's", "Note"}})),
         "UPDATE \"it's\" SET\r\n\"Note\"= "},
        // Column names holding dots keep their own table.
        {"dotted", FieldColumnReferences({{"A.B", "P"}, {"A", "Q"}}, Columns({{"A.B", "C.D"}, {"A", "E"}})),
         "P.\"C.D\",Q.E"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Text, QString::fromUtf8(c.Expected)) << c.Label;
}

TEST(FieldText, TheSchemaPrefixNamesOnlyAnotherOwner)
{
    const struct
    {
        const char* Owner;
        const char* User;
        const char* Expected;
    } cases[] = {
        {"TEASHOP", "TEASHOP", ""},
        {"SCOTT", "TEASHOP", "SCOTT."},
        // The logged-on name given in lower case still differs.
        {"TEASHOP", "teashop", "TEASHOP."},
        {"lower user", "TEASHOP", "\"lower user\"."},
        // A public synonym is named without a schema.
        {"PUBLIC", "TEASHOP", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldSchemaPrefix(QString::fromUtf8(c.Owner), QString::fromUtf8(c.User)),
                  QString::fromUtf8(c.Expected))
            << c.Owner;
}

TEST(FieldText, HostileNamesGoInQuotedAsTheDictionaryHoldsThem)
{
    for (const HostileName& h : kHostileNames) {
        const QList<TqzFieldTable> table = {{h.name(), h.name()}};
        EXPECT_EQ(FieldTableNames(table), h.quoted()) << h.Name;
        EXPECT_EQ(FieldSelectText({}, table, Columns({{h.Name, h.Name}})),
                  QStringLiteral("SELECT ") + h.quoted() + QStringLiteral(" FROM ") + h.quoted())
            << h.Name;
        EXPECT_EQ(FieldInsertText({}, h.name(), {}),
                  QStringLiteral("INSERT INTO ") + h.quoted() + QStringLiteral(" VALUES()"))
            << h.Name;
    }
}
