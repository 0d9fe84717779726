// The Data Pump export and import windows on the sample database, opened through the main
// window's 管理 menu, running a stand-in of expdp and impdp that records its arguments, its
// standard input and the parameter file it was given, and that writes the SQL file of a dump
// into the directory object's folder.

#include "browser/objectwindowfixture.h"

#include "admin/adminwindows.h"
#include "admin/fusrlist.h"
#include "browser/qzobjectsession.h"
#include "common/qzoption.h"
#include "common/qzreg.h"
#include "common/testprompter.h"
#include "platform/db/sample/instance/samplerdsfiles.h"
#include "shell/eabort.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"
#include "sqleditor/qzmemo.h"
#include "transfer/fexpdp.h"
#include "transfer/fimpdp.h"
#include "transfer/fimpdplist.h"
#include "transfer/qzduallist.h"
#include "transfer/toolparams.h"
#include "transfer/transferwindows.h"

#include "support/qstringprint.h"
#include "support/testenv.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

namespace {

class DataPumpWindowTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        savedOption = AppOption;
        savedExpdp = ExpdpOption;
        savedImpdp = ImpdpOption;
        savedPath = qgetenv("PATH");
        RegisterAdminWindows();
        RegisterTransferWindows();
        TfrmUserList::ExportdpUsers = ExportdpUsers;

