// The STATSPACK window opened from the main window's 管理 menu on the sample database: only the
// STATSPACK user gets it, a switch to another connection is refused and the selection goes
// back, a snapshot is taken and listed, and the report and purge hand SQL*Plus (a recording
// stand-in here) the logon and the answers on its standard input only.

#include "monitor/fstatspack.h"
#include "monitor/statspacksql.h"

#include "monitorfixture.h"

#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "shell/guisettings.h"
#include "sqleditor/qzmemo.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

class StatsPackWindow : public MonitorWindowFixture
{
protected:
    void SetUp() override
    {
        MonitorWindowFixture::SetUp();
        savedStats = StatsOption;
        StatsOption = TStatsOption{};
        ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("my reports")));
        report = work.filePath(QStringLiteral("my reports/REPORT.LST"));
        StatsOption.Report = report;
        AppOption.SQLPlus = WriteTool();
    }
    void TearDown() override
    {
        StatsOption = savedStats;
        OracleHomePath = savedHome;
        MonitorWindowFixture::TearDown();
    }

    // A SQL*Plus stand-in: records its arguments and its standard input (one run after the
    // other), and writes a report with form feeds to the file that the fifth input line names
    // unless told not to.
    QString WriteTool()
    {
        const QString path = work.filePath(QStringLiteral("sqlplus"));
        QFile tool(path);
        EXPECT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\n"
                   "dir=$(dirname \"$0\")\n"
                   "printf '%s\\n' \"$*\" >> \"$dir/args.txt\"\n"
                   "cat > \"$dir/last.txt\"\n"
                   "cat \"$dir/last.txt\" >> \"$dir/stdin.txt\"\n"
                   "[ -f \"$dir/fail\" ] && echo 'ORA-01017: invalid username/password; logon denied' && "
                   "exit 1\n"
                   "[ -f \"$dir/noreport\" ] && exit 0\n"
                   "report=$(sed -n 5p \"$dir/last.txt\" | tr -d '\"\\r')\n"
                   "[ -n \"$report\" ] && printf 'STATSPACK report\\f\\nLoad Profile\\n  Per Second\\n' > "
                   "\"$report\"\n"
                   "exit 0\n");
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString Recorded(const char* name) const
    {
        QFile file(work.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString Script(const char* name)
    {
        const QString path = work.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("REM Oracle's script\n");
        return path;
    }

    TfrmStatsPack* OpenPerfStat()
    {
        perfstat = OpenWindow(QStringLiteral("PERFSTAT"));
        ScriptedPrompter none;
        return OpenFromMenu<TfrmStatsPack>("actAdminStatsPack");
    }
    // Selects the rows of the ids by clicks, the first alone and the others with Ctrl.
    void SelectIds(TfrmStatsPack* w, const QStringList& ids)
    {
        Qt::KeyboardModifiers modifiers;
        for (const QString& id : ids) {
            QTreeWidgetItem* item = Item(w->lstSnapshot(), id);
            ASSERT_NE(item, nullptr) << id.toStdString();
            const QRect rect = w->lstSnapshot()->visualItemRect(item);
            QTest::mouseClick(w->lstSnapshot()->viewport(), Qt::LeftButton, modifiers,
                              QPoint(rect.left() + 10, rect.center().y()));
            modifiers = Qt::ControlModifier;
        }
    }
    QStringList DatabaseIds()
    {
        return Rows(
            QStringLiteral("PERFSTAT"),
            QStringLiteral("SELECT SNAP_ID || ':' || SNAP_LEVEL FROM STATS$SNAPSHOT ORDER BY SNAP_ID"));
    }

    QTemporaryDir work;
    QString report;
    TStatsOption savedStats;
    QString savedHome = OracleHomePath;
    TfrmObject* perfstat = nullptr;
};

TEST_F(StatsPackWindow, AnotherUserIsToldAndGetsNoWindow)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    QMenuBar* bar = main->menuBar();
    QMenu* admin = main->Menu(QStringLiteral("mnuAdmin"));
    ASSERT_NE(admin, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(admin->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([admin] { return admin->isVisible(); }));
    QAction* entry = main->Action(QStringLiteral("actAdminStatsPack"));
    ASSERT_TRUE(entry && entry->isEnabled());
    QTest::mouseClick(admin, Qt::LeftButton, {}, admin->actionGeometry(entry).center());
    QApplication::processEvents();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("STATSPACK専用のユーザーで接続してください。")});
    EXPECT_TRUE(QTest::qWaitFor([this] { return Windows<TfrmStatsPack>().isEmpty(); }));
}

