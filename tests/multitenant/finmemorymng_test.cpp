// The In-Memory information window on the sample database, opened from the main window's
// menu: the access check, the usage and parameter lists in the chosen unit, the object pages
// with the search and the PDB column, the parameter change, the cancellation and the output.

#include "../admin/adminfixture.h"

#include "browser/fobject.h"
#include "common/qzsubdialogs.h"
#include "multitenant/finmemorymng.h"
#include "multitenant/multitenantwindows.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/excel/excelworkbook.h"
#include "shell/qzstdctl.h"

#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

class InMemoryWindowTest : public AdminWindowFixture
{
protected:
    void SetUp() override
    {
        AdminWindowFixture::SetUp();
        RegisterMultitenantWindows();
        Execute(QStringLiteral("TEASHOP"),
                {"CREATE TABLE IM_T (A NUMBER, B VARCHAR2(10)) INMEMORY PRIORITY HIGH",
                 "CREATE TABLE IM_U (A NUMBER) INMEMORY", "CREATE TABLE IM_NOT (A NUMBER)"});
    }
    void SetContainer(const char* mode)
    {
        sample::Knobs knobs = database->knobs();
        knobs.container = QString::fromLatin1(mode);
        database->setKnobs(knobs);
    }
    TfrmInMemoryMng* OpenInMemory() { return OpenFromMenu<TfrmInMemoryMng>("actAdminInMemory"); }
    static QStringList Column(const QTreeWidget* list, int column)
    {
        QStringList values;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            values << list->topLevelItem(i)->text(column);
        return values;
    }
    static void ChooseUnit(TfrmInMemoryMng* w, const QString& unit)
    {
        QComboBox* box = w->cmbSize();
        box->setCurrentText(unit);
        emit box->activated(box->currentIndex());
    }
    static int Yes(QDialog& d)
    {
        auto& box = static_cast<TqzMessageDialog&>(d);
        return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
    }
};

TEST_F(InMemoryWindowTest, AUserWhoMayNotReadTheStoreGetsAWarningAndNoWindow)
{
    OpenWindow(QStringLiteral("TEASHOP"));
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    ClickAdminMenu("actAdminInMemory");
    EXPECT_EQ(prompter.texts(), QStringList{"権限が不足している為、情報を表示する事が出来ません。"});
    EXPECT_TRUE(Windows<TfrmInMemoryMng>().isEmpty());
}

TEST_F(InMemoryWindowTest, UsageAndParametersInTheChosenUnit)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmInMemoryMng* w = OpenInMemory();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("インメモリ情報 - QSADMIN @ ") + identifier);
    EXPECT_EQ(w->cmbSize()->currentText(), "KB");
    EXPECT_EQ(Column(w->lstDbInfo(), 0), (QStringList{"1MB POOL", "64KB POOL", "TOTAL SIZE"}));
    QTreeWidgetItem* total = Item(w->lstDbInfo(), "TOTAL SIZE");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->foreground(0).color(), QColor(0, 0, 255));
    EXPECT_FALSE(total->icon(0).isNull());
    // 213909504 + 50331648 bytes allocated.
    EXPECT_EQ(total->text(1), "258,048.00");
    const QStringList rows =
        Rows(QStringLiteral("QSADMIN"), "SELECT SUM(ALLOC_BYTES), SUM(USED_BYTES) FROM V$INMEMORY_AREA");
    const QStringList sums = rows.value(0).split('|');
    const qint64 alloc = sums.value(0).toLongLong();
    const qint64 used = sums.value(1).toLongLong();
    EXPECT_EQ(total->text(4), QString::number(used * 100.0 / alloc, 'f', 2) + " %");
    ChooseUnit(w, "B");
    total = Item(w->lstDbInfo(), "TOTAL SIZE");
    EXPECT_EQ(total->text(1), "264,241,152");
    EXPECT_EQ(total->text(2), QLocale(QLocale::English).toString(used));

    QTreeWidgetItem* size = Item(w->lstImParam(), "inmemory_size", 1);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->text(0).size(), 5);
    EXPECT_FALSE(Column(w->lstImParam(), 3).contains("IMMEDIATE"));
}

