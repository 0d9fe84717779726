// The performance statistics window on the sample database, opened from the main window's
// menu: the four pages with statistics that move between refreshes, the search, the I/O
// filters and groupings, snapshots saved, shown as history and increments and deleted, the
// Excel output read back with openpyxl, and the automatic save at the main window's close and
// at logoff.

#include "monitorfixture.h"

#include "browser/fobject.h"
#include "common/qzdatetime.h"
#include "common/qzencoding.h"
#include "monitor/fperform.h"
#include "monitor/fstatlist.h"
#include "monitor/perfsnapshot.h"
#include "monitor/perfstatements.h"
#include "platform/excel/xlsxreader.h"
#include "shell/guisettings.h"
#include "shell/qzstdctl.h"
#include "support/hostilenames.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QToolButton>

namespace {

// Gives the tests a fixed starting point: automatic save off, no save recorded, and Excel output
// kept under the fixture's documents folder. The helpers work through the widgets with clicks and
// key strokes, so the tests run the same handlers as a user does, not just the queries behind
// them.
class PerformTest : public MonitorWindowFixture
{
protected:
    void SetUp() override
    {
        MonitorWindowFixture::SetUp();
        savedLastAutoSave = LastAutoSave;
        // 0 stands for "never saved". It has to be set after the value is kept, since LastAutoSave
        // lives outside the fixture and the saves in these tests change it. With pmNone on the
        // next line, closing the main window asks nothing and saves nothing.
        LastAutoSave = 0;
        AppOption.PerformMode = pmNone;
        AppOption.ExcelDir = folders.documentsDir() + QStringLiteral("/out/");
        QDir().mkpath(AppOption.ExcelDir);
    }
    void TearDown() override
    {
        LastAutoSave = savedLastAutoSave;
        MonitorWindowFixture::TearDown();
    }

    // Goes through the main window's menu action, so a window already open for the connection
    // comes back as the same pointer instead of a second one.
    TfrmPerform* OpenPerform() { return OpenFromMenu<TfrmPerform>("actAdminPerform"); }

    QString Folder() const { return SnapshotFolder(); }
    QString Part() const { return SnapshotDatabasePart(identifier); }
    // The list comes back oldest first, because the names carry the time. Tests therefore take the
    // last element as the newest snapshot, while the window shows its history columns the other
    // way round.
    QStringList History(const QString& kind) const { return ListSnapshots(Folder(), kind, Part()); }
    // A snapshot of this database made by hand, minutes after 2026-01-01 00:00.
    QString PutSnapshot(const QString& kind, int minute, const QStringList& lines) const
    {
        // Each line is a key, a tab and a value. The key joins the identifying columns without a
        // separator, as in "shared poolfree memory" for pool and name. An empty list of lines
        // still makes a file, and that is enough for a history column: minute 5 is headed
        // "26/01/01 00:05".
        QDir().mkpath(Folder());
        const QString name =
            SnapshotFileName(kind, Part(), QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(minute * 60));
        WriteSnapshotFile(Folder() + name, lines);
        return name;
    }

    static QString Value(const QTreeWidget* list, const QString& name, int nameColumn, int column)
    {
        QTreeWidgetItem* item = Item(list, name, nameColumn);
        // A missing row gives a text that no cell holds, so a comparison fails with a readable
        // message instead of following a null pointer. Converted to a number the text gives 0.
        return item ? item->text(column) : QStringLiteral("<none>");
    }
    static QStringList Headers(const QTreeWidget* list)
    {
        QStringList headers;
        for (int c = 0; c < list->columnCount(); ++c)
            headers << list->headerItem()->text(c);
        return headers;
    }
    // Clicks the tool button of the action and then the entry of its drop-down menu.
    static void MenuClick(TfrmPerform* w, const char* button, QMenu* menu, const char* entry)
    {
        // The ASSERT macros return from this helper alone; the calling test goes on after such a
        // failure.
        auto* bar = w->findChild<QToolBar*>(QStringLiteral("tolCmd"));
        ASSERT_NE(bar, nullptr);
        QWidget* tool = bar->widgetForAction(w->Action(QString::fromLatin1(button)));
        ASSERT_NE(tool, nullptr);
        // Queued before the click on the button, so that it can still run if the open menu keeps
        // that click inside its own event loop. Queued after the click, it might never get its
        // turn, because nothing would pick an entry.
        QTimer::singleShot(0, [menu, w, entry] {
            ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
            QAction* action = w->Action(QString::fromLatin1(entry));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        });
        QTest::mouseClick(tool, Qt::LeftButton);
        QApplication::processEvents();
    }
    static void Refresh(TfrmPerform* w) { ClickTool(w, w->Action(QStringLiteral("actRefresh"))); }
    static void Find(TfrmPerform* w, const QString& text)
    {
        // The old text goes first, as typed keys would otherwise add to it. Return starts the
        // search, and the box turns the typed letters into upper case on the way.
        w->txtFind()->clear();
        QTest::keyClicks(w->txtFind(), text);
        QTest::keyClick(w->txtFind(), Qt::Key_Return);
    }
    // Sends real key strokes so that the box's own handling of input runs: "teashop" becomes
    // "TEASHOP". An empty text leaves the filter blank. SetCurrentTextAsIs is used instead where a
    // name must keep its case.
    static void Type(QComboBox* box, const QString& text)
    {
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), text);
    }
    // Answers Yes to a question and OK to anything else, as a user who saves.
    static int Save(QDialog& d) { return Agree(d); }

    double savedLastAutoSave = 0;
};

