// A managed instance's directory files through RDSADMIN.RDS_FILE_UTIL: LISTDIR and
// READ_TEXT_FILE with the rds knob, the directory's name as a string gives it, the reader's
// privilege, and the errors without the knob, the directory or the file.

#include "sampletestenv.h"

#include "platform/db/sample/instance/samplerdsfiles.h"

using namespace dbtest;

namespace {

class RdsFiles : public SeedUsersFixture
{
protected:
    void UseRds(bool on)
    {
        sample::Knobs knobs = database->knobs();
        knobs.rds = on;
        database->setKnobs(knobs);
    }
};

} // namespace

TEST_F(RdsFiles, ListdirAndReadTextFileShowTheDirectorysPretendFiles)
{
    UseRds(true);
    // The seed's export left its dump's log and SQL file in DATA_PUMP_DIR.
    EXPECT_EQ(rows(*admin,
                   "SELECT FILENAME, TYPE FROM TABLE(RDSADMIN.RDS_FILE_UTIL.LISTDIR('DATA_PUMP_DIR')) "
                   "ORDER BY FILENAME"),
              QStringList({"EXPDPDAT.LOG|file", "EXPDPDAT.SQL|file"}));
    sample::PutRdsFile(
        database, QStringLiteral("DATA_PUMP_DIR"), QStringLiteral("HR.SQL"),
        QStringLiteral("-- CONNECT QSADMIN\r\nCREATE TABLE \"HR\".\"JOBS\" \r\n   (\t\"ID\" NUMBER)\r\n"));
    EXPECT_EQ(rows(*admin,
                   "SELECT FILENAME, FILESIZE FROM TABLE(RDSADMIN.RDS_FILE_UTIL.LISTDIR('data_pump_dir')) "
                   "WHERE  TYPE = 'file' AND FILENAME = 'HR.SQL'"),
              QStringList{"HR.SQL|66"});
    // The lines in file order, without their line ends.
    EXPECT_EQ(rows(*admin,
                   "SELECT TEXT FROM TABLE(RDSADMIN.RDS_FILE_UTIL.READ_TEXT_FILE('DATA_PUMP_DIR','HR.SQL'))"),
              QStringList({"-- CONNECT QSADMIN", "CREATE TABLE \"HR\".\"JOBS\" ", "   (\t\"ID\" NUMBER)"}));
}

TEST_F(RdsFiles, ADirectoryNameInQuotesIsTakenAsItIs)
{
    UseRds(true);
    exec(*admin, "CREATE DIRECTORY \"my it's dir\" AS '/rdsdbdata/userdirs/01'");
    sample::PutRdsFile(database, QStringLiteral("my it's dir"), QStringLiteral("A.SQL"),
                       QStringLiteral("one\n"));
    EXPECT_EQ(
        rows(*admin,
             "SELECT TEXT FROM TABLE(RDSADMIN.RDS_FILE_UTIL.READ_TEXT_FILE('\"my it''s dir\"', 'A.SQL'))"),
        QStringList{"one"});
    // Unquoted, the name is taken in upper case: another directory.
    EXPECT_TRUE(
        error(*admin,
              "SELECT TEXT FROM TABLE(RDSADMIN.RDS_FILE_UTIL.READ_TEXT_FILE('my it''s dir', 'A.SQL'))")
            .contains("ORA-29280"));
}

TEST_F(RdsFiles, TheReaderNeedsTheDirectoryTheFileAndTheKnob)
{
    UseRds(true);
    // TEASHOP holds READ on DATA_PUMP_DIR, TEAREAD does not.
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM TABLE(RDSADMIN.RDS_FILE_UTIL.LISTDIR('DATA_PUMP_DIR'))"),
              QStringList{"2"});
    EXPECT_TRUE(error(*reader, "SELECT FILENAME FROM TABLE(RDSADMIN.RDS_FILE_UTIL.LISTDIR('DATA_PUMP_DIR'))")
                    .contains("ORA-29280"));
    EXPECT_TRUE(error(*admin, "SELECT FILENAME FROM TABLE(RDSADMIN.RDS_FILE_UTIL.LISTDIR('NO_SUCH_DIR'))")
                    .contains("ORA-29280"));
    EXPECT_TRUE(error(*admin, "SELECT TEXT FROM TABLE(RDSADMIN.RDS_FILE_UTIL.READ_TEXT_FILE('DATA_PUMP_DIR', "
                              "'GONE.SQL'))")
                    .contains("ORA-29283"));
    UseRds(false);
    EXPECT_TRUE(error(*admin, "SELECT FILENAME FROM TABLE(RDSADMIN.RDS_FILE_UTIL.LISTDIR('DATA_PUMP_DIR'))")
                    .contains("ORA-00904"));
}
