// The database information window on the sample database, opened from the main window's menu:
// the SGA figures and their colours, a parameter found and changed, redo log groups added and
// dropped, the memory settings of each scope, and the pluggable page.

#include "dbwindowfixture.h"

#include "browser/fobjectlogon.h"
#include "monitor/dbstatements.h"
#include "monitor/fredolog.h"
#include "monitor/pdbstatus.h"
#include "platform/db/qzconnection.h"
#include "shell/guisettings.h"
#include "shell/qzstdctl.h"

#include "sqleditor/qzmemo.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGroupBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

class DbWindowTest : public DbWindowFixture
{
protected:
    // A figure of a panel as a number ("   946,224").
    static qint64 Count(QWidget* w, const char* name)
    {
        return Text(w, name).remove(QLatin1Char(',')).trimmed().toLongLong();
    }
    // Opens the popup of the redo tree over the item and clicks the entry.
    void PopupCommand(TfrmDB* w, QTreeWidgetItem* over, const char* entry)
    {
        TqzTreeView* tree = w->lstLogFile();
        const QPoint at =
            over ? tree->visualItemRect(over).center() : QPoint(5, tree->viewport()->height() - 5);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &menuEvent);
        QMenu* menu = w->popLogFile();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QAction* action = menu->findChild<QAction*>(QString::fromLatin1(entry));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << entry;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
    }
    static QTreeWidgetItem* Group(TfrmDB* w, const QString& group)
    {
        const QList<QTreeWidgetItem*> found = w->lstLogFile()->findItems(group, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QStringList Groups(TfrmDB* w)
    {
        QStringList groups;
        for (int i = 0; i < w->lstLogFile()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* g = w->lstLogFile()->topLevelItem(i);
            groups << g->text(0) + QLatin1Char(':') + QString::number(g->childCount());
        }
        return groups;
    }
    static void SetEdit(QWidget* w, const char* name, const QString& text)
    {
        auto* edit = w->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    static void SetUnit(QWidget* w, const char* name, const QString& unit)
    {
        auto* box = w->findChild<QComboBox*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        box->setCurrentText(unit);
    }
    static QString Edit(QWidget* w, const char* edit, const char* unit)
    {
        return w->findChild<QLineEdit*>(QString::fromLatin1(edit))->text() + QLatin1Char(' ') +
               w->findChild<QComboBox*>(QString::fromLatin1(unit))->currentText();
    }
    static void ChooseScope(TfrmDB* w, int scope)
    {
        auto* radio = w->findChild<QRadioButton*>(QStringLiteral("rdoKind%1").arg(scope));
        ASSERT_NE(radio, nullptr);
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    }
    static void Click(QWidget* w, const char* name)
    {
        auto* button = w->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

} // namespace

TEST_F(DbWindowTest, OpensOnceFromTheMenuOnTheSgaPageWithItsFiguresAndColours)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmDB* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("データベース情報 - QSADMIN @ ") + identifier);
    EXPECT_EQ(w->pagDB()->currentIndex(), 0);
    // V$SGA sums to 1,610,369,344 bytes, and the In-Memory area adds 252 MB.
    EXPECT_EQ(Text(w, "pnlIMSize").trimmed(), QStringLiteral("252"));
    EXPECT_EQ(Text(w, "pnlTotal"), QStringLiteral("1,787.77"));
    EXPECT_EQ(Text(w, "pnlFixed").trimmed(), QStringLiteral("8"));
    EXPECT_EQ(Text(w, "pnlDBSize").trimmed(), QStringLiteral("1,120"));
    EXPECT_EQ(Text(w, "pnlVariable").trimmed(), QStringLiteral("400"));
    EXPECT_EQ(Text(w, "pnlLCSize").trimmed(), QStringLiteral("50"));
    EXPECT_EQ(Text(w, "pnlFree").trimmed(), QStringLiteral("100"));
    EXPECT_EQ(Text(w, "pnlOther").trimmed(), QStringLiteral("214"));
    // The instance's history before the sample counts, and what the sessions did since.
    EXPECT_GE(Count(w, "pnlLCHit"), 946224);
    EXPECT_EQ(Text(w, "pnlLCRate"), QStringLiteral("99.93%"));
    EXPECT_EQ(Text(w, "pnlDCRate"), QStringLiteral("99.50%"));
    // A quarter of the shared pool is free: more than 15 %, at most 30 %.
    EXPECT_EQ(Text(w, "pnlFreeRate"), QStringLiteral("25.00%"));
    const auto color = [w](const char* name) {
        return static_cast<TRateColor>(
            w->findChild<QLabel*>(QString::fromLatin1(name))->property("rateColor").toInt());
    };
    EXPECT_EQ(color("pnlFreeRate"), TRateColor::Yellow);
    EXPECT_EQ(color("pnlLCRate"), TRateColor::Window);
    EXPECT_EQ(color("pnlDCRate"), TRateColor::Window);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("pnlFreeRate"))->palette().color(QPalette::Window),
              QColor(Qt::yellow));
    EXPECT_TRUE(Text(w, "pnlDBHint").contains(QStringLiteral("DB_CACHE_SIZE")));
    EXPECT_FALSE(Text(w, "pnlDBRate").isEmpty());

    // Opening it again brings the same window forward.
    EXPECT_EQ(OpenFromMenu(), w);
    EXPECT_EQ(Windows().size(), 1);
}

