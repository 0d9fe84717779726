// The statements the object window builds from listed names: one golden line per drop type
// and option, hostile names (quotes, blanks, Japanese), the errors that mean "already gone",
// and the rename, index monitoring and constraint statements.

#include "browser/objectstatements.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "support/hostilenames.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

const QString kLogonUser = QStringLiteral("TEASHOP");

struct DropCase
{
    int Type;
    const char* Owner;
    const char* Name;
    const char* Table;
    TqzDropOptions Options;
    const char* Expected;
};

TqzDropOptions Opt(bool purge, bool includingTables, bool cascade, bool force)
{
    TqzDropOptions o;
    o.Purge = purge;
    o.IncludingTables = includingTables;
    o.CascadeConstraints = cascade;
    o.Force = force;
    return o;
}

const TqzDropOptions kNone;

template <std::size_t N> void ExpectDrops(const DropCase (&cases)[N])
{
    for (const DropCase& c : cases) {
        const TqzDropTarget target{c.Type, QString::fromUtf8(c.Owner), QString::fromUtf8(c.Name),
                                   QString::fromUtf8(c.Table)};
        EXPECT_EQ(DropStatement(target, c.Options, kLogonUser), QString::fromUtf8(c.Expected))
            << c.Type << " " << c.Name;
    }
}

} // namespace

TEST(DropStatementTest, OneStatementPerType)
{
    const DropCase cases[] = {
        {otTable, "TEASHOP", "EMP", "", kNone, "DROP TABLE TEASHOP.EMP"},
        {otTable, "TEASHOP", "EMP", "", Opt(false, false, true, false),
         "DROP TABLE TEASHOP.EMP CASCADE CONSTRAINTS"},
        {otTable, "TEASHOP", "EMP", "", Opt(true, false, false, false), "DROP TABLE TEASHOP.EMP PURGE"},
        {otTable, "TEASHOP", "EMP", "", Opt(true, true, true, true),
         "DROP TABLE TEASHOP.EMP CASCADE CONSTRAINTS PURGE"},
        {otIndex, "TEASHOP", "EMP_IX", "", Opt(true, true, true, true), "DROP INDEX TEASHOP.EMP_IX"},
        {otView, "TEASHOP", "EMP_V", "", kNone, "DROP VIEW TEASHOP.EMP_V"},
        {otJavaSource, "TEASHOP", "Hello", "", kNone, "DROP JAVA SOURCE TEASHOP.\"Hello\""},
        {otJavaClass, "TEASHOP", "Hello", "", kNone, "DROP JAVA CLASS TEASHOP.\"Hello\""},
        {otJavaResource, "TEASHOP", "R", "", kNone, "DROP JAVA RESOURCE TEASHOP.R"},
        {otProcedure, "TEASHOP", "P", "", kNone, "DROP PROCEDURE TEASHOP.P"},
        {otFunction, "TEASHOP", "F", "", kNone, "DROP FUNCTION TEASHOP.F"},
        {otPackage, "TEASHOP", "PK", "", kNone, "DROP PACKAGE TEASHOP.PK"},
        {otPackageBody, "TEASHOP", "PK", "", kNone, "DROP PACKAGE BODY TEASHOP.PK"},
        {otType, "TEASHOP", "T", "", kNone, "DROP TYPE TEASHOP.T"},
        {otType, "TEASHOP", "T", "", Opt(false, false, false, true), "DROP TYPE TEASHOP.T FORCE"},
        {otTypeBody, "TEASHOP", "T", "", Opt(false, false, false, true), "DROP TYPE BODY TEASHOP.T"},
        {otTrigger, "TEASHOP", "TR", "", kNone, "DROP TRIGGER TEASHOP.TR"},
        {otSequence, "TEASHOP", "S", "", kNone, "DROP SEQUENCE TEASHOP.S"},
        {otCluster, "TEASHOP", "C", "", kNone, "DROP CLUSTER TEASHOP.C"},
        {otCluster, "TEASHOP", "C", "", Opt(false, true, false, false),
         "DROP CLUSTER TEASHOP.C INCLUDING TABLES"},
        {otCluster, "TEASHOP", "C", "", Opt(false, true, true, false),
         "DROP CLUSTER TEASHOP.C INCLUDING TABLES CASCADE CONSTRAINTS"},
        // CASCADE CONSTRAINTS alone adds nothing to a cluster.
        {otCluster, "TEASHOP", "C", "", Opt(true, false, true, false), "DROP CLUSTER TEASHOP.C"},
        {otSynonym, "TEASHOP", "SYN", "", kNone, "DROP SYNONYM TEASHOP.SYN"},
        {otSynonym, "PUBLIC", "SYN", "", kNone, "DROP PUBLIC SYNONYM SYN"},
        {otMaterializedView, "TEASHOP", "MV", "", kNone, "DROP MATERIALIZED VIEW TEASHOP.MV"},
        {otMaterializedViewLog, "TEASHOP", "TEA_ORDER", "", kNone,
         "DROP MATERIALIZED VIEW LOG ON TEASHOP.TEA_ORDER"},
        {otRefreshGroup, "TEASHOP", "RG", "", kNone,
         "BEGIN SYS.DBMS_REFRESH.DESTROY('TEASHOP.RG');COMMIT;END;"},
        {otDatabaseLink, "PUBLIC", "L.WORLD", "", kNone, "DROP PUBLIC DATABASE LINK L.WORLD"},
        {otDatabaseLink, "TEASHOP", "L.WORLD", "", kNone, "DROP DATABASE LINK L.WORLD"},
        {otDatabaseLink, " TEASHOP ", "L", "", kNone, "DROP DATABASE LINK L"},
        {otLibrary, "TEASHOP", "LIB", "", kNone, "DROP LIBRARY TEASHOP.LIB"},
        {otConstraint, "TEASHOP", "EMP_PK", "EMP", kNone, "ALTER TABLE TEASHOP.EMP DROP CONSTRAINT EMP_PK"},
        {otDirectory, "SYS", "DIR", "", kNone, "DROP DIRECTORY DIR"},
        {otTablePartition, "TEASHOP", "SALES.P2024", "", kNone,
         "ALTER TABLE TEASHOP.SALES DROP PARTITION P2024"},
        {otIndexPartition, "TEASHOP", "SALES_IX.P2024", "", kNone,
         "ALTER INDEX TEASHOP.SALES_IX DROP PARTITION P2024"},
        {otTableSubpartition, "TEASHOP", "SALES.SP1", "", kNone,
         "ALTER TABLE TEASHOP.SALES DROP SUBPARTITION SP1"},
    };
    ExpectDrops(cases);
}

