// The SQL window on the sample database, driven through its commands, its result tabs, the
// bind grid, the message boxes it shows, the history and its connection box.

#include "sqlwindowfixture.h"

#include "../support/watchdog.h"
#include "browser/qzobjectsession.h"
#include "common/qzcallrunner.h"
#include "common/qzlocalwait.h"
#include "common/qzoption.h"
#include "grid/qzdbgridbase.h"
#include "grid/rdata.h"
#include "shell/qzgrid.h"
#include "shell/qzhhelp.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzcodeassist.h"
#include "sqlexec/qzsqlbld.h"
#include "sqlexec/qzsqlbldpane.h"
#include "sqlexec/rexplan.h"
#include "sqlexec/sqllogindex.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QRandomGenerator>
#include <QSplitter>
#include <QStyleOption>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <chrono>
#include <ctime>
#include <functional>

namespace {

class SqlWindow : public SqlWindowTest
{
protected:
    void SetUp() override
    {
        SqlWindowTest::SetUp();
        owner = Logon(QStringLiteral("TEASHOP"));
        ASSERT_NE(owner, nullptr);
        owner->ExecuteSQL(QStringLiteral("CREATE TABLE T (A NUMBER(4), B VARCHAR2(10))"));
        for (int i = 1; i <= 3; ++i)
            owner->ExecuteSQL(QStringLiteral("INSERT INTO T (A, B) VALUES (%1, 'b%1')").arg(i));
        owner->ExecuteSQL(QStringLiteral("COMMIT"));
        window = OpenWindow();
    }

    // Ticks the message's check box when asked, then presses OK; records what it showed.
    static int Answer(QDialog& dialog, bool tick)
    {
        auto& box = static_cast<TqzMessageDialog&>(dialog);
        if (tick && !box.checkBoxes().isEmpty())
            box.checkBoxes().first()->setChecked(true);
        return ScriptedPrompter::press(dialog, IDOK);
    }

    TfrmObject* owner = nullptr;
    TfrmSQL* window = nullptr;
};

TEST_F(SqlWindow, AQueryOnOneLineShowsInTheFirstTabWithTheElapsedTimeAndNoMessage)
{
    SetText(*window, QStringLiteral("SELECT A FROM T ORDER BY A"));
    Run(*window);
    EXPECT_EQ(TabCaptions(*window), QStringList{"結果"});
    EXPECT_EQ(FirstColumn(*window->fraData()), (QStringList{"1", "2", "3"}));
    EXPECT_FALSE(window->pagData()->isHidden()) << "the result pane shows";
    EXPECT_TRUE(StatusText().startsWith(QStringLiteral("処理時間(HH:MM:SS.Ms)：00:00:")))
        << StatusText().toStdString();
    EXPECT_EQ(window->SQLCount(), 1);
}

// A first opening shows the whole tool bar at two thirds of the area, and the first result
// takes half the window rather than a row.
TEST_F(SqlWindow, AFirstOpeningShowsTheWholeToolBarAndTheFirstResultHalfTheWindow)
{
    const QMdiSubWindow* sub = main->SubWindowOf(window);
    ASSERT_NE(sub, nullptr);
    const QSize area = main->MdiArea()->viewport()->size();
    EXPECT_GE(sub->width(), area.width() * 2 / 3);
    EXPECT_GE(sub->height(), area.height() * 2 / 3);
    auto* bar = window->findChild<QToolBar*>(QStringLiteral("tolCmd"));
    ASSERT_NE(bar, nullptr);
    for (QAction* action : bar->actions())
        if (action->isVisible() && !action->isSeparator())
            EXPECT_TRUE(bar->widgetForAction(action)->isVisible())
                << action->objectName().toStdString() << " behind the extension";

    SetText(*window, QStringLiteral("SELECT A FROM T ORDER BY A"));
    Run(*window);
    ASSERT_FALSE(window->pagData()->isHidden());
    EXPECT_GE(window->pagData()->height(), window->height() / 3)
        << window->pagData()->height() << " of " << window->height();
}

// A few thousand random keys where the user's keys go while the code-assist popup lists the
// columns of an alias: modifiers pressed and released on their own, letters with and without
// Shift, keys that move, delete, accept or close. Nothing may loop or crash; a closed popup
// is opened again on the statement.
TEST_F(SqlWindow, RandomKeysWithTheCodeAssistPopupOpenNeitherLoopNorCrash)
{
    AppOption.CodeAssist = true;
    TqzMemo* memo = window->txtSQL();
    memo->CodeAssistCallOfDot = true;
    memo->CodeAssistDelayShow = false;
    const QString statement = QStringLiteral("SELECT * FROM TEA_SHOP S WHERE S.");
    const auto open = [&] {
        memo->setFocus();
        memo->Lines()->SetText(statement);
        memo->SetSelIndex(0, static_cast<int>(statement.size()));
        QTest::simulateEvent(memo, true, Qt::Key_Control, Qt::ControlModifier, QString(), false);
        QTest::simulateEvent(memo, true, Qt::Key_Space, Qt::ControlModifier, QString(), false);
        QTest::simulateEvent(memo, false, Qt::Key_Space, Qt::ControlModifier, QString(), false);
        QTest::simulateEvent(memo, false, Qt::Key_Control, Qt::NoModifier, QString(), false);
    };
    open();
    ASSERT_NE(memo->CodeAssist, nullptr);
    ASSERT_GT(memo->CodeAssist->topLevelItemCount(), 1) << "the columns of TEA_SHOP";

    const std::pair<Qt::Key, Qt::KeyboardModifier> modifiers[] = {{Qt::Key_Shift, Qt::ShiftModifier},
                                                                  {Qt::Key_Control, Qt::ControlModifier},
                                                                  {Qt::Key_Alt, Qt::AltModifier},
                                                                  {Qt::Key_Meta, Qt::MetaModifier}};
    const Qt::Key others[] = {Qt::Key_Left,   Qt::Key_Right,     Qt::Key_Up,       Qt::Key_Down,
                              Qt::Key_Home,   Qt::Key_End,       Qt::Key_PageUp,   Qt::Key_PageDown,
                              Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Return,   Qt::Key_Tab,
                              Qt::Key_Escape, Qt::Key_Space,     Qt::Key_F13,      Qt::Key_CapsLock,
                              Qt::Key_Period, Qt::Key_Comma,     Qt::Key_Semicolon};
    QRandomGenerator random(20261215); // fixed: a failure comes back the same
    Qt::KeyboardModifiers held;
    int reopened = 0;
    for (int i = 0; i < 4000; ++i) {
        if (!memo->CodeAssist) {
            for (const auto& [key, modifier] : modifiers) {
                if (held & modifier) {
                    held &= ~modifier;
                    QTest::simulateEvent(memo, false, key, held, QString(), false);
                }
            }
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            open();
            ASSERT_NE(memo->CodeAssist, nullptr) << "after " << i << " keys";
            ++reopened;
            continue;
        }
        QWidget* target = memo->CodeAssist;
        if (random.bounded(3) == 0) {
            const auto& [key, modifier] = modifiers[random.bounded(4)];
            if (held & modifier) {
                held &= ~modifier;
                QTest::simulateEvent(target, false, key, held, QString(), false);
            } else {
                held |= modifier;
                QTest::simulateEvent(target, true, key, held, QString(), false);
            }
            continue;
        }
        // Letters and digits, unless Ctrl, Alt or Meta is down: those are the shortcuts of
        // commands that open dialogs. Return with Ctrl runs the statement.
        const bool command = held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        Qt::Key key = others[random.bounded(static_cast<int>(std::size(others)))];
        QString text;
        if (!command && random.bounded(2) == 0) {
            const int letter = random.bounded(36);
            key = letter < 26 ? Qt::Key(Qt::Key_A + letter) : Qt::Key(Qt::Key_0 + letter - 26);
            text = letter < 26 ? QString(QChar(((held & Qt::ShiftModifier) ? 'A' : 'a') + letter))
                               : QString(QChar('0' + letter - 26));
        } else if (command && key == Qt::Key_Return) {
            key = Qt::Key_Down;
        } else if (!command) {
            const QHash<int, QString> typed = {{Qt::Key_Return, "\r"},    {Qt::Key_Tab, "\t"},
                                               {Qt::Key_Escape, "\x1b"},  {Qt::Key_Space, " "},
                                               {Qt::Key_Backspace, "\b"}, {Qt::Key_Period, "."},
                                               {Qt::Key_Comma, ","},      {Qt::Key_Semicolon, ";"}};
            text = typed.value(key);
        }
        QTest::simulateEvent(target, true, key, held, text, false);
        QTest::simulateEvent(memo->CodeAssist ? static_cast<QWidget*>(memo->CodeAssist) : memo, false, key,
                             held, text, false);
    }
    EXPECT_GT(reopened, 10) << "the keys closed the popup in many ways, and it came back each time";
}

TEST_F(SqlWindow, AnInsertIsSentWithoutItsSemicolonAndReportsItsRowCountBeforeTheQueryShows)
{
    SetText(*window,
            QStringLiteral("INSERT INTO T (A, B) VALUES (9, 'nine');\r\n/\r\nSELECT B FROM T WHERE A = 9;"));
    ScriptedPrompter prompter([](QDialog& dialog) {
        auto& box = static_cast<TqzMessageDialog&>(dialog);
        EXPECT_EQ(box.checkBoxes().size(), 1);
        if (!box.checkBoxes().isEmpty()) {
            EXPECT_EQ(box.checkBoxes().first()->text(), QStringLiteral("以降の結果ダイアログを表示しない"));
        }
        return Answer(dialog, false);
    });
    const qsizetype from = LogSize();
    Run(*window);
    EXPECT_EQ(prompter.texts(), QStringList{" SQLを実行しました。\r\n(対象：1 レコード )"});
    EXPECT_EQ(prompter.icons(), std::vector{TqzMessageDialog::Icon::Information});
    const QStringList sent = Sent(owner, from);
    EXPECT_TRUE(sent.contains(QStringLiteral("INSERT INTO T (A, B) VALUES (9, 'nine')")))
        << sent.join(u'\n').toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("SELECT B FROM T WHERE A = 9")))
        << sent.join(u'\n').toStdString();
    EXPECT_EQ(TabCaptions(*window), QStringList{"結果"});
    EXPECT_EQ(FirstColumn(*window->fraData()), QStringList{"nine"});
    EXPECT_EQ(window->fraData()->SQL(), QStringLiteral("SELECT B FROM T WHERE A = 9;\r\n"));
}

