// The test-data generator window opened from the table editor and driven through real events:
// default rules in the column list, the rule panel, sorting, the input check, a run and a
// test run, and the settings read back when the window opens again.

#include "editors/table/tablefixture.h"

#include "../support/watchdog.h"
#include "common/qzlocalwait.h"
#include "editors/schema/fview.h"
#include "editors/schema/schemaeditors.h"
#include "grid/rdata.h"
#include "transfer/datagenmodepanel.h"
#include "transfer/datagenrulepanel.h"
#include "transfer/datagensettings.h"
#include "transfer/fdatagen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

namespace {

class DataGenWindowTest : public TableEditorFixture
{
protected:
    void SetUp() override
    {
        TableEditorFixture::SetUp();
        AppOption.DataGenCommit = 500;
        Exec(QStringLiteral("CREATE TABLE GENW (ID NUMBER(5) PRIMARY KEY, NOTE VARCHAR2(12), "
                            "STATUS VARCHAR2(5) DEFAULT 'N' NOT NULL, AT DATE)"));
    }

    void Exec(const QString& sql)
    {
        TqzQuery q;
        q.setConnection(w->dbsMain());
        q.setParamCreate(false);
        q.setSQL(sql);
        q.execSQL();
    }
    QString Scalar(const QString& sql)
    {
        TqzQuery q;
        q.setConnection(w->dbsMain());
        q.setParamCreate(false);
        q.setSQL(sql);
        q.open();
        return q.eof() ? QString() : q.fields(0).asString();
    }

    // Clicks the table editor's data-generation button; `act` works on the window once it
    // shows, which is closed afterwards. Every box is answered Yes (or by `answer`) and noted.
    void Generate(const QString& table, const std::function<void(TfrmDataGenerate&)>& act,
                  ScriptedPrompter::Answer answer = {})
    {
        if (!editor)
            editor = OpenTable(table);
        ASSERT_NE(editor, nullptr);
        QWidget* button = editor->tolCmd()->widgetForAction(editor->findChild<QAction*>("actDataGenerate"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        if (!answer)
            answer = [](QDialog& dialog) {
                auto& box = static_cast<TqzMessageDialog&>(dialog);
                return ScriptedPrompter::press(dialog, box.button(IDYES) ? IDYES : IDOK);
            };
        ScriptedPrompter prompter(answer);
        bool ran = false;
        // Acts once the window is on the screen and has read its settings (a queued step).
        QTimer timer;
        timer.setInterval(20);
        int shownTicks = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            TfrmDataGenerate* window = TfrmDataGenerate::Current();
            // Not while a box of the window waits for its answer.
            if (!window || !window->isVisible() ||
                qobject_cast<TqzMessageDialog*>(QApplication::activeModalWidget()) || ++shownTicks < 3)
                return;
            timer.stop();
            act(*window);
            ran = true;
            QTest::mouseClick(Box<QToolButton>(*window, "btnExit"), Qt::LeftButton);
        });
        timer.start();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(ran);
        messages = prompter.texts();
    }

    // Clicks the row of a column in the list.
    static void ClickRow(TfrmDataGenerate& window, const QString& column)
    {
        QTreeWidget* list = window.lstColumn();
        const QList<QTreeWidgetItem*> found = list->findItems(column, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1) << column.toStdString();
        list->scrollToItem(found.first());
        const QRect rect = list->visualItemRect(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Picks an entry of a combo box by keys: focus, Home, then Down until it is current.
    static void Choose(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), text);
    }
    static QStringList Column(TfrmDataGenerate& window, int column)
    {
        QStringList texts;
        for (int i = 0; i < window.lstColumn()->topLevelItemCount(); ++i)
            texts << window.lstColumn()->topLevelItem(i)->text(column);
        return texts;
    }
    // A box of the rule panel by its name; a missing one fails the test.
    template <class T> static T* Box(TfrmDataGenerate& window, const char* name)
    {
        T* box = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(box, nullptr) << name;
        return box;
    }
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    QString TempTables()
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM USER_TABLES WHERE TEMPORARY = 'Y'"));
    }