TEST(DropStatementTest, HostileNamesAreQuoted)
{
    for (const HostileName& h : kHostileNames) {
        const int type = h.ObjectKind == HostileName::Table      ? otTable
                         : h.ObjectKind == HostileName::Sequence ? otSequence
                                                                 : otSynonym;
        const QString word = h.ObjectKind == HostileName::Table      ? QStringLiteral("TABLE")
                             : h.ObjectKind == HostileName::Sequence ? QStringLiteral("SEQUENCE")
                                                                     : QStringLiteral("SYNONYM");
        EXPECT_EQ(DropStatement({type, QStringLiteral("TEASHOP"), h.name(), {}}, kNone, kLogonUser),
                  QStringLiteral("DROP ") + word + QStringLiteral(" TEASHOP.") + h.quoted())
            << h.Name;
        // A name is also a schema's name.
        EXPECT_EQ(DropStatement({otView, h.name(), QStringLiteral("V"), {}}, kNone, kLogonUser),
                  QStringLiteral("DROP VIEW ") + h.quoted() + QStringLiteral(".V"))
            << h.Name;
    }
    const DropCase cases[] = {
        {otTable, "TEASHOP", "x\"; DROP USER SYS --", "", kNone,
         "DROP TABLE TEASHOP.\"x\"\"; DROP USER SYS --\""},
        {otTable, "TEASHOP", "O'BRIEN", "", kNone, "DROP TABLE TEASHOP.\"O'BRIEN\""},
        {otTable, "社員", "部署", "", kNone, "DROP TABLE 社員.部署"},
        {otTable, "TEASHOP", "部署 表", "", kNone, "DROP TABLE TEASHOP.\"部署 表\""},
        {otSynonym, "PUBLIC", "a\"b", "", kNone, "DROP PUBLIC SYNONYM \"a\"\"b\""},
        {otConstraint, "TEASHOP", "c'1", "t b", kNone, "ALTER TABLE TEASHOP.\"t b\" DROP CONSTRAINT \"c'1\""},
        // A quote in a refresh group's name cannot end the string argument.
        {otRefreshGroup, "TEASHOP", "R'G", "", kNone,
         "BEGIN SYS.DBMS_REFRESH.DESTROY('TEASHOP.\"R''G\"');COMMIT;END;"},
        {otTablePartition, "TEASHOP", "my table.p 1.x", "", kNone,
         "ALTER TABLE TEASHOP.\"my table\" DROP PARTITION \"p 1.x\""},
    };
    ExpectDrops(cases);
}

