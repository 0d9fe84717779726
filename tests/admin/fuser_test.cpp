// The USER editor on the sample database as QSADMIN: opened from the users information
// window, a user created with a password, quotas and grants and then changed, both read back
// from the dictionary; the password masked in the preview and the log and written nowhere;
// the source page's placeholder refused with the user left intact; delete with CASCADE; a name
// typed in quotes read back as the dictionary holds it; two roles differing only in case each
// ticked and granted by its own name.

#include "accounteditorfixture.h"

#include "admin/fusrlist.h"
#include "common/qzsub.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <QDirIterator>
#include <QFile>

namespace {

// Each test starts logged on as QSADMIN, with w as the window it works from. An editor is reached
// through the users list or through w->OpenObject, driven by mouse and keyboard as a user would,
// and its outcome compared with what Rows, Grants and StoredQuota read from the dictionary, so a
// wrong display cannot confirm itself.
class UserEditorTest : public AccountEditorFixture
{
protected:
    void SetUp() override
    {
        AccountEditorFixture::SetUp();
        w = OpenWindow(QStringLiteral("QSADMIN"));
        // A fatal failure in SetUp makes the framework skip the test body, so the tests use w
        // without a null check.
        ASSERT_NE(w, nullptr);
    }
    // Opens the user from the users information window by a double click.
    TfrmUser* OpenFromList(const char* name)
    {
        TfrmUserList* list = OpenFromMenu<TfrmUserList>("actAdminUser");
        // ASSERT macros need a void function, so this one records a plain failure and returns
        // null; callers have to check the result themselves.
        EXPECT_NE(list, nullptr);
        if (!list)
            return nullptr;
        QTreeWidgetItem* item = Item(list->lstObject(), QString::fromUtf8(name));
        EXPECT_NE(item, nullptr) << name;
        if (!item)
            return nullptr;
        // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and
        // not to the tree widget.
        const QRect rect = list->lstObject()->visualItemRect(item);
        // The single click makes the row current before the double click arrives, as it happens
        // with a real mouse.
        QTest::mouseClick(list->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
        // The editor is looked up by its object name, not taken as the newest window: others may
        // be open, and a second call for the same user has to find the window already there.
        const QList<TfrmUser*> editors = Editors<TfrmUser>();
        for (TfrmUser* editor : editors)
            if (editor->ObjectName() == QString::fromUtf8(name))
                return editor;
        ADD_FAILURE() << "no editor for " << name;
        return nullptr;
    }
    // Returns the grid row of the tablespace, or -1 when it is not listed. Cells takes the column
    // first: column 0 holds the tablespace name, column 1 the size.
    int QuotaRow(TfrmUser* editor, const QString& tablespace)
    {
        // Row 0 is the heading, so the search starts at 1 and a found row is greater than 0.
        for (int r = 1; r < editor->grdTBS()->RowCount(); ++r)
            if (editor->grdTBS()->Cells(0, r) == tablespace)
                return r;
        return -1;
    }
    // Types into the size cell of the tablespace as a user does: click, type, Enter.
    void TypeQuota(TfrmUser* editor, const QString& tablespace, const QString& size)
    {
        TqzStringGrid* grid = editor->grdTBS();
        const int row = QuotaRow(editor, tablespace);
        // Stops on -1 as well as on the heading row. The assertion leaves only this helper; the
        // calling test goes on with the quota untyped.
        ASSERT_GT(row, 0) << tablespace.toStdString();
        // The grid counts its heading row and the model does not, so grid row 1 is model row 0.
        // The model also takes the row first, the reverse of Cells.
        const QRect rect = grid->visualRect(grid->model()->index(row - 1, 1));
        grid->setFocus(); // the window in front gives the grid the focus a click asks for
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
        QApplication::processEvents();
        // As the click does in a window that has the focus.
        if (!grid->InplaceEditor())
            grid->SetEditorMode(true);
        // Fetched only now, because the cell editor may have come into being through SetEditorMode
        // just above.
        TqzInplaceEditor* cell = grid->InplaceEditor();
        ASSERT_NE(cell, nullptr);
        // The old size is selected and removed first; otherwise typing UNLIMITED over 1024 could
        // leave a mix of both in the cell.
        QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(cell, Qt::Key_Delete);
        QTest::keyClicks(cell, size);
        // Enter ends the cell edit, so the callers can look at BuildScript straight afterwards.
        QTest::keyClick(cell, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Stored quota of the user on the tablespace in KB, "-1" unlimited, "" none.
    QString StoredQuota(const QString& user, const QString& tablespace)
    {
        // MAXBLOCKS counts database blocks, so it is turned into KB: 128 blocks of 8192 bytes give
        // 128 * 8192 / 1024 = 1024. DECODE keeps -1 out of that sum, where it would become -8.
        const QStringList rows = Rows(
            QStringLiteral("QSADMIN"),
            QStringLiteral(
                "SELECT DECODE(Q.MAXBLOCKS, -1, -1, Q.MAXBLOCKS * TS.BLOCKSIZE / 1024) FROM SYS.TS$ TS, "
                "SYS.TSQ$ Q, DBA_USERS U WHERE TS.TS# = Q.TS# AND Q.USER# = U.USER_ID AND U.USERNAME = ") +
                QuoteLiteral(user) + QStringLiteral(" AND TS.NAME = ") + QuoteLiteral(tablespace));
        // No row means that no quota was ever set. A quota of zero comes back as "0", so callers
        // that treat both alike have to test for both.
        return rows.isEmpty() ? QString() : rows.first();
    }

    TfrmObject* w = nullptr;
};

// Compares what the editor shows of an existing user with the dictionary, then checks that opening
// it again reuses the window and that a change undone by hand sends nothing.
TEST_F(UserEditorTest, AUserOfTheListOpensWithItsAccountQuotasAndGrants)
{
    TfrmUser* editor = OpenFromList("TEASHOP");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("USER - TEASHOP @ ") + w->DatabaseName());
    EXPECT_FALSE(editor->pnlName()->isEnabled());
    // For an existing user the box holds a placeholder, not the password.
    EXPECT_EQ(editor->txtPassword1()->text(), kPasswordPlaceholder);
    EXPECT_EQ(editor->txtPassword1()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(editor->rdoPassYes()->isChecked());
    // Rows joins the columns of a row with "|", so the three combo texts are joined the same way
    // and compared as one string.
    const QStringList account = Rows(
        QStringLiteral("QSADMIN"), "SELECT DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE FROM DBA_USERS "
                                   "WHERE USERNAME = 'TEASHOP'");
    ASSERT_EQ(account.size(), 1);
    EXPECT_EQ(editor->cmbDefault()->currentText() + "|" + editor->cmbTemporary()->currentText() + "|" +
                  editor->cmbProfile()->currentText(),
              account.first());
    // Ticked and Grants write their entries in the same form, a trailing * standing for the admin
    // option, so the two lists compare directly.
    EXPECT_EQ(Ticked(editor->fraGrantee()->chkRole()), Grants("DBA_ROLE_PRIVS", "GRANTED_ROLE", "TEASHOP"));
    EXPECT_EQ(Ticked(editor->fraGrantee()->chkSys()), Grants("DBA_SYS_PRIVS", "PRIVILEGE", "TEASHOP"));
    // Every tablespace is listed; those with a quota show it.
    EXPECT_GE(editor->grdTBS()->RowCount(), 2);
    for (int r = 1; r < editor->grdTBS()->RowCount(); ++r) {
        const QString stored = StoredQuota("TEASHOP", editor->grdTBS()->Cells(0, r));
        const QString shown = editor->grdTBS()->Cells(1, r);
        // Three cases: -1 is shown as a word, no quota and a zero quota both as an empty cell,
        // anything else as its number of KB.
        if (stored == "-1")
            EXPECT_EQ(shown, "UNLIMITED");
        else if (stored.isEmpty() || stored == "0")
            EXPECT_EQ(shown, "");
        else
            EXPECT_EQ(shown, stored);
    }
    EXPECT_FALSE(editor->Modified());

    // Opening it again brings the same window forward.
    OpenFromList("TEASHOP");
    EXPECT_EQ(Editors<TfrmUser>().size(), 1);
    // Nothing to apply while nothing changed; a tick given and taken back finds nothing either.
    editor->UpdateActions();
    // The state of the action is refreshed by the explicit UpdateActions call before it is read.
    EXPECT_FALSE(editor->actCompile()->isEnabled());
    // The first click changes the tick and the second restores it. The apply action is enabled all
    // the same, so it is the apply itself that has to compare and find no difference.
    ClickBox(editor->fraGrantee()->chkRole(), "TEASHOP_READER", false);
    ClickBox(editor->fraGrantee()->chkRole(), "TEASHOP_READER", false);
    editor->UpdateActions();
    EXPECT_TRUE(editor->actCompile()->isEnabled());
    {
        // The prompter lives only in this block, so its list of texts holds the dialogs of this
        // one apply and no others.
        const ScriptedPrompter warn(PressOK());
        editor->actCompile()->trigger();
        EXPECT_EQ(warn.texts(), QStringList{"変更箇所が見つかりませんでした。"});
    }
}

// A script from the source page begins by dropping the user, so a refusal that came after the
// first statement would lose the account. The test therefore checks both that nothing was run and
// that the user still has its roles.
TEST_F(UserEditorTest, TheSourcePagePlaceholderIsRefusedAndTheUserStaysIntact)
{
    TfrmUser* editor = OpenFromList("TEAREAD");
    ASSERT_NE(editor, nullptr);
    ShowPage(editor, editor->tabSource());
    ASSERT_EQ(editor->ActivePage(), editor->tabSource());
    const QStringList source = MemoLines(editor);
    ASSERT_GE(source.size(), 3);
    EXPECT_EQ(source.at(0), "CREATE USER TEAREAD");
    // The source page shows blanks between the quotes in place of the password, which the
    // dictionary does not give back.
    EXPECT_EQ(source.at(1), "IDENTIFIED BY \"          \"");
    EXPECT_TRUE(source.contains("GRANT TEASHOP_READER TO TEAREAD")) << source.join('\n').toStdString();
    // From here on scripts go to a recorder that does not run them, so the DROP expected further
    // down removes nobody.
    auto log = Record(editor);
    const QStringList before = Grants("DBA_ROLE_PRIVS", "GRANTED_ROLE", "TEAREAD");
    {
        const ScriptedPrompter warn(PressOK());
        editor->actCompile()->trigger();
        EXPECT_EQ(warn.texts(), QStringList{"パスワード（IDENTIFIED BY句）を入力してください。"});
    }
    // An empty call list shows that the refusal came before the runner was reached at all.
    EXPECT_TRUE(log->calls.isEmpty()) << log->calls.join(',').toStdString();
    EXPECT_EQ(Rows("QSADMIN", "SELECT USERNAME FROM DBA_USERS WHERE USERNAME = 'TEAREAD'"),
              QStringList{"TEAREAD"});
    EXPECT_EQ(Grants("DBA_ROLE_PRIVS", "GRANTED_ROLE", "TEAREAD"), before);
    // With a password typed in, the same text goes on: DROP first, then the script.
    TqzMemo* memo = editor->fraMemo()->txtSQL();
    QStringList typed = source;
    // Only the password line is replaced; the rest stays as the page produced it, which shows that
    // the placeholder alone caused the refusal.
    typed[1] = "IDENTIFIED BY \"Tearead2\"";
    memo->SetLines(typed);
    // SetLines puts the text in from code, not by typing, so the editor is told of the change by
    // hand.
    editor->OnChange();
    editor->actCompile()->trigger();
    ASSERT_GE(log->script.size(), 3);
    EXPECT_EQ(log->script.mid(0, 3), (QStringList{"DROP USER TEAREAD", "/", "CREATE USER TEAREAD"}));
}

// Takes one user through creation, reading back, change and reading back again, with saving,
// preview and execution window switched on, so that every place the password could reach is in use
// when the files are searched at the end.
TEST_F(UserEditorTest, ANewUserWithQuotasAndGrantsIsCreatedChangedAndReadBack)
{
    QTemporaryDir folder;
    const QString backups = folder.path() + "/backup/";
    QDir().mkpath(backups);
    // Saving before and after the run is on, into a folder of this test, and without dialogs,
    // which nothing here would answer.
    AppOption.SaveBeforeSrc = true;
    AppOption.SaveBeforeSrcDir = backups;
    AppOption.SaveBeforeSrcDialog = false;
    AppOption.SaveAfterSrc = true;
    AppOption.SaveAfterSrcDir = backups;
    AppOption.SaveAfterSrcDialog = false;
    // The preview is needed to check the masking in it. The execution window is left open after
    // the run so that its log can be read; the timer in apply closes it.
    AppOption.ShowDDL = true;
    AppOption.CloseDDL = false;
    sample::Knobs knobs = database->knobs();
    // The statement log keeps what the database received, the one place where the real password is
    // expected. Only this field of the knobs is changed and the set is put back whole.
    knobs.statementLog = true;
    database->setKnobs(knobs);

    // The users information window's new button.
    TfrmUserList* list = OpenFromMenu<TfrmUserList>("actAdminUser");
    ASSERT_NE(list, nullptr);
    list->Action("actNew")->trigger();
    ASSERT_EQ(Editors<TfrmUser>().size(), 1);
    TfrmUser* editor = Editors<TfrmUser>().first();
    EXPECT_EQ(editor->windowTitle(), "USER - 新規");
    EXPECT_TRUE(editor->pnlName()->isEnabled());
    // A user that does not exist yet has no source to show.
    EXPECT_EQ(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabSource())), false);

    Retype(editor->txtName(), "rt_user");
    // The name box turns typed letters into upper case, so rt_user becomes RT_USER.
    EXPECT_EQ(editor->ObjectName(), "RT_USER");
    {
        // No password yet; then two that differ; then a double quote.
        const ScriptedPrompter warn(PressOK());
        // Three applies meet three different refusals. In the last one both boxes hold the same
        // text, so the comparison passes and only the double quote, which would end the quoted
        // password early in the statement, is left to object to.
        editor->actCompile()->trigger();
        Retype(editor->txtPassword1(), "Secret1");
        Retype(editor->txtPassword2(), "Secret2");
        editor->actCompile()->trigger();
        Retype(editor->txtPassword1(), "a\"b");
        Retype(editor->txtPassword2(), "a\"b");
        editor->actCompile()->trigger();
        EXPECT_EQ(warn.texts(), (QStringList{"パスワードを入力して下さい。", "パスワードが一致しません。",
                                             "パスワードに「\"」は使用できません。"}));
    }
    Retype(editor->txtPassword1(), "Secret1");
    Retype(editor->txtPassword2(), "Secret1");
    EXPECT_EQ(editor->txtPassword1()->text(), "Secret1") << "the password keeps its case";
    // Typed into the line edit of the combo box, as a user may do without opening the list.
    Retype(editor->cmbDefault()->lineEdit(), "USERS");
    TypeQuota(editor, "USERS", "1024");
    ClickBox(editor->fraGrantee()->chkRole(), "TEASHOP_READER", false);
    ClickBox(editor->fraGrantee()->chkSys(), "CREATE SESSION", true); // the admin box ticks both
    EXPECT_TRUE(editor->Modified());
    // All account clauses make up one statement, each grant is a statement of its own, and "/"
    // ends each. Settings left alone, such as the temporary tablespace and the profile, add no
    // clause.
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"CREATE USER RT_USER", "IDENTIFIED BY \"Secret1\"", "DEFAULT TABLESPACE USERS",
                           "QUOTA 1024K ON USERS", "/", "GRANT TEASHOP_READER TO RT_USER", "/",
                           "GRANT CREATE SESSION TO RT_USER WITH ADMIN OPTION", "/"}));

    QString previewText;
    QStringList execLog;
    // The prompter and the timer are set up before the trigger, since the dialog and the execution
    // window appear while the trigger is still running. What they read is left in previewText and
    // execLog for the checks after the call.
    const auto apply = [&] {
        const ScriptedPrompter preview([&](QDialog& d) {
            auto* window = qobject_cast<TfrmDDLPreview*>(&d);
            EXPECT_NE(window, nullptr);
            // Returning 0 answers an unexpected dialog as rejected, so the test fails instead of
            // hanging.
            if (!window)
                return 0;
            // The text is read before OK is clicked, while the window is certainly still there.
            previewText = window->txtLog()->Text();
            window->btnOK()->click();
            return window->result();
        });
        // Looks every 5 ms for the execution window, which does not exist yet when the timer
        // starts.
        auto* timer = new QTimer(main.get());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [&execLog, timer] {
            TfrmDDLExec* exec = TfrmDDLExec::Current();
            // The button carries this caption only once the run is over; before that the window
            // must not be closed.
            if (exec && exec->btnCancel()->text() == QStringLiteral("終了(&X)")) {
                // The lines are taken before the window closes. The timer is inside its own signal
                // here, so it is removed with deleteLater and not deleted at once.
                execLog = exec->LogLines();
                timer->deleteLater();
                exec->close();
            }
        });
        timer->start();
        editor->actCompile()->trigger();
    };
    apply();
    // ErrorCount belongs to the class and not to a window, so it can still be asked after the
    // window has closed.
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0) << execLog.join('\n').toStdString();
    EXPECT_TRUE(previewText.contains("IDENTIFIED BY \"********\"")) << previewText.toStdString();
    EXPECT_FALSE(previewText.contains("Secret1"));
    EXPECT_TRUE(execLog.join('\n').contains("IDENTIFIED BY \"********\""))
        << execLog.join('\n').toStdString();
    EXPECT_FALSE(execLog.join('\n').contains("Secret1"));
    // The counterpart of the masking checks: the stars are for display, and the statement sent
    // carries the password as typed.
    EXPECT_TRUE(database->statementLog().join('\n').contains("IDENTIFIED BY \"Secret1\""));

    // Read back from the dictionary and shown again.
    EXPECT_FALSE(editor->IsNew());
    // A successful create turns the editor into one for the existing user, so the title now has
    // the name and the database.
    EXPECT_EQ(editor->windowTitle(), "USER - RT_USER @ " + w->DatabaseName());
    EXPECT_EQ(Rows("QSADMIN",
                   "SELECT DEFAULT_TABLESPACE, ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = 'RT_USER'"),
              QStringList{"USERS|OPEN"});
    EXPECT_EQ(StoredQuota("RT_USER", "USERS"), "1024");
    EXPECT_EQ(Grants("DBA_ROLE_PRIVS", "GRANTED_ROLE", "RT_USER"), QStringList{"TEASHOP_READER"});
    EXPECT_EQ(Grants("DBA_SYS_PRIVS", "PRIVILEGE", "RT_USER"), QStringList{"CREATE SESSION*"});
    // The reload replaces the typed password with the placeholder, so a later apply does not set
    // it again.
    EXPECT_EQ(editor->txtPassword1()->text(), kPasswordPlaceholder);
    EXPECT_EQ(editor->grdTBS()->Cells(1, QuotaRow(editor, "USERS")), "1024");
    EXPECT_EQ(Ticked(editor->fraGrantee()->chkRole()), QStringList{"TEASHOP_READER"});
    EXPECT_EQ(Ticked(editor->fraGrantee()->chkSys()), QStringList{"CREATE SESSION*"});
    // The new user logs on with the password as typed.
    TqzObjectLogon logon = Logon("RT_USER");
    logon.Password = "Secret1";
    // The logon proves that the password arrived with its capital S, which no dictionary view
    // could show.
    EXPECT_NO_THROW(Open(logon));

    // Changed: locked, an unlimited quota, the reader role taken away, the admin option of
    // CREATE SESSION taken away alone.
    QTest::mouseClick(editor->chkLock(), Qt::LeftButton, {}, QPoint(8, editor->chkLock()->height() / 2));
    TypeQuota(editor, "USERS", "UNLIMITED");
    ClickBox(editor->fraGrantee()->chkRole(), "TEASHOP_READER", false);
    // Clicking the admin box again takes away the admin option and leaves the privilege ticked.
    ClickBox(editor->fraGrantee()->chkSys(), "CREATE SESSION", true);
    // Oracle cannot withdraw the admin option by itself, so the privilege is revoked and granted
    // again without it. There is no IDENTIFIED BY line, because the password was not touched.
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"ALTER USER RT_USER", "ACCOUNT LOCK", "QUOTA UNLIMITED ON USERS", "/",
                           "REVOKE TEASHOP_READER FROM RT_USER", "/", "REVOKE CREATE SESSION FROM RT_USER",
                           "/", "GRANT CREATE SESSION TO RT_USER", "/"}));
    apply();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0) << execLog.join('\n').toStdString();
    EXPECT_EQ(Rows("QSADMIN", "SELECT ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = 'RT_USER'"),
              QStringList{"LOCKED"});
    EXPECT_EQ(StoredQuota("RT_USER", "USERS"), "-1");
    EXPECT_TRUE(Grants("DBA_ROLE_PRIVS", "GRANTED_ROLE", "RT_USER").isEmpty());
    EXPECT_EQ(Grants("DBA_SYS_PRIVS", "PRIVILEGE", "RT_USER"), QStringList{"CREATE SESSION"});
    // From here the editor is checked after its second reload; the lock and the quota have to come
    // from the dictionary as well as from the clicks.
    EXPECT_TRUE(editor->chkLock()->isChecked());
    EXPECT_EQ(editor->grdTBS()->Cells(1, QuotaRow(editor, "USERS")), "UNLIMITED");
    EXPECT_FALSE(editor->Modified());

    // No file of the run holds the password: backups, settings, history.
    int files = 0;
    // Searches the backup folder and the folders of the fixture, with subfolders and hidden files,
    // so that settings and history are covered too.
    for (const QString& root : {folder.path(), folders.root()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            EXPECT_FALSE(bytes.contains("Secret1")) << file.fileName().toStdString();
            // In UTF-16 a zero byte follows or precedes each of these letters, so the plain byte
            // search above would miss the password. The bytes are therefore read a second time as
            // 16-bit units.
            EXPECT_FALSE(
                QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2)
                    .contains("Secret1"))
                << file.fileName().toStdString();
            if (file.fileName().startsWith(backups))
                ++files;
        }
    }
    // Without a backup file the search above would pass for want of anything to search.
    EXPECT_GE(files, 1);
}

