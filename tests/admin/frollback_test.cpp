// The ROLLBACK SEGMENT editor on the sample database as QSADMIN with manual undo: a new online
// segment, storage altered in place, the optimal size set and cleared, a tablespace change that
// drops and creates the segment again, a failed create, delete of an online segment (and one
// whose drop fails, brought back online), and the window that only shows under automatic undo.

#include "accounteditorfixture.h"

#include "admin/frollback.h"
#include "common/qzsub.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <QMenu>

namespace {

class RollbackEditorTest : public AccountEditorFixture
{
protected:
    void SetUp() override
    {
        AccountEditorFixture::SetUp();
        SetUndo(QStringLiteral("MANUAL"));
        w = OpenWindow(QStringLiteral("QSADMIN"));
        ASSERT_NE(w, nullptr);
        WorkExecutionWindow(true);
    }
    void SetUndo(const QString& mode)
    {
        sample::Knobs knobs = database->knobs();
        knobs.undoManagement = mode;
        database->setKnobs(knobs);
    }
    TfrmRBS* OpenRBS(const QString& name)
    {
        return qobject_cast<TfrmRBS*>(w->OpenObject(otRollbackSegment, QString(), name, omDefine));
    }
    QString Segment(const QString& name)
    {
        const QStringList rows = Rows(
            "QSADMIN", "SELECT R.OWNER, R.TABLESPACE_NAME, R.INITIAL_EXTENT, R.NEXT_EXTENT, R.MIN_EXTENTS, "
                       "R.STATUS, NVL(V.OPTSIZE, 0) FROM DBA_ROLLBACK_SEGS R, V$ROLLSTAT V WHERE "
                       "R.SEGMENT_NAME = " +
                           QuoteLiteral(name) + " AND R.SEGMENT_ID = V.USN(+)");
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.first();
    }
    static void Click(QAbstractButton* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    static void Unit(QComboBox* box, const QString& unit)
    {
        box->setFocus();
        box->setCurrentIndex(box->findText(unit));
    }
    static ScriptedPrompter::Answer Yes()
    {
        return [](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        };
    }

    TfrmObject* w = nullptr;
};

TEST(RollbackUnit, TheUnitBoxGivesTheLetterAfterTheSize)
{
    QComboBox box;
    box.addItems({"TB", "GB", "MB", "KB", "B"});
    const char* letters[] = {"T", "G", "M", "K", ""};
    for (int i = 0; i < 5; ++i) {
        box.setCurrentIndex(i);
        EXPECT_EQ(SizeUnitLetter(&box), letters[i]) << i;
    }
    box.setCurrentIndex(-1);
    EXPECT_EQ(SizeUnitLetter(&box), "");
}

TEST_F(RollbackEditorTest, ANewOnlineSegmentIsCreatedAndReadBack)
{
    TfrmRBS* editor = OpenRBS(QString());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "ROLLBACK SEGMENT - 新規");
    EXPECT_FALSE(editor->actShrink()->isEnabled());
    Retype(editor->txtName(), "rb_new");
    Click(editor->chkOnline());
    EXPECT_EQ(editor->BuildScript(), (QStringList{"CREATE ROLLBACK SEGMENT RB_NEW", "/",
                                                  "ALTER ROLLBACK SEGMENT RB_NEW ONLINE", "/"}));
    // Sizes: a size without a unit counts in bytes.
    Retype(editor->cmbTBS(), "USERS");
    Retype(editor->txtInit(), "1");
    Unit(editor->cmbInit(), "MB");
    Retype(editor->txtNext(), "1536");
    Retype(editor->txtMin(), "2");
    Retype(editor->txtMax(), "100");
    EXPECT_EQ(editor->BuildScript(), (QStringList{"CREATE ROLLBACK SEGMENT RB_NEW", "TABLESPACE USERS",
                                                  "STORAGE(INITIAL 1M NEXT 1536 MINEXTENTS 2 MAXEXTENTS 100)",
                                                  "/", "ALTER ROLLBACK SEGMENT RB_NEW ONLINE", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(Segment("RB_NEW"), "SYS|USERS|1048576|1536|2|ONLINE|0")
        << executionLog.join('\n').toStdString();
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "ROLLBACK SEGMENT - RB_NEW @ " + w->DatabaseName());
    EXPECT_EQ(editor->txtInit()->text(), "1");
    EXPECT_EQ(editor->cmbInit()->currentText(), "MB");
    EXPECT_EQ(editor->txtNext()->text(), "1536");
    EXPECT_EQ(editor->cmbNext()->currentText(), "B");
    EXPECT_TRUE(editor->chkOnline()->isChecked());
    EXPECT_TRUE(editor->txtOptimal()->text().isEmpty());
    EXPECT_TRUE(editor->actShrink()->isEnabled());
}

TEST_F(RollbackEditorTest, StorageAndOptimalSizeAreAlteredInPlaceAndOptimalClearedToNull)
{
    Execute("QSADMIN",
            {"CREATE PUBLIC ROLLBACK SEGMENT RB_ALT TABLESPACE USERS STORAGE(INITIAL 64K NEXT 64K)",
             "ALTER ROLLBACK SEGMENT RB_ALT ONLINE"});
    TfrmRBS* editor = OpenRBS("RB_ALT");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->chkPublic()->isChecked());
    EXPECT_EQ(editor->txtNext()->text(), "64");
    EXPECT_EQ(editor->cmbNext()->currentText(), "KB");
    Retype(editor->txtNext(), "128");
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"ALTER ROLLBACK SEGMENT RB_ALT", "STORAGE( NEXT 128K)", "/"}));
    Retype(editor->txtOptimal(), "4");
    Unit(editor->cmbOptimal(), "MB");
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"ALTER ROLLBACK SEGMENT RB_ALT", "STORAGE( NEXT 128K OPTIMAL 4M)", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(Segment("RB_ALT"), "PUBLIC|USERS|65536|131072|2|ONLINE|4194304")
        << executionLog.join('\n').toStdString();
    EXPECT_EQ(editor->txtOptimal()->text(), "4");
    EXPECT_EQ(editor->cmbOptimal()->currentText(), "MB");

    editor->txtOptimal()->setFocus();
    editor->txtOptimal()->selectAll();
    QTest::keyClick(editor->txtOptimal(), Qt::Key_Delete);
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"ALTER ROLLBACK SEGMENT RB_ALT", "STORAGE( OPTIMAL NULL)", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(Segment("RB_ALT"), "PUBLIC|USERS|65536|131072|2|ONLINE|0");

    // Shrink asks and runs; nothing is reloaded.
    const ScriptedPrompter yes(Yes());
    editor->actShrink()->trigger();
    EXPECT_EQ(yes.texts(), QStringList{"最適サイズに縮小しますか？"});
}

