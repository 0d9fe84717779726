// The list dialog of the SQL history and favourites, driven through its controls.

#include "sqllogfixture.h"

#include "common/testprompter.h"

#include "editor/heditor.h"
#include "editor/helines.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"
#include "sqlexec/fsqllog.h"

#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Every test starts from the same three history entries. The helpers read and work the dialog's
// own controls, so the checks cover the wiring between controls, index and files, not just the
// functions behind them.
class SQLLogDialogTest : public SQLLogTest
{
protected:
    void SetUp() override
    {
        SQLLogTest::SetUp();
        // The process's formats, as the main window sets them from the options.
        FormatSettings.ShortDateFormat = QStringLiteral("yyyy/MM/dd");
        FormatSettings.LongTimeFormat = QStringLiteral("HH:mm:ss");
        // The index sets the row order: row 0 is SQLLOG3.SQL and row 2 is SQLLOG1.SQL. The row
        // numbers used throughout the tests depend on this.
        Write("SQLLOG.IDX", Names());
        Write("SQLLOG3.SQL", {"SELECT *", "  FROM TEA_SHOP"});
        Write("SQLLOG2.SQL", {"UPDATE TEA_CUSTOMER", "   SET POINTS = 0"});
        Write("SQLLOG1.SQL", {"SELECT COUNT(*) FROM TEA_ORDER"});
    }

    static QStringList Names() { return {"SQLLOG3.SQL", "SQLLOG2.SQL", "SQLLOG1.SQL"}; }

    static QStringList Column(TfrmSQLLog& dialog, int column)
    {
        QStringList texts;
        for (int i = 0; i < dialog.lstSQL()->topLevelItemCount(); ++i)
            texts << dialog.lstSQL()->topLevelItem(i)->text(column);
        return texts;
    }
    // Replaces the selection with the given rows; the last one given ends up as the current item.
    static void Select(TfrmSQLLog& dialog, std::initializer_list<int> rows)
    {
        dialog.lstSQL()->clearSelection();
        for (int row : rows) {
            // NoUpdate moves the current item without touching the selection. With the default
            // command, making row 2 current could drop row 0 again, and a selection such as {0, 2}
            // would shrink to its last row.
            dialog.lstSQL()->setCurrentItem(dialog.lstSQL()->topLevelItem(row), 0,
                                            QItemSelectionModel::NoUpdate);
            dialog.lstSQL()->topLevelItem(row)->setSelected(true);
        }
    }
    static QStringList Preview(TfrmSQLLog& dialog)
    {
        QStringList lines;
        for (int i = 0; i < dialog.txtSQL()->Lines()->Count(); ++i)
            lines << dialog.txtSQL()->Lines()->Get(i);
        return lines;
    }

    // Shows the dialog through ShowWindow; `operate` works it while it is "modal".
    static QString Run(const std::function<void(TfrmSQLLog&)>& operate)
    {
        // The callback's return value serves as the dialog's modal result. The prompter has to
        // outlive the ShowWindow call below, so it is a local of this function.
        ScriptedPrompter prompter([&](QDialog& dialog) {
            auto* log = qobject_cast<TfrmSQLLog*>(&dialog);
            EXPECT_NE(log, nullptr);
            // EXPECT_NE records a failure but carries on, and the ASSERT forms cannot be used in a
            // lambda that returns a value, so the null case needs its own way out.
            if (!log)
                return 0;
            log->show();
            operate(*log);
            // Whatever `operate` did, a button click or a close, has left its outcome in result()
            // by now.
            return log->result();
        });
        return TfrmSQLLog::ShowWindow(nullptr);
    }
};

} // namespace

TEST_F(SQLLogDialogTest, TheHistoryPageListsTheEntriesWithTheirText)
{
    TfrmSQLLog dialog;
    dialog.FillSQLList();
    EXPECT_EQ(dialog.lstSQL()->headerItem()->text(0), "発行日時");
    EXPECT_EQ(dialog.lstSQL()->headerItem()->text(1), "SQL文");
    // The lines of a file are joined with one space and keep their own indent: "SELECT *" and "
    // FROM TEA_SHOP" give three spaces before FROM.
    EXPECT_EQ(Column(dialog, 1),
              (QStringList{"SELECT *   FROM TEA_SHOP", "UPDATE TEA_CUSTOMER    SET POINTS = 0",
                           "SELECT COUNT(*) FROM TEA_ORDER"}));
    // The issue time is the file's last modification time, so the expected text is taken from the
    // file and not from a fixed value.
    const QString issued = QFileInfo(Path("SQLLOG2.SQL")).lastModified().toString("yyyy/MM/dd HH:mm:ss");
    EXPECT_EQ(Column(dialog, 0).at(1), issued);
    // Filling the list selects nothing, so both buttons wait for a selection.
    EXPECT_FALSE(dialog.btnSelect()->isEnabled());
    EXPECT_FALSE(dialog.btnRegist()->isEnabled());

    Select(dialog, {1});
    EXPECT_EQ(Preview(dialog), (QStringList{"UPDATE TEA_CUSTOMER", "   SET POINTS = 0"}));
    EXPECT_TRUE(dialog.btnSelect()->isEnabled());
    EXPECT_TRUE(dialog.btnRegist()->isEnabled());
    EXPECT_TRUE(dialog.txtSQL()->ReadOnly());
}

