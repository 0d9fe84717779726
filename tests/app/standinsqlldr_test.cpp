// The sample database's sqlldr run as a real process on a sample database file: control files
// of hand-written forms, rejects into the bad file, the load methods, the parameters and the
// failures with their exit codes.

#include "sampletestenv.h"

#include "support/hostilenames.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <algorithm>

#include <signal.h>

using namespace dbtest;

namespace {

// Starts the sqlldr executable as a child process on a sample database file and checks what it
// leaves behind: exit code, table rows, bad and discard files, log and console text. A test writes
// control and data files into a temporary folder, Run starts the loader there with the logon on
// standard input, and the test's own SCOTT session then queries the tables. Both sides share only
// the files, so row changes made by a test are committed before the loader starts. The tests
// expect exit code 0 for a load without rejects, 2 for one with rejected records and 1 for one
// that failed. The test that kills the loader drives its own process, because Run waits for the
// end.
const QString kSqlldr = QStringLiteral(QS_TOOLS_DIR "/sqlldr");

// What one finished loader process gave back; the files it wrote are fetched separately with Read.
struct LoaderRun
{
    // Stays -1 when the process did not start or did not exit normally, so it cannot be mistaken
    // for the 0, 1 or 2 the tests expect.
    int exitCode = -1;
    // Standard output and standard error in one text, as Run merges the channels.
    QString out;
};

// Gives each test a fresh folder, a database file in it, the user SCOTT and an empty EMP table.
// The database has to be a file: an in-memory one cannot be reached from the loader's process.
class Sqlldr : public SampleFixture
{
protected:
    void SetUp() override
    {
        // Without a folder there is no place for the database, so the fatal assertion leaves SetUp
        // here.
        ASSERT_TRUE(temp.isValid());
        // The same identifier goes into the logon that Run sends, which is how the loader opens
        // the very file this session works on.
        identifier = QStringLiteral("sample:") + temp.filePath(QStringLiteral("sample.db"));
        database = sample::SampleDatabase::open(identifier);
        database->createUser(QStringLiteral("SCOTT"), QStringLiteral("scott"));
        main = connect(QStringLiteral("SCOTT"));
        // The column limits take part in the tests: text that is no number is refused for ID, and
        // only ID must be given, so control files may list ID alone and leave the other columns
        // null.
        exec("CREATE TABLE EMP (ID NUMBER(5) NOT NULL, NAME VARCHAR2(20), HIRED DATE, SALARY NUMBER(8,2))");
    }

    QString Path(const QString& name) const { return temp.filePath(name); }

    // Writes the bytes as they are, with no line-end translation, so a test decides between LF and
    // CRLF itself. An existing file is replaced, which lets a loop reuse one name. A failed open
    // fails the test but returns only from this function.
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A file that cannot be opened reads as "<missing>", which keeps a bad file that was never
    // made apart from an empty one.
    QString Read(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                              : QStringLiteral("<missing>");
    }

    // sqlldr in the temporary folder with the logon on standard input.
    LoaderRun Run(const QStringList& arguments, const QString& logon = QString())
    {
        QProcess process;
        // Relative names in control files and parameters, and the log and bad files named after
        // the control file, all resolve to the test's folder.
        process.setWorkingDirectory(temp.path());
        // Messages are checked without regard to which of the two streams they came from.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(kSqlldr, arguments);
        LoaderRun run;
        // The -1 means no time limit, here and for the end of the process below.
        if (!process.waitForStarted(-1))
            return run;
        // An empty logon stands for SCOTT's valid one. It goes through standard input since the
        // loader refuses USERID on its command line.
        process.write((logon.isEmpty() ? QStringLiteral("SCOTT/scott@") + identifier : logon).toUtf8() +
                      "\n");
        // Ends the loader's standard input, so that a further read there meets the end of input
        // instead of waiting.
        process.closeWriteChannel();
        if (!process.waitForFinished(-1))
            return run;
        // After a crash exitCode() means nothing, so the result is set back to -1.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAll());
        return run;
    }

    // Holds the database file and all files of one test; the folder is deleted with this object.
    QTemporaryDir temp;
};

} // namespace