TEST_F(PerformTest, OpensOncePerConnectionWithSystemStatisticsThatMove)
{
    TfrmObject* own = OpenWindow(QStringLiteral("QSADMIN"));
    TfrmPerform* w = OpenPerform();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("パフォーマンス情報 - QSADMIN @ ") + identifier);
    EXPECT_EQ(w->property("helpContext").toInt(), 51000);
    EXPECT_EQ(w->pagStat()->currentIndex(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(w->pagStat()->isTabVisible(i)) << i;
    EXPECT_EQ(Headers(w->lstSysStat()), (QStringList{"No.", "CLASS", "項目名", "現在値"}));

    // Reads the same statistic without the window, as an independent check. A row arrives as one
    // text with "|" between the columns, so section 0 is the number and section 1 the class.
    const QStringList direct =
        Rows(QStringLiteral("QSADMIN"), QStringLiteral("SELECT STATISTIC#, CLASS FROM V$SYSSTAT WHERE NAME = "
                                                       "'execute count'"));
    ASSERT_EQ(direct.size(), 1);
    QTreeWidgetItem* row = Item(w->lstSysStat(), QStringLiteral("execute count"), 2);
    ASSERT_NE(row, nullptr);
    // The number is padded on the left to four characters, so 7 would show as three spaces and
    // "7". The padding matters beyond the display: the snapshot key begins with this same text.
    EXPECT_EQ(row->text(0), QStringLiteral("%1").arg(direct[0].section(QLatin1Char('|'), 0, 0).toInt(), 4));
    EXPECT_EQ(row->text(1), StatClassText(direct[0].section(QLatin1Char('|'), 1, 1).toLongLong()));
    EXPECT_FALSE(row->text(1).isEmpty());

    const qint64 before = row->text(3).toLongLong();
    // Three executions must raise the count by at least three. The bound is not exact, because the
    // statistic covers the whole instance and the refresh runs statements of its own.
    for (int i = 0; i < 3; ++i)
        own->ExecuteSQL(QStringLiteral("SELECT 1 FROM DUAL"));
    Refresh(w);
    EXPECT_GE(Value(w->lstSysStat(), QStringLiteral("execute count"), 2, 3).toLongLong(), before + 3);

    // A statistic with a description carries the mark; a click makes it the window's hint.
    QTreeWidgetItem* gets = Item(w->lstSysStat(), QStringLiteral("consistent gets"), 2);
    ASSERT_NE(gets, nullptr);
    EXPECT_FALSE(gets->icon(0).isNull());
    EXPECT_TRUE(Item(w->lstSysStat(), QStringLiteral("execute count"), 2)->icon(0).isNull());
    Click(w->lstSysStat(), gets);
    EXPECT_TRUE(
        w->toolTip().startsWith(QStringLiteral("ブロックに対して読込み一貫性が要求された回数です。\r\n")))
        << w->toolTip().toStdString();
    // A row without a description has to clear the hint, or the text of the row clicked before it
    // would seem to belong to this one.
    Click(w->lstSysStat(), Item(w->lstSysStat(), QStringLiteral("execute count"), 2));
    EXPECT_EQ(w->toolTip(), QString());

    // The menu again brings the open window forward.
    EXPECT_EQ(OpenPerform(), w);
}

TEST_F(PerformTest, SearchIgnoresTheCaseOfAsciiLettersAndFollowsThePage)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmPerform* w = OpenPerform();
    ASSERT_NE(w, nullptr);
    // The unfiltered row count, taken first so that the search can be shown to have left rows out.
    const int all = w->lstSysStat()->topLevelItemCount();
    Find(w, QStringLiteral("execute"));
    EXPECT_EQ(w->txtFind()->text(), QStringLiteral("EXECUTE"));
    const QStringList names = Column(w->lstSysStat(), 2);
    EXPECT_FALSE(names.isEmpty());
    EXPECT_LT(names.size(), all);
    for (const QString& name : names)
        EXPECT_TRUE(name.contains(QLatin1String("execute"))) << name.toStdString();

    // The search box moves to the page shown and searches its names.
    ClickTab(w->pagStat(), 1);
    EXPECT_EQ(w->pnlFind()->parentWidget()->objectName(), QStringLiteral("tabSGASTAT"));
    // Four pools hold a row of the same name, so the name alone does not identify a row on this
    // page. That is why the pool is part of the snapshot key as well.
    Find(w, QStringLiteral("free"));
    EXPECT_EQ(Column(w->lstSGAStat(), 1),
              (QStringList{"free memory", "free memory", "free memory", "free memory"}));
    EXPECT_EQ(Column(w->lstSGAStat(), 0),
              (QStringList{"shared pool", "large pool", "java pool", "streams pool"}));
    QTreeWidgetItem* shared = Item(w->lstSGAStat(), QStringLiteral("shared pool"));
    EXPECT_FALSE(shared->icon(0).isNull()) << "described as \"shared pool free memory\"";
    Click(w->lstSGAStat(), shared);
    EXPECT_TRUE(w->toolTip().startsWith(QStringLiteral("共有プールの空き容量サイズです。")));

    // A text no name holds: no rows, but the history columns stay.
    PutSnapshot(QStringLiteral("SGASTAT"), 1, {QStringLiteral("shared poolfree memory\t1")});
    Find(w, QStringLiteral("no such statistic"));
    EXPECT_EQ(w->lstSGAStat()->topLevelItemCount(), 0);
    EXPECT_EQ(Headers(w->lstSGAStat()), (QStringList{"プール", "項目名", "現在値", "26/01/01 00:01"}));

    ClickTab(w->pagStat(), 2);
    EXPECT_EQ(w->pnlFind()->parentWidget()->objectName(), QStringLiteral("tabPGAStat"));
    // Typed in lower case against names that hold "PGA" in capitals, the opposite direction to the
    // "execute" search above.
    Find(w, QStringLiteral("pga"));
    EXPECT_EQ(Column(w->lstPGAStat(), 1),
              (QStringList{"aggregate PGA target parameter", "aggregate PGA auto target", "total PGA inuse",
                           "total PGA allocated", "maximum PGA allocated", "total freeable PGA memory"}));
    EXPECT_EQ(Column(w->lstPGAStat(), 0), QStringList(6, QString()));
}

