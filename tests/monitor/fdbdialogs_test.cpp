// The dialogs of the database information window on the sample database: the advice dialogs
// and the SGA detail opened from the memory page, the redo log dialog's refusals, and the
// snapshot deletion list.

#include "dbwindowfixture.h"

#include "monitor/fmemadvice.h"
#include "monitor/fredolog.h"
#include "monitor/fstatlist.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

namespace {

// Helpers shared by the tests below. The dialogs are modal, so each check runs as a callback
// inside the click or call that opens the dialog. That is why a ScriptedPrompter has to exist
// before the dialog is opened.
class DbDialogTest : public DbWindowFixture
{
protected:
    TfrmDB* OpenMemoryPage()
    {
        OpenWindow(QStringLiteral("QSADMIN"));
        TfrmDB* w = OpenFromMenu();
        // ASSERT macros need a void function, so a missing window is passed on as null and the
        // calling test asserts on it.
        if (w)
            ShowPage(w, QStringLiteral("メモリ"));
        return w;
    }
    // Clicks the detail button and hands the dialog that opens to check.
    template <class T> void Detail(TfrmDB* w, const char* button, const std::function<void(T&)>& check)
    {
        // Counts the dialogs of type T handled during the click. It stays 0 if nothing opens or
        // another type does, and reaches 2 if a second one follows.
        int seen = 0;
        ScriptedPrompter prompter([&](QDialog& d) {
            auto* dialog = qobject_cast<T*>(&d);
            EXPECT_NE(dialog, nullptr) << d.windowTitle().toStdString();
            if (dialog) {
                ++seen;
                check(*dialog);
            }
            return int(QDialog::Accepted);
        });
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(button));
        // A failed ASSERT leaves this helper but not the test, so later Detail calls still run.
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(seen, 1) << button;
    }
    static QStringList Column(TqzStringGrid* grid, int col)
    {
        QStringList cells;
        // Row 0 holds the headings, so list index i stands for grid row i + 1.
        for (int row = 1; row < grid->RowCount(); ++row)
            cells << grid->Cells(col, row).trimmed();
        return cells;
    }
};

} // namespace

TEST_F(DbDialogTest, TheAdviceDialogsMarkTheCurrentSize)
{
    TfrmDB* w = OpenMemoryPage();
    ASSERT_NE(w, nullptr);
    Detail<TfrmSharedAdvice>(w, "btnSharedPoolSize", [](TfrmSharedAdvice& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("詳細情報 - 共有プールサイズ"));
        TqzStringGrid* hits = d.grdHits();
        EXPECT_EQ(hits->RowCount(), 9);
        // A namespace without pins has no hit rate.
        const int pipe = static_cast<int>(Column(hits, 0).indexOf(QStringLiteral("PIPE"))) + 1;
        // indexOf gives -1 for a missing name, which becomes 0, the heading row. Stopping here
        // keeps the next checks from reading headings.
        ASSERT_GT(pipe, 0);
        EXPECT_EQ(hits->Cells(1, pipe).trimmed(), QStringLiteral("0"));
        // Qt treats a null QString as equal to an empty one, so this asks for a blank cell rather
        // than a "0".
        EXPECT_EQ(hits->Cells(3, pipe).trimmed(), QString());
        EXPECT_EQ(d.grdData()->RowCount(), 12);
        // MarkedRows counts rows as Cells does: the marked row 6 is the one whose factor reads
        // 1.0000.
        EXPECT_EQ(d.MarkedRows(), QList<int>{6});
        EXPECT_EQ(d.grdData()->Cells(1, 6).trimmed(), QStringLiteral("1.0000"));
    });
    Detail<TfrmCacheAdvice>(w, "btnBufferCacheSize", [](TfrmCacheAdvice& d) {
        EXPECT_TRUE(d.chkCacheAdvice()->isChecked());
        // Ticked but disabled: the dialog shows the state and does not let the user change it
        // here.
        EXPECT_FALSE(d.chkCacheAdvice()->isEnabled());
        EXPECT_EQ(d.grdData()->RowCount(), 12);
        EXPECT_EQ(d.MarkedRows(), QList<int>{6});
        EXPECT_TRUE(
            d.findChild<QLabel*>(QStringLiteral("pnlHitRate2"))->text().endsWith(QStringLiteral(" %")));
    });
    // The PGA target is 512 MB: the row of 512 MB is marked.
    Detail<TfrmPGAAdvice>(w, "btnPGAAggregateTarget", [](TfrmPGAAdvice& d) {
        EXPECT_EQ(d.grdData()->RowCount(), 12);
        ASSERT_EQ(d.MarkedRows(), QList<int>{6});
        EXPECT_EQ(d.grdData()->Cells(0, 6).trimmed(), QStringLiteral("512"));
    });
    Detail<TfrmPerformHint>(w, "btnSGASize", [](TfrmPerformHint& d) {
        QTreeWidget* tree = d.lstValues();
        // Must hold before the items are used, since topLevelItem returns null for an index out of
        // range.
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("V$SGA値"));
        EXPECT_EQ(tree->topLevelItem(0)->childCount(), 4);
        EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(1), QStringLiteral("8898880"));
        EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("V$SGASTAT値"));
        EXPECT_EQ(tree->topLevelItem(1)->childCount(), 5);
        EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
    });
}

