// Index fragmentation: the ratio, its text and bar, the rebuild statements by partitioning,
// and on the sample database the column of the object window's index list and the rebuild of
// the selected indexes, run directly or through the preview and the execution window.

#include "objectwindowfixture.h"

#include "browser/indexfragment.h"
#include "common/qzsubdialogs.h"
#include "common/testprompter.h"
#include "editor/heditor.h"
#include "shell/fddlexec.h"
#include "shell/fddlpreview.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

// ---------------------------------------------------------------------------------------
// Without a window

TEST(FragmentRatioTest, TruncatesToHundredths)
{
    struct Case
    {
        double Deleted;
        double Leaves;
        double Ratio;
    };
    const Case cases[] = {
        {29, 100, 0.29},                                 // 0.29 * 100 is below 29 in binary: no 0.28
        {1299, 10000, 0.12}, {1, 3, 0.33}, {2, 3, 0.66}, // truncated, not rounded
        {100, 100, 1},       {0, 50, 0},   {0, 0, 0},    // an empty index
        {5, 0.4, 0},                                     // leaf rows read as an integer are 0
        {1, 1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FragmentRatio(c.Deleted, c.Leaves), c.Ratio) << c.Deleted << " / " << c.Leaves;
}

TEST(FragmentRatioTest, TextInTheShortestFormWithTheProcessDecimalSeparator)
{
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(FragmentRatioText(0.25), "0.25");
    EXPECT_EQ(FragmentRatioText(FragmentRatio(29, 100)), "0.29");
    EXPECT_EQ(FragmentRatioText(0), "0");
    EXPECT_EQ(FragmentRatioText(1), "1");
    EXPECT_EQ(ReadFragmentRatio("0.25"), 0.25);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FragmentRatioText(0.25), "0,25");
    EXPECT_EQ(ReadFragmentRatio("0,25"), 0.25);
    QLocale::setDefault(before);
    EXPECT_EQ(ReadFragmentRatio(""), std::nullopt) << "a row whose index could not be measured";
    EXPECT_EQ(ReadFragmentRatio("x"), std::nullopt);
}

TEST(FragmentRatioTest, PercentAndThreshold)
{
    struct Case
    {
        double Ratio;
        int Threshold;
        int Percent;
        bool AtThreshold;
    };
    const Case cases[] = {
        {0.20, 20, 20, true}, {0.19, 20, 19, false}, {0.29, 20, 29, true},  {0, 0, 0, true},
        {0, 20, 0, false},    {1, 20, 100, true},    {0.57, 58, 57, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FragmentPercent(c.Ratio), c.Percent) << c.Ratio;
        EXPECT_EQ(FragmentAtThreshold(c.Ratio, c.Threshold), c.AtThreshold)
            << c.Ratio << " at " << c.Threshold;
    }
}