TEST_F(SQLLogDialogTest, ChoosingReturnsThePageAndTheEntry)
{
    // The result is a page letter, H for history or F for favourites, followed by the zero-based
    // row. Row 2 of the history gives "H2", and -1 stands for no choice.
    EXPECT_EQ(Run([](TfrmSQLLog& d) {
                  Select(d, {2});
                  d.btnSelect()->click();
              }),
              "H2");
    // Chosen without the button: the close box gives none.
    EXPECT_EQ(Run([](TfrmSQLLog& d) {
                  Select(d, {1});
                  d.close();
              }),
              "H-1");
    EXPECT_EQ(Run([](TfrmSQLLog& d) {
                  Select(d, {1});
                  d.btnExit()->click();
              }),
              "H-1");
    // Enter on the list chooses too.
    Write("SQLLOGF.IDX", {"SQLLOGF1.SQL 集計"});
    Write("SQLLOGF1.SQL", {"SELECT 1 FROM DUAL"});
    EXPECT_EQ(Run([](TfrmSQLLog& d) {
                  // The page comes first: it decides what the list holds, and so what row 0 refers
                  // to.
                  d.pagSQLList()->setCurrentWidget(d.tabFavoriteSQL());
                  Select(d, {0});
                  QTest::keyClick(d.lstSQL(), Qt::Key_Return);
              }),
              "F0");
}

TEST_F(SQLLogDialogTest, RegisteredEntriesAppearOnTheFavouritesPageInHistoryOrder)
{
    TfrmSQLLog dialog;
    dialog.FillSQLList();
    Select(dialog, {0, 2});
    // Has to be in place before the click, which raises the message box.
    ScriptedPrompter prompter([](QDialog& box) { return ScriptedPrompter::press(box, IDOK); });
    dialog.btnRegist()->click();
    // Two entries are registered, but only one message appears.
    EXPECT_EQ(prompter.texts(), QStringList{"お気に入りSQLに登録しました。"});

    dialog.pagSQLList()->setCurrentWidget(dialog.tabFavoriteSQL());
    // Both pages share a single list widget, which moves to whichever page is current.
    EXPECT_EQ(dialog.lstSQL()->parentWidget(), dialog.tabFavoriteSQL());
    EXPECT_EQ(dialog.lstSQL()->headerItem()->text(0), "SQL名");
    EXPECT_EQ(Column(dialog, 0), (QStringList{"お気に入りSQL", "お気に入りSQL"}));
    EXPECT_EQ(Column(dialog, 1), (QStringList{"SELECT *   FROM TEA_SHOP", "SELECT COUNT(*) FROM TEA_ORDER"}));
    Select(dialog, {0});
    EXPECT_FALSE(dialog.btnRegist()->isEnabled()) << "registering is for history entries";
}

TEST_F(SQLLogDialogTest, MovingTwoEntriesAtOnceIsRefused)
{
    TfrmSQLLog dialog;
    dialog.FillSQLList();
    Select(dialog, {0, 1});
    {
        // The inner scope ends this prompter before the second move, which is expected to go
        // through without a message.
        ScriptedPrompter prompter([](QDialog& box) { return ScriptedPrompter::press(box, IDOK); });
        dialog.btnUp()->click();
        EXPECT_EQ(prompter.texts(),
                  QStringList{"同時に複数行を移動する事は出来ません。１行だけ選択して下さい。"});
    }
    EXPECT_EQ(SQLHistoryIndex, Names());

    Select(dialog, {2});
    dialog.btnUp()->click();
    // Row 2 changes places with row 1, so 3, 2, 1 becomes 3, 1, 2. The index in memory and the one
    // on disk must agree straight after the move.
    EXPECT_EQ(SQLHistoryIndex, (QStringList{"SQLLOG3.SQL", "SQLLOG1.SQL", "SQLLOG2.SQL"}));
    EXPECT_EQ(Lines("SQLLOG.IDX"), SQLHistoryIndex);
    EXPECT_EQ(Column(dialog, 1).at(1), "SELECT COUNT(*) FROM TEA_ORDER");
    EXPECT_TRUE(dialog.lstSQL()->topLevelItem(1)->isSelected()) << "the moved entry stays selected";
}