    TfrmTable* editor = nullptr;
    QStringList messages;
};

TEST_F(DataGenWindowTest, DefaultRulesRunAndSettingsReadBack)
{
    const QString tempTables = TempTables();
    Generate(QStringLiteral("GENW"), [](TfrmDataGenerate& window) {
        EXPECT_EQ(Column(window, 0), (QStringList{"ID", "NOTE", "STATUS", "AT"}));
        EXPECT_EQ(Column(window, 1), (QStringList{"NUMBER(5,0)", "VARCHAR2(12)", "VARCHAR2(5)", "DATE"}));
        EXPECT_EQ(Column(window, 2), (QStringList{"Y", "", "Y", ""}));
        EXPECT_EQ(Column(window, 3), (QStringList{"連番", "乱数値(文字)", "固定値", "未指定"}));
        EXPECT_EQ(Column(window, 4), (QStringList{"1～(1)", "英字のみ", "'N'", ""}));

        // No count: the input check names the field.
        QTest::mouseClick(Box<QToolButton>(window, "btnExec"), Qt::LeftButton);
        EXPECT_EQ(window.pagMain()->currentIndex(), 0);

        // The phone number kind for NOTE, with a NULL share.
        ClickRow(window, QStringLiteral("NOTE"));
        EXPECT_EQ(window.pnlRule()->pagSetType()->currentWidget()->objectName(), QStringLiteral("tabStr"));
        Choose(Box<QComboBox>(window, "cmbStrType"), QStringLiteral("電話番号"));
        window.pnlRule()->updNull()->setFocus();
        QTest::keyClick(window.pnlRule()->updNull(), Qt::Key_Up);
        QTest::keyClick(window.pnlRule()->updNull(), Qt::Key_Up);
        EXPECT_EQ(Column(window, 4).at(1), QStringLiteral("電話番号 NULL2%"));

        // A NOT NULL column offers no NULL share; a key column no random rule.
        ClickRow(window, QStringLiteral("STATUS"));
        EXPECT_FALSE(window.pnlRule()->updNull()->isEnabled());
        ClickRow(window, QStringLiteral("ID"));
        EXPECT_EQ(window.pnlRule()->cmbSetType()->findText(QStringLiteral("乱数値(数値)")), -1);

        // The date column gets a random date.
        ClickRow(window, QStringLiteral("AT"));
        Choose(window.pnlRule()->cmbSetType(), QStringLiteral("乱数値(日時)"));
        EXPECT_EQ(Column(window, 3).at(3), QStringLiteral("乱数値(日時)"));

        // Sorting by the rule column keeps each rule with its column.
        QHeaderView* header = window.lstColumn()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(3) + 5, header->height() / 2));
        EXPECT_NE(Column(window, 0), (QStringList{"ID", "NOTE", "STATUS", "AT"}));
        const QMap<QString, QString> rules{
            {"ID", "連番"}, {"NOTE", "乱数値(文字)"}, {"STATUS", "固定値"}, {"AT", "乱数値(日時)"}};
        for (int i = 0; i < window.lstColumn()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = window.lstColumn()->topLevelItem(i);
            EXPECT_EQ(item->text(3), rules.value(item->text(0)));
            const TDataGenColumn& record = window.DataGenColumns().at(item->data(0, Qt::UserRole).toInt());
            EXPECT_EQ(record.ColumnName, item->text(0));
            EXPECT_EQ(DataGenRuleName(record.SetType), rules.value(item->text(0)));
        }

        Type(window.grpMode()->txtCount(), QStringLiteral("1200"));
        QTest::mouseClick(Box<QToolButton>(window, "btnExec"), Qt::LeftButton);
    });
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(messages.at(0), QStringLiteral("作成件数を入力して下さい。"));
    EXPECT_EQ(messages.at(1), QStringLiteral("データを生成します。よろしいですか？"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM GENW")), QStringLiteral("1200"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM GENW WHERE STATUS = 'N' AND AT IS NOT NULL")),
              QStringLiteral("1200"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM GENW WHERE NOTE IS NOT NULL AND NOT "
                                    "NOTE LIKE '0%-%-____'")),
              QStringLiteral("0"));

    // Opened again: the settings are offered and restore the rules.
    Exec(QStringLiteral("DELETE FROM GENW"));
    Exec(QStringLiteral("COMMIT"));
    Generate(QStringLiteral("GENW"), [](TfrmDataGenerate& window) {
        EXPECT_EQ(Column(window, 3), (QStringList{"連番", "乱数値(文字)", "固定値", "乱数値(日時)"}));
        EXPECT_EQ(Column(window, 4).at(1), QStringLiteral("電話番号 NULL2%"));
        EXPECT_EQ(window.grpMode()->txtCount()->text(), QStringLiteral("1200"));
        // The test run shows its rows and leaves the table alone.
        Type(window.grpMode()->txtCount(), QStringLiteral("30"));
        QTest::mouseClick(Box<QToolButton>(window, "btnTest"), Qt::LeftButton);
        EXPECT_EQ(window.pagMain()->currentIndex(), 1);
        EXPECT_TRUE(window.fraData()->isVisibleTo(&window));
        EXPECT_EQ(window.fraData()->qryData().recordCount(), 30);
    });
    EXPECT_EQ(messages.value(0), QStringLiteral("前回の設定値を読み込みますか？"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM GENW")), QStringLiteral("0"));
    EXPECT_EQ(TempTables(), tempTables);
}

// The question of a second opening belongs to the window that asks it: modal over it and shown,
// never left behind it with the window waiting for an answer the user cannot see.
TEST_F(DataGenWindowTest, TheQuestionOfASecondOpeningIsShownOverTheWindow)
{
    Generate(QStringLiteral("GENW"), [](TfrmDataGenerate& window) {
        Type(window.grpMode()->txtCount(), QStringLiteral("3"));
        QTest::mouseClick(Box<QToolButton>(window, "btnExec"), Qt::LeftButton);
    });
    ASSERT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM GENW")), QStringLiteral("3"));

    struct Seen
    {
        bool shown = false;
        bool modal = false;
        QWidget* owner = nullptr;
        TfrmDataGenerate* window = nullptr;
    } seen;
    // The box runs its own modal loop; once it shows it is looked at and answered Yes.
    Generate(
        QStringLiteral("GENW"),
        [&seen](TfrmDataGenerate& window) {
            seen.window = &window;
            EXPECT_EQ(window.grpMode()->txtCount()->text(), QStringLiteral("3"));
        },
        [&seen](QDialog& dialog) {
            QTimer poll;
            poll.setInterval(10);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (!dialog.isVisible())
                    return;
                poll.stop();
                seen.shown = true;
                seen.modal = QApplication::activeModalWidget() == &dialog;
                seen.owner = dialog.parentWidget();
                ScriptedPrompter::press(dialog, IDYES);
            });
            poll.start();
            return dialog.exec();
        });
    EXPECT_EQ(messages, QStringList{"前回の設定値を読み込みますか？"});
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.modal);
    ASSERT_NE(seen.window, nullptr);
    EXPECT_EQ(seen.owner, static_cast<QWidget*>(seen.window));
}

