// Object windows in the main window as a user meets them: the window in front decides which
// connection the main window's commands act on, the object list answers the main window's
// edit keys, and windows and columns are placed to be usable.

#include "objectwindowfixture.h"

#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/qzmessages.h"
#include "shell/qzstdctl.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

namespace {

class FrontWindowTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        ShowMainWindow();
    }

    QMdiArea* Mdi() const { return main->MdiArea(); }

    // Clicks the title bar of a window, as a user brings it to the front.
    void ClickTitle(TfrmObject* w) const
    {
        QMdiSubWindow* sub = main->SubWindowOf(w);
        QTest::mouseClick(sub, Qt::LeftButton, {}, QPoint(sub->width() / 2, 4));
    }

    QString CommitText(TfrmObject* w) const
    {
        return "現行データベース [ " + w->UserName() + " @ " + identifier +
               " ] のトランザクションを COMMIT しました。";
    }
};

} // namespace

TEST_F(FrontWindowTest, CommitReachesTheConnectionInFront)
{
    TfrmObject* teashop = OpenWindow("TEASHOP");
    TfrmObject* admin = OpenWindow("QSADMIN");
    Select(teashop, {"TEASHOP", "TABLE"});
    Select(admin, {"QSADMIN"});
    main->Action("actWindowTileV")->trigger();
    // A third session sees only committed rows.
    auto observer = Open("TEASHOP");
    const auto committed = [&](int id) {
        TqzQuery* q = observer->OpenSQL(
            QStringLiteral("SELECT COUNT(*) FROM TEASHOP.TEA_CATEGORY WHERE CATEGORY_ID = %1").arg(id));
        const int count = q->fields(0).asInteger();
        q->close();
        return count == 1;
    };

    teashop->ExecuteSQL("INSERT INTO TEASHOP.TEA_CATEGORY (CATEGORY_ID, NAME) VALUES (901, 'FRONT')");
    EXPECT_FALSE(committed(901));

    // QSADMIN's task button puts its window in front: the commit is QSADMIN's.
    admin->TaskButton()->click();
    EXPECT_EQ(Mdi()->activeSubWindow(), main->SubWindowOf(admin));
    EXPECT_EQ(main->CurrentForm(), admin);
    EXPECT_EQ(main->cmbDBName()->currentText(), "QSADMIN @ " + identifier);
    main->Action("actDBCommit")->trigger();
    EXPECT_FALSE(committed(901)) << "TEASHOP's insert is still pending";
    EXPECT_EQ(main->MessageText(), CommitText(admin));

    // A click into the TEASHOP window: its commit makes the row visible.
    ClickTitle(teashop);
    EXPECT_EQ(Mdi()->activeSubWindow(), main->SubWindowOf(teashop));
    EXPECT_EQ(main->CurrentForm(), teashop);
    main->Action("actDBCommit")->trigger();
    EXPECT_TRUE(committed(901));
    EXPECT_EQ(main->MessageText(), CommitText(teashop));

    // The other way round: QSADMIN's pending insert, rolled back only when its window is in
    // front.
    admin->ExecuteSQL("INSERT INTO TEASHOP.TEA_CATEGORY (CATEGORY_ID, NAME) VALUES (902, 'BACK')");
    main->Action("actDBRollback")->trigger();
    Mdi()->activateNextSubWindow();
    EXPECT_EQ(Mdi()->activeSubWindow(), main->SubWindowOf(admin));
    main->Action("actDBCommit")->trigger();
    EXPECT_TRUE(committed(902)) << "TEASHOP's rollback left QSADMIN's insert alone";

    // Logoff acts on the window in front too.
    ClickTitle(teashop);
    main->Action("actDBLogoff")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(ObjectWindowCount(), 1);
    EXPECT_EQ(main->CurrentForm(), admin);
    EXPECT_EQ(Mdi()->activeSubWindow(), main->SubWindowOf(admin));
}

TEST_F(FrontWindowTest, StatusLineFollowsTheWindowInFront)
{
    TfrmObject* teashop = OpenWindow("TEASHOP");
    Select(teashop, {"TEASHOP", "TABLE"});
    TfrmObject* admin = OpenWindow("QSADMIN");
    Select(admin, {"QSADMIN", "SEQUENCE"});
    const QString adminCount = main->MessageText();
    EXPECT_TRUE(adminCount.endsWith("個のオブジェクトがあります。")) << adminCount.toStdString();

    teashop->TaskButton()->click();
    EXPECT_EQ(main->MessageText(), "17個のオブジェクトがあります。");
    admin->TaskButton()->click();
    EXPECT_EQ(main->MessageText(), adminCount);

    // A failed logon does not leave its "connecting" text behind.
    TqzObjectLogon wrong = Logon("TEAREAD");
    wrong.Password = "nope";
    EXPECT_THROW(CreateObjectWindow(wrong), EDatabaseError);
    EXPECT_EQ(main->MessageText(), adminCount);
    main->SubWindowOf(teashop)->close();
    main->SubWindowOf(admin)->close();
    QCoreApplication::processEvents();
    EXPECT_THROW(CreateObjectWindow(wrong), EDatabaseError);
    EXPECT_EQ(main->MessageText(), "") << "no connection left to count";
}

