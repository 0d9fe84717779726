// The dictionary as the object window reads it: logon facts, the object lists at several
// server versions, find patterns and the recycle bin, for a DBA and a plain user.

#include "objectlistqueries.h"
#include "sampletestenv.h"

#include "platform/db/qzdberror.h"

#include <QRegularExpression>

using namespace dbtest;

namespace {

class Dictionary : public SeedUsersFixture
{
protected:
    void setVersion(const QString& version) { database->setVersion(version); }

    // Column `column` of every row.
    QStringList column(TqzConnection& c, const QString& sql, int index)
    {
        QStringList out;
        for (const QString& row : rows(c, sql))
            out << row.section(QLatin1Char('|'), index, index);
        return out;
    }
};

const char* const versionProbe =
    "SELECT MAX(VERSION) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'";

} // namespace

TEST_F(Dictionary, VersionProbeAnswersTheKnobsVersionText)
{
    for (const char* version : {"12.1.0.2.0", "19.0.0.0.0", "12.1.0.2", "9.2.0.8.0"}) {
        SCOPED_TRACE(version);
        setVersion(QString::fromLatin1(version));
        EXPECT_EQ(rows(*reader, QString::fromLatin1(versionProbe)),
                  QStringList{QString::fromLatin1(version)});
        EXPECT_EQ(rows(*admin, "SELECT VERSION FROM V$INSTANCE"), QStringList{QString::fromLatin1(version)});
    }
    // VERSION_FULL only from 18 on.
    setVersion("12.1.0.2.0");
    EXPECT_TRUE(error(*admin, "SELECT VERSION_FULL FROM PRODUCT_COMPONENT_VERSION").startsWith("ORA-00904"));
    setVersion("19.0.0.0.0");
    EXPECT_EQ(rows(*admin, "SELECT COUNT(VERSION_FULL) FROM PRODUCT_COMPONENT_VERSION"), QStringList{"5"});

    sample::Knobs knobs = database->knobs();
    knobs.versionUnreadable = true;
    database->setKnobs(knobs);
    EXPECT_EQ(error(*admin, QString::fromLatin1(versionProbe)), "ORA-00942: table or view does not exist");
}

TEST_F(Dictionary, DbaModeAndSessionFacts)
{
    const QString dbaProbe =
        QStringLiteral("SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'");
    EXPECT_EQ(rows(*admin, dbaProbe), QStringList{"1"});
    EXPECT_EQ(rows(*reader, dbaProbe), QStringList{"0"});
    // The reader's role comes through USER_ROLE_PRIVS, directly granted only.
    EXPECT_EQ(rows(*reader, "SELECT USERNAME, GRANTED_ROLE, ADMIN_OPTION, DEFAULT_ROLE FROM USER_ROLE_PRIVS"),
              QStringList{"TEAREAD|TEASHOP_READER|NO|YES"});

    // DBA_ and privileged V$ views: ORA-00942 for the plain user, rows for the DBA.
    for (const char* view :
         {"DBA_OBJECTS", "DBA_USERS", "DBA_RECYCLEBIN", "DBA_SYNONYMS", "DBA_DB_LINKS", "DBA_ROLE_PRIVS",
          "V$SESSION", "V$PARAMETER", "V$INSTANCE", "V$DATABASE", "V$PROCESS"}) {
        SCOPED_TRACE(view);
        EXPECT_EQ(error(*reader, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(view))),
                  "ORA-00942: table or view does not exist");
        EXPECT_EQ(error(*admin, QStringLiteral("SELECT COUNT(*) FROM SYS.%1").arg(QLatin1String(view))), "");
    }
    // Public views stay readable.
    for (const char* view :
         {"ALL_OBJECTS", "USER_OBJECTS", "V$VERSION", "V$NLS_PARAMETERS", "NLS_DATABASE_PARAMETERS",
          "PRODUCT_COMPONENT_VERSION", "ALL_USERS", "USER_USERS"})
        EXPECT_EQ(error(*reader, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(view))), "")
            << view;

    // The session id of the main session, and the same session in V$SESSION.
    const QStringList sid = rows(*admin, "SELECT SYS_CONTEXT('USERENV', 'SID') USER_ID FROM DUAL");
    ASSERT_EQ(sid.size(), 1);
    EXPECT_EQ(
        rows(*admin, QStringLiteral("SELECT USERNAME, TYPE FROM V$SESSION WHERE SID = %1").arg(sid.first())),
        QStringList{"QSADMIN|USER"});
    EXPECT_EQ(rows(*admin, "SELECT INSTANCE_NAME FROM V$INSTANCE"), QStringList{"qsdemo"});
    EXPECT_EQ(
        rows(
            *admin,
            "SELECT NAME, VALUE FROM V$PARAMETER WHERE NAME IN ('db_name', 'undo_management') ORDER BY NAME"),
        (QStringList{"db_name|QSDEMO", "undo_management|AUTO"}));
    EXPECT_EQ(rows(*admin, "SELECT USERNAME, ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME IN ('OLD_CLERK', "
                           "'TEAREAD') ORDER BY 1"),
              (QStringList{"OLD_CLERK|EXPIRED & LOCKED", "TEAREAD|OPEN"}));
}