TEST_F(PerformTest, SegmentStatisticsByGroupingWithLikeFilters)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    // A second session, as the owner of the tables. The window reads through the QSADMIN
    // connection, so changes made here reach it by way of the instance's statistics.
    auto shop = Open(QStringLiteral("TEASHOP"));
    TfrmPerform* w = OpenPerform();
    ASSERT_NE(w, nullptr);
    ClickTab(w->pagStat(), 3);
    TqzListView* list = w->lstSegStat();
    // By statistic, over every segment: "%" for each blank filter.
    const QStringList byName = Column(list, 3);
    EXPECT_TRUE(byName.contains(QStringLiteral("logical reads")));
    EXPECT_TRUE(byName.contains(QStringLiteral("db block changes")));
    EXPECT_FALSE(byName.contains(QStringLiteral("segment scans"))) << "not offered";
    // The set drops duplicates, so equal sizes mean one row per statistic in this grouping. The
    // object column is blank for the same reason: a row sums over many segments.
    EXPECT_EQ(byName.size(), QSet<QString>(byName.begin(), byName.end()).size());
    EXPECT_EQ(Column(list, 0), QStringList(byName.size(), QString()));

    // By tablespace, then each segment of the shop's tables.
    QTest::mouseClick(w->rdoGrouping()->button(1), Qt::LeftButton);
    Refresh(w);
    EXPECT_FALSE(Column(list, 2).contains(QString()));
    QTest::mouseClick(w->rdoGrouping()->button(2), Qt::LeftButton);
    Type(w->cmbSchema(), QStringLiteral("teashop"));
    EXPECT_EQ(w->cmbSchema()->currentText(), QStringLiteral("TEASHOP"));
    Type(w->cmbObjectName(), QStringLiteral("TEA_CUST%"));
    Refresh(w);
    const QStringList objects = Column(list, 0);
    ASSERT_FALSE(objects.isEmpty());
    for (const QString& name : objects)
        EXPECT_TRUE(name.startsWith(QLatin1String("TEASHOP.TEA_CUST"))) << name.toStdString();

    // Changes by the shop's session move the table's block changes.
    const auto changes = [&] {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            if (item->text(0) == QLatin1String("TEASHOP.TEA_CUSTOMER") &&
                item->text(1) == QLatin1String("TABLE") && item->text(3) == QLatin1String("db block changes"))
                return item->text(4).toLongLong();
        }
        ADD_FAILURE() << "no block changes of TEA_CUSTOMER";
        return qint64(-1);
    };
    const qint64 before = changes();
    // Setting POINTS to itself still changes blocks, and so does undoing it. The counter moves
    // while the sample data stays as it was.
    shop->ExecuteSQL(QStringLiteral("UPDATE TEA_CUSTOMER SET POINTS = POINTS WHERE CUSTOMER_ID IN (1, 2)"));
    shop->ExecuteSQL(QStringLiteral("ROLLBACK"));
    Refresh(w);
    EXPECT_GT(changes(), before);

    // "_" and "%" typed act as wildcards; a filter that finds nothing asks for statistics.
    Type(w->cmbObjectName(), QStringLiteral("TEA_CUSTOMER_"));
    {
        ScriptedPrompter prompter(Agree);
        Refresh(w);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("統計情報を収集して下さい。")});
    }
    EXPECT_EQ(list->topLevelItemCount(), 0);

    // No statistic chosen: an empty page, no query, no message.
    Type(w->cmbObjectName(), QString());
    for (int i = 0; i < w->chkShowColumn()->count(); ++i)
        w->chkShowColumn()->item(i)->setCheckState(Qt::Unchecked);
    Refresh(w);
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_F(PerformTest, FilterListsAreReadWhenTheyDropDown)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmPerform* w = OpenPerform();
    ASSERT_NE(w, nullptr);
    ClickTab(w->pagStat(), 3);
    // Opening the popup is what fills the box, so the entries have to be read after showPopup and
    // not before.
    const auto items = [](QComboBox* box) {
        box->showPopup();
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        box->hidePopup();
        return texts;
    };
    const QStringList users = items(w->cmbSchema());
    EXPECT_TRUE(users.contains(QStringLiteral("TEASHOP")));
    EXPECT_FALSE(users.contains(QStringLiteral("PUBLIC")));
    // The owner is set before the object list drops down, as that list is expected to offer the
    // tables of the chosen schema.
    Type(w->cmbSchema(), QStringLiteral("TEASHOP"));
    const QStringList tables = items(w->cmbObjectName());
    EXPECT_TRUE(tables.contains(QStringLiteral("TEA_CUSTOMER")));
    EXPECT_FALSE(tables.contains(QStringLiteral("TEA_CUSTOMER_PK"))) << "tables only";
    EXPECT_EQ(w->cmbSchema()->currentText(), QStringLiteral("TEASHOP")) << "the typed text stays";
    // Filling the list must not select its first entry. The text stays blank, and a blank filter
    // means no restriction by tablespace.
    const QStringList spaces = items(w->cmbTableSpace());
    EXPECT_TRUE(spaces.contains(QStringLiteral("SYSTEM"))) << spaces.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(w->cmbTableSpace()->currentText(), QString());
}