        work = folders.root() + QStringLiteral("/work dir/");
        dumps = folders.root() + QStringLiteral("/dp dumps");
        record = folders.root() + QStringLiteral("/record");
        for (const QString& dir : {dumps, record})
            ASSERT_TRUE(QDir().mkpath(dir));
        AppOption.TempDir = work;
        AppOption.NLS_LANG.clear();
        tool = MakeTool();
        // The dump contents list finds impdp through the search path.
        qputenv("PATH", (QFileInfo(tool).path() + QLatin1Char(':')).toLocal8Bit() + savedPath);
        {
            auto session = Open(QStringLiteral("QSADMIN"));
            session->ExecuteSQL(QStringLiteral("CREATE DIRECTORY PUMP AS '") + dumps + QStringLiteral("'"));
        }
        ExpdpOption = TExpdpOption();
        ExpdpOption.ExpdpDirObj = QStringLiteral("PUMP");
        ExpdpOption.ExpdpFile = QStringLiteral("EXPDPDAT.DMP");
        ExpdpOption.ExpdpLogDirObj = QStringLiteral("PUMP");
        ExpdpOption.LogFile = QStringLiteral("EXPDP.LOG");
        ExpdpOption.Grants = ExpdpOption.Indexes = ExpdpOption.Rows = ExpdpOption.Constraints = true;
        ExpdpOption.ExpPgm = tool;
        ImpdpOption = TImpdpOption();
        ImpdpOption.ImpdpDirObj = QStringLiteral("PUMP");
        ImpdpOption.ImpFile = QStringLiteral("EXPDPDAT.DMP");
        ImpdpOption.ImpdpLogDirObj = QStringLiteral("PUMP");
        ImpdpOption.LogFile = QStringLiteral("IMPDP.LOG");
        ImpdpOption.Grants = ImpdpOption.Indexes = ImpdpOption.Rows = ImpdpOption.Constraints = true;
        ImpdpOption.ImpPgm = tool;
        ShowMainWindow();
    }
    void TearDown() override
    {
        TfrmUserList::ExportdpUsers = nullptr;
        UnregisterTransferWindows();
        AppOption = savedOption;
        ExpdpOption = savedExpdp;
        ImpdpOption = savedImpdp;
        qputenv("PATH", savedPath);
        ObjectWindowFixture::TearDown();
    }

    // Records what it is given; copies "sqlsource" to the SQL file named by SQLFILE= in the
    // directory's folder; exits with the code in "exitcode" (0 without it).
    QString MakeTool()
    {
        const QString path = folders.root() + QStringLiteral("/oracle bin/impdp");
        QDir().mkpath(QFileInfo(path).path());
        TestEnv::writeFile(path, "#!/bin/sh\n"
                                 "rec='" +
                                     record.toLocal8Bit() +
                                     "'\n"
                                     "dumps='" +
                                     dumps.toLocal8Bit() +
                                     "'\n"
                                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$rec/argv.tmp\"\n"
                                     "cat > \"$rec/stdin\"\n"
                                     "for a in \"$@\"; do case \"$a\" in\n"
                                     "  PARFILE=*) cp \"${a#PARFILE=}\" \"$rec/parfile\"\n"
                                     "    stat -c %a \"${a#PARFILE=}\" > \"$rec/parfile_mode\";;\n"
                                     "  SQLFILE=*) if [ -f \"$rec/sqlsource\" ]; then cp \"$rec/sqlsource\" "
                                     "\"$dumps/${a#*:}\"; fi;;\n"
                                     "esac; done\n"
                                     "echo 'Import: Release 19.0.0.0.0'\n"
                                     "mv \"$rec/argv.tmp\" \"$rec/argv\"\n"
                                     "exit $(cat \"$rec/exitcode\" 2>/dev/null || echo 0)\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QByteArray Recorded(const char* name) const
    {
        return TestEnv::readFile(record + QLatin1Char('/') + QString::fromLatin1(name));
    }
    bool WasRun() const { return QFile::exists(record + QStringLiteral("/argv")); }
    void Forget() const { QFile::remove(record + QStringLiteral("/argv")); }

    void ClickMenu(const char* actionName)
    {
        QMenuBar* bar = main->menuBar();
        QMenu* menu = main->Menu(QStringLiteral("mnuAdmin"));
        ASSERT_NE(menu, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QAction* entry = main->Action(QString::fromLatin1(actionName));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled()) << actionName;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        QApplication::processEvents();
    }
    template <class T> QList<T*> Windows() const
    {
        QList<T*> found;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (auto* w = qobject_cast<T*>(sub->widget()))
                found << w;
        return found;
    }
    template <class T> T* OpenFromAdminMenu(const char* actionName)
    {
        ClickMenu(actionName);
        const QList<T*> found = Windows<T>();
        EXPECT_EQ(found.size(), 1);
        return found.isEmpty() ? nullptr : found.first();
    }
    static void ClickExec(TqzToolForm* w)
    {
        auto* bar = w->findChild<QToolBar*>(QStringLiteral("tolCmd"));
        QWidget* button = bar->widgetForAction(w->Action(QStringLiteral("actExec")));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static QStringList Captions(const QTreeWidget* list)
    {
        QStringList captions;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            captions << list->topLevelItem(i)->text(0);
        return captions;
    }
    static QStringList Texts(const QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    // Yes to questions, OK to messages.
    static int Agree(QDialog& d)
    {
        auto& box = static_cast<TqzMessageDialog&>(d);
        return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
    }
    static QByteArray CrLf(const QStringList& lines)
    {
        return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    }
    QString Logon(const char* user) const
    {
        return QString::fromLatin1(user) + QLatin1Char('/') + QString::fromLatin1(user).toLower() +
               QLatin1Char('@') + identifier;
    }

    TqzOption savedOption;
    TExpdpOption savedExpdp;
    TImpdpOption savedImpdp;
    QByteArray savedPath;
    QString work;
    QString dumps;
    QString record;
    QString tool;
};

TEST_F(DataPumpWindowTest, ExportFromTheAdminMenuWritesTheParameterFileAndGivesTheLogonOnStandardInput)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmExpdp* w = OpenFromAdminMenu<TfrmExpdp>("actAdminExportdp");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("エクスポート DataPump - QSADMIN @ ") + identifier);
    EXPECT_EQ(w->rdoMode()->ItemIndex(), emUser);
    EXPECT_EQ(Captions(w->picker()->lstSelect()), QStringList{"QSADMIN"});
    // The saved name "PUMP" chooses its own entry, not DATA_PUMP_DIR before it that contains it.
    EXPECT_EQ(w->cmbDirObj()->currentText(), QStringLiteral("PUMP"));
    EXPECT_LT(w->cmbDirObj()->findText(QStringLiteral("DATA_PUMP_DIR")), w->cmbDirObj()->currentIndex());
    w->findChild<QCheckBox*>(QStringLiteral("chkIndexes"))->setChecked(false);

    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    ASSERT_EQ(prompter.texts(),
              QStringList({"エクスポートを開始します。よろしいですか？\r\n対象ユーザー (1 件): QSADMIN",
                           "エクスポートを完了しました。"}));
    const QString parfile = work + QStringLiteral("EXPDP.PRM");
    EXPECT_EQ(QString::fromUtf8(Recorded("argv")), QStringLiteral("PARFILE=") + parfile + QLatin1Char('\n'));
    EXPECT_EQ(QString::fromUtf8(Recorded("stdin")), Logon("QSADMIN") + QLatin1Char('\n'));
    EXPECT_FALSE(Recorded("argv").contains("qsadmin"));
    EXPECT_EQ(Recorded("parfile"), CrLf({"DUMPFILE=\"PUMP:EXPDPDAT.DMP\"", "LOGFILE=\"PUMP:EXPDP.LOG\"",
                                         "EXCLUDE=INDEX", "CONTENT=ALL", "SCHEMAS=(", "\"QSADMIN\"", ")"}));
    EXPECT_EQ(Recorded("parfile_mode").trimmed(), QByteArray("600"));
    EXPECT_FALSE(Recorded("parfile").contains("qsadmin"));
    EXPECT_FALSE(ExpdpOption.Indexes);
    EXPECT_EQ(w->pagExpdp()->currentIndex(), 2);
    EXPECT_TRUE(w->txtLog()->Text().contains(QStringLiteral("Import: Release 19.0.0.0.0")));

    // A second opening brings the same window forward.
    ClickMenu("actAdminExportdp");
    EXPECT_EQ(Windows<TfrmExpdp>().size(), 1);
}

TEST_F(DataPumpWindowTest, AFailingExportIsAWarningAndAnExistingDumpStopsTheRun)
{
    TestEnv::writeFile(record + QStringLiteral("/exitcode"), "5\n");
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmExpdp* w = OpenFromAdminMenu<TfrmExpdp>("actAdminExportdp");
    ASSERT_NE(w, nullptr);
    {
        ScriptedPrompter prompter(Agree);
        ClickExec(w);
        ASSERT_EQ(prompter.texts().size(), 2);
        EXPECT_EQ(prompter.texts().at(1),
                  tool + QStringLiteral(" の実行に失敗しました。\r\n(終了コード: 5)"));
        EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Warning);
    }
    // The directory's folder is visible here and holds the dump: another name is asked for.
    Forget();
    TestEnv::writeFile(dumps + QStringLiteral("/EXPDPDAT.DMP"), "dump");
    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    EXPECT_EQ(prompter.texts(),
              QStringList({"エクスポートを開始します。よろしいですか？\r\n対象ユーザー (1 件): QSADMIN",
                           "指定したファイルは既に存在しています。別名で保存してください。"}));
    EXPECT_FALSE(WasRun());
    EXPECT_EQ(w->pagExpdp()->currentIndex(), 0);
}