TEST_F(SqlWindow, AStatementOnTheLastLineOffersNoCheckBoxAndTickedBoxesSilenceTheRest)
{
    {
        ScriptedPrompter prompter([](QDialog& dialog) {
            EXPECT_TRUE(static_cast<TqzMessageDialog&>(dialog).checkBoxes().isEmpty());
            return Answer(dialog, false);
        });
        SetText(*window, QStringLiteral("DELETE FROM T WHERE A > 1"));
        Run(*window);
        EXPECT_EQ(prompter.texts(), QStringList{" SQLを実行しました。\r\n(対象：2 レコード )"});
    }
    ScriptedPrompter prompter([](QDialog& dialog) { return Answer(dialog, true); });
    SetText(*window,
            QStringLiteral("UPDATE T SET B = 'x'\r\n/\r\nUPDATE T SET B = 'y'\r\n/\r\nSELECT B FROM T"));
    Run(*window);
    EXPECT_EQ(prompter.count(), 1) << "the ticked box keeps later results quiet for the run";
    EXPECT_EQ(FirstColumn(*window->fraData()), QStringList{"y"});
}

TEST_F(SqlWindow, EachQueryGetsATabAndTheNextRunRemovesTheExtraOnes)
{
    SetText(*window,
            QStringLiteral("SELECT A FROM T WHERE A = 1\r\n/\r\nSELECT A FROM T WHERE A > 1 ORDER BY A"));
    Run(*window);
    EXPECT_EQ(TabCaptions(*window), (QStringList{"結果", "結果2"}));
    const QList<TfraData*> frames = window->ResultFrames();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0], window->fraData());
    EXPECT_EQ(frames[1]->objectName(), QStringLiteral("fraData1"));
    EXPECT_EQ(FirstColumn(*frames[0]), QStringList{"1"});
    EXPECT_EQ(FirstColumn(*frames[1]), (QStringList{"2", "3"}));
    EXPECT_EQ(window->pagData()->widget(1), frames[1]);
    EXPECT_FALSE(window->pagData()->isHidden());

    QPointer<TfraData> second = frames[1];
    SetText(*window, QStringLiteral("SELECT B FROM T WHERE A = 3"));
    Run(*window);
    EXPECT_EQ(TabCaptions(*window), QStringList{"結果"});
    EXPECT_TRUE(second.isNull()) << "the last run's frames are freed";
    EXPECT_EQ(FirstColumn(*window->fraData()), QStringList{"b3"});
}

TEST_F(SqlWindow, EmptyStatementsAndRemarksAreSkipped)
{
    SetText(*window,
            QStringLiteral("/\r\n/\r\nREM the only query\r\n\r\nSELECT\tA FROM T WHERE A = 2\r\nREMARK"));
    const qsizetype from = LogSize();
    Run(*window);
    EXPECT_EQ(window->SQLCount(), 1);
    EXPECT_EQ(FirstColumn(*window->fraData()), QStringList{"2"});
    EXPECT_TRUE(Sent(owner, from).contains(QStringLiteral("SELECT A FROM T WHERE A = 2\r\n")))
        << "its TAB became a blank";

    SetText(*window, QStringLiteral("REM nothing\r\n\r\n/"));
    Run(*window);
    EXPECT_EQ(window->SQLCount(), 0);
    EXPECT_TRUE(window->pagData()->isHidden()) << "a text of remarks hides the result pane";
}

TEST_F(SqlWindow, AnErrorInTheThirdLineOfAStatementSelectsTheNameThere)
{
    SetText(*window, QStringLiteral("SELECT A,\r\n       B,\r\n       NOSUCH,\r\n       A\r\n  FROM T"));
    ScriptedPrompter prompter([](QDialog& dialog) {
        EXPECT_TRUE(static_cast<TqzMessageDialog&>(dialog).checkBoxes().isEmpty())
            << "no statement follows the last line";
        return Answer(dialog, false);
    });
    Run(*window);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts().first().startsWith(QStringLiteral("ORA-00904")))
        << prompter.texts().first().toStdString();
    EXPECT_EQ(prompter.icons(), std::vector{TqzMessageDialog::Icon::Warning});
    EXPECT_EQ(window->txtSQL()->SelText(), QStringLiteral("NOSUCH"));
    EXPECT_EQ(window->txtSQL()->Row(), 2);
    EXPECT_EQ(window->SQLCount(), 1) << "the failed statement counts";
}