TEST_F(StatsPackWindow, ListsTheSnapshotsAndTakesOneAtTheChosenLevel)
{
    TfrmStatsPack* w = OpenPerfStat();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("STATSPACK - PERFSTAT @ ") + identifier);
    EXPECT_EQ(Column(w->lstSnapshot(), 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Column(w->lstSnapshot(), 2), (QStringList{"LEVEL5", "LEVEL5", "LEVEL7"}));
    EXPECT_FALSE(w->lstSnapshot()->topLevelItem(0)->text(1).isEmpty());

    QStringList offered;
    ScriptedPrompter prompter([&](QDialog& d) {
        if (auto* list = d.findChild<QComboBox*>(QStringLiteral("List"))) {
            for (int i = 0; i < list->count(); ++i)
                offered << list->itemText(i);
            EXPECT_EQ(list->currentIndex(), 1);
            list->setCurrentIndex(4);
            for (QPushButton* button : d.findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("OK"))
                    button->click();
            return d.result();
        }
        return ScriptedPrompter::press(d, IDOK);
    });
    ClickTool(w, w->Action(QStringLiteral("actExec")));
    EXPECT_EQ(offered, StatsPackLevelNames(190000));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("スナップショットを取得しました。")});
    EXPECT_EQ(Column(w->lstSnapshot(), 0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(w->lstSnapshot(), 2).last(), QStringLiteral("LEVEL10"));
    perfstat->ExecuteSQL(QStringLiteral("COMMIT"));
    EXPECT_EQ(DatabaseIds(), (QStringList{"1:5", "2:5", "3:7", "4:10"}));
}

// The first opening in a main window 1024 pixels wide: the window lies inside the MDI area and
// its contents inside the window.
TEST_F(StatsPackWindow, TheFirstOpeningFitsAMainWindow1024Wide)
{
    main->resize(1024, 768);
    QApplication::processEvents();
    ASSERT_EQ(GuiSettings::ReadInt(QStringLiteral("STATSPACK"), QStringLiteral("Width"), -1), -1);
    TfrmStatsPack* w = OpenPerfStat();
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    QMdiSubWindow* sub = main->SubWindowOf(w);
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->isMaximized());
    const QRect area = main->MdiArea()->viewport()->rect();
    EXPECT_TRUE(area.contains(sub->geometry()))
        << sub->geometry().width() << "x" << sub->geometry().height() << " at " << sub->x() << "," << sub->y()
        << " in " << area.width() << "x" << area.height();
    EXPECT_LE(w->minimumSizeHint().width(), w->width());
    EXPECT_TRUE(sub->rect().contains(QRect(w->mapTo(sub, QPoint(0, 0)), w->size())));
}

TEST_F(StatsPackWindow, SwitchToAnotherUserIsRefusedAndTheSelectionGoesBack)
{
    TfrmStatsPack* w = OpenPerfStat();
    ASSERT_NE(w, nullptr);
    TfrmObject* other = OpenWindow(QStringLiteral("QSADMIN"));
    QApplication::processEvents();
    QComboBox* box = w->cmbDBName();
    int perfstatEntry = -1;
    int otherEntry = -1;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i).value<QObject*>() == perfstat)
            perfstatEntry = i;
        if (box->itemData(i).value<QObject*>() == other)
            otherEntry = i;
    }
    ASSERT_GE(perfstatEntry, 0);
    ASSERT_GE(otherEntry, 0);
    ASSERT_EQ(box->currentIndex(), perfstatEntry);

    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    box->setFocus();
    QTest::keyClick(box, otherEntry > perfstatEntry ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("STATSPACK専用のユーザーで接続している必要があります。")});
    EXPECT_EQ(box->currentIndex(), perfstatEntry);
    EXPECT_EQ(w->OwnerForm(), static_cast<IObjectWindow*>(perfstat));
    EXPECT_EQ(main->CurrentForm(), static_cast<IObjectWindow*>(perfstat));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("STATSPACK - PERFSTAT @ ") + identifier);
    EXPECT_EQ(Column(w->lstSnapshot(), 0), (QStringList{"1", "2", "3"}));
}