TEST_F(DataPumpWindowTest, AUserWithoutAccessToTheDirectoriesIsTurnedAway)
{
    OpenWindow(QStringLiteral("TEAREAD"));
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    ClickMenu("actAdminImportdp");
    EXPECT_EQ(prompter.texts(), QStringList{"権限不足により機能を利用できません。"});
    EXPECT_TRUE(Windows<TfrmImpdp>().isEmpty());
}

// The object list, the tree and the users window check the directories as the 管理 menu does.
TEST_F(DataPumpWindowTest, EveryOpenerOfTheExportTurnsAwayAUserWithoutAccessToTheDirectories)
{
    TfrmObject* objects = OpenWindow(QStringLiteral("TEASHOP"));
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    Select(objects, {"TEASHOP", "TABLE"});
    SelectItems(objects, {QStringLiteral("TEA_SHOP")});
    objects->mnuObjectClick();
    QAction* actObject = objects->Action(QStringLiteral("actExportdp"));
    ASSERT_TRUE(actObject->isEnabled());
    actObject->trigger();
    {
        const QSignalBlocker block(objects->lstTree());
        objects->lstTree()->setCurrentItem(objects->lstTree()->topLevelItem(0));
    }
    objects->popTreePopup();
    QAction* actTree = objects->Action(QStringLiteral("actDBExportdp"));
    ASSERT_TRUE(actTree->isEnabled());
    actTree->trigger();
    ExportdpUsers(objects, QStringLiteral("TEASHOP"));
    EXPECT_EQ(prompter.texts(), QStringList(3, QStringLiteral("権限不足により機能を利用できません。")));
    EXPECT_TRUE(Windows<TfrmExpdp>().isEmpty());
}

