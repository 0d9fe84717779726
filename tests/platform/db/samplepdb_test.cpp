// Pluggable databases on the sample database: the container knob, CREATE / ALTER / DROP
// PLUGGABLE DATABASE through V$PDBS, DBA_PDBS and V$CONTAINERS, and ALTER SESSION SET
// CONTAINER, at 12.1 and 19.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class Pdbs : public SampleFixture
{
protected:
    // A DBA's connection to a database of the given knobs.
    std::unique_ptr<TqzConnection> dba(const char* container, const char* version = "19.0.0.0.0")
    {
        sample::Knobs knobs = database->knobs();
        knobs.container = QString::fromLatin1(container);
        knobs.version = QString::fromLatin1(version);
        database->setKnobs(knobs);
        return connect(QStringLiteral("ADMIN"));
    }
    QString pdb(TqzConnection& c, const QString& name)
    {
        return rows(c, QStringLiteral(
                           "SELECT P.OPEN_MODE, P.RESTRICTED, D.STATUS FROM V$PDBS P, DBA_PDBS D WHERE "
                           "P.DBID = D.DBID AND P.CON_UID = D.CON_UID AND P.NAME = '%1'")
                           .arg(name))
            .value(0);
    }
};

} // namespace

TEST_F(Pdbs, PdbDdlRoundTripsThroughTheViews)
{
    for (const char* version : {"12.1.0.2.0", "19.0.0.0.0"}) {
        SCOPED_TRACE(version);
        std::unique_ptr<TqzConnection> root = dba("root", version);
        const QString name = QStringLiteral("QS_%1").arg(QString::fromLatin1(version).left(2));
        exec(*root, QStringLiteral("CREATE PLUGGABLE DATABASE %1 ADMIN USER PDBADMIN IDENTIFIED BY \"pw\" "
                                   "ROLES = (DBA) DEFAULT TABLESPACE USERS DATAFILE SIZE 100M "
                                   "STORAGE (MAXSIZE UNLIMITED) FILE_NAME_CONVERT = ('/pdbseed/', '/%1/')")
                        .arg(name));
        EXPECT_EQ(pdb(*root, name), "MOUNTED|<null>|NEW");
        exec(*root, QStringLiteral("ALTER PLUGGABLE DATABASE %1 OPEN READ ONLY ").arg(name));
        EXPECT_EQ(pdb(*root, name), "READ ONLY|NO|NEW");
        exec(*root, QStringLiteral("ALTER PLUGGABLE DATABASE %1 CLOSE IMMEDIATE").arg(name));
        EXPECT_EQ(pdb(*root, name), "MOUNTED|<null>|NEW");
        exec(*root, QStringLiteral("ALTER PLUGGABLE DATABASE %1 OPEN READ WRITE RESTRICTED").arg(name));
        EXPECT_EQ(pdb(*root, name), "READ WRITE|YES|NORMAL");
        exec(*root, QStringLiteral("ALTER PLUGGABLE DATABASE %1 OPEN FORCE").arg(name));
        EXPECT_EQ(pdb(*root, name), "READ WRITE|NO|NORMAL");
        exec(*root, QStringLiteral("ALTER PLUGGABLE DATABASE %1 CLOSE").arg(name));
        exec(*root, QStringLiteral("ALTER PLUGGABLE DATABASE %1 UNPLUG INTO '/tmp/%1.xml'").arg(name));
        EXPECT_EQ(pdb(*root, name), "MOUNTED|<null>|UNPLUGGED");
        // The container window's list, with the columns of the version.
        const QString list =
            QLatin1String(version).startsWith(QLatin1String("19"))
                ? "SELECT VP.NAME, VP.OPEN_MODE, DP.LOGGING, DP.FORCE_LOGGING, DP.IS_PROXY_PDB, "
                  "VP.BLOCK_SIZE FROM V$PDBS VP , DBA_PDBS DP WHERE VP.DBID = DP.DBID AND "
                  "VP.CON_UID = DP.CON_UID ORDER BY VP.CON_ID"
                : "SELECT VP.NAME, VP.OPEN_MODE, DP.LOGGING, VP.SNAPSHOT_PARENT_CON_ID FROM V$PDBS "
                  "VP , DBA_PDBS DP WHERE VP.DBID = DP.DBID AND VP.CON_UID = DP.CON_UID ORDER BY "
                  "VP.CON_ID";
        const QStringList listed = rows(*root, list);
        ASSERT_EQ(listed.size(), 4);
        EXPECT_TRUE(listed[0].startsWith("PDB$SEED|READ ONLY|LOGGING"));
        EXPECT_TRUE(listed[3].startsWith(name + "|MOUNTED|LOGGING"));
        exec(*root, QStringLiteral("DROP PLUGGABLE DATABASE %1 KEEP DATAFILES").arg(name));
        EXPECT_EQ(rows(*root, "SELECT NAME FROM V$PDBS ORDER BY CON_ID"),
                  QStringList({"PDB$SEED", "QSPDB1", "QSPDB2"}));
        // The seed's own PDBs come and go the same way.
        exec(*root, "DROP PLUGGABLE DATABASE QSPDB2 INCLUDING DATAFILES");
        EXPECT_EQ(rows(*root, "SELECT COUNT(*) FROM CDB_PDBS"), QStringList{"2"});
        exec(*root, "CREATE PLUGGABLE DATABASE QSPDB2 FROM PDB$SEED");
        EXPECT_EQ(pdb(*root, "QSPDB2"), "MOUNTED|<null>|NEW");
    }
}