TEST_F(InMemoryWindowTest, ObjectPagesListTheStoreWithSearchAndNoPdbColumnOutsideARoot)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmInMemoryMng* w = OpenInMemory();
    ASSERT_NE(w, nullptr);
    w->pagInMemoryMng()->setCurrentIndex(TfrmInMemoryMng::pgImSegment);
    TqzListView* segments = w->ObjectList(TfrmInMemoryMng::pgImSegment);
    EXPECT_TRUE(Column(segments, 0).contains("IM_T"));
    EXPECT_TRUE(Column(segments, 0).contains("IM_U"));
    EXPECT_FALSE(Column(segments, 0).contains("IM_NOT"));
    EXPECT_EQ(segments->columnCount(), 8);
    QTest::keyClicks(w->txtFind(), "im_t");
    QTest::keyClick(w->txtFind(), Qt::Key_Return);
    EXPECT_EQ(w->txtFind()->text(), "IM_T");
    EXPECT_EQ(Column(segments, 0), QStringList{"IM_T"});
    // "_" is a wildcard: IM_T does not find IM_U, but IM_ finds both.
    w->txtFind()->clear();
    QTest::keyClicks(w->txtFind(), "IM_");
    QTest::keyClick(w->txtFind(), Qt::Key_Return);
    EXPECT_TRUE(Column(segments, 0).contains("IM_U"));

    w->pagInMemoryMng()->setCurrentIndex(TfrmInMemoryMng::pgImObjects);
    TqzListView* settings = w->ObjectList(TfrmInMemoryMng::pgImObjects);
    QTreeWidgetItem* row = Item(settings, "IM_T");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(2), "TEASHOP");
    EXPECT_EQ(row->text(3), "TABLE");
    EXPECT_EQ(row->text(4), "HIGH");
    EXPECT_EQ(settings->columnCount(), 8);
}

TEST_F(InMemoryWindowTest, OnAContainerRootTheObjectListsEndWithThePdbAndChangeNothing)
{
    SetContainer("root");
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmInMemoryMng* w = OpenInMemory();
    ASSERT_NE(w, nullptr);
    w->pagInMemoryMng()->setCurrentIndex(TfrmInMemoryMng::pgObjComp);
    TqzListView* comp = w->ObjectList(TfrmInMemoryMng::pgObjComp);
    ASSERT_EQ(comp->columnCount(), 10);
    EXPECT_EQ(comp->headerItem()->text(9), "PDB名");
    w->pagInMemoryMng()->setCurrentIndex(TfrmInMemoryMng::pgImObjects);
    TqzListView* settings = w->ObjectList(TfrmInMemoryMng::pgImObjects);
    EXPECT_EQ(settings->columnCount(), 9);
    ASSERT_GT(settings->topLevelItemCount(), 0);
    Select(settings, {settings->topLevelItem(0)});
    EXPECT_FALSE(w->Action("actImCancellation")->isEnabled());
    EXPECT_FALSE(w->Action("actOpenObjects")->isEnabled());
}

TEST_F(InMemoryWindowTest, CancellationTakesTheSelectedTablesOutOfTheStore)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmInMemoryMng* w = OpenInMemory();
    ASSERT_NE(w, nullptr);
    w->pagInMemoryMng()->setCurrentIndex(TfrmInMemoryMng::pgImObjects);
    TqzListView* settings = w->ObjectList(TfrmInMemoryMng::pgImObjects);
    Select(settings, {Item(settings, "IM_T"), Item(settings, "IM_U")});
    ASSERT_TRUE(w->Action("actImCancellation")->isEnabled());
    ScriptedPrompter prompter(&Yes);
    w->Action("actImCancellation")->trigger();
    EXPECT_EQ(prompter.texts(),
              (QStringList{"IM列ストアの設定を解除しますか？", "IM列ストアの設定を解除しました。"}));
    EXPECT_EQ(Rows("TEASHOP", "SELECT TABLE_NAME, INMEMORY FROM USER_TABLES WHERE TABLE_NAME LIKE 'IM%' "
                              "ORDER BY 1"),
              (QStringList{"IM_NOT|DISABLED", "IM_T|DISABLED", "IM_U|DISABLED"}));
    EXPECT_EQ(Item(settings, "IM_T"), nullptr);
}

TEST_F(InMemoryWindowTest, AFailingRowIsCountedAndTheOthersRunWhenErrorsAreIgnored)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmInMemoryMng* w = OpenInMemory();
    ASSERT_NE(w, nullptr);
    w->pagInMemoryMng()->setCurrentIndex(TfrmInMemoryMng::pgImObjects);
    TqzListView* settings = w->ObjectList(TfrmInMemoryMng::pgImObjects);
    // The first table goes behind the window's back: its statement fails.
    Execute(QStringLiteral("TEASHOP"), {"DROP TABLE IM_T PURGE"});
    Select(settings, {Item(settings, "IM_T"), Item(settings, "IM_U")});
    AppOption.DelErr = true;
    ScriptedPrompter prompter(&Yes);
    w->Action("actImCancellation")->trigger();
    ASSERT_EQ(prompter.texts().size(), 2);
    EXPECT_EQ(prompter.texts().at(1),
              "IM列ストアの設定を解除しました。\r\n（完了 1 件／失敗 1 件／未処理 0 件）");
    EXPECT_EQ(Rows("TEASHOP", "SELECT INMEMORY FROM USER_TABLES WHERE TABLE_NAME = 'IM_U'"),
              QStringList{"DISABLED"});
}

