// The FILE WATCHER editor on the sample database at 11.2 and 12.1.0.2, opened from the job
// information window: created, read back with its size in the largest whole unit, the size,
// period and enabled flag altered one by one, its checks and the delete.

#include "jobeditorfixture.h"

#include "scheduler/windows/fjobfilewatcher.h"

#include "support/qstringprint.h"

#include <QLabel>

namespace {

class FileWatcherEditorTest : public JobEditorTest
{
protected:
    QStringList Watcher(const QString& name)
    {
        return Rows(
            QStringLiteral("QSADMIN"),
            QStringLiteral("SELECT DIRECTORY_PATH, FILE_NAME, CREDENTIAL_OWNER, CREDENTIAL_NAME, "
                           "MIN_FILE_SIZE, NVL2(STEADY_STATE_DURATION, 'P', '-'), ENABLED, "
                           "NVL(COMMENTS, '-') FROM ALL_SCHEDULER_FILE_WATCHERS WHERE OWNER = 'QSADMIN' "
                           "AND FILE_WATCHER_NAME = '%1'")
                .arg(name));
    }
    static void ChooseUnit(TfrmJobFileWatcher* editor, const QString& unit)
    {
        editor->cmbFileMinSize()->setCurrentIndex(editor->cmbFileMinSize()->findText(unit));
    }
    static QString Size(TfrmJobFileWatcher* editor)
    {
        return editor->txtFileMinSize()->text() + QLatin1Char(' ') + editor->cmbFileMinSize()->currentText();
    }
};

TEST_P(FileWatcherEditorTest, AWatcherIsCreatedReadBackAlteredWhereChangedAndDropped)
{
    auto* editor = NewEditor<TfrmJobFileWatcher>(otJobFileWatcher);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("FILE WATCHER - 新規"));
    EXPECT_EQ(Size(editor), QStringLiteral("0 KB"));
    EXPECT_FALSE(editor->txtFilePeriodValue()->isVisible());
    EXPECT_TRUE(editor->lblFilePeriodNull()->isVisible());
    EXPECT_EQ(editor->cmbDesSchema()->isVisible(), From(12010002));
    // The owner's caption goes with its box; the credential's owner always shows.
    const auto schemaCaption = [](QWidget* box) {
        for (QLabel* label : box->parentWidget()->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("スキーマ"))
                return label->isVisible();
        ADD_FAILURE() << "no schema caption";
        return false;
    };
    EXPECT_EQ(schemaCaption(editor->cmbDesSchema()), From(12010002));
    EXPECT_TRUE(schemaCaption(editor->cmbCreSchema()));