TEST_F(Pdbs, ClonesFollowTheVersionAndLinksFail)
{
    std::unique_ptr<TqzConnection> root = dba("root", "12.1.0.2.0");
    EXPECT_TRUE(error(*root, "CREATE PLUGGABLE DATABASE QSCLONE FROM QSPDB1").startsWith("ORA-65081"));
    exec(*root, "CREATE PLUGGABLE DATABASE QSCLONE FROM PDB$SEED SNAPSHOT COPY");
    EXPECT_EQ(rows(*root, "SELECT SNAPSHOT_PARENT_CON_ID FROM V$PDBS WHERE NAME = 'QSCLONE'"),
              QStringList{"2"});
    exec(*root, "DROP PLUGGABLE DATABASE QSCLONE");
    root = dba("root");
    // From 12.2 a PDB open read write is cloned hot.
    exec(*root, "CREATE PLUGGABLE DATABASE \"qs clone\" FROM QSPDB1");
    EXPECT_EQ(pdb(*root, "qs clone"), "MOUNTED|<null>|NEW");
    exec(*root, "DROP PLUGGABLE DATABASE \"qs clone\"");
    EXPECT_EQ(error(*root, "CREATE PLUGGABLE DATABASE QSREMOTE FROM SRC@NO_SUCH_LINK"),
              "ORA-02019: connection description for remote database not found");
    exec(*root, "CREATE DATABASE LINK QS_REMOTE CONNECT TO A IDENTIFIED BY b USING 'x'");
    EXPECT_TRUE(error(*root, "CREATE PLUGGABLE DATABASE QSPROXY AS PROXY FROM SRC@QS_REMOTE")
                    .startsWith("ORA-12154"));
    // ALL passes over the PDBs already open or already closed.
    exec(*root, "ALTER PLUGGABLE DATABASE ALL OPEN");
    EXPECT_EQ(rows(*root, "SELECT NAME, OPEN_MODE FROM V$PDBS WHERE NAME LIKE 'QSPDB%' ORDER BY 1"),
              QStringList({"QSPDB1|READ WRITE", "QSPDB2|READ WRITE"}));
    exec(*root, "ALTER PLUGGABLE DATABASE ALL EXCEPT QSPDB1 CLOSE IMMEDIATE");
    exec(*root, "ALTER PLUGGABLE DATABASE ALL EXCEPT QSPDB1 CLOSE");
    EXPECT_EQ(rows(*root, "SELECT NAME, OPEN_MODE FROM V$PDBS WHERE NAME LIKE 'QSPDB%' ORDER BY 1"),
              QStringList({"QSPDB1|READ WRITE", "QSPDB2|MOUNTED"}));
}