// Six records cover each outcome: 1, 2 and 5 load, x3 and 4 are rejected, and the record of bare
// commas is discarded because all its fields are null. That gives the 3 + 2 + 1 = 6 logical
// records the log has to report.
TEST_F(Sqlldr, LoadsTheDataAfterBegindataAndRejectsAndDiscardsRecordsLikeSqlldr)
{
    // The name of record 4 has 19 characters: it would fit the VARCHAR2(20) column but not the
    // field's CHAR(10), so the loader itself refuses it. In the last record the blanks around the
    // enclosed name are dropped, each doubled quote becomes one, and the blank salary turns into
    // null through NULLIF.
    Write(QStringLiteral("emp.ctl"),
          "-- hand-written\n"
          "LOAD DATA\n"
          "INFILE *\n"
          "BADFILE 'emp.bad'\n"
          "DISCARDFILE 'emp.dsc'\n"
          "APPEND\n"
          "INTO TABLE emp\n"
          "FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"'\n"
          "TRAILING NULLCOLS\n"
          "(id INTEGER EXTERNAL, name CHAR(10) NULLIF name = 'none', hired DATE \"YYYY-MM-DD\",\n"
          " salary DECIMAL EXTERNAL NULLIF salary=BLANKS)\n"
          "BEGINDATA\n"
          "1,\"Smith, J.\",2020-01-31,100.5\n"
          "2,none,,\n"
          "x3,Bad number,2020-01-01,1\n"
          "4,\"far too long a name\",2020-01-01,1\n"
          ",,,\n"
          "5,  \"say \"\"hi\"\"\"  ,2021-12-24,   \n");
    const LoaderRun run = Run({QStringLiteral("CONTROL=emp.ctl")});
    // Rejected records do not fail the load: the good rows stay and the exit code is 2.
    EXPECT_EQ(run.exitCode, 2) << run.out.toStdString();
    EXPECT_EQ(rows("SELECT ID, NAME, TO_CHAR(HIRED, 'YYYY-MM-DD'), SALARY FROM EMP ORDER BY ID"),
              QStringList({"1|Smith, J.|2020-01-31|100.5", "2|<null>|<null>|<null>",
                           "5|say \"hi\"|2021-12-24|<null>"}));
    // As in sqlldr, a field that cannot be read is refused as its record is read, a row the
    // database refuses when its bind array is inserted.
    EXPECT_EQ(Read(QStringLiteral("emp.bad")),
              QStringLiteral("4,\"far too long a name\",2020-01-01,1\nx3,Bad number,2020-01-01,1\n"));
    // The discarded record goes to its own file and must not show up in the bad file.
    EXPECT_EQ(Read(QStringLiteral("emp.dsc")), QStringLiteral(",,,\n"));
    // No LOG parameter is given, so the log takes the control file's name.
    const QString log = Read(QStringLiteral("emp.log"));
    for (const char* line :
         {"Table \"EMP\":\n  3 Rows successfully loaded.\n  2 Rows not loaded due to data errors.\n"
          "  0 Rows not loaded because all WHEN clauses were failed.\n"
          "  1 Row not loaded because all fields were null.\n",
          "Record 3: Rejected - Error on table \"EMP\".\nORA-01722: invalid number",
          "Record 4: Rejected - Error on table \"EMP\", column \"NAME\".\n"
          "Field in data file exceeds maximum length",
          "Total logical records read:              6\n", "Total logical records rejected:          2\n",
          "Total logical records discarded:         1\n", "Insert option in effect for this table: APPEND"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line << "\n" << log.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("3 Rows successfully loaded."))) << run.out.toStdString();
}