    Retype(editor->txtName(), "rt_fw");
    const struct
    {
        const char* Message;
        QWidget* Fill;
        const char* Text;
    } checks[] = {
        {"ディレクトリ・パスを入力して下さい。", editor->txtDirPath(), "/tmp/in"},
        {"資格証明のスキーマ名を入力して下さい。", editor->cmbCreSchema()->lineEdit(), "TEASHOP"},
        {"資格証明のオブジェクト名を入力して下さい。", editor->cmbCreObject()->lineEdit(), "TEA_OS_CRED"},
    };
    for (const auto& check : checks) {
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({QString::fromUtf8(check.Message)}));
        Retype(check.Fill, check.Text);
    }
    Retype(editor->txtFile(), "a_*.csv");
    Retype(editor->txtFileMinSize(), "3");
    ChooseUnit(editor, QStringLiteral("MB"));
    Retype(editor->txtComment(), "first");
    Apply(editor);
    EXPECT_EQ(Watcher("RT_FW"), QStringList({"/tmp/in|a_*.csv|TEASHOP|TEA_OS_CRED|3145728|-|FALSE|first"}))
        << Log().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("steady_state_duration => NULL"))) << Log().toStdString();
    EXPECT_EQ(Size(editor), QStringLiteral("3 MB"));
    EXPECT_FALSE(editor->Modified());

    // 2 GB in bytes, alone.
    executionLog.clear();
    Retype(editor->txtFileMinSize(), "2");
    ChooseUnit(editor, QStringLiteral("GB"));
    Apply(editor);
    EXPECT_TRUE(Log().contains(QStringLiteral("2147483648"))) << Log().toStdString();
    EXPECT_FALSE(Log().contains(QStringLiteral("'COMMENTS'"))) << Log().toStdString();
    EXPECT_EQ(Watcher("RT_FW"),
              QStringList({"/tmp/in|a_*.csv|TEASHOP|TEA_OS_CRED|2147483648|-|FALSE|first"}));
    EXPECT_EQ(Size(editor), QStringLiteral("2 GB"));

    // An emptied size is 0 again.
    editor->txtFileMinSize()->setFocus();
    QTest::keyClick(editor->txtFileMinSize(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor->txtFileMinSize(), Qt::Key_Delete);
    EXPECT_EQ(editor->txtFileMinSize()->text(), QStringLiteral("0"));
    Retype(editor->txtFileMinSize(), "2");

    // A period: ticked, set, read back and applied unchanged; then unticked: NULL alone.
    QTest::mouseClick(editor->chkFilePeriod(), Qt::LeftButton, {},
                      QPoint(8, editor->chkFilePeriod()->height() / 2));
    EXPECT_TRUE(editor->txtFilePeriodValue()->isVisible());
    Retype(editor->txtFilePeriodValue(), "0 00:00:10");
    executionLog.clear();
    Apply(editor);
    EXPECT_TRUE(Log().contains(QStringLiteral("INTERVAL '0 00:00:10' DAY TO SECOND"))) << Log().toStdString();
    EXPECT_EQ(Watcher("RT_FW"), QStringList({"/tmp/in|a_*.csv|TEASHOP|TEA_OS_CRED|2147483648|P|FALSE|first"}))
        << Log().toStdString();
    EXPECT_TRUE(editor->chkFilePeriod()->isChecked());
    const QString period = editor->txtFilePeriodValue()->text();
    Retype(editor->txtFilePeriodValue(), "x");
    Retype(editor->txtFilePeriodValue(), period);
    {
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"変更箇所が見つかりませんでした。"}));
    }
    executionLog.clear();
    QTest::mouseClick(editor->chkFilePeriod(), Qt::LeftButton, {},
                      QPoint(8, editor->chkFilePeriod()->height() / 2));
    Tick(editor->chkEnabled());
    Apply(editor);
    EXPECT_TRUE(Log().contains(QStringLiteral("SET_ATTRIBUTE_NULL"))) << Log().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("DBMS_SCHEDULER.ENABLE("))) << Log().toStdString();
    EXPECT_FALSE(Log().contains(QStringLiteral("MIN_FILE_SIZE"))) << Log().toStdString();
    EXPECT_EQ(Watcher("RT_FW"), QStringList({"/tmp/in|a_*.csv|TEASHOP|TEA_OS_CRED|2147483648|-|TRUE|first"}));

    {
        ScriptedPrompter prompter(Yes({"FORCE オプション"}));
        ClickTool(editor, "actDelete");
        EXPECT_EQ(prompter.texts(), QStringList({"ファイル・ウォッチャを削除しますか？",
                                                 "ファイル・ウォッチャが削除されました。"}));
    }
    QApplication::processEvents();
    EXPECT_TRUE(Watcher("RT_FW").isEmpty());
}

TEST_P(FileWatcherEditorTest, ASizeLoadsInTheLargestWholeUnit)
{
    const struct
    {
        const char* Bytes;
        const char* Shown;
    } cases[] = {{"3145728", "3 MB"}, {"1536", "1536 B"}, {"0", "0 KB"}, {"2147483648", "2 GB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        Execute(QStringLiteral("QSADMIN"),
                {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_FILE_WATCHER(file_watcher_name => 'RT_SIZE', "
                                "directory_path => '/tmp', file_name => 'x', credential_name => "
                                "'TEASHOP.TEA_OS_CRED', min_file_size => %1); END;")
                     .arg(QString::fromLatin1(c.Bytes))});
        ShowTab(list, otJobFileWatcher);
        ClickTool(list, "actRefresh");
        auto* editor = OpenEditor<TfrmJobFileWatcher>(otJobFileWatcher, QStringLiteral("RT_SIZE"));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Size(editor), QString::fromLatin1(c.Shown));
        ClickTool(editor, "actExit");
        QApplication::processEvents();
        Execute(QStringLiteral("QSADMIN"),
                {QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_FILE_WATCHER('RT_SIZE'); END;")});
    }
}

INSTANTIATE_TEST_SUITE_P(SchedulerVersions, FileWatcherEditorTest, ::testing::ValuesIn(kSchedulerVersions));

} // namespace