TEST_F(PerformTest, HostileObjectNamesFilterOnlyTheirOwnSegments)
{
    TfrmObject* own = OpenWindow(QStringLiteral("QSADMIN"));
    // The tables are made before the window opens, in the schema that the filter names below.
    // Entries of other kinds in the shared list are passed over here and again in the loop.
    for (const HostileName& h : kHostileNames)
        if (h.ObjectKind == HostileName::Table)
            own->ExecuteSQL(HostileCreateStatement(h, QStringLiteral("TEASHOP")));
    TfrmPerform* w = OpenPerform();
    ASSERT_NE(w, nullptr);
    ClickTab(w->pagStat(), 3);
    QTest::mouseClick(w->rdoGrouping()->button(2), Qt::LeftButton);
    w->cmbSchema()->SetCurrentTextAsIs(QStringLiteral("TEASHOP"));
    int found = 0;
    for (const HostileName& h : kHostileNames) {
        if (h.ObjectKind != HostileName::Table)
            continue;
        // As picked from the drop-down list, in the dictionary's own form.
        w->cmbObjectName()->SetCurrentTextAsIs(h.name());
        // A new prompter for each name, so its texts belong to this refresh alone.
        ScriptedPrompter prompter(Agree);
        Refresh(w);
        const QStringList names = Column(w->lstSegStat(), 0);
        // A table without rows must at least bring the usual message. It is not counted in found,
        // so the total checked after the loop still exposes it.
        if (names.isEmpty()) {
            EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("統計情報を収集して下さい。")}) << h.Name;
            continue;
        }
        EXPECT_EQ(prompter.count(), 0) << h.Name;
        ++found;
        // Compares the full name and not a prefix: if a character of the name acted as a wildcard,
        // rows of another table would come in and fail here.
        for (const QString& name : names)
            EXPECT_EQ(name, QStringLiteral("TEASHOP.") + h.name()) << h.Name;
    }
    EXPECT_EQ(found, 8) << "every table has its segment";
}

TEST_F(PerformTest, OldDatabaseHidesThePgaAndIoPagesAndTheWindowGoesWithItsConnection)
{
    // The second argument makes the connection report this server version, which is what the
    // window goes by when it hides pages.
    TfrmObject* own = OpenWindow(QStringLiteral("QSADMIN"), QStringLiteral("8.1.7.0.0"));
    TfrmPerform* w = OpenPerform();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->pagStat()->isTabVisible(0));
    EXPECT_TRUE(w->pagStat()->isTabVisible(1));
    EXPECT_FALSE(w->pagStat()->isTabVisible(2));
    EXPECT_FALSE(w->pagStat()->isTabVisible(3));
    EXPECT_GT(w->lstSysStat()->topLevelItemCount(), 0);

    // A QPointer turns null when its object is destroyed, so it can be tested where the raw
    // pointer would dangle.
    QPointer<TfrmPerform> guard(w);
    main->SubWindowOf(own)->close();
    // A window closed with deferred deletion is not destroyed by processEvents at this loop level.
    // The pending delete events have to be sent by hand before the pointer can be expected to be
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(guard.isNull()) << "closes with its connection";
}

TEST_F(PerformTest, HistoryCountAndIncrementsAreKeptBetweenOpenings)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmPerform* w = OpenPerform();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->txtLogCount()->text(), QStringLiteral("10"));
    EXPECT_FALSE(w->chkInc()->isChecked());
    w->txtLogCount()->setText(QStringLiteral("4"));
    QTest::mouseClick(w->chkInc(), Qt::LeftButton);
    // The settings are written as the window closes. The deferred delete is then forced, so that
    // the next OpenPerform builds a new window that reads them instead of finding the old one; w
    // must not be used until it is assigned again.
    ClickTool(w, w->Action(QStringLiteral("actExit")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The defaults passed here, -1 and false, differ from the values expected, so a setting that
    // was never written fails the check.
    EXPECT_EQ(GuiSettings::ReadInt(QStringLiteral("PERFORM"), QStringLiteral("LogCount"), -1), 4);
    EXPECT_TRUE(GuiSettings::ReadBool(QStringLiteral("PERFORM"), QStringLiteral("Inc"), false));

    w = OpenPerform();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->txtLogCount()->text(), QStringLiteral("4"));
    EXPECT_TRUE(w->chkInc()->isChecked());
    // A stored count below one is read as one.
    w->txtLogCount()->setText(QStringLiteral("0"));
    ClickTool(w, w->Action(QStringLiteral("actExit")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = OpenPerform();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->txtLogCount()->text(), QStringLiteral("1"));
}

TEST_F(PerformTest, NoDictionaryPrivilegeIsWarnedAbout)
{
    OpenWindow(QStringLiteral("TEASHOP"));
    // Set up before the window opens, because the warning appears during the first load. The
    // window itself still opens, with an empty list.
    ScriptedPrompter prompter(Agree);
    TfrmPerform* w = OpenPerform();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("権限が不足している為、情報を表示する事が出来ません。")});
    EXPECT_EQ(w->lstSysStat()->topLevelItemCount(), 0);
}