// The cases share one table and depend on their order: INSERT has to meet the old row 99 and leave
// it, APPEND adds to it, and REPLACE and TRUNCATE then remove what was there.
TEST_F(Sqlldr, TheLoadMethodsTheParameterFileAndAShiftJisDataFile)
{
    exec("INSERT INTO EMP (ID, NAME) VALUES (99, 'old')");
    exec("COMMIT");
    const QString sjisName = QStringLiteral("山田 太郎");
    QStringEncoder sjis("Windows-31J");
    // Only the first record holds Japanese text. The cases skip it, and the last run of the test
    // loads it alone. Lines end in CRLF, and each has a delimiter after its last field too.
    Write(QStringLiteral("jp.dat"),
          QByteArray("1|") + QByteArray(sjis.encode(sjisName)) + "|\r\n2|x|\r\n3|y|\r\n4|z|\r\n");
    // With SKIP=1 and LOAD=2 the file's records 2 and 3 come in; 1 is skipped and 4 lies beyond
    // the limit.
    const struct
    {
        const char* method;
        int exitCode;
        QStringList ids;
    } cases[] = {
        {"INSERT", 1, {"99"}},           // the table must be empty, and stays as it was
        {"APPEND", 0, {"2", "3", "99"}}, // SKIP=1 LOAD=2
        {"REPLACE", 0, {"2", "3"}},
        {"TRUNCATE", 0, {"2", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        Write(QStringLiteral("jp.ctl"),
              QByteArray("LOAD DATA CHARACTERSET JA16SJISTILDE INFILE 'jp.dat' ") + c.method +
                  " INTO TABLE \"SCOTT\".\"EMP\" FIELDS TERMINATED BY '|' (ID, NAME)\n");
        // Mixes the ways a parameter file may be written: a quoted value, a comma between
        // parameters, blanks around the equals sign and several parameters on a line.
        Write(QStringLiteral("jp.par"), "control=\"jp.ctl\", SKIP=1\nLOAD = 2 ROWS=1\n");
        const LoaderRun run = Run({QStringLiteral("PARFILE=jp.par")});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString();
        // The ids are sorted as text, which for 2, 3 and 99 gives the same order as by number.
        QStringList ids = rows("SELECT TO_CHAR(ID) FROM EMP ORDER BY TO_CHAR(ID)");
        EXPECT_EQ(ids, c.ids);
    }
    // The control file below names no load method, so INSERT applies and needs an empty table. The
    // commit makes the deletion visible to the loader's session.
    exec("DELETE FROM EMP");
    exec("COMMIT");
    Write(QStringLiteral("jp.ctl"), "LOAD DATA CHARACTERSET JA16SJIS INFILE 'jp.dat' INTO TABLE EMP "
                                    "FIELDS TERMINATED BY '|' (ID, NAME)\n");
    // CONTROL=jp finds jp.ctl, and LOAD=1 stops after the Japanese record.
    const LoaderRun run = Run({QStringLiteral("CONTROL=jp"), QStringLiteral("LOAD=1")});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_EQ(rows("SELECT NAME FROM EMP"), QStringList{sjisName});
}

// The data file is read block by block (1 MiB): a record, an enclosed line break and a UTF-8
// character cut by the end of a block come back whole.
TEST_F(Sqlldr, RecordsCutByTheEndOfAReadBlockComeBackWhole)
{
    // Has to equal the size of the blocks the loader reads; with another size the cut would fall
    // elsewhere and the test would pass without testing it.
    const qsizetype block = 1 << 20;
    const QByteArray pad(2000, 'p');
    QByteArray data;
    int id = 0;
    // A plain record with a three-digit id takes 2012 bytes, nearly all of it padding, so a few
    // hundred records fill a block.
    auto plain = [&](int n) {
        return QByteArray::number(n) + ",\"" + pad + "\",x" + QByteArray::number(n) + "\n";
    };
    // Stops while more than one and at most two plain records' worth of room is left, about 2012
    // to 4024 bytes. That is enough for the filling record and the head of the next, and keeps the
    // filler within its CHAR(10000).
    while (data.size() + 2 * plain(id + 1).size() < block)
        data += plain(++id);
    // A record that fills the gap, so that the first character of the next one's name (three
    // bytes of UTF-8) has its first byte in the first block and the rest in the second.
    const int fillId = ++id;
    const int cutId = ++id;
    // Its line break is inside the enclosure and so belongs to the value; a reader that splits at
    // each line break would tear the record apart.
    const QString straddling = QStringLiteral("山田\n太郎");
    const QByteArray cutHead = QByteArray::number(cutId) + ",\"p\",\"";
    const QByteArray fillHead = QByteArray::number(fillId) + ",\"";
    // The 4 is the filling record's closing quote, comma, x and line break, and the 1 keeps the
    // block's last byte free for the first byte of the cut character.
    const qsizetype fill = block - 1 - cutHead.size() - data.size() - fillHead.size() - 4;
    data += fillHead + QByteArray(fill, 'f') + "\",x\n";
    // Proves the arithmetic: the next byte written is the last of the first block.
    ASSERT_EQ(data.size() + cutHead.size(), block - 1);
    data += cutHead + straddling.toUtf8() + "\"\n";
    // Goes on to two and a half blocks, so that a second block end falls among plain records.
    while (data.size() < block * 2 + block / 2)
        data += plain(++id);
    data += QByteArray::number(++id) + ",\"last\",\"end\""; // no line break after the last record
    Write(QStringLiteral("big.dat"), data);
    // EMP has no PAD column: FILLER reads the field and drops it. The explicit length is needed
    // because the padding is longer than a character field may be by default.
    Write(QStringLiteral("big.ctl"), "LOAD DATA INFILE 'big.dat' INTO TABLE EMP FIELDS TERMINATED BY ',' "
                                     "OPTIONALLY ENCLOSED BY '\"' (ID, PAD FILLER CHAR(10000), NAME)\n");
    const LoaderRun run = Run({QStringLiteral("CONTROL=big.ctl"), QStringLiteral("DIRECT=TRUE")});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    // The ids run from 1 to id without a gap, so a lost, doubled or split record changes the count
    // or the sum id * (id + 1) / 2.
    EXPECT_EQ(rows("SELECT COUNT(*), SUM(ID) FROM EMP"),
              QStringList({QStringLiteral("%1|%2").arg(id).arg(qint64(id) * (id + 1) / 2)}));
    // Looks at the record before the cut, the cut one, and the last one, which has no line break.
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME FROM EMP WHERE ID IN (%1, %2, %3) ORDER BY ID")
                       .arg(fillId)
                       .arg(cutId)
                       .arg(id)),
              QStringList({QStringLiteral("x"), straddling, QStringLiteral("end")}));
}