// Escape stops a run between its rows: what it made is rolled back and the log says so.
TEST_F(DataGenWindowTest, EscapeStopsARunAndKeepsNothingOfIt)
{
    Generate(QStringLiteral("GENW"), [](TfrmDataGenerate& window) {
        Type(window.grpMode()->txtCount(), QStringLiteral("5000"));
        // The user presses Escape as the run starts.
        ScriptedPrompter prompter([&window](QDialog& dialog) {
            QCoreApplication::postEvent(window.grpMode()->txtCount(),
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            return ScriptedPrompter::press(dialog, IDYES);
        });
        QTest::mouseClick(Box<QToolButton>(window, "btnExec"), Qt::LeftButton);
        EXPECT_EQ(prompter.texts(), QStringList{"データを生成します。よろしいですか？"});
        EXPECT_TRUE(window.txtLog()->toPlainText().contains(QStringLiteral("処理を中断しました。")))
            << window.txtLog()->toPlainText().toStdString();
        EXPECT_TRUE(window.isVisible());
    });
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM GENW")), QStringLiteral("0"));
}

// A close asked for while a run goes on stops it as Escape does, and then closes: the window's
// own close button, or the program's end. `close` comes once the run has started.
class DataGenCloseTest : public DataGenWindowTest
{
protected:
    void GenerateClosedDuringTheRun(const std::function<void(TfrmDataGenerate&)>& close)
    {
        Generate(QStringLiteral("GENW"), [&](TfrmDataGenerate& window) {
            Type(window.grpMode()->txtCount(), QStringLiteral("50000"));
            ScriptedPrompter prompter([&](QDialog& dialog) {
                QTimer::singleShot(200, &window, [&] {
                    runningAtClose = TqzLocalWait::Active() && window.isVisible();
                    close(window);
                    closedAtOnce = !window.isVisible();
                });
                return ScriptedPrompter::press(dialog, IDYES);
            });
            QTest::mouseClick(Box<QToolButton>(window, "btnExec"), Qt::LeftButton);
            log = window.txtLog()->toPlainText();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));
        });
        EXPECT_TRUE(runningAtClose);
        EXPECT_FALSE(closedAtOnce);
        EXPECT_TRUE(log.contains(QStringLiteral("処理を中断しました。"))) << log.toStdString();
        EXPECT_LT(Scalar(QStringLiteral("SELECT COUNT(*) FROM GENW")).toInt(), 50000);
    }

    QString log;
    bool runningAtClose = false;
    bool closedAtOnce = true;
};

