// The object comparison window opened from the main window's menu, comparing TEASHOP on two
// sample database files: one table equal, one different, a sequence on each side only, and a
// procedure whose script cannot be made (no PL/SQL writer here), which is never equal.

#include "../browser/objectwindowfixture.h"

#include "common/qzobjtype.h"
#include "common/qzsubdialogs.h"
#include "common/testprompter.h"
#include "editors/schema/schemaeditors.h"
#include "editors/table/tableeditors.h"
#include "platform/db/qzquery.h"
#include "platform/excel/excelworkbook.h"
#include "shell/qzstdctl.h"
#include "tools/fcomp.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

namespace {

// Compares two real object windows, each on its own database file, with the choices made by mouse
// and keyboard. A typical test calls PreparedWindow, presses actExec while a ScriptedPrompter
// answers the end message, and reads the list through Rows. AppOption, ScriptOption and the four
// filter flags are globals shared with the window, so SetUp fixes or saves them before anything is
// opened.
class CompareWindowTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        savedOption = AppOption;
        savedScript = ScriptOption;
        RegisterSchemaEditors();
        RegisterTableEditors();
        RegisterCompareWindow();
        AppOption.ShowDDL = false;
        // A run stores the filter boxes in these globals, so all four are switched on here to keep
        // one test's choice from reaching the next.
        Equrl = NotEqurl = Only1 = Only2 = true;
        for (int i = 0; i < 2; ++i) {
            // The colour's low byte is red: 0xA0E0FF is red FF, green E0, blue A0, which the
            // colour test at the end expects to find on screen.
            TqzObjectLogon logon = Logon(QStringLiteral("TEASHOP"));
            // The second connection has an identification colour, the first the default.
            if (i == 1)
                logon.BackgroundColor = 0xA0E0FF;
            // The arg call binds to the last literal alone, so a percent sign in the folder's path
            // is left untouched. The files become comp1.db and comp2.db.
            logon.Database =
                QStringLiteral("sample:") + folders.root() + QStringLiteral("/comp%1.db").arg(i + 1);
            windows[i] = CreateObjectWindow(logon);
            ASSERT_NE(windows[i], nullptr);
        }
        // Objects both sides share, with the same text, so the table must come out equal and the
        // procedure shows that identical sources do not hide a failed script.
        for (int i = 0; i < 2; ++i) {
            Exec(i, "CREATE TABLE CMP_SAME (ID NUMBER(5), NOTE VARCHAR2(20))");
            Exec(i, "CREATE OR REPLACE PROCEDURE CMP_P IS BEGIN NULL; END;");
        }
        // The length of NOTE, 20 against 30, is the whole difference between the two tables.
        Exec(0, "CREATE TABLE CMP_T (ID NUMBER(5), NOTE VARCHAR2(20))");
        Exec(1, "CREATE TABLE CMP_T (ID NUMBER(5), NOTE VARCHAR2(30))");
        Exec(0, "CREATE SEQUENCE CMP_ONLY1");
        Exec(1, "CREATE SEQUENCE CMP_ONLY2");
        // Shown once both connections exist; the helpers click at positions on screen and need a
        // visible window.
        ShowMainWindow();
    }
    void TearDown() override
    {
        AppOption = savedOption;
        ScriptOption = savedScript;
        UnregisterCompareWindow();
        ObjectWindowFixture::TearDown();
    }

    // The index picks the side, 0 for the first target's database and 1 for the second's, so an
    // object can be made on one side alone.
    void Exec(int window, const char* sql)
    {
        TqzQuery query;
        query.setConnection(windows[window]->Session().dbsMain);
        query.setSQL(QString::fromUtf8(sql));
        query.execSQL();
    }

    // Told apart by widget class, as object windows and editors live in the same MDI area.
    QList<TfrmComp*> CompareWindows() const
    {
        QList<TfrmComp*> found;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (auto* w = qobject_cast<TfrmComp*>(sub->widget()))
                found << w;
        return found;
    }

    // ツール → オブジェクト比較 with the first window's connection current: a new window each time.
    TfrmComp* OpenFromMenu()
    {
        // The current connection decides where both targets of the new window start.
        main->SelectConnection(windows[0]);
        // Taken before the click, so the new window can be found as the one not in this list, even
        // when other comparison windows are open.
        const QList<TfrmComp*> before = CompareWindows();
        QMenuBar* bar = main->menuBar();
        QMenu* tool = main->Menu(QStringLiteral("mnuTool"));
        EXPECT_NE(tool, nullptr);
        if (!tool)
            return nullptr;
        // Menu and entry are pressed with the mouse, and the waits keep a click from landing on a
        // menu that is not on screen yet.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(tool->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([tool] { return tool->isVisible(); }));
        QAction* entry = main->Action(QStringLiteral("actViewComp"));
        EXPECT_TRUE(entry && entry->isEnabled());
        QTest::mouseClick(tool, Qt::LeftButton, {}, tool->actionGeometry(entry).center());
        EXPECT_TRUE(QTest::qWaitFor([tool] { return !tool->isVisible(); }));
        // The offscreen platform leaves the closed menu active, where a desktop gives the
        // activation back to the main window (keys and Escape go there).
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
        for (TfrmComp* w : CompareWindows())
            if (!before.contains(w))
                return w;
        ADD_FAILURE() << "no new comparison window";
        return nullptr;
    }

    // Chooses a connection by keyboard and types a schema (in lower case: the box upper-cases).
    static void ChooseTarget(TfrmComp* w, int target, TfrmObject* window, const QString& schema)
    {
        // The connection must be chosen before the schema: moving to another connection resets the
        // schema box, which would wipe a name typed earlier.
        QComboBox* db = target == 1 ? w->cmbDBName1() : w->cmbDBName2();
        const int wanted = db->findText(window->ConnectionText());
        // Without this check a missing entry, index -1, would keep the loop below pressing Up at
        // the first entry for ever.
        ASSERT_GE(wanted, 0);
        db->setFocus();
        // One key moves one entry. When the wanted connection is already current no key is sent,
        // and the schema box must then still show "(全て)" for the check below to hold.
        while (db->currentIndex() != wanted)
            QTest::keyClick(db, db->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
        // The cast gives both branches of the conditional a common type.
        TqzComboBox* box = target == 1 ? static_cast<TqzComboBox*>(w->cmbSchema1()) : w->cmbSchema2();
        EXPECT_EQ(box->currentText(), QStringLiteral("(全て)"));
        // Everything is selected so that typing replaces "(全て)" instead of adding to it.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), schema);
    }

    // Presses the type buttons of the codes.
    static void ChooseTypes(TfrmComp* w, const QList<int>& codes)
    {
        // The buttons are toggles, so pressing one that is already down would release it. Name a
        // code once per window; the isChecked test catches a second press.
        for (int code : codes) {
            QAction* type = w->tolObject()->findChild<QAction*>(QStringLiteral("actType%1").arg(code));
            ASSERT_NE(type, nullptr) << code;
            QTest::mouseClick(w->tolObject()->widgetForAction(type), Qt::LeftButton);
            EXPECT_TRUE(type->isChecked());
        }
    }

    // Presses the tool bar button, not the action. A failed ASSERT leaves just this helper, so the
    // calling test goes on and fails at its next check.
    static void Click(TfrmComp* w, const char* action)
    {
        auto* bar = w->findChild<QToolBar*>(QStringLiteral("tolCmd"));
        QWidget* button = bar->widgetForAction(w->Action(QString::fromLatin1(action)));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The window of the two TEASHOP schemas with the types of the seeded objects chosen.
    TfrmComp* PreparedWindow()
    {
        TfrmComp* w = OpenFromMenu();
        if (!w)
            return nullptr;
        // Both schemas have the same name; the targets differ by connection, which is enough to
        // pass the check for identical places.
        ChooseTarget(w, 1, windows[0], QStringLiteral("teashop"));
        ChooseTarget(w, 2, windows[1], QStringLiteral("teashop"));
        ChooseTypes(w, {otTable, otProcedure, otSequence});
        return w;
    }

    // The result list's rows, "name|schema|type|result", in list order.
    static QStringList Rows(TfrmComp* w, bool seededOnly = true)
    {
        // By default the sample database's own objects are left out, so a test can state its rows
        // exactly. Passing false gives the full list, as the output commands write it.
        QStringList rows;
        for (int i = 0; i < w->lstComp()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = w->lstComp()->topLevelItem(i);
            if (seededOnly && !item->text(0).startsWith(QLatin1String("CMP_")))
                continue;
            rows << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join('|');
        }
        return rows;
    }

    // Compares the name column alone and returns the first match, or null, so it suits names that
    // occur once in the list.
    static QTreeWidgetItem* RowOf(TfrmComp* w, const QString& name)
    {
        for (int i = 0; i < w->lstComp()->topLevelItemCount(); ++i)
            if (w->lstComp()->topLevelItem(i)->text(0) == name)
                return w->lstComp()->topLevelItem(i);
        return nullptr;
    }

    static void ClickRow(TfrmComp* w, const QString& name)
    {
        QTreeWidgetItem* item = RowOf(w, name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        // The row is scrolled into view first because its rectangle is measured in the viewport; a
        // click on a row outside it would hit nothing.
        w->lstComp()->scrollToItem(item);
        const QRect rect = w->lstComp()->visualItemRect(item);
        QTest::mouseClick(w->lstComp()->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + 30, rect.center().y()));
        // Confirms the click reached the row, since the popup commands that follow act on the
        // selection.
        ASSERT_TRUE(item->isSelected());
    }

    void PopupEntry(TfrmComp* w, const char* action)
    {
        QMenu* menu = w->popComp();
        menu->popup(w->lstComp()->viewport()->mapToGlobal(QPoint(20, 20)));
        // Entry positions are valid for a click only once the menu is showing.
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QAction* entry = w->Action(QString::fromLatin1(action));
        ASSERT_TRUE(entry->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        QApplication::processEvents();
    }

    // Counts all MDI children, object and comparison windows included, so it is useful as a
    // difference before and after a step, not as a number of editors.
    int EditorCount() const { return int(main->MdiArea()->subWindowList().size()); }

    // Index 0 is the connection the comparison starts from, index 1 the coloured one.
    TfrmObject* windows[2] = {nullptr, nullptr};
    TqzOption savedOption;
    TScriptOption savedScript;
};

TEST_F(CompareWindowTest, FourResultsAndTheFailedScriptOnTwoDatabases)
{
    // A run switches ScriptOption to its own values, as the Escape test shows for Owner, so these
    // are set beforehand to prove at the end that they come back.
    ScriptOption.Owner = 1;
    ScriptOption.Index = true;
    ScriptOption.Insert = true;
    TfrmComp* w = PreparedWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("オブジェクト比較"));
    // There is nothing to output before the first run; the same action is checked again once rows
    // exist.
    EXPECT_FALSE(w->Action(QStringLiteral("actOutput"))->isEnabled());
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    Click(w, "actExec");

    EXPECT_EQ(Rows(w), (QStringList{"CMP_ONLY1|TEASHOP|SEQUENCE|比較先１にのみ存在",
                                    "CMP_ONLY2|TEASHOP|SEQUENCE|比較先２にのみ存在",
                                    "CMP_P|TEASHOP|PROCEDURE|比較不可", "CMP_SAME|TEASHOP|TABLE|内容一致",
                                    "CMP_T|TEASHOP|TABLE|内容不一致"}));
    // Sorted by name at the end; the seed's own objects of the chosen types are there too, and
    // every procedure is counted as a failure, never as equal.
    QStringList names;
    // Counted from the rows because the sample's own procedures fail too, so the number is not
    // simply one for CMP_P.
    int failed = 0;
    for (int i = 0; i < w->lstComp()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = w->lstComp()->topLevelItem(i);
        names << item->text(0);
        // Reads as "if it is a procedure, then it must be 比較不可"; rows of other types pass through
        // the first half.
        EXPECT_TRUE(item->text(2) != QStringLiteral("PROCEDURE") ||
                    item->text(3) == QStringLiteral("比較不可"))
            << item->text(0).toStdString();
        failed += item->text(3) == QStringLiteral("比較不可");
    }
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);
    ASSERT_EQ(prompter.texts().size(), 1);
    // Done, failed and unprocessed must add up to the row count. With 10 rows and 3 failures the
    // text would be built from 7, 3 and 0, the 0 because the run reached its end.
    EXPECT_EQ(prompter.texts().first(),
              LoopOutcomeText(QStringLiteral("オブジェクト比較を終了しました。"),
                              w->lstComp()->topLevelItemCount() - failed, failed, 0));
    EXPECT_EQ(prompter.icons().front(), TqzMessageDialog::Icon::Warning);
    EXPECT_TRUE(w->Action(QStringLiteral("actOutput"))->isEnabled());
    // The script options are back; the filters were stored.
    EXPECT_EQ(ScriptOption.Owner, 1);
    EXPECT_TRUE(ScriptOption.Index);
    EXPECT_TRUE(ScriptOption.Insert);

    // Only the differing rows.
    QTest::mouseClick(w->chkEqual(), Qt::LeftButton);
    // The boxes start on, so with the one for equal rows cleared too, these clicks leave only the
    // box for differing rows.
    QTest::mouseClick(w->chkOnly1(), Qt::LeftButton);
    QTest::mouseClick(w->chkOnly2(), Qt::LeftButton);
    Click(w, "actExec");
    // A pair that could not be compared is kept under the filter for differences, so a failure
    // does not vanish when equal rows are hidden.
    EXPECT_EQ(Rows(w), (QStringList{"CMP_P|TEASHOP|PROCEDURE|比較不可", "CMP_T|TEASHOP|TABLE|内容不一致"}));
    // The flags change with the run, not by the clicks alone being undone later: they now hold the
    // boxes as they stood when actExec was pressed.
    EXPECT_FALSE(Equrl);
    EXPECT_TRUE(NotEqurl);
    EXPECT_FALSE(Only1);
}