TEST_F(DataPumpWindowTest, TheUsersWindowAndTheObjectListOpenTheExportWithTheirSelection)
{
    TfrmObject* objects = OpenWindow(QStringLiteral("QSADMIN"));
    ClickMenu("actAdminUser");
    const QList<TfrmUserList*> lists = Windows<TfrmUserList>();
    ASSERT_EQ(lists.size(), 1);
    QAction* actExportdp = lists.first()->Action(QStringLiteral("actExportdp"));
    EXPECT_FALSE(actExportdp->isEnabled());
    TqzListView* list = lists.first()->lstObject();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setSelected(list->topLevelItem(i)->text(0) == QLatin1String("TEASHOP") ||
                                           list->topLevelItem(i)->text(0) == QLatin1String("TEAREAD"));
    ASSERT_TRUE(actExportdp->isEnabled());
    actExportdp->trigger();
    ASSERT_EQ(Windows<TfrmExpdp>().size(), 1);
    TfrmExpdp* w = Windows<TfrmExpdp>().first();
    EXPECT_EQ(w->rdoMode()->ItemIndex(), emUser);
    QStringList chosen = Captions(w->picker()->lstSelect());
    chosen.sort();
    EXPECT_EQ(chosen, QStringList({"TEAREAD", "TEASHOP"}));
    EXPECT_FALSE(Captions(w->picker()->lstAll()).contains(QStringLiteral("TEASHOP")));
    QPointer<TfrmExpdp> closing = w;
    w->Action(QStringLiteral("actExit"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }));

    // The object list's tables, in table mode.
    Select(objects, {"TEASHOP", "TABLE"});
    SelectItems(objects, {QStringLiteral("TEA_SHOP"), QStringLiteral("TEA_STAFF")});
    objects->mnuObjectClick();
    QAction* actObject = objects->Action(QStringLiteral("actExportdp"));
    ASSERT_TRUE(actObject->isEnabled());
    actObject->trigger();
    ASSERT_EQ(Windows<TfrmExpdp>().size(), 1);
    w = Windows<TfrmExpdp>().first();
    EXPECT_EQ(w->rdoMode()->ItemIndex(), emTable);
    QList<QPair<QString, QString>> tables = w->picker()->Selected();
    std::sort(tables.begin(), tables.end());
    EXPECT_EQ(tables, (QList<QPair<QString, QString>>{{"TEASHOP", "TEA_SHOP"}, {"TEASHOP", "TEA_STAFF"}}));
}

// The dump file's browse button puts the chosen file's bare name into the box, the name it
// has in its directory object, and empties the lists made for the dump before.
TEST_F(DataPumpWindowTest, TheDumpFileBrowseButtonTakesTheFilesBareName)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmImpdp* w = OpenFromAdminMenu<TfrmImpdp>("actAdminImportdp");
    ASSERT_NE(w, nullptr);
    w->lstUser()->addItem(QStringLiteral("OLD=>OLD"));
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("TEA 2024.DMP"));
    TestEnv::writeFile(chosen, "x");
    QString title;
    const TqzPrompter previous = SetPrompter([&](QDialog& d) {
        auto& chooser = static_cast<QFileDialog&>(d);
        title = chooser.windowTitle();
        chooser.selectFile(chosen);
        d.accept();
        return d.result();
    });
    auto* browse = w->findChild<QToolButton*>(QStringLiteral("btnImpdpFile"));
    ASSERT_NE(browse, nullptr);
    QTest::mouseClick(browse, Qt::LeftButton);
    SetPrompter(previous);
    EXPECT_EQ(title, QStringLiteral("インポートするファイルの選択"));
    EXPECT_EQ(w->txtImpdpFile()->text(), QStringLiteral("TEA 2024.DMP"));
    EXPECT_EQ(w->lstUser()->count(), 0);
}