// When a script breaks off half way, the user exists but lacks a grant. The editor must then
// continue from the state in the dictionary: a second CREATE USER would fail, and a tick left
// standing would hide the missing grant.
TEST_F(UserEditorTest, ANewUserWhoseThirdStatementFailedIsEditedAsItNowStands)
{
    WorkExecutionWindow(true);
    TfrmUser* editor = qobject_cast<TfrmUser*>(w->OpenObject(otUser, QString(), QString(), omDefine));
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtName(), "rt_part");
    Retype(editor->txtPassword1(), "Secret1");
    Retype(editor->txtPassword2(), "Secret1");
    ClickBox(editor->fraGrantee()->chkRole(), "TEASHOP_READER", false);
    ClickBox(editor->fraGrantee()->chkSys(), "CREATE SESSION", false);
    // The error strikes once; the same grant goes through at the end of the test.
    database->injectError({"GRANT CREATE SESSION TO RT_PART", 1031, 1, "insufficient privileges"});
    {
        const ScriptedPrompter told(PressOK());
        editor->actCompile()->trigger();
        // The message names the two statements that ran and not the one that failed.
        EXPECT_EQ(told.texts(), QStringList{"スクリプトの一部だけが実行されました。実行された文:\r\n"
                                            "  CREATE USER RT_PART\r\n"
                                            "  GRANT TEASHOP_READER TO RT_PART"});
    }
    EXPECT_TRUE(executionLog.join('\n').contains("ORA-01031")) << executionLog.join('\n').toStdString();
    // The user exists: the editor edits it, reloaded, and the next apply sends what is left.
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "USER - RT_PART @ " + w->DatabaseName());
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(Ticked(editor->fraGrantee()->chkRole()), QStringList{"TEASHOP_READER"});
    // The tick the user had set is gone after the reload, because the grant was never made. The
    // next click therefore sets it again.
    EXPECT_TRUE(Ticked(editor->fraGrantee()->chkSys()).isEmpty());
    ClickBox(editor->fraGrantee()->chkSys(), "CREATE SESSION", false);
    // Only the missing grant is left to send; the user and its role are already there.
    EXPECT_EQ(editor->BuildScript(), (QStringList{"GRANT CREATE SESSION TO RT_PART", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(Grants("DBA_SYS_PRIVS", "PRIVILEGE", "RT_PART"), QStringList{"CREATE SESSION"});
}

// The editor has to find its user again after the create, and the text in the name box is not the
// dictionary name while it carries quotes. Both the full and the partial create go through that
// lookup.
TEST_F(UserEditorTest, ATypedQuotedNameIsReadBackAsTheDictionaryHoldsIt)
{
    WorkExecutionWindow(true);
    // Created whole, and created up to a grant that failed: either way the editor goes on with
    // the user it made.
    const struct
    {
        // Text typed into the name box with its quotes; held is the dictionary name expected from
        // it. Typed "low" becomes LOW, so quotes do not keep the small letters here.
        QString typed;
        QString held;
        // Start of the statement that is to fail, or null when the whole script should succeed.
        const char* failing;
        // Messages expected during the apply. An empty list means that no dialog may appear.
        QStringList told;
        // System privileges expected to be ticked after the reload: none when the grant failed.
        QStringList granted;
    } cases[] = {
        {"\"low\"", "LOW", nullptr, {}, {"CREATE SESSION"}},
        {"\"rt_low\"",
         "RT_LOW",
         "GRANT CREATE SESSION TO",
         {"スクリプトの一部だけが実行されました。実行された文:\r\n"
          "  CREATE USER \"RT_LOW\""},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TfrmUser* editor = qobject_cast<TfrmUser*>(w->OpenObject(otUser, QString(), QString(), omDefine));
        ASSERT_NE(editor, nullptr);
        Retype(editor->txtName(), c.typed);
        Retype(editor->txtPassword1(), "Secret1");
        Retype(editor->txtPassword2(), "Secret1");
        ClickBox(editor->fraGrantee()->chkSys(), "CREATE SESSION", false);
        if (c.failing)
            database->injectError({c.failing, 1031, 1, "insufficient privileges"});
        {
            const ScriptedPrompter told(PressOK());
            editor->actCompile()->trigger();
            EXPECT_EQ(told.texts(), c.told);
        }
        // The held name is compared exactly, so a user created under the quoted or small-letter
        // name would not be found.
        EXPECT_EQ(Rows("QSADMIN", "SELECT USERNAME FROM DBA_USERS WHERE USERNAME = " + QuoteLiteral(c.held)),
                  QStringList{c.held})
            << executionLog.join('\n').toStdString();
        EXPECT_FALSE(editor->IsNew());
        // From here on the editor uses the name without quotes, in its title as well.
        EXPECT_EQ(editor->ObjectName(), c.held);
        EXPECT_EQ(editor->windowTitle(), "USER - " + c.held + " @ " + w->DatabaseName());
        EXPECT_FALSE(editor->Modified());
        EXPECT_EQ(Ticked(editor->fraGrantee()->chkSys()), c.granted);
    }
}

// The list stays open throughout, so the new user can appear in it, and vanish again, only if the
// editor's create and delete refresh it and the tree.
TEST_F(UserEditorTest, AUserCreatedOrDroppedInItsEditorShowsInTheUsersListAndTheTree)
{
    TfrmUserList* list = OpenFromMenu<TfrmUserList>("actAdminUser");
    ASSERT_NE(list, nullptr);
    list->Action("actNew")->trigger();
    ASSERT_EQ(Editors<TfrmUser>().size(), 1);
    TfrmUser* editor = Editors<TfrmUser>().first();
    Retype(editor->txtName(), "rt_shown");
    Retype(editor->txtPassword1(), "Secret1");
    Retype(editor->txtPassword2(), "Secret1");
    WorkExecutionWindow(true);
    editor->actCompile()->trigger();
    // Fatal, because without a created user the remaining checks would say nothing.
    ASSERT_FALSE(editor->IsNew()) << executionLog.join('\n').toStdString();
    EXPECT_NE(Item(list->lstObject(), "RT_SHOWN"), nullptr);
    EXPECT_TRUE(FirstLevel(w).contains("RT_SHOWN")) << TreeDump(w).toStdString();

    {
        const ScriptedPrompter answers([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            // The question has a Yes button and the closing message does not, so one handler
            // answers both: Yes where it is offered, otherwise OK.
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        });
        editor->actDelete()->trigger();
        EXPECT_EQ(answers.texts(),
                  (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    }
    EXPECT_EQ(Item(list->lstObject(), "RT_SHOWN"), nullptr);
    EXPECT_FALSE(FirstLevel(w).contains("RT_SHOWN")) << TreeDump(w).toStdString();
}

// UNLIMITED TABLESPACE overrides single quotas, so the 100K stored for USERS must neither be shown
// nor turn up as a QUOTA clause in the source.
TEST_F(UserEditorTest, UnlimitedTablespaceShowsEveryQuotaUnlimitedAndWritesNone)
{
    Execute("QSADMIN", {"CREATE USER UT_USER IDENTIFIED BY \"pw\" QUOTA 100K ON USERS",
                        "GRANT UNLIMITED TABLESPACE TO UT_USER"});
    TfrmUser* editor = qobject_cast<TfrmUser*>(w->OpenObject(otUser, QString(), "UT_USER", omDefine));
    ASSERT_NE(editor, nullptr);
    // With the privilege in force there is nothing to set for a single tablespace, so the grid
    // cannot be edited.
    EXPECT_FALSE(editor->QuotaEditable());
    for (int r = 1; r < editor->grdTBS()->RowCount(); ++r)
        EXPECT_EQ(editor->grdTBS()->Cells(1, r), "UNLIMITED");
    ShowPage(editor, editor->tabSource());
    for (const QString& line : MemoLines(editor))
        EXPECT_FALSE(line.startsWith("QUOTA")) << line.toStdString();
}

// The user begins both expired and locked, and owns a table so that a plain DROP USER has to fail.
TEST_F(UserEditorTest, ExpiredAndLockedUserUnlockedAndDeletedWithCascade)
{
    Execute("QSADMIN", {"CREATE USER DEL_ME IDENTIFIED BY \"pw\" PASSWORD EXPIRE ACCOUNT LOCK",
                        "CREATE TABLE DEL_ME.T (N NUMBER)"});
    TfrmUser* editor = qobject_cast<TfrmUser*>(w->OpenObject(otUser, QString(), "DEL_ME", omDefine));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->chkLock()->isChecked());
    EXPECT_TRUE(editor->chkPass()->isChecked());
    // The expiry is shown but cannot be unticked; unlocking is the only change made here.
    EXPECT_FALSE(editor->chkPass()->isEnabled());
    QTest::mouseClick(editor->chkLock(), Qt::LeftButton, {}, QPoint(8, editor->chkLock()->height() / 2));
    // The script has the one changed clause, so the expiry is left as it was.
    EXPECT_EQ(editor->BuildScript(), (QStringList{"ALTER USER DEL_ME", "ACCOUNT UNLOCK", "/"}));
    editor->actCompile()->trigger();
    // EXPIRED and not OPEN: unlocking removes only the lock half of the status.
    EXPECT_EQ(Rows("QSADMIN", "SELECT ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = 'DEL_ME'"),
              QStringList{"EXPIRED"});

    // Delete: without CASCADE the owner of a table cannot go; with it, it goes.
    {
        const ScriptedPrompter answers([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        });
        // Here the check box in the question is left as it is, so the drop goes out without
        // CASCADE and the database refuses it.
        editor->actDelete()->trigger();
        EXPECT_EQ(answers.texts().first(), "オブジェクトを削除しますか？");
        EXPECT_EQ(answers.count(), 2)
            << answers.texts().join('|').toStdString(); // the question and the error
    }
    EXPECT_EQ(Rows("QSADMIN", "SELECT USERNAME FROM DBA_USERS WHERE USERNAME = 'DEL_ME'"),
              QStringList{"DEL_ME"});
    {
        const ScriptedPrompter answers([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            // Ticks whatever check box the question offers, which turns the drop into one with
            // CASCADE.
            for (QCheckBox* check : box.findChildren<QCheckBox*>())
                check->setChecked(true);
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        });
        editor->actDelete()->trigger();
        EXPECT_EQ(answers.texts(),
                  (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    }
    EXPECT_TRUE(Rows("QSADMIN", "SELECT USERNAME FROM DBA_USERS WHERE USERNAME = 'DEL_ME'").isEmpty());
    // The editor goes away after the drop; pending events are handled first so that it is no
    // longer counted.
    QApplication::processEvents();
    EXPECT_TRUE(Editors<TfrmUser>().isEmpty());
}

// Several selected privileges are revoked one after another after a single question. The test
// makes the first of them fail, to show that the loop stops there and the list is read again, and
// then revokes the rest without trouble.
TEST_F(UserEditorTest, ObjectPrivilegesAreListedAndRevokedUntilTheFirstFailure)
{
    Execute("QSADMIN",
            {"CREATE USER OP_USER IDENTIFIED BY \"pw\"",
             "GRANT SELECT ON TEASHOP.TEA_PRODUCT TO OP_USER WITH GRANT OPTION",
             "GRANT SELECT ON TEASHOP.TEA_SHOP TO OP_USER", "GRANT UPDATE ON TEASHOP.TEA_SHOP TO OP_USER"});
    TfrmUser* editor = qobject_cast<TfrmUser*>(w->OpenObject(otUser, QString(), "OP_USER", omDefine));
    ASSERT_NE(editor, nullptr);
    QListWidget* lst = editor->fraGrantee()->lstObj();
    QStringList lines;
    for (int i = 0; i < lst->count(); ++i)
        lines << lst->item(i)->text();
    EXPECT_EQ(lines, (QStringList{"SELECT ON TEASHOP.TEA_PRODUCT", "SELECT ON TEASHOP.TEA_SHOP",
                                  "UPDATE ON TEASHOP.TEA_SHOP"}));
    EXPECT_EQ(lst->item(0)->foreground().color(), QColor(Qt::red)) << "granted with grant option";

    // The first of two selected lines was revoked meanwhile: its error stops the loop.
    Execute("QSADMIN", {"REVOKE SELECT ON TEASHOP.TEA_SHOP FROM OP_USER"});
    lst->clearSelection();
    lst->item(1)->setSelected(true);
    lst->item(2)->setSelected(true);
    // The Delete key below goes to the list, which has the focus as it would for a user.
    lst->setFocus();
    {
        // Counts the questions apart from the other dialogs, because two selected lines must lead
        // to one question, not two.
        int question = 0;
        const ScriptedPrompter answers([&question](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            if (box.button(IDYES)) {
                ++question;
                // Sets every box explicitly: the one beginning with FORCE is ticked, any other is
                // cleared.
                for (QCheckBox* check : box.findChildren<QCheckBox*>())
                    check->setChecked(check->text().startsWith("FORCE"));
                return ScriptedPrompter::press(d, IDYES);
            }
            return ScriptedPrompter::press(d, IDOK);
        });
        QTest::keyClick(lst, Qt::Key_Delete);
        EXPECT_EQ(question, 1);
        // The question and the error, and no third dialog for the second line.
        EXPECT_EQ(answers.count(), 2);
        EXPECT_FALSE(answers.texts().contains("権限を取り消しました。"));
    }
    // UPDATE was selected too but comes after the failing line, so it must still be granted.
    EXPECT_EQ(Rows("QSADMIN", "SELECT PRIVILEGE FROM DBA_TAB_PRIVS WHERE GRANTEE = 'OP_USER' AND "
                              "TABLE_NAME = 'TEA_SHOP'"),
              QStringList{"UPDATE"});
    // Three lines less the stale one: the reload happens after a failure as well.
    EXPECT_EQ(lst->count(), 2) << "reloaded";

    // Both remaining lines go.
    lst->selectAll();
    {
        const ScriptedPrompter answers([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        });
        QTest::keyClick(lst, Qt::Key_Delete);
        // One question and one closing message, though two privileges were revoked.
        EXPECT_EQ(answers.texts(),
                  (QStringList{"オブジェクト権限を取り消しますか？", "権限を取り消しました。"}));
    }
    EXPECT_EQ(lst->count(), 0);
    EXPECT_TRUE(Rows("QSADMIN", "SELECT PRIVILEGE FROM DBA_TAB_PRIVS WHERE GRANTEE = 'OP_USER'").isEmpty());
}

// Two roles whose names differ only in case are two roles: the one granted is ticked, and the
// script and the revoke name it as the dictionary holds it.
TEST_F(UserEditorTest, TwoRolesDifferingOnlyInCaseAreTickedAndNamedAsHeld)
{
    WorkExecutionWindow(true);
    // The quotes keep the case, so these are two separate roles. Only the mixed-case one is
    // granted.
    Execute("QSADMIN", {"CREATE ROLE \"Mixed Role\"", "CREATE ROLE \"MIXED ROLE\"",
                        "CREATE USER MX_USER IDENTIFIED BY \"pw\"", "GRANT \"Mixed Role\" TO MX_USER"});
    TfrmUser* editor = OpenFromList("MX_USER");
    ASSERT_NE(editor, nullptr);
    TqzCheckListBox* roles = editor->fraGrantee()->chkRole();
    // Both roles have to be in the list as lines of their own; one line for the two would make the
    // tick ambiguous.
    ASSERT_GE(Line(roles, "MIXED ROLE"), 0);
    ASSERT_GE(Line(roles, "Mixed Role"), 0);
    EXPECT_EQ(Ticked(roles), QStringList{"Mixed Role"});

    ShowPage(editor, editor->tabSource());
    const QStringList source = MemoLines(editor);
    EXPECT_TRUE(source.contains("GRANT \"Mixed Role\" TO MX_USER")) << source.join('\n').toStdString();
    // The search is case-sensitive, so it finds only the upper-case role, which was not granted.
    EXPECT_FALSE(source.join('\n').contains("MIXED ROLE")) << source.join('\n').toStdString();

    // Taken away and given to the other: each by its own name.
    ShowPage(editor, editor->tabDefine());
    // The first click takes the granted role away, the second ticks the other one. A lookup that
    // ignored case would hit the same line twice and cancel out.
    ClickBox(roles, "Mixed Role", false);
    ClickBox(roles, "MIXED ROLE", false);
    EXPECT_EQ(editor->BuildScript(), (QStringList{"GRANT \"MIXED ROLE\" TO MX_USER", "/",
                                                  "REVOKE \"Mixed Role\" FROM MX_USER", "/"}));
    {
        const ScriptedPrompter told(PressOK());
        editor->actCompile()->trigger();
        // No dialog at all, neither a partial run nor a complaint that nothing changed.
        EXPECT_TRUE(told.texts().isEmpty()) << told.texts().join('\n').toStdString();
    }
    EXPECT_EQ(Grants("DBA_ROLE_PRIVS", "GRANTED_ROLE", "MX_USER"), QStringList{"MIXED ROLE"});
    EXPECT_EQ(Ticked(roles), QStringList{"MIXED ROLE"});
    EXPECT_FALSE(editor->Modified());
}

// Takes each name of the shared list through create, grant, revoke and drop, so that every
// statement the editor builds has to quote it properly. The dictionary is asked after each step,
// because a badly quoted name could also hit some other object.
TEST_F(UserEditorTest, HostileNamesGoThroughCreateAlterRevokeAndDrop)
{
    WorkExecutionWindow(true);
    for (const HostileName& h : kHostileNames) {
        SCOPED_TRACE(h.Name);
        const QString name = h.name();
        // Users and roles share one namespace in Oracle, so the role needs a name different from
        // the user's.
        const QString role = "r_" + name;
        Execute("QSADMIN", {"CREATE ROLE " + QuoteIdentifier(role)});
        TfrmUser* editor = qobject_cast<TfrmUser*>(w->OpenObject(otUser, QString(), QString(), omDefine));
        ASSERT_NE(editor, nullptr);
        // Set as it is, because typing through Retype would change the letters to upper case.
        editor->txtName()->SetTextAsIs(name);
        Retype(editor->txtPassword1(), "pw");
        Retype(editor->txtPassword2(), "pw");
        ClickBox(editor->fraGrantee()->chkRole(), role, false);
        editor->actCompile()->trigger();
        EXPECT_EQ(Rows("QSADMIN", "SELECT USERNAME FROM DBA_USERS WHERE USERNAME = " + QuoteLiteral(name)),
                  QStringList{name})
            << executionLog.join('\n').toStdString();
        EXPECT_EQ(Grants("DBA_ROLE_PRIVS", "GRANTED_ROLE", name), QStringList{role});
        // The second click on the same role takes it away again, which makes the next apply a
        // REVOKE.
        ClickBox(editor->fraGrantee()->chkRole(), role, false);
        editor->actCompile()->trigger();
        EXPECT_TRUE(Grants("DBA_ROLE_PRIVS", "GRANTED_ROLE", name).isEmpty());
        const ScriptedPrompter yes([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        });
        editor->actDelete()->trigger();
        EXPECT_TRUE(Rows("QSADMIN", "SELECT USERNAME FROM DBA_USERS WHERE USERNAME = " + QuoteLiteral(name))
                        .isEmpty());
        // Lets the editor of the dropped user go before the next name opens a new one.
        QApplication::processEvents();
    }
}

} // namespace

namespace {

// The prefix is compared with its case, and the editor puts it in front itself when external
// authentication is chosen. The test covers adding it, not adding it twice, and the question asked
// when the name lacks it.
TEST_F(UserEditorTest, OsAuthenticationPutsThePrefixInFrontOnceAndAsksForANameWithoutIt)
{
    TfrmUser* editor = qobject_cast<TfrmUser*>(w->OpenObject(otUser, QString(), QString(), omDefine));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->OSPrm(), "ops$");
    Retype(editor->txtName(), "scott");
    const auto click = [](QWidget* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    };
    click(editor->rdoExternally());
    // The prefix keeps its small letters although the typed name was changed to upper case.
    EXPECT_EQ(editor->ObjectName(), "ops$SCOTT");
    EXPECT_FALSE(editor->txtPassword1()->isEnabled());
    // Going to password authentication and back must not lead to ops$ops$SCOTT.
    click(editor->rdoPassYes());
    click(editor->rdoExternally());
    EXPECT_EQ(editor->ObjectName(), "ops$SCOTT") << "once";
    click(editor->rdoGlobally());
    // Visibility is asked relative to the editor, so the answer does not depend on whether the
    // window itself is on screen.
    EXPECT_TRUE(editor->txtExternalName()->isVisibleTo(editor));
    EXPECT_FALSE(editor->txtPassword1()->isVisibleTo(editor));
    click(editor->rdoExternally());

    // Typed in upper case, the name lacks the prefix as the database holds it: No runs nothing.
    Retype(editor->txtName(), "ops$scott");
    Retype(editor->cmbDefault()->lineEdit(), "USERS");
    auto log = Record(editor);
    {
        const ScriptedPrompter no([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
        editor->actCompile()->trigger();
        EXPECT_EQ(no.texts(), QStringList{"名前の先頭に\"ops$\"がありません。このまま作成しますか？"});
    }
    // No ends the apply before the runner is reached.
    EXPECT_TRUE(log->calls.isEmpty());
    {
        // Yes goes on; the recording runner creates nothing, so the reload finds no user.
        const ScriptedPrompter yes([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        });
        editor->actCompile()->trigger();
        // Text 0 is the question about the prefix and text 1 the failed reload. value gives an
        // empty string when the second dialog is missing, where at would abort the test program.
        EXPECT_EQ(yes.texts().value(1), "定義情報を読み込めませんでした。");
    }
    // The name goes in as typed, without an added prefix, and there is no password clause. The
    // script was recorded only after the Yes, so it appears once.
    EXPECT_EQ(log->script, (QStringList{"CREATE USER OPS$SCOTT", "IDENTIFIED EXTERNALLY",
                                        "DEFAULT TABLESPACE USERS", "/"}));
}

// Writes scripts straight to a device, without a user opening an editor, and checks the line ends
// as well as the text.
TEST_F(UserEditorTest, ScriptOutputWritesTheCreateScriptOfAUserAndOfARole)
{
    Execute("QSADMIN", {"CREATE ROLE SCRIPT_ROLE", "GRANT CREATE SESSION TO SCRIPT_ROLE WITH ADMIN OPTION"});
    // Returns what OutputScript writes for one object. The output is UTF-16, two bytes to a unit,
    // hence half the byte count.
    const auto script = [this](int type, const QString& name) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        w->OutputScript(type, QString(), name, buffer);
        const QByteArray bytes = buffer.data();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    };
    const QString user = script(otUser, "TEAREAD");
    EXPECT_TRUE(user.startsWith("CREATE USER TEAREAD\r\nIDENTIFIED BY \"          \"\r\n"))
        << user.toStdString();
    EXPECT_TRUE(user.contains("GRANT TEASHOP_READER TO TEAREAD\r\n/\r\n")) << user.toStdString();
    // Compared whole and not by parts, so an extra or missing line is noticed, and each line has
    // to end in a carriage return and line feed.
    EXPECT_EQ(
        script(otRole, "SCRIPT_ROLE"),
        "CREATE ROLE SCRIPT_ROLE\r\nNOT IDENTIFIED\r\n/\r\nGRANT CREATE SESSION TO SCRIPT_ROLE WITH ADMIN "
        "OPTION\r\n/\r\n");
    // For a user that does not exist nothing is written, not even the first line of a CREATE.
    EXPECT_TRUE(script(otUser, "NO_SUCH_USER").isEmpty());
    QApplication::processEvents();
    EXPECT_TRUE(Editors<TfrmUser>().isEmpty()) << "no window remains";
}

} // namespace

namespace {

// Changing the authentication back and forth makes the editor write the IDENTIFIED clause again
// although no password was typed. Sending the placeholder then would set the user's password to
// blanks, so the apply must ask for one instead.
TEST_F(UserEditorTest, ThePlaceholderIsNeverSentAsThePasswordOfAnAlteredAuthentication)
{
    TfrmUser* editor = qobject_cast<TfrmUser*>(w->OpenObject(otUser, QString(), "TEAREAD", omDefine));
    ASSERT_NE(editor, nullptr);
    const auto click = [](QWidget* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    };
    // The external name typed under global authentication, then password authentication
    // again with the placeholder untouched: the clause would carry the blanks.
    click(editor->rdoGlobally());
    Retype(editor->txtExternalName(), "CN=TEAREAD");
    click(editor->rdoPassYes());
    // Recorded and not run, so TEAREAD keeps its password whatever the script contains.
    auto log = Record(editor);
    {
        const ScriptedPrompter warn(PressOK());
        editor->actCompile()->trigger();
        // The untouched placeholder gets the same message as an empty password box.
        EXPECT_EQ(warn.texts(), QStringList{"パスワードを入力して下さい。"});
    }
    EXPECT_TRUE(log->calls.isEmpty());
    Retype(editor->txtPassword1(), "New pw");
    Retype(editor->txtPassword2(), "New pw");
    editor->actCompile()->trigger();
    // The blank and the capital letter survive inside the quotes, and the external name typed
    // earlier leaves no trace in the script.
    EXPECT_EQ(log->script, (QStringList{"ALTER USER TEAREAD", "IDENTIFIED BY \"New pw\"", "/"}));
}

} // namespace