// Statements ended by ";" without a "/" line between them fail as one; the error says how to
// part them. Another error of a text holding ";" is shown as it is.
TEST_F(SqlWindow, StatementsPartedOnlyBySemicolonsFailWithTheSeparatorHint)
{
    const struct
    {
        const char* text;
        const char* error;
        bool hint;
    } cases[] = {{"SELECT A FROM T;\r\nSELECT B FROM T;", "ORA-00911", true},
                 {"SELECT NOSUCH FROM T WHERE B = ';'", "ORA-00904", false}};
    for (const auto& c : cases) {
        ScriptedPrompter prompter([](QDialog& dialog) { return Answer(dialog, false); });
        SetText(*window, QString::fromUtf8(c.text));
        Run(*window);
        ASSERT_EQ(prompter.count(), 1) << c.text;
        const QString shown = prompter.texts().first();
        EXPECT_TRUE(shown.startsWith(QLatin1String(c.error))) << shown.toStdString();
        EXPECT_EQ(
            shown.endsWith(QStringLiteral("\r\n\r\n複数のSQLを実行する場合は/(スラッシュ)行で区切ります。")),
            c.hint)
            << shown.toStdString();
    }
}

TEST_F(SqlWindow, AFailingStatementStopsTheRunUnlessTheUserGoesOn)
{
    const QString script =
        QStringLiteral("UPDATE T SET B = 'one' WHERE A = 1\r\n/\r\nSELECT NOSUCH FROM T\r\n/\r\n"
                       "UPDATE T SET B = 'two' WHERE A = 2\r\n/\r\nSELECT NOSUCH2 FROM T\r\n/\r\n"
                       "SELECT B FROM T ORDER BY A");
    {
        ScriptedPrompter prompter([](QDialog& dialog) { return Answer(dialog, false); });
        SetText(*window, script);
        Run(*window);
        ASSERT_EQ(prompter.count(), 2) << "the update's result, then the error";
        EXPECT_TRUE(prompter.texts().at(1).startsWith(QStringLiteral("ORA-00904")));
        EXPECT_EQ(window->SQLCount(), 2) << "stopped after the failure";
    }
    {
        int errors = 0;
        bool tickedAtSecond = false;
        ScriptedPrompter prompter([&](QDialog& dialog) {
            auto& box = static_cast<TqzMessageDialog&>(dialog);
            if (box.iconKind() != TqzMessageDialog::Icon::Warning)
                return Answer(dialog, true); // no more result messages
            ++errors;
            EXPECT_EQ(box.checkBoxes().size(), 1);
            if (box.checkBoxes().isEmpty())
                return IDOK;
            EXPECT_EQ(box.checkBoxes().first()->text(), QStringLiteral("処理を続行する"));
            if (errors == 2)
                tickedAtSecond = box.checkBoxes().first()->isChecked();
            return Answer(dialog, true);
        });
        SetText(*window, script);
        Run(*window);
        EXPECT_EQ(errors, 2);
        EXPECT_TRUE(tickedAtSecond) << "the box keeps its tick for the rest of the run";
        EXPECT_EQ(window->SQLCount(), 5);
        EXPECT_EQ(FirstColumn(*window->ResultFrames().last()), (QStringList{"one", "two", "b3"}));
    }
}

// A statement that meets a C++ fault inside the database, run through the call runner's thread,
// shows its ORA-00600 as any failed statement; a block's own work is undone, and the program
// and its session go on with the next statement.
TEST_F(SqlWindow, AStatementThatMeetsAFaultShowsItsErrorAndTheNextRuns)
{
    const TqzGuiCallRunner runner;
    const QString fault = QString::fromLatin1(TestEnv::kFaultText);
    const QString statements[] = {
        QStringLiteral("SELECT '%1' FROM T").arg(fault),
        QStringLiteral("UPDATE T SET B = '%1' WHERE A = 1").arg(fault),
        QStringLiteral("DECLARE N NUMBER; BEGIN UPDATE T SET B = 'gone' WHERE A = 1; EXECUTE IMMEDIATE "
                       "'SELECT COUNT(*) FROM DUAL WHERE ''%1' || '%2'' IS NULL' INTO N; END;")
            .arg(fault.left(7), fault.mid(7)),
    };
    for (const QString& statement : statements) {
        SCOPED_TRACE(statement.toStdString());
        ScriptedPrompter prompter([](QDialog& dialog) { return Answer(dialog, false); });
        SetText(*window, statement);
        Run(*window);
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_TRUE(prompter.texts().first().startsWith(QLatin1String(TestEnv::kFaultError)))
            << prompter.texts().first().toStdString();

        SetText(*window, QStringLiteral("SELECT B FROM T ORDER BY A"));
        Run(*window);
        EXPECT_EQ(prompter.count(), 1);
        EXPECT_EQ(FirstColumn(*window->fraData()), (QStringList{"b1", "b2", "b3"}));
    }
}

TEST_F(SqlWindow, ABindVariableIsAskedForFirstAndBoundOnTheSecondRun)
{
    window->fraMemo()->actShowPaletteExecute();
    ASSERT_TRUE(window->fraMemo()->PaletteShown());
    SetText(*window, QStringLiteral("SELECT B FROM T WHERE A = :NUM"));
    const qsizetype from = LogSize();
    Run(*window);
    TqzStringGrid* grid = window->grdParam();
    EXPECT_FALSE(grid->isHidden());
    EXPECT_FALSE(window->fraMemo()->PaletteShown()) << "the grid takes the palette's place";
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("バインド変数名"));
    EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("値"));
    EXPECT_EQ(grid->Cells(2, 0), QStringLiteral("型"));
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("NUM"));
    EXPECT_EQ(grid->Cells(1, 1), QString());
    EXPECT_EQ(StatusText(), QStringLiteral("バインド変数値を入力して下さい。"));
    EXPECT_TRUE(Sent(owner, from).isEmpty()) << "nothing was executed";
    EXPECT_FALSE(window->fraData()->qryData().active());

    grid->SetCells(1, 1, QStringLiteral("2"));
    Run(*window);
    EXPECT_EQ(FirstColumn(*window->fraData()), QStringList{"b2"});
    const TqzParam& param = window->fraData()->qryData().params()[0];
    EXPECT_EQ(param.paramType(), TParamType::ptInputOutput);
    EXPECT_EQ(param.size(), 255);

    // The value stays while the names do.
    grid->SetCells(1, 1, QStringLiteral("3"));
    SetText(*window, QStringLiteral("SELECT A FROM T WHERE A = :NUM"));
    Run(*window);
    EXPECT_EQ(FirstColumn(*window->fraData()), QStringList{"3"});
}

// Counts the rows of T the session sees where the condition holds.
int RowsOfT(TfrmObject* session, const QString& condition)
{
    TqzQuery query;
    query.setConnection(session->dbsMain());
    query.setSQL(QStringLiteral("SELECT COUNT(*) FROM T WHERE ") + condition);
    query.open();
    return query.fields(0).asString().toInt();
}