TEST_F(PerformTest, SavedSnapshotsAreHistoryNewestFirstAndIncrements)
{
    TfrmObject* own = OpenWindow(QStringLiteral("QSADMIN"));
    TfrmPerform* w = OpenPerform();
    ASSERT_NE(w, nullptr);
    w->txtLogCount()->setText(QStringLiteral("10"));
    // The save ignores the search text and leaves it empty.
    Find(w, QStringLiteral("execute"));
    // Confirms that nothing has been recorded since SetUp, so a change of LastAutoSave seen after
    // the loop comes from the manual saves.
    const int before = LastAutoSave == 0 ? 0 : 1;
    EXPECT_EQ(before, 0);
    // Three saves in quick succession must give three files, as the size check below requires. The
    // statement after each save makes the execute count rise between snapshots, so that the
    // increments are not all zero.
    for (int i = 0; i < 3; ++i) {
        ScriptedPrompter prompter(Save);
        MenuClick(w, "actLog", w->popLog(), "actSave");
        EXPECT_EQ(prompter.texts(),
                  (QStringList{
                      "現在のパフォーマンス情報を保存しますか？\n( 抽出条件を無視し、全データを退避します )",
                      "保存が完了しました。"}));
        own->ExecuteSQL(QStringLiteral("SELECT 1 FROM DUAL"));
    }
    EXPECT_EQ(w->txtFind()->text(), QString());
    // These times count in days, so 0.01 is 14.4 minutes: the recorded time must be that recent.
    EXPECT_GT(LastAutoSave, ToTDateTime(QDateTime::currentDateTime()) - 0.01) << "a manual save counts too";

    const QStringList names = History(QStringLiteral("SYSSTAT"));
    ASSERT_EQ(names.size(), 3);
    const int rows = w->lstSysStat()->topLevelItemCount();
    const QStringList newest = ReadSnapshotFile(Folder() + names[2]);
    EXPECT_EQ(newest.size(), rows) << "every statistic, not only the ones searched for";
    QTreeWidgetItem* count = Item(w->lstSysStat(), QStringLiteral("execute count"), 2);
    ASSERT_NE(count, nullptr);
    // The key is the padded number followed by the name, without the class column. What follows
    // the tab on the matching line is the saved value.
    const QString key = count->text(0) + QStringLiteral("execute count\t");
    QString saved;
    for (const QString& line : newest)
        if (line.startsWith(key))
            saved = line.mid(key.size());
    EXPECT_FALSE(saved.isEmpty());

    // Three history columns, newest first, headed by their times.
    EXPECT_EQ(
        Headers(w->lstSysStat()).mid(4),
        (QStringList{w->FileNameToDate(names[2]), w->FileNameToDate(names[1]), w->FileNameToDate(names[0])}));
    EXPECT_EQ(count->text(4), saved);
    EXPECT_EQ(w->lstSysStat()->ColumnAlignment(5) & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    // As increments: each column less the next older one; the oldest as saved.
    QStringList raw;
    // raw[0] is the current value, raw[1] the newest snapshot and raw[3] the oldest, in the order
    // of columns 3 to 6.
    for (int c = 3; c < 7; ++c)
        raw << count->text(c);
    QTest::mouseClick(w->chkInc(), Qt::LeftButton);
    Refresh(w);
    // Looked up again because a refresh can rebuild the rows, which would leave the earlier
    // pointer dangling.
    count = Item(w->lstSysStat(), QStringLiteral("execute count"), 2);
    ASSERT_NE(count, nullptr);
    const qint64 current = count->text(3).toLongLong();
    EXPECT_GT(current, 0);
    // The current increment has no exact expected value, since the count kept moving after raw was
    // taken. The saved columns do: snapshots of 130, 120 and 100, newest first, would show as 10,
    // 20 and 100.
    EXPECT_LT(current, raw[1].toLongLong()) << "an increment, not the cumulative value";
    EXPECT_EQ(count->text(4).toLongLong(), raw[1].toLongLong() - raw[2].toLongLong());
    EXPECT_EQ(count->text(5).toLongLong(), raw[2].toLongLong() - raw[3].toLongLong());
    EXPECT_EQ(count->text(6), raw[3]);

    // Fewer columns by the history count; none at 0, and the current values stay as they are.
    w->txtLogCount()->setText(QStringLiteral("2"));
    Refresh(w);
    // Four fixed columns and two of history. At 0 there is no older value to subtract, so the
    // current column shows the cumulative number although increments are still ticked.
    EXPECT_EQ(w->lstSysStat()->columnCount(), 6);
    w->txtLogCount()->setText(QStringLiteral("0"));
    Refresh(w);
    EXPECT_EQ(w->lstSysStat()->columnCount(), 4);
    EXPECT_GE(Value(w->lstSysStat(), QStringLiteral("execute count"), 2, 3).toLongLong(), saved.toLongLong());
}

TEST_F(PerformTest, SnapshotOfAnotherDatabaseOrAnotherGroupingIsNotHistory)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    PutSnapshot(QStringLiteral("PGASTAT"), 5, {QStringLiteral("process count\t40")});
    // A database whose name begins with this one's.
    QDir().mkpath(Folder());
    // Minute 9 would add a column headed 00:09 if files were matched by the beginning of the
    // database part. The header check below leaves no room for it.
    WriteSnapshotFile(Folder() + SnapshotFileName(QStringLiteral("PGASTAT"), Part() + QStringLiteral("2"),
                                                  QDateTime(QDate(2026, 1, 1), QTime(0, 9))),
                      {QStringLiteral("process count\t1")});
    PutSnapshot(QStringLiteral("SEGSTOB"), 7, {});
    TfrmPerform* w = OpenPerform();
    ASSERT_NE(w, nullptr);
    ClickTab(w->pagStat(), 2);
    EXPECT_EQ(Headers(w->lstPGAStat()), (QStringList{"", "項目名", "現在値", "26/01/01 00:05"}));
    EXPECT_EQ(Value(w->lstPGAStat(), QStringLiteral("process count"), 1, 3), QStringLiteral("40"));
    // A statistic missing from the snapshot counts as 0 there.
    QTest::mouseClick(w->chkInc(), Qt::LeftButton);
    Refresh(w);
    // The snapshot holds 40, so an increment of 12 means a current value of 52. "max processes
    // count" is not in the file, so its whole value of 61 remains.
    EXPECT_EQ(Value(w->lstPGAStat(), QStringLiteral("process count"), 1, 2), QStringLiteral("12"));
    EXPECT_EQ(Value(w->lstPGAStat(), QStringLiteral("max processes count"), 1, 2), QStringLiteral("61"));

    ClickTab(w->pagStat(), 3);
    // Five fixed columns and no history. Each grouping keeps snapshots under its own kind, because
    // rows of different groupings cannot be compared.
    EXPECT_EQ(w->lstSegStat()->columnCount(), 5) << "SEGSTOB is the history of the third grouping";
    QTest::mouseClick(w->rdoGrouping()->button(2), Qt::LeftButton);
    Refresh(w);
    EXPECT_EQ(Headers(w->lstSegStat()).mid(5), QStringList{"26/01/01 00:07"});
}