// With ROWS=2 the arrays are records 1 and 2, 3 and 4, 5 and 6. Record 3 lacks leading zeros yet
// loads as 2020-01-05 07:08:09, while its neighbour, February 30, is rejected alone. Record 5
// shows that plain dates still load after such an array.
TEST_F(Sqlldr, DatesOfAPlainMaskAndOfAnyOtherFormComeInAlike)
{
    // Two rows a bind array: the second array holds a date the loader leaves to TO_DATE.
    Write(QStringLiteral("d.ctl"), "LOAD DATA INFILE * INTO TABLE EMP FIELDS TERMINATED BY ','\n"
                                   "(ID, HIRED DATE \"YYYY-MM-DD HH24:MI:SS\")\nBEGINDATA\n"
                                   "1,2020-01-31 23:59:58\n2,1999-12-31 00:00:00\n"
                                   "3,2020-1-5 7:08:09\n4,2020-02-30 00:00:00\n"
                                   "5,2024-02-29 12:00:00\n6,2024-13-01 00:00:00\n");
    const LoaderRun run = Run({QStringLiteral("CONTROL=d.ctl"), QStringLiteral("ROWS=2")});
    EXPECT_EQ(run.exitCode, 2) << run.out.toStdString();
    EXPECT_EQ(rows("SELECT ID, TO_CHAR(HIRED, 'YYYY-MM-DD HH24:MI:SS') FROM EMP ORDER BY ID"),
              QStringList({"1|2020-01-31 23:59:58", "2|1999-12-31 00:00:00", "3|2020-01-05 07:08:09",
                           "5|2024-02-29 12:00:00"}));
    EXPECT_EQ(Read(QStringLiteral("d.bad")),
              QStringLiteral("4,2020-02-30 00:00:00\n6,2024-13-01 00:00:00\n"));
    const QString log = Read(QStringLiteral("d.log"));
    // For the impossible day only the start of the error number is checked; the impossible month
    // below has to give exactly ORA-01843.
    EXPECT_TRUE(log.contains(QStringLiteral("Record 4: Rejected - Error on table \"EMP\".\nORA-018")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Record 6: Rejected - Error on table \"EMP\".\nORA-01843")))
        << log.toStdString();
}