TEST_F(RollbackEditorTest, ANewTablespaceTakesTheSegmentOfflineDropsAndCreatesItAgain)
{
    Execute("QSADMIN",
            {"CREATE ROLLBACK SEGMENT RB_MOVE TABLESPACE SYSTEM", "ALTER ROLLBACK SEGMENT RB_MOVE ONLINE"});
    TfrmRBS* editor = OpenRBS("RB_MOVE");
    ASSERT_NE(editor, nullptr);
    Retype(editor->cmbTBS(), "USERS");
    const QStringList script = editor->BuildScript();
    ASSERT_GE(script.size(), 6) << script.join('\n').toStdString();
    EXPECT_EQ(script.mid(0, 6),
              (QStringList{"ALTER ROLLBACK SEGMENT RB_MOVE OFFLINE", "/", "DROP ROLLBACK SEGMENT RB_MOVE",
                           "/", "CREATE ROLLBACK SEGMENT RB_MOVE", "TABLESPACE USERS"}));
    EXPECT_EQ(script.mid(script.size() - 2), (QStringList{"ALTER ROLLBACK SEGMENT RB_MOVE ONLINE", "/"}));
    editor->actCompile()->trigger();
    EXPECT_TRUE(Segment("RB_MOVE").startsWith("SYS|USERS|")) << executionLog.join('\n').toStdString();
    EXPECT_TRUE(Segment("RB_MOVE").contains("|ONLINE|"));
}