TEST_F(SQLLogDialogTest, DeleteKeyRemovesTheSelectedEntriesButNotTheirFiles)
{
    TfrmSQLLog dialog;
    dialog.FillSQLList();
    Select(dialog, {0, 2});
    QTest::keyClick(dialog.lstSQL(), Qt::Key_Delete);
    EXPECT_EQ(Column(dialog, 1), QStringList{"UPDATE TEA_CUSTOMER    SET POINTS = 0"});
    EXPECT_EQ(Lines("SQLLOG.IDX"), QStringList{"SQLLOG2.SQL"});
    EXPECT_TRUE(Exists("SQLLOG3.SQL"));
    // Joining the lines accepts both an empty preview and one that holds a single blank line.
    EXPECT_TRUE(Preview(dialog).join("").isEmpty());
}

TEST_F(SQLLogDialogTest, AnEditedCaptionRenamesTheFavouriteTrimmed)
{
    Write("SQLLOGF.IDX", {"SQLLOGF1.SQL 集計", "SQLLOGF2.SQL 更新"});
    Write("SQLLOGF1.SQL", {"SELECT 1 FROM DUAL"});
    Write("SQLLOGF2.SQL", {"UPDATE TEA_SHOP SET NAME = NAME"});
    TfrmSQLLog dialog;
    // Switched before the fill, so that the favourites are loaded and not the history.
    dialog.pagSQLList()->setCurrentWidget(dialog.tabFavoriteSQL());
    dialog.FillSQLList();
    // Setting the text raises the list's item change signal, as finishing an edit in place does.
    // Only the caption after the file name is rewritten in the index, and the row itself also
    // takes the trimmed text.
    dialog.lstSQL()->topLevelItem(1)->setText(0, "  店舗の更新 \t");
    EXPECT_EQ(Lines("SQLLOGF.IDX"), (QStringList{"SQLLOGF1.SQL 集計", "SQLLOGF2.SQL 店舗の更新"}));
    EXPECT_EQ(Column(dialog, 0).at(1), "店舗の更新");
}

TEST_F(SQLLogDialogTest, FindLooksInCaptionsAndInTheFilesLines)
{
    TfrmSQLLog dialog;
    dialog.show();
    dialog.FillSQLList();
    // Lower case on purpose: it has to match POINTS, which stands in the second line of
    // SQLLOG2.SQL.
    dialog.txtFind()->setText("points");
    QTest::keyClick(dialog.txtFind(), Qt::Key_Return);
    EXPECT_EQ(dialog.lstSQL()->selectedItems(), QList<QTreeWidgetItem*>{dialog.lstSQL()->topLevelItem(1)});
    EXPECT_EQ(Preview(dialog), (QStringList{"UPDATE TEA_CUSTOMER", "   SET POINTS = 0"}));

    ScriptedPrompter prompter([](QDialog& box) { return ScriptedPrompter::press(box, IDOK); });
    dialog.txtFind()->setText("NO SUCH TEXT");
    dialog.btnFind()->click();
    EXPECT_EQ(prompter.texts(), QStringList{"検索対象が見つかりませんでした。"});
}

TEST_F(SQLLogDialogTest, AHistoryFileThatCannotBeReadEndsTheList)
{
    QFile::remove(Path("SQLLOG2.SQL"));
    TfrmSQLLog dialog;
    // The row read before the failure stays. The third entry is never reached, although its file
    // is still there.
    EXPECT_THROW(dialog.FillSQLList(), ETextFileError);
    EXPECT_EQ(Column(dialog, 1), QStringList{"SELECT *   FROM TEA_SHOP"});
}

TEST_F(SQLLogDialogTest, TheDialogKeepsItsSizeAndTakesTheNameColumnsWidth)
{
    // The column width is kept under its own section, apart from the dialog's size.
    GuiSettings::WriteInt("SQLLOGHIS", "INDEX1", 210);
    GuiSettings::WriteInt("SQLLOG", "Width", 700);
    GuiSettings::WriteInt("SQLLOG", "Height", 450);
    EXPECT_EQ(Run([](TfrmSQLLog& d) {
                  EXPECT_EQ(d.size(), QSize(700, 450));
                  EXPECT_EQ(d.lstSQL()->columnWidth(0), 210);
                  EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
                  d.resize(720, 480);
                  d.close();
              }),
              "H-1");
    // A default of 0 makes the check fail if closing the dialog stored nothing.
    EXPECT_EQ(GuiSettings::ReadInt("SQLLOG", "Width", 0), 720);
    EXPECT_EQ(GuiSettings::ReadInt("SQLLOG", "Height", 0), 480);
}