// The first opening shows the whole SGA page, the tuning figures included, without scroll bars
// where the main window has the room; in a small main window it stays inside the MDI area.
TEST_F(DbWindowTest, TheFirstOpeningShowsTheWholeSgaPage)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    for (const QSize mainSize : {QSize(1600, 1000), QSize(1024, 768)}) {
        SCOPED_TRACE(mainSize.width());
        ASSERT_EQ(GuiSettings::ReadInt(QStringLiteral("DB"), QStringLiteral("Width"), -1), -1);
        main->resize(mainSize);
        QApplication::processEvents();
        TfrmDB* w = OpenFromMenu();
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        QMdiSubWindow* sub = main->SubWindowOf(w);
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(main->MdiArea()->viewport()->rect().contains(sub->geometry()));
        auto* area = qobject_cast<QScrollArea*>(w->pagDB()->currentWidget());
        ASSERT_NE(area, nullptr);
        QGroupBox* tuning = nullptr;
        for (QGroupBox* box : area->widget()->findChildren<QGroupBox*>())
            if (box->title() == QStringLiteral("チューニング指標"))
                tuning = box;
        ASSERT_NE(tuning, nullptr);
        if (mainSize.width() >= 1600) {
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
            EXPECT_FALSE(area->verticalScrollBar()->isVisible());
            EXPECT_TRUE(area->viewport()->rect().contains(
                QRect(tuning->mapTo(area->viewport(), QPoint(0, 0)), tuning->size())))
                << "tuning panel at " << tuning->mapTo(area->viewport(), QPoint(0, 0)).x() << " width "
                << tuning->width() << " in " << area->viewport()->width();
        }
        // Closed without keeping its size, so that the next opening is a first one again.
        sub->close();
        QApplication::processEvents();
        GuiSettings::WriteInt(QStringLiteral("DB"), QStringLiteral("Width"), -1);
    }
}

// The library and dictionary cache figures move with the work of the sessions: texts parsed
// for the first time pin the library cache and miss the dictionary cache.
TEST_F(DbWindowTest, CacheFiguresMoveWithTheWorkDone)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmDB* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    const qint64 pins = Count(w, "pnlLCHit");
    const qint64 reloads = Count(w, "pnlLCMiss");
    const qint64 gets = Count(w, "pnlDCHit");
    const qint64 misses = Count(w, "pnlDCMiss");
    constexpr int texts = 5;
    for (int i = 0; i < texts; ++i)
        Rows(QStringLiteral("TEASHOP"), QStringLiteral("SELECT %1 FROM TEA_SHOP WHERE 1 = 0").arg(i));
    QTest::mouseClick(
        w->findChild<QToolBar*>(QStringLiteral("tolCmd"))->widgetForAction(w->Action("actRefresh")),
        Qt::LeftButton);
    // Each text pins itself and its table; each is looked up in the dictionary, and misses.
    EXPECT_GE(Count(w, "pnlLCHit") - pins, 2 * texts);
    EXPECT_EQ(Count(w, "pnlLCMiss"), reloads);
    EXPECT_GE(Count(w, "pnlDCHit") - gets, 2 * texts);
    EXPECT_GE(Count(w, "pnlDCMiss") - misses, texts);
}