TEST_F(SqlWindow, BindsOfAnyStatementAreAskedForBeforeTheFirstRunsAndEachRunsOnce)
{
    ScriptedPrompter prompter([](QDialog& dialog) { return Answer(dialog, true); });
    SetText(*window, QStringLiteral("INSERT INTO T (A, B) VALUES (10, 'ten')\r\n/\r\n"
                                    "UPDATE T SET B = 'u' WHERE A = 1\r\n/\r\n"
                                    "UPDATE T SET B = :VAL WHERE A = :num\r\n/\r\n"
                                    "INSERT INTO T (A, B) VALUES (11, :Val)"));
    const qsizetype from = LogSize();
    Run(*window);
    TqzStringGrid* grid = window->grdParam();
    EXPECT_FALSE(grid->isHidden());
    ASSERT_EQ(grid->RowCount(), 3) << "one row a name, whatever the statements and the case";
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("VAL"));
    EXPECT_EQ(grid->Cells(0, 2), QStringLiteral("num"));
    EXPECT_EQ(StatusText(), QStringLiteral("バインド変数値を入力して下さい。"));
    EXPECT_TRUE(Sent(owner, from).isEmpty()) << Sent(owner, from).join(u'\n').toStdString();
    EXPECT_EQ(RowsOfT(owner, QStringLiteral("A >= 10 OR B = 'u'")), 0) << "nothing ran";
    EXPECT_EQ(prompter.count(), 0);

    grid->SetCells(1, 1, QStringLiteral("v"));
    grid->SetCells(1, 2, QStringLiteral("2"));
    Run(*window);
    EXPECT_EQ(RowsOfT(owner, QStringLiteral("A = 10")), 1);
    EXPECT_EQ(RowsOfT(owner, QStringLiteral("A = 1 AND B = 'u'")), 1);
    EXPECT_EQ(RowsOfT(owner, QStringLiteral("A = 2 AND B = 'v'")), 1);
    EXPECT_EQ(RowsOfT(owner, QStringLiteral("A = 11 AND B = 'v'")), 1);
    EXPECT_FALSE(grid->isHidden()) << "a statement without binds keeps the grid";

    // The next run asks nothing again and runs every statement once more.
    owner->ExecuteSQL(QStringLiteral("DELETE FROM T WHERE A >= 10"));
    const qsizetype again = LogSize();
    Run(*window);
    EXPECT_EQ(RowsOfT(owner, QStringLiteral("A = 10")), 1);
    EXPECT_EQ(RowsOfT(owner, QStringLiteral("A = 11")), 1);
    EXPECT_EQ(Sent(owner, again).filter(QStringLiteral("INSERT INTO T")).size(), 2);
}

TEST_F(SqlWindowTest, AHistoryFolderThatCannotBeWrittenIsToldOnceAndStatementsRun)
{
    // A file where the folder should be: no one can make the folder.
    const QString blocker = folders.root() + QStringLiteral("/blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    AppOption.TempDir = blocker + QStringLiteral("/work/");
    TfrmObject* owner = Logon(QStringLiteral("TEASHOP"));
    ASSERT_NE(owner, nullptr);
    owner->ExecuteSQL(QStringLiteral("CREATE TABLE T (A NUMBER(4))"));

    ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
    TfrmSQL* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(prompter.icons(), std::vector{TqzMessageDialog::Icon::Warning})
        << "the window opens, told once";
    for (int n = 1; n <= 2; ++n) {
        SetText(*window, QStringLiteral("INSERT INTO T (A) VALUES (%1)").arg(n));
        Run(*window);
    }
    EXPECT_EQ(prompter.icons(),
              (std::vector{TqzMessageDialog::Icon::Warning, TqzMessageDialog::Icon::Information,
                           TqzMessageDialog::Icon::Information}))
        << prompter.texts().join(u'\n').toStdString();
    TqzQuery query;
    query.setConnection(owner->dbsMain());
    query.setSQL(QStringLiteral("SELECT COUNT(*) FROM T"));
    query.open();
    EXPECT_EQ(query.fields(0).asString(), QStringLiteral("2")) << "both statements ran";
}

TEST_F(SqlWindowTest, ADamagedHistoryIndexIsSetAsideAndTheWindowWorks)
{
    // A folder by the index's name: it exists but cannot be read, whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("SQLLOG.IDX")));
    TfrmObject* owner = Logon(QStringLiteral("TEASHOP"));
    ASSERT_NE(owner, nullptr);

    ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
    TfrmSQL* window = OpenWindow();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts().first().contains(QStringLiteral("退避しました")))
        << prompter.texts().first().toStdString();
    SetText(*window, QStringLiteral("SELECT 1 FROM DUAL"));
    Run(*window);
    EXPECT_EQ(prompter.count(), 1) << prompter.texts().join(u'\n').toStdString();
    EXPECT_EQ(FirstColumn(*window->fraData()), QStringList{"1"});
    EXPECT_EQ(SQLHistoryIndex, QStringList{"SQLLOG1.SQL"});
    EXPECT_EQ(QDir(work).entryList({QStringLiteral("SQLLOG.IDX.damaged-*")}, QDir::AllEntries).size(), 1);
}

TEST_F(SqlWindow, ACreateStatementMakesNoBindVariablesOfItsColons)
{
    ScriptedPrompter prompter([](QDialog& dialog) { return Answer(dialog, false); });
    SetText(*window, QStringLiteral("CREATE OR REPLACE TRIGGER T_BI BEFORE INSERT ON T FOR EACH ROW\r\n"
                                    "BEGIN\r\n  :NEW.B := 'new';\r\nEND;"));
    const qsizetype from = LogSize();
    Run(*window);
    EXPECT_TRUE(window->grdParam()->isHidden());
    EXPECT_EQ(prompter.count(), 1);
    bool keptItsEnd = false;
    for (const QString& statement : Sent(owner, from))
        keptItsEnd = keptItsEnd || (statement.startsWith(QStringLiteral("CREATE OR REPLACE TRIGGER")) &&
                                    statement.trimmed().endsWith(QStringLiteral("END;")));
    EXPECT_TRUE(keptItsEnd) << "a trigger's source keeps its ;";
}

TEST_F(SqlWindow, TheResultFramesOwnReRunsSendTheQueryWithoutItsSemicolon)
{
    SetText(*window, QStringLiteral("SELECT A, B FROM T ORDER BY A;"));
    Run(*window);
    ASSERT_EQ(FirstColumn(*window->fraData()), (QStringList{"1", "2", "3"}));
    // The edit toggle opens the statement again; the server must not refuse it.
    ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
    window->fraData()->btnUpdate()->click();
    for (const QString& text : prompter.texts())
        EXPECT_FALSE(text.contains(QStringLiteral("ORA-"))) << text.toStdString();
    EXPECT_TRUE(window->fraData()->qryData().active());
    EXPECT_EQ(FirstColumn(*window->fraData()), (QStringList{"1", "2", "3"}));
    window->fraData()->grdData1TitleClick(&window->fraData()->grdData1()->Columns().GetColumn(1));
    window->fraData()->grdData1TitleClick(&window->fraData()->grdData1()->Columns().GetColumn(1));
    EXPECT_EQ(FirstColumn(*window->fraData()), (QStringList{"3", "2", "1"}));
}

TEST_F(SqlWindow, AQueryOfOneTableIsWritableWithTheToggleDownAndAJoinReleasesTheToggle)
{
    const bool savedUpdateToCommit = AppOption.UpdateToCommit;
    AppOption.UpdateToCommit = true;
    TfraData& frame = *window->fraData();
    frame.btnUpdate()->setChecked(true);
    SetText(*window, QStringLiteral("SELECT * FROM T ORDER BY A;"));
    Run(*window);
    TqzQuery& query = frame.qryData();
    ASSERT_TRUE(frame.btnUpdate()->isChecked());
    ASSERT_TRUE(query.canModify());
    EXPECT_EQ(FirstColumn(frame), (QStringList{"1", "2", "3"}));
    query.first(); // reading the column left the cursor at the end
    query.edit();
    query.fieldByName(QStringLiteral("B")).setAsString(QStringLiteral("edited"));
    {
        const TAutoCommitBracket bracket(query.connection());
        query.post();
    }
    EXPECT_FALSE(query.connection()->inTransaction()) << "committed by the option";

    SetText(*window, QStringLiteral("SELECT X.B FROM T X, T Y WHERE X.A = Y.A AND X.A = 1"));
    Run(*window);
    EXPECT_EQ(FirstColumn(*window->fraData()), QStringList{"edited"});
    EXPECT_FALSE(window->fraData()->qryData().canModify());
    EXPECT_FALSE(window->fraData()->btnUpdate()->isChecked()) << "never down over a read-only result";
    AppOption.UpdateToCommit = savedUpdateToCommit;
}

