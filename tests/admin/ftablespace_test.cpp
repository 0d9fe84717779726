// The TABLESPACE editor on the sample database as QSADMIN: a tablespace created with two files,
// one resized and one added, read back; the file grid of the seeded tablespaces; the refusals
// and the re-create question; the contents page dropping a table and an index, the object list
// following; an open editor following the status set from the tablespace list; hostile names.

#include "accounteditorfixture.h"

#include "admin/fstorage.h"
#include "admin/ftablespace.h"
#include "common/qzsub.h"
#include "shell/qzcomctrls.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <QCheckBox>

namespace {

class TablespaceEditorTest : public AccountEditorFixture
{
protected:
    void SetUp() override
    {
        AccountEditorFixture::SetUp();
        w = OpenWindow(QStringLiteral("QSADMIN"));
        ASSERT_NE(w, nullptr);
        WorkExecutionWindow(true);
    }
    TfrmTBS* OpenTBS(const QString& name)
    {
        return qobject_cast<TfrmTBS*>(w->OpenObject(otTablespace, QString(), name, omDefine));
    }
    // Types into a cell as the grid stores a typed text.
    static void Type(TfrmTBS* editor, int col, int row, const QString& text)
    {
        editor->grdFile()->SetCurrentCell(col, row);
        editor->grdFile()->SetEditText(col, row, text);
    }
    // "name|MB|autoextensible" of the tablespace's data files, by file name.
    QStringList Files(const QString& tablespace)
    {
        return Rows("QSADMIN", "SELECT FILE_NAME, BYTES / 1048576, AUTOEXTENSIBLE FROM DBA_DATA_FILES WHERE "
                               "TABLESPACE_NAME = " +
                                   QuoteLiteral(tablespace) + " ORDER BY FILE_NAME");
    }
    static QStringList Row(TfrmTBS* editor, int row)
    {
        QStringList cells;
        for (int c = 0; c < TfrmTBS::fcCount; ++c)
            cells << editor->grdFile()->Cells(c, row);
        return cells;
    }
    // Answers a question with Yes, a message with OK.
    static ScriptedPrompter::Answer PressYes()
    {
        return [](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        };
    }
    void Exec(const QString& sql)
    {
        auto session = Open(QStringLiteral("QSADMIN"));
        session->ExecuteSQL(sql);
    }