TEST_F(InMemoryWindowTest, ChangingInmemorySizeGoesToTheParameterFileAfterTheRestartNotice)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmInMemoryMng* w = OpenInMemory();
    ASSERT_NE(w, nullptr);
    QTreeWidgetItem* size = Item(w->lstImParam(), "inmemory_size", 1);
    ASSERT_NE(size, nullptr);
    ScriptedPrompter prompter([](QDialog& d) {
        if (auto* edit = d.findChild<QLineEdit*>()) {
            EXPECT_TRUE(d.findChild<QLabel*>() != nullptr);
            edit->setText(QStringLiteral("1G"));
            d.accept();
            return int(QDialog::Accepted);
        }
        return ScriptedPrompter::press(d, IDOK);
    });
    w->lstImParam()->scrollToItem(size);
    const QRect rect = w->lstImParam()->visualItemRect(size);
    QTest::mouseClick(w->lstImParam()->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() + 30, rect.center().y()));
    QTest::mouseDClick(w->lstImParam()->viewport(), Qt::LeftButton, {},
                       QPoint(rect.left() + 30, rect.center().y()));
    EXPECT_EQ(prompter.texts(), QStringList{"再起動後に設定が反映されます。"});
    EXPECT_EQ(Rows("QSADMIN", "SELECT VALUE FROM V$SPPARAMETER WHERE NAME = 'inmemory_size'"),
              QStringList{"1G"});
    // The list shows the parameter file's value of inmemory_size.
    EXPECT_EQ(Item(w->lstImParam(), "inmemory_size", 1)->text(2), "1G");
    // The instance keeps its store until it restarts.
    EXPECT_EQ(Item(w->lstDbInfo(), "TOTAL SIZE")->text(1), "258,048.00");
}

TEST_F(InMemoryWindowTest, OutputWritesTheParameterListToAWorkbookAndTheClipboard)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmInMemoryMng* w = OpenInMemory();
    ASSERT_NE(w, nullptr);
    AppOption.ExcelDir = folders.documentsDir() + "/";
    const QString stem = "IM_PRM_" + QDate::currentDate().toString("yyyyMMdd");
    QStringList proposed;
    ScriptedPrompter prompter([&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            proposed << QFileInfo(files->selectedFiles().value(0)).fileName();
            files->selectFile(folders.documentsDir() + "/" + proposed.last());
            return int(QDialog::Accepted);
        }
        return ScriptedPrompter::press(dialog, IDOK);
    });
    w->Action("actOutputExcel")->trigger();
    w->Action("actOutputExcel")->trigger();
    EXPECT_EQ(proposed, (QStringList{stem + ".xlsx", stem + "01.xlsx"}));
    ExcelWorkbook book = ExcelWorkbook::open(folders.documentsDir() + "/" + stem + ".xlsx");
    EXPECT_EQ(std::get<QString>(book.cell(0, 1, 1)), "No.");
    EXPECT_EQ(std::get<QString>(book.cell(0, 1, 5)), "説明文");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(book.cell(0, 1, 6)));
    EXPECT_EQ(std::get<QString>(book.cell(0, 2, 1)), w->lstImParam()->topLevelItem(0)->text(0));

    AppOption.PasteDialog = false;
    AppOption.PasteCompDialog = true;
    AppOption.PasteTitle = tmColumnName;
    AppOption.PasteColumn = 1;
    w->Action("actOutputClipboard")->trigger();
    const QStringList lines = QGuiApplication::clipboard()->text().split("\r\n");
    EXPECT_EQ(lines.value(0), "No.,パラメータ名,値,変更,説明文");
    EXPECT_EQ(lines.size(), w->lstImParam()->topLevelItemCount() + 2);
    EXPECT_EQ(prompter.texts().last(), "クリップボードに出力しました。");
}

} // namespace

namespace {

TEST_F(InMemoryWindowTest, OnAPdbTheMenuLeavesTheRootsParametersAloneAndShowsNoPdbColumn)
{
    SetContainer("pdb");
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmInMemoryMng* w = OpenInMemory();
    ASSERT_NE(w, nullptr);
    QTreeWidgetItem* size = Item(w->lstImParam(), "inmemory_size", 1);
    ASSERT_NE(size, nullptr);
    Select(w->lstImParam(), {size});
    EXPECT_FALSE(w->Action("actChangeParams")->isEnabled());
    w->pagInMemoryMng()->setCurrentIndex(TfrmInMemoryMng::pgImObjects);
    EXPECT_EQ(w->ObjectList(TfrmInMemoryMng::pgImObjects)->columnCount(), 8);
}

} // namespace