// What impdp writes into the SQL file of a dump.
QByteArray SqlFile()
{
    return "-- CONNECT QSADMIN\n"
           "-- new object type path: SCHEMA_EXPORT/TABLE/TABLE\n"
           "CREATE TABLE \"SCOTT\".\"EMP\" \n   (\t\"EMPNO\" NUMBER(4,0)\n   ) ;\n"
           "CREATE TABLE \"HR\".\"EMPLOYEES\" \n   (\t\"ID\" NUMBER\n   ) ;\n"
           "CREATE TABLE \"SCOTT\".\"DEPT\" \n   (\t\"DEPTNO\" NUMBER(2,0)\n   ) ;\n"
           "CREATE TABLE \"scott\".\"Dept\" \n   (\t\"X\" NUMBER\n   ) ;\n";
}

TEST_F(DataPumpWindowTest, TheDumpContentsComeFromTheSqlFileImpdpWroteAndAreKeptPerDirectoryAndFile)
{
    TestEnv::writeFile(record + QStringLiteral("/sqlsource"), SqlFile());
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmImpdp* w = OpenFromAdminMenu<TfrmImpdp>("actAdminImportdp");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("インポート DataPump - QSADMIN @ ") + identifier);
    EXPECT_EQ(w->rdoMode()->ItemIndex(), imTable);
    EXPECT_FALSE(w->chkIgnore()->isEnabled());
    EXPECT_EQ(w->cmbDirObj()->currentText(), QStringLiteral("PUMP"));

    // A narrow size kept from before: the window still shows its whole caption.
    {
        TqzRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Harrowgate\\DO14V\\GUI\\IMPDPLIST"), true));
        reg.WriteInteger(QStringLiteral("Width"), 150);
        reg.CloseKey();
    }
    auto pick = [](QDialog& d) {
        if (auto* list = qobject_cast<TfrmImpdpList*>(&d)) {
            EXPECT_GT(list->width(), list->fontMetrics().horizontalAdvance(list->windowTitle()) + 60);
            QStringList lines;
            for (int i = 0; i < list->lstObject()->count(); ++i) {
                QListWidgetItem* item = list->lstObject()->item(i);
                lines << item->text();
                item->setSelected(item->text().startsWith(QLatin1String("SCOTT.")));
            }
            EXPECT_EQ(lines, QStringList({"HR.EMPLOYEES", "SCOTT.DEPT", "SCOTT.EMP"}));
            list->findChild<QAction*>(QStringLiteral("btnSelect"))->trigger();
            return list->result();
        }
        return Agree(d);
    };
    auto* list = w->findChild<QPushButton*>(QStringLiteral("btnList"));
    {
        ScriptedPrompter prompter(pick);
        QTest::mouseClick(list, Qt::LeftButton);
        ASSERT_EQ(prompter.count(), 2);
        EXPECT_EQ(prompter.texts().first(),
                  QStringLiteral("全DBを出力した場合など、Dumpファイルのサイズにより、\r\n"
                                 "一覧表示まで数分～数十分かかる場合があります。よろしいですか？"));
    }
    // impdp got the dump and the SQL file as arguments and the logon on standard input.
    EXPECT_EQ(QString::fromUtf8(Recorded("argv")),
              QStringLiteral("DUMPFILE=PUMP:EXPDPDAT.DMP\nSQLFILE=PUMP:EXPDPDAT.SQL\n"));
    EXPECT_EQ(QString::fromUtf8(Recorded("stdin")), Logon("QSADMIN") + QLatin1Char('\n'));
    EXPECT_EQ(w->DumpUsers(), QStringList({"HR", "SCOTT"}));
    EXPECT_EQ(Texts(w->lstUser()),
              QStringList{QStringLiteral("SCOTT").leftJustified(30) + QStringLiteral(" → SCOTT")});
    EXPECT_EQ(Texts(w->lstTable()), QStringList({"DEPT", "EMP"}));
    // The picks are on the page the window is back on, not on an empty log page.
    EXPECT_EQ(w->pagImpdp()->currentIndex(), 0);

    // The same dump again: the kept list at once, impdp not run.
    Forget();
    {
        ScriptedPrompter prompter(pick);
        QTest::mouseClick(list, Qt::LeftButton);
        EXPECT_EQ(prompter.count(), 1);
    }
    EXPECT_FALSE(WasRun());

    // Another directory object with the same file name is another dump: asked again (No here).
    w->cmbDirObj()->setCurrentIndex(w->cmbDirObj()->findText(QStringLiteral("DATA_PUMP_DIR")));
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
        QTest::mouseClick(list, Qt::LeftButton);
        EXPECT_EQ(prompter.count(), 1);
    }
    EXPECT_FALSE(WasRun());
    w->cmbDirObj()->setCurrentIndex(w->cmbDirObj()->findText(QStringLiteral("PUMP")));

    // impdp fails for another dump: a warning, and the SQL file an earlier run left is not read.
    const QStringList earlier = w->DumpTables();
    w->txtImpdpFile()->setText(QStringLiteral("OTHER.DMP"));
    TestEnv::writeFile(dumps + QStringLiteral("/OTHER.SQL"), "CREATE TABLE \"STALE\".\"T\" \n");
    QFile::remove(record + QStringLiteral("/sqlsource"));
    TestEnv::writeFile(record + QStringLiteral("/exitcode"), "1\n");
    {
        ScriptedPrompter prompter(Agree);
        QTest::mouseClick(list, Qt::LeftButton);
        ASSERT_EQ(prompter.count(), 2);
        EXPECT_EQ(prompter.texts().at(1), QStringLiteral("impdp の実行に失敗しました。\r\n(終了コード: 1)"));
        EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Warning);
    }
    EXPECT_TRUE(WasRun());
    EXPECT_EQ(w->DumpTables(), earlier);
    w->txtImpdpFile()->setText(QStringLiteral("EXPDPDAT.DMP"));
    w->rdoMode()->Buttons()->button(imTable)->click();
    {
        // Back to the dump read before: its list at once; the picks fill the emptied lists.
        ScriptedPrompter prompter(pick);
        QTest::mouseClick(list, Qt::LeftButton);
        EXPECT_EQ(prompter.count(), 1);
    }

    // The run: IMPDP.PRM with the remapping and the tables, no TABLE_EXISTS_ACTION in table mode.
    QFile::remove(record + QStringLiteral("/exitcode"));
    w->cmbDirObj()->setCurrentIndex(w->cmbDirObj()->findText(QStringLiteral("PUMP")));
    w->chkIgnore()->setChecked(true);
    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    ASSERT_EQ(prompter.texts(),
              QStringList({"インポートを開始します。よろしいですか？", "インポートを完了しました。"}));
    EXPECT_EQ(QString::fromUtf8(Recorded("argv")),
              QStringLiteral("PARFILE=") + work + QStringLiteral("IMPDP.PRM\n"));
    EXPECT_EQ(Recorded("parfile"), CrLf({"DUMPFILE=\"PUMP:EXPDPDAT.DMP\"", "LOGFILE=\"PUMP:IMPDP.LOG\"",
                                         "CONTENT=ALL", "REUSE_DATAFILES=N", "REMAP_SCHEMA=SCOTT:SCOTT",
                                         "TABLES=(", "\"DEPT\",", "\"EMP\"", ")"}));
    EXPECT_EQ(ImpdpOption.TableList, QStringLiteral("DEPT\r\nEMP\r\n"));
}

