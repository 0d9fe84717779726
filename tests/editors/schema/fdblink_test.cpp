// The DATABASE LINK editor on the sample database: opened from the object list, the password
// rules, the password masked in the preview and the log but sent to the database and never
// written to a file, the other-owner refusal, the stored name read back, the connection
// test, delete and script output.

#include "editorfixture.h"

#include "editors/schema/dblinkmodel.h"
#include "editors/schema/fdblink.h"
#include "shell/fddlpreview.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QDirIterator>
#include <QFileDialog>
#include <QMenu>
#include <QTabWidget>

#include <algorithm>

namespace {

// Drives the database link editor from loading to compile, connection test, delete and script
// output, and follows the password on its way. The dictionary cannot give the password back, so a
// loaded link shows ten blanks, and a compile wants a real one unless the user is CURRENT_USER.
// BuildScript holds the password as typed; the preview, the log and saved files must show a mask,
// while the database gets the real text. The tests use either the recording runner, to prove that
// nothing ran, or the real windows, answered by a scripted prompter and a timer.
class DBLinkEditorTest : public SchemaEditorFixture
{
protected:
    void SetUp() override
    {
        SchemaEditorFixture::SetUp();
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
    }
    TfrmDBLink* OpenLink(TfrmObject* window, const QString& schema, const QString& name)
    {
        return qobject_cast<TfrmDBLink*>(window->OpenObject(otDatabaseLink, schema, name, omDefine));
    }
    // Reads the link through a separate administrator session, so checks see what the database
    // holds, not the editor's copy. The result is empty when there is no such link.
    std::optional<TqzDBLinkDef> Stored(const QString& schema, const QString& name)
    {
        auto session = Open(QStringLiteral("QSADMIN"));
        return LoadDBLink(*session, schema, name);
    }
    // Reads the source page line by line, so comparisons do not depend on the memo's line ends.
    static QStringList MemoLines(TqzObjEditor* editor)
    {
        QStringList lines;
        const TEditorStrings* text = editor->fraMemo()->txtSQL()->Lines();
        for (int i = 0; i < text->Count(); ++i)
            lines << text->Get(i);
        return lines;
    }