TEST_F(DbWindowTest, AUserWhoMayNotReadTheViewsIsWarnedOnce)
{
    OpenWindow(QStringLiteral("TEAREAD"), QStringLiteral("11.2.0.4.0"));
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    TfrmDB* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(prompter.texts(), QStringList{"権限が不足している為、一部の値は正しく表示されません。"});
    // Before 12c there is no pluggable page.
    EXPECT_FALSE(w->pagDB()->isTabVisible(6));
}

TEST_F(DbWindowTest, AUserWhoMayNotReadThePluggableStateGetsNoWindow)
{
    OpenWindow(QStringLiteral("TEAREAD"));
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    EXPECT_EQ(OpenFromMenu(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(prompter.texts(), QStringList{"権限が不足している為、情報を表示する事が出来ません。"});
    EXPECT_TRUE(Windows().isEmpty());
}

TEST_F(DbWindowTest, AFailureThatIsNoRefusalIsShownAsItIs)
{
    TfrmObject* object = OpenWindow(QStringLiteral("QSADMIN"));
    TfrmDB* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    // The session gone, and never logged on again without its password: the pluggable state
    // cannot be read, and no privilege is missing.
    TqzConnection* connection = object->dbsMain();
    connection->close();
    const QString database = connection->param(QStringLiteral("Database"));
    connection->setParam(QStringLiteral("Database"), QStringLiteral("QSNOWHERE"));
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    QTest::mouseClick(
        w->findChild<QToolBar*>(QStringLiteral("tolCmd"))->widgetForAction(w->Action("actRefresh")),
        Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("ORA-01012: not logged on")});
    connection->setParam(QStringLiteral("Database"), database);
}

TEST_F(DbWindowTest, AParameterIsFoundChangedAndSeenInTheParameterViews)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmDB* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    ShowPage(w, QStringLiteral("初期化ﾊﾟﾗﾒｰﾀ"));
    EXPECT_GT(w->lstParameter()->topLevelItemCount(), 40);
    // sessions is changed through the parameter file only.
    const QList<QTreeWidgetItem*> sessions =
        w->lstParameter()->findItems(QStringLiteral("sessions"), Qt::MatchExactly, 1);
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions.first()->text(3), QStringLiteral("不可"));

    auto* find = w->findChild<QLineEdit*>(QStringLiteral("txtFind"));
    QTest::keyClicks(find, QStringLiteral("open_cur"));
    EXPECT_EQ(find->text(), QStringLiteral("OPEN_CUR"));
    QTest::keyClick(find, Qt::Key_Return);
    ASSERT_EQ(w->lstParameter()->topLevelItemCount(), 1);
    QTreeWidgetItem* row = w->lstParameter()->topLevelItem(0);
    EXPECT_EQ(row->text(1), QStringLiteral("open_cursors"));
    EXPECT_EQ(row->text(3), QStringLiteral("可能"));

    const auto change = [&](const QString& name, const QString& value, QStringList* prompts) {
        find->clear();
        QTest::keyClicks(find, name);
        QTest::keyClick(find, Qt::Key_Return);
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < w->lstParameter()->topLevelItemCount(); ++i)
            if (w->lstParameter()->topLevelItem(i)->text(1) == name)
                item = w->lstParameter()->topLevelItem(i);
        ASSERT_NE(item, nullptr) << name.toStdString();
        QTest::mouseClick(w->lstParameter()->viewport(), Qt::LeftButton, {},
                          w->lstParameter()->visualItemRect(item).center());
        ScriptedPrompter prompter([&](QDialog& d) {
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("Edit"));
            if (!edit)
                return ScriptedPrompter::press(d, IDOK);
            if (prompts)
                *prompts << edit->text();
            return Type(d, value);
        });
        QTest::keyClick(w->lstParameter(), Qt::Key_Return);
        EXPECT_EQ(prompter.count(), prompts ? 1 : 0)
            << name.toStdString() << " " << prompter.texts().join(" ").toStdString();
    };
    QStringList shown;
    change(QStringLiteral("open_cursors"), QStringLiteral("450"), &shown);
    EXPECT_EQ(shown, QStringList{"300"});
    EXPECT_EQ(Rows("QSADMIN", "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'open_cursors'"),
              QStringList{"450"});
    EXPECT_EQ(Rows("QSADMIN", "SELECT VALUE FROM V$SPPARAMETER WHERE NAME = 'open_cursors'"),
              QStringList{"450"});
    ASSERT_EQ(w->lstParameter()->topLevelItemCount(), 1);
    EXPECT_EQ(w->lstParameter()->topLevelItem(0)->text(2), QStringLiteral("450"));

    // A string value goes in as a literal; a deferred parameter takes DEFERRED.
    change(QStringLiteral("cursor_sharing"), QStringLiteral("FORCE"), &shown);
    EXPECT_EQ(Rows("QSADMIN", "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'cursor_sharing'"),
              QStringList{"FORCE"});
    change(QStringLiteral("sort_area_size"), QStringLiteral("131072"), &shown);
    EXPECT_EQ(Rows("QSADMIN", "SELECT VALUE FROM V$SPPARAMETER WHERE NAME = 'sort_area_size'"),
              QStringList{"131072"});
    // A parameter that cannot change asks nothing.
    change(QStringLiteral("processes"), QStringLiteral("999"), nullptr);
    EXPECT_EQ(Rows("QSADMIN", "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'processes'"), QStringList{"300"});

    // Ctrl+C copies the selected row.
    find->clear();
    QTest::keyClicks(find, QStringLiteral("open_cursors"));
    QTest::keyClick(find, Qt::Key_Return);
    QTreeWidgetItem* item = w->lstParameter()->topLevelItem(0);
    QTest::mouseClick(w->lstParameter()->viewport(), Qt::LeftButton, {},
                      w->lstParameter()->visualItemRect(item).center());
    QApplication::clipboard()->clear();
    QTest::keyPress(w->lstParameter(), Qt::Key_Control);
    QTest::keyClick(w->lstParameter(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyRelease(w->lstParameter(), Qt::Key_Control);
    EXPECT_EQ(QApplication::clipboard()->text(), item->text(0) + QStringLiteral("\topen_cursors\t450\t可能"));
}

TEST_F(DbWindowTest, ARedoGroupIsAddedAndDropped)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmDB* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    ShowPage(w, QStringLiteral("ログファイル"));
    EXPECT_EQ(Groups(w), QStringList({"1:2", "2:2", "3:2"}));
    QTreeWidgetItem* current = Group(w, "3");
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->child(0)->text(5), QStringLiteral("CURRENT"));
    EXPECT_EQ(current->child(0)->foreground(0).color(), QColor(Qt::red));
    EXPECT_NE(Group(w, "1")->child(0)->foreground(0).color(), QColor(Qt::red));
    EXPECT_EQ(Group(w, "1")->child(0)->text(0), QStringLiteral("/u01/oradata/QSDEMO/redo01a.log"));
    // The member names are not cut: each column-0 cell holds its icon and whole text.
    {
        TqzTreeView* tree = w->lstLogFile();
        QTreeWidgetItem* member = Group(w, "1")->child(0);
        const int icon = tree->iconSize().isValid() ? tree->iconSize().width() : 16;
        EXPECT_GE(tree->columnWidth(0), tree->visualItemRect(member).left() + icon +
                                            tree->fontMetrics().horizontalAdvance(member->text(0)));
    }

    const QString file = QStringLiteral("/u01/oradata/QSDEMO/redo04 a's.log");
    {
        ScriptedPrompter prompter([&](QDialog& d) {
            auto* dialog = qobject_cast<TfrmRedoLog*>(&d);
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return 0;
            EXPECT_EQ(dialog->cmbSize()->currentText(), QStringLiteral("KB"));
            SetEdit(dialog, "txtFileName", file);
            SetEdit(dialog, "txtSize", QStringLiteral("50"));
            SetUnit(dialog, "cmbSize", QStringLiteral("MB"));
            SetEdit(dialog, "txtGroup", QStringLiteral("4"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
            return dialog->result();
        });
        PopupCommand(w, Group(w, "1"), "mnuAddGroup");
        EXPECT_EQ(prompter.count(), 1);
    }
    EXPECT_EQ(Rows("QSADMIN", "SELECT BYTES, MEMBERS, STATUS FROM V$LOG WHERE GROUP# = 4"),
              QStringList{"52428800|1|UNUSED"});
    EXPECT_EQ(Groups(w), QStringList({"1:2", "2:2", "3:2", "4:1"}));
    ASSERT_NE(Group(w, "4"), nullptr);
    EXPECT_EQ(Group(w, "4")->child(0)->text(0), file);
    EXPECT_EQ(Group(w, "4")->child(0)->text(1).trimmed(), QStringLiteral("51,200.0"));

    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDYES); });
        PopupCommand(w, Group(w, "4"), "mnuDropGroup");
        EXPECT_EQ(prompter.texts(), QStringList{"REDOロググループを削除しますか？"});
    }
    EXPECT_EQ(Rows("QSADMIN", "SELECT GROUP# FROM V$LOG ORDER BY 1"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Groups(w), QStringList({"1:2", "2:2", "3:2"}));

    // Answering No changes nothing.
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
        PopupCommand(w, Group(w, "2"), "mnuSwitch");
        EXPECT_EQ(prompter.texts(), QStringList{"REDOロググループを切替ますか？"});
    }
    EXPECT_EQ(Rows("QSADMIN", "SELECT GROUP# FROM V$LOG WHERE STATUS = 'CURRENT'"), QStringList{"3"});
}

