// The SQL history and favourites files: numbering, dropping and reusing history entries, the
// index encodings, indexes that cannot be read, and the favourites operations.

#include "sqllogfixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <memory>
#include <vector>

namespace {

QStringList Names(std::initializer_list<int> numbers, const char* prefix = "SQLLOG")
{
    QStringList names;
    for (int n : numbers)
        names << QStringLiteral("%1%2.SQL").arg(QLatin1String(prefix)).arg(n);
    return names;
}

} // namespace

TEST_F(SQLLogTest, NewEntriesTakeTheLowestFreeNumberAndGoFirst)
{
    AppOption.SQLBuf = 3;
    for (const char* text : {"SELECT 1 FROM DUAL", "SELECT 2 FROM DUAL", "SELECT 3 FROM DUAL"})
        EXPECT_TRUE(AddSQLHistory({QString::fromLatin1(text)}));
    EXPECT_EQ(SQLHistoryIndex, Names({3, 2, 1}));
    EXPECT_EQ(Lines("SQLLOG.IDX"), Names({3, 2, 1}));

    // Full: the oldest entry (the last line) goes, and its number is used again.
    EXPECT_TRUE(AddSQLHistory({"SELECT 4", "  FROM DUAL"}));
    EXPECT_EQ(SQLHistoryIndex, Names({1, 3, 2}));
    EXPECT_EQ(Lines("SQLLOG.IDX"), Names({1, 3, 2}));
    EXPECT_EQ(Lines("SQLLOG1.SQL"), (QStringList{"SELECT 4", "  FROM DUAL"}));
    EXPECT_EQ(QFileInfo(Path("SQLLOG1.SQL")).permissions() & 0x0077, 0) << "history files are the user's own";
}

TEST_F(SQLLogTest, ADeletedEntrysNumberIsUsedAgainAndItsOldFileOverwritten)
{
    WriteHistory(Names({3, 2, 1}));
    DeleteSQLLogEntries(slpHistory, {1});
    EXPECT_EQ(Lines("SQLLOG.IDX"), Names({3, 1}));
    EXPECT_TRUE(Exists("SQLLOG2.SQL")) << "a deleted entry's file stays";

    EXPECT_TRUE(AddSQLHistory({"UPDATE TEA_SHOP SET NAME = NAME"}));
    EXPECT_EQ(SQLHistoryIndex, Names({2, 3, 1}));
    EXPECT_EQ(Lines("SQLLOG2.SQL"), QStringList{"UPDATE TEA_SHOP SET NAME = NAME"});
}

TEST_F(SQLLogTest, NumbersAreComparedWithoutRegardToCase)
{
    WriteHistory({"sqllog1.sql"});
    EXPECT_TRUE(AddSQLHistory({"SELECT 1 FROM DUAL"}));
    EXPECT_EQ(SQLHistoryIndex, (QStringList{"SQLLOG2.SQL", "sqllog1.sql"}));
}

TEST_F(SQLLogTest, ALoweredBufferDropsOneLinePerRunAndWritesOnlyWhenANumberIsFree)
{
    QStringList index;
    for (int n = 1; n <= 32; ++n)
        index << QStringLiteral("SQLLOG%1.SQL").arg(n);
    WriteHistory(index); // SQLLOG32 is the oldest
    AppOption.SQLBuf = 10;
    const QByteArray indexBefore = Bytes("SQLLOG.IDX");
    for (int run = 0; run < 22; ++run) {
        SCOPED_TRACE(run);
        EXPECT_FALSE(AddSQLHistory({"SELECT 1 FROM DUAL"})) << "no number up to 10 is free";
    }
    EXPECT_EQ(SQLHistoryIndex.size(), 10);
    EXPECT_EQ(Bytes("SQLLOG.IDX"), indexBefore) << "the drops live in memory only";

    // The next drop frees number 10.
    EXPECT_TRUE(AddSQLHistory({"SELECT 'new' FROM DUAL"}));
    EXPECT_EQ(SQLHistoryIndex.first(), "SQLLOG10.SQL");
    EXPECT_EQ(SQLHistoryIndex.size(), 10);
    EXPECT_EQ(Lines("SQLLOG.IDX"), SQLHistoryIndex);
    EXPECT_EQ(Lines("SQLLOG10.SQL"), QStringList{"SELECT 'new' FROM DUAL"});
}

TEST_F(SQLLogTest, NoHistoryWithoutABuffer)
{
    AppOption.SQLBuf = 0;
    EXPECT_FALSE(AddSQLHistory({"SELECT 1 FROM DUAL"}));
    EXPECT_FALSE(Exists("SQLLOG.IDX"));
    EXPECT_FALSE(Exists("SQLLOG1.SQL"));
}