    TfrmObject* w = nullptr;
};

TEST_F(DBLinkEditorTest, DoubleClickOpensTheLinkWhoseSourceLacksThePassword)
{
    DoubleClickObject(w, {"TEASHOP", "DATABASE LINK"}, "TEA_HQ_LINK");

    ASSERT_EQ(Editors<TfrmDBLink>().size(), 1);
    TfrmDBLink* editor = Editors<TfrmDBLink>().first();
    EXPECT_EQ(editor->windowTitle(), "DATABASE LINK - TEASHOP.TEA_HQ_LINK @ " + w->DatabaseName());
    EXPECT_FALSE(editor->chkPublic()->isChecked());
    // Public or private and the name are fixed once a link exists; a new link leaves the public
    // box enabled.
    EXPECT_FALSE(editor->chkPublic()->isEnabled());
    EXPECT_FALSE(editor->pnlName()->isEnabled());
    EXPECT_EQ(editor->cmbUser()->currentText(), "HQ_READER");
    // The ten blanks are a placeholder, not a password, and a compile treats them as nothing
    // typed.
    EXPECT_EQ(editor->txtPassword()->text(), QString(10, ' '));
    EXPECT_EQ(editor->txtPassword()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(editor->txtUsing()->text(), "QSHQ");
    EXPECT_FALSE(editor->Modified());
    // The enabled state of the actions is brought up to date by hand before it is checked. This
    // matters for a trigger too, as a disabled QAction ignores it.
    editor->UpdateActions();
    EXPECT_TRUE(editor->actOpen()->isEnabled());
    const QList<QAction*> menu = editor->mnuObject()->actions();
    EXPECT_EQ(editor->mnuObject()->title(), "DATABASE LINK(&O)");
    EXPECT_EQ(menu.indexOf(editor->actOpen()), menu.indexOf(editor->actCompile()) + 1);

    // The source page shows IDENTIFIED BY without the password the dictionary cannot give;
    // compiling it unchanged is refused and runs nothing.
    ShowPage(editor, editor->tabSource());
    // The line is "IDENTIFIED BY " followed by the same ten blanks as in the password box.
    EXPECT_EQ(MemoLines(editor), (QStringList{"CREATE DATABASE LINK TEA_HQ_LINK", "CONNECT TO HQ_READER",
                                              "IDENTIFIED BY           ", "USING 'QSHQ'", "/"}));
    // The recorder would note a preview or an execution, so an empty call list proves that the
    // refusal came before either step.
    auto log = Record(editor);
    const ScriptedPrompter warn(PressOK());
    editor->UpdateActions();
    editor->actCompile()->trigger();
    EXPECT_EQ(warn.texts(), QStringList{"パスワード（IDENTIFIED BY句）を入力してください。"});
    EXPECT_TRUE(log->calls.isEmpty());
    EXPECT_TRUE(Stored("TEASHOP", "TEA_HQ_LINK").has_value());
}

TEST_F(DBLinkEditorTest, ThePasswordIsMaskedWhereShownSentToTheDatabaseAndNeverWritten)
{
    // The backup folder lies under the test's root folder, so the search through files further
    // down covers the backups too.
    const QString backups = folders.root() + QStringLiteral("/backup/");
    AppOption.SaveBeforeSrc = true;
    AppOption.SaveBeforeSrcDir = backups;
    AppOption.SaveBeforeSrcDialog = false;
    AppOption.SaveAfterSrc = true;
    AppOption.SaveAfterSrcDir = backups;
    AppOption.SaveAfterSrcDialog = false;
    AppOption.ShowDDL = true;
    AppOption.CloseDDL = false;
    // The knobs are copied, changed and put back, which keeps their other settings as they were.
    sample::Knobs knobs = database->knobs();
    knobs.statementLog = true;
    database->setKnobs(knobs);

    TfrmDBLink* editor = OpenLink(w, "TEASHOP", "TEA_HQ_LINK");
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtUsing(), QStringLiteral("QSHQ2"));
    {
        // The ten blanks of a loaded link count as no password; a double quote is refused.
        const ScriptedPrompter warn(PressOK());
        // Two refused compiles in a row: the first with the blanks still in the box, the second
        // with a double quote, which would end the quoted password early. The messages are
        // compared in that order.
        editor->actCompile()->trigger();
        Retype(editor->txtPassword(), QStringLiteral("a\"b"));
        editor->actCompile()->trigger();
        EXPECT_EQ(warn.texts(),
                  (QStringList{"パスワードを入力して下さい。", "パスワードに「\"」は使用できません。"}));
    }
    Retype(editor->txtPassword(), QStringLiteral("Secret1"));
    EXPECT_EQ(editor->txtPassword()->text(), "Secret1") << "the password keeps its case";
    // A changed link is dropped and created again under its name. The script carries the real
    // password, so masking has to happen where the script is shown or saved.
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"DROP DATABASE LINK TEA_HQ_LINK", "/", "CREATE DATABASE LINK TEA_HQ_LINK",
                           "CONNECT TO HQ_READER", "IDENTIFIED BY \"Secret1\"", "USING 'QSHQ2'", "/"}));

    QString previewText;
    // Accepts nothing but the preview: a save dialog or a message would fail the check and be
    // answered with 0, the rejected result.
    const ScriptedPrompter preview([&](QDialog& d) {
        auto* window = qobject_cast<TfrmDDLPreview*>(&d);
        EXPECT_NE(window, nullptr);
        if (!window)
            return 0;
        // The text is read before OK is clicked, while the preview is still open.
        previewText = window->txtLog()->Text();
        window->btnOK()->click();
        return window->result();
    });
    QStringList execLog;
    // Started before the compile, because the log has to be collected while the execution window
    // exists. Ticks that come before the window does find no current one and do nothing.
    auto* timer = new QTimer(main.get());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [&execLog, timer] {
        TfrmDDLExec* exec = TfrmDDLExec::Current();
        // The button's caption shows that the run has ended; until then the log may be incomplete.
        if (exec && exec->btnCancel()->text() == QStringLiteral("終了(&X)")) {
            execLog = exec->LogLines();
            // Stopped before the close, so that no later tick works on a window that is going
            // away.
            timer->stop();
            exec->close();
        }
    });
    timer->start();
    editor->actCompile()->trigger();

    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0) << execLog.join('\n').toStdString();
    // The quotes stay and the mask has eight asterisks for the seven characters of Secret1, so it
    // does not give away the length.
    EXPECT_TRUE(previewText.contains("IDENTIFIED BY \"********\"")) << previewText.toStdString();
    EXPECT_FALSE(previewText.contains("Secret1"));
    EXPECT_TRUE(execLog.join('\n').contains("IDENTIFIED BY \"********\""))
        << execLog.join('\n').toStdString();
    EXPECT_FALSE(execLog.join('\n').contains("Secret1"));
    // The database got the password as typed.
    EXPECT_TRUE(database->statementLog().join('\n').contains("IDENTIFIED BY \"Secret1\""));
    // Backups were written, none of them (nor any other file) with the password.
    int files = 0;
    // Hidden files and subfolders are included, so temporary files left behind are searched too.
    QDirIterator it(folders.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains("Secret1")) << file.fileName().toStdString();
        // The bytes are searched a second time as UTF-16, where a zero byte follows each ASCII
        // letter and the plain byte search would find nothing. Two bytes make one unit, hence the
        // halved size.
        EXPECT_FALSE(
            QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2)
                .contains("Secret1"))
            << file.fileName().toStdString();
        if (file.fileName().startsWith(backups))
            ++files;
    }
    // Without at least one backup the search above could pass with nothing to look at.
    EXPECT_GE(files, 1);
    // Reloaded as stored: the new connect string, the password unknown again.
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(editor->txtUsing()->text(), "QSHQ2");
    EXPECT_EQ(editor->txtPassword()->text(), QString(10, ' '));
    EXPECT_EQ(Stored("TEASHOP", "TEA_HQ_LINK")->Using, "QSHQ2");
}

