// Unloading tables of the sample database into SQL*Loader control and data files: the files
// of a table with every column kind and awkward values against golden copies, the encodings,
// and the tables whose names no file name may hold as they are.

#include "browser/objectwindowfixture.h"

#include "common/qzencoding.h"
#include "common/qzsub.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "transfer/unload.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

// QS_GOLDEN_DIR has to be a string literal, because it is joined to the slash at compile time. The
// name is read as Latin-1, so golden files need plain names.
QByteArray Golden(const char* name)
{
    return TestEnv::readFile(QStringLiteral(QS_GOLDEN_DIR "/") + QString::fromLatin1(name));
}

class UnloadTest : public ObjectWindowFixture
{
protected:
    // The base runs first because out is built from folders.root(). The path keeps its trailing
    // slash: Written and the tests append bare file names to it.
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        out = folders.root() + QStringLiteral("/unload out/");
        // mkpath also succeeds when the folder is already there, as it can be in the derived
        // fixture. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(QDir().mkpath(out));
    }

    // Every column kind the unload tells apart, and values that a careless writer breaks:
    // quotes, commas, line breaks, Japanese, blanks a fixed-length value keeps, NULLs.
    void CreateKinds()
    {
        auto session = Open(QStringLiteral("TEASHOP"));
        // Twelve columns; after the doubled quotes are undone, the last one is named it's "q",
        // with both kinds of quote in one name.
        session->ExecuteSQL(QStringLiteral(
            "CREATE TABLE TEASHOP.\"Unload 全種\" (ID NUMBER(5), NAME VARCHAR2(40), \"メモ\" NVARCHAR2(20), "
            "CODE CHAR(4), NCODE NCHAR(3), PRICE NUMBER(8,2), RATE BINARY_DOUBLE, BORN DATE, "
            "STAMP TIMESTAMP(6), BITS RAW(8), BODY CLOB, "
            "\"it's \"\"q\"\"\" VARCHAR2(10))"));
        // The \n is a real line feed by the time the SQL is parsed, so BODY holds two lines. The
        // last value is a single double quote, and 'AB' is shorter than its CHAR(4) column.
        session->ExecuteSQL(QStringLiteral(
            "INSERT INTO TEASHOP.\"Unload 全種\" VALUES (1, 'say \"hi\", ok', '日本語,です', 'AB', 'ア', "
            "1234.5, 0.25, TO_DATE('2024/01/02 03:04:05', 'YYYY/MM/DD HH24:MI:SS'), "
            "TO_TIMESTAMP('2024/01/02 03:04:05.123456', 'YYYY/MM/DD HH24:MI:SS.FF'), "
            "HEXTORAW('00FF10'), "
            "'line1\nline2', '\"')"));
        // Leaves the other eleven columns NULL, so one row exercises the empty form of nearly
        // every kind.
        session->ExecuteSQL(QStringLiteral("INSERT INTO TEASHOP.\"Unload 全種\" (ID) VALUES (2)"));
        // The unload reads through the window's own connection, so the rows have to be committed
        // before it can count them.
        session->dbsMain->commit();
    }

    QByteArray Written(const QString& name) const { return TestEnv::readFile(out + name); }

    QString out;
};

TEST_F(UnloadTest, ATableOfEveryColumnKindGivesTheGoldenControlAndDataFiles)
{
    CreateKinds();
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    // Option 2 is UTF-8 with a leading mark. The two flags of Unload ask for the control file and
    // the data file, in that order.
    TqzUnloader unloader(*w, out, 2);
    const TUnloadCounts counts =
        unloader.Unload(QStringLiteral("TEASHOP"), QStringLiteral("Unload 全種"), true, true);
    EXPECT_EQ(counts.Rows, 2);
    // The line break inside BODY is counted, to be warned about.
    EXPECT_EQ(counts.LineBreakValues, 1);
    // entryList sorts by name, which puts CTL before DAT; comparing the whole list also shows that
    // nothing else was left in the folder.
    EXPECT_EQ(QDir(out).entryList(QDir::Files),
              QStringList({"TEASHOP.Unload 全種.CTL", "TEASHOP.Unload 全種.DAT"}));
    const QByteArray control = Written(QStringLiteral("TEASHOP.Unload 全種.CTL"));
    const QByteArray data = Written(QStringLiteral("TEASHOP.Unload 全種.DAT"));
    EXPECT_EQ(control, Golden("kinds.CTL")) << control.toStdString();
    EXPECT_EQ(data, Golden("kinds.DAT")) << data.toStdString();
}