TEST_F(DbWindowTest, MemorySettingsChangeInEachScope)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmDB* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    ShowPage(w, QStringLiteral("メモリ"));
    EXPECT_EQ(Edit(w, "txtSGASize2", "cmbSGASize2"), QStringLiteral("1536 MB"));
    EXPECT_EQ(Edit(w, "txtPGAAggregateTarget", "cmbPGAAggregateTarget"), QStringLiteral("512 MB"));
    // A zero setting shows in the first unit that divides it.
    EXPECT_EQ(Edit(w, "txtSharedPoolSize", "cmbSharedPoolSize"), QStringLiteral("0 GB"));
    EXPECT_EQ(Text(w, "pnlSGAUsed2"), QStringLiteral("1,535.77 MB"));
    EXPECT_EQ(Text(w, "pnlSharedPoolSize3"), QStringLiteral("    100.00 MB"));

    // Scope 0 (the first at opening): memory size and maximum only.
    const auto enabled = [w](const char* name) {
        return w->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled();
    };
    EXPECT_TRUE(enabled("txtMemorySize"));
    EXPECT_FALSE(enabled("txtSGASize2"));
    EXPECT_FALSE(enabled("txtSharedPoolSize"));
    SetEdit(w, "txtMemorySize", QStringLiteral("4"));
    SetUnit(w, "cmbMemorySize", QStringLiteral("GB"));
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        Click(w, "btnCommit");
        EXPECT_EQ(
            prompter.texts(),
            QStringList{"設定値を変更しました。\r\n変更した内容はインスタンス再起動後に有効になります。"});
    }
    EXPECT_EQ(Rows("QSADMIN", "SELECT VALUE FROM V$SPPARAMETER WHERE NAME = 'memory_target'"),
              QStringList{"4G"});
    EXPECT_EQ(Rows("QSADMIN", "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'memory_target'"),
              QStringList{"0"});

    // Scope 1: the SGA number (not its unit) and the PGA target.
    ChooseScope(w, 1);
    EXPECT_TRUE(enabled("txtSGASize2"));
    EXPECT_FALSE(enabled("cmbSGASize2"));
    EXPECT_FALSE(enabled("txtMemorySize"));
    EXPECT_TRUE(enabled("cmbPGAAggregateTarget"));
    SetEdit(w, "txtSGASize2", QStringLiteral("2048"));
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        Click(w, "btnCommit");
        EXPECT_EQ(prompter.texts(), QStringList{"設定値を変更しました。"});
    }
    EXPECT_EQ(Rows("QSADMIN", "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'sga_target'"),
              QStringList{"2147483648"});
    EXPECT_EQ(Edit(w, "txtSGASize2", "cmbSGASize2"), QStringLiteral("2 GB"));

    // Scope 2: a changed number, and a row whose unit alone changed.
    ChooseScope(w, 2);
    EXPECT_TRUE(enabled("txtIMSize"));
    EXPECT_FALSE(enabled("txtSGASize2"));
    SetEdit(w, "txtJavaPoolSize", QStringLiteral("64"));
    SetUnit(w, "cmbJavaPoolSize", QStringLiteral("MB"));
    SetUnit(w, "cmbLargePoolSize", QStringLiteral("MB"));
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        Click(w, "btnCommit");
        EXPECT_EQ(prompter.texts(), QStringList{"設定値を変更しました。"});
    }
    EXPECT_EQ(Rows("QSADMIN", "SELECT NAME, VALUE FROM V$SPPARAMETER WHERE NAME IN ('java_pool_size', "
                              "'large_pool_size') ORDER BY NAME"),
              QStringList({"java_pool_size|64M", "large_pool_size|0M"}));
    EXPECT_EQ(Rows("QSADMIN", "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'java_pool_size'"),
              QStringList{"67108864"});

    // Nothing changed: no statement and no message.
    {
        ScriptedPrompter prompter;
        Click(w, "btnCommit");
        EXPECT_EQ(prompter.count(), 0);
    }
    // Sizes past 32 bits read as they are.
    auto session = Open(QStringLiteral("QSADMIN"));
    session->ExecuteSQL(QStringLiteral("ALTER SYSTEM SET pga_aggregate_target = 8G"));
    Click(w, "btnCommit");
    EXPECT_EQ(Edit(w, "txtPGAAggregateTarget", "cmbPGAAggregateTarget"), QStringLiteral("8 GB"));
}