TEST_F(DataPumpWindowTest, OnAManagedInstanceTheSqlFileIsReadThroughTheDatabase)
{
    sample::Knobs knobs = database->knobs();
    knobs.rds = true;
    database->setKnobs(knobs);
    {
        // A directory whose name needs quoting.
        auto session = Open(QStringLiteral("QSADMIN"));
        session->ExecuteSQL(QStringLiteral("CREATE DIRECTORY \"dp it's\" AS '/rdsdbdata/userdirs/01'"));
    }
    sample::PutRdsFile(database, QStringLiteral("dp it's"), QStringLiteral("EXPDPDAT.SQL"),
                       QString::fromUtf8(SqlFile()));
    TfrmObject* objects = OpenWindow(QStringLiteral("QSADMIN"));
    objects->Session().G_nAcsPoint = 1;
    ImpdpOption.ImpdpDirObj = QStringLiteral("dp it's");
    TfrmImpdp* w = OpenFromAdminMenu<TfrmImpdp>("actAdminImportdp");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->cmbDirObj()->currentText(), QStringLiteral("dp it's"));
    QStringList listed;
    {
        ScriptedPrompter prompter([&listed](QDialog& d) {
            if (auto* list = qobject_cast<TfrmImpdpList*>(&d)) {
                for (int i = 0; i < list->lstObject()->count(); ++i)
                    listed << list->lstObject()->item(i)->text();
                return int(QDialog::Rejected);
            }
            return Agree(d);
        });
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnList")), Qt::LeftButton);
        EXPECT_EQ(prompter.count(), 2);
    }
    EXPECT_EQ(QString::fromUtf8(Recorded("argv")),
              QStringLiteral(
                  "DUMPFILE=\\\"dp it's\\\":\"EXPDPDAT.DMP\"\nSQLFILE=\\\"dp it's\\\":\"EXPDPDAT.SQL\"\n"));
    EXPECT_EQ(listed, QStringList({"HR.EMPLOYEES", "SCOTT.DEPT", "SCOTT.EMP"}));
    EXPECT_EQ(w->DumpUsers(), QStringList({"HR", "SCOTT"}));

    // No SQL file in the directory: the message with the folder and the file, no list.
    w->txtImpdpFile()->setText(QStringLiteral("GONE.DMP"));
    ScriptedPrompter prompter(Agree);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnList")), Qt::LeftButton);
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_EQ(prompter.texts().at(1), QStringLiteral("ファイル /rdsdbdata/userdirs/01/GONE.SQL は開けません。"
                                                     "指定されたファイルが見つかりません。 "));
    EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Error);
    EXPECT_EQ(w->DumpUsers(), QStringList({"HR", "SCOTT"}));
}