TEST_F(SQLLogTest, IndexesCarryTheMarkOfTheTextFileEncoding)
{
    struct Case
    {
        int option;
        QByteArray start; // the index's first bytes: mark, then "SQLLOG1.SQL"
    };
    const Case cases[] = {
        {0, QByteArray("SQLLOG1")},
        {2, QByteArray("\xEF\xBB\xBFSQLLOG1")},
        {3, QByteArray("\xFF\xFES\0Q\0", 6)},
        {4, QByteArray("\xFE\xFF\0S\0Q", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        QDir(work).removeRecursively();
        SQLHistoryIndex.clear();
        AppOption.Encoding = c.option;
        AppOption.TempDir = work + QString::number(c.option) + QLatin1Char('/');
        ASSERT_TRUE(AddSQLHistory({"SELECT 1 FROM DUAL"}));
        EXPECT_TRUE(TestEnv::readFile(AppOption.TempDir + "SQLLOG.IDX").startsWith(c.start));
        // Read back by its mark, whatever the option says now.
        AppOption.Encoding = 0;
        EXPECT_EQ(
            LoadLinesFromFile(AppOption.TempDir + "SQLLOG.IDX", TqzTextEncoding(TextEncodingKind::Ansi)),
            QStringList{"SQLLOG1.SQL"});
    }
}

TEST_F(SQLLogTest, AnIndexWrittenInAnotherEncodingIsReadByItsMark)
{
    Write("SQLLOG.IDX", Names({2, 1}), TqzTextEncoding(TextEncodingKind::Utf16BE));
    EXPECT_TRUE(AddSQLHistory({"SELECT 3 FROM DUAL"}));
    EXPECT_EQ(SQLHistoryIndex, Names({3, 2, 1}));
}

TEST_F(SQLLogTest, OpeningAnSQLWindowWritesTheHistoryInTheEncodingItWasReadIn)
{
    struct Case
    {
        const char* name;
        TextEncodingKind written;
        bool mark;
        QByteArray start;
    };
    const Case cases[] = {
        {"ANSI without a mark", TextEncodingKind::Ansi, false, QByteArray("SQLLOG1")},
        {"UTF-16BE with its mark", TextEncodingKind::Utf16BE, true, QByteArray("\xFE\xFF\0S", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppOption.TempDir = work + QString::fromLatin1(c.name) + QLatin1Char('/');
        QDir().mkpath(AppOption.TempDir);
        SaveLinesToFile(Names({1}), AppOption.TempDir + "SQLLOG.IDX", TqzTextEncoding(c.written), c.mark);
        SaveSQLLogIndexesOnWindowOpen();
        EXPECT_TRUE(TestEnv::readFile(AppOption.TempDir + "SQLLOG.IDX").startsWith(c.start));
        // The favourites index is written in the text-file encoding (UTF-8), empty.
        EXPECT_EQ(TestEnv::readFile(AppOption.TempDir + "SQLLOGF.IDX"), QByteArray("\xEF\xBB\xBF"));
    }
}

TEST_F(SQLLogTest, AnUnreadableIndexIsSetAsideWithOneNoticeAndTheHistoryStartsAnew)
{
    WriteHistory(Names({2, 1}));
    Write("SQLLOGF.IDX", {"SQLLOGF1.SQL 売上"});
    Write("SQLLOGF1.SQL", {"SELECT 1 FROM DUAL"});
    const QByteArray before = Bytes("SQLLOG.IDX");
    if (!MakeUnreadable("SQLLOG.IDX"))
        GTEST_SKIP() << "the file stays readable for this process";

    EXPECT_FALSE(SQLLogIndexUnreadable(slpHistory));
    const QStringList notices = TakeSQLLogNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("退避しました"))) << notices.first().toStdString();
    EXPECT_TRUE(TakeSQLLogNotices().isEmpty()) << "told once";
    RestoreFileAccess();
    const QStringList aside =
        QDir(work).entryList({QStringLiteral("SQLLOG.IDX.damaged-*")}, QDir::Files | QDir::System);
    ASSERT_EQ(aside.size(), 1);
    QFile::setPermissions(Path(aside.first()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(Bytes(aside.first()), before) << "the set-aside index keeps its entries";

    EXPECT_TRUE(AddSQLHistory({"SELECT 3 FROM DUAL"}));
    EXPECT_EQ(SQLHistoryIndex, Names({1}));
    EXPECT_EQ(Lines("SQLLOG.IDX"), Names({1}));
    EXPECT_EQ(Lines("SQLLOG1.SQL"), QStringList{"SELECT 3 FROM DUAL"});
    EXPECT_EQ(FavoriteSQLIndex, QStringList{"SQLLOGF1.SQL 売上"});
}

TEST_F(SQLLogTest, AnUnreadableIndexThatCannotBeSetAsideIsNeverWrittenOver)
{
    WriteHistory(Names({2, 1}));
    const QByteArray before = Bytes("SQLLOG.IDX");
    if (!MakeUnreadable("SQLLOG.IDX"))
        GTEST_SKIP() << "the file stays readable for this process";
    QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    EXPECT_TRUE(SQLLogIndexUnreadable(slpHistory));
    EXPECT_EQ(TakeSQLLogNotices().size(), 1);
    EXPECT_THROW(AddSQLHistory({"SELECT 3 FROM DUAL"}), ETextFileError);
    EXPECT_TRUE(FirstSQLHistoryWriteFailure());
    EXPECT_FALSE(FirstSQLHistoryWriteFailure()) << "a failed write is reported once";
    EXPECT_TRUE(SQLHistoryIndex.isEmpty());

    QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    RestoreFileAccess();
    QFile::setPermissions(Path("SQLLOG.IDX"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(Bytes("SQLLOG.IDX"), before) << "the index keeps the entries it could not give";
    EXPECT_FALSE(Exists("SQLLOG3.SQL"));
}

TEST_F(SQLLogTest, AMissingFavouritesIndexStartsEmptyBesideAReadableHistory)
{
    WriteHistory(Names({1}));
    SaveSQLLogIndexesOnWindowOpen();
    EXPECT_EQ(SQLHistoryIndex, Names({1}));
    EXPECT_TRUE(FavoriteSQLIndex.isEmpty());
    EXPECT_EQ(Lines("SQLLOG.IDX"), Names({1}));
}

TEST_F(SQLLogTest, FavouriteLinesSplitIntoFileAndName)
{
    struct Case
    {
        const char* line;
        const char* file;
        const char* name;
    };
    const Case cases[] = {
        {"SQLLOGF1.SQL お気に入りSQL", "SQLLOGF1.SQL", "お気に入りSQL"},
        {"SQLLOGF12.SQL \t 月次集計 \t", "SQLLOGF12.SQL", "月次集計"},
        {"SQLLOGF3.SQL", "SQLLOGF3.SQL", ""},
        // The separator is any one character.
        {"SQLLOGF4.SQL_x", "SQLLOGF4.SQL", "x"},
        // The first ".SQL" ends the file name, in upper case only.
        {"SQLLOGF5.sql.SQL name", "SQLLOGF5.sql.SQL", "name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(FavoriteFileName(QString::fromUtf8(c.line)), QString::fromUtf8(c.file));
        EXPECT_EQ(FavoriteDisplayName(QString::fromUtf8(c.line)), QString::fromUtf8(c.name));
    }
}

TEST_F(SQLLogTest, RegisteredEntriesKeepTheHistorysOrderOnTopOfTheFavourites)
{
    WriteHistory(Names({3, 2, 1}));
    // The dialog registers the selected entries from the last to the first.
    RegisterFavorite(2);
    RegisterFavorite(0);
    EXPECT_EQ(FavoriteSQLIndex, (QStringList{"SQLLOGF2.SQL お気に入りSQL", "SQLLOGF1.SQL お気に入りSQL"}));
    EXPECT_EQ(Lines("SQLLOGF.IDX"), FavoriteSQLIndex);
    EXPECT_EQ(Lines("SQLLOGF1.SQL"), QStringList{"SELECT 'SQLLOG1.SQL' FROM DUAL"});
    EXPECT_EQ(Lines("SQLLOGF2.SQL"), QStringList{"SELECT 'SQLLOG3.SQL' FROM DUAL"});
}

TEST_F(SQLLogTest, AFavouriteNumberIsFreeOnlyWhenNoLineMentionsIt)
{
    WriteHistory(Names({1}));
    Write("SQLLOGF.IDX", {"SQLLOGF2.SQL 前回の SQLLOGF1.SQL の写し"});
    RegisterFavorite(0);
    EXPECT_EQ(FavoriteSQLIndex.first(), "SQLLOGF3.SQL お気に入りSQL");
}

TEST_F(SQLLogTest, AFailedRegistrationLeavesTheFavouritesAsTheyWere)
{
    Write("SQLLOG.IDX", Names({1})); // its file is missing
    Write("SQLLOGF.IDX", {"SQLLOGF1.SQL 売上"});
    EXPECT_THROW(RegisterFavorite(0), ETextFileError);
    EXPECT_EQ(FavoriteSQLIndex, QStringList{"SQLLOGF1.SQL 売上"}) << "no line whose file was never written";
    EXPECT_FALSE(Exists("SQLLOGF2.SQL"));
}

TEST_F(SQLLogTest, RenameMoveAndDeleteWriteTheIndexAndLeaveTheFiles)
{
    Write("SQLLOGF.IDX", {"SQLLOGF1.SQL 一", "SQLLOGF2.SQL 二", "SQLLOGF3.SQL 三"});
    for (int n : {1, 2, 3})
        Write(QStringLiteral("SQLLOGF%1.SQL").arg(n), {"SELECT 1 FROM DUAL"});

    RenameFavorite(1, QStringLiteral("  新しい名前\t\r\n"));
    EXPECT_EQ(Lines("SQLLOGF.IDX"),
              (QStringList{"SQLLOGF1.SQL 一", "SQLLOGF2.SQL 新しい名前", "SQLLOGF3.SQL 三"}));

    EXPECT_TRUE(MoveSQLLogEntry(slpFavorite, 1, -1));
    EXPECT_FALSE(MoveSQLLogEntry(slpFavorite, 0, -1)) << "the first entry cannot go up";
    EXPECT_FALSE(MoveSQLLogEntry(slpFavorite, 2, 1)) << "the last entry cannot go down";
    EXPECT_EQ(Lines("SQLLOGF.IDX"),
              (QStringList{"SQLLOGF2.SQL 新しい名前", "SQLLOGF1.SQL 一", "SQLLOGF3.SQL 三"}));

    DeleteSQLLogEntries(slpFavorite, {2, 0});
    EXPECT_EQ(Lines("SQLLOGF.IDX"), QStringList{"SQLLOGF1.SQL 一"});
    for (int n : {1, 2, 3})
        EXPECT_TRUE(Exists(QStringLiteral("SQLLOGF%1.SQL").arg(n)));
}

// Run only as a child of the test below: says it is ready, waits for the start, then adds
// thirty entries tagged with its name to the history of the folder it is given.
TEST_F(SQLLogTest, DISABLED_ChildAddsEntries)
{
    const QString folder = qEnvironmentVariable("QS_SQLLOG_CHILD_DIR");
    const QString tag = qEnvironmentVariable("QS_SQLLOG_CHILD_TAG");
    AppOption.TempDir = folder;
    AppOption.SQLBuf = 100;
    TestEnv::writeFile(folder + QStringLiteral("ready-") + tag, "");
    for (int wait = 0; wait < 60000 && !QFile::exists(folder + QStringLiteral("go")); ++wait)
        QThread::msleep(1);
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(AddSQLHistory({QStringLiteral("SELECT '%1 %2' FROM DUAL").arg(tag).arg(i)}));
}

TEST_F(SQLLogTest, TwoRunningCopiesAddingAtOnceKeepEachOthersEntries)
{
    QDir().mkpath(work);
    std::vector<std::unique_ptr<QProcess>> children;
    for (const char* tag : {"A", "B"}) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QS_SQLLOG_CHILD_DIR"), work);
        environment.insert(QStringLiteral("QS_SQLLOG_CHILD_TAG"), QString::fromLatin1(tag));
        child->setProcessEnvironment(environment);
        child->setProcessChannelMode(QProcess::ForwardedChannels);
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=SQLLogTest.DISABLED_ChildAddsEntries"),
                      QStringLiteral("--gtest_also_run_disabled_tests")});
        children.push_back(std::move(child));
    }
    // Both start adding at the same moment.
    for (int wait = 0; wait < 60000 && !(Exists("ready-A") && Exists("ready-B")); ++wait)
        QThread::msleep(1);
    TestEnv::writeFile(Path("go"), "");
    for (const auto& child : children) {
        ASSERT_TRUE(child->waitForFinished(120000));
        EXPECT_EQ(child->exitCode(), 0);
    }
    const QStringList index = Lines("SQLLOG.IDX");
    EXPECT_EQ(index.size(), 60) << index.join(u' ').toStdString();
    QSet<QString> texts;
    for (const QString& name : index)
        texts.insert(Lines(name).join(u'\n'));
    for (const char* tag : {"A", "B"})
        for (int i = 0; i < 30; ++i)
            EXPECT_TRUE(
                texts.contains(QStringLiteral("SELECT '%1 %2' FROM DUAL").arg(QLatin1String(tag)).arg(i)))
                << tag << i;
}