TEST(PartitionKindTest, ByPartitioningAndSubpartitioningType)
{
    struct Case
    {
        const char* Part;
        const char* Sub;
        int Kind;
    };
    const Case cases[] = {
        {"", "", 0},
        {"RANGE", "NONE", 1},
        {"RANGE", " ", 1},
        {"LIST", "NONE", 2},
        {"HASH", "NONE", 3},
        {"HASH", "RANGE", 3},
        {"RANGE", "RANGE", 4},
        {"RANGE", "LIST", 5},
        {"RANGE", "HASH", 6},
        {"LIST", "RANGE", 7},
        {"LIST", "LIST", 8},
        {"LIST", "HASH", 9},
        {"range ", " hash", 6}, // compared trimmed and upper-cased
        {"SYSTEM", "NONE", 0},
        {"REFERENCE", "HASH", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PartitionKind(QString::fromLatin1(c.Part), QString::fromLatin1(c.Sub)), c.Kind)
            << c.Part << "/" << c.Sub;
}

TEST(IndexRebuildStatementsTest, WholeOrPartByPart)
{
    const QStringList parts{"P1", "", "P2"};
    const QStringList subs{"S1", "S2"};
    struct Case
    {
        int Kind;
        bool Online;
        QStringList Statements;
    };
    const Case cases[] = {
        {0, false, {"ALTER INDEX TEASHOP.IX REBUILD ", "/"}},
        {0, true, {"ALTER INDEX TEASHOP.IX REBUILD  ONLINE", "/"}},
        {1,
         false,
         {"ALTER INDEX TEASHOP.IX REBUILD PARTITION P1", "/", "ALTER INDEX TEASHOP.IX REBUILD PARTITION P2",
          "/"}},
        {3,
         true,
         {"ALTER INDEX TEASHOP.IX REBUILD PARTITION P1 ONLINE", "/",
          "ALTER INDEX TEASHOP.IX REBUILD PARTITION P2 ONLINE", "/"}},
        {6,
         false,
         {"ALTER INDEX TEASHOP.IX REBUILD SUBPARTITION S1", "/",
          "ALTER INDEX TEASHOP.IX REBUILD SUBPARTITION S2", "/"}},
        {9,
         true,
         {"ALTER INDEX TEASHOP.IX REBUILD SUBPARTITION S1 ONLINE", "/",
          "ALTER INDEX TEASHOP.IX REBUILD SUBPARTITION S2 ONLINE", "/"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IndexRebuildStatements("TEASHOP", "IX", c.Kind, parts, subs, c.Online), c.Statements)
            << c.Kind << (c.Online ? " online" : "");
    EXPECT_TRUE(IndexRebuildStatements("TEASHOP", "IX", 2, {}, subs, false).isEmpty())
        << "a partitioned index without partition names adds nothing";
    EXPECT_EQ(
        IndexRebuildStatements("Tea Shop", "ix\"; DROP TABLE X; --", 1, {"p'1"}, {}, false),
        (QStringList{"ALTER INDEX \"Tea Shop\".\"ix\"\"; DROP TABLE X; --\" REBUILD PARTITION \"p'1\"", "/"}))
        << "names that need quotes cannot change the statement";
}

// ---------------------------------------------------------------------------------------
// The object window on the sample database

class IndexFragmentTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        ShowMainWindow();
        RegisterIndexFragment();
        AppOption.ShowDDL = false;
        AppOption.CloseDDL = false;
        AppOption.IdxRebuild = 20;
        AppOption.ShowFragment = false;
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
        // 100 keys of which 29 were deleted; an empty index; a range-partitioned table with two
        // local indexes of partitions of the same names and a global index not partitioned.
        w->ExecuteSQL("CREATE TABLE FR_T (ID NUMBER)");
        w->ExecuteSQL("CREATE INDEX FR_T_IX ON FR_T (ID)");
        w->ExecuteSQL("INSERT INTO FR_T SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 100");
        w->ExecuteSQL("DELETE FROM FR_T WHERE ID <= 29");
        w->ExecuteSQL("COMMIT");
        w->ExecuteSQL("CREATE TABLE FR_EMPTY (ID NUMBER)");
        w->ExecuteSQL("CREATE INDEX FR_EMPTY_IX ON FR_EMPTY (ID)");
        w->ExecuteSQL(
            "CREATE TABLE FR_RANGE (ID NUMBER, A NUMBER, B NUMBER, CONSTRAINT FR_RANGE_PK PRIMARY KEY (ID)) "
            "PARTITION BY RANGE (ID) (PARTITION P1 VALUES LESS THAN (10), "
            "PARTITION P2 VALUES LESS THAN (MAXVALUE))");
        w->ExecuteSQL("CREATE INDEX FR_RANGE_A_IX ON FR_RANGE (A) LOCAL");
        w->ExecuteSQL("CREATE INDEX FR_RANGE_B_IX ON FR_RANGE (B) LOCAL");
        // The seed's own indexes include some that cannot be measured; the find box keeps
        // to these.
        w->cmbFind()->setEditText(QStringLiteral("FR_"));
        sample::Knobs knobs = database->knobs();
        knobs.statementLog = true;
        database->setKnobs(knobs);
    }
    void TearDown() override
    {
        TfrmObject::UnregisterAction(QStringLiteral("actIndexFragment"));
        ObjectWindowFixture::TearDown();
    }

    QAction* ShowFragment() const { return w->btnShowFragment()->defaultAction(); }

    // The index list with the fragmentation column, turned on with the button.
    void ListWithFragmentation()
    {
        Select(w, {"TEASHOP", "INDEX"});
        ASSERT_TRUE(w->btnShowFragment()->isEnabled());
        if (!ShowFragment()->isChecked())
            QTest::mouseClick(w->btnShowFragment(), Qt::LeftButton);
        ASSERT_TRUE(ShowFragment()->isChecked());
    }

    QTreeWidgetItem* Item(const QString& name) const
    {
        for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i)
            if (w->lstObject()->topLevelItem(i)->text(0) == name)
                return w->lstObject()->topLevelItem(i);
        return nullptr;
    }
    QString Ratio(const QString& name) const
    {
        const QTreeWidgetItem* item = Item(name);
        return item ? item->text(3) : QStringLiteral("<not listed>");
    }

    // The statements of one kind the server received, without the line end the script
    // runner adds.
    QStringList Sent(const QString& start) const
    {
        QStringList sent;
        for (const QString& entry : database->statementLog().mid(m_logStart)) {
            QString sql = entry.mid(entry.indexOf(QStringLiteral(": ")) + 2);
            if (sql.endsWith(QLatin1Char('\n')))
                sql.chop(1);
            if (sql.startsWith(start))
                sent << sql;
        }
        return sent;
    }
    // Statements logged from now on.
    void ClearLog() { m_logStart = static_cast<int>(database->statementLog().size()); }

    // Answers the question with Yes, ticking the named boxes, and any later message with OK.
    static ScriptedPrompter::Answer YesWith(QStringList boxes, QStringList* offered = nullptr)
    {
        return [boxes, offered](QDialog& dialog) {
            auto& box = static_cast<TqzMessageDialog&>(dialog);
            if (!box.button(IDYES))
                return ScriptedPrompter::press(dialog, IDOK);
            for (QCheckBox* check : box.checkBoxes()) {
                if (offered)
                    *offered << check->text();
                check->setChecked(boxes.contains(check->text()));
            }
            return ScriptedPrompter::press(dialog, IDYES);
        };
    }

    void Rebuild() { w->Action("actIndexFragment")->trigger(); }

    // The next statement holding `pattern` fails: ORA-00054 (a busy index) or ORA-01013.
    void FailNext(const QString& pattern, int code)
    {
        database->injectError({pattern, code, 1,
                               code == 54
                                   ? QStringLiteral("resource busy and acquire with NOWAIT specified or "
                                                    "timeout expired")
                                   : QStringLiteral("user requested cancel of current operation")});
    }

    TfrmObject* w = nullptr;
    int m_logStart = 0;
};