TEST_F(DataGenCloseTest, TheWindowsCloseButtonStopsTheRunAndThenCloses)
{
    const TestWatchdog watchdog(std::chrono::seconds(90), "the generator's close button during its run");
    GenerateClosedDuringTheRun([](TfrmDataGenerate& window) { window.windowHandle()->close(); });
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(TfrmDataGenerate::Current(), nullptr);
}

TEST_F(DataGenCloseTest, TheMainWindowsCloseStopsTheRunAndThenEndsTheProgram)
{
    const TestWatchdog watchdog(std::chrono::seconds(90), "the main window's close during a generator's run");
    GenerateClosedDuringTheRun([this](TfrmDataGenerate&) { main->close(); });
    EXPECT_TRUE(QTest::qWaitFor([this] { return !main->isVisible(); }, 10000));
}

TEST_F(DataGenCloseTest, FileExitStopsTheRunAndThenEndsTheProgram)
{
    const TestWatchdog watchdog(std::chrono::seconds(90), "ファイル → 終了 during a generator's run");
    GenerateClosedDuringTheRun(
        [this](TfrmDataGenerate&) { main->Action(QStringLiteral("actFileExit"))->trigger(); });
    EXPECT_TRUE(QTest::qWaitFor([this] { return !main->isVisible(); }, 10000));
}