TEST_F(DataPumpWindowTest, TheTableExistsActionIsWrittenOnlyWhenTickedOutsideTableMode)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmImpdp* w = OpenFromAdminMenu<TfrmImpdp>("actAdminImportdp");
    ASSERT_NE(w, nullptr);
    w->rdoMode()->Buttons()->button(imFull)->click();
    ASSERT_TRUE(w->chkIgnore()->isEnabled());
    w->chkIgnore()->click();
    w->findChild<TqzRadioGroup*>(QStringLiteral("rdoIgnore"))->Buttons()->button(2)->click();
    w->chkDestroy()->click();
    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_EQ(Recorded("parfile"),
              CrLf({"DUMPFILE=\"PUMP:EXPDPDAT.DMP\"", "LOGFILE=\"PUMP:IMPDP.LOG\"", "CONTENT=ALL",
                    "TABLE_EXISTS_ACTION=TRUNCATE", "REUSE_DATAFILES=Y", "FULL=Y"}));
    EXPECT_TRUE(ImpdpOption.Ignore);
    EXPECT_EQ(ImpdpOption.IgnoreItem, 2);
}

} // namespace

namespace {

// The windows on a sample database file that lies in the folder of the directory PUMP.
class DataPumpWindowOnFileTest : public DataPumpWindowTest
{
protected:
    QString NewIdentifier() override
    {
        const QString folder = folders.root() + QStringLiteral("/dp dumps");
        QDir().mkpath(folder);
        return QStringLiteral("sample:") + folder + QStringLiteral("/db.db");
    }
};

} // namespace