TEST_F(IndexFragmentTest, TheButtonIsUsableOnIndexListsOnly)
{
    struct Case
    {
        bool TypesFirst;
        QStringList Path;
        bool Enabled;
    };
    const Case cases[] = {
        {false, {"TEASHOP"}, false},
        {false, {"TEASHOP", "INDEX"}, true},
        {false, {"TEASHOP", "TABLE"}, false},
        {true, {"INDEX"}, true},
        {true, {"INDEX", "TEASHOP"}, true},
        {true, {"TABLE", "TEASHOP"}, false},
        {true, {}, false},
    };
    for (const Case& c : cases) {
        QTest::mouseClick(c.TypesFirst ? w->btnTree2() : w->btnTree1(), Qt::LeftButton);
        Select(w, c.Path);
        w->mnuObjectClick();
        EXPECT_EQ(ShowFragment()->isEnabled(), c.Enabled) << c.Path.join('/').toStdString();
    }
    EXPECT_EQ(ShowFragment()->text(), "断片化割合表示");
    EXPECT_EQ(ShowFragment()->toolTip(), "断片化の割合を表示します。(インデックス一覧)");
    EXPECT_TRUE(w->pnlFind()->isAncestorOf(w->btnShowFragment()));
}

TEST_F(IndexFragmentTest, TheColumnShowsEachIndexsRatioAndGoesWithTheButton)
{
    // A large font, in which the designed width of 100 would cut the caption.
    QFont large = w->lstObject()->header()->font();
    large.setPixelSize(26);
    w->lstObject()->header()->setFont(large);
    ListWithFragmentation();
    EXPECT_EQ(Captions(w).mid(0, 5),
              (QStringList{"オブジェクト名", "所有者", "タイプ", "断片化割合", "状態"}));
    // Its caption shows whole in this platform's font.
    const QHeaderView* header = w->lstObject()->header();
    EXPECT_GT(w->lstObject()->columnWidth(3), header->fontMetrics().horizontalAdvance("断片化割合") +
                                                  2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin));
    EXPECT_EQ(Ratio("FR_T_IX"), "0.29");
    EXPECT_EQ(Ratio("FR_EMPTY_IX"), "0");
    EXPECT_EQ(Ratio("FR_RANGE_A_IX"), "0");
    // Each listed index was validated on the main session.
    EXPECT_TRUE(Sent("ANALYZE INDEX").contains("ANALYZE INDEX TEASHOP.FR_T_IX VALIDATE STRUCTURE"));

    // Released: the placeholder is left out again.
    ClearLog();
    QTest::mouseClick(w->btnShowFragment(), Qt::LeftButton);
    EXPECT_FALSE(Captions(w).contains("断片化割合"));
    EXPECT_EQ(Item("FR_T_IX")->text(3), " ") << "column 3 is the status again";
    EXPECT_TRUE(Sent("ANALYZE").isEmpty());

    // In the index list of its own, the column follows the table name.
    AppOption.TreeData = true;
    QTest::mouseClick(w->btnShowFragment(), Qt::LeftButton);
    EXPECT_EQ(Captions(w).mid(3, 2), (QStringList{"テーブル名", "断片化割合"}));
    EXPECT_EQ(Item("FR_T_IX")->text(4), "0.29");
    EXPECT_EQ(Item("FR_T_IX")->text(3), "FR_T");
}

