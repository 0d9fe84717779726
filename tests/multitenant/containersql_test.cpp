// The container database window's text: the list queries by version, the sizes in GB and the
// statements of its actions, with names Oracle holds only in quotes.

#include "multitenant/containersql.h"

#include "support/hostilenames.h"

#include <gtest/gtest.h>

TEST(ContainerSql, TheListOfAllPdbsTakesTheColumnsOfTheVersion)
{
    // These columns are asked for in every version. The lists are compared as whole strings, so
    // the order of the columns and the blanks around the commas count too.
    const QString head = "SELECT VP.CON_ID , VP.DBID , VP.CON_UID , VP.GUID , VP.NAME , VP.OPEN_MODE , "
                         "VP.RESTRICTED , VP.OPEN_TIME , VP.CREATE_SCN , VP.TOTAL_SIZE , DP.LOGGING";
    const QString tail = " FROM V$PDBS VP , DBA_PDBS DP WHERE VP.DBID = DP.DBID AND VP.CON_UID = DP.CON_UID "
                         "ORDER BY VP.CON_ID";
    const QString v12102 = " , VP.BLOCK_SIZE , VP.RECOVERY_STATUS , VP.SNAPSHOT_PARENT_CON_ID";
    const QString v12201 =
        " , DP.FORCE_LOGGING , DP.FORCE_NOLOGGING , DP.APPLICATION_ROOT , DP.APPLICATION_PDB , "
        "DP.APPLICATION_SEED , DP.IS_PROXY_PDB";
    // The first extra group starts exactly at 12010002. The second is still absent at 12020000 and
    // present at 19000000, where it follows the first.
    EXPECT_EQ(PdbListSQL(12010001), head + tail);
    EXPECT_EQ(PdbListSQL(12010002), head + v12102 + tail);
    EXPECT_EQ(PdbListSQL(12020000), head + v12102 + tail);
    EXPECT_EQ(PdbListSQL(19000000), head + v12102 + v12201 + tail);
    // The query for one database reads V$PDBS alone, without the join to DBA_PDBS, and takes the
    // name as a bind variable.
    EXPECT_EQ(PdbInfoSQL(12010001),
              "SELECT CON_ID , DBID , CON_UID , GUID , NAME , OPEN_MODE , RESTRICTED , "
              "OPEN_TIME , CREATE_SCN , TOTAL_SIZE FROM V$PDBS WHERE 0 = 0 AND NAME = :DB_NAME");
    EXPECT_TRUE(PdbInfoSQL(12010002).contains(
        "TOTAL_SIZE , BLOCK_SIZE , RECOVERY_STATUS , SNAPSHOT_PARENT_CON_ID FROM"));
}

TEST(ContainerSql, TheDataFileQueryTakesEveryPdbOrTheOneNamed)
{
    // The query is a UNION ALL of two halves, and each needs its own condition on the name. Oracle
    // treats '' as NULL, so the NVL form with IS NOT NULL keeps the rows that have a name. The
    // ORDER BY stands once at the end and sorts both halves together.
    const QString all = PdbDataFileSQL(true);
    EXPECT_EQ(all.count("NVL( PDB1.NAME , '' ) IS NOT NULL"), 1);
    EXPECT_EQ(all.count("NVL( PDB2.NAME , '' ) IS NOT NULL"), 1);
    EXPECT_FALSE(all.contains(":DB_NAME"));
    const QString one = PdbDataFileSQL(false);
    EXPECT_TRUE(one.contains("NVL( PDB1.NAME , '' ) = :DB_NAME UNION ALL"));
    EXPECT_TRUE(one.endsWith("NVL( PDB2.NAME , '' ) = :DB_NAME ORDER BY CON_ID , \"F_FILE_NO\""));
}