TEST(DropStatementTest, AnotherUsersPrivateLinkHasNoStatement)
{
    const TqzDropTarget foreign{otDatabaseLink, QStringLiteral("QSADMIN"), QStringLiteral("L"), QString()};
    EXPECT_TRUE(IsForeignDatabaseLink(foreign, kLogonUser));
    EXPECT_TRUE(DropStatement(foreign, kNone, kLogonUser).isEmpty());
    // The owner is compared case-sensitively.
    const TqzDropTarget lower{otDatabaseLink, QStringLiteral("teashop"), QStringLiteral("L"), QString()};
    EXPECT_TRUE(IsForeignDatabaseLink(lower, kLogonUser));
    for (const char* owner : {"PUBLIC", "TEASHOP"})
        EXPECT_FALSE(IsForeignDatabaseLink(
            {otDatabaseLink, QString::fromLatin1(owner), QStringLiteral("L"), {}}, kLogonUser));
    EXPECT_FALSE(
        IsForeignDatabaseLink({otSynonym, QStringLiteral("QSADMIN"), QStringLiteral("L"), {}}, kLogonUser));
}

TEST(DropStatementTest, ElevenCodesMeanTheObjectIsGone)
{
    for (const char* code : {"ORA-00942", "ORA-01418", "ORA-04043", "ORA-04080", "ORA-02289", "ORA-00943",
                             "ORA-01432", "ORA-01434", "ORA-12003", "ORA-12002", "ORA-02024"})
        EXPECT_TRUE(IsMissingObjectError(QString::fromLatin1(code) + QStringLiteral(": gone"))) << code;
    for (const char* other : {"ORA-02449: unique/primary keys in table referenced by foreign keys",
                              "ORA-01031: insufficient privileges", "ORA-0094"})
        EXPECT_FALSE(IsMissingObjectError(QString::fromLatin1(other))) << other;
}

TEST(ObjectStatementsTest, RenameMonitoringAndConstraints)
{
    EXPECT_EQ(RenameStatement("EMP", "STAFF"), "RENAME EMP TO STAFF");
    EXPECT_EQ(RenameStatement("EMP", "a b"), "RENAME EMP TO \"a b\"");
    for (const HostileName& h : kHostileNames)
        EXPECT_EQ(RenameStatement(h.name(), "NEW_NAME"), "RENAME " + h.quoted() + " TO NEW_NAME") << h.Name;
    EXPECT_EQ(IndexMonitoringStatement("EMP_IX", true), "ALTER INDEX EMP_IX MONITORING USAGE");
    EXPECT_EQ(IndexMonitoringStatement("emp ix", false), "ALTER INDEX \"emp ix\" NOMONITORING USAGE");
    EXPECT_EQ(ConstraintEnableStatement("TEASHOP", "EMP", "emp_ck", false),
              "ALTER TABLE TEASHOP.EMP ENABLE CONSTRAINT \"emp_ck\"");
    EXPECT_EQ(ConstraintEnableStatement("TEASHOP", "EMP", "EMP_CK", true),
              "ALTER TABLE TEASHOP.EMP ENABLE NOVALIDATE CONSTRAINT EMP_CK");
    EXPECT_EQ(ConstraintDisableStatement("TEASHOP", "EMP", "emp_ck", false),
              "ALTER TABLE TEASHOP.EMP DISABLE CONSTRAINT \"emp_ck\"");
    EXPECT_EQ(ConstraintDisableStatement("TEASHOP", "E'MP", "EMP_PK", true),
              "ALTER TABLE TEASHOP.\"E'MP\" DISABLE CONSTRAINT EMP_PK CASCADE");
}

TEST(ObjectStatementsTest, WithLowerCaseNamesEveryNameIsQuoted)
{
    const bool saved = AppOption.UseLowerName;
    AppOption.UseLowerName = true;
    EXPECT_EQ(RenameStatement("EMP", "Emp"), "RENAME \"EMP\" TO \"Emp\"");
    AppOption.UseLowerName = saved;
}