TEST_F(StatsPackWindow, ReportGetsTheLogonAndAnswersOnStandardInputAndShowsTheFile)
{
    TfrmStatsPack* w = OpenPerfStat();
    ASSERT_NE(w, nullptr);
    const QString script = Script("spreport.sql");
    w->txtStatsPack()->setText(script);
    SelectIds(w, {QStringLiteral("3"), QStringLiteral("1")});
    ScriptedPrompter prompter(Agree);
    ClickTool(w, w->Action(QStringLiteral("actView")));
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("STATSPACKのレポート出力を実行しますか？"),
                                             QStringLiteral("STATSPACKの実行が完了しました。")}));
    EXPECT_EQ(Recorded("args.txt"), QStringLiteral("/nolog\n"));
    EXPECT_EQ(Recorded("stdin.txt").split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("CONNECT PERFSTAT/perfstat@") + identifier,
                           QStringLiteral("@\"") + script + u'"', QStringLiteral("1"), QStringLiteral("3"),
                           u'"' + report + u'"', QStringLiteral("EXIT"), QString()}));
    EXPECT_EQ(w->txtLog()->Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
              QStringLiteral("STATSPACK report \nLoad Profile\n  Per Second\n"));
    EXPECT_EQ(StatsOption.StatsPack, script);
    EXPECT_EQ(StatsOption.Report, report);

    // A click on a highlighted item name makes its description the pane's hint; elsewhere
    // the hint goes.
    const auto clickAt = [w](int row, int column) {
        TqzMemo* log = w->txtLog();
        const QPoint at(log->LeftMargin() + log->ColWidth() * column + log->ColWidth() / 2,
                        log->TopMargin() + log->RowHeight() * row + log->RowHeight() / 2);
        QTest::mouseClick(w->txtLog()->viewport(), Qt::LeftButton, {}, at);
    };
    clickAt(1, 2);
    EXPECT_EQ(w->txtLog()->SelText(), QStringLiteral("Load Profile"));
    EXPECT_TRUE(w->txtLog()->toolTip().startsWith(QStringLiteral("LoadProfileセクションから")));
    clickAt(2, 4);
    EXPECT_TRUE(w->txtLog()->toolTip().isEmpty());
}

TEST_F(StatsPackWindow, ReportThatSqlPlusDidNotWriteFails)
{
    TfrmStatsPack* w = OpenPerfStat();
    ASSERT_NE(w, nullptr);
    QFile(work.filePath(QStringLiteral("noreport"))).open(QIODevice::WriteOnly);
    QFile(report).open(QIODevice::WriteOnly); // an earlier report goes first
    w->txtStatsPack()->setText(Script("spreport.sql"));
    SelectIds(w, {QStringLiteral("1"), QStringLiteral("2")});
    ScriptedPrompter prompter(Agree);
    ClickTool(w, w->Action(QStringLiteral("actView")));
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("STATSPACKのレポート出力を実行しますか？"),
                                             QStringLiteral("STATSPACKの実行に失敗しました。")}));
    EXPECT_FALSE(QFile::exists(report));
    EXPECT_EQ(w->txtLog()->Text(), QStringLiteral("レポートファイルの生成中..."));
}