TEST_F(RollbackEditorTest, AFailedDropOfARecreateBringsTheSegmentBackOnline)
{
    Execute("QSADMIN",
            {"CREATE ROLLBACK SEGMENT RB_BACK TABLESPACE SYSTEM", "ALTER ROLLBACK SEGMENT RB_BACK ONLINE"});
    TfrmRBS* editor = OpenRBS("RB_BACK");
    ASSERT_NE(editor, nullptr);
    Retype(editor->cmbTBS(), "USERS");
    database->injectError({"DROP ROLLBACK SEGMENT RB_BACK", 1555, 1, "injected"});
    stopAtError = true;
    {
        // The run is ended at the failed DROP.
        const ScriptedPrompter answers(Yes());
        editor->actCompile()->trigger();
        ASSERT_EQ(answers.texts().size(), 2) << answers.texts().join('|').toStdString();
        EXPECT_EQ(answers.texts().at(0), "処理を中断しますか？");
        EXPECT_EQ(answers.texts().at(1), "スクリプトの一部だけが実行されました。実行された文:\r\n"
                                         "  ALTER ROLLBACK SEGMENT RB_BACK OFFLINE\r\n"
                                         "ROLLBACK SEGMENT RB_BACK はオンラインに戻されました。");
    }
    EXPECT_EQ(Segment("RB_BACK").section('|', 1, 1) + "|" + Segment("RB_BACK").section('|', 5, 5),
              "SYSTEM|ONLINE");
    EXPECT_TRUE(editor->chkOnline()->isChecked());
    EXPECT_EQ(editor->cmbTBS()->currentText(), "SYSTEM");
    EXPECT_FALSE(editor->Modified());
}

TEST_F(RollbackEditorTest, OnlineComesBeforeAndOfflineAfterTheStorageChange)
{
    Execute("QSADMIN", {"CREATE ROLLBACK SEGMENT RB_ORDER TABLESPACE USERS STORAGE(INITIAL 64K NEXT 64K)"});
    TfrmRBS* editor = OpenRBS("RB_ORDER");
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(editor->chkOnline()->isChecked());
    Click(editor->chkOnline());
    Retype(editor->txtNext(), "128");
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"ALTER ROLLBACK SEGMENT RB_ORDER ONLINE", "/", "ALTER ROLLBACK SEGMENT RB_ORDER",
                           "STORAGE( NEXT 128K)", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(Segment("RB_ORDER"), "SYS|USERS|65536|131072|2|ONLINE|0")
        << executionLog.join('\n').toStdString();
    Click(editor->chkOnline());
    Retype(editor->txtNext(), "64");
    EXPECT_EQ(editor->BuildScript(), (QStringList{"ALTER ROLLBACK SEGMENT RB_ORDER", "STORAGE( NEXT 64K)",
                                                  "/", "ALTER ROLLBACK SEGMENT RB_ORDER OFFLINE", "/"}));
}

TEST_F(RollbackEditorTest, AFailedCreateKeepsTheWindowNew)
{
    TfrmRBS* editor = OpenRBS(QString());
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtName(), "RB_UNDO");
    Retype(editor->cmbTBS(), "UNDOTBS1"); // ORA-30022: no rollback segment in an undo tablespace
    editor->actCompile()->trigger();
    EXPECT_TRUE(executionLog.join('\n').contains("ORA-30022")) << executionLog.join('\n').toStdString();
    EXPECT_TRUE(editor->IsNew());
    EXPECT_TRUE(editor->Modified());
    EXPECT_EQ(Segment("RB_UNDO"), "<none>");
}