TEST_F(SqlWindow, OnlyTheSelectionRunsWhileTheHistoryKeepsTheWholeText)
{
    const QString text = QStringLiteral("SELECT A FROM T WHERE A = 1\r\n/\r\nSELECT A FROM T WHERE A = 3");
    SetText(*window, text);
    window->txtSQL()->SetSelStart(
        static_cast<int>(text.indexOf(QStringLiteral("SELECT A FROM T WHERE A = 3"))));
    window->txtSQL()->SetSelLength(27);
    Run(*window);
    EXPECT_EQ(window->SQLCount(), 1);
    EXPECT_EQ(FirstColumn(*window->fraData()), QStringList{"3"});
    ASSERT_EQ(SQLHistoryIndex.size(), 1);
    EXPECT_EQ(LoadSQLLogEntry(slpHistory, 0), text.split(QStringLiteral("\r\n")));
}

// The history keeps no password typed in the text, a statement's own or one inside a literal
// that EXECUTE IMMEDIATE runs; the editor keeps the text as typed.
TEST_F(SqlWindow, TheHistoryKeepsNoPasswordTyped)
{
    const QString text = QStringLiteral(
        "ALTER USER TEASHOP IDENTIFIED BY \"Zebra_Sec_17\" REPLACE teashop\r\n/\r\n"
        "BEGIN EXECUTE IMMEDIATE 'ALTER USER TEASHOP IDENTIFIED BY teashop REPLACE \"Zebra_Sec_17\"'; END;");
    ScriptedPrompter prompter([](QDialog& dialog) { return Answer(dialog, false); });
    SetText(*window, text);
    Run(*window);
    EXPECT_EQ(prompter.texts().size(), 2) << prompter.texts().join('\n').toStdString();
    ASSERT_EQ(SQLHistoryIndex.size(), 1);
    EXPECT_EQ(LoadSQLLogEntry(slpHistory, 0),
              (QStringList{"ALTER USER TEASHOP IDENTIFIED BY \"********\" REPLACE ********", "/",
                           "BEGIN EXECUTE IMMEDIATE 'ALTER USER TEASHOP IDENTIFIED BY ******** REPLACE "
                           "\"********\"'; END;"}));
    EXPECT_EQ(window->txtSQL()->Lines()->Text(), text);
}

TEST_F(SqlWindow, HistoryPreviousAndNext)
{
    SetText(*window, QStringLiteral("SELECT 1 FROM DUAL"));
    Run(*window);
    SetText(*window, QStringLiteral("SELECT 2 FROM DUAL"));
    Run(*window);
    EXPECT_EQ(window->Log(), 0);
    ASSERT_EQ(SQLHistoryIndex.size(), 2);

    TfrmSQL* fresh = OpenWindow();
    EXPECT_EQ(fresh->Log(), -1);
    fresh->actPrev()->trigger();
    EXPECT_EQ(fresh->Log(), 0);
    EXPECT_EQ(fresh->txtSQL()->Lines()->Text(), QStringLiteral("SELECT 2 FROM DUAL"));
    EXPECT_FALSE(fresh->txtSQL()->Modified());
    EXPECT_FALSE(fresh->txtSQL()->EditCanUndo()) << "loading clears the undo history";
    fresh->actPrev()->trigger();
    EXPECT_EQ(fresh->txtSQL()->Lines()->Text(), QStringLiteral("SELECT 1 FROM DUAL"));
    fresh->actPrev()->trigger();
    EXPECT_EQ(fresh->Log(), 1) << "no older entry";
    fresh->actNext()->trigger();
    fresh->actNext()->trigger();
    EXPECT_EQ(fresh->Log(), -1);
    EXPECT_TRUE(fresh->txtSQL()->Lines()->Text().isEmpty()) << "past the newest entry the editor is empty";
    fresh->actNext()->trigger();
    EXPECT_EQ(fresh->Log(), -1);

    // A loaded entry run unchanged writes no entry; a changed one does.
    fresh->actPrev()->trigger();
    Run(*fresh);
    EXPECT_EQ(SQLHistoryIndex.size(), 2);
    QTest::keyClick(fresh->txtSQL(), Qt::Key_End);
    QTest::keyClick(fresh->txtSQL(), Qt::Key_Space);
    Run(*fresh);
    EXPECT_EQ(SQLHistoryIndex.size(), 3);
    EXPECT_EQ(fresh->Log(), 0);
}

TEST_F(SqlWindow, TheConnectionBoxSwitchesTheWindowAndAClosedConnectionClosesIt)
{
    TfrmObject* reader = Logon(QStringLiteral("TEAREAD"));
    ASSERT_EQ(main->CurrentForm(), reader);
    QPointer<TfrmSQL> second = OpenWindow();
    EXPECT_EQ(second->windowTitle(), QStringLiteral("SQL 実行 - TEAREAD @ ") + identifier);
    EXPECT_EQ(second->cmbDBName()->count(), 2);
    EXPECT_EQ(second->cmbDBName()->currentIndex(), 1);

    second->cmbDBName()->setCurrentIndex(0);
    second->cmbDBNameSelect();
    EXPECT_EQ(second->OwnerForm(), static_cast<IObjectWindow*>(owner));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("SQL 実行 - TEASHOP @ ") + identifier);
    EXPECT_TRUE(second->TaskCaption().startsWith(QStringLiteral("TEASHOP @ ")));
    SetText(*second, QStringLiteral("SELECT A FROM T WHERE A = 2"));
    const qsizetype from = LogSize();
    Run(*second);
    EXPECT_EQ(FirstColumn(*second->fraData()), QStringList{"2"}) << "TEAREAD has no table T";
    EXPECT_FALSE(Sent(owner, from).isEmpty());
    EXPECT_TRUE(Sent(reader, from).isEmpty());

    main->SubWindowOf(owner)->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull()) << "the window went with its connection";
}