TEST_F(UnloadTest, TheCharacterSetLineAndTheMarkFollowTheEncodingOption)
{
    {
        auto session = Open(QStringLiteral("TEASHOP"));
        session->ExecuteSQL(
            QStringLiteral("CREATE TABLE TEASHOP.ENC (A VARCHAR2(10), B VARCHAR2(10), C NUMBER)"));
        session->ExecuteSQL(QStringLiteral("INSERT INTO TEASHOP.ENC VALUES (NULL, 'A', 10)"));
        session->ExecuteSQL(QStringLiteral("INSERT INTO TEASHOP.ENC VALUES ('日本語', NULL, NULL)"));
        session->dbsMain->commit();
    }
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    struct Case
    {
        int Option;
        const char* CharacterSet;
        // The complete file expected, mark included, since it is compared byte for byte.
        QByteArray Data;
    };
    // Every field ends in a comma, even the last, and NULL is nothing at all: (NULL, 'A', 10)
    // gives ,"A",10, while the number goes unquoted. CRLF stands between rows, not after the last
    // one.
    const QString lines = QStringLiteral(",\"A\",10,\r\n\"日本語\",,,");
    // Option 0 has no mark. Options 3 and 4 hold the same text in opposite byte orders, each with
    // the mark of its own order.
    const std::vector<Case> cases = {
        {0, "JA16SJISTILDE", AnsiEncode(lines)},
        {2, "UTF8", "\xEF\xBB\xBF" + lines.toUtf8()},
        {3, "UTF16",
         TqzTextEncoding(TextEncodingKind::Utf16LE).preamble() +
             TqzTextEncoding(TextEncodingKind::Utf16LE).encode(lines)},
        {4, "AL16UTF16",
         TqzTextEncoding(TextEncodingKind::Utf16BE).preamble() +
             TqzTextEncoding(TextEncodingKind::Utf16BE).encode(lines)},
    };
    for (const Case& c : cases) {
        // Each pass writes to the same two names, so the unload has to replace the files of the
        // pass before; a leftover would fail the comparison.
        TqzUnloader(*w, out, c.Option).Unload(QStringLiteral("TEASHOP"), QStringLiteral("ENC"), true, true);
        // Latin-1 maps each byte to one character, so this split works only while the control file
        // keeps single-byte line ends, even when the data file is UTF-16.
        const QStringList control =
            QString::fromLatin1(Written(QStringLiteral("TEASHOP.ENC.CTL"))).split(QStringLiteral("\r\n"));
        // Guards at(1) below, which must not be called past the end of the list.
        ASSERT_GT(control.size(), 2);
        EXPECT_EQ(control.at(1), QStringLiteral("CHARACTERSET ") + QLatin1String(c.CharacterSet));
        EXPECT_EQ(Written(QStringLiteral("TEASHOP.ENC.DAT")), c.Data) << c.Option;
    }
    // A table without rows: the mark alone.
    {
        auto session = Open(QStringLiteral("TEASHOP"));
        session->ExecuteSQL(QStringLiteral("DELETE FROM TEASHOP.ENC"));
        session->dbsMain->commit();
    }
    TqzUnloader(*w, out, 2).Unload(QStringLiteral("TEASHOP"), QStringLiteral("ENC"), false, true);
    EXPECT_EQ(Written(QStringLiteral("TEASHOP.ENC.DAT")), QByteArray("\xEF\xBB\xBF"));
}