// The dump and the log of an export never name a file of the connected database in the
// directory object's folder, whatever the name: the window says so, as every reading of one
// does, before it asks anything or starts expdp; the import window for its dump and SQL file.
TEST_F(DataPumpWindowOnFileTest, TheDatabasesOwnFilesAreRefusedBeforeTheToolStarts)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    const QString path = identifier.mid(7);
    for (const char* suffix : {"-wal", "-shm", "-instance"})
        ASSERT_TRUE(QFile::exists(path + QLatin1String(suffix))) << suffix;
    ASSERT_EQ(QFileInfo(path).path(), dumps);
    ASSERT_TRUE(QFile::link(path + QStringLiteral("-shm"), dumps + QStringLiteral("/SHM.DMP")));
    TfrmExpdp* w = OpenFromAdminMenu<TfrmExpdp>("actAdminExportdp");
    ASSERT_NE(w, nullptr);
    auto* file = w->findChild<QLineEdit*>(QStringLiteral("txtExpdpFile"));
    auto* log = w->findChild<QLineEdit*>(QStringLiteral("txtLogFile"));
    ASSERT_TRUE(log->isEnabled());
    const struct
    {
        QString File;
        QString Log;
        QString Refused;
        int Page;
    } cases[] = {
        {QStringLiteral("db.db"), QStringLiteral("EXPDP.LOG"), QStringLiteral("db.db"), 0},
        {QStringLiteral("SHM.DMP"), QStringLiteral("EXPDP.LOG"), QStringLiteral("SHM.DMP"), 0},
        {QStringLiteral("EXPDPDAT.DMP"), QStringLiteral("db.db-wal"), QStringLiteral("db.db-wal"), 1},
        {QStringLiteral("EXPDPDAT.DMP"), QStringLiteral("db.db-instance"), QStringLiteral("db.db-instance"),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.File + QStringLiteral(" / ") + c.Log).toStdString());
        file->setText(c.File);
        log->setText(c.Log);
        w->pagExpdp()->setCurrentIndex(2);
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        ClickExec(w);
        EXPECT_EQ(
            prompter.texts(),
            QStringList{
                QStringLiteral("ファイル ") + QDir::toNativeSeparators(dumps + QLatin1Char('/') + c.Refused) +
                QStringLiteral(" は接続中のデータベースが使用しているファイルです。開くことはできません。")});
        EXPECT_EQ(w->pagExpdp()->currentIndex(), c.Page);
        EXPECT_FALSE(WasRun());
        EXPECT_FALSE(QFile::exists(work + QStringLiteral("EXPDP.PRM")));
    }
    // The import window refuses them for its dump and its SQL file as well.
    TfrmImpdp* imp = OpenFromAdminMenu<TfrmImpdp>("actAdminImportdp");
    ASSERT_NE(imp, nullptr);
    imp->rdoMode()->Buttons()->button(imFull)->click();
    auto* sqlDirectory = imp->findChild<QComboBox*>(QStringLiteral("cmbInfoDirObj"));
    sqlDirectory->setCurrentIndex(sqlDirectory->findText(QStringLiteral("PUMP")));
    ASSERT_EQ(sqlDirectory->currentText(), QStringLiteral("PUMP"));
    for (const auto& [box, name] :
         {std::pair{"txtImpdpFile", "SHM.DMP"}, std::pair{"txtIndexFile", "db.db"}}) {
        SCOPED_TRACE(box);
        imp->findChild<QLineEdit*>(QStringLiteral("txtImpdpFile"))->setText(QStringLiteral("EXPDPDAT.DMP"));
        imp->findChild<QLineEdit*>(QString::fromLatin1(box))->setText(QString::fromLatin1(name));
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        ClickExec(imp);
        EXPECT_EQ(
            prompter.texts(),
            QStringList{
                QStringLiteral("ファイル ") +
                QDir::toNativeSeparators(dumps + QLatin1Char('/') + QString::fromLatin1(name)) +
                QStringLiteral(" は接続中のデータベースが使用しているファイルです。開くことはできません。")});
        EXPECT_FALSE(WasRun());
    }
    imp->close();
    // Files beside the database's are written as any others.
    file->setText(QStringLiteral("EXPDPDAT.DMP"));
    log->setText(QStringLiteral("EXPDP.LOG"));
    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    EXPECT_TRUE(WasRun());
}