// A password typed on either page: the preview, the log and the saved file show its operand as
// "********" and every other character as it was, even where the password equals a name or a
// letter of one; the database gets the text as typed.
TEST_F(DBLinkEditorTest, OnlyThePasswordOperandIsMaskedWhicheverPageItIsTypedOn)
{
    AppOption.ShowDDL = true;
    AppOption.CloseDDL = false;
    AppOption.Encoding = 2;
    sample::Knobs knobs = database->knobs();
    knobs.statementLog = true;
    database->setKnobs(knobs);
    // The password box adds the quotes itself, so HQ_READER becomes "HQ_READER". On the source
    // page the operand is what was typed, and an unquoted one gets a mask without quotes.
    const struct
    {
        const char* name;
        bool source;
        const char* typed;   // into the password box, or after IDENTIFIED BY on the source page
        const char* operand; // as the statement holds it
        const char* masked;
    } cases[] = {
        {"equal to the user name", false, "HQ_READER", "\"HQ_READER\"", "\"********\""},
        {"part of the link name", false, "HQ", "\"HQ\"", "\"********\""},
        {"one letter", false, "N", "\"N\"", "\"********\""},
        {"with a quote", false, "it's", "\"it's\"", "\"********\""},
        {"source page, one letter", true, "\"N\"", "\"N\"", "\"********\""},
        {"source page, unquoted, equal to the user name", true, "HQ_READER", "HQ_READER", "********"},
        {"source page, part of the link name", true, "LINK", "LINK", "********"},
        {"source page, with quotes", true, "\"a'b\"", "\"a'b\"", "\"********\""},
    };
    // One editor serves the whole table. A compile reloads the link, so the next row again finds
    // ten blanks and an unmodified editor.
    TfrmDBLink* editor = OpenLink(w, "TEASHOP", "TEA_HQ_LINK");
    ASSERT_NE(editor, nullptr);
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString identifiedBy = QStringLiteral("IDENTIFIED BY ");
        if (c.source) {
            ShowPage(editor, editor->tabSource());
            ASSERT_EQ(editor->ActivePage(), editor->tabSource());
            TqzMemo* memo = editor->fraMemo()->txtSQL();
            // The line is looked up by its exact text. A missing line gives -1 and stops the test
            // before any key is sent.
            const int row = MemoLines(editor).indexOf(identifiedBy + QString(10, ' '));
            ASSERT_GE(row, 0) << MemoLines(editor).join('|').toStdString();
            memo->setFocus();
            // The caret goes to the line, End moves it behind the blanks, and ten backspaces
            // remove exactly those, leaving "IDENTIFIED BY " for the typed text.
            memo->SetRowCol(row, 0);
            QTest::keyClick(memo, Qt::Key_End);
            for (int i = 0; i < 10; ++i)
                QTest::keyClick(memo, Qt::Key_Backspace);
            QTest::keyClicks(memo, QString::fromUtf8(c.typed));
            // Confirms that the memo took the keys unchanged; automatic upper-casing, for one,
            // would spoil the expected operand.
            ASSERT_EQ(MemoLines(editor).value(row), identifiedBy + QString::fromUtf8(c.typed));
        } else {
            ShowPage(editor, editor->tabDefine());
            ASSERT_EQ(editor->ActivePage(), editor->tabDefine());
            Retype(editor->txtPassword(), QString::fromUtf8(c.typed));
        }
        const QStringList script = editor->BuildScript();
        const QString real = identifiedBy + QString::fromUtf8(c.operand);
        // The line must occur once, or replacing its first occurrence would not describe the whole
        // expected text.
        ASSERT_EQ(script.count(real), 1) << script.join('|').toStdString();
        // The expected text is the script with one line replaced. For the password N, a mask that
        // replaced text everywhere would also hit the N in LINK and fail the comparison.
        QStringList masked = script;
        masked[script.indexOf(real)] = identifiedBy + QString::fromUtf8(c.masked);
        // The CREATE statement as the log shows it, and as the database gets it.
        const qsizetype create = script.indexOf(QStringLiteral("CREATE DATABASE LINK TEA_HQ_LINK"));
        ASSERT_GE(create, 0);
        // Both ends are searched for, so a DROP in front does no harm. With DROP, "/" and a
        // four-line CREATE, create is 2 and createEnd is 6, and mid takes the four lines between
        // without the closing "/".
        const qsizetype createEnd = script.indexOf(QStringLiteral("/"), create);
        const QStringList maskedCreate = masked.mid(create, createEnd - create);
        const QStringList realCreate = script.mid(create, createEnd - create);

        const QString file = folders.root() + QStringLiteral("/masked%1.sql").arg(++run);
        QString previewText;
        // Also answers the dialogs that the Save button opens, as the click below comes from
        // inside this same callback.
        const ScriptedPrompter preview([&](QDialog& d) {
            if (auto* save = qobject_cast<QFileDialog*>(&d)) {
                save->selectFile(file);
                // QFileDialog makes accept protected; called through QDialog it is public and
                // still runs the file dialog's own version.
                static_cast<QDialog*>(save)->accept();
                return save->result();
            }
            if (qobject_cast<TqzMessageDialog*>(&d))
                return ScriptedPrompter::press(d, IDOK);
            auto* window = qobject_cast<TfrmDDLPreview*>(&d);
            EXPECT_NE(window, nullptr);
            if (!window)
                return 0;
            previewText = window->txtLog()->Text();
            QTest::mouseClick(window->btnSave(), Qt::LeftButton);
            window->btnOK()->click();
            return window->result();
        });
        QStringList execLog;
        auto* timer = new QTimer(main.get());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [&execLog, timer] {
            TfrmDDLExec* exec = TfrmDDLExec::Current();
            if (exec && exec->btnCancel()->text() == QStringLiteral("終了(&X)")) {
                execLog = exec->LogLines();
                // Deleted later, not at once, because this code runs inside the timer's own
                // callback. Each row makes its own timer, so a used one must not stay behind.
                timer->deleteLater();
                exec->close();
            }
        });
        timer->start();
        editor->actCompile()->trigger();

        EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0) << execLog.join('\n').toStdString();
        // The whole preview is compared, including the line end after the last line, so a
        // character masked elsewhere fails too.
        EXPECT_EQ(previewText, masked.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(saved.readAll()),
                  masked.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        // The log may have other lines around the statement, so the block is found by its first
        // line and then compared as a whole.
        const qsizetype logged = execLog.indexOf(maskedCreate.first());
        ASSERT_GE(logged, 0) << execLog.join('\n').toStdString();
        EXPECT_EQ(execLog.mid(logged, maskedCreate.size()), maskedCreate);
        EXPECT_FALSE(execLog.contains(real));
        // Each entry of the statement log is the session's number and the text sent.
        const QStringList sent = database->statementLog();
        // The end of an entry must equal the complete CREATE text joined by line feeds, so a
        // statement sent with the mask would not match.
        EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const QString& entry) {
            return entry.endsWith(QStringLiteral(": ") + realCreate.join('\n'));
        })) << sent.join("\n--\n").toStdString();
        EXPECT_FALSE(editor->Modified());
    }
}