TEST_F(PerformTest, DeletingTheChosenSnapshots)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    const QString first = PutSnapshot(QStringLiteral("SYSSTAT"), 1, {});
    const QString second = PutSnapshot(QStringLiteral("SYSSTAT"), 2, {});
    TfrmPerform* w = OpenPerform();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lstSysStat()->columnCount(), 6);

    {
        // Closing the list deletes nothing.
        ScriptedPrompter prompter([](QDialog&) { return int(QDialog::Rejected); });
        MenuClick(w, "actLog", w->popLog(), "actDelete");
        EXPECT_EQ(prompter.captions(), QStringList{QStringLiteral("システム統計履歴の削除")});
    }
    EXPECT_EQ(History(QStringLiteral("SYSSTAT")).size(), 2);
    {
        QStringList shown;
        ScriptedPrompter prompter([&shown](QDialog& d) {
            auto* list = d.findChild<QListWidget*>(QStringLiteral("lstLog"));
            for (int i = 0; list && i < list->count(); ++i)
                shown << list->item(i)->text();
            // The dialog lists the snapshots oldest first, so entry 0 is the file from minute 1
            // and the one from minute 2 must survive.
            list->item(0)->setCheckState(Qt::Checked);
            d.findChild<QPushButton*>(QStringLiteral("btnDelete"))->click();
            return d.result();
        });
        MenuClick(w, "actLog", w->popLog(), "actDelete");
        EXPECT_EQ(shown, (QStringList{"26/01/01 00:01", "26/01/01 00:02"}));
    }
    EXPECT_EQ(History(QStringLiteral("SYSSTAT")), QStringList{second});
    EXPECT_FALSE(QFileInfo::exists(Folder() + first));
    // No refresh is asked for here: the page has to drop the deleted column by itself.
    EXPECT_EQ(Headers(w->lstSysStat()).mid(4), QStringList{"26/01/01 00:02"});
}