TEST_F(UnloadTest, AVirtualColumnIsAFillerAndTheLastLineLosesItsComma)
{
    // The plan is built from this list alone, with no database. The third member marks a virtual
    // column.
    const QList<TUnloadColumn> columns = {{QStringLiteral("D"), QStringLiteral("DATE"), false},
                                          {QStringLiteral("T"), QStringLiteral("TIMESTAMP(6)"), false},
                                          {QStringLiteral("V"), QStringLiteral("NUMBER"), true}};
    const TUnloadPlan plan = BuildUnloadPlan(QStringLiteral("S"), QStringLiteral("T1"), columns, 2);
    // The first seven lines are the header, so the column list starts at index 7. V comes last and
    // so has no comma, only the blank after filler.
    EXPECT_EQ(
        plan.ControlLines.mid(7),
        QStringList({"(", "  \"D\" DATE \"YYYY/MM/DD HH24:MI:SS\",",
                     "  \"T\" \"TO_TIMESTAMP(:T, 'YYYY/MM/DD HH24:MI:SS.FF')\",", "  \"V\" filler ", ")"}));
    // V is still selected: its value takes a place in each data line, and the filler entry makes
    // the loader read past it.
    EXPECT_EQ(plan.SelectList, QStringLiteral("TO_CHAR(\"D\", 'YYYY/MM/DD HH24:MI:SS') AS \"D\","
                                              "TO_CHAR(\"T\", 'YYYY/MM/DD HH24:MI:SS.FF') AS \"T\",\"V\""));
    // One entry per column, in column order: true for the DATE and the TIMESTAMP, false for the
    // NUMBER.
    EXPECT_EQ(plan.DateItems, QList<bool>({true, true, false}));
}

TEST_F(UnloadTest, AZonedTimestampKeepsItsZoneAndAnAwkwardNameStaysOneField)
{
    const QList<TUnloadColumn> columns = {
        {QStringLiteral("Z"), QStringLiteral("TIMESTAMP(6) WITH TIME ZONE"), false},
        {QStringLiteral("a \"b\""), QStringLiteral("TIMESTAMP(3) WITH LOCAL TIME ZONE"), false},
        {QStringLiteral("R"), QStringLiteral("RAW"), false}};
    const TUnloadPlan plan = BuildUnloadPlan(QStringLiteral("o'wn"), QStringLiteral("t\"1"), columns, 0);
    // Three quoting rules meet here. The INFILE literal doubles the apostrophe, the file name
    // drops the double quote of t"1, and the table name doubles it.
    EXPECT_EQ(plan.ControlLines.mid(1, 4), QStringList({"CHARACTERSET JA16SJISTILDE", "INFILE 'o''wn.t1.DAT'",
                                                        "APPEND", "INTO TABLE \"o'wn\".\"t\"\"1\""}));
    // The bind name sits inside a double-quoted expression, so the quotes of "a ""b""" each get a
    // backslash there as well. Z is a plain name and is bound unquoted.
    EXPECT_EQ(plan.ControlLines.mid(8),
              QStringList({"  \"Z\" \"TO_TIMESTAMP_TZ(:Z, 'YYYY/MM/DD HH24:MI:SS.FF TZR')\",",
                           "  \"a \"\"b\"\"\" \"TO_TIMESTAMP_TZ(:\\\"a \\\"\\\"b\\\"\\\"\\\", "
                           "'YYYY/MM/DD HH24:MI:SS.FF TZR')\",",
                           "  \"R\"", ")"}));
    EXPECT_EQ(plan.SelectList,
              QStringLiteral("TO_CHAR(\"Z\", 'YYYY/MM/DD HH24:MI:SS.FF TZR') AS \"Z\","
                             "TO_CHAR(\"a \"\"b\"\"\", 'YYYY/MM/DD HH24:MI:SS.FF TZR') AS \"a \"\"b\"\"\","
                             "RAWTOHEX(\"R\")"));
}