TEST_F(SqlWindow, TheMainWindowsCommandOpensItAndItsMenuJoinsTheMenuBar)
{
    RegisterSqlExecWindows();
    main->UpdateActions();
    const int before = main->MdiArea()->subWindowList().size();
    main->Action(QStringLiteral("actViewSQL"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(main->MdiArea()->subWindowList().size(), before + 1);
    auto* opened = qobject_cast<TfrmSQL*>(main->MdiArea()->activeSubWindow()->widget());
    ASSERT_NE(opened, nullptr);
    QStringList menus;
    for (QAction* action : main->menuBar()->actions())
        menus << action->text();
    EXPECT_TRUE(menus.contains(QStringLiteral("SQL実行(&O)"))) << menus.join(u',').toStdString();
    QStringList items;
    for (QAction* action : opened->mnuSQL()->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items,
              (QStringList{"実行(&E)", "-", "前(&P)", "次(&N)", "履歴(&L)", "-", "開く(&O)", "保存(&S)"}));
}

TEST_F(SqlWindow, DroppedFilesAreReadInTheOrderOfTheirPaths)
{
    TestEnv::writeFile(work + QStringLiteral("b.sql"), "SELECT 'b' FROM DUAL\r\n");
    TestEnv::writeFile(work + QStringLiteral("a.sql"), "SELECT 'a' FROM DUAL\r\n");
    window->DropFiles({work + QStringLiteral("b.sql"), work + QStringLiteral("a.sql")});
    EXPECT_EQ(window->txtSQL()->Lines()->Get(0), QStringLiteral("SELECT 'a' FROM DUAL"));
    EXPECT_TRUE(window->txtSQL()->Lines()->Text().contains(QStringLiteral("SELECT 'b' FROM DUAL")));
    EXPECT_LT(window->txtSQL()->Lines()->Text().indexOf(QStringLiteral("'a'")),
              window->txtSQL()->Lines()->Text().indexOf(QStringLiteral("'b'")));
    EXPECT_EQ(window->txtSQL()->Row(), 0);
    EXPECT_TRUE(window->actExec()->isEnabled());
}

// A file read in starts at its first line and column, whatever the text before it showed:
// opened or dropped, with the caret still at the start of a text scrolled by the wheel or
// moved down with the view, the editor focused or not.
TEST_F(SqlWindow, AFileReadInStartsAtItsFirstLineWhereverThePreviousTextWasScrolled)
{
    QString longText;
    for (int i = 1; i <= 300; ++i)
        longText += QStringLiteral("SELECT %1, '%2' FROM DUAL\r\n").arg(i).arg(QString(120, u'x'));
    TestEnv::writeFile(work + QStringLiteral("long.sql"), longText.toUtf8());
    // The next file is as long: no shorter text pulls the view back by itself.
    TestEnv::writeFile(work + QStringLiteral("next.sql"), "SELECT 'next' FROM DUAL\r\n" + longText.toUtf8());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    TqzMemo* memo = window->txtSQL();
    const auto open = [&](const QString& name) {
        ScriptedPrompter prompter([&](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files)
                return ScriptedPrompter::press(dialog, IDOK);
            files->selectFile(work + name);
            return int(QDialog::Accepted);
        });
        window->actOpen()->trigger();
    };
    const auto drop = [&](const QString& name) { window->DropFiles({work + name}); };
    const struct
    {
        const char* road;
        std::function<void(const QString&)> read;
        bool focused;
        int caretRow;
    } cases[] = {
        {"open, caret at the start", open, false, 0},
        {"open, caret moved down", open, false, 200},
        {"open, focused", open, true, 0},
        {"drop, caret at the start", drop, false, 0},
        {"drop, focused, caret moved down", drop, true, 200},
    };
    for (const auto& c : cases) {
        c.read(QStringLiteral("long.sql"));
        if (c.focused) {
            memo->setFocus();
            QTRY_VERIFY(memo->hasFocus());
        } else {
            memo->clearFocus();
        }
        memo->SetRowCol(c.caretRow, 0);
        memo->SetTopRow(31);
        memo->SetTopCol(20);
        ASSERT_EQ(memo->TopRow(), 31) << c.road;
        c.read(QStringLiteral("next.sql"));
        EXPECT_EQ(memo->Lines()->Get(0), "SELECT 'next' FROM DUAL") << c.road;
        EXPECT_EQ(memo->Row(), 0) << c.road;
        EXPECT_EQ(memo->Col(), 0) << c.road;
        EXPECT_EQ(memo->TopRow(), 0) << c.road;
        EXPECT_EQ(memo->TopCol(), 0) << c.road;
    }
}

TEST_F(SqlWindow, AnOpenedScriptRunUnchangedIsWrittenToTheHistoryOnce)
{
    SetText(*window, QStringLiteral("SELECT 'typed' FROM DUAL"));
    Run(*window);
    ASSERT_EQ(SQLHistoryIndex.size(), 1);
    TestEnv::writeFile(work + QStringLiteral("opened.sql"), "SELECT 'opened' FROM DUAL\r\n");
    ScriptedPrompter prompter([&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            files->selectFile(work + QStringLiteral("opened.sql"));
            return int(QDialog::Accepted);
        }
        return ScriptedPrompter::press(dialog, IDOK);
    });
    window->actOpen()->trigger();
    ASSERT_EQ(window->txtSQL()->Lines()->Get(0), QStringLiteral("SELECT 'opened' FROM DUAL"));
    Run(*window);
    EXPECT_EQ(FirstColumn(*window->fraData()), QStringList{"opened"});
    ASSERT_EQ(SQLHistoryIndex.size(), 2);
    EXPECT_EQ(LoadSQLLogEntry(slpHistory, 0), (QStringList{"SELECT 'opened' FROM DUAL"}));
    Run(*window);
    EXPECT_EQ(SQLHistoryIndex.size(), 2) << "a second unchanged run adds nothing";
}

TEST_F(SqlWindow, SavedScriptsGetTheExtensionOfTheChosenFilterAndNoByteOrderMark)
{
    SetText(*window, QStringLiteral("SELECT 'あ' FROM DUAL\r\n/"));
    const auto save = [&](const QString& name, int filter) {
        ScriptedPrompter prompter([&](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                EXPECT_EQ(files->windowTitle(), QStringLiteral("名前を付けて保存"));
                files->selectNameFilter(files->nameFilters().at(filter));
                files->selectFile(work + name);
                return int(QDialog::Accepted);
            }
            return ScriptedPrompter::press(dialog, IDOK);
        });
        window->actSave()->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"ファイルに出力しました。"});
    };
    save(QStringLiteral("plain"), 1);
    EXPECT_EQ(TestEnv::readFile(work + QStringLiteral("plain.txt")), "SELECT 'あ' FROM DUAL\r\n/\r\n");
    save(QStringLiteral("kept.sql"), 1);
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("kept.sql"))) << "a known extension stays";
    save(QStringLiteral("script"), 0);
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("script.sql")));
}

TEST_F(SqlWindow, ThePlanButtonExplainsTheFirstStatementOnly)
{
    AppOption.PlanTable = QStringLiteral("PLAN_TABLE");
    AppOption.PlanTableID = QStringLiteral("VKQ");
    window->fraExplan()->btnStat()->setChecked(false); // TEASHOP may not read the statistics
    window->btnExplan()->setChecked(true);
    window->btnExplanClick();
    EXPECT_FALSE(window->pagExplan()->isHidden());
    EXPECT_TRUE(window->pagData()->isHidden());
    SetText(*window, QStringLiteral("REM plan\r\nSELECT A FROM T WHERE A = 1;\r\n/\r\nSELECT NOSUCH FROM T"));
    ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
    Run(*window);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(window->fraExplan()->SQL(), QStringLiteral("SELECT A FROM T WHERE A = 1"));
    EXPECT_FALSE(window->pagExplan()->isHidden());
    EXPECT_TRUE(StatusText().startsWith(QStringLiteral("処理時間(HH:MM:SS.Ms)：")))
        << StatusText().toStdString();
    EXPECT_EQ(window->SQLCount(), 0) << "nothing ran into the result tabs";

    window->btnExplan()->setChecked(false);
    window->btnExplanClick();
    EXPECT_TRUE(window->pagExplan()->isHidden());
    EXPECT_TRUE(window->pagData()->isHidden()) << "releasing the button hides the panes";
}

} // namespace