TEST_F(IndexFragmentTest, EscapeStopsMeasuringTheListedIndexes)
{
    ListWithFragmentation();
    ASSERT_GT(w->ObjectCount(), 3);
    ClearLog();
    w->lstObject()->setFocus();
    // Escape arrives once the first row, measured, is on the screen.
    bool pressed = false;
    const QMetaObject::Connection watch =
        QObject::connect(w->lstObject()->model(), &QAbstractItemModel::rowsInserted, w, [this, &pressed] {
            if (pressed)
                return;
            pressed = true;
            QCoreApplication::postEvent(w->lstObject(),
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        });
    w->ShowObject(false);
    QObject::disconnect(watch);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(w->ObjectCount(), 1);
    EXPECT_EQ(Sent("ANALYZE").size(), 1) << "the indexes not listed are not validated";
}

TEST_F(IndexFragmentTest, ANewWindowStartsWithTheButtonAsTheOptionSays)
{
    AppOption.ShowFragment = true;
    TfrmObject* second = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->btnShowFragment()->defaultAction()->isChecked());
    EXPECT_FALSE(ShowFragment()->isChecked()) << "the first window keeps its own state";
}

TEST_F(IndexFragmentTest, TheBarTurnsRedFromTheThreshold)
{
    ListWithFragmentation();
    w->lstObject()->setColumnWidth(3, 100);
    const auto pixel = [this](const QString& name, double share) {
        const QRect row = w->lstObject()->visualItemRect(Item(name));
        const int left = w->lstObject()->header()->sectionViewportPosition(3);
        const QImage image = w->lstObject()->viewport()->grab().toImage();
        return image.pixelColor(left + static_cast<int>(std::lround(100 * share)), row.center().y());
    };
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    const QColor track(192, 192, 192);
    // 29 %: red from 20 on, blue under 30; the track shows beyond the bar.
    EXPECT_EQ(pixel("FR_T_IX", 0.1), red);
    EXPECT_EQ(pixel("FR_T_IX", 0.5), track);
    AppOption.IdxRebuild = 30;
    EXPECT_EQ(pixel("FR_T_IX", 0.1), blue);
    // An empty index: no bar, only the track.
    EXPECT_EQ(pixel("FR_EMPTY_IX", 0.02), track);
    // A threshold of 0 makes every bar red; with nothing deleted there is still no bar.
    AppOption.IdxRebuild = 0;
    EXPECT_EQ(pixel("FR_T_IX", 0.1), red);
    EXPECT_EQ(pixel("FR_EMPTY_IX", 0.02), track);
    // Released, the column is drawn as text again (the rebuilt list has no bar anywhere).
    QTest::mouseClick(w->btnShowFragment(), Qt::LeftButton);
    EXPECT_NE(pixel("FR_T_IX", 0.1), red);
}

