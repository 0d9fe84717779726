// The sample database's sqlldr with the SQL*Loader window's files, on a sample database file:
// an unloaded table loaded back into an empty copy, and the window's load run end to end.

#include "browser/objectwindowfixture.h"

#include "common/qzoption.h"
#include "common/testprompter.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "shell/qzstdctl.h"
#include "sqleditor/qzmemo.h"
#include "transfer/floader.h"
#include "transfer/transferwindows.h"
#include "transfer/unload.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QTabWidget>
#include <QToolBar>

namespace {

class StandInLoadTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        savedOption = AppOption;
        savedLoad = LoadOption;
        RegisterTransferWindows();
        // Another process reaches a sample database in a file only.
        identifier = QStringLiteral("sample:") + folders.root() + QStringLiteral("/sample db.db");
        database = sample::SampleDatabase::open(identifier);
        files = folders.root() + QStringLiteral("/my files");
        ASSERT_TRUE(QDir().mkpath(files));
        AppOption.TempDir = folders.root() + QStringLiteral("/work/");
        AppOption.Encoding = 2;
        LoadOption = TLoadOption();
        teashop = Connect();
        Exec("CREATE TABLE TEASHOP.MIX (ID NUMBER(5), NAME VARCHAR2(100), NOTE VARCHAR2(200), BORN DATE, "
             "STAMP TIMESTAMP, PRICE NUMBER(10,2))");
        const char* inserts[] = {
            "INSERT INTO TEASHOP.MIX VALUES (1, '山田 太郎', '緑茶, \"玉露\"', DATE '2024-02-29', "
            "TIMESTAMP '2024-02-29 23:59:58.125', 1234.5)",
            "INSERT INTO TEASHOP.MIX VALUES (2, 'it''s \"quoted\"', 'line one' || CHR(10) || 'line two' || "
            "CHR(13) "
            "|| CHR(10) || 'three', NULL, NULL, NULL)",
            "INSERT INTO TEASHOP.MIX VALUES (3, NULL, '  padded, with ,,, commas  ', DATE '1999-12-31', "
            "TIMESTAMP '2000-01-01 00:00:00', 0)",
            "INSERT INTO TEASHOP.MIX VALUES (4, '\"', '\"\"\"', TO_DATE('2026-12-16 09:30:05', 'YYYY-MM-DD "
            "HH24:MI:SS'), NULL, -7.25)",
        };
        for (const char* sql : inserts)
            Exec(sql);
        Exec("COMMIT");
    }
    void TearDown() override
    {
        teashop.reset();
        UnregisterTransferWindows();
        AppOption = savedOption;
        LoadOption = savedLoad;
        ObjectWindowFixture::TearDown();
    }

    std::unique_ptr<TqzConnection> Connect()
    {
        auto connection = std::make_unique<TqzConnection>();
        connection->setParam(QStringLiteral("User_Name"), QStringLiteral("TEASHOP"));
        connection->setParam(QStringLiteral("Password"), QStringLiteral("teashop"));
        connection->setParam(QStringLiteral("Database"), identifier);
        connection->open();
        return connection;
    }
    void Exec(const QString& sql)
    {
        TqzQuery query;
        query.setConnection(teashop.get());
        query.setParamCreate(false);
        query.setSQL(sql);
        query.execSQL();
    }
    QStringList Rows(const QString& sql)
    {
        TqzQuery query;
        query.setConnection(teashop.get());
        query.setParamCreate(false);
        query.setSQL(sql);
        query.open();
        QStringList out;
        for (; !query.eof(); query.next()) {
            QStringList cells;
            for (int i = 0; i < query.fieldCount(); ++i)
                cells << (query.fields(i).isNull() ? QStringLiteral("<null>") : query.fields(i).asString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList Mix(const char* table)
    {
        return Rows(
            QStringLiteral("SELECT ID, NAME, NOTE, TO_CHAR(BORN, 'YYYY-MM-DD HH24:MI:SS'), "
                           "TO_CHAR(STAMP, 'YYYY-MM-DD HH24:MI:SS.FF3'), PRICE FROM TEASHOP.%1 ORDER BY ID")
                .arg(QLatin1String(table)));
    }
    // The stand-in run in the files' folder with TEASHOP's logon; its exit code.
    int LoadInFiles(const QString& control)
    {
        QProcess process;
        process.setWorkingDirectory(files);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(QS_SQLLDR), {QStringLiteral("CONTROL=") + control});
        if (!process.waitForStarted(-1))
            return -1;
        process.write((QStringLiteral("TEASHOP/teashop@") + identifier + QLatin1Char('\n')).toUtf8());
        process.closeWriteChannel();
        if (!process.waitForFinished(-1))
            return -1;
        const QString out = QString::fromUtf8(process.readAll());
        if (process.exitCode() != 0)
            ADD_FAILURE() << out.toStdString();
        return process.exitCode();
    }
    // The window opened through the main window's 管理 menu.
    TfrmLoader* OpenLoader()
    {
        QMenuBar* bar = main->menuBar();
        QMenu* menu = main->Menu(QStringLiteral("mnuAdmin"));
        EXPECT_NE(menu, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QAction* entry = main->Action(QStringLiteral("actAdminLoad"));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        QApplication::processEvents();
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (auto* loader = qobject_cast<TfrmLoader*>(sub->widget()))
                return loader;
        return nullptr;
    }
    // The window's load page with the control file typed into its box, as a user leaves it.
    TfrmLoader* OpenLoadPage(const QString& control)
    {
        ShowMainWindow();
        OpenWindow(QStringLiteral("TEASHOP"));
        TfrmLoader* w = OpenLoader();
        if (!w)
            return nullptr;
        w->pagLoader()->setCurrentIndex(1);
        auto* controlBox = w->findChild<QLineEdit*>(QStringLiteral("txtControlFile"));
        QTest::keyClicks(controlBox, control);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(controlBox, &leave);
        return w;
    }
    // Yes to the question, OK to the message.
    static int Agree(QDialog& d)
    {
        auto& box = static_cast<TqzMessageDialog&>(d);
        return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
    }
    static void ClickExec(TfrmLoader* w)
    {
        auto* bar = w->findChild<QToolBar*>(QStringLiteral("tolCmd"));
        QTest::mouseClick(bar->widgetForAction(w->Action(QStringLiteral("actExec"))), Qt::LeftButton);
    }
    // The unloaded table's rows kept aside under another name, and the table emptied.
    void KeepAsideAndEmpty()
    {
        Exec("CREATE TABLE TEASHOP.MIX_ORIG AS SELECT * FROM TEASHOP.MIX");
        Exec("TRUNCATE TABLE TEASHOP.MIX");
        ASSERT_EQ(Rows("SELECT COUNT(*) FROM TEASHOP.MIX"), QStringList{"0"});
    }

    TqzOption savedOption;
    TLoadOption savedLoad;
    QString files;
    std::unique_ptr<TqzConnection> teashop;
};

} // namespace

TEST_F(StandInLoadTest, AnUnloadedTableLoadsBackIntoAnEmptyCopyRowForRow)
{
    const QList<TUnloadColumn> columns = {{QStringLiteral("ID"), QStringLiteral("NUMBER")},
                                          {QStringLiteral("NAME"), QStringLiteral("VARCHAR2")},
                                          {QStringLiteral("NOTE"), QStringLiteral("VARCHAR2")},
                                          {QStringLiteral("BORN"), QStringLiteral("DATE")},
                                          {QStringLiteral("STAMP"), QStringLiteral("TIMESTAMP(6)")},
                                          {QStringLiteral("PRICE"), QStringLiteral("NUMBER")}};
    const QStringList before = Mix("MIX");
    ASSERT_EQ(before.size(), 4);
    for (const int encoding : {2, 0, 3}) {
        SCOPED_TRACE(encoding);
        WriteUnloadFiles(*teashop, files, encoding, QStringLiteral("TEASHOP"), QStringLiteral("MIX"), columns,
                         true, true);
        if (encoding == 2)
            KeepAsideAndEmpty();
        else
            Exec("TRUNCATE TABLE TEASHOP.MIX");
        const int exitCode = LoadInFiles(QStringLiteral("TEASHOP.MIX.CTL"));
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(Mix("MIX"), before);
        EXPECT_EQ(Mix("MIX_ORIG"), before);
        EXPECT_FALSE(QFile::exists(files + QStringLiteral("/TEASHOP.MIX.bad")));
    }
}

// Texts longer than SQL*Loader's default field of 255 characters: a VARCHAR2 full to its 4,000
// bytes, NVARCHAR2 characters, a 5,000-character and a 1 MB CLOB, unloaded with the lengths of
// the dictionary and loaded back whole in each character set.
TEST_F(StandInLoadTest, TextsLongerThanTheDefaultFieldLoadBackWhole)
{
    Exec("CREATE TABLE TEASHOP.LONGS (ID NUMBER(5), V VARCHAR2(4000), N NVARCHAR2(2000), DOC CLOB)");
    const QString kana = QString(1333, QChar(0x3042)) + QLatin1Char('x'); // 4,000 bytes
    const QStringList docs = {QString(5000, QLatin1Char('d')),
                              QString(1 << 20, QLatin1Char('m')).replace(0, 3, QStringLiteral("茶\"'"))};
    {
        TqzQuery insert;
        insert.setConnection(teashop.get());
        insert.setParamCreate(true);
        insert.setSQL(QStringLiteral("INSERT INTO TEASHOP.LONGS VALUES (:ID, :V, :N, :DOC)"));
        for (int i = 0; i < docs.size(); ++i) {
            insert.paramByName(QStringLiteral("ID")).setAsInteger(i + 1);
            insert.paramByName(QStringLiteral("V"))
                .setAsWideString(i == 0 ? kana : QString(4000, QLatin1Char('v')));
            insert.paramByName(QStringLiteral("N")).setAsWideString(QString(2000, QChar(0x8336)));
            insert.paramByName(QStringLiteral("DOC")).setAsMemo(docs.at(i));
            insert.execSQL();
        }
        Exec("COMMIT");
    }
    const QString select = QStringLiteral("SELECT ID, LENGTHB(V), LENGTH(N), DBMS_LOB.GETLENGTH(DOC), "
                                          "DBMS_LOB.SUBSTR(DOC, 20, 1) FROM TEASHOP.LONGS ORDER BY ID");
    const QStringList before = Rows(select);
    ASSERT_EQ(before, QStringList({"1|4000|2000|5000|dddddddddddddddddddd",
                                   QStringLiteral("2|4000|2000|1048576|茶\"'mmmmmmmmmmmmmmmmm")}));
    const QStringList whole = Rows("SELECT V, N, DOC FROM TEASHOP.LONGS ORDER BY ID");
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    for (const int encoding : {2, 0, 3}) {
        SCOPED_TRACE(encoding);
        TqzUnloader(*w, files + QLatin1Char('/'), encoding)
            .Unload(QStringLiteral("TEASHOP"), QStringLiteral("LONGS"), true, true);
        const QString control =
            QString::fromLatin1(TestEnv::readFile(files + QStringLiteral("/TEASHOP.LONGS.CTL")));
        const qint64 unit = encoding == 2 ? 3 : 2;
        EXPECT_TRUE(control.contains(QStringLiteral("\"V\" CHAR(%1),").arg(4000 * unit)))
            << control.toStdString();
        EXPECT_TRUE(control.contains(QStringLiteral("\"N\" CHAR(%1),").arg(4000 * unit)))
            << control.toStdString();
        EXPECT_TRUE(control.contains(QStringLiteral("\"DOC\" CHAR(%1)\r\n").arg((1 << 20) * unit)))
            << control.toStdString();
        Exec("TRUNCATE TABLE TEASHOP.LONGS");
        EXPECT_EQ(LoadInFiles(QStringLiteral("TEASHOP.LONGS.CTL")), 0);
        EXPECT_EQ(Rows(select), before);
        EXPECT_TRUE(Rows("SELECT V, N, DOC FROM TEASHOP.LONGS ORDER BY ID") == whole);
    }
    // The control file alone measures the CLOB all the same.
    QFile::remove(files + QStringLiteral("/TEASHOP.LONGS.CTL"));
    TqzUnloader(*w, files + QLatin1Char('/'), 2)
        .Unload(QStringLiteral("TEASHOP"), QStringLiteral("LONGS"), true, false);
    EXPECT_TRUE(TestEnv::readFile(files + QStringLiteral("/TEASHOP.LONGS.CTL"))
                    .contains(QByteArray("\"DOC\" CHAR(") + QByteArray::number(3 << 20) + ")"));
}

// Binary columns are unloaded as hexadecimal with fields long enough for it, so that the load
// puts back the very bytes: zero bytes, bytes that are no UTF-8, a BLOB and a LONG RAW beyond
// 255 characters.
TEST_F(StandInLoadTest, BinaryValuesLoadBackByteForByte)
{
    Exec("CREATE TABLE TEASHOP.BINS (ID NUMBER(5), B BLOB, R RAW(16), L LONG RAW)");
    QByteArray all;
    for (int i = 0; i < 3000; ++i)
        all += static_cast<char>(i % 256);
    const QList<QByteArray> blobs = {QByteArray::fromHex("DEADBEEF00"), all};
    const QList<QByteArray> raws = {QByteArray::fromHex("00FF10C3"), QByteArray::fromHex("80")};
    {
        TqzQuery insert;
        insert.setConnection(teashop.get());
        insert.setParamCreate(true);
        insert.setSQL(QStringLiteral("INSERT INTO TEASHOP.BINS VALUES (:ID, :B, :R, :L)"));
        for (int i = 0; i < blobs.size(); ++i) {
            insert.paramByName(QStringLiteral("ID")).setAsInteger(i + 1);
            insert.paramByName(QStringLiteral("B")).setAsBytes(blobs.at(i));
            insert.paramByName(QStringLiteral("R")).setAsBytes(raws.at(i));
            insert.paramByName(QStringLiteral("L")).setAsBytes(blobs.at(1 - i));
            insert.execSQL();
        }
        Exec("INSERT INTO TEASHOP.BINS VALUES (3, NULL, NULL, NULL)");
        Exec("COMMIT");
    }
    const auto bytes = [this] {
        TqzQuery query;
        query.setConnection(teashop.get());
        query.setParamCreate(false);
        query.setFetchBlobs(true);
        query.setSQL(QStringLiteral("SELECT B, R, L FROM TEASHOP.BINS ORDER BY ID"));
        query.open();
        QList<QByteArray> out;
        for (; !query.eof(); query.next())
            for (int i = 0; i < query.fieldCount(); ++i)
                out << (query.fields(i).isNull() ? QByteArray("<null>") : query.fields(i).asBytes());
        return out;
    };
    const QList<QByteArray> before = bytes();
    ASSERT_EQ(before, QList<QByteArray>({blobs.at(0), raws.at(0), all, all, raws.at(1), blobs.at(0), "<null>",
                                         "<null>", "<null>"}));
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    for (const int encoding : {2, 0, 3}) {
        SCOPED_TRACE(encoding);
        TqzUnloader(*w, files + QLatin1Char('/'), encoding)
            .Unload(QStringLiteral("TEASHOP"), QStringLiteral("BINS"), true, true);
        Exec("TRUNCATE TABLE TEASHOP.BINS");
        EXPECT_EQ(LoadInFiles(QStringLiteral("TEASHOP.BINS.CTL")), 0);
        EXPECT_EQ(bytes(), before);
    }
}

TEST_F(StandInLoadTest, TablesAndColumnsOfHostileNamesGoThroughTheUnloadedFilesAndBack)
{
    for (const HostileName& h : kHostileNames) {
        if (h.ObjectKind != HostileName::Table)
            continue;
        SCOPED_TRACE(h.Name);
        const QString table = QStringLiteral("TEASHOP.") + h.quoted();
        Exec(HostileCreateStatement(h, QStringLiteral("TEASHOP")));
        Exec(QStringLiteral("ALTER TABLE %1 ADD (%2 VARCHAR2(20))").arg(table, h.quoted()));
        Exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'a,\"b\"', 'x')").arg(table));
        Exec(QStringLiteral("INSERT INTO %1 VALUES (2, NULL, 'it''s')").arg(table));
        Exec("COMMIT");
        const QString select =
            QStringLiteral("SELECT ID, NOTE, %1 FROM %2 ORDER BY ID").arg(h.quoted(), table);
        const QStringList before = Rows(select);
        WriteUnloadFiles(*teashop, files, 2, QStringLiteral("TEASHOP"), h.name(),
                         {{QStringLiteral("ID"), QStringLiteral("NUMBER")},
                          {QStringLiteral("NOTE"), QStringLiteral("VARCHAR2")},
                          {h.name(), QStringLiteral("VARCHAR2")}},
                         true, true);
        Exec(QStringLiteral("TRUNCATE TABLE ") + table);
        EXPECT_EQ(LoadInFiles(UnloadFileStem(QStringLiteral("TEASHOP"), h.name()) + QStringLiteral(".CTL")),
                  0);
        EXPECT_EQ(Rows(select), before);
    }
}