// The checks run in order, each with its message and the focus on its control.
TEST_F(CompareWindowTest, ChoicesAreCheckedBeforeComparing)
{
    TfrmComp* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    // A new window starts on the owner's connection with "(全て)" on both sides.
    EXPECT_EQ(w->cmbDBName1()->currentText(), windows[0]->ConnectionText());
    EXPECT_EQ(w->cmbDBName2()->currentText(), windows[0]->ConnectionText());
    EXPECT_EQ(w->cmbSchema1()->currentText(), QStringLiteral("(全て)"));
    EXPECT_EQ(w->cmbSchema2()->currentText(), QStringLiteral("(全て)"));

    // Prepare changes the window, Message is what the run must then say, and Focus is the control
    // that must be left active. The cases share one window and build on each other, so their order
    // matters.
    struct Case
    {
        std::function<void()> Prepare;
        const char* Message;
        QWidget* Focus;
    };
    const Case cases[] = {
        {[] {}, "比較先が同一の場所を示しています。", w->cmbSchema1()},
        {[&] {
             // Both targets still point at the same place here, yet the message is about the
             // filters, so that check comes before the one for identical places.
             for (QCheckBox* box : {w->chkEqual(), w->chkNotEqual(), w->chkOnly1(), w->chkOnly2()})
                 QTest::mouseClick(box, Qt::LeftButton);
         },
         "表示するオブジェクト条件を指定して下さい。", w->chkEqual()},
        {[&] {
             // One filter is back on, which gets past the previous message. A single space typed
             // over the selection must count as no schema.
             QTest::mouseClick(w->chkOnly2(), Qt::LeftButton);
             w->cmbSchema1()->lineEdit()->selectAll();
             QTest::keyClick(w->cmbSchema1()->lineEdit(), Qt::Key_Space);
         },
         "比較先１のスキーマを指定して下さい。", w->cmbSchema1()},
        {[&] {
             // Target 1 gets a valid schema again, so the run can reach the check of target 2,
             // whose box is emptied with Delete.
             w->cmbSchema1()->lineEdit()->selectAll();
             QTest::keyClicks(w->cmbSchema1()->lineEdit(), QStringLiteral("teashop"));
             w->cmbSchema2()->lineEdit()->selectAll();
             QTest::keyClick(w->cmbSchema2()->lineEdit(), Qt::Key_Delete);
         },
         "比較先２のスキーマを指定して下さい。", w->cmbSchema2()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        c.Prepare();
        // A new prompter for each case, so texts() holds that case's message and nothing from the
        // ones before.
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        Click(w, "actExec");
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.Message)});
        // An editable combo box may pass the focus to its inner line edit, so a focused child
        // counts as well.
        EXPECT_TRUE(c.Focus->hasFocus() || c.Focus->isAncestorOf(QApplication::focusWidget()));
        // A refused run must not leave rows behind.
        EXPECT_EQ(w->lstComp()->topLevelItemCount(), 0);
    }
    // Changing a target's connection puts its schema back to "(全て)".
    ChooseTarget(w, 1, windows[1], QStringLiteral("teashop"));
    // The schema box held "teashop" from the last case, so the check inside ChooseTarget is what
    // proves the reset. The window's owner has also moved to the new connection of target 1.
    EXPECT_EQ(w->OwnerForm(), static_cast<IObjectWindow*>(windows[1]));
}