// On the sample database the fields start with the sample's own scripts beside the program;
// an emptied field says where the script is, a path to nothing says so.
TEST_F(StatsPackWindow, TheSampleDatabasesOwnScriptsAreFilledIn)
{
    OracleHomePath = work.filePath(QStringLiteral("oracle home"));
    TfrmStatsPack* w = OpenPerfStat();
    ASSERT_NE(w, nullptr);
    const QString admin = QCoreApplication::applicationDirPath() + QStringLiteral("/rdbms/admin/");
    EXPECT_EQ(w->txtStatsPack()->text(), admin + QStringLiteral("spreport.sql"));
    EXPECT_EQ(w->txtPurge()->text(), admin + QStringLiteral("sppurge.sql"));
    EXPECT_EQ(w->txtTruncate()->text(), admin + QStringLiteral("sptrunc.sql"));
    SelectIds(w, {QStringLiteral("1"), QStringLiteral("2")});
    const struct
    {
        QString Path;
        QString Message;
    } cases[] = {
        {QString(),
         QStringLiteral("使用するSQLファイルを指定してください。\r\nspreport.sql は次の場所にあります: ") +
             admin + QStringLiteral("spreport.sql")},
        {work.filePath(QStringLiteral("rdbms/admin/spreport.sql")),
         QStringLiteral("指定したSQLファイルが存在していません。")},
    };
    for (const auto& c : cases) {
        w->txtStatsPack()->setText(c.Path);
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        ClickTool(w, w->Action(QStringLiteral("actView")));
        EXPECT_EQ(prompter.texts(), QStringList{c.Message});
        EXPECT_EQ(w->focusWidget(), w->txtStatsPack());
    }
    EXPECT_TRUE(Recorded("args.txt").isEmpty());
}

TEST_F(StatsPackWindow, PurgeRunsSqlPlusOncePerSelectedSnapshot)
{
    TfrmStatsPack* w = OpenPerfStat();
    ASSERT_NE(w, nullptr);
    w->txtPurge()->setText(Script("sppurge.sql"));
    SelectIds(w, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    ScriptedPrompter prompter(Agree);
    ClickTool(w, w->Action(QStringLiteral("actDelete")));
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("選択したスナップショットを削除しますか？"),
                                             QStringLiteral("スナップショットを削除しました。")}));
    EXPECT_EQ(Recorded("args.txt"), QStringLiteral("/nolog\n/nolog\n/nolog\n"));
    const QString connect = QStringLiteral("CONNECT PERFSTAT/perfstat@") + identifier;
    const QString at = QStringLiteral("@\"") + w->txtPurge()->text() + u'"';
    QStringList expected;
    for (const char* id : {"1", "2", "3"})
        expected << connect << at << QString::fromLatin1(id) << QString::fromLatin1(id)
                 << QStringLiteral("EXIT");
    expected << QString();
    EXPECT_EQ(Recorded("stdin.txt").split(QLatin1Char('\n')), expected);
    EXPECT_EQ(StatsOption.Purge, w->txtPurge()->text());
}

TEST_F(StatsPackWindow, PurgeRunsThatFailAreCountedNotCalledDone)
{
    TfrmStatsPack* w = OpenPerfStat();
    ASSERT_NE(w, nullptr);
    QFile(work.filePath(QStringLiteral("fail"))).open(QIODevice::WriteOnly);
    w->txtPurge()->setText(Script("sppurge.sql"));
    SelectIds(w, {QStringLiteral("1"), QStringLiteral("3")});
    ScriptedPrompter prompter(Agree);
    ClickTool(w, w->Action(QStringLiteral("actDelete")));
    EXPECT_EQ(prompter.texts(),
              (QStringList{QStringLiteral("選択したスナップショットを削除しますか？"),
                           LoopOutcomeText(QStringLiteral("スナップショットを削除しました。"), 0, 2, 0)}));
    EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Warning);
    EXPECT_EQ(Recorded("args.txt"), QStringLiteral("/nolog\n/nolog\n"));
}

TEST_F(StatsPackWindow, ATruncateThatFailsSaysWhatSqlPlusSaid)
{
    TfrmStatsPack* w = OpenPerfStat();
    ASSERT_NE(w, nullptr);
    QFile(work.filePath(QStringLiteral("fail"))).open(QIODevice::WriteOnly);
    w->txtTruncate()->setText(Script("sptrunc.sql"));
    ScriptedPrompter prompter(Agree);
    w->Action(QStringLiteral("actTruncate"))->trigger();
    EXPECT_EQ(prompter.texts(),
              (QStringList{QStringLiteral("すべてのスナップショットを削除しますか？"),
                           QStringLiteral("スナップショットの削除に失敗しました。\r\nORA-01017: invalid "
                                          "username/password; logon denied\r\n終了コード: 1")}));
}