TEST_F(IndexFragmentTest, AnIndexThatCannotBeMeasuredReleasesTheButton)
{
    w->ExecuteSQL("ALTER INDEX FR_T_IX UNUSABLE");
    Select(w, {"TEASHOP", "INDEX"});
    const ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
    QTest::mouseClick(w->btnShowFragment(), Qt::LeftButton);
    // The list stops with the database error; its incomplete row is noticed when drawn.
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts().at(0).startsWith("ORA-01502")) << prompter.texts().at(0).toStdString();
    ASSERT_NE(Item("FR_T_IX"), nullptr);
    EXPECT_EQ(Item("FR_T_IX")->text(3), "");
    w->lstObject()->viewport()->grab();
    QTRY_COMPARE(prompter.count(), 2);
    EXPECT_EQ(prompter.texts().at(1), "使用中のINDEXが含まれているため、グラフを表示できません。");
    EXPECT_EQ(prompter.icons().at(1), TqzMessageDialog::Icon::Warning);
    EXPECT_FALSE(ShowFragment()->isChecked());
    EXPECT_FALSE(Captions(w).contains("断片化割合")) << "the list was read again without the column";
    EXPECT_EQ(Item("FR_T_IX")->text(3), " ");
}

TEST_F(IndexFragmentTest, RebuildRunsOneStatementPerIndexOrPerOwnPartition)
{
    ListWithFragmentation();
    SelectItems(w, {"FR_T_IX", "FR_RANGE_A_IX", "FR_RANGE_B_IX", "FR_RANGE_PK"});
    ClearLog();
    QStringList offered;
    const ScriptedPrompter prompter(YesWith({}, &offered));
    Rebuild();
    EXPECT_EQ(offered, (QStringList{"エラーを無視する", "ONLINEオプション"}));
    // In list order. The local indexes name only their own partitions; the global index of
    // the partitioned table is not partitioned itself and is rebuilt whole (not skipped).
    EXPECT_EQ(Sent("ALTER INDEX"), (QStringList{"ALTER INDEX TEASHOP.FR_RANGE_A_IX REBUILD PARTITION P1",
                                                "ALTER INDEX TEASHOP.FR_RANGE_A_IX REBUILD PARTITION P2",
                                                "ALTER INDEX TEASHOP.FR_RANGE_B_IX REBUILD PARTITION P1",
                                                "ALTER INDEX TEASHOP.FR_RANGE_B_IX REBUILD PARTITION P2",
                                                "ALTER INDEX TEASHOP.FR_RANGE_PK REBUILD ",
                                                "ALTER INDEX TEASHOP.FR_T_IX REBUILD "}));
    EXPECT_EQ(prompter.texts().value(1), "再構築が完了しました。");
    EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Information);
    // The list was read again: the rebuilt index has no deleted keys left.
    EXPECT_EQ(Ratio("FR_T_IX"), "0");
    EXPECT_TRUE(SelectedNames(w).isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(IndexFragmentTest, OnlineOptionAndSubpartitions)
{
    w->cmbFind()->setEditText(QStringLiteral("TEA_SALES"));
    ListWithFragmentation();
    SelectItems(w, {"TEA_SALES_SHOP_IX"});
    ClearLog();
    QStringList offered;
    const ScriptedPrompter prompter(YesWith({"ONLINEオプション"}, &offered));
    Rebuild();
    EXPECT_EQ(offered, QStringList{"ONLINEオプション"}) << "one index: no error box to offer";
    // Range-hash: every subpartition of each partition, in position order.
    const QStringList sent = Sent("ALTER INDEX");
    ASSERT_EQ(sent.size(), 8) << sent.join('\n').toStdString();
    for (const QString& sql : sent)
        EXPECT_TRUE(sql.startsWith("ALTER INDEX TEASHOP.TEA_SALES_SHOP_IX REBUILD SUBPARTITION SYS_SUBP") &&
                    sql.endsWith(" ONLINE"))
            << sql.toStdString();
    EXPECT_EQ(prompter.texts().value(1), "再構築が完了しました。");

    ClearLog();
    SelectItems(w, {"TEA_SALES_PK"});
    const ScriptedPrompter online(YesWith({"ONLINEオプション"}));
    Rebuild();
    EXPECT_EQ(Sent("ALTER INDEX"), QStringList{"ALTER INDEX TEASHOP.TEA_SALES_PK REBUILD  ONLINE"});
}

TEST_F(IndexFragmentTest, NoMeansNothingRuns)
{
    ListWithFragmentation();
    SelectItems(w, {"FR_T_IX"});
    ClearLog();
    const ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDNO); });
    Rebuild();
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_TRUE(Sent("ALTER").isEmpty());
    EXPECT_EQ(SelectedNames(w), QStringList{"FR_T_IX"});
}