// A target that lists nothing (a schema the user sees nothing of) is named in the end message:
// every object of the other side is then listed as its own.
TEST_F(CompareWindowTest, ATargetThatListsNothingIsNamed)
{
    TfrmComp* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    // Both targets use one connection and differ by schema alone, which is accepted as two places.
    ChooseTarget(w, 1, windows[0], QStringLiteral("teashop"));
    ChooseTarget(w, 2, windows[0], QStringLiteral("no_rights_here"));
    ChooseTypes(w, {otTable});
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    Click(w, "actExec");
    // Asserted first, because the loop below would pass without checking anything on an empty
    // list.
    ASSERT_GT(w->lstComp()->topLevelItemCount(), 0);
    for (int i = 0; i < w->lstComp()->topLevelItemCount(); ++i)
        EXPECT_EQ(w->lstComp()->topLevelItem(i)->text(3), QStringLiteral("比較先１にのみ存在"));
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_EQ(prompter.texts().first(),
              QStringLiteral("オブジェクト比較を終了しました。\r\n"
                             "比較先２からはオブジェクトが1件も読み込めませんでした。"));
    EXPECT_EQ(prompter.icons().front(), TqzMessageDialog::Icon::Warning);

    // Both sides listing something: the plain end message.
    ChooseTarget(w, 2, windows[1], QStringLiteral("teashop"));
    // Created while the first prompter still exists; the second run's message has to arrive in
    // this one. Only tables are chosen, so no script fails and the text carries no counts.
    ScriptedPrompter again([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    Click(w, "actExec");
    EXPECT_EQ(again.texts(), QStringList{QStringLiteral("オブジェクト比較を終了しました。")});
}

// Escape after the first row stops the run: that row stays, the message says how far it got,
// and the script options are back.
TEST_F(CompareWindowTest, EscapeStopsTheRunAndRestoresTheOptions)
{
    // Owner starts at 0 so that it differs from the 2 used during the run; the restored value
    // could not be told from a leftover otherwise.
    ScriptOption.Owner = 0;
    ScriptOption.Index = true;
    ScriptOption.Insert = false;
    TfrmComp* w = PreparedWindow();
    ASSERT_NE(w, nullptr);
    // -1 marks "no row seen yet", as 0 is a real setting of the option.
    int ownerDuringRun = -1;
    // Inserting a row calls this in the middle of the run, the one moment at which the temporary
    // script options can be read.
    QObject::connect(w->lstComp()->model(), &QAbstractItemModel::rowsInserted, w, [&] {
        // Holds for the first row only, so Escape is sent once.
        if (ownerDuringRun < 0) {
            ownerDuringRun = ScriptOption.Owner;
            // Posted, not sent: the key waits in the queue until the run next handles events,
            // after the current row is in. Qt deletes posted events itself, hence the plain new.
            QCoreApplication::postEvent(w->lstComp(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
            QCoreApplication::postEvent(w->lstComp(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, {}));
        }
    });
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    Click(w, "actExec");
    EXPECT_EQ(w->lstComp()->topLevelItemCount(), 1);
    EXPECT_EQ(ownerDuringRun, 2); // two named schemas: no owner in the scripts
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().startsWith(
        QStringLiteral("オブジェクト比較を終了しました。\r\n（完了 1 件／")))
        << prompter.texts().first().toStdString();
    // An ending of 未処理 0 件 would mean that the run had gone through all objects in spite of
    // Escape.
    EXPECT_FALSE(prompter.texts().first().endsWith(QStringLiteral("未処理 0 件）")));
    EXPECT_EQ(ScriptOption.Owner, 0);
    EXPECT_TRUE(ScriptOption.Index);
    EXPECT_FALSE(ScriptOption.Insert);
}

// 開く opens a paired row in both targets; a row of target 2 only opens nothing in target 1.
TEST_F(CompareWindowTest, RowsOpenInTheirTargets)
{
    TfrmComp* w = PreparedWindow();
    ASSERT_NE(w, nullptr);
    {
        // The block ends this prompter's life with the run, before the rows are opened.
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        Click(w, "actExec");
    }
    // No row is selected after a run, so there is nothing to open yet.
    EXPECT_FALSE(w->Action(QStringLiteral("actOpen"))->isEnabled());
    // Baseline for the counts below: unchanged after the one-sided row, two more after the paired
    // one.
    const int before = EditorCount();
    ClickRow(w, QStringLiteral("CMP_ONLY2"));
    PopupEntry(w, "actOpen1");
    EXPECT_EQ(EditorCount(), before);

    ClickRow(w, QStringLiteral("CMP_T"));
    const QTreeWidgetItem* row = RowOf(w, QStringLiteral("CMP_T"));
    const QRect rect = w->lstComp()->visualItemRect(row);
    QTest::mouseDClick(w->lstComp()->viewport(), Qt::LeftButton, {},
                       QPoint(rect.left() + 30, rect.center().y()));
    QApplication::processEvents();
    ASSERT_EQ(EditorCount(), before + 2);
    // The count alone could also come from one target opening twice. Two different owners in the
    // set show that each connection opened its own editor.
    QSet<IObjectWindow*> owners;
    for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
        if (auto* form = qobject_cast<TqzForm*>(sub->widget());
            form && !qobject_cast<TfrmComp*>(form) &&
            sub->widget()->windowTitle().contains(QLatin1String("CMP_T")))
            owners.insert(form->OwnerForm());
    EXPECT_EQ(owners, (QSet<IObjectWindow*>{windows[0], windows[1]}));
}

// The clipboard gets one line per row, tab-separated, without a header.
TEST_F(CompareWindowTest, ClipboardOutputHasOneLinePerRow)
{
    TfrmComp* w = PreparedWindow();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->chkEqual(), Qt::LeftButton);
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        Click(w, "actExec");
    }
    // With PasteDialog off the output starts without asking, and PasteCompDialog on brings the
    // closing message that is checked below.
    AppOption.PasteDialog = false;
    AppOption.PasteColumn = 0;
    AppOption.PasteCompDialog = true;
    // A known old text, so that a copy which did nothing cannot pass on what an earlier test left
    // behind.
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    w->popOutput()->popup(w->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->popOutput()->isVisible(); }));
    QTest::mouseClick(w->popOutput(), Qt::LeftButton, {},
                      w->popOutput()->actionGeometry(w->Action(QStringLiteral("actClipboard"))).center());
    EXPECT_EQ(prompter.texts(), QStringList{"クリップボードに出力しました。"});
    // Built from the full list, sample objects included, with "|" turned into a tab and CR LF
    // after each row, the last one too. The row is copied first because replace changes the string
    // in place.
    QString expected;
    for (const QString& row : Rows(w, false))
        expected += QString(row).replace(QLatin1Char('|'), QLatin1Char('\t')) + QStringLiteral("\r\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    // Guards against both sides being empty, which would satisfy the comparison above.
    EXPECT_TRUE(expected.contains(QStringLiteral("CMP_T\tTEASHOP\tTABLE\t内容不一致\r\n")));
}