TEST(ContainerSql, SizesAreExactGigabytesWithTwoDecimals)
{
    struct Case
    {
        const char* Bytes;
        const char* Shown;
    };
    // Half a hundredth of a GB is 5368709.12 bytes, which is why the result changes between
    // 5368709 and 5368710. The last case is the largest signed 64-bit number; multiplying it by
    // 100 before dividing would overflow 64 bits. An empty size is shown like 0.
    const Case cases[] = {
        {"", "0.00 GB"},
        {"0", "0.00 GB"},
        {"1073741824", "1.00 GB"},
        {"1610612736", "1.50 GB"},
        // Half a hundredth lies between these two: one byte less rounds down, one more up.
        {"5368709", "0.00 GB"},
        {"5368710", "0.01 GB"},
        {"1099511627776", "1024.00 GB"},
        {"9223372036854775807", "8589934592.00 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PdbSizeText(QString::fromLatin1(c.Bytes)), QString::fromLatin1(c.Shown)) << c.Bytes;
    // The test for zero takes the shown text, not the bytes, so a size of 5368709 bytes, shown as
    // 0.00 GB, counts as zero.
    EXPECT_TRUE(PdbSizeIsZero("0.00 GB"));
    EXPECT_FALSE(PdbSizeIsZero("0.01 GB"));
    // Each byte gives two upper-case digits, and the leading zero of 0a is kept.
    EXPECT_EQ(PdbGuidText(QByteArray::fromHex("0a1bff00")), "0A1BFF00");
}

TEST(ContainerSql, ImagesFollowTheOpenModeExactly)
{
    // The comparison is case-sensitive, and a mode that matches none of the known ones gets the
    // closed image, as "read write" does.
    EXPECT_EQ(PdbImage("READ WRITE"), ciPdbOpen);
    EXPECT_EQ(PdbImage("READ ONLY"), ciPdbOpen);
    EXPECT_EQ(PdbImage("MIGRATE"), ciPdbMigrate);
    EXPECT_EQ(PdbImage("MOUNTED"), ciPdbClosed);
    EXPECT_EQ(PdbImage("read write"), ciPdbClosed);
}

TEST(ContainerSql, StatementsOfTheActions)
{
    // The blank after the mode is there even when nothing follows, and FORCE brings a blank of its
    // own, hence two before it. The strings are compared exactly, so these blanks matter.
    EXPECT_EQ(PdbOpenSQL("QSPDB2", "READ WRITE", false, false),
              "ALTER PLUGGABLE DATABASE QSPDB2 OPEN READ WRITE ");
    EXPECT_EQ(PdbOpenSQL("QSPDB2", "READ ONLY", true, false),
              "ALTER PLUGGABLE DATABASE QSPDB2 OPEN READ ONLY RESTRICTED");
    EXPECT_EQ(PdbOpenSQL("QSPDB2", "READ WRITE", false, true),
              "ALTER PLUGGABLE DATABASE QSPDB2 OPEN READ WRITE  FORCE");
    EXPECT_EQ(PdbCloseSQL("QSPDB1", false), "ALTER PLUGGABLE DATABASE QSPDB1 CLOSE");
    EXPECT_EQ(PdbCloseSQL("QSPDB1", true), "ALTER PLUGGABLE DATABASE QSPDB1 CLOSE IMMEDIATE");
    EXPECT_EQ(PdbDropSQL("QSPDB2", false), "DROP PLUGGABLE DATABASE QSPDB2 KEEP DATAFILES");
    EXPECT_EQ(PdbDropSQL("QSPDB2", true), "DROP PLUGGABLE DATABASE QSPDB2 INCLUDING DATAFILES");
    // A single quote in the file name is doubled, as it stands inside a string literal.
    EXPECT_EQ(PdbUnplugSQL("QSPDB2", "/tmp/it's.xml", false),
              QStringList{"ALTER PLUGGABLE DATABASE QSPDB2 UNPLUG INTO '/tmp/it''s.xml'"});
    // With the last argument true a DROP follows. It must come second, and it keeps the data
    // files, because the XML file only describes them and they are needed to plug the database in
    // again.
    EXPECT_EQ(PdbUnplugSQL("QSPDB2", "UNPLUG_QSPDB2.xml", true),
              QStringList({"ALTER PLUGGABLE DATABASE QSPDB2 UNPLUG INTO 'UNPLUG_QSPDB2.xml'",
                           "DROP PLUGGABLE DATABASE QSPDB2 KEEP DATAFILES"}));
}

TEST(ContainerSql, HostileNamesAreQuotedInEveryStatement)
{
    for (const HostileName& h : kHostileNames) {
        // The functions get the raw name and must do the quoting themselves; q is the form
        // expected in the statement.
        const QString q = h.quoted();
        EXPECT_EQ(PdbOpenSQL(h.name(), "READ ONLY", false, false),
                  "ALTER PLUGGABLE DATABASE " + q + " OPEN READ ONLY ")
            << h.Name;
        EXPECT_EQ(PdbCloseSQL(h.name(), true), "ALTER PLUGGABLE DATABASE " + q + " CLOSE IMMEDIATE")
            << h.Name;
        EXPECT_EQ(PdbDropSQL(h.name(), true), "DROP PLUGGABLE DATABASE " + q + " INCLUDING DATAFILES")
            << h.Name;
        const QStringList unplug = PdbUnplugSQL(h.name(), "UNPLUG_" + h.name() + ".xml", true);
        // Both entries are indexed below, so a wrong size must end the test here.
        ASSERT_EQ(unplug.size(), 2);
        // The comparison ends at the opening quote of the file name, which is built from the raw
        // name and may itself be changed by quoting.
        EXPECT_TRUE(unplug[0].startsWith("ALTER PLUGGABLE DATABASE " + q + " UNPLUG INTO '")) << h.Name;
        EXPECT_EQ(unplug[1], "DROP PLUGGABLE DATABASE " + q + " KEEP DATAFILES") << h.Name;
    }
}