TEST_F(DBLinkEditorTest, ANewLinkWithCurrentUserNeedsNoPasswordAndShowsItsStoredName)
{
    w->actNewExecute(otDatabaseLink);
    ASSERT_EQ(Editors<TfrmDBLink>().size(), 1);
    TfrmDBLink* editor = Editors<TfrmDBLink>().first();
    EXPECT_EQ(editor->windowTitle(), "DATABASE LINK - 新規");
    EXPECT_FALSE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabSource())));
    EXPECT_TRUE(editor->chkPublic()->isEnabled());
    // The user box is a combo box, so the text is typed into its line edit.
    Retype(editor->cmbUser()->lineEdit(), QStringLiteral("CURRENT_USER"));
    Retype(editor->txtUsing(), QStringLiteral("QSSELF"));
    {
        const ScriptedPrompter warn(PressOK());
        editor->UpdateActions();
        editor->actCompile()->trigger();
        // The missing name is the one complaint: with CURRENT_USER the empty password is not asked
        // about.
        EXPECT_EQ(warn.texts(), QStringList{"名前を入力して下さい。"});
    }
    Retype(editor->txtName(), QStringLiteral("TEA_SELF_LINK"));
    // A new link has no DROP in front, and CURRENT_USER leaves out the IDENTIFIED BY line. The
    // link name stands without its schema.
    EXPECT_EQ(editor->BuildScript(), (QStringList{"CREATE DATABASE LINK TEA_SELF_LINK",
                                                  "CONNECT TO CURRENT_USER", "USING 'QSSELF'", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    // The compile turns the new editor into one for the stored link: the schema is filled in, the
    // title names the link and the public box is locked.
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->txtName()->text(), "TEA_SELF_LINK");
    EXPECT_EQ(editor->cmbSchema()->currentText(), "TEASHOP");
    EXPECT_EQ(editor->windowTitle(), "DATABASE LINK - TEASHOP.TEA_SELF_LINK @ " + w->DatabaseName());
    // The dictionary names a current-user link's user CURRENT_USER.
    EXPECT_EQ(editor->cmbUser()->currentText(), "CURRENT_USER");
    EXPECT_EQ(editor->txtUsing()->text(), "QSSELF");
    EXPECT_FALSE(editor->chkPublic()->isEnabled());
}

TEST_F(DBLinkEditorTest, AUserUnderAQuotedNameAndTheConnectStringLoadAsStored)
{
    auto session = Open(QStringLiteral("TEASHOP"));
    // The user has a blank and lower-case letters, and the connect string mixed case, so any
    // folding or lost quoting would show.
    session->ExecuteSQL(QStringLiteral(
        "CREATE DATABASE LINK QUOTED_LINK CONNECT TO \"hq reader\" IDENTIFIED BY \"pw\" USING 'hq/Sales'"));
    TfrmDBLink* editor = OpenLink(w, "TEASHOP", "QUOTED_LINK");
    ASSERT_NE(editor, nullptr);
    // The box holds the bare name; the quotes are added when the script is built.
    EXPECT_EQ(editor->cmbUser()->currentText(), "hq reader");
    EXPECT_EQ(editor->txtUsing()->text(), "hq/Sales");
    EXPECT_FALSE(editor->Modified());
    Retype(editor->txtPassword(), QStringLiteral("Secret1"));
    EXPECT_EQ(
        editor->BuildScript(),
        (QStringList{"DROP DATABASE LINK QUOTED_LINK", "/", "CREATE DATABASE LINK QUOTED_LINK",
                     "CONNECT TO \"hq reader\"", "IDENTIFIED BY \"Secret1\"", "USING 'hq/Sales'", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    const std::optional<TqzDBLinkDef> stored = Stored("TEASHOP", "QUOTED_LINK");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->User, "hq reader");
    EXPECT_EQ(stored->Using, "hq/Sales");
}

TEST_F(DBLinkEditorTest, TheStoredNameIsReadBackWithTheDomainTheServerAdded)
{
    auto session = Open(QStringLiteral("TEASHOP"));
    // The names are chosen to look alike. DOM_LINK must find the link with the domain behind a
    // dot, not DOM_LINK2, and DOM must find neither, since no dot follows it in either name.
    session->ExecuteSQL(QStringLiteral("CREATE DATABASE LINK DOM_LINK.EXAMPLE.COM USING 'X'"));
    session->ExecuteSQL(QStringLiteral("CREATE DATABASE LINK DOM_LINK2 USING 'X'"));
    EXPECT_EQ(LoadStoredLinkName(*session, "TEASHOP", "DOM_LINK"), "DOM_LINK.EXAMPLE.COM");
    EXPECT_EQ(LoadStoredLinkName(*session, "TEASHOP", "dom_link"), "DOM_LINK.EXAMPLE.COM");
    EXPECT_EQ(LoadStoredLinkName(*session, "TEASHOP", "DOM_LINK2"), "DOM_LINK2");
    EXPECT_EQ(LoadStoredLinkName(*session, "TEASHOP", "DOM"), "");
    // The owner counts as well: a private link is not found under PUBLIC, and a miss gives an
    // empty string.
    EXPECT_EQ(LoadStoredLinkName(*session, "PUBLIC", "DOM_LINK"), "");
}

TEST_F(DBLinkEditorTest, AStoredNameThatCannotBeReadIsReportedAsAFailure)
{
    TfrmDBLink* editor = OpenLink(w, "TEASHOP", "TEA_HQ_LINK");
    ASSERT_NE(editor, nullptr);
    // CURRENT_USER needs no password, so the compile gets past the checks and reaches the point
    // where the name is read back.
    Retype(editor->cmbUser()->lineEdit(), QStringLiteral("CURRENT_USER"));
    // Set after the editor has loaded, so that the failure meets the query after the compile. The
    // code 1031 is Oracle's error for insufficient privileges.
    database->injectError({QStringLiteral("SELECT DB_LINK FROM ALL_DB_LINKS"), 1031, 1, QString()});
    const ScriptedPrompter warn(PressOK());
    editor->actCompile()->trigger();
    EXPECT_EQ(warn.texts(),
              QStringList{"作成したデータベースリンクを読み込めませんでした。一度終了します。"});
    ASSERT_EQ(warn.icons().size(), 1u);
    EXPECT_EQ(warn.icons().front(), TqzMessageDialog::Icon::Warning);
    // Closing takes effect when events are processed, so the editor list is read after that.
    QApplication::processEvents();
    EXPECT_TRUE(Editors<TfrmDBLink>().isEmpty()) << "the window closes";
    // The statements ran: the link was made again as a current-user link.
    EXPECT_EQ(Stored("TEASHOP", "TEA_HQ_LINK")->User, "CURRENT_USER");
}

// Oracle does not let one user create a private link in another user's schema, so even an
// administrator is refused before the preview.
TEST_F(DBLinkEditorTest, AnotherUsersLinkCannotBeChanged)
{
    TfrmObject* admin = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(admin, nullptr);
    TfrmDBLink* editor = OpenLink(admin, "TEASHOP", "TEA_HQ_LINK");
    ASSERT_NE(editor, nullptr);
    auto log = Record(editor);
    Retype(editor->txtUsing(), QStringLiteral("ELSEWHERE"));
    const ScriptedPrompter warn(PressOK());
    editor->actCompile()->trigger();
    EXPECT_EQ(warn.texts(), QStringList{"他ユーザー所有のデータベースリンクは変更できません。"});
    EXPECT_TRUE(log->calls.isEmpty());
    // The refusal keeps what was typed: the editor stays modified.
    EXPECT_TRUE(editor->Modified());
}

TEST_F(DBLinkEditorTest, TheConnectionTestReportsTheErrorAndIsOffWhileModified)
{
    TfrmDBLink* editor = OpenLink(w, "TEASHOP", "TEA_HQ_LINK");
    ASSERT_NE(editor, nullptr);
    {
        const ScriptedPrompter warn(PressOK());
        // Refreshes the action first, since triggering it while disabled would do nothing and no
        // message would appear.
        editor->UpdateActions();
        editor->actOpen()->trigger();
        ASSERT_EQ(warn.texts().size(), 1);
        // Just the start is compared, up to the error code. ORA-12154 means that the connect
        // identifier, here QSHQ, could not be resolved.
        EXPECT_TRUE(warn.texts().first().startsWith("下記エラーにより接続できません。\r\n\r\nORA-12154"))
            << warn.texts().first().toStdString();
        EXPECT_EQ(warn.icons().front(), TqzMessageDialog::Icon::Warning);
    }
    // The test works on the stored link, so it is switched off while the controls hold something
    // else.
    Retype(editor->txtUsing(), QStringLiteral("X"));
    editor->UpdateActions();
    EXPECT_FALSE(editor->actOpen()->isEnabled());
}

TEST_F(DBLinkEditorTest, DeleteDropsPublicAndPrivateLinksByTheirOwnWords)
{
    TfrmObject* admin = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(admin, nullptr);
    // The public link is dropped from the administrator's window and the private one from its
    // owner's.
    for (const auto& [window, schema, name] :
         {std::tuple{admin, "PUBLIC", "TEA_ARCHIVE_LINK"}, std::tuple{w, "TEASHOP", "TEA_HQ_LINK"}}) {
        SCOPED_TRACE(name);
        TfrmDBLink* editor = OpenLink(window, schema, name);
        ASSERT_NE(editor, nullptr);
        // The schema is a plain character pointer here; making it a QString compares the text, not
        // the address.
        EXPECT_EQ(editor->chkPublic()->isChecked(), QString(schema) == "PUBLIC");
        const ScriptedPrompter yes(PressYes());
        editor->actDelete()->trigger();
        // The same prompter answers Yes to the question and OK to the notice that follows, as that
        // box has no Yes button.
        EXPECT_EQ(yes.texts(),
                  (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
        EXPECT_FALSE(Stored(schema, name).has_value());
    }
}

TEST_F(DBLinkEditorTest, ANewLinkOnAServerBefore11ClosesAfterItsCompile)
{
    // Replaces the window from SetUp with one on a 10.2 server, so the new link is made there.
    w = OpenWindow(QStringLiteral("TEASHOP"), QStringLiteral("10.2.0.4.0"));
    ASSERT_NE(w, nullptr);
    w->actNewExecute(otDatabaseLink);
    ASSERT_EQ(Editors<TfrmDBLink>().size(), 1);
    TfrmDBLink* editor = Editors<TfrmDBLink>().first();
    Retype(editor->txtName(), QStringLiteral("TEA_OLD_LINK"));
    Retype(editor->cmbUser()->lineEdit(), QStringLiteral("HQ"));
    // A named user needs a password, unlike CURRENT_USER, so the compile would be refused without
    // this.
    Retype(editor->txtPassword(), QStringLiteral("pw"));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    QApplication::processEvents();
    // On a newer server the editor stays open and shows the stored link; here it closes although
    // the compile succeeded.
    EXPECT_TRUE(Editors<TfrmDBLink>().isEmpty());
    EXPECT_EQ(Stored("TEASHOP", "TEA_OLD_LINK")->User, "HQ");
}

TEST_F(DBLinkEditorTest, ScriptOutputWritesAPlaceholderForThePassword)
{
    // An SQL comment stands where the password belongs, and a note in front says that the script
    // is unfinished until it is filled in.
    EXPECT_EQ(
        Script(w, otDatabaseLink, "TEASHOP", "TEA_HQ_LINK"),
        "-- 未完成: IDENTIFIED BY のパスワードはディクショナリから読めません。補ってから実行して下さい。\r\n"
        "CREATE DATABASE LINK TEA_HQ_LINK\r\nCONNECT TO HQ_READER\r\nIDENTIFIED BY /* パスワード */\r\n"
        "USING 'QSHQ'\r\n/\r\n");
    // An unknown link gives empty output, without even the note.
    EXPECT_EQ(Script(w, otDatabaseLink, "TEASHOP", "NO_SUCH"), "");
}

} // namespace