// The workbook proposed as OBJECTCOMP in the Excel folder: the column captions, then a row
// per result.
TEST_F(CompareWindowTest, ExcelOutputHasCaptionsAndTheRows)
{
    TfrmComp* w = PreparedWindow();
    ASSERT_NE(w, nullptr);
    // Equal rows and those of target 1 alone are hidden, so the workbook has to follow the
    // filtered list.
    QTest::mouseClick(w->chkEqual(), Qt::LeftButton);
    QTest::mouseClick(w->chkOnly1(), Qt::LeftButton);
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        Click(w, "actExec");
    }
    AppOption.ExcelDir = folders.root() + QLatin1Char('/');
    // Given without an extension; the file is opened further down with .xlsx added, so the output
    // must have appended it.
    const QString target = folders.root() + QStringLiteral("/sub/result");
    // The folder has to exist before the workbook can be written into it.
    QDir().mkpath(folders.root() + QStringLiteral("/sub"));
    QString proposed;
    ScriptedPrompter prompter([&](QDialog& d) {
        if (auto* files = qobject_cast<QFileDialog*>(&d)) {
            // Read before selectFile replaces it, as this is the name the window proposed.
            proposed = files->selectedFiles().value(0);
            files->selectFile(target);
            return int(QDialog::Accepted);
        }
        return ScriptedPrompter::press(d, IDOK);
    });
    w->popOutput()->popup(w->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->popOutput()->isVisible(); }));
    QTest::mouseClick(w->popOutput(), Qt::LeftButton, {},
                      w->popOutput()->actionGeometry(w->Action(QStringLiteral("actExcel"))).center());
    EXPECT_EQ(prompter.texts(), QStringList{"ファイルに出力しました。"});
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("OBJECTCOMP.xlsx"));
    // The Excel folder follows the file written.
    EXPECT_EQ(AppOption.ExcelDir, folders.root() + QStringLiteral("/sub/"));

    ExcelWorkbook book = ExcelWorkbook::open(target + QStringLiteral(".xlsx"));
    const QStringList captions{"オブジェクト名", "スキーマ", "タイプ", "比較結果"};
    // Sheets count from 0 but rows and columns from 1, hence c + 1. std::get throws if a cell
    // holds something other than text.
    for (int c = 0; c < captions.size(); ++c)
        EXPECT_EQ(std::get<QString>(book.cell(0, 1, c + 1)), captions.at(c));
    const QStringList rows = Rows(w, false);
    ASSERT_FALSE(rows.isEmpty());
    // The captions take row 1, so result r stands in row r + 2: the first result in row 2, the
    // second in row 3.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(std::get<QString>(book.cell(0, r + 2, c + 1)), rows.at(r).split('|').at(c));
    EXPECT_TRUE(rows.contains(QStringLiteral("CMP_T|TEASHOP|TABLE|内容不一致")));
}