TEST_F(StandInLoadTest, TheLoaderWindowRunsTheStandInOnTheSampleDatabase)
{
    const QString control = files + QStringLiteral("/load me.ctl");
    TestEnv::writeFile(control, "LOAD DATA\r\nAPPEND INTO TABLE TEASHOP.MIX\r\n"
                                "FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"' TRAILING NULLCOLS\r\n"
                                "(ID, NAME, PRICE)\r\n");
    TestEnv::writeFile(files + QStringLiteral("/load me.DAT"), "10,\"煎茶\",3.5\r\n11,bad,x\r\n12\r\n");
    TfrmLoader* w = OpenLoadPage(control);
    ASSERT_NE(w, nullptr);
    // The sample database's own sqlldr, beside the program.
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("txtLoader"))->text(), QStringLiteral(QS_SQLLDR));
    const QString log = w->findChild<QLineEdit*>(QStringLiteral("txtLogFile"))->text();

    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    // One record rejected: sqlldr's warning exit code, a load done in part, with its counts and
    // the bad file that holds the rejected row; no failure of the tool.
    ASSERT_EQ(prompter.texts().size(), 2);
    const QString said = prompter.texts().at(1);
    EXPECT_TRUE(
        said.startsWith(QStringLiteral("ロードを完了しましたが、読み込まれなかった行があります。\r\n"
                                       "読み込んだ行: 2 件／拒否された行: 1 件／破棄された行: 0 件\r\n"
                                       "拒否された行は不良ファイル ")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("load me.bad"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("失敗"))) << said.toStdString();
    EXPECT_EQ(prompter.icons().at(1), TqzMessageDialog::Icon::Warning);
    EXPECT_EQ(Rows("SELECT ID, NAME, PRICE FROM TEASHOP.MIX WHERE ID >= 10 ORDER BY ID"),
              QStringList({"10|煎茶|3.5", "12|<null>|<null>"}));
    // The log page shows the log file, which names the rejected record, in place of the
    // screen output.
    EXPECT_TRUE(w->txtLog()->Text().contains(QStringLiteral("2 Rows successfully loaded.")))
        << w->txtLog()->Text().toStdString();
    EXPECT_TRUE(w->txtLog()->Text().contains(QStringLiteral("Record 2: Rejected - Error on table")))
        << w->txtLog()->Text().toStdString();
    EXPECT_FALSE(w->txtLog()->Text().contains(QStringLiteral("Commit point reached")))
        << w->txtLog()->Text().toStdString();
    EXPECT_TRUE(TestEnv::readFile(log).contains("1 Row not loaded due to data errors.")) << log.toStdString();
    EXPECT_EQ(TestEnv::readFile(files + QStringLiteral("/load me.bad")), QByteArray("11,bad,x\n"));
}