TEST_F(SqlWindow, TheBuilderReadsLoadedHistoryAndKeepsItsStateInTheSettings)
{
    SetText(*window, QStringLiteral("SELECT A, B FROM T"));
    Run(*window);
    SetText(*window, QString());
    window->actNextExecute();

    TqzSQLBuildPane* pane = window->pnlBuild();
    ASSERT_NE(pane->btnShowDesign(), nullptr);
    EXPECT_TRUE(pane->isHidden());
    QTest::mouseClick(pane->btnShowDesign(), Qt::LeftButton);
    EXPECT_FALSE(pane->isHidden());

    window->actPrevExecute();
    EXPECT_EQ(window->txtSQL()->Lines()->Text().trimmed(), QStringLiteral("SELECT A, B FROM T"));
    ASSERT_EQ(pane->SQLDesign()->Tables().size(), 1) << "the loaded text was read into the design";

    // Closing writes the builder's state; the next window opens with the builder shown.
    window->actExitExecute();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TfrmSQL* next = OpenWindow();
    EXPECT_FALSE(next->pnlBuild()->isHidden());
    EXPECT_TRUE(next->pnlBuild()->btnShowDesign()->isChecked());
}

// Escape stops a long query, an endless PL/SQL loop and one whose handler catches every
// error; the block's work is undone and the session goes on.
TEST_F(SqlWindow, EscapeStopsALongQueryOrLoopAndTheNextRunWorks)
{
    const TqzGuiCallRunner runner;
    const char* const endless[] = {
        "SELECT COUNT(*) FROM DUAL CONNECT BY LEVEL <= 2000000000",
        "BEGIN LOOP NULL; END LOOP; END;",
        ("DECLARE N NUMBER := 0; BEGIN UPDATE T SET B = 'gone' WHERE A = 1; WHILE N >= 0 LOOP BEGIN "
         "N := N + 1; EXCEPTION WHEN OTHERS THEN N := 0; END; END LOOP; END;"),
    };
    for (const char* text : endless) {
        ScriptedPrompter prompter([](QDialog& dialog) { return Answer(dialog, false); });
        SetText(*window, QString::fromUtf8(text));
        bool repainted = false;
        QTimer::singleShot(300, [&] {
            repainted = window->isVisible();
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
            QCoreApplication::postEvent(target,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        });
        Run(*window);
        EXPECT_TRUE(repainted) << "timers ran while the statement did: " << text;
        ASSERT_EQ(prompter.count(), 1) << text;
        EXPECT_TRUE(prompter.texts().first().startsWith(QStringLiteral("ORA-01013")))
            << prompter.texts().first().toStdString();

        SetText(*window, QStringLiteral("SELECT B FROM T ORDER BY A"));
        Run(*window);
        EXPECT_EQ(prompter.count(), 1) << text;
        EXPECT_EQ(FirstColumn(*window->fraData()), (QStringList{"b1", "b2", "b3"})) << text;
    }
}

// The keep-alive tick while a statement runs makes no call on the busy session (it would wait
// on the window's thread for the statement, and Escape could not reach it): Escape stops the
// statement, and once it has ended the tick asks again.
TEST_F(SqlWindow, TheKeepAliveTickSkipsTheSessionOfARunningStatementAndEscapeStillStopsIt)
{
    const TqzGuiCallRunner runner;
    ScriptedPrompter prompter([](QDialog& dialog) { return Answer(dialog, false); });
    AppOption.KeepAliveEnabled = true;
    AppOption.KeepAliveInterval = 1;
    TqzObjectSession& session = owner->Session();
    session.SetOptionKeepAlive();
    ASSERT_TRUE(session.tmrConnect->isActive());
    session.tmrConnect->setInterval(100);
    int ticks = 0;
    QObject::connect(session.tmrConnect, &QTimer::timeout, [&] { ++ticks; });
    SetText(*window, QStringLiteral("BEGIN LOOP NULL; END LOOP; END;"));
    const int logged = int(database->statementLog().size());
    // Should the tick wait for the statement, Escape could not stop it: the test fails, not hangs.
    const TestWatchdog watchdog(std::chrono::seconds(60), "Escape after a keep-alive tick");
    int ticksWhileRunning = 0;
    QStringList during;
    QTimer::singleShot(800, [&] {
        ticksWhileRunning = ticks;
        during = database->statementLog().mid(logged);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    Run(*window);
    EXPECT_GE(ticksWhileRunning, 3);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.texts().first().startsWith(QStringLiteral("ORA-01013")))
        << prompter.texts().first().toStdString();
    ASSERT_FALSE(during.isEmpty());
    EXPECT_TRUE(during.first().contains(QStringLiteral("LOOP NULL"))) << during.join('\n').toStdString();
    EXPECT_FALSE(during.join('\n').contains(QStringLiteral("SELECT 1 FROM DUAL")))
        << during.join('\n').toStdString();

    session.tmrConnectTimer();
    EXPECT_TRUE(
        database->statementLog().mid(logged).join('\n').contains(QStringLiteral("SELECT 1 FROM DUAL")));
    AppOption.KeepAliveEnabled = false;
    session.SetOptionKeepAlive();
}

// A close asked for while a statement runs, of the SQL window or of the program, never runs
// under the statement: it stops the statement, and the window closes once the run has returned.
class SqlWindowClose : public SqlWindow
{
protected:
    // `close` asks for the close while an endless block runs in a SQL window (the fixture's
    // own when the program ends, else a new one).
    void CloseWhileRunning(const std::function<void(TfrmSQL&)>& close, bool mainCloses)
    {
        const TqzGuiCallRunner runner;
        const TestWatchdog watchdog(std::chrono::seconds(60), "a close while a statement runs");
        ScriptedPrompter prompter([](QDialog& dialog) { return Answer(dialog, false); });
        QPointer<TfrmSQL> sql = mainCloses ? window : OpenWindow();
        ASSERT_NE(sql, nullptr);
        SetText(*sql, QStringLiteral("BEGIN LOOP NULL; END LOOP; END;"));
        bool deferred = false;
        QTimer::singleShot(300, [&] {
            close(*sql);
            deferred = main->isVisible() && sql && sql->isVisible() && TqzLocalWait::ClosePending();
        });
        Run(*sql);
        EXPECT_TRUE(deferred);
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_TRUE(prompter.texts().first().startsWith(QStringLiteral("ORA-01013")))
            << prompter.texts().first().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sql; }, 10000));
        EXPECT_EQ(main->isVisible(), !mainCloses);
        EXPECT_EQ(prompter.count(), 1);
    }
};