TEST_F(IndexFragmentTest, EscapeRunsWhatWasGatheredAndLeavesTheRestSelected)
{
    for (const char* table : {"FR_T_2", "FR_T_3"}) {
        w->ExecuteSQL(QStringLiteral("CREATE TABLE %1 (ID NUMBER)").arg(table));
        w->ExecuteSQL(QStringLiteral("CREATE INDEX %1_IX ON %1 (ID)").arg(table));
    }
    ListWithFragmentation();
    SelectItems(w, {"FR_EMPTY_IX", "FR_RANGE_PK", "FR_T_2_IX", "FR_T_3_IX", "FR_T_IX"});
    ClearLog();
    // Escape arrives once the second index has been taken.
    int taken = 0;
    const QMetaObject::Connection watch =
        QObject::connect(w->lstObject(), &QTreeWidget::itemSelectionChanged, w, [this, &taken] {
            if (++taken == 2)
                QCoreApplication::postEvent(w->lstObject(),
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        });
    w->lstObject()->setFocus();
    const ScriptedPrompter prompter(YesWith({}));
    Rebuild();
    QObject::disconnect(watch);
    EXPECT_EQ(Sent("ALTER INDEX"), (QStringList{"ALTER INDEX TEASHOP.FR_EMPTY_IX REBUILD ",
                                                "ALTER INDEX TEASHOP.FR_RANGE_PK REBUILD "}));
    EXPECT_EQ(prompter.texts().value(1), "再構築が完了しました。\r\n（完了 2 件／失敗 0 件／未処理 3 件）");
    EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Warning);
    EXPECT_EQ(SelectedNames(w), (QStringList{"FR_T_2_IX", "FR_T_3_IX", "FR_T_IX"}))
        << "the three left stay selected in the list read again";
    EXPECT_EQ(Ratio("FR_T_IX"), "0.29");
}