// Each kind of rule: its parameters typed into its page make the summary, and come back into the
// page when the row is left and chosen again.
TEST_F(DataGenWindowTest, EachRulePageStoresAndLoadsItsParameters)
{
    struct Case
    {
        const char* column;
        const char* rule;
        std::function<void(TfrmDataGenerate&)> fill;
        QString summary; // "%1": the schema
        // What the page shows of the parameters, and its text after they are typed.
        std::function<QString(TfrmDataGenerate&)> shown;
        QString shownText;
    };
    const QList<Case> cases{
        {"NOTE", "連番",
         [](TfrmDataGenerate& window) {
             Type(Box<QLineEdit>(window, "txtNumFrom"), QStringLiteral("5"));
             Type(Box<QLineEdit>(window, "txtMarume"), QStringLiteral("2"));
             EXPECT_FALSE(Box<QLineEdit>(window, "txtNumTo")->isEnabled());
             EXPECT_FALSE(Box<QLineEdit>(window, "txtPrefix")->isEnabled());
             QCheckBox* prefix = Box<QCheckBox>(window, "chkPrefix");
             QTest::mouseClick(prefix, Qt::LeftButton, {}, QPoint(8, prefix->height() / 2));
             Type(Box<QLineEdit>(window, "txtPrefix"), QStringLiteral("A"));
         },
         QStringLiteral("A + 5～(2)"),
         [](TfrmDataGenerate& window) {
             return QStringList{Box<QLineEdit>(window, "txtPrefix")->text(),
                                Box<QLineEdit>(window, "txtNumFrom")->text(),
                                Box<QLineEdit>(window, "txtMarume")->text()}
                 .join(QLatin1Char('|'));
         },
         QStringLiteral("A|5|2")},
        {"NOTE", "乱数値(文字)",
         [](TfrmDataGenerate& window) {
             Choose(Box<QComboBox>(window, "cmbStrType"), QStringLiteral("数字のみ"));
         },
         QStringLiteral("数字のみ"),
         [](TfrmDataGenerate& window) { return Box<QComboBox>(window, "cmbStrType")->currentText(); },
         QStringLiteral("数字のみ")},
        {"AT", "乱数値(日時)",
         [](TfrmDataGenerate& window) {
             Choose(Box<QComboBox>(window, "cmbDateType"), QStringLiteral("日付のみ ( 時刻は 0 時固定 )"));
         },
         QStringLiteral("日付のみ ( 時刻は 0 時固定 )"),
         [](TfrmDataGenerate& window) { return Box<QComboBox>(window, "cmbDateType")->currentText(); },
         QStringLiteral("日付のみ ( 時刻は 0 時固定 )")},
        {"NOTE", "選択値",
         [](TfrmDataGenerate& window) {
             auto* grid = Box<QTableWidget>(window, "grdIn");
             grid->setFocus();
             for (const auto& [row, text] : {std::pair{0, "a"}, std::pair{1, "b"}}) {
                 grid->setCurrentCell(row, 0);
                 QTest::keyClicks(grid, QString::fromLatin1(text));
                 QWidget* editor = grid->indexWidget(grid->model()->index(row, 0));
                 ASSERT_NE(editor, nullptr);
                 QTest::keyClick(editor, Qt::Key_Return);
                 // The editor hands its text over from the event loop.
                 QCoreApplication::processEvents();
             }
             // The grid keeps an empty row below the values.
             EXPECT_EQ(grid->rowCount(), 3);
         },
         QStringLiteral("a,b"),
         [](TfrmDataGenerate& window) {
             auto* grid = Box<QTableWidget>(window, "grdIn");
             QStringList cells;
             for (int row = 0; row < grid->rowCount(); ++row)
                 cells << (grid->item(row, 0) ? grid->item(row, 0)->text() : QString());
             return cells.join(QLatin1Char('|'));
         },
         QStringLiteral("a|b|")},
        {"NOTE", "固定値",
         [](TfrmDataGenerate& window) {
             auto* variable = Box<QPlainTextEdit>(window, "txtVariable");
             variable->setFocus();
             variable->selectAll();
             QTest::keyClicks(variable, QStringLiteral("'X'"));
         },
         QStringLiteral("'X'"),
         [](TfrmDataGenerate& window) { return Box<QPlainTextEdit>(window, "txtVariable")->toPlainText(); },
         QStringLiteral("'X'")},
        {"NOTE", "リンクテーブル値",
         [](TfrmDataGenerate& window) {
             for (const auto& [name, text] :
                  {std::pair{"cmbLinkTable", "GENW"}, std::pair{"cmbLinkColumn", "ID"}}) {
                 auto* box = Box<QComboBox>(window, name);
                 box->setFocus();
                 QTest::keyClicks(box->lineEdit(), QString::fromLatin1(text));
             }
         },
         QStringLiteral("%1.GENW.ID"),
         [](TfrmDataGenerate& window) {
             return QStringList{Box<QComboBox>(window, "cmbLinkOwner")->currentText(),
                                Box<QComboBox>(window, "cmbLinkTable")->currentText(),
                                Box<QComboBox>(window, "cmbLinkColumn")->currentText()}
                 .join(QLatin1Char('.'));
         },
         QStringLiteral("%1.GENW.ID")},
    };
    Generate(QStringLiteral("GENW"), [&cases](TfrmDataGenerate& window) {
        const QString schema = Box<QLineEdit>(window, "cmbSchema")->text();
        ASSERT_FALSE(schema.isEmpty());
        const QStringList columns = Column(window, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.rule);
            const int row = static_cast<int>(columns.indexOf(QString::fromLatin1(c.column)));
            ClickRow(window, QString::fromLatin1(c.column));
            Choose(window.pnlRule()->cmbSetType(), QString::fromUtf8(c.rule));
            c.fill(window);
            const auto withSchema = [&schema](const QString& text) {
                return text.contains(QLatin1String("%1")) ? text.arg(schema) : text;
            };
            EXPECT_EQ(Column(window, 4).at(row), withSchema(c.summary));
            ClickRow(window, QStringLiteral("ID"));
            EXPECT_NE(c.shown(window), withSchema(c.shownText));
            ClickRow(window, QString::fromLatin1(c.column));
            EXPECT_EQ(window.pnlRule()->cmbSetType()->currentText(), QString::fromUtf8(c.rule));
            EXPECT_EQ(c.shown(window), withSchema(c.shownText));
            EXPECT_EQ(Column(window, 4).at(row), withSchema(c.summary));
        }
    });
}