TEST_F(DbWindowTest, APluggableDatabaseOpenWithoutRestrictionIsShownReadOnly)
{
    sample::Knobs knobs = database->knobs();
    knobs.container = QStringLiteral("pdb");
    database->setKnobs(knobs);
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmDB* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->pagDB()->isTabVisible(6));
    ShowPage(w, QStringLiteral("プラガブル"));
    EXPECT_EQ(w->PdbStatus().PDBName, QStringLiteral("QSPDB1"));
    EXPECT_EQ(Text(w, "lblPdbOpenModeValue"), QStringLiteral("READ WRITE"));
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("pnlMessage"))->isVisible());
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("btnPdbCommit"))->isEnabled());
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("rdoPdbLogging"))->isEnabled());
    EXPECT_TRUE(w->findChild<QRadioButton*>(QStringLiteral("rdoPdbLogging"))->isChecked());

    // On a pluggable database the redo commands are all disabled.
    ShowPage(w, QStringLiteral("ログファイル"));
    w->popLogFilePopup();
    for (const char* entry : {"mnuAddGroup", "mnuAddMember", "mnuDropGroup", "mnuDropMember", "mnuSwitch"})
        EXPECT_FALSE(w->popLogFile()->findChild<QAction*>(QString::fromLatin1(entry))->isEnabled()) << entry;
}