TEST_F(Pdbs, Refusals)
{
    struct Case
    {
        const char* container;
        const char* sql;
        const char* error;
    };
    const Case cases[] = {
        {"none", "CREATE PLUGGABLE DATABASE P1 ADMIN USER A IDENTIFIED BY B", "ORA-65090"},
        {"none", "ALTER PLUGGABLE DATABASE QSPDB1 CLOSE", "ORA-65090"},
        {"none", "ALTER SESSION SET CONTAINER = QSPDB1", "ORA-65090"},
        {"pdb", "CREATE PLUGGABLE DATABASE P1 ADMIN USER A IDENTIFIED BY B", "ORA-65040"},
        {"pdb", "DROP PLUGGABLE DATABASE QSPDB1", "ORA-65040"},
        {"pdb", "ALTER PLUGGABLE DATABASE QSPDB2 OPEN",
         "ORA-65011: Pluggable database QSPDB2 does not exist."},
        {"root", "CREATE PLUGGABLE DATABASE QSPDB1 ADMIN USER A IDENTIFIED BY B",
         "ORA-65012: Pluggable database QSPDB1 already exists."},
        {"root", "CREATE PLUGGABLE DATABASE P1", "ORA-00905"},
        {"root", "ALTER PLUGGABLE DATABASE QSPDB1 OPEN", "ORA-65019: pluggable database QSPDB1 already open"},
        {"root", "ALTER PLUGGABLE DATABASE QSPDB2 CLOSE",
         "ORA-65020: pluggable database QSPDB2 already closed"},
        {"root", "DROP PLUGGABLE DATABASE QSPDB1", "ORA-65025"},
        {"root", "ALTER PLUGGABLE DATABASE QSPDB1 UNPLUG INTO '/tmp/x.xml'", "ORA-65025"},
        {"root", "ALTER PLUGGABLE DATABASE PDB$SEED CLOSE", "ORA-65017"},
        {"root", "DROP PLUGGABLE DATABASE NO_SUCH_PDB",
         "ORA-65011: Pluggable database NO_SUCH_PDB does not exist."},
        {"root", "CREATE PLUGGABLE DATABASE P1 FROM QSPDB2", "ORA-65081"},
        {"root", "ALTER SESSION SET CONTAINER = NO_SUCH_PDB", "ORA-65011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.container) + ": " + c.sql);
        std::unique_ptr<TqzConnection> session = dba(c.container);
        const QString e = error(*session, QString::fromLatin1(c.sql));
        EXPECT_TRUE(e.startsWith(QLatin1String(c.error))) << e.toStdString();
    }
    std::unique_ptr<TqzConnection> alone = dba("none");
    EXPECT_EQ(rows(*alone, "SELECT CON_ID, NAME FROM V$CONTAINERS"), QStringList{"0|QSDEMO"});
    EXPECT_EQ(rows(*alone, "SELECT COUNT(*) FROM V$PDBS"), QStringList{"0"});
    dba("root");
    std::unique_ptr<TqzConnection> plain = connect(QStringLiteral("SCOTT"));
    EXPECT_EQ(error(*plain, "ALTER PLUGGABLE DATABASE QSPDB2 OPEN"), "ORA-01031: insufficient privileges");
    EXPECT_TRUE(error(*plain, "SELECT COUNT(*) FROM V$PDBS").startsWith("ORA-00942"));
}

TEST_F(Pdbs, SessionsMoveBetweenContainers)
{
    std::unique_ptr<TqzConnection> root = dba("root");
    std::unique_ptr<TqzConnection> other = connect(QStringLiteral("ADMIN"));
    const QString sid = rows(*root, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0);
    const QString where =
        "SELECT SYS_CONTEXT('USERENV', 'CON_NAME'), SYS_CONTEXT('USERENV', 'CON_ID') FROM DUAL";
    EXPECT_EQ(rows(*root, where), QStringList{"CDB$ROOT|1"});
    EXPECT_EQ(rows(*root, "SELECT NAME FROM V$CONTAINERS ORDER BY CON_ID"),
              QStringList({"CDB$ROOT", "PDB$SEED", "QSPDB1", "QSPDB2"}));

    exec(*root, "ALTER SESSION SET CONTAINER = QSPDB1");
    EXPECT_EQ(rows(*root, where), QStringList{"QSPDB1|3"});
    EXPECT_EQ(rows(*root, "SELECT NAME FROM V$PDBS"), QStringList{"QSPDB1"});
    EXPECT_EQ(rows(*root, "SELECT NAME FROM V$CONTAINERS"), QStringList{"QSPDB1"});
    EXPECT_EQ(rows(*other, "SELECT CON_ID FROM V$SESSION WHERE SID = " + sid), QStringList{"3"});
    // Inside the PDB its own logging settings change without naming it.
    exec(*root, "ALTER PLUGGABLE DATABASE NOLOGGING");
    exec(*root, "ALTER PLUGGABLE DATABASE QSPDB1 ENABLE FORCE LOGGING");
    EXPECT_EQ(rows(*other,
                   "SELECT LOGGING, FORCE_LOGGING, FORCE_NOLOGGING FROM DBA_PDBS WHERE PDB_NAME = 'QSPDB1'"),
              QStringList{"NOLOGGING|YES|NO"});
    EXPECT_TRUE(
        error(*root, "ALTER PLUGGABLE DATABASE QSPDB1 ENABLE FORCE NOLOGGING").startsWith("ORA-12916"));

    exec(*root, "ALTER SESSION SET CONTAINER = CDB$ROOT");
    EXPECT_EQ(rows(*root, where), QStringList{"CDB$ROOT|1"});
    EXPECT_EQ(rows(*root, "SELECT COUNT(*) FROM V$PDBS"), QStringList{"3"});
}

TEST_F(Pdbs, TheRootListsTheFilesOfEveryPdbBesideItsOwn)
{
    const QString files =
        "SELECT P.NAME, VDF.NAME, VDH.TABLESPACE_NAME FROM V$DATAFILE_HEADER VDH INNER JOIN V$DATAFILE VDF "
        "ON "
        "VDH.CON_ID = VDF.CON_ID AND VDH.FILE# = VDF.FILE# LEFT JOIN V$PDBS P ON VDH.CON_ID = P.CON_ID "
        "WHERE NVL(P.NAME, '') = '%1' ORDER BY VDF.FILE#";
    const QString temps =
        "SELECT P.NAME, VTS.NAME FROM V$TEMPFILE VTF LEFT JOIN V$PDBS P ON VTF.CON_ID = P.CON_ID "
        "INNER JOIN V$TABLESPACE VTS ON VTF.CON_ID = VTS.CON_ID AND VTF.TS# = VTS.TS# WHERE "
        "NVL(P.NAME, '') IS NOT NULL ORDER BY P.CON_ID";
    std::unique_ptr<TqzConnection> root = dba("root");
    EXPECT_EQ(rows(*root, files.arg("PDB$SEED")),
              QStringList({"PDB$SEED|/u01/oradata/QSCDB/pdbseed/system01.dbf|SYSTEM",
                           "PDB$SEED|/u01/oradata/QSCDB/pdbseed/sysaux01.dbf|SYSAUX",
                           "PDB$SEED|/u01/oradata/QSCDB/pdbseed/undotbs01.dbf|UNDOTBS1"}));
    EXPECT_EQ(rows(*root, files.arg("QSPDB2")).size(), 4);
    EXPECT_EQ(rows(*root, temps), QStringList({"PDB$SEED|TEMP", "QSPDB1|TEMP", "QSPDB2|TEMP"}));
    // The root's own files belong to no PDB; they stay as they were.
    EXPECT_EQ(rows(*root, "SELECT COUNT(*) FROM V$DATAFILE WHERE CON_ID = 1"),
              rows(*root, "SELECT COUNT(*) FROM DBA_DATA_FILES"));
    // A new PDB brings its files, a dropped one takes them along.
    exec(*root, "CREATE PLUGGABLE DATABASE \"qs new\" ADMIN USER A IDENTIFIED BY \"b\"");
    EXPECT_EQ(rows(*root, files.arg("qs new")).value(0),
              "qs new|/u01/oradata/QSCDB/qs new/system01.dbf|SYSTEM");
    exec(*root, "DROP PLUGGABLE DATABASE \"qs new\" INCLUDING DATAFILES");
    EXPECT_TRUE(rows(*root, files.arg("qs new")).isEmpty());
    // Inside a PDB, and outside a container database, no PDB files are listed.
    for (const char* container : {"pdb", "none"}) {
        std::unique_ptr<TqzConnection> session = dba(container);
        EXPECT_EQ(rows(*session, "SELECT COUNT(*) FROM V$DATAFILE WHERE FILE# > 100"), QStringList{"0"})
            << container;
    }
}