// Each mode enables its own boxes only; the counts take no minus sign.
TEST_F(DataGenWindowTest, EachModeEnablesItsOwnBoxes)
{
    Generate(QStringLiteral("GENW"), [](TfrmDataGenerate& window) {
        TDataGenModePanel* mode = window.grpMode();
        QLabel* countLabel = nullptr;
        for (QLabel* label : mode->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("作成件数"))
                countLabel = label;
        ASSERT_NE(countLabel, nullptr);
        const struct
        {
            QRadioButton* radio;
            bool plain, parent, update;
        } cases[] = {{mode->rdoMaster(), false, true, false},
                     {mode->rdoUpdate(), false, false, true},
                     {mode->rdoNormal(), true, false, false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.radio->objectName().toStdString());
            QTest::mouseClick(c.radio, Qt::LeftButton, {}, QPoint(8, c.radio->height() / 2));
            ASSERT_TRUE(c.radio->isChecked());
            EXPECT_EQ(countLabel->isEnabled(), c.plain);
            EXPECT_EQ(mode->txtCount()->isEnabled(), c.plain);
            EXPECT_EQ(mode->cmbMasterSchema()->isEnabled(), c.parent);
            EXPECT_EQ(mode->cmbMasterTable()->isEnabled(), c.parent);
            EXPECT_EQ(mode->txtCountFrom()->isEnabled(), c.parent);
            EXPECT_EQ(mode->txtCountTo()->isEnabled(), c.parent);
            EXPECT_EQ(mode->txtWhere()->isEnabled(), c.update);
        }
        Type(mode->txtCount(), QStringLiteral("-12"));
        EXPECT_EQ(mode->txtCount()->text(), QStringLiteral("12"));
    });
}

TEST_F(DataGenWindowTest, InvalidFixedValueStopsTheRun)
{
    Generate(QStringLiteral("GENW"), [](TfrmDataGenerate& window) {
        ClickRow(window, QStringLiteral("STATUS"));
        auto* variable = Box<QPlainTextEdit>(window, "txtVariable");
        variable->setFocus();
        variable->selectAll();
        QTest::keyClick(variable, Qt::Key_Delete);
        QTest::keyClicks(variable, QStringLiteral("abc def"));
        EXPECT_EQ(Column(window, 4).at(2), QStringLiteral("abc def"));
        Type(window.grpMode()->txtCount(), QStringLiteral("5"));
        QTest::mouseClick(Box<QToolButton>(window, "btnExec"), Qt::LeftButton);
        EXPECT_EQ(window.lstColumn()->currentItem()->text(0), QStringLiteral("STATUS"));
    });
    EXPECT_EQ(messages, QStringList{"固定値として設定された値が無効です。"});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM GENW")), QStringLiteral("0"));
}