TEST_F(PerformTest, ExcelOutputOfThePageAsShownReadBackWithOpenpyxl)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    PutSnapshot(QStringLiteral("PGASTAT"), 3, {QStringLiteral("process count\t40")});
    TfrmPerform* w = OpenPerform();
    ASSERT_NE(w, nullptr);
    QStringList proposed;
    // Builds the reply for one output. The target is captured by value because the inner function
    // outlives this call, while proposed is shared so that the names add up over both outputs. The
    // proposed name is noted before the target replaces it.
    const auto answer = [&proposed](const QString& target) {
        return [&proposed, target](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                proposed << QFileInfo(files->selectedFiles().value(0)).fileName();
                files->selectFile(target);
                return int(QDialog::Accepted);
            }
            return Agree(dialog);
        };
    };
    const QString sys = AppOption.ExcelDir + QStringLiteral("DBSTAT.xlsx");
    {
        ScriptedPrompter prompter(answer(sys));
        MenuClick(w, "actOutput", w->popOutput(), "actExcel");
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("ファイルに出力しました。")});
    }
    EXPECT_EQ(proposed, QStringList{QStringLiteral("DBSTAT.xlsx")});
    QJsonObject book = XlsxReader::read(sys);
    EXPECT_EQ(XlsxReader::cellOf(book, 0, "A1").value("value").toString(), QStringLiteral("No."));
    EXPECT_EQ(XlsxReader::cellOf(book, 0, "D1").value("value").toString(), QStringLiteral("現在値"));
    EXPECT_EQ(XlsxReader::cellOf(book, 0, "A2").value("value").toString(),
              w->lstSysStat()->topLevelItem(0)->text(0));
    EXPECT_EQ(XlsxReader::cellOf(book, 0, "C2").value("value").toString(),
              w->lstSysStat()->topLevelItem(0)->text(2));

    // The PGA page leaves its empty first column out; the history column follows the value.
    ClickTab(w->pagStat(), 2);
    const QString pga = AppOption.ExcelDir + QStringLiteral("PGASTAT.xlsx");
    {
        ScriptedPrompter prompter(answer(pga));
        MenuClick(w, "actOutput", w->popOutput(), "actExcel");
    }
    EXPECT_EQ(proposed.value(1), QStringLiteral("PGASTAT.xlsx"));
    book = XlsxReader::read(pga);
    EXPECT_EQ(XlsxReader::cellOf(book, 0, "A1").value("value").toString(), QStringLiteral("項目名"));
    EXPECT_EQ(XlsxReader::cellOf(book, 0, "B1").value("value").toString(), QStringLiteral("現在値"));
    EXPECT_EQ(XlsxReader::cellOf(book, 0, "C1").value("value").toString(), QStringLiteral("26/01/01 00:03"));
    EXPECT_EQ(XlsxReader::cellOf(book, 0, "A2").value("value").toString(),
              QStringLiteral("aggregate PGA target parameter"));
    EXPECT_EQ(XlsxReader::cellOf(book, 0, "B2").value("value").toString(), QStringLiteral("536870912"));
    int row = 0;
    // Finds the sheet row of the statistic: row 1 holds the headers, so list index 0 is row 2. A
    // result of 0 means that it was not found.
    for (int i = 0; i < w->lstPGAStat()->topLevelItemCount(); ++i)
        if (w->lstPGAStat()->topLevelItem(i)->text(1) == QLatin1String("process count"))
            row = i + 2;
    ASSERT_GT(row, 0);
    EXPECT_EQ(XlsxReader::cellOf(book, 0, QStringLiteral("C%1").arg(row)).value("value").toString(),
              QStringLiteral("40"));
}

// The automatic save as the main window's close runs it: the question, and what each answer does.
class AutoSaveTest : public PerformTest
{
protected:
    void SetUp() override
    {
        // The base sets pmNone, so the automatic save can be switched on only after it has run.
        PerformTest::SetUp();
        AppOption.PerformMode = pmSave;
        AppOption.PerformDay = 30;
        AppOption.PerformDialog = true;
    }
    // The kinds with at least one file, in a fixed order that lets callers compare the whole list.
    // SEGSTAL is the first grouping of the I/O page; a save made in another grouping does not show
    // here.
    QStringList Saved() const
    {
        QStringList kinds;
        for (const char* kind : {"SYSSTAT", "SGASTAT", "PGASTAT", "SEGSTAL"})
            if (!History(QString::fromLatin1(kind)).isEmpty())
                kinds << QString::fromLatin1(kind);
        return kinds;
    }
    static std::function<int(QDialog&)> Answer(int id)
    {
        return [id](QDialog& d) {
            // Presses the given button where there is a choice and OK where there is a single
            // button. The cast takes for granted that the dialog is a message box, so this must
            // not answer a file dialog.
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? id : IDOK);
        };
    }
};