// The forms of field a table's list can take, read alike whether every delimiter is one
// character or some are longer, over bind arrays of two rows (a later array goes on after an
// earlier one was inserted, and a date the loader cannot read sends its array through TO_DATE).
TEST_F(Sqlldr, FieldsOfEveryFormAndDelimiterComeInAsTheirTableReadsThem)
{
    exec("CREATE TABLE EMP2 (ID NUMBER(5), NOTE VARCHAR2(40))");
    // Some of what the cases pin down: in "multi" a doubled closing mark stands for one, so
    // <<a>>>>b>> gives a>>b. In "tables" both tables read the record from its start, and EMP2
    // declares no enclosure, so its NOTE keeps the quotes that EMP's NAME loses. In "conditions"
    // DEFAULTIF turns a DECIMAL EXTERNAL salary into 0, whereas the untyped one in "multi" becomes
    // null.
    const struct
    {
        // Also names the control, data and bad files of the case.
        const char* name;
        const char* control;
        const char* data; // the data file, name.dat
        QStringList emp;  // ID|NAME|HIRED|SALARY
        QStringList emp2;
        // Rejects stand in the order they were found, not in file order. In "multi" records 4 and
        // 5 fail while being read, but record 3 waits in the bind array and is refused for its
        // month 13 only at the insert, so it comes last. Each reject ends in a plain LF even where
        // the data file has CRLF, and "<missing>" means no record was rejected.
        const char* bad;
    } cases[] = {
        {"multi",
         "LOAD DATA INFILE 'multi.dat' INTO TABLE EMP FIELDS TERMINATED BY '||' OPTIONALLY ENCLOSED BY '<<' "
         "AND '>>' TRAILING NULLCOLS (ID, NAME, SALARY DEFAULTIF SALARY=BLANKS, HIRED DATE \"YYYY-MM-DD\")",
         "1||<<a>>>>b>>||  ||2020-01-02\n2||plain||5\n3|| <<x>> ||7||2020-13-01\n4||<<no end||1\n"
         "5||<<x>> y||2\n6||  lead  ||3||2021-02-28\n",
         {"1|a>>b|2020-01-02|<null>", "2|plain|<null>|5", "6|lead|2021-02-28|3"},
         {},
         "4||<<no end||1\n5||<<x>> y||2\n3|| <<x>> ||7||2020-13-01\n"},
        {"white",
         "LOAD DATA INFILE 'white.dat' INTO TABLE EMP FIELDS TERMINATED BY WHITESPACE OPTIONALLY ENCLOSED "
         "BY '\"' TRAILING NULLCOLS (ID, NAME, SALARY)",
         " 3   three\t  7.5\n4 \"two words\" 8\n5\n6 x 1 extra\n",
         {"3|three|<null>|7.5", "4|two words|<null>|8", "5|<null>|<null>|<null>", "6|x|<null>|1"},
         {},
         "<missing>"},
        {"fields",
         "LOAD DATA INFILE 'fields.dat' INTO TABLE EMP (ID TERMINATED BY ',', NAME TERMINATED BY ',' "
         "ENCLOSED BY '[' AND ']', SALARY TERMINATED BY WHITESPACE, HIRED DATE \"YYYY/MM/DD\" "
         "TERMINATED BY ',' OPTIONALLY ENCLOSED BY '#')",
         "1,[a]]b],3 #2020/01/02#\n2,[c],4 2020/02/03\n3,d,5 x\n",
         {"1|a]b|2020-01-02|3", "2|c|2020-02-03|4"},
         {},
         "3,d,5 x\n"},
        {"tables",
         "LOAD DATA INFILE 'tables.dat' INTO TABLE EMP FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY "
         "'\"' TRAILING NULLCOLS (ID, NAME \"UPPER(:NAME)\", SKIPPED FILLER, SALARY CONSTANT '42', "
         "HIRED DATE \"YYYY-MM-DD\" \"TO_DATE(:HIRED, 'YYYY-MM-DD') + 1\")\n"
         "INTO TABLE EMP2 FIELDS TERMINATED BY ',' (ID, NOTE)",
         "4,\"mixed \"\"Case\"\"\nline\",x,2020-01-01\n5,plain,y,\n6,,z,2020-02-02\n,,,\n",
         {"4|MIXED \"CASE\"\nLINE|2020-01-02|42", "5|PLAIN|<null>|42", "6|<null>|2020-02-03|42"},
         {"4|\"mixed \"\"Case\"\"\nline\"", "5|plain", "6|<null>"},
         "<missing>"},
        {"conditions",
         "LOAD DATA INFILE 'conditions.dat' INTO TABLE EMP FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY "
         "'\"' TRAILING NULLCOLS (ID, NAME NULLIF (ID = '2'), SALARY DECIMAL EXTERNAL DEFAULTIF NAME = "
         "'zero', HIRED DATE \"YYYY-MM-DD HH24:MI:SS\" NULLIF HIRED = BLANKS)",
         "1,zero,5,2020-01-01 00:00:00\r\n2,\"gone\",6,\r\n3,zero,,\"2020-01-01 10:11:12\"\r\n4, keep ,7,   "
         "\r\n,,,\r\n5,\"x\",1,2020-02-30 00:00:00\r\n6,\"y\",2,1999-12-31 23:59:59\r\n"
         "7,\"z\",3,0000-01-01 00:00:00\r\n8,\"w\",4,2020-1-1 1:2:3\r\n",
         {"1|zero|2020-01-01|0", "2|<null>|<null>|6", "3|zero|2020-01-01|0", "4|keep|<null>|7",
          "6|y|1999-12-31|2", "8|w|2020-01-01|4"},
         {},
         "5,\"x\",1,2020-02-30 00:00:00\n7,\"z\",3,0000-01-01 00:00:00\n"},
        // An enclosure that does not close near the end of the file: its line is the record.
        {"unclosed",
         "LOAD DATA INFILE 'unclosed.dat' INTO TABLE EMP FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY "
         "'\"' (ID, NAME)",
         "1,a\n2,\"open\n3,z\n",
         {"1|a|<null>|<null>", "3|z|<null>|<null>"},
         {},
         "2,\"open\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables have to be empty and committed before each case, since the control files
        // name no load method and INSERT refuses a table with rows.
        exec("DELETE FROM EMP");
        exec("COMMIT");
        exec("DELETE FROM EMP2");
        exec("COMMIT");
        const QString name = QString::fromLatin1(c.name);
        Write(name + QStringLiteral(".ctl"), c.control);
        Write(name + QStringLiteral(".dat"), c.data);
        const LoaderRun run = Run({QStringLiteral("CONTROL=") + name, QStringLiteral("ROWS=2")});
        // Some cases reject records and some do not, so only the code of a failed load is ruled
        // out; the rows and the bad file settle the rest.
        EXPECT_NE(run.exitCode, 1) << run.out.toStdString();
        EXPECT_EQ(rows("SELECT ID, NAME, TO_CHAR(HIRED, 'YYYY-MM-DD'), SALARY FROM EMP ORDER BY ID"), c.emp);
        EXPECT_EQ(rows("SELECT ID, NOTE FROM EMP2 ORDER BY ID"), c.emp2);
        EXPECT_EQ(Read(name + QStringLiteral(".bad")), QString::fromUtf8(c.bad));
    }
}

// The separator is the bar together with the line break, so the bare line break in record 2 is
// data and its name loads as b, line break, c.
TEST_F(Sqlldr, AStrRecordSeparatorAndARecordShortOfFields)
{
    Write(QStringLiteral("s.dat"), "1,a|\n2,b\nc|\n3|\n");
    Write(QStringLiteral("s.ctl"), "LOAD DATA INFILE 's.dat' \"str '|\\n'\" INTO TABLE EMP "
                                   "FIELDS TERMINATED BY ',' (ID, NAME)");
    const LoaderRun run = Run({QStringLiteral("CONTROL=s.ctl")});
    EXPECT_EQ(run.exitCode, 2) << run.out.toStdString();
    EXPECT_EQ(rows("SELECT ID, NAME FROM EMP ORDER BY ID"), QStringList({"1|a", "2|b\nc"}));
    // Record 3 has an ID but no NAME, and without TRAILING NULLCOLS that is an error and not a
    // null. It is written back with its own separator, so the bad file can be loaded with the same
    // control file.
    EXPECT_EQ(Read(QStringLiteral("s.bad")), QStringLiteral("3|\n"));
    EXPECT_TRUE(Read(QStringLiteral("s.log"))
                    .contains(QStringLiteral(
                        "Record 3: Rejected - Error on table \"EMP\", column \"NAME\".\n"
                        "Column not found before end of logical record (use TRAILING NULLCOLS)")))
        << Read(QStringLiteral("s.log")).toStdString();
}

// ERRORS=1 allows one rejected record; the second one stops the load.
TEST_F(Sqlldr, MaximumErrorCountStopsTheLoadAndKeepsTheRowsBeforeIt)
{
    QByteArray data;
    // Records 70 and 71 carry text in place of the id, so exactly the 69 records before them can
    // load, and the 129 after them must not.
    for (int i = 1; i <= 200; ++i)
        data += (i == 70 || i == 71 ? QByteArray("bad") : QByteArray::number(i)) + ",n\n";
    Write(QStringLiteral("many.dat"), data);
    Write(QStringLiteral("many.ctl"),
          "LOAD DATA INFILE 'many.dat' INTO TABLE EMP FIELDS TERMINATED BY ',' (ID, NAME)");
    const LoaderRun run = Run({QStringLiteral("CONTROL=many.ctl"), QStringLiteral("ERRORS=1")});
    EXPECT_EQ(run.exitCode, 2) << run.out.toStdString();
    // The rows of the bind array before the second error are in; nothing after it.
    EXPECT_EQ(rows("SELECT COUNT(*), MAX(ID) FROM EMP"), QStringList{"69|69"});
    EXPECT_TRUE(Read(QStringLiteral("many.log")).contains(QStringLiteral("MAXIMUM ERROR COUNT EXCEEDED")));
    // The record that went over the limit is written to the bad file as well.
    EXPECT_EQ(Read(QStringLiteral("many.bad")), QStringLiteral("bad,n\nbad,n\n"));
}

// The counts and sizes take any number up to the loader's largest; what is no number is refused.
TEST_F(Sqlldr, NumericParametersTakeLargeNumbers)
{
    // Two records, so each accepted parameter, however large, has to leave the same two rows.
    Write(QStringLiteral("n.ctl"),
          "LOAD DATA INFILE * INTO TABLE EMP FIELDS TERMINATED BY ',' (ID)\nBEGINDATA\n1\n2\n");
    for (const char* parameter :
         {"ERRORS=100000000", "ROWS=100000000", "LOAD=100000000", "DISCARDMAX=100000000",
          "BINDSIZE=100000000", "READSIZE=100000000", "SKIP=0", "ERRORS=4294967295"}) {
        SCOPED_TRACE(parameter);
        exec("DELETE FROM EMP");
        exec("COMMIT");
        const LoaderRun run = Run({QStringLiteral("CONTROL=n.ctl"), QString::fromLatin1(parameter)});
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
        EXPECT_EQ(rows("SELECT COUNT(*) FROM EMP"), QStringList{"2"});
    }
    // The same from a parameter file and from the control file's OPTIONS.
    Write(QStringLiteral("n.par"), "CONTROL=n.ctl\r\nERRORS=100000000\r\nROWS=100000000\r\n");
    // Here the numbers come from the OPTIONS clause ahead of LOAD DATA, with nothing but the
    // control file on the command line.
    Write(QStringLiteral("o.ctl"), "OPTIONS (ERRORS=100000000, ROWS=100000000, SKIP=0)\nLOAD DATA INFILE * "
                                   "INTO TABLE EMP FIELDS TERMINATED BY ',' (ID)\nBEGINDATA\n1\n2\n");
    for (const char* argument : {"PARFILE=n.par", "CONTROL=o.ctl"}) {
        SCOPED_TRACE(argument);
        exec("DELETE FROM EMP");
        exec("COMMIT");
        const LoaderRun run = Run({QString::fromLatin1(argument)});
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
        EXPECT_EQ(rows("SELECT COUNT(*) FROM EMP"), QStringList{"2"});
    }
    // A word, a sign, an exponent and a number of twenty digits, too large for 64 bits, are each
    // refused and not cut down to something usable.
    for (const char* parameter : {"ERRORS=many", "ROWS=-1", "SKIP=1e3", "LOAD=99999999999999999999"}) {
        SCOPED_TRACE(parameter);
        const LoaderRun run = Run({QStringLiteral("CONTROL=n.ctl"), QString::fromLatin1(parameter)});
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
        // The message quotes just the part after the equals sign, such as many for ERRORS=many.
        EXPECT_TRUE(run.out.contains(QStringLiteral("LRM-00108: invalid positional parameter value '%1'")
                                         .arg(QString::fromLatin1(parameter).section(u'=', 1))))
            << run.out.toStdString();
    }
}

// A save keeps its rows however the loader ends afterwards: a loader killed in the middle of a
// load leaves the rows of a save, at least those of the last one it reported, and no others.
TEST_F(Sqlldr, ALoaderKilledAfterASaveKeepsTheSavedRows)
{
    // Large enough for the loader to be still at work after its third save; the assertion before
    // the kill checks that it is.
    constexpr int total = 200000;
    QByteArray data;
    for (int i = 1; i <= total; ++i)
        data += QByteArray::number(i) + ",n\n";
    Write(QStringLiteral("kill.dat"), data);
    Write(QStringLiteral("kill.ctl"),
          "LOAD DATA INFILE 'kill.dat' INTO TABLE EMP FIELDS TERMINATED BY ',' (ID, NAME)");
    // Captures the record count from each save the loader reports.
    static const QRegularExpression point(
        QStringLiteral("Commit point reached - logical record count (\\d+)"));
    // The conventional and the direct path save in different ways, and both have to keep the
    // promise.
    for (const QString& path : {QStringLiteral("DIRECT=FALSE"), QStringLiteral("DIRECT=TRUE")}) {
        // Removes the rows the first path left, which would make INSERT refuse the second load.
        exec("TRUNCATE TABLE EMP");
        QProcess process;
        process.setWorkingDirectory(temp.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(kSqlldr, {QStringLiteral("CONTROL=kill.ctl"), QStringLiteral("ROWS=64"), path});
        ASSERT_TRUE(process.waitForStarted(-1));
        process.write((QStringLiteral("SCOTT/scott@") + identifier).toUtf8() + "\n");
        process.closeWriteChannel();
        // Killed once the third save is reported.
        QString out;
        // The highest count seen so far. With ROWS=64 the third save is reported as 3 * 64 = 192.
        qint64 reported = 0;
        while (reported < 192 && process.state() == QProcess::Running) {
            // Returns after at most 100 ms even without output, so a loader that has ended is
            // noticed and the loop cannot hang.
            process.waitForReadyRead(100);
            out += QString::fromUtf8(process.readAll());
            // The whole output is searched again each time, since a message may be split between
            // two reads. A number cut short, say 19 of 192, is only smaller than the real one, and
            // the maximum corrects it on the next pass.
            for (const QRegularExpressionMatch& m : point.globalMatch(out))
                reported = std::max(reported, m.captured(1).toLongLong());
        }
        // A loader that had already ended would make the kill and all checks after it meaningless.
        ASSERT_EQ(process.state(), QProcess::Running) << path.toStdString() << out.toStdString();
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        // The table may be counted only once the process is gone, or rows could still be arriving.
        process.waitForFinished(-1);
        // Confirms that the signal ended the loader and not a normal exit just before it.
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);

        const qint64 kept = rows("SELECT COUNT(*) FROM EMP").value(0).toLongLong();
        // More rows than reported are allowed: another save may have been made between the last
        // output read and the kill.
        EXPECT_GE(kept, reported) << path.toStdString();
        EXPECT_LT(kept, total) << path.toStdString();
        // Only whole saves may remain: after 192 reported rows 256 is possible, but 200 would mean
        // part of an unsaved array was kept.
        EXPECT_EQ(kept % 64, 0) << path.toStdString() << " " << kept;
        // The first rows of the file, each once.
        EXPECT_EQ(rows("SELECT COUNT(DISTINCT ID), MAX(ID) FROM EMP"),
                  QStringList{QStringLiteral("%1|%1").arg(kept)});
    }
}

// Each table name serves as table and column name at once, and the loaded value looks like the end
// of a statement followed by a DROP TABLE.
TEST_F(Sqlldr, HostileTableAndColumnNamesAreQuotedAndValuesStayValues)
{
    for (const HostileName& h : kHostileNames) {
        // The list also holds names of other kinds of object, which are not meant for a table.
        if (h.ObjectKind != HostileName::Table)
            continue;
        SCOPED_TRACE(h.Name);
        exec(QStringLiteral("CREATE TABLE SCOTT.%1 (%1 NUMBER(5), \"no te\" VARCHAR2(40))").arg(h.quoted()));
        // Inside a quoted name of the control file a double quote is written twice, as in SQL.
        QString quoted = h.name();
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        const QString control =
            QStringLiteral("LOAD DATA INFILE * INTO TABLE \"SCOTT\".\"%1\" FIELDS TERMINATED BY "
                           "',' OPTIONALLY ENCLOSED BY '\"' (\"%1\", \"no te\")\nBEGINDATA\n"
                           "7,\"x'); DROP TABLE EMP; --\"\n")
                .arg(quoted);
        Write(QStringLiteral("h.ctl"), control.toUtf8());
        const LoaderRun run = Run({QStringLiteral("CONTROL=h.ctl")});
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT %1, \"no te\" FROM SCOTT.%1").arg(h.quoted())),
                  QStringList{"7|x'); DROP TABLE EMP; --"});
    }
    // This query fails if the DROP TABLE within the value was ever run, and the 0 shows that no
    // row strayed into EMP.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM EMP"), QStringList{"0"});
}