TEST_F(DataGenWindowTest, ViewEditorOpensTheWindowWithoutKeys)
{
    RegisterSchemaEditors();
    auto* view = qobject_cast<TfrmView*>(
        w->OpenObject(otView, QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT_V"), omDefine));
    ASSERT_NE(view, nullptr);
    // The action sits after the delete item of the menu and after the compile button.
    const QList<QAction*> items = view->mnuObject()->actions();
    ASSERT_GE(items.indexOf(view->actDelete()), 0);
    EXPECT_EQ(items.value(items.indexOf(view->actDelete()) + 1), view->actDataGenerate());
    const QList<QAction*> tools = view->tolCmd()->actions();
    EXPECT_EQ(tools.value(tools.indexOf(view->actCompile()) + 1), view->actDataGenerate());
    view->UpdateActions();
    QWidget* button = view->tolCmd()->widgetForAction(view->actDataGenerate());
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    bool ran = false;
    QTimer timer;
    timer.setInterval(20);
    int shownTicks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        TfrmDataGenerate* window = TfrmDataGenerate::Current();
        if (!window || !window->isVisible() || ++shownTicks < 3)
            return;
        timer.stop();
        EXPECT_EQ(Column(*window, 0),
                  (QStringList{"PRODUCT_ID", "PRODUCT_CODE", "NAME", "CATEGORY_NAME", "UNIT_PRICE"}));
        EXPECT_TRUE(window->grpMode()->rdoNormal()->isChecked());
        EXPECT_TRUE(window->Keys().Primary.isEmpty());
        for (int i = 0; i < window->lstColumn()->topLevelItemCount(); ++i)
            EXPECT_TRUE(window->lstColumn()->topLevelItem(i)->icon(0).isNull());
        ran = true;
        QTest::mouseClick(Box<QToolButton>(*window, "btnExit"), Qt::LeftButton);
    });
    timer.start();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(ran);
    view->close();
    UnregisterSchemaEditors();
}

TEST_F(DataGenWindowTest, UpdateModeChangesTheChosenRowsByKey)
{
    for (int i = 1; i <= 4; ++i)
        Exec(QStringLiteral("INSERT INTO GENW VALUES (%1, 'old', 'X', NULL)").arg(i));
    Exec(QStringLiteral("COMMIT"));
    Generate(QStringLiteral("GENW"), [](TfrmDataGenerate& window) {
        QTest::mouseClick(window.grpMode()->rdoUpdate(), Qt::LeftButton, {},
                          QPoint(8, window.grpMode()->rdoUpdate()->height() / 2));
        ASSERT_TRUE(window.grpMode()->rdoUpdate()->isChecked());
        EXPECT_TRUE(window.grpMode()->txtWhere()->isEnabled());
        EXPECT_FALSE(window.grpMode()->txtCount()->isEnabled());
        window.grpMode()->txtWhere()->setFocus();
        QTest::keyClicks(window.grpMode()->txtWhere(), QStringLiteral("ID <= 2"));
        QTest::mouseClick(Box<QToolButton>(window, "btnExec"), Qt::LeftButton);
    });
    EXPECT_EQ(messages, QStringList{"データを更新します。よろしいですか？"});
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT COUNT(*) FROM GENW WHERE STATUS = 'N' AND NOTE <> 'old' AND ID <= 2")),
        QStringLiteral("2"));
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT COUNT(*) FROM GENW WHERE STATUS = 'X' AND NOTE = 'old' AND ID > 2")),
        QStringLiteral("2"));

    // Without a primary key there is nothing to update by.
    editor->close();
    editor = nullptr;
    QTest::qWait(50);
    Exec(QStringLiteral("CREATE TABLE GENNOKEY (A NUMBER(3), B VARCHAR2(5))"));
    Generate(QStringLiteral("GENNOKEY"), [](TfrmDataGenerate& window) {
        QTest::mouseClick(window.grpMode()->rdoUpdate(), Qt::LeftButton, {},
                          QPoint(8, window.grpMode()->rdoUpdate()->height() / 2));
        QTest::mouseClick(Box<QToolButton>(window, "btnExec"), Qt::LeftButton);
    });
    EXPECT_EQ(messages, QStringList{"主キーのないテーブルのUPDATEは行えません。"});
}

} // namespace
