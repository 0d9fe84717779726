// Where a table's rows go in script output (the script, a file per table, one file for the
// run), names of files made from database names, and the index scripts appended through the
// registry of editors.

#include "tablerowsfixture.h"

#include "browser/objecteditors.h"
#include "common/qzobjtype.h"
#include "shell/eabort.h"

#include <QDir>
#include <QFile>

namespace {

// Runs the row output against an output folder made fresh below the fixture's root. Mode builds
// the settings that decide where the rows go, and the tests then compare what the script received
// with what was written below that folder.
class TableDataTest : public TableRowsFixture
{
protected:
    void SetUp() override
    {
        TableRowsFixture::SetUp();
        base = folders.root() + QStringLiteral("/out");
        // The folder exists but is empty at the start, so a test can prove that nothing was
        // written by asking whether it is still empty.
        QDir().mkpath(base);
    }
    void TearDown() override
    {
        // The registry outlives the test, and the editor registered in one test holds references
        // to that test's local variables. It is taken out after every test, which also gives the
        // next one a registry without an index editor.
        TqzObjectEditors::Unregister(otIndex);
        TableRowsFixture::TearDown();
    }

    TTableDataSettings Mode(int mode, bool dir = false, bool treeByUser = false) const
    {
        // Mode 1 writes a file per table and mode 2 gathers the tables in one file. OneScript
        // keeps its default here; the test that needs it sets it afterwards.
        TTableDataSettings settings;
        settings.InsertMode = mode;
        settings.Dir = dir;
        settings.TreeByUser = treeByUser;
        settings.Path = base;
        return settings;
    }
    QString FileText(const QString& relative) const
    {
        // Decoding with the encoding in force lets the tests compare text, whatever bytes that
        // encoding produces.
        return GetFileEncoding().decode(TestEnv::readFile(base + QLatin1Char('/') + relative));
    }
    // Sets ID to 1, NAME to 'a' and TOTAL to 2; the five columns between them are null.
    void InsertOneRow() { Insert(QStringLiteral("1, 'a', NULL, NULL, NULL, NULL, NULL, 2")); }