TEST_F(SqlWindowClose, TheSqlWindowsCloseButtonOrItsExitWhileAStatementRunsClosesOnceTheRunHasReturned)
{
    const struct
    {
        const char* name;
        std::function<void(TfrmSQL&)> close;
    } cases[] = {
        // The frame's close button closes the frame.
        {"the close button", [this](TfrmSQL& sql) { main->SubWindowOf(&sql)->close(); }},
        {"終了", [](TfrmSQL& sql) { sql.actExitExecute(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseWhileRunning(c.close, false);
    }
}

TEST_F(SqlWindowClose, TheMainWindowsCloseButtonWhileAStatementRunsEndsTheProgramOnceTheRunHasReturned)
{
    CloseWhileRunning([this](TfrmSQL&) { main->windowHandle()->close(); }, true);
}

TEST_F(SqlWindowClose, FileExitWhileAStatementRunsEndsTheProgramOnceTheRunHasReturned)
{
    CloseWhileRunning([this](TfrmSQL&) { main->Action(QStringLiteral("actFileExit"))->trigger(); }, true);
}

// While a statement runs, the window waits for it without using the processor: the main
// thread's processor time is a small part of the statement's (a ratio, never a time). The
// statement computes until a second of the clock has passed, so that the window's own work
// before and after it stays a small part however fast the build runs it.
TEST_F(SqlWindow, WaitingForARunningStatementCostsTheMainThreadNothing)
{
    const TqzGuiCallRunner runner;
    ScriptedPrompter prompter([](QDialog& dialog) { return Answer(dialog, false); });
    SetText(*window,
            QStringLiteral("DECLARE D TIMESTAMP WITH TIME ZONE := SYSTIMESTAMP + INTERVAL '1' SECOND; "
                           "N NUMBER := 0; BEGIN WHILE SYSTIMESTAMP < D LOOP N := N + 1; END LOOP; END;"));
    main->activateWindow();
    window->txtSQL()->setFocus();
    QApplication::processEvents();
    const auto seconds = [](clockid_t clock) {
        timespec t{};
        clock_gettime(clock, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    const double mainBefore = seconds(CLOCK_THREAD_CPUTIME_ID);
    const double allBefore = seconds(CLOCK_PROCESS_CPUTIME_ID);
    Run(*window);
    const double mainThread = seconds(CLOCK_THREAD_CPUTIME_ID) - mainBefore;
    const double otherThreads = seconds(CLOCK_PROCESS_CPUTIME_ID) - allBefore - mainThread;
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_LT(mainThread, otherThreads * 0.2)
        << "main " << mainThread << " s, others " << otherThreads << " s";
}

// F1 in the program's windows opens the page of the window in front: the SQL window from its
// editor (which takes every other key), the object window from its list, the history list
// dialog (no page of its own) its SQL window's page; Ctrl+F1 and Shift+F1 open nothing.
TEST_F(SqlWindowTest, F1OpensThePageOfTheWindowInFront)
{
    TfrmObject* owner = Logon(QStringLiteral("TEASHOP"));
    ASSERT_NE(owner, nullptr);
    TfrmSQL* window = OpenWindow();
    SetText(*window, QStringLiteral("SELECT 1 FROM DUAL")); // a history entry for the list dialog
    Run(*window);
    const QString pages = folders.root() + QStringLiteral("/help");
    ASSERT_TRUE(QDir().mkpath(pages));
    for (const char* page : {"index.html", "100.html", "10100.html", "30100.html"})
        TestEnv::writeFile(pages + QLatin1Char('/') + QString::fromLatin1(page), "<html></html>");
    main->HTMLHelp()->setHelpFile(pages);
    QStringList opened;
    main->HTMLHelp()->OpenUrl = [&](const QUrl& url) {
        opened << QFileInfo(url.toLocalFile()).fileName();
        return true;
    };
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    const auto pressF1 = [](QWidget* target, Qt::Key modifierKey = Qt::Key_unknown,
                            Qt::KeyboardModifiers modifier = Qt::NoModifier) {
        if (modifierKey != Qt::Key_unknown)
            QTest::keyPress(target, modifierKey, modifier);
        QTest::keyPress(target, Qt::Key_F1, modifier);
        QTest::keyRelease(target, Qt::Key_F1, modifier);
        if (modifierKey != Qt::Key_unknown)
            QTest::keyRelease(target, modifierKey, Qt::NoModifier);
        QApplication::processEvents();
    };

    main->MdiArea()->setActiveSubWindow(main->SubWindowOf(window));
    window->txtSQL()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), window->txtSQL());
    pressF1(window->txtSQL(), Qt::Key_Control, Qt::ControlModifier);
    pressF1(window->txtSQL(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(',').toStdString();
    pressF1(window->txtSQL());
    EXPECT_EQ(opened, QStringList{QStringLiteral("30100.html")});

    main->MdiArea()->setActiveSubWindow(main->SubWindowOf(owner));
    QWidget* list = owner->findChild<QAbstractItemView*>();
    ASSERT_NE(list, nullptr);
    list->setFocus();
    pressF1(list);
    EXPECT_EQ(opened.value(1), QStringLiteral("10100.html"));

    main->MdiArea()->setActiveSubWindow(main->SubWindowOf(window));
    bool inDialog = false;
    ScriptedPrompter prompter([&](QDialog& dialog) {
        inDialog = true;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QWidget* list = nullptr;
        for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
            if (view->isVisible() && view->focusPolicy() != Qt::NoFocus)
                list = view;
        if (!list) {
            ADD_FAILURE() << "no list in the dialog";
            return int(QDialog::Rejected);
        }
        list->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), list);
        pressF1(list);
        dialog.hide();
        return int(QDialog::Rejected);
    });
    window->actLog()->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(inDialog);
    EXPECT_EQ(opened.value(2), QStringLiteral("30100.html"));
    EXPECT_EQ(opened.size(), 3);
}

// The connection boxes of the main window and the SQL window show a connection whose database
// name is long in full.
TEST_F(SqlWindowTest, ConnectionBoxesAreWideEnoughForTheirText)
{
    ASSERT_NE(Logon(QStringLiteral("TEASHOP")), nullptr);
    TfrmSQL* window = OpenWindow();
    QApplication::processEvents();
    auto* ownBox = window->findChild<QComboBox*>(QStringLiteral("cmbDBName"));
    auto* mainBox =
        main->ToolBar(QStringLiteral("pnlDB"))->findChild<QComboBox*>(QStringLiteral("cmbDBName"));
    for (QComboBox* box : {ownBox, mainBox}) {
        ASSERT_NE(box, nullptr);
        const QString text = box->currentText();
        ASSERT_TRUE(text.contains(identifier)) << text.toStdString();
        QStyleOptionComboBox option;
        option.initFrom(box);
        const QRect field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        EXPECT_GE(field.width(), box->fontMetrics().horizontalAdvance(text))
            << text.toStdString() << " in " << field.width();
    }
}

// A maximised SQL window's builder is enlarged by dragging the splitter below it, and its
// design part grows with it.
TEST_F(SqlWindowTest, TheBuilderOfAMaximisedWindowGrowsWithItsSplitter)
{
    ASSERT_NE(Logon(QStringLiteral("TEASHOP")), nullptr);
    TfrmSQL* window = OpenWindow();
    QMdiSubWindow* sub = main->SubWindowOf(window);
    ASSERT_NE(sub, nullptr);
    sub->showMaximized();
    QApplication::processEvents();
    // With a query's result shown below the editor.
    SetText(*window, QStringLiteral("SELECT * FROM TEA_SHOP"));
    Run(*window);
    EXPECT_TRUE(window->pagData()->isVisible());

    TqzSQLBuildPane* pane = window->pnlBuild();
    QTest::mouseClick(pane->btnShowDesign(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_FALSE(pane->isHidden());
    auto* splitter = window->findChild<QSplitter*>(QStringLiteral("splBuild"));
    ASSERT_NE(splitter, nullptr);
    const int paneBefore = pane->height();
    const int designBefore = pane->SQLDesign()->height();

    QWidget* handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(0, 80));
    QTest::mouseMove(handle, grip + QPoint(0, 160));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, 160));
    QApplication::processEvents();
    EXPECT_GE(pane->height(), paneBefore + 140) << paneBefore << " -> " << pane->height();
    EXPECT_GT(pane->SQLDesign()->height(), designBefore + 40)
        << designBefore << " -> " << pane->SQLDesign()->height();
    // The window's contents fill the maximised area.
    EXPECT_GE(window->height(), main->MdiArea()->viewport()->height() - 40);
}