// Closing the connection of target 2 closes the window.
TEST_F(CompareWindowTest, WindowClosesWhenATargetConnectionGoes)
{
    // Both windows start with both targets on the first connection. Only the second is moved to
    // the other one, so the first must survive.
    TfrmComp* first = OpenFromMenu();
    TfrmComp* second = OpenFromMenu();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, first);
    // Turns null when the window is deleted, so the test can wait for that without touching a dead
    // pointer.
    QPointer<TfrmComp> w = second;
    ChooseTarget(w, 2, windows[1], QStringLiteral("teashop"));
    main->SubWindowOf(windows[1])->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }));
    EXPECT_EQ(CompareWindows().size(), 1);
}

// Works on the pixels of the opened list, since the colours asked about are those that end up
// painted.
TEST_F(CompareWindowTest, ConnectionEntriesLookLikeEntriesOrWearTheirOwnColour)
{
    TfrmComp* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    for (QComboBox* box : {w->cmbDBName1(), w->cmbDBName2()}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->showPopup();
        QApplication::processEvents();
        QAbstractItemView* view = box->view();
        const QImage image = view->viewport()->grab().toImage();
        // Finds a connection's entry by its text and gives its rectangle in viewport coordinates,
        // the same as those of the grabbed image.
        const auto entry = [&](int window) {
            return view->visualRect(
                view->model()->index(box->findText(windows[window]->ConnectionText()), 0));
        };
        // Without a colour of its own: the list's own text colour, never grey like a disabled entry.
        const QRect plain = entry(0);
        ASSERT_TRUE(plain.isValid());
        // The darkest pixel stands for the text, as the edges of letters blend into the
        // background. Grey text would stay above the limit of 0x50.
        int darkest = 255;
        for (int y = plain.top(); y <= plain.bottom(); ++y)
            for (int x = plain.left(); x <= plain.right(); ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        EXPECT_LT(darkest, 0x50);
        // With one: its background, and the text in the colour the rule gives it.
        const QRect coloured = entry(1);
        ASSERT_TRUE(coloured.isValid());
        // The lower right corner lies clear of the text, so it shows the bare background: 0xA0E0FF
        // from SetUp with its bytes in red, green, blue order.
        EXPECT_EQ(QColor(image.pixel(coloured.right() - 1, coloured.bottom() - 1)), QColor(0xFF, 0xE0, 0xA0));
        // Starts from a corner pixel and moves to anything darker, so it ends on the strongest
        // pixel of the text.
        QRgb ink = image.pixel(coloured.topLeft());
        for (int y = coloured.top(); y <= coloured.bottom(); ++y)
            for (int x = coloured.left(); x <= coloured.right(); ++x)
                if (qGray(image.pixel(x, y)) < qGray(ink))
                    ink = image.pixel(x, y);
        // Each channel is the background's less 0x60: FF gives 9F, E0 gives 80 and A0 gives 40.
        // The margin of 8 allows for smoothed letters that never reach the full colour.
        EXPECT_NEAR(qRed(ink), 0x9F, 8);
        EXPECT_NEAR(qGreen(ink), 0x80, 8);
        EXPECT_NEAR(qBlue(ink), 0x40, 8);
        box->hidePopup();
    }
}

} // namespace