    QString base;
};

TEST_F(TableDataTest, DataFilePlacesByModeAndTreeOrder)
{
    struct Case
    {
        int mode;
        bool dir;
        bool byUser;
        QString file;
        bool gathering;
    };
    // In mode 1 byUser picks which folder is the outer one, the schema or DATA. In mode 2 dir asks
    // for a folder, named after the schema when byUser is set and TABLE otherwise; without dir the
    // file lies directly in the output folder.
    const QList<Case> cases{
        {1, false, true, QStringLiteral("TEASHOP/DATA/QS_ROWS.SQL"), false},
        {1, true, false, QStringLiteral("DATA/TEASHOP/QS_ROWS.SQL"), false},
        {2, true, true, QStringLiteral("TEASHOP/_DATA.SQL"), true},
        {2, true, false, QStringLiteral("TABLE/_DATA.SQL"), true},
        {2, false, true, QStringLiteral("_DATA.SQL"), true},
    };
    for (const Case& c : cases) {
        const TTableDataFilePlace place = DataFilePlace(Mode(c.mode, c.dir, c.byUser),
                                                        QStringLiteral("TEASHOP"), QStringLiteral("QS_ROWS"));
        EXPECT_EQ(place.FilePath, base + QLatin1Char('/') + c.file) << c.mode << c.dir << c.byUser;
        EXPECT_EQ(place.Gathering, c.gathering);
        EXPECT_EQ(QFileInfo(place.FilePath).path(), place.Folder);
    }
}

TEST_F(TableDataTest, NamesThatLookLikePathsStayInsideTheOutputFolder)
{
    // Each name is used for the schema and the table at once, so both parts of the path are tried.
    for (const QString& name :
         {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral("/tmp/x")}) {
        for (bool byUser : {false, true}) {
            const TTableDataFilePlace place = DataFilePlace(Mode(1, false, byUser), name, name);
            const QString clean = QDir::cleanPath(place.FilePath);
            // The prefix alone isn't enough. Taken as it is, "../x" in both places would turn
            // DATA/../x/../x.SQL into x.SQL, which is still below the output folder; the count of
            // two separators catches that.
            EXPECT_TRUE(clean.startsWith(base + QLatin1Char('/'))) << clean.toStdString();
            // Exactly two folders and the file below the output folder.
            EXPECT_EQ(clean.mid(base.size() + 1).count(QLatin1Char('/')), 2) << clean.toStdString();
        }
    }
    // Ordinary names are unchanged.
    EXPECT_TRUE(DataFilePlace(Mode(1), QStringLiteral("TEASHOP"), QStringLiteral("TEA$X#1"))
                    .FilePath.endsWith(QStringLiteral("/TEA$X#1.SQL")));
}

TEST_F(TableDataTest, FilePerTableStartsAnewAndTheScriptGetsNoRows)
{
    InsertOneRow();
    QDir().mkpath(base + QStringLiteral("/DATA/TEASHOP"));
    // Mode(1) has byUser off, so this is the very file the output will write. Its old text must be
    // replaced, not added to.
    TestEnv::writeFile(base + QStringLiteral("/DATA/TEASHOP/QS_ROWS.SQL"),
                       "old rows of an earlier output\r\n");

    // The rows go to the file, so the script itself stays empty.
    EXPECT_EQ(ScriptOf(Mode(1)), QString());
    const QString text = FileText(QStringLiteral("DATA/TEASHOP/QS_ROWS.SQL"));
    EXPECT_TRUE(
        text.startsWith(kBlobNote + QStringLiteral("INSERT INTO TEASHOP.QS_ROWS(ID,NAME,NOTE,MADE,STAMP,"
                                                   "PHOTO,CODE,TOTAL) VALUES(1,")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("earlier")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(")\r\n/\r\n")));
}

TEST_F(TableDataTest, GatheringFileIsEmptiedOnceARunFirstOpensIt)
{
    const TTableDataFilePlace place = DataFilePlace(Mode(2), QStringLiteral("TEASHOP"), QStringLiteral("T1"));
    TestEnv::writeFile(place.FilePath, "rows of the last run\r\n");
    // The run number tells a first opening from a later one: the file is emptied when a run first
    // opens it and appended to after that.
    const int run = 1000; // a run of its own, whatever other tests did
    // Both tables lead to the same _DATA.SQL. Each writer is a temporary that ends with its
    // statement, so the first one is gone before the second opens the file.
    TTableDataFile(place, base, run).Write(QStringLiteral("first table\r\n"));
    TTableDataFile(DataFilePlace(Mode(2), QStringLiteral("TEASHOP"), QStringLiteral("T2")), base, run)
        .Write(QStringLiteral("second table\r\n"));
    EXPECT_EQ(FileText(QStringLiteral("_DATA.SQL")), QStringLiteral("first table\r\nsecond table\r\n"));

    // A higher run number makes the same path count as unopened, so the two earlier texts
    // disappear.
    TTableDataFile(place, base, run + 1).Write(QStringLiteral("next run\r\n"));
    EXPECT_EQ(FileText(QStringLiteral("_DATA.SQL")), QStringLiteral("next run\r\n"));
}

TEST_F(TableDataTest, GatheringFileCarriesTheRowsOfTheTables)
{
    InsertOneRow();
    EXPECT_EQ(ScriptOf(Mode(2, true, false)), QString());
    EXPECT_EQ(ScriptOf(Mode(2, true, false)), QString());
    // One run of the window: both outputs gather in the file.
    const QString text = FileText(QStringLiteral("TABLE/_DATA.SQL"));
    EXPECT_EQ(text.count(QStringLiteral("INSERT INTO TEASHOP.QS_ROWS")), 2) << text.toStdString();
    // The gathered file is also run as a script in an empty database, where its two statements
    // have to give two rows, one line each.
    EXPECT_EQ(RunIntoFreshDatabase(text).count(QLatin1Char('\n')), 2);
}

TEST_F(TableDataTest, OneScriptTakesTheRowsWhateverTheMode)
{
    InsertOneRow();
    for (int mode : {1, 2}) {
        // The settings ask for files and folders as well, to show that OneScript overrules them;
        // afterwards the output folder must still be empty.
        TTableDataSettings settings = Mode(mode, true);
        settings.OneScript = true;
        EXPECT_TRUE(ScriptOf(settings).startsWith(kBlobNote + QStringLiteral("INSERT INTO "))) << mode;
    }
    EXPECT_TRUE(QDir(base).isEmpty());
}

TEST_F(TableDataTest, TableWithoutRowsOpensNoDataFile)
{
    // No row is inserted in this test. The file is opened for rows, not ahead of them, so not even
    // its folder appears.
    EXPECT_EQ(ScriptOf(Mode(1)), QString());
    EXPECT_EQ(ScriptOf(Mode(2, true)), QString());
    EXPECT_TRUE(QDir(base).isEmpty());
}

TEST_F(TableDataTest, RowsIntoAMemoryStreamAreUtf16WithoutMark)
{
    Insert(QStringLiteral("1, '茶', NULL, NULL, NULL, NULL, NULL, NULL"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteTableRows(*window, RowsRequest(QStringLiteral("COPY_OWNER.QS_COPY")), TTableDataSettings{}, buffer);
    const QByteArray bytes = buffer.data();
    // FF FE is the byte order mark of little-endian UTF-16. The text is read from the first byte
    // on, so a mark would end up in front of the note.
    ASSERT_FALSE(bytes.startsWith("\xFF\xFE"));
    // fromUtf16 counts 16-bit units, hence half the number of bytes.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    EXPECT_TRUE(text.startsWith(kBlobNote + QStringLiteral("INSERT INTO COPY_OWNER.QS_COPY(")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("'茶'")));
}

TEST_F(TableDataTest, IndexScriptsFollowInOrderAndAFailingOneIsLeftOutWhole)
{
    QStringList asked;
    TqzObjectEditor editor;
    editor.Script = [&](TfrmObject&, const TqzScriptRequest& request, QIODevice& stream) {
        asked << request.Schema + QLatin1Char('.') + request.ObjectName;
        // The text is written before the failure, so BROKEN leaves a half-done script behind that
        // has to be thrown away. The other two end with Abort, and their text is kept.
        WriteScriptText(stream, QStringLiteral("CREATE INDEX %1\r\n/\r\n").arg(request.ObjectName));
        if (request.ObjectName == QLatin1String("BROKEN"))
            throw std::runtime_error("ORA-00942");
        Abort();
    };
    TqzObjectEditors::Register(otIndex, editor);
    // Set beforehand so that the last check can tell that the call itself clears it, even after a
    // script failed.
    AppOption.flgCallFromTbl = true;

    TqzFileBytes stream;
    AppendIndexScripts(*window,
                       {{QStringLiteral("TEASHOP"), QStringLiteral("IX1")},
                        {QStringLiteral("TEASHOP"), QStringLiteral("BROKEN")},
                        {QStringLiteral("OTHER"), QStringLiteral("IX2")}},
                       stream);
    // BROKEN is asked for and IX2 after it, so a failure doesn't stop the rest.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("TEASHOP.IX1"), QStringLiteral("TEASHOP.BROKEN"),
                                  QStringLiteral("OTHER.IX2")}));
    EXPECT_EQ(GetFileEncoding().decode(stream.Bytes()),
              QStringLiteral("CREATE INDEX IX1\r\n/\r\nCREATE INDEX IX2\r\n/\r\n"));
    EXPECT_FALSE(AppOption.flgCallFromTbl);
}

TEST_F(TableDataTest, NoIndexEditorWritesNoIndexScript)
{
    TqzFileBytes stream;
    // The flag has to be cleared even though there is no editor to call.
    AppOption.flgCallFromTbl = true;
    AppendIndexScripts(*window, {{QStringLiteral("TEASHOP"), QStringLiteral("IX1")}}, stream);
    EXPECT_TRUE(stream.Bytes().isEmpty());
    EXPECT_FALSE(AppOption.flgCallFromTbl);
}

} // namespace