TEST_F(RollbackEditorTest, DeleteTakesAnOnlineSegmentOfflineFirst)
{
    Execute("QSADMIN", {"CREATE ROLLBACK SEGMENT RB_DEL", "ALTER ROLLBACK SEGMENT RB_DEL ONLINE"});
    TfrmRBS* editor = OpenRBS("RB_DEL");
    ASSERT_NE(editor, nullptr);
    {
        const ScriptedPrompter answers(Yes());
        editor->actDelete()->trigger();
        EXPECT_EQ(answers.texts(),
                  (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    }
    EXPECT_EQ(Segment("RB_DEL"), "<none>");
}

TEST_F(RollbackEditorTest, AFailedDropOfADeleteBringsTheSegmentBackOnline)
{
    Execute("QSADMIN", {"CREATE ROLLBACK SEGMENT RB_KEEP", "ALTER ROLLBACK SEGMENT RB_KEEP ONLINE"});
    TfrmRBS* editor = OpenRBS("RB_KEEP");
    ASSERT_NE(editor, nullptr);
    database->injectError(
        {"DROP ROLLBACK SEGMENT RB_KEEP", 1545, 1, "rollback segment specified not available"});
    {
        const ScriptedPrompter answers(Yes());
        editor->actDelete()->trigger();
        EXPECT_EQ(answers.texts(), (QStringList{"オブジェクトを削除しますか？",
                                                "スクリプトの一部だけが実行されました。実行された文:\r\n"
                                                "  ALTER ROLLBACK SEGMENT RB_KEEP OFFLINE\r\n"
                                                "ORA-01545: rollback segment specified not available\r\n"
                                                "ROLLBACK SEGMENT RB_KEEP はオンラインに戻されました。"}));
    }
    EXPECT_EQ(Segment("RB_KEEP").section('|', 5, 5), "ONLINE");
    // The editor stays with the segment as it stands.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->chkOnline()->isChecked());
    EXPECT_FALSE(editor->Modified());

    // A segment that was offline stays so.
    Execute("QSADMIN", {"ALTER ROLLBACK SEGMENT RB_KEEP OFFLINE"});
    editor->actRefresh()->trigger();
    ASSERT_FALSE(editor->chkOnline()->isChecked());
    database->injectError(
        {"DROP ROLLBACK SEGMENT RB_KEEP", 1545, 1, "rollback segment specified not available"});
    {
        const ScriptedPrompter answers(Yes());
        editor->actDelete()->trigger();
        EXPECT_EQ(answers.texts().value(1), "スクリプトの一部だけが実行されました。実行された文:\r\n"
                                            "  ALTER ROLLBACK SEGMENT RB_KEEP OFFLINE\r\n"
                                            "ORA-01545: rollback segment specified not available");
    }
    EXPECT_EQ(Segment("RB_KEEP").section('|', 5, 5), "OFFLINE");
}

TEST_F(RollbackEditorTest, HostileNamesAreCreatedAndDropped)
{
    for (const HostileName& h : kHostileNames) {
        SCOPED_TRACE(h.Name);
        TfrmRBS* editor = OpenRBS(QString());
        ASSERT_NE(editor, nullptr);
        editor->txtName()->SetTextAsIs(h.name());
        Click(editor->chkOnline());
        EXPECT_EQ(editor->BuildScript().first(), "CREATE ROLLBACK SEGMENT " + h.quoted());
        editor->actCompile()->trigger();
        EXPECT_TRUE(Segment(h.name()).endsWith("|ONLINE|0")) << executionLog.join('\n').toStdString();
        const ScriptedPrompter yes(Yes());
        editor->actDelete()->trigger();
        EXPECT_EQ(Segment(h.name()), "<none>");
        QApplication::processEvents();
    }
}

TEST_F(RollbackEditorTest, UnderAutomaticUndoTheWindowOnlyShowsTheSegment)
{
    SetUndo(QStringLiteral("AUTO"));
    TfrmRBS* editor = OpenRBS("RBS_OLD");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->UndoAuto());
    EXPECT_EQ(editor->txtInit()->text(), "1");
    EXPECT_EQ(editor->cmbInit()->currentText(), "MB");
    EXPECT_FALSE(editor->chkOnline()->isChecked());
    Retype(editor->txtNext(), "9");
    editor->UpdateActions();
    EXPECT_FALSE(editor->Modified());
    EXPECT_FALSE(editor->actCompile()->isEnabled());
    EXPECT_FALSE(editor->actDelete()->isEnabled());
    EXPECT_FALSE(editor->actShrink()->isEnabled());
    EXPECT_TRUE(editor->actRefresh()->isEnabled());
    EXPECT_TRUE(editor->actExit()->isEnabled());
}

} // namespace