TEST_F(IndexFragmentTest, IgnoredErrorsLetTheOthersRunAndAreCounted)
{
    ListWithFragmentation();
    SelectItems(w, {"FR_EMPTY_IX", "FR_RANGE_PK", "FR_T_IX"});
    FailNext(QStringLiteral("ALTER INDEX TEASHOP.FR_RANGE_PK"), 54);
    ClearLog();
    const ScriptedPrompter prompter(YesWith({"エラーを無視する"}));
    Rebuild();
    // A statement that fails does not reach the log; the ones after it were sent.
    EXPECT_EQ(Sent("ALTER INDEX"), (QStringList{"ALTER INDEX TEASHOP.FR_EMPTY_IX REBUILD ",
                                                "ALTER INDEX TEASHOP.FR_T_IX REBUILD "}));
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_EQ(prompter.texts().at(1), "再構築が完了しました。\r\n（完了 2 件／失敗 1 件／未処理 0 件）");
    EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Warning);
    EXPECT_EQ(SelectedNames(w), QStringList{"FR_RANGE_PK"});
    EXPECT_EQ(Ratio("FR_T_IX"), "0");
}

TEST_F(IndexFragmentTest, AnErrorNotIgnoredStopsTheRunAndIsShown)
{
    ListWithFragmentation();
    SelectItems(w, {"FR_EMPTY_IX", "FR_RANGE_PK", "FR_T_IX"});
    FailNext(QStringLiteral("ALTER INDEX TEASHOP.FR_RANGE_PK"), 54);
    ClearLog();
    const ScriptedPrompter prompter(YesWith({}));
    Rebuild();
    // The failing statement does not reach the log; nothing after it was sent.
    EXPECT_EQ(Sent("ALTER INDEX"), QStringList{"ALTER INDEX TEASHOP.FR_EMPTY_IX REBUILD "});
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_TRUE(prompter.texts().at(1).startsWith("ORA-00054")) << prompter.texts().at(1).toStdString();
    EXPECT_EQ(SelectedNames(w), (QStringList{"FR_RANGE_PK", "FR_T_IX"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(main->MessageText(),
              QStringLiteral("%1個中 2個のオブジェクトを選択中。").arg(w->ObjectCount()));
}

TEST_F(IndexFragmentTest, PartitionNamesThatCannotBeReadStopEverythingUnlessIgnored)
{
    ListWithFragmentation();
    SelectItems(w, {"FR_RANGE_A_IX", "FR_T_IX"});
    FailNext(QStringLiteral("SELECT PARTITION_NAME, HIGH_VALUE"), 1013);
    ClearLog();
    {
        const ScriptedPrompter prompter(YesWith({}));
        Rebuild();
        EXPECT_TRUE(Sent("ALTER INDEX").isEmpty()) << "nothing runs";
        ASSERT_EQ(prompter.count(), 2);
        EXPECT_TRUE(prompter.texts().at(1).startsWith("ORA-01013")) << "the error alone, as it is";
        EXPECT_EQ(SelectedNames(w), (QStringList{"FR_RANGE_A_IX", "FR_T_IX"}));
    }
    FailNext(QStringLiteral("SELECT PARTITION_NAME, HIGH_VALUE"), 1013);
    const ScriptedPrompter prompter(YesWith({"エラーを無視する"}));
    Rebuild();
    EXPECT_EQ(Sent("ALTER INDEX"), QStringList{"ALTER INDEX TEASHOP.FR_T_IX REBUILD "});
    EXPECT_EQ(prompter.texts().value(1), "再構築が完了しました。\r\n（完了 1 件／失敗 1 件／未処理 0 件）");
    EXPECT_EQ(SelectedNames(w), QStringList{"FR_RANGE_A_IX"});
}

TEST_F(IndexFragmentTest, AFailedLookupIsAnnouncedAsAFailedRebuild)
{
    ListWithFragmentation();
    SelectItems(w, {"FR_T_IX"});
    FailNext(QStringLiteral("SELECT PARTITIONING_TYPE"), 1013);
    ClearLog();
    const ScriptedPrompter prompter(YesWith({}));
    Rebuild();
    EXPECT_TRUE(Sent("ALTER INDEX").isEmpty());
    ASSERT_EQ(prompter.count(), 3);
    EXPECT_EQ(prompter.texts().at(1), "再構築に失敗しました。");
    EXPECT_EQ(prompter.icons().at(1), TqzMessageDialog::Icon::Warning);
    EXPECT_TRUE(prompter.texts().at(2).startsWith("ORA-01013"));
    EXPECT_EQ(SelectedNames(w), QStringList{"FR_T_IX"});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// With previews on, the statements show first and run in the execution window.
class IndexRebuildPreviewTest : public IndexFragmentTest
{
protected:
    void SetUp() override
    {
        IndexFragmentTest::SetUp();
        AppOption.ShowDDL = true;
    }
};

TEST_F(IndexRebuildPreviewTest, CancelledPreviewRunsNothing)
{
    ListWithFragmentation();
    SelectItems(w, {"FR_T_IX", "FR_EMPTY_IX"});
    ClearLog();
    QStringList offered;
    const ScriptedPrompter prompter([&offered](QDialog& dialog) -> int {
        if (qobject_cast<TfrmDDLPreview*>(&dialog))
            return QDialog::Rejected;
        return YesWith({}, &offered)(dialog);
    });
    Rebuild();
    EXPECT_EQ(offered, QStringList{"ONLINEオプション"}) << "errors are seen in the execution window";
    EXPECT_EQ(prompter.captions().value(1), "インデックスの断片化解消を実行");
    EXPECT_TRUE(Sent("ALTER INDEX").isEmpty());
    EXPECT_EQ(prompter.count(), 2) << "no completion message";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(main->MessageText(), QStringLiteral("%1個のオブジェクトがあります。").arg(w->ObjectCount()));
}

TEST_F(IndexRebuildPreviewTest, ConfirmedPreviewRunsInTheExecutionWindowAndCountsFailures)
{
    ListWithFragmentation();
    SelectItems(w, {"FR_EMPTY_IX", "FR_RANGE_A_IX", "FR_T_IX"});
    FailNext(QStringLiteral("REBUILD PARTITION P2"), 54);
    ClearLog();
    WorkExecutionWindow();
    QStringList previewLines;
    const ScriptedPrompter prompter([&previewLines](QDialog& dialog) -> int {
        if (auto* preview = qobject_cast<TfrmDDLPreview*>(&dialog)) {
            previewLines = preview->txtLog()->Text().split(QRegularExpression("\\r?\\n"));
            while (!previewLines.isEmpty() && previewLines.back().isEmpty())
                previewLines.removeLast();
            return QDialog::Accepted;
        }
        return YesWith({})(dialog);
    });
    Rebuild();
    EXPECT_EQ(previewLines, (QStringList{"ALTER INDEX TEASHOP.FR_EMPTY_IX REBUILD ", "/",
                                         "ALTER INDEX TEASHOP.FR_RANGE_A_IX REBUILD PARTITION P1", "/",
                                         "ALTER INDEX TEASHOP.FR_RANGE_A_IX REBUILD PARTITION P2", "/",
                                         "ALTER INDEX TEASHOP.FR_T_IX REBUILD ", "/"}));
    EXPECT_EQ(Sent("ALTER INDEX").size(), 3) << "the failing one does not reach the log";
    EXPECT_TRUE(executionLog.join('\n').contains("ORA-00054"));
    EXPECT_EQ(prompter.texts().back(), "再構築が完了しました。\r\n（完了 2 件／失敗 1 件／未処理 0 件）");
    EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Warning);
    EXPECT_EQ(SelectedNames(w), QStringList{"FR_RANGE_A_IX"});
    EXPECT_EQ(Ratio("FR_T_IX"), "0");
}

} // namespace