TEST_F(DbDialogTest, TheRedoLogDialogRefusesBlankFieldsAndKeepsItsValuesOnFailure)
{
    TfrmObject* object = OpenWindow(QStringLiteral("QSADMIN"));
    QStringList warnings;
    // Starts as true so that the check at the end also fails if the dialog never opens.
    bool accepted = true;
    ScriptedPrompter prompter([&](QDialog& d) {
        // The callback is re-entered: each OK click on the redo log dialog raises a message box,
        // which arrives here while the outer call is still waiting in mouseClick.
        if (auto* box = qobject_cast<TqzMessageDialog*>(&d)) {
            warnings << box->text();
            return ScriptedPrompter::press(d, IDOK);
        }
        auto* dialog = qobject_cast<TfrmRedoLog*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return 0;
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("btnOk"));
        QTest::mouseClick(ok, Qt::LeftButton);
        // With the name filled in, the second click gets past the name check and stops at the
        // blank size.
        dialog->txtFileName()->setText(QStringLiteral("/u01/oradata/QSDEMO/redo01a.log"));
        QTest::mouseClick(ok, Qt::LeftButton);
        // An existing file: the statement fails and the dialog keeps its values.
        dialog->txtSize()->setText(QStringLiteral("10"));
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(dialog->txtFileName()->text(), QStringLiteral("/u01/oradata/QSDEMO/redo01a.log"));
        accepted = dialog->result() == QDialog::Accepted;
        return dialog->result();
    });
    EXPECT_FALSE(TfrmRedoLog::ShowWindow(object));
    EXPECT_FALSE(accepted);
    // One warning for each OK click, in click order. The size must be right before the entries are
    // indexed.
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_EQ(warnings[0], QStringLiteral("ファイル名を指定して下さい。"));
    EXPECT_EQ(warnings[1], QStringLiteral("ファイルサイズを指定して下さい。"));
    // The text comes from the database, so just the prefix of an Oracle error is compared.
    EXPECT_TRUE(warnings[2].startsWith(QStringLiteral("ORA-"))) << warnings[2].toStdString();
}

TEST_F(DbDialogTest, TheSnapshotListMarksOnlyOnDelete)
{
    const QStringList names = {QStringLiteral("SYSQSDEMO202612160930.log"),
                               QStringLiteral("SYSQSDEMO20261216093001.log"),
                               QStringLiteral("SYSQSDEMO202612161015.log")};
    // Skips the nine characters of "SYSQSDEMO" and takes twelve digits: 202612160930 becomes
    // "26/12/16 09:30". The second name has two more digits, 01, which are cut off, so it gives
    // the same text as the first.
    const auto toDate = [](const QString& name) {
        const QString t = name.mid(9, 12);
        return t.mid(2, 2) + "/" + t.mid(4, 2) + "/" + t.mid(6, 2) + " " + t.mid(8, 2) + ":" + t.mid(10, 2);
    };
    struct Case
    {
        const char* What;
        const char* Button;
        bool Result;
        // Expected flags, one per name in the order given, or none when the list is closed without
        // deleting.
        std::vector<bool> Marks;
    };
    const std::vector<Case> cases = {
        {"delete", "btnDelete", true, {false, true, true}},
        {"close", "btnExit", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        QStringList lines;
        ScriptedPrompter prompter([&](QDialog& d) {
            auto* list = d.findChild<QListWidget*>(QStringLiteral("lstLog"));
            for (int i = 0; i < list->count(); ++i)
                lines << list->item(i)->text();
            // Both cases tick the same two rows, so the close case shows that ticks alone return
            // no marks. Row 0 is left alone and must come back as false.
            list->item(1)->setCheckState(Qt::Checked);
            list->item(2)->setCheckState(Qt::Checked);
            d.findChild<QPushButton*>(QString::fromLatin1(c.Button))->click();
            return d.result();
        });
        // New for each case, so marks from the delete case cannot carry over into the close case.
        std::vector<bool> marks;
        EXPECT_EQ(TfrmStatList::ShowWindow(main.get(), names, toDate, marks), c.Result);
        EXPECT_EQ(marks, c.Marks);
        // Two snapshots of one minute show the same time stamp, in the given order.
        EXPECT_EQ(lines, QStringList({"26/12/16 09:30", "26/12/16 09:30", "26/12/16 10:15"}));
    }
    ScriptedPrompter empty([](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("btnDelete"))->click();
        return d.result();
    });
    std::vector<bool> marks;
    // Delete on an empty list still returns true, so a caller cannot take true to mean that
    // something was marked.
    EXPECT_TRUE(TfrmStatList::ShowWindow(main.get(), {}, toDate, marks));
    EXPECT_TRUE(marks.empty());
}