TEST_F(DbWindowTest, TheInMemoryAreaCountsFromTwelveOneTwo)
{
    for (const auto& [version, inMemory, total] :
         {std::tuple{"12.1.0.1.0", "0", "1,535.77"}, std::tuple{"12.1.0.2.0", "252", "1,787.77"}}) {
        SCOPED_TRACE(version);
        OpenWindow(QStringLiteral("QSADMIN"), QString::fromLatin1(version));
        TfrmDB* w = OpenFromMenu();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Text(w, "pnlIMSize").trimmed(), QString::fromLatin1(inMemory));
        EXPECT_EQ(Text(w, "pnlTotal"), QString::fromLatin1(total));
        // A plain 12c database has the pluggable page.
        EXPECT_TRUE(w->pagDB()->isTabVisible(6));
        w->close();
        QApplication::processEvents();
        // The next version gets an object window of its own.
        QList<QPointer<TfrmObject>> objects;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (auto* object = qobject_cast<TfrmObject*>(sub->widget()))
                objects << object;
        for (const QPointer<TfrmObject>& object : objects)
            if (object)
                object->close();
        QApplication::processEvents();
    }
}

TEST_F(DbWindowTest, TheAlertPageShowsTheLogOfTheStoredFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    OpenWindow(QStringLiteral("QSADMIN"));
    AppOption.AlertLogPas = QStringList{identifier + QLatin1Char('=') + folder.path() + QLatin1Char('/')};
    TfrmDB* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    auto* memo = w->findChild<TqzMemo*>(QStringLiteral("txtLog"));
    ASSERT_NE(memo, nullptr);
    ShowPage(w, QStringLiteral("アラート情報"));
    EXPECT_EQ(memo->Text().trimmed(), QStringLiteral("指定先にアラートファイルが存在しません。"));

    QFile log(folder.filePath(QStringLiteral("alert_qsdemo.log")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("Starting ORACLE instance (normal)\nORA-00060: Deadlock detected.\n");
    log.close();
    QTest::mouseClick(
        w->findChild<QToolBar*>(QStringLiteral("tolCmd"))->widgetForAction(w->Action("actRefresh")),
        Qt::LeftButton);
    EXPECT_TRUE(memo->Text().startsWith(QStringLiteral("Starting ORACLE instance (normal)")))
        << memo->Text().toStdString();
    EXPECT_TRUE(w->Action("actSelectFolder")->isEnabled());
    ShowPage(w, QStringLiteral("ＳＧＡ"));
    EXPECT_FALSE(w->Action("actSelectFolder")->isEnabled());
}

TEST_F(DbWindowTest, OnAnRdsAccessPointGroupsGoThroughTheRdsProcedures)
{
    sample::Knobs knobs = database->knobs();
    knobs.rds = true;
    database->setKnobs(knobs);
    TqzObjectLogon logon = Logon(QStringLiteral("QSADMIN"));
    logon.AcsPoint = apAmazonRDS;
    ASSERT_NE(CreateObjectWindow(logon), nullptr);
    TfrmDB* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    ShowPage(w, QStringLiteral("ログファイル"));
    w->lstLogFile()->setCurrentItem(Group(w, "1")->child(0));
    w->popLogFilePopup();
    EXPECT_FALSE(w->popLogFile()->findChild<QAction*>(QStringLiteral("mnuAddMember"))->isEnabled());
    EXPECT_FALSE(w->popLogFile()->findChild<QAction*>(QStringLiteral("mnuDropMember"))->isEnabled());
    {
        ScriptedPrompter prompter([&](QDialog& d) {
            auto* dialog = qobject_cast<TfrmRedoLog*>(&d);
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return 0;
            // Only the size is entered.
            EXPECT_FALSE(dialog->txtFileName()->isEnabled());
            EXPECT_FALSE(dialog->txtGroup()->isEnabled());
            SetEdit(dialog, "txtSize", QStringLiteral("100"));
            SetUnit(dialog, "cmbSize", QStringLiteral("MB"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
            return dialog->result();
        });
        PopupCommand(w, Group(w, "1"), "mnuAddGroup");
        EXPECT_EQ(prompter.count(), 1);
    }
    EXPECT_EQ(Rows("QSADMIN", "SELECT GROUP#, BYTES FROM V$LOG WHERE GROUP# = 4"),
              QStringList{"4|104857600"});
    EXPECT_EQ(Groups(w), QStringList({"1:2", "2:2", "3:2", "4:1"}));
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDYES); });
        PopupCommand(w, Group(w, "4"), "mnuDropGroup");
    }
    EXPECT_EQ(Groups(w), QStringList({"1:2", "2:2", "3:2"}));
}