// A field's SQL string may hold comments: a "--" comment ends with the string, and a bind
// named in a comment is no bind.
TEST_F(Sqlldr, SqlStringsWithCommentsLoadTheirFields)
{
    // Both comment forms stand in one field list. The doubled salaries, 5 to 10 and 7 to 14, show
    // that the expression after the block comment is still computed.
    Write(QStringLiteral("c.ctl"),
          "LOAD DATA INFILE * INTO TABLE EMP FIELDS TERMINATED BY ','\n"
          "(ID, NAME \"UPPER(:NAME) -- note\", SALARY \"/* :NOPE */ :SALARY * 2 -- twice\")\n"
          "BEGINDATA\n1,ann,5\n2,bob,7\n");
    const LoaderRun run = Run({QStringLiteral("CONTROL=c.ctl")});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_EQ(rows("SELECT ID, NAME, SALARY FROM EMP ORDER BY ID"), QStringList({"1|ANN|10", "2|BOB|14"}));
}

// Every case has to end with exit code 1, show its message and leave EMP empty, whether it fails
// in the parameters, the logon, the control file, the data file or the table.
TEST_F(Sqlldr, FailuresEndWithExitCodeOneAndSayWhy)
{
    // A valid control file for the cases that fail elsewhere, so that their error cannot come from
    // the control file.
    Write(QStringLiteral("ok.ctl"),
          "LOAD DATA INFILE * INTO TABLE EMP FIELDS TERMINATED BY ',' (ID)\nBEGINDATA\n1\n");
    const struct
    {
        // When null, ok.ctl is used instead.
        const char* control; // written to bad.ctl when set
        QStringList arguments;
        // Null means the fixture's valid logon. A text ending in @ gets the database identifier
        // added at run time, as the folder's path is not known here.
        const char* logon;
        const char* message;
    } cases[] = {
        {"LOAD DATA INFILE * INTO TABLE EMP (ID", {}, nullptr, "SQL*Loader-350: Syntax error at line 1."},
        {"LOAD DATA INTO EMP (ID)", {}, nullptr, "Expecting keyword TABLE, found \"EMP\"."},
        {"LOAD DATA\nINFILE *\nINTO TABLE EMP FIELDS (ID)",
         {},
         nullptr,
         "SQL*Loader-350: Syntax error at line 3."},
        {"LOAD DATA INFILE x.dat INTO TABLE EMP FIELDS TERMINATED BY ',' (ID) garbage",
         {},
         nullptr,
         "SQL*Loader-350"},
        {"DATA LOAD", {}, nullptr, "Expecting keyword LOAD, found \"DATA\"."},
        {"LOAD DATA INFILE * INTO TABLE EMP FIELDS TERMINATED BY ',' (ID)",
         {},
         nullptr,
         "INFILE * given, but no BEGINDATA"},
        {"LOAD DATA INFILE 'missing.dat' INTO TABLE EMP FIELDS TERMINATED BY ',' (ID)",
         {},
         nullptr,
         "SQL*Loader-500: Unable to open file"},
        {"LOAD DATA INFILE * INTO TABLE NOPE FIELDS TERMINATED BY ',' (ID)\nBEGINDATA\n1\n",
         {},
         nullptr,
         "SQL*Loader-941: Error during describe of table \"NOPE\""},
        {"LOAD DATA INFILE * INTO TABLE EMP FIELDS TERMINATED BY ',' (NOPE)\nBEGINDATA\n1\n",
         {},
         nullptr,
         "SQL*Loader-466: Column \"NOPE\" does not exist"},
        // A SQL string whose literal runs on over the next field's value.
        {"LOAD DATA INFILE * INTO TABLE EMP FIELDS TERMINATED BY ',' (ID \"'x\", NAME)\n"
         "BEGINDATA\n1,a\n",
         {},
         nullptr,
         "SQL*Loader-925: Error while parsing a cursor (via ociparse)"},
        {nullptr, {QStringLiteral("BOGUS=1")}, nullptr, "LRM-00101: unknown parameter name 'BOGUS'"},
        {nullptr, {QStringLiteral("ERRORS=many")}, nullptr, "SQL*Loader-100: Syntax error on command-line"},
        {nullptr, {QStringLiteral("USERID=SCOTT/scott")}, nullptr, "USERID is not taken on the command line"},
        {nullptr, {QStringLiteral("PARFILE=none.par")}, nullptr, "LRM-00109: could not open parameter file"},
        {nullptr, {}, "SCOTT/wrong@", "ORA-01017"},
        {nullptr, {}, "SCOTT/scott@sample:memory", "cannot be reached from another process"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        QStringList arguments = c.arguments;
        if (c.control) {
            Write(QStringLiteral("bad.ctl"), c.control);
            arguments << QStringLiteral("CONTROL=bad.ctl");
        } else {
            arguments << QStringLiteral("CONTROL=ok.ctl");
        }
        QString logon;
        if (c.logon)
            logon = QString::fromLatin1(c.logon).endsWith(QLatin1Char('@'))
                        ? QString::fromLatin1(c.logon) + identifier
                        : QString::fromLatin1(c.logon);
        const LoaderRun run = Run(arguments, logon);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(c.message))) << run.out.toStdString();
        // The password followed by @ is how a logon would look if it were echoed; no error message
        // may repeat it.
        EXPECT_FALSE(run.out.contains(QStringLiteral("scott@"))) << run.out.toStdString();
    }
    // Checked once after all cases: none of the failed loads may have left a row behind.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM EMP"), QStringList{"0"});
}