TEST_F(FrontWindowTest, NewObjectButtonsFollowTheInstalledEditors)
{
    TfrmObject* w = OpenWindow("TEASHOP");
    QAction* newTable = main->Action("btnNewTable");
    QAction* newView = main->Action("btnNewView");
    EXPECT_FALSE(newTable->isEnabled()) << "no table editor installed";
    EXPECT_FALSE(newView->isEnabled());

    QStringList opened;
    TqzObjectEditor tables;
    tables.Open = [&](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        opened << owner.UserName() + "." + request.Schema + "." + request.ObjectName;
        return nullptr;
    };
    TqzObjectEditors::Register(45, tables);
    EXPECT_TRUE(newTable->isEnabled());
    EXPECT_FALSE(newView->isEnabled());
    newTable->trigger();
    newView->trigger();
    EXPECT_EQ(opened, QStringList{"TEASHOP.TEASHOP."});
    TqzObjectEditors::Unregister(45);
    EXPECT_FALSE(newTable->isEnabled());
    Q_UNUSED(w);
}

TEST_F(FrontWindowTest, ObjectListTakesTheMainWindowsEditKeys)
{
    TfrmObject* w = OpenWindow("TEASHOP");
    Select(w, {"TEASHOP", "TABLE"});
    TqzListView* list = w->lstObject();
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());

    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list->selectedItems().size(), 17);
    EXPECT_EQ(main->MessageText(), "17個中 17個のオブジェクトを選択中。");

    QApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), Column(w, 0).join("\r\n"));

    list->clearSelection();
    list->topLevelItem(3)->setSelected(true);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), list->topLevelItem(3)->text(0));

    // In the find box the same keys work on its text.
    QLineEdit* find = w->cmbFind()->lineEdit();
    find->setText("TEA_ORDER");
    find->setFocus();
    QTRY_VERIFY(find->hasFocus());
    QTest::keyClick(find, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(find, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "TEA_ORDER");
    EXPECT_EQ(list->selectedItems().size(), 1) << "the list kept its selection";
}

TEST_F(FrontWindowTest, NameColumnFitsTheLongestNameUpToACap)
{
    TfrmObject* w = OpenWindow("TEASHOP");
    Select(w, {"TEASHOP", "TABLE"});
    EXPECT_EQ(w->lstObject()->columnWidth(0), 200) << "short names keep the default width";

    const QString longName = "TEA_" + QString(24, 'W');
    w->ExecuteSQL("CREATE TABLE " + longName + " (ID NUMBER)");
    Select(w, {"TEASHOP", "TABLE"});
    const int needed = QFontMetrics(w->lstObject()->font()).horizontalAdvance(longName);
    EXPECT_GT(needed, 200);
    EXPECT_GE(w->lstObject()->columnWidth(0), needed) << "the long name is not cut";

    const QString hugeName = "TEA_" + QString(120, 'W');
    w->ExecuteSQL("CREATE TABLE " + hugeName + " (ID NUMBER)");
    Select(w, {"TEASHOP", "TABLE"});
    const int huge = QFontMetrics(w->lstObject()->font()).horizontalAdvance(hugeName);
    EXPECT_LT(w->lstObject()->columnWidth(0), huge) << "capped";
    EXPECT_GE(w->lstObject()->columnWidth(0), needed);
}

TEST_F(FrontWindowTest, NewObjectWindowOpensInsideTheWorkspace)
{
    // A size kept from a larger main window.
    TqzRegistry reg;
    ASSERT_TRUE(reg.OpenKey(LayoutKey(), true));
    reg.WriteInteger("Width", 3000);
    reg.WriteInteger("Height", 2000);
    reg.CloseKey();
    const QRect area = Mdi()->viewport()->rect();
    for (const char* user : {"TEASHOP", "QSADMIN", "TEAREAD"}) {
        TfrmObject* w = OpenWindow(user);
        QMdiSubWindow* sub = main->SubWindowOf(w);
        EXPECT_TRUE(area.contains(sub->geometry()))
            << user << ": " << sub->x() << "," << sub->y() << " " << sub->width() << "x" << sub->height();
    }
}