// A load that reaches its limit of errors stops there: the window says it stopped and how many
// records of the file were never read, which are in no bad file either.
TEST_F(StandInLoadTest, ALoadStoppedAtItsErrorLimitSaysHowManyRecordsWereNotRead)
{
    const QString control = files + QStringLiteral("/stop.ctl");
    TestEnv::writeFile(control, "LOAD DATA\r\nAPPEND INTO TABLE TEASHOP.MIX\r\n"
                                "FIELDS TERMINATED BY ',' TRAILING NULLCOLS\r\n(ID, NAME, PRICE)\r\n");
    // Record 1 loads; records 2 to 4 are refused, the third refusal is over ERRORS=2; records
    // 5 to 10 are never read.
    QByteArray data = "20,ok,1\r\n21,bad,x\r\n22,bad,x\r\n23,bad,x\r\n";
    for (int id = 24; id < 30; ++id)
        data += QByteArray::number(id) + ",later,2\r\n";
    TestEnv::writeFile(files + QStringLiteral("/stop.DAT"), data);
    TfrmLoader* w = OpenLoadPage(control);
    ASSERT_NE(w, nullptr);
    auto* errors = w->findChild<QLineEdit*>(QStringLiteral("txtErrors"));
    ASSERT_NE(errors, nullptr);
    errors->setFocus();
    errors->selectAll();
    QTest::keyClicks(errors, QStringLiteral("2"));

    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    ASSERT_EQ(prompter.texts().size(), 2);
    const QString said = prompter.texts().at(1);
    EXPECT_TRUE(said.startsWith(QStringLiteral(
        "ロードを中断しました。ERRORS の上限を超えたため、残りのレコードは読み込まれていません。\r\n"
        "読み込まれなかったレコード: 6 件 (不良ファイルにもありません)\r\n"
        "読み込んだ行: 1 件／拒否された行: 3 件／破棄された行: 0 件\r\n")))
        << said.toStdString();
    EXPECT_EQ(prompter.icons().at(1), TqzMessageDialog::Icon::Warning);
    EXPECT_EQ(Rows("SELECT ID FROM TEASHOP.MIX WHERE ID >= 20 ORDER BY ID"), QStringList{"20"});
    EXPECT_TRUE(w->txtLog()->Text().contains(QStringLiteral("MAXIMUM ERROR COUNT EXCEEDED")))
        << w->txtLog()->Text().toStdString();
}