TEST_F(Dictionary, ContainerProbeFollowsTheContainerKnob)
{
    const QString probe = QStringLiteral(
        "SELECT CDB, PDB.NAME FROM V$DATABASE D LEFT JOIN V$PDBS PDB ON D.CON_DBID = PDB.CON_UID");
    struct Case
    {
        const char* container;
        QStringList expected;
    };
    const Case cases[] = {{"none", {"NO|<null>"}}, {"root", {"YES|<null>"}}, {"pdb", {"YES|QSPDB1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.container);
        sample::Knobs knobs = database->knobs();
        knobs.container = QString::fromLatin1(c.container);
        database->setKnobs(knobs);
        EXPECT_EQ(rows(*admin, probe), c.expected);
    }
    EXPECT_EQ(rows(*admin, "SELECT NAME, OPEN_MODE FROM V$PDBS ORDER BY CON_ID"),
              QStringList{"QSPDB1|READ WRITE"});
    sample::Knobs knobs = database->knobs();
    knobs.container = QStringLiteral("root");
    database->setKnobs(knobs);
    EXPECT_EQ(column(*admin, "SELECT CON_ID, NAME, OPEN_MODE FROM V$PDBS ORDER BY CON_ID", 1),
              (QStringList{"PDB$SEED", "QSPDB1", "QSPDB2"}));
    // Before 12.1 neither the view nor the column exists.
    setVersion("11.2.0.4.0");
    EXPECT_EQ(error(*admin, "SELECT COUNT(*) FROM V$PDBS"), "ORA-00942: table or view does not exist");
    EXPECT_TRUE(error(*admin, "SELECT CDB FROM V$DATABASE").startsWith("ORA-00904"));
}

TEST_F(Dictionary, AllTypesListAtEachVersion)
{
    struct Case
    {
        const char* version;
        int dbVer;
        int dbVerEx;
    };
    const Case cases[] = {{"9.2.0.8.0", 90200, 9020008},
                          {"10.1.0.2.0", 100100, 10010002},
                          {"12.1.0.1.0", 120100, 12010001},
                          {"19.0.0.0.0", 190000, 19000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        setVersion(QString::fromLatin1(c.version));
        for (bool dba : {true, false}) {
            ListQuery q;
            q.dbVer = c.dbVer;
            q.dbVerEx = c.dbVerEx;
            q.dbaMode = dba;
            q.ownerCondition = QStringLiteral("LIKE 'TEASHOP'");
            TqzConnection& conn = dba ? *admin : *owner;
            const QStringList all = rows(conn, GenericAllTypes(q));
            QStringList names;
            for (const QString& row : all)
                names << row.section(QLatin1Char('|'), 1, 1) + QLatin1Char(':') +
                             row.section(QLatin1Char('|'), 0, 0);
            EXPECT_TRUE(names.contains("TEA_PRODUCT:TABLE")) << names.join(' ').toStdString();
            EXPECT_TRUE(names.contains("TEA_PRODUCT_PK:INDEX"));
            EXPECT_TRUE(names.contains("TEA_PRODUCT_V:VIEW"));
            EXPECT_TRUE(names.contains("TEA_ORDER_SEQ:SEQUENCE"));
            EXPECT_TRUE(names.contains("TEA_HQ_ORDERS:SYNONYM"));
            EXPECT_TRUE(names.contains("TEA_HQ_LINK:DATABASE LINK"));
            EXPECT_TRUE(names.contains("TEA_PRODUCT_CATEGORY_FK:CONSTRAINT"));
            EXPECT_FALSE(names.contains("TEA_OLD_PROMO:TABLE"));
            if (c.dbVer >= 100000) {
                // Dropped tables and their indexes and constraints are hidden.
                for (const QString& n : names)
                    EXPECT_FALSE(n.startsWith("BIN$")) << n.toStdString();
            }
            // The invalid view is marked, a valid table is not; the comment comes along.
            for (const QString& row : all) {
                const QStringList f = row.split(QLatin1Char('|'));
                if (f[1] == QLatin1String("TEA_OLD_PRICE_V")) {
                    EXPECT_EQ(f[4], "*");
                }
                if (f[1] == QLatin1String("TEA_PRODUCT") && f[0] == QLatin1String("TABLE")) {
                    EXPECT_EQ(f[4], " ");
                    EXPECT_EQ(f[7], QStringLiteral("商品マスタ"));
                }
            }
        }
    }
}

TEST_F(Dictionary, GenericListsOfOneType)
{
    for (const char* version : {"9.2.0.8.0", "10.1.0.2.0", "12.1.0.1.0", "19.0.0.0.0"}) {
        SCOPED_TRACE(version);
        setVersion(QString::fromLatin1(version));
        const int major = QString::fromLatin1(version).section('.', 0, 0).toInt();
        ListQuery q;
        q.dbVer = major * 10000 + QString::fromLatin1(version).section('.', 1, 1).toInt() * 100;
        q.dbVerEx = q.dbVer * 100;
        q.ownerCondition = QStringLiteral("LIKE 'TEASHOP'");
        const QStringList tables = column(*owner, GenericTableOrView(q, "TABLE"), 1);
        EXPECT_TRUE(tables.contains("TEA_ORDER_LINE"));
        EXPECT_EQ(tables.filter("BIN$").isEmpty(), q.dbVer >= 100000);
        EXPECT_EQ(column(*owner, GenericTableOrView(q, "VIEW"), 1).size(), 4);
        const QStringList indexes = column(*owner, GenericIndexOrTrigger(q, "INDEX"), 1);
        EXPECT_TRUE(indexes.contains("TEA_ORDER_STATUS_BIX"));
        EXPECT_EQ(indexes.filter("BIN$").isEmpty(), q.dbVer >= 100000);
        QStringList triggers = column(*owner, GenericIndexOrTrigger(q, "TRIGGER"), 1);
        triggers.sort();
        EXPECT_EQ(triggers, (QStringList{"TEA_ORDER_BIU", "TEA_PRODUCT_AUD"}));
        QStringList sequences = column(*owner, GenericOther(q, "SEQUENCE"), 1);
        sequences.sort();
        EXPECT_EQ(sequences, (QStringList{"TEA_CUSTOMER_SEQ", "TEA_CYCLE_SEQ", "TEA_ORDER_SEQ"}));
        EXPECT_EQ(column(*owner, GenericOther(q, "PROCEDURE"), 1),
                  (QStringList{"TEA_BROKEN_PROC", "TEA_RECALC_POINTS"}));
    }
}

TEST_F(Dictionary, TypeSpecificListsAtEachVersion)
{
    struct Case
    {
        const char* version;
        int dbVer;
        int dbVerEx;
    };
    const Case cases[] = {{"9.2.0.8.0", 90200, 9020008},
                          {"10.1.0.2.0", 100100, 10010002},
                          {"12.1.0.1.0", 120100, 12010001},
                          {"19.0.0.0.0", 190000, 19000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        setVersion(QString::fromLatin1(c.version));
        ListQuery q;
        q.dbVer = c.dbVer;
        q.dbVerEx = c.dbVerEx;
        q.ownerCondition = QStringLiteral("LIKE 'TEASHOP'");

        // TABLE: storage, statistics (TEA_CUSTOMER never analysed), In-Memory from 12.1.0.2.
        q.name = QStringLiteral("'TEA_PRODUCT'");
        const QString inmemory =
            c.dbVerEx >= 12010002 ? QStringLiteral("DISABLED") : QStringLiteral("<null>");
        EXPECT_EQ(
            rows(*owner, TypeSpecific(q, "TABLE")),
            QStringList{
                QStringLiteral("TABLE|TEA_PRODUCT|TEASHOP|TABLE|TEA_DATA|15|40|40|%1|N|%2|商品マスタ")
                    .arg(rows(*owner, "SELECT AVG_ROW_LEN FROM USER_TABLES WHERE TABLE_NAME = 'TEA_PRODUCT'")
                             .value(0),
                         inmemory)});
        q.name = QStringLiteral("'TEA_CUSTOMER'");
        EXPECT_EQ(column(*owner, TypeSpecific(q, "TABLE"), 7), QStringList{"<null>"});
        q.name = QStringLiteral("'%'");
        // Before 10.0 the list has no recycle-bin condition, so the seed's dropped table shows.
        EXPECT_EQ(rows(*owner, TypeSpecific(q, "TABLE")).size(), c.dbVer >= 100000 ? 17 : 18);

        // INDEX: usage columns from 9.0 (V$OBJECT_USAGE, USER_OBJECT_USAGE from 12.1).
        QStringList indexes = rows(*owner, TypeSpecific(q, "INDEX"));
        bool monitored = false, unusable = false;
        for (const QString& row : indexes) {
            const QStringList f = row.split(QLatin1Char('|'));
            if (f[1] == QLatin1String("TEA_PRODUCT_CATEGORY_IX")) {
                monitored = true;
                EXPECT_EQ(f.mid(9, 2), (QStringList{"YES", "04/01/2026 10:00:00"}));
                EXPECT_EQ(f[11], "(NULL)");
                EXPECT_EQ(f[12], "NO");
            }
            if (f[1] == QLatin1String("TEA_SHOP_PREF_IX")) {
                unusable = true;
                EXPECT_EQ(f.last(), "UNUSABLE");
                EXPECT_EQ(f[9], "(NULL)");
            }
        }
        EXPECT_TRUE(monitored);
        EXPECT_TRUE(unusable);
        EXPECT_EQ(rows(*owner, TypeSpecific(q, "INDEX", true)).size(), indexes.size());

        // SEQUENCE, SYNONYM (PUBLIC through DBA_SYNONYMS with DBA rights), DATABASE LINK.
        q.name = QStringLiteral("'TEA_ORDER_SEQ'");
        EXPECT_EQ(
            rows(*owner, TypeSpecific(q, "SEQUENCE")),
            QStringList{
                "SEQUENCE|TEA_ORDER_SEQ|TEASHOP|SEQUENCE|1001|1|9999999999999999999999999999|1|N|N|20"});
        q.name = QStringLiteral("'%'");
        ListQuery pub = q;
        pub.ownerCondition = QStringLiteral("LIKE 'PUBLIC'");
        pub.dbaMode = true;
        EXPECT_EQ(rows(*admin, TypeSpecific(pub, "SYNONYM")),
                  (QStringList{"SYNONYM|PLAN_TABLE|PUBLIC|SYNONYM|PLAN_TABLE$|SYS|<null>",
                               "SYNONYM|TEA_CATEGORY|PUBLIC|SYNONYM|TEA_CATEGORY|TEASHOP|<null>"}));
        pub.dbaMode = false;
        EXPECT_EQ(rows(*reader, TypeSpecific(pub, "SYNONYM")).size(), 2);
        EXPECT_EQ(rows(*owner, TypeSpecific(q, "SYNONYM")),
                  QStringList{"SYNONYM|TEA_HQ_ORDERS|TEASHOP|SYNONYM|ORDERS|HQ|TEA_HQ_LINK"});
        EXPECT_EQ(column(*owner, TypeSpecific(q, "DATABASE LINK"), 4) +
                      column(*owner, TypeSpecific(q, "DATABASE LINK"), 5),
                  (QStringList{"HQ_READER", "QSHQ"}));

        // CONSTRAINT: those of dropped tables are left out from 10.0.
        const QStringList constraints = column(*owner, TypeSpecific(q, "CONSTRAINT"), 1);
        EXPECT_TRUE(constraints.contains("TEA_ORDER_LINE_PK"));
        EXPECT_EQ(constraints.filter("BIN$").isEmpty(), c.dbVer >= 100000);

        // The seed's triggers, clusters, materialized view, its log and refresh group.
        const struct
        {
            const char* type;
            QStringList names;
        } kinds[] = {
            {"TRIGGER", {"TEA_ORDER_BIU", "TEA_PRODUCT_AUD"}}, {"CLUSTER", {"TEA_ORDER_CLU", "TEA_SHOP_CLU"}},
            {"MATERIALIZED VIEW", {"TEA_SALES_MONTHLY_MV"}},   {"REFRESH GROUP", {"TEA_NIGHTLY_RG"}},
            {"MATERIALIZED VIEW LOG", {"TEA_ORDER"}},
        };
        for (const auto& kind : kinds) {
            QStringList names = column(*owner, TypeSpecific(q, QString::fromLatin1(kind.type)), 1);
            names.sort();
            EXPECT_EQ(names, kind.names) << kind.type;
        }
        q.dbaMode = true;
        EXPECT_EQ(column(*admin, TypeSpecific(q, "MATERIALIZED VIEW LOG"), 1), QStringList{"TEA_ORDER"});
    }
}

TEST_F(Dictionary, FindPatternsAndOwnerConditions)
{
    ListQuery q;
    q.ownerCondition = QStringLiteral("LIKE 'TEASHOP'");
    q.name = QuotedPattern(QStringLiteral("%EMP%"));
    EXPECT_TRUE(rows(*owner, GenericAllTypes(q)).isEmpty());
    q.name = QuotedPattern(QStringLiteral("%CUSTOMER%"));
    QStringList found = column(*owner, GenericAllTypes(q), 1);
    found.sort();
    EXPECT_EQ(found, (QStringList{"TEA_CUSTOMER", "TEA_CUSTOMER_EMAIL_RIX", "TEA_CUSTOMER_KANA_IX",
                                  "TEA_CUSTOMER_PK", "TEA_CUSTOMER_PK", "TEA_CUSTOMER_SEQ",
                                  "TEA_ORDER_CUSTOMER_FK"}));
    // "_" matches any one character; an empty pattern (blanks only, trimmed) matches nothing.
    q.name = QuotedPattern(QStringLiteral("TEA_SHO_"));
    EXPECT_EQ(column(*owner, GenericOther(q, "TABLE"), 1), QStringList{"TEA_SHOP"});
    q.name = QStringLiteral("''");
    EXPECT_TRUE(rows(*owner, GenericAllTypes(q)).isEmpty());
    q.name = QStringLiteral("'%%'");
    EXPECT_FALSE(rows(*owner, GenericAllTypes(q)).isEmpty());
    // A configured user list.
    q.ownerCondition = QStringLiteral("IN ('TEASHOP','PERFSTAT')");
    q.name = QStringLiteral("'%'");
    q.dbaMode = true;
    QStringList owners = column(*admin, TypeSpecific(q, "TABLE"), 2);
    owners.removeDuplicates();
    owners.sort();
    EXPECT_EQ(owners, (QStringList{"PERFSTAT", "TEASHOP"}));
}

TEST_F(Dictionary, PlainUserSeesOwnAndGrantedObjectsOnly)
{
    QStringList visible =
        column(*reader, "SELECT OWNER, OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = 'TEASHOP' ORDER BY 2", 1);
    // TEA_TAX is granted to PUBLIC.
    EXPECT_EQ(visible, (QStringList{"TEA_CATEGORY", "TEA_PRODUCT", "TEA_PRODUCT_V", "TEA_SALES_SUMMARY_V",
                                    "TEA_SHOP", "TEA_TAX"}));
    EXPECT_EQ(column(*reader, "SELECT OBJECT_NAME FROM USER_OBJECTS ORDER BY 1", 0),
              (QStringList{"TEA_PRODUCT", "TEA_PRODUCT_V", "TEA_SHOP"}));
    EXPECT_EQ(
        rows(*reader, "SELECT COUNT(*) FROM ALL_TABLES WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'TEA_ORDER'"),
        QStringList{"0"});
    EXPECT_EQ(
        rows(*admin, "SELECT COUNT(*) FROM ALL_TABLES WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'TEA_ORDER'"),
        QStringList{"1"});
    // Grants as the grant dialogs read them.
    EXPECT_EQ(rows(*owner, "SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM ALL_TAB_PRIVS WHERE TABLE_NAME = "
                           "'TEA_PRODUCT' ORDER BY 1"),
              (QStringList{"QSADMIN|SELECT|YES", "TEASHOP_READER|SELECT|NO"}));
    EXPECT_EQ(rows(*admin, "SELECT GRANTEE, OWNER, GRANTOR, PRIVILEGE FROM DBA_TAB_PRIVS WHERE TABLE_NAME = "
                           "'TEA_CATEGORY' ORDER BY 1"),
              (QStringList{"PUBLIC|TEASHOP|TEASHOP|SELECT", "TEASHOP_READER|TEASHOP|TEASHOP|SELECT"}));
}

TEST_F(Dictionary, RecycleBinHoldsTheDroppedTableAndItsIndex)
{
    // The table and both its indexes (the named one and the generated key index).
    const QStringList bin =
        rows(*admin, "SELECT OWNER, ORIGINAL_NAME, TYPE, OPERATION, CAN_UNDROP FROM DBA_RECYCLEBIN "
                     "ORDER BY TYPE, ORIGINAL_NAME");
    ASSERT_EQ(bin.size(), 3);
    EXPECT_TRUE(bin[0].startsWith("TEASHOP|SYS_C")) << bin[0].toStdString();
    EXPECT_EQ(bin.mid(1), (QStringList{"TEASHOP|TEA_OLD_PROMO_TITLE_IX|INDEX|DROP|NO",
                                       "TEASHOP|TEA_OLD_PROMO|TABLE|DROP|YES"}));
    // The table keeps its object id under a BIN$ name; PURGE_OBJECT is that id.
    const QStringList table =
        rows(*owner, "SELECT OBJECT_NAME, PURGE_OBJECT FROM USER_RECYCLEBIN WHERE TYPE = 'TABLE'");
    ASSERT_EQ(table.size(), 1);
    const QString binName = table.first().section('|', 0, 0);
    EXPECT_TRUE(QRegularExpression("^BIN\\$[A-Za-z0-9+/]{22}==\\$0$").match(binName).hasMatch())
        << binName.toStdString();
    EXPECT_EQ(rows(*owner,
                   QStringLiteral("SELECT OBJECT_ID, OBJECT_TYPE FROM USER_OBJECTS WHERE OBJECT_NAME = '%1'")
                       .arg(binName)),
              QStringList{table.first().section('|', 1, 1) + "|TABLE"});
    EXPECT_EQ(
        rows(*owner, QStringLiteral("SELECT DROPPED FROM USER_TABLES WHERE TABLE_NAME = '%1'").arg(binName)),
        QStringList{"YES"});
    // Before 10.0 the views do not exist.
    setVersion("9.2.0.8.0");
    EXPECT_EQ(error(*owner, "SELECT COUNT(*) FROM USER_RECYCLEBIN"),
              "ORA-00942: table or view does not exist");
    EXPECT_TRUE(error(*owner, "SELECT DROPPED FROM USER_TABLES").startsWith("ORA-00904"));
}

TEST_F(Dictionary, SessionNlsParametersFollowAlterSession)
{
    struct Case
    {
        const char* sql;
        QStringList rows;
    };
    const Case cases[] = {
        {"SELECT VALUE FROM NLS_SESSION_PARAMETERS WHERE PARAMETER = 'NLS_DATE_FORMAT'", {"RR-MM-DD"}},
        {"SELECT VALUE FROM NLS_SESSION_PARAMETERS WHERE PARAMETER = 'NLS_LENGTH_SEMANTICS'", {"BYTE"}},
        // The character sets belong to the database, not the session.
        {"SELECT COUNT(*) FROM NLS_SESSION_PARAMETERS WHERE PARAMETER LIKE '%CHARACTERSET'", {"0"}},
        {"SELECT COUNT(*) FROM V$NLS_PARAMETERS WHERE PARAMETER LIKE '%CHARACTERSET'", {"2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(*reader, QString::fromLatin1(c.sql)), c.rows) << c.sql;

    const QString semantics = QStringLiteral(
        "SELECT PARAMETER, VALUE FROM V$NLS_PARAMETERS WHERE  PARAMETER = 'NLS_LENGTH_SEMANTICS'");
    EXPECT_EQ(rows(*reader, semantics), QStringList{"NLS_LENGTH_SEMANTICS|BYTE"});
    exec(*reader, "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD HH24:MI:SS'");
    exec(*reader, "ALTER SESSION SET NLS_LENGTH_SEMANTICS = CHAR");
    EXPECT_EQ(rows(*reader, "SELECT PARAMETER, VALUE FROM NLS_SESSION_PARAMETERS "
                            "WHERE PARAMETER IN ('NLS_DATE_FORMAT', 'NLS_LENGTH_SEMANTICS') ORDER BY 1"),
              (QStringList{"NLS_DATE_FORMAT|YYYY-MM-DD HH24:MI:SS", "NLS_LENGTH_SEMANTICS|CHAR"}));
    // The same text asked again follows the change (it is not answered from before).
    EXPECT_EQ(rows(*reader, semantics), QStringList{"NLS_LENGTH_SEMANTICS|CHAR"});
    EXPECT_EQ(rows(*reader, "SELECT TO_CHAR(TO_DATE('2026-12-14 10:30:15')) FROM DUAL"),
              QStringList{"2026-12-14 10:30:15"});
    // Another session keeps its own settings.
    EXPECT_EQ(rows(*admin, "SELECT VALUE FROM NLS_SESSION_PARAMETERS WHERE PARAMETER = 'NLS_DATE_FORMAT'"),
              QStringList{"RR-MM-DD"});
}

TEST_F(Dictionary, FragmentationOfEveryIndexKind)
{
    // The object list's fragmentation column: one ANALYZE and one query per index, as a DBA,
    // over the seed's plain, bitmap, reverse, function-based, key, IOT, cluster and local
    // indexes alike.
    const QStringList indexes = rows(*admin, "SELECT OWNER, INDEX_NAME, STATUS, INDEX_TYPE FROM DBA_INDEXES "
                                             "WHERE OWNER = 'TEASHOP' ORDER BY INDEX_NAME");
    ASSERT_GT(indexes.size(), 10);
    for (const QString& index : indexes) {
        const QString owner = index.section('|', 0, 0), name = index.section('|', 1, 1);
        const QString analyze =
            QStringLiteral("ANALYZE INDEX \"%1\".\"%2\" VALIDATE STRUCTURE").arg(owner, name);
        if (index.section('|', 2, 2) == "UNUSABLE") {
            EXPECT_TRUE(error(*admin, analyze).startsWith("ORA-01502")) << name.toStdString();
            continue;
        }
        EXPECT_EQ(error(*admin, analyze), "") << index.toStdString();
        TqzQuery query;
        query.setConnection(admin.get());
        query.setSQL(
            "SELECT  A.DEL_LF_ROWS, A.LF_ROWS FROM INDEX_STATS a, ALL_INDEXES b WHERE B.INDEX_NAME = "
            "A.NAME AND B.OWNER = :OWNER AND B.INDEX_NAME = :NAME");
        query.paramByName("OWNER").setAsString(owner);
        query.paramByName("NAME").setAsString(name);
        query.open();
        EXPECT_FALSE(query.eof()) << index.toStdString();
    }
    // A function-based key counts the rows whose expression is not NULL; a cluster index
    // each cluster key once.
    exec(*owner, "ANALYZE INDEX TEA_PRODUCT_UPPER_NAME_IX VALIDATE STRUCTURE");
    EXPECT_EQ(rows(*owner, "SELECT LF_ROWS FROM INDEX_STATS"),
              rows(*owner, "SELECT COUNT(*) FROM TEA_PRODUCT WHERE UPPER(NAME) IS NOT NULL"));
    exec(*owner, "CREATE CLUSTER FRAG_CLU (CODE CHAR(4))");
    exec(*owner, "CREATE INDEX FRAG_CLU_IX ON CLUSTER FRAG_CLU");
    exec(*owner, "CREATE TABLE FRAG_A (CODE CHAR(4), N NUMBER) CLUSTER FRAG_CLU (CODE)");
    exec(*owner, "CREATE TABLE FRAG_B (SHOP CHAR(4)) CLUSTER FRAG_CLU (SHOP)");
    exec(*owner, "INSERT INTO FRAG_A VALUES ('S001', 1)");
    exec(*owner, "INSERT INTO FRAG_A VALUES ('S001', 2)");
    exec(*owner, "INSERT INTO FRAG_B VALUES ('S002')");
    exec(*owner, "COMMIT");
    exec(*owner, "ANALYZE INDEX FRAG_CLU_IX VALIDATE STRUCTURE");
    EXPECT_EQ(rows(*owner, "SELECT NAME, LF_ROWS, DEL_LF_ROWS FROM INDEX_STATS"),
              QStringList{"FRAG_CLU_IX|2|0"});
}