TEST_F(UnloadTest, NoTableNameLeadsAFileOutOfTheChosenFolder)
{
    {
        auto session = Open(QStringLiteral("TEASHOP"));
        for (const HostileName& h : kHostileNames)
            if (h.ObjectKind == HostileName::Table)
                session->ExecuteSQL(HostileCreateStatement(h, QStringLiteral("TEASHOP")));
        // Relies on the hostile tables including it's, with two columns.
        session->ExecuteSQL(QStringLiteral("INSERT INTO TEASHOP.\"it's\" VALUES (1, 'x')"));
        session->dbsMain->commit();
    }
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    TqzUnloader unloader(*w, out, 2);
    for (const QString& name : HostileNamesOf(HostileName::Table)) {
        unloader.Unload(QStringLiteral("TEASHOP"), name, true, true);
        // The same function the control and data file names are checked against, so the test
        // follows any change in how names are cleaned.
        const QString stem = UnloadFileStem(QStringLiteral("TEASHOP"), name);
        EXPECT_FALSE(stem.contains(QLatin1Char('/'))) << name.toStdString();
        const QByteArray control = Written(stem + QStringLiteral(".CTL"));
        // The INFILE names the data file as it was written.
        EXPECT_TRUE(control.contains(
            AnsiEncode(QStringLiteral("INFILE ") + QuoteLiteral(stem + QStringLiteral(".DAT")))))
            << control.toStdString();
        EXPECT_TRUE(QFile::exists(out + stem + QStringLiteral(".DAT"))) << name.toStdString();
    }
    // The literal is split because a hex escape takes every hex digit after it: unsplit, \xBF
    // would swallow the 1.
    EXPECT_EQ(Written(QStringLiteral("TEASHOP.it's.DAT")), QByteArray("\xEF\xBB\xBF"
                                                                      "1,\"x\","));
    // The owner .. becomes _, then comes the separating dot, then ../x without its slash: _ + . +
    // ..x.
    EXPECT_EQ(UnloadFileStem(QStringLiteral(".."), QStringLiteral("../x")), QStringLiteral("_...x"));
    EXPECT_EQ(UnloadFileStem(QStringLiteral("S"), QStringLiteral("..")), QStringLiteral("S._"));
    // A name that climbed one level out of the chosen folder would leave its file here.
    EXPECT_EQ(QDir(folders.root()).entryList(QDir::Files), QStringList());
}

} // namespace

namespace {

// A sample database file in the unload's folder, named as the data file of TEASHOP.ENC.
class UnloadOverTheDatabaseTest : public UnloadTest
{
protected:
    // Returns 0 when stat fails. Callers must rule that out first, or two failed lookups would
    // compare as the same file.
    static ino_t Inode(const QString& path)
    {
        struct stat info
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
    }

    // The folder is created here too, so the database file has somewhere to go whether or not
    // SetUp has made it yet. The file name must equal the stem of TEASHOP.ENC plus .DAT, or the
    // unload would not collide with it.
    QString NewIdentifier() override
    {
        QDir().mkpath(folders.root() + QStringLiteral("/unload out"));
        return QStringLiteral("sample:") + folders.root() + QStringLiteral("/unload out/TEASHOP.ENC.DAT");
    }
};

} // namespace

// An unload whose data file would replace the connected database's file stops before it
// writes anything, with the refusal every such file gets; the database keeps its rows.
TEST_F(UnloadOverTheDatabaseTest, TheDataFileNeverReplacesTheDatabasesFile)
{
    {
        auto session = Open(QStringLiteral("TEASHOP"));
        session->ExecuteSQL(QStringLiteral("CREATE TABLE TEASHOP.ENC (A VARCHAR2(10))"));
        session->ExecuteSQL(QStringLiteral("INSERT INTO TEASHOP.ENC VALUES ('kept')"));
        session->dbsMain->commit();
    }
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    // Drops the seven characters of "sample:" to leave the file path.
    const QString path = identifier.mid(7);
    const ino_t inode = Inode(path);
    ASSERT_NE(inode, ino_t(0));
    try {
        TqzUnloader(*w, out, 2).Unload(QStringLiteral("TEASHOP"), QStringLiteral("ENC"), true, true);
        // Reached only if nothing was thrown.
        ADD_FAILURE() << "unloaded";
    } catch (const ETextFileError& e) {
        EXPECT_EQ(
            QString::fromStdString(e.what()),
            QStringLiteral("ファイル ") + QDir::toNativeSeparators(path) +
                QStringLiteral(" は接続中のデータベースが使用しているファイルです。開くことはできません。"));
    }
    // The control file was requested as well, so its absence shows that the refusal came before
    // either file was written.
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("TEASHOP.ENC.CTL")));
    // The data file alone is another file's name: the control file is written as ever.
    TqzUnloader(*w, out, 2).Unload(QStringLiteral("TEASHOP"), QStringLiteral("ENC"), true, false);
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("TEASHOP.ENC.CTL")));
    // The database's file is the one it was (a replacement is another inode), with its rows.
    EXPECT_EQ(Inode(path), inode);
    // Reads back through the window that ran both unloads, so its connection must still be usable
    // after the refusal.
    TqzQuery* query = w->OpenSQL(QStringLiteral("SELECT A FROM TEASHOP.ENC"));
    ASSERT_FALSE(query->eof());
    EXPECT_EQ(query->fields(0).asString(), QStringLiteral("kept"));
    query->close();
}