TEST_F(StandInLoadTest, AMemoryDatabaseIsRefusedBeforeTheStandInRuns)
{
    identifier = QStringLiteral("sample:memory:standin");
    database = sample::SampleDatabase::open(identifier);
    const QString control = files + QStringLiteral("/m.ctl");
    TestEnv::writeFile(control,
                       "LOAD DATA INFILE * INTO TABLE T FIELDS TERMINATED BY ',' (ID)\nBEGINDATA\n1\n");
    ShowMainWindow();
    OpenWindow(QStringLiteral("TEASHOP"));
    TfrmLoader* w = OpenLoader();
    ASSERT_NE(w, nullptr);
    w->pagLoader()->setCurrentIndex(1);
    w->findChild<QLineEdit*>(QStringLiteral("txtControlFile"))->setText(control);
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    auto* bar = w->findChild<QToolBar*>(QStringLiteral("tolCmd"));
    QTest::mouseClick(bar->widgetForAction(w->Action(QStringLiteral("actExec"))), Qt::LeftButton);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().startsWith(QStringLiteral(
        "メモリ上のサンプルデータベース (sample:memory:standin) には sqlldr から接続できません。")))
        << prompter.texts().first().toStdString();
    EXPECT_EQ(w->pagLoader()->currentIndex(), 1);
}