    TfrmObject* w = nullptr;
};

TEST_F(TablespaceEditorTest, CreatedWithTwoFilesThenResizedAndExtendedAndReadBack)
{
    TfrmTBS* editor = OpenTBS(QString());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "TABLESPACE - 新規");
    EXPECT_EQ(editor->cmbType()->currentIndex(), 0);
    EXPECT_TRUE(editor->chkOnline()->isChecked());
    EXPECT_FALSE(editor->chkReadOnly()->isEnabled());
    EXPECT_FALSE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabContents())));
    Retype(editor->txtName(), "rt_ts");
    Type(editor, TfrmTBS::fcName, 1, "/u01/rt_ts01.dbf");
    EXPECT_EQ(editor->grdFile()->RowCount(), 3); // a name in the last row adds a row
    Type(editor, TfrmTBS::fcSize, 1, "10");
    Type(editor, TfrmTBS::fcName, 2, "/u01/rt_ts02.dbf");
    Type(editor, TfrmTBS::fcSize, 2, "20");
    Type(editor, TfrmTBS::fcAuto, 2, "1");
    Type(editor, TfrmTBS::fcIncrement, 2, "5");
    EXPECT_EQ(
        editor->BuildScript(),
        (QStringList{"CREATE TABLESPACE RT_TS", "DATAFILE '/u01/rt_ts01.dbf' SIZE 10M REUSE ,",
                     "         '/u01/rt_ts02.dbf' SIZE 20M REUSE AUTOEXTEND ON NEXT 5M MAXSIZE UNLIMITED",
                     "LOGGING", "ONLINE", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(Files("RT_TS"), (QStringList{"/u01/rt_ts01.dbf|10|NO", "/u01/rt_ts02.dbf|20|YES"}))
        << executionLog.join('\n').toStdString();
    ASSERT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "TABLESPACE - RT_TS @ " + w->DatabaseName());
    EXPECT_TRUE(editor->chkReadOnly()->isEnabled());
    ASSERT_EQ(editor->grdFile()->RowCount(), 4);
    EXPECT_EQ(Row(editor, 1).mid(0, 5), (QStringList{"/u01/rt_ts01.dbf", "10", "", "0", "0"}));
    EXPECT_EQ(Row(editor, 2).mid(0, 5), (QStringList{"/u01/rt_ts02.dbf", "20", "1", "5", "UNLIMITED"}));
    EXPECT_EQ(Row(editor, 3), QStringList(TfrmTBS::fcCount, QString()));

    // Resize the first, add a third: ADD comes before RESIZE.
    Type(editor, TfrmTBS::fcSize, 1, "15");
    Type(editor, TfrmTBS::fcName, 3, "/u01/rt_ts03.dbf");
    Type(editor, TfrmTBS::fcSize, 3, "5");
    EXPECT_TRUE(editor->Modified());
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"ALTER TABLESPACE RT_TS ADD DATAFILE '/u01/rt_ts03.dbf' SIZE 5M ", "/",
                           "ALTER DATABASE DATAFILE '/u01/rt_ts01.dbf' RESIZE 15M", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(Files("RT_TS"),
              (QStringList{"/u01/rt_ts01.dbf|15|NO", "/u01/rt_ts02.dbf|20|YES", "/u01/rt_ts03.dbf|5|NO"}))
        << executionLog.join('\n').toStdString();
    ASSERT_EQ(editor->grdFile()->RowCount(), 5);
    EXPECT_EQ(editor->grdFile()->Cells(TfrmTBS::fcSize, 1), "15");
    EXPECT_EQ(editor->grdFile()->Cells(TfrmTBS::fcName, 3), "/u01/rt_ts03.dbf");
    EXPECT_FALSE(editor->Modified());

    // Changed and changed back: nothing to run.
    Type(editor, TfrmTBS::fcSize, 1, "16");
    Type(editor, TfrmTBS::fcSize, 1, "15");
    {
        const ScriptedPrompter warn(PressOK());
        editor->actCompile()->trigger();
        EXPECT_EQ(warn.texts(), QStringList{"変更箇所が見つかりませんでした。"});
    }
}

TEST_F(TablespaceEditorTest, TheFileGridOfSeededTablespaces)
{
    TfrmTBS* editor = OpenTBS(QStringLiteral("USERS"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->txtBlockSize()->text(), "8");
    EXPECT_EQ(editor->cmbBlockSize()->currentText(), "KB");
    // 5 MB, 1 MB of it the header, nothing else used: 1 used, 200 per mille, 4 free.
    EXPECT_EQ(Row(editor, 1), (QStringList{"/u01/oradata/QSDEMO/users01.dbf", "5", "1", "1", "UNLIMITED", "1",
                                           "200", "4", "ONLINE"}));
    EXPECT_EQ(editor->grdFile()->RowCount(), 3);
    editor->close();

    // No autoextend: 0 as increment and maximum; a 2 GB maximum in MB.
    editor = OpenTBS(QStringLiteral("TEA_INDEX"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Row(editor, 1).mid(1, 4), (QStringList{"50", "", "0", "0"}));
    // Uniform extents of 1 MB show as 1 MB; automatic allocation leaves the size empty.
    EXPECT_EQ(editor->cmbExtManagement()->currentText(), "ローカル管理");
    EXPECT_EQ(editor->txtLocalSize()->text(), "1");
    EXPECT_EQ(editor->cmbLocalSize()->currentText(), "MB");
    EXPECT_TRUE(editor->txtLocalSize()->isEnabled());
    editor = OpenTBS(QStringLiteral("TEA_DATA"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Row(editor, 1).mid(1, 4), (QStringList{"100", "1", "10", "2048"}));
    EXPECT_EQ(editor->txtLocalSize()->text(), "");

    // A read-only tablespace: offline box clear, read-only box checked and enabled.
    editor = OpenTBS(QStringLiteral("TEA_ARCHIVE"));
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->chkOnline()->isChecked());
    EXPECT_TRUE(editor->chkReadOnly()->isChecked());
    EXPECT_TRUE(editor->chkReadOnly()->isEnabled());

    // The temporary one: its temp file.
    editor = OpenTBS(QStringLiteral("TEMP"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->cmbType()->currentIndex(), 1);
    EXPECT_EQ(Row(editor, 1).at(0), "/u01/oradata/QSDEMO/temp01.dbf");
    EXPECT_FALSE(editor->chkReadOnly()->isEnabled());
}

TEST_F(TablespaceEditorTest, RefusalsPutTheFocusOnTheCellAndTheRecreateQuestionKeepsTheEdits)
{
    TfrmTBS* editor = OpenTBS(QString());
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtName(), "rt_bad");
    {
        const ScriptedPrompter warn(PressOK());
        editor->actCompile()->trigger();
        EXPECT_EQ(warn.texts(), QStringList{"データファイルを１つ以上指定して下さい。"});
    }
    Type(editor, TfrmTBS::fcSize, 1, "10");
    {
        const ScriptedPrompter warn(PressOK());
        editor->actCompile()->trigger();
        EXPECT_EQ(warn.texts(), QStringList{"データファイル名を指定して下さい。"});
        EXPECT_EQ(editor->grdFile()->Col(), TfrmTBS::fcName);
        EXPECT_EQ(editor->grdFile()->Row(), 1);
    }
    Type(editor, TfrmTBS::fcName, 1, "/u01/rt_bad01.dbf");
    Type(editor, TfrmTBS::fcSize, 1, " ");
    {
        const ScriptedPrompter warn(PressOK());
        editor->actCompile()->trigger();
        EXPECT_EQ(warn.texts(), QStringList{"サイズを指定して下さい。"});
        EXPECT_EQ(editor->grdFile()->Col(), TfrmTBS::fcSize);
    }
    EXPECT_TRUE(Files("RT_BAD").isEmpty());

    // The type of an existing tablespace: the re-create question; No changes nothing.
    TfrmTBS* users = OpenTBS(QStringLiteral("USERS"));
    ASSERT_NE(users, nullptr);
    users->cmbType()->setFocus();
    users->cmbType()->setCurrentIndex(1);
    emit users->cmbType()->activated(1);
    EXPECT_TRUE(users->Modified());
    {
        const ScriptedPrompter ask([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
        users->actCompile()->trigger();
        EXPECT_EQ(ask.texts(),
                  QStringList{"表領域が再作成されます。\r\n一度削除されますがよろしいでしょうか。"});
    }
    EXPECT_TRUE(users->Modified());
    EXPECT_EQ(Files("USERS").size(), 1);
}

TEST_F(TablespaceEditorTest, TheContentsPageDropsATableAndAnIndex)
{
    Exec("CREATE TABLESPACE RT_CONT DATAFILE '/u01/rt_cont01.dbf' SIZE 10M");
    Exec("CREATE TABLE QSADMIN.RT_T1 (ID NUMBER(5)) TABLESPACE RT_CONT");
    Exec("CREATE TABLE QSADMIN.RT_T2 (ID NUMBER(5)) TABLESPACE RT_CONT");
    Exec("CREATE INDEX QSADMIN.RT_I1 ON QSADMIN.RT_T2 (ID) TABLESPACE RT_CONT");
    // The object window lists the tables the page drops.
    ObjectWindowFixture::Select(w, {"QSADMIN", "TABLE"});
    ASSERT_TRUE(Column(w, 0).contains("RT_T1"));
    TfrmTBS* editor = OpenTBS(QStringLiteral("RT_CONT"));
    ASSERT_NE(editor, nullptr);
    ShowPage(editor, editor->tabContents());
    ASSERT_TRUE(editor->ActivePage() == editor->tabContents());
    TqzListView* list = editor->lstObject();
    QStringList listed;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        listed << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(2);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"RT_I1|INDEX", "RT_T1|TABLE", "RT_T2|TABLE"}));

    // The table RT_T1 and the index; the table is offered CASCADE and PURGE (ticked: no
    // recycle-bin segment stays behind).
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setSelected(list->topLevelItem(i)->text(0) != "RT_T2");
    QStringList boxes;
    {
        const ScriptedPrompter ask([&boxes](QDialog& d) {
            for (QCheckBox* box : d.findChildren<QCheckBox*>()) {
                boxes << box->text();
                if (box->text() == "PURGE オプション")
                    box->click();
            }
            auto& message = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, message.button(IDYES) ? IDYES : IDOK);
        });
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_EQ(ask.texts(),
                  (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    }
    EXPECT_EQ(boxes, (QStringList{"削除時のエラーを無視する", "CASCADE CONSTRAINTS オプション",
                                  "PURGE オプション"}));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "RT_T2");
    EXPECT_EQ(Rows("QSADMIN", "SELECT SEGMENT_NAME FROM DBA_SEGMENTS WHERE TABLESPACE_NAME = 'RT_CONT'"),
              QStringList{"RT_T2"});
    EXPECT_FALSE(Column(w, 0).contains("RT_T1")) << Column(w, 0).join(',').toStdString();
    EXPECT_TRUE(Column(w, 0).contains("RT_T2"));

    // A table dropped meanwhile: ORA-00942 takes it off the list; with the ignore box on only
    // the final message is shown.
    Exec("DROP TABLE QSADMIN.RT_T2 PURGE");
    AppOption.DelErr = true;
    list->topLevelItem(0)->setSelected(true);
    {
        const ScriptedPrompter ask([](QDialog& d) {
            auto& message = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, message.button(IDYES) ? IDYES : IDOK);
        });
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_EQ(ask.texts(),
                  (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    }
    EXPECT_EQ(list->topLevelItemCount(), 0);

    // The free space page lists the file's free extent.
    ShowPage(editor, editor->tabFreeSpace());
    ASSERT_EQ(editor->lstFreeSpace()->topLevelItemCount(), 1);
    EXPECT_EQ(editor->lstFreeSpace()->topLevelItem(0)->text(0), "/u01/rt_cont01.dbf");
    EXPECT_EQ(editor->lstFreeSpace()->topLevelItem(0)->text(1).trimmed(), "9,216");
}

TEST_F(TablespaceEditorTest, TheDropMakesPassesAndEscapeGivesTheCountLine)
{
    Exec("CREATE TABLESPACE RT_PASS DATAFILE '/u01/rt_pass01.dbf' SIZE 10M");
    Exec("CREATE TABLE QSADMIN.RT_A_PARENT (ID NUMBER(5) PRIMARY KEY) TABLESPACE RT_PASS");
    Exec("CREATE TABLE QSADMIN.RT_B_CHILD (ID NUMBER(5) REFERENCES QSADMIN.RT_A_PARENT (ID)) TABLESPACE "
         "RT_PASS");
    TfrmTBS* editor = OpenTBS(QStringLiteral("RT_PASS"));
    ASSERT_NE(editor, nullptr);
    ShowPage(editor, editor->tabContents());
    TqzListView* list = editor->lstObject();
    // Tables dropped into the recycle bin keep their segments under BIN$ names.
    const auto isTable = [](const QTreeWidgetItem* item) {
        return item->text(2) == "TABLE" && !item->text(0).startsWith("BIN$");
    };
    const auto selectTables = [list, isTable] {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setSelected(isTable(list->topLevelItem(i)));
    };
    const auto tables = [list, isTable] {
        QStringList names;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (isTable(list->topLevelItem(i)))
                names << list->topLevelItem(i)->text(0) + (list->topLevelItem(i)->isSelected() ? "*" : "");
        names.sort();
        return names;
    };
    selectTables();
    ASSERT_EQ(tables(), (QStringList{"RT_A_PARENT*", "RT_B_CHILD*"}));

    // Escape before the first drop: nothing dropped, both still selected, the count line.
    AppOption.DelErr = true;
    {
        const ScriptedPrompter ask([list](QDialog& d) {
            auto& message = static_cast<TqzMessageDialog&>(d);
            if (message.button(IDYES))
                QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
            return ScriptedPrompter::press(d, message.button(IDYES) ? IDYES : IDOK);
        });
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        ASSERT_EQ(ask.texts().size(), 2);
        EXPECT_EQ(ask.texts().at(1),
                  "オブジェクトが削除されました。\r\n（完了 0 件／失敗 0 件／未処理 2 件）");
        EXPECT_EQ(ask.icons().at(1), TqzMessageDialog::Icon::Warning);
    }
    EXPECT_EQ(tables(), (QStringList{"RT_A_PARENT*", "RT_B_CHILD*"}));

    // The parent fails while the child holds its key; the ignore box on, the next pass drops it.
    {
        const ScriptedPrompter ask(PressYes());
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_EQ(ask.texts(),
                  (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    }
    EXPECT_TRUE(tables().isEmpty());
    EXPECT_TRUE(
        Rows("QSADMIN", "SELECT TABLE_NAME FROM DBA_TABLES WHERE TABLE_NAME LIKE 'RT\\_%' ESCAPE '\\'")
            .isEmpty());

    // One table that cannot go, errors not ignored: the error is shown, no final message.
    Exec("CREATE TABLE QSADMIN.RT_C_PARENT (ID NUMBER(5) PRIMARY KEY) TABLESPACE RT_PASS");
    Exec("CREATE TABLE QSADMIN.RT_D_CHILD (ID NUMBER(5) REFERENCES QSADMIN.RT_C_PARENT (ID)) TABLESPACE "
         "USERS");
    AppOption.DelErr = false;
    editor->Reload(editor);
    ASSERT_EQ(tables(), QStringList{"RT_C_PARENT"});
    selectTables();
    {
        const ScriptedPrompter ask(PressYes());
        QTest::keyClick(list, Qt::Key_Delete);
        ASSERT_EQ(ask.texts().size(), 2);
        EXPECT_TRUE(ask.texts().at(1).contains("ORA-02449")) << ask.texts().at(1).toStdString();
    }
    EXPECT_EQ(tables(), QStringList{"RT_C_PARENT*"});
}

TEST_F(TablespaceEditorTest, TheDatabaseNamingItsFilesGetsNoFileRow)
{
    w->Session().G_nAcsPoint = 1;
    TfrmTBS* editor = OpenTBS(QStringLiteral("TEA_DATA"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->grdFile()->RowCount(), 2) << "no empty row for a new file";
    Type(editor, TfrmTBS::fcSize, 1, "120");
    EXPECT_EQ(editor->BuildScript(), (QStringList{"ALTER TABLESPACE TEA_DATA RESIZE 120M", "/"}));
    // The name cell never opens for editing.
    editor->grdFile()->SetCurrentCell(TfrmTBS::fcName, 1);
    EXPECT_EQ(editor->grdFile()->Options() & goEditing, 0);
    editor->grdFile()->SetCurrentCell(TfrmTBS::fcSize, 1);
    EXPECT_NE(editor->grdFile()->Options() & goEditing, 0);
}

TEST_F(TablespaceEditorTest, OlderDatabasesHideWhatTheyDoNotHave)
{
    struct Case
    {
        const char* Version;
        int Types;
        bool BlockSize;
        bool ExtentManagement;
    } cases[] = {{"9.2.0.8.0", 3, true, true}, {"9.0.1.0.0", 2, true, true}, {"8.1.7.0.0", 2, false, true}};
    for (const Case& c : cases) {
        TfrmObject* old = OpenWindow(QStringLiteral("QSADMIN"), QString::fromLatin1(c.Version));
        ASSERT_NE(old, nullptr);
        const ScriptedPrompter none(PressOK());
        auto* editor = qobject_cast<TfrmTBS*>(old->OpenObject(otTablespace, QString(), "USERS", omDefine));
        ASSERT_NE(editor, nullptr) << c.Version << none.texts().join(' ').toStdString();
        EXPECT_EQ(editor->cmbType()->count(), c.Types) << c.Version;
        EXPECT_EQ(editor->txtBlockSize()->isVisibleTo(editor), c.BlockSize) << c.Version;
        EXPECT_EQ(editor->cmbExtManagement()->isVisibleTo(editor), c.ExtentManagement) << c.Version;
        EXPECT_EQ(editor->grdFile()->Cells(TfrmTBS::fcName, 1), "/u01/oradata/QSDEMO/users01.dbf")
            << c.Version;
        EXPECT_EQ(editor->grdFile()->Cells(TfrmTBS::fcSize, 1), "5") << c.Version;
        EXPECT_FALSE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabInMemory())));
        editor->actExit()->trigger(); // the next one has the same caption
        QApplication::processEvents();
    }
}

TEST_F(TablespaceEditorTest, ScriptOutputCoalesceAndDelete)
{
    const auto script = [this](const QString& name) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        w->OutputScript(otTablespace, QString(), name, buffer);
        const QByteArray bytes = buffer.data();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    };
    // The script options leave out storage and logging.
    ScriptOption.Storage = false;
    ScriptOption.CacheLog = false;
    EXPECT_EQ(script("TEA_INDEX"),
              "CREATE TABLESPACE TEA_INDEX\r\nDATAFILE '/u01/oradata/QSDEMO/tea_index01.dbf' SIZE "
              "50M REUSE \r\nONLINE\r\nBLOCKSIZE 8K\r\nEXTENT MANAGEMENT LOCAL "
              "UNIFORM SIZE 1M\r\nSEGMENT SPACE MANAGEMENT AUTO\r\n/\r\n");
    EXPECT_TRUE(script("NO_SUCH_TS").isEmpty());
    QApplication::processEvents();
    EXPECT_TRUE(Editors<TfrmTBS>().isEmpty()) << "no window remains";

    Exec("CREATE TABLESPACE RT_DEL DATAFILE '/u01/rt_del01.dbf' SIZE 10M");
    Exec("CREATE TABLE QSADMIN.RT_DEL_T (ID NUMBER(5)) TABLESPACE RT_DEL");
    TfrmTBS* editor = OpenTBS(QStringLiteral("RT_DEL"));
    ASSERT_NE(editor, nullptr);
    editor->UpdateActions();
    ASSERT_TRUE(editor->actCoalesce()->isEnabled());
    {
        const ScriptedPrompter ask(PressYes());
        editor->actCoalesce()->trigger();
        EXPECT_EQ(ask.texts(), QStringList{"未使用領域を結合しますか？"});
    }
    // Delete with INCLUDING CONTENTS and CASCADE CONSTRAINTS ticked: the table goes with it.
    QStringList boxes;
    {
        const ScriptedPrompter ask([&boxes](QDialog& d) {
            for (QCheckBox* box : d.findChildren<QCheckBox*>()) {
                boxes << box->text();
                box->click();
            }
            auto& message = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, message.button(IDYES) ? IDYES : IDOK);
        });
        editor->actDelete()->trigger();
        EXPECT_EQ(ask.texts(),
                  (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    }
    EXPECT_EQ(boxes, (QStringList{"INCLUDING CONTENTS オプション", "CASCADE CONSTRAINTS オプション"}));
    EXPECT_TRUE(Files("RT_DEL").isEmpty());
    EXPECT_TRUE(Rows("QSADMIN", "SELECT TABLE_NAME FROM DBA_TABLES WHERE TABLE_NAME = 'RT_DEL_T'").isEmpty());
    QApplication::processEvents();
    EXPECT_TRUE(Editors<TfrmTBS>().isEmpty());
}

TEST_F(TablespaceEditorTest, SourceApplyRecreatesAndRevertKeepsANewTablespace)
{
    Exec("CREATE TABLESPACE RT_SRC DATAFILE '/u01/rt_src01.dbf' SIZE 10M");
    TfrmTBS* editor = OpenTBS(QStringLiteral("RT_SRC"));
    ASSERT_NE(editor, nullptr);
    ShowPage(editor, editor->tabSource());
    ASSERT_TRUE(editor->ActivePage() == editor->tabSource());
    EXPECT_EQ(MemoLines(editor).first(), "CREATE TABLESPACE RT_SRC");
    const auto log = Record(editor);
    {
        const ScriptedPrompter ask(PressYes());
        editor->actCompile()->trigger();
        EXPECT_EQ(ask.texts(),
                  QStringList{"表領域が再作成されます。\r\n一度削除されますがよろしいでしょうか。"});
    }
    ASSERT_GE(log->script.size(), 5);
    EXPECT_EQ(log->script.mid(0, 5),
              (QStringList{"ALTER TABLESPACE RT_SRC OFFLINE", "/", "DROP TABLESPACE RT_SRC", "/",
                           "CREATE TABLESPACE RT_SRC"}));
    editor->actExit()->trigger();
    QApplication::processEvents();

    // A new tablespace: revert keeps what was typed; the defaults are set only once.
    editor = OpenTBS(QString());
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtName(), "rt_keep");
    Type(editor, TfrmTBS::fcName, 1, "/u01/rt_keep01.dbf");
    editor->chkLogging()->click();
    {
        const ScriptedPrompter ask(PressYes());
        editor->actRefresh()->trigger();
        EXPECT_EQ(ask.texts(), QStringList{"全ての変更を取り消しますか？"});
    }
    EXPECT_EQ(editor->grdFile()->Cells(TfrmTBS::fcName, 1), "/u01/rt_keep01.dbf");
    EXPECT_FALSE(editor->chkLogging()->isChecked());
    EXPECT_TRUE(editor->IsNew());
}

TEST_F(TablespaceEditorTest, ARecreateOfATablespaceHoldingSegmentsRunsNothing)
{
    Exec("CREATE TABLESPACE RT_RE DATAFILE '/u01/rt_re01.dbf' SIZE 10M");
    Exec("CREATE TABLE QSADMIN.RT_RE_T (ID NUMBER(5)) TABLESPACE RT_RE");
    TfrmTBS* editor = OpenTBS(QStringLiteral("RT_RE"));
    ASSERT_NE(editor, nullptr);
    const int other = 1 - editor->cmbSegManagement()->currentIndex();
    editor->cmbSegManagement()->setFocus();
    editor->cmbSegManagement()->setCurrentIndex(other);
    emit editor->cmbSegManagement()->activated(other);
    ASSERT_TRUE(editor->Modified());
    {
        const ScriptedPrompter warn(PressYes());
        editor->actCompile()->trigger();
        EXPECT_EQ(
            warn.texts(),
            QStringList{"表領域にセグメントが 1 個あるため、再作成できません。\r\n何も実行されていません。"});
    }
    EXPECT_TRUE(executionLog.isEmpty()) << executionLog.join('\n').toStdString();
    EXPECT_EQ(Rows("QSADMIN", "SELECT STATUS FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = 'RT_RE'"),
              QStringList{"ONLINE"});
    EXPECT_TRUE(editor->Modified());
}

TEST_F(TablespaceEditorTest, AFailureAfterTheOfflineOfARecreateBringsTheTablespaceBackOnline)
{
    Exec("CREATE TABLESPACE RT_BACK DATAFILE '/u01/rt_back01.dbf' SIZE 10M");
    TfrmTBS* editor = OpenTBS(QStringLiteral("RT_BACK"));
    ASSERT_NE(editor, nullptr);
    const int other = 1 - editor->cmbSegManagement()->currentIndex();
    editor->cmbSegManagement()->setFocus();
    editor->cmbSegManagement()->setCurrentIndex(other);
    emit editor->cmbSegManagement()->activated(other);
    // Another session puts a table into it while the question is open: the DROP fails.
    QStringList texts;
    {
        const ScriptedPrompter answers([this](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            if (box.button(IDYES))
                Exec("CREATE TABLE QSADMIN.RT_BACK_T (ID NUMBER(5)) TABLESPACE RT_BACK");
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        });
        editor->actCompile()->trigger();
        texts = answers.texts();
    }
    EXPECT_TRUE(executionLog.join('\n').contains("ORA-01549")) << executionLog.join('\n').toStdString();
    ASSERT_EQ(texts.size(), 2) << texts.join('|').toStdString();
    EXPECT_EQ(texts.at(1), "スクリプトの一部だけが実行されました。実行された文:\r\n"
                           "  ALTER TABLESPACE RT_BACK OFFLINE\r\n"
                           "TABLESPACE RT_BACK はオンラインに戻されました。");
    EXPECT_EQ(Rows("QSADMIN", "SELECT STATUS FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = 'RT_BACK'"),
              QStringList{"ONLINE"});
    // The editor shows the tablespace as it stands.
    EXPECT_TRUE(editor->chkOnline()->isChecked());
    EXPECT_FALSE(editor->Modified());
    EXPECT_FALSE(editor->IsNew());
}

TEST_F(TablespaceEditorTest, OfflineWithAResizeResizesFirstAndTheOfflineFilesRefuseAResize)
{
    Exec("CREATE TABLESPACE RT_OFF DATAFILE '/u01/rt_off01.dbf' SIZE 10M");
    TfrmTBS* editor = OpenTBS(QStringLiteral("RT_OFF"));
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->chkOnline(), Qt::LeftButton, {}, QPoint(8, editor->chkOnline()->height() / 2));
    Type(editor, TfrmTBS::fcSize, 1, "12");
    EXPECT_EQ(editor->BuildScript(), (QStringList{"ALTER DATABASE DATAFILE '/u01/rt_off01.dbf' RESIZE 12M",
                                                  "/", "ALTER TABLESPACE RT_OFF OFFLINE", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(Files("RT_OFF"), QStringList{"/u01/rt_off01.dbf|12|NO"})
        << executionLog.join('\n').toStdString();
    EXPECT_EQ(Rows("QSADMIN", "SELECT STATUS FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = 'RT_OFF'"),
              QStringList{"OFFLINE"});
    EXPECT_FALSE(editor->chkOnline()->isChecked());

    // Offline, the database refuses to resize its file; back online with a resize, ONLINE goes first.
    EXPECT_THROW(Exec("ALTER DATABASE DATAFILE '/u01/rt_off01.dbf' RESIZE 14M"), std::exception);
    QTest::mouseClick(editor->chkOnline(), Qt::LeftButton, {}, QPoint(8, editor->chkOnline()->height() / 2));
    Type(editor, TfrmTBS::fcSize, 1, "14");
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"ALTER TABLESPACE RT_OFF ONLINE", "/",
                           "ALTER DATABASE DATAFILE '/u01/rt_off01.dbf' RESIZE 14M", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(Files("RT_OFF"), QStringList{"/u01/rt_off01.dbf|14|NO"})
        << executionLog.join('\n').toStdString();
    EXPECT_TRUE(editor->chkOnline()->isChecked());
}

TEST_F(TablespaceEditorTest, ATablespaceCreatedFromTheTablespaceListShowsInIt)
{
    TfrmStorage* list = OpenFromMenu<TfrmStorage>("actAdminStorage");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ActivePage(), TfrmStorage::pgTBS);
    EXPECT_EQ(Item(list->lstObject(), "RT_LISTED"), nullptr);
    list->Action("actNew")->trigger();
    ASSERT_EQ(Editors<TfrmTBS>().size(), 1);
    TfrmTBS* editor = Editors<TfrmTBS>().first();
    Retype(editor->txtName(), "rt_listed");
    Type(editor, TfrmTBS::fcName, 1, "/u01/rt_listed01.dbf");
    Type(editor, TfrmTBS::fcSize, 1, "10");
    editor->actCompile()->trigger();
    ASSERT_FALSE(editor->IsNew()) << executionLog.join('\n').toStdString();
    EXPECT_NE(Item(list->lstObject(), "RT_LISTED"), nullptr);
}

TEST_F(TablespaceEditorTest, AnOpenEditorFollowsTheStatusSetFromTheTablespaceList)
{
    Exec("CREATE TABLESPACE RT_STATE DATAFILE '/u01/rt_state01.dbf' SIZE 10M");
    Exec("ALTER TABLESPACE RT_STATE OFFLINE");
    TfrmTBS* editor = OpenTBS(QStringLiteral("RT_STATE"));
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(editor->chkOnline()->isChecked());
    TfrmStorage* list = OpenFromMenu<TfrmStorage>("actAdminStorage");
    ASSERT_NE(list, nullptr);
    const auto fromList = [&](const char* action) {
        Select(list->lstObject(), {Item(list->lstObject(), "RT_STATE")});
        list->Action(action)->trigger();
    };
    // An editor without edits shows the status as it now stands.
    fromList("actOnline");
    EXPECT_TRUE(editor->chkOnline()->isChecked());
    EXPECT_FALSE(editor->Modified());
    fromList("actOffline");
    EXPECT_FALSE(editor->chkOnline()->isChecked());

    // One with edits keeps them; a tick of what stands already sends nothing.
    editor->chkLogging()->click();
    ASSERT_TRUE(editor->Modified());
    fromList("actOnline");
    EXPECT_FALSE(editor->chkOnline()->isChecked());
    editor->chkOnline()->click();
    EXPECT_EQ(editor->BuildScript(), (QStringList{"ALTER TABLESPACE RT_STATE NOLOGGING", "/"}));
}

TEST_F(TablespaceEditorTest, TypingIntoTheGridWithKeys)
{
    TfrmTBS* editor = OpenTBS(QString());
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtName(), "rt_keys");
    TqzStringGrid* grid = editor->grdFile();
    const auto typeInto = [grid](int col, int row, const QString& text) {
        const QRect cell = grid->visualRect(grid->model()->index(row - 1, col));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // Enter opens the cell's editor and closes it again.
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    typeInto(TfrmTBS::fcName, 1, "/u01/rt_keys01.dbf");
    EXPECT_EQ(grid->Cells(TfrmTBS::fcName, 1), "/u01/rt_keys01.dbf");
    EXPECT_EQ(grid->RowCount(), 3);
    typeInto(TfrmTBS::fcSize, 1, "7");
    EXPECT_EQ(grid->Cells(TfrmTBS::fcSize, 1), "7");
    // The increment stays closed while autoextend is off.
    const QRect increment = grid->visualRect(grid->model()->index(0, TfrmTBS::fcIncrement));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, increment.center());
    EXPECT_EQ(grid->Options() & goEditing, 0);
    EXPECT_TRUE(editor->Modified());
}

TEST_F(TablespaceEditorTest, HostileNamesRoundTrip)
{
    for (const HostileName& h : kHostileNames) {
        TfrmTBS* editor = OpenTBS(QString());
        ASSERT_NE(editor, nullptr);
        editor->txtName()->SetTextAsIs(h.name());
        Type(editor, TfrmTBS::fcName, 1, "/u01/" + h.name() + ".dbf");
        Type(editor, TfrmTBS::fcSize, 1, "1");
        editor->actCompile()->trigger();
        EXPECT_EQ(Files(h.name()), QStringList{"/u01/" + h.name() + ".dbf|1|NO"})
            << h.Name << executionLog.join('\n').toStdString();
        ASSERT_FALSE(editor->IsNew()) << h.Name;
        Type(editor, TfrmTBS::fcSize, 1, "2");
        editor->actCompile()->trigger();
        EXPECT_EQ(Files(h.name()), QStringList{"/u01/" + h.name() + ".dbf|2|NO"}) << h.Name;
        editor->close();
    }
}

} // namespace