TEST_F(AutoSaveTest, DecisionTableThroughTheMainWindowsClose)
{
    const QString ask = QStringLiteral("現在のパフォーマンス情報を保存しますか？");
    const QString first = QStringLiteral("パフォーマンス情報の自動保存設定が有効になっています。\r\n") + ask;
    const double now = ToTDateTime(QDateTime::currentDateTime());
    // One row for each way through the decision. An Answer of 0 means that no question is
    // expected, Texts lists the messages in order, and Closed tells whether the main window really
    // went away.
    const struct
    {
        const char* What;
        const char* User;
        TPerformMode Mode;
        double Last;
        int Day;
        bool Dialog;
        int Answer;
        QStringList Texts;
        bool Closed;
        bool Saved;
    } cases[] = {
        {"option off", "QSADMIN", pmNone, 0, 30, true, 0, {}, true, false},
        {"not a DBA", "TEASHOP", pmSave, 0, 30, true, 0, {}, true, false},
        {"saved lately", "QSADMIN", pmSave, now - 1, 30, true, 0, {}, true, false},
        {"cancel", "QSADMIN", pmSave, 0, 30, true, IDCANCEL, {first}, false, false},
        {"no",
         "QSADMIN",
         pmSave,
         now - 31,
         30,
         true,
         IDNO,
         {QStringLiteral("前回の自動保存から30日以上が経過しています。\r\n") + ask},
         true,
         false},
        {"yes", "QSADMIN", pmSave, 0, 0, true, IDYES, {first, QStringLiteral("保存しました。")}, true, true},
        {"without the question", "QSADMIN", pmSave, now - 40, 30, false, 0, {}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each row needs a main window of its own, as a closed one cannot serve the next. The
        // framework has already run SetUp once and will run TearDown at the end, so this order
        // keeps the calls paired.
        TearDown();
        SetUp();
        // Removes snapshots left by an earlier row, which Saved would otherwise report for this
        // one. The options follow after SetUp because SetUp overwrites them.
        QDir(Folder()).removeRecursively();
        AppOption.PerformMode = c.Mode;
        AppOption.PerformDay = c.Day;
        AppOption.PerformDialog = c.Dialog;
        LastAutoSave = c.Last;
        OpenWindow(QString::fromLatin1(c.User));
        {
            ScriptedPrompter prompter(c.Answer ? Answer(c.Answer) : ScriptedPrompter::Answer());
            EXPECT_EQ(main->close(), c.Closed);
            EXPECT_EQ(prompter.texts(), c.Texts);
        }
        EXPECT_EQ(main->isVisible(), !c.Closed);
        EXPECT_EQ(Saved(),
                  (c.Saved ? QStringList{"SYSSTAT", "SGASTAT", "PGASTAT", "SEGSTAL"} : QStringList{}));
        if (c.Saved)
            EXPECT_GT(LastAutoSave, now - 0.01);
        else
            EXPECT_EQ(LastAutoSave, c.Last);
    }
}

TEST_F(AutoSaveTest, SavesEveryPageOfTheOpenWindowAndKeepsItsHistoryCount)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    PutSnapshot(QStringLiteral("SGASTAT"), 1, {});
    TfrmPerform* w = OpenPerform();
    ASSERT_NE(w, nullptr);
    w->txtLogCount()->setText(QStringLiteral("3"));
    QTest::mouseClick(w->rdoGrouping()->button(1), Qt::LeftButton);
    {
        ScriptedPrompter prompter(Answer(IDYES));
        // Called directly instead of closing the main window, so that the performance window is
        // still there to inspect. The two messages are the question and the confirmation.
        TfrmPerform::AutoSave(w->OwnerForm());
        EXPECT_EQ(prompter.count(), 2);
    }
    EXPECT_EQ(Windows<TfrmPerform>().size(), 1) << "the open window did the saving";
    EXPECT_EQ(w->txtLogCount()->text(), QStringLiteral("3"));
    // The window had opened on its first page; the save goes through the pages and ends with the
    // I/O page in front.
    EXPECT_EQ(w->ActivePage(), TPerfPage::SegStat);
    EXPECT_EQ(History(QStringLiteral("SEGSTSP")).size(), 1) << "the I/O page in its grouping";
    // The file made by hand plus the one just saved.
    EXPECT_EQ(History(QStringLiteral("SGASTAT")).size(), 2);
    const QStringList lines = ReadSnapshotFile(Folder() + History(QStringLiteral("SYSSTAT")).value(0));
    EXPECT_EQ(lines.size(), w->lstSysStat()->topLevelItemCount());
}

TEST_F(AutoSaveTest, OldDatabaseStillSavesItsHiddenPages)
{
    TfrmObject* own = OpenWindow(QStringLiteral("QSADMIN"), QStringLiteral("8.1.7.0.0"));
    // With the question off, what the prompter collects comes from the loading and saving itself.
    AppOption.PerformDialog = false;
    {
        // The segment statistics do not exist there: the reload's warning, and an empty file.
        ScriptedPrompter prompter(Agree);
        TfrmPerform::AutoSave(own);
        EXPECT_TRUE(
            prompter.texts().contains(QStringLiteral("権限が不足している為、情報を表示する事が出来ません。")))
            << prompter.texts().join(QLatin1Char('|')).toStdString();
    }
    // Hidden pages are saved too, and a page that could not be read still leaves its file, so the
    // four kinds stay complete.
    EXPECT_EQ(Saved(), (QStringList{"SYSSTAT", "SGASTAT", "PGASTAT", "SEGSTAL"}));
    EXPECT_TRUE(ReadSnapshotFile(Folder() + History(QStringLiteral("SEGSTAL")).value(0)).isEmpty());
    EXPECT_FALSE(ReadSnapshotFile(Folder() + History(QStringLiteral("SYSSTAT")).value(0)).isEmpty());
}

TEST_F(AutoSaveTest, CancelAtLogoffKeepsTheConnection)
{
    TfrmObject* own = OpenWindow(QStringLiteral("QSADMIN"));
    QPointer<TfrmObject> guard(own);
    {
        ScriptedPrompter prompter(Answer(IDCANCEL));
        main->Action(QStringLiteral("actDBLogoff"))->trigger();
        EXPECT_EQ(prompter.count(), 1);
    }
    // Gives anything the logoff may have queued a chance to run before the connection is checked
    // to be still there.
    QApplication::processEvents();
    EXPECT_FALSE(guard.isNull());
    EXPECT_EQ(main->CurrentForm(), own);
    {
        // The same action again on the same connection: Cancel must have left it in a state where
        // a second logoff works.
        ScriptedPrompter prompter(Answer(IDNO));
        main->Action(QStringLiteral("actDBLogoff"))->trigger();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "No logs off";
    EXPECT_TRUE(Saved().isEmpty());
}

} // namespace