// The window on a sample database file runs the sample's own scripts with its own command-line
// tool (beside the program), as it would run Oracle's with SQL*Plus.
class StatsPackOnSampleFile : public StatsPackWindow
{
protected:
    void SetUp() override
    {
        StatsPackWindow::SetUp();
        // The tool is a process of its own: it reaches a sample database in a file only.
        identifier = QStringLiteral("sample:") + work.filePath(QStringLiteral("perf db.db"));
        database = sample::SampleDatabase::open(identifier);
        AppOption.SQLPlus.clear();
    }
    QStringList ListedIds(TfrmStatsPack* w) { return Column(w->lstSnapshot(), 0); }
};

TEST_F(StatsPackOnSampleFile, ReportAndPurgeRunTheSampleScriptsEndToEnd)
{
    // Two snapshots around a load of another user.
    perfstat = OpenWindow(QStringLiteral("PERFSTAT"));
    perfstat->ExecuteSQL(StatsPackSnapStatement(190000, 5));
    Rows(QStringLiteral("TEASHOP"), QStringLiteral("SELECT COUNT(*) FROM TEA_ORDER_LINE"));
    perfstat->ExecuteSQL(StatsPackSnapStatement(190000, 5));
    TfrmStatsPack* w = OpenFromMenu<TfrmStatsPack>("actAdminStatsPack");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(ListedIds(w), (QStringList{"1", "2", "3", "4", "5"}));
    ASSERT_FALSE(w->txtStatsPack()->text().isEmpty());

    SelectIds(w, {QStringLiteral("5"), QStringLiteral("4")});
    {
        ScriptedPrompter prompter(Agree);
        ClickTool(w, w->Action(QStringLiteral("actView")));
        EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("STATSPACKのレポート出力を実行しますか？"),
                                                 QStringLiteral("STATSPACKの実行が完了しました。")}));
    }
    const QString shown = w->txtLog()->Text();
    for (const char* section : {"DataBase", "Snapshot", "Load Profile", "Instance Activity Stats"})
        EXPECT_TRUE(shown.contains(QStringLiteral("\n%1\r\n").arg(QLatin1String(section))) ||
                    shown.contains(QStringLiteral("\n%1\n").arg(QLatin1String(section))))
            << section;
    EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("execute count +[1-9]"))))
        << shown.toStdString();
    EXPECT_TRUE(QFile::exists(report));

    // A purge of two snapshots, one of them gone meanwhile: that one fails and is counted.
    SelectIds(w, {QStringLiteral("2"), QStringLiteral("4")});
    perfstat->ExecuteSQL(QStringLiteral("DELETE FROM STATS$SNAPSHOT WHERE SNAP_ID = 4"));
    perfstat->ExecuteSQL(QStringLiteral("COMMIT"));
    {
        ScriptedPrompter prompter(Agree);
        ClickTool(w, w->Action(QStringLiteral("actDelete")));
        EXPECT_EQ(
            prompter.texts(),
            (QStringList{QStringLiteral("選択したスナップショットを削除しますか？"),
                         LoopOutcomeText(QStringLiteral("スナップショットを削除しました。"), 1, 1, 0)}));
    }
    EXPECT_EQ(ListedIds(w), (QStringList{"1", "3", "5"}));
    EXPECT_EQ(DatabaseIds(), (QStringList{"1:5", "3:7", "5:5"}));

    // A report of a snapshot gone meanwhile fails with what the tool said.
    SelectIds(w, {QStringLiteral("3"), QStringLiteral("5")});
    perfstat->ExecuteSQL(QStringLiteral("DELETE FROM STATS$SNAPSHOT WHERE SNAP_ID = 3"));
    perfstat->ExecuteSQL(QStringLiteral("COMMIT"));
    {
        ScriptedPrompter prompter(Agree);
        ClickTool(w, w->Action(QStringLiteral("actView")));
        ASSERT_EQ(prompter.texts().size(), 2);
        EXPECT_TRUE(prompter.texts().back().startsWith(QStringLiteral("STATSPACKの実行に失敗しました。")));
        EXPECT_TRUE(prompter.texts().back().contains(QStringLiteral("ORA-20201")))
            << prompter.texts().back().toStdString();
    }
}

} // namespace
