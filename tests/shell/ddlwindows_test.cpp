#include "common/testprompter.h"
#include "editor/heditor.h"
#include "shell/ddlscript.h"
#include "shell/fddlpreview.h"
#include "shell/fmemo.h"
#include "shell/guisettings.h"
#include "shellfixture.h"

#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(DDLBlocks, OnlyALineOfExactlyASlashEndsABlock)
{
    QStringList lines = {"/", "CREATE A", "/", "/", " /", "X", "", "/", "  ", "/", "TAIL"};
    QList<QStringList> blocks;
    while (auto block = TakeDDLBlock(lines))
        blocks << *block;
    EXPECT_EQ(blocks, (QList<QStringList>{{"CREATE A"}, {" /", "X", ""}, {"  "}, {"TAIL"}}));
    EXPECT_TRUE(lines.isEmpty());
}

// Only the operand is masked, found as SQL: a password equal to a name, or to a letter of one,
// leaves the names readable; a word or literal that only looks like one stays.
TEST(DDLBlocks, SecretOperandsAreMaskedAndNothingElse)
{
    const struct
    {
        const char* name;
        const char* text;
        const char* masked;
    } cases[] = {
        {"quoted, keeping its quotes", "CREATE USER U IDENTIFIED BY \"pw\"",
         "CREATE USER U IDENTIFIED BY \"********\""},
        {"equal to the user name",
         "CREATE DATABASE LINK HQ\nCONNECT TO HQ_READER\nIDENTIFIED BY \"HQ_READER\"\nUSING 'HQ_READER'",
         "CREATE DATABASE LINK HQ\nCONNECT TO HQ_READER\nIDENTIFIED BY \"********\"\nUSING 'HQ_READER'"},
        {"one letter of the link name", "CREATE DATABASE LINK NEW_LINK CONNECT TO N IDENTIFIED BY \"N\"",
         "CREATE DATABASE LINK NEW_LINK CONNECT TO N IDENTIFIED BY \"********\""},
        {"unquoted, as typed on a source page", "create user n identified by n;",
         "create user n identified by ********;"},
        {"quotes inside", "CREATE USER U IDENTIFIED BY \"a'b\"\"c\" DEFAULT TABLESPACE USERS",
         "CREATE USER U IDENTIFIED BY \"********\" DEFAULT TABLESPACE USERS"},
        {"split by the lexer, on the next line, after a comment",
         "ALTER USER U IDENTIFIED /* x */ BY\n  abc-123#x QUOTA 1M ON T",
         "ALTER USER U IDENTIFIED /* x */ BY\n  ******** QUOTA 1M ON T"},
        {"the old password after REPLACE", "ALTER USER U IDENTIFIED BY \"new\" REPLACE old",
         "ALTER USER U IDENTIFIED BY \"********\" REPLACE ********"},
        {"a hash after VALUES", "ALTER USER U IDENTIFIED BY VALUES 'S:ABC'",
         "ALTER USER U IDENTIFIED BY VALUES '********'"},
        {"role and PDB admin",
         "CREATE ROLE R IDENTIFIED BY r1\n/\nCREATE PLUGGABLE DATABASE P ADMIN USER A IDENTIFIED BY A",
         "CREATE ROLE R IDENTIFIED BY ********\n/\nCREATE PLUGGABLE DATABASE P ADMIN USER A IDENTIFIED BY "
         "********"},
        {"a missing password is no operand", "CONNECT TO U\nIDENTIFIED BY          \nUSING 'DB'",
         "CONNECT TO U\nIDENTIFIED BY          \nUSING 'DB'"},
        {"a comment standing in for it", "IDENTIFIED BY /* パスワード */\nUSING 'DB'",
         "IDENTIFIED BY /* パスワード */\nUSING 'DB'"},
        {"the ten-blank placeholder hides nothing", "IDENTIFIED BY \"          \"",
         "IDENTIFIED BY \"          \""},
        {"other words, comments and literals stay",
         "-- IDENTIFIED BY x\nSELECT 'IDENTIFIED BY y', identified FROM by",
         "-- IDENTIFIED BY x\nSELECT 'IDENTIFIED BY y', identified FROM by"},
        {"credential, named",
         "DBMS_CREDENTIAL.CREATE_CREDENTIAL(\n credential_name => 'C'\n,username        => 'pw'\n"
         ",password        => 'pw'\n,comments        => 'pw');",
         "DBMS_CREDENTIAL.CREATE_CREDENTIAL(\n credential_name => 'C'\n,username        => 'pw'\n"
         ",password        => '********'\n,comments        => 'pw');"},
        {"credential, positional, with quotes",
         "DBMS_SCHEDULER.CREATE_CREDENTIAL('C', 'U', 'it''s', comments => 'x');",
         "DBMS_SCHEDULER.CREATE_CREDENTIAL('C', 'U', '********', comments => 'x');"},
        {"credential without a password",
         "DBMS_CREDENTIAL.CREATE_CREDENTIAL(credential_name => 'C', password => NULL);",
         "DBMS_CREDENTIAL.CREATE_CREDENTIAL(credential_name => 'C', password => NULL);"},
        {"credential password attribute",
         "DBMS_CREDENTIAL.UPDATE_CREDENTIAL(\n CREDENTIAL_NAME =>  '\"A\".\"C\"'\n,ATTRIBUTE       =>  "
         "'PASSWORD'\n"
         ",VALUE           =>  'PASSWORD');",
         "DBMS_CREDENTIAL.UPDATE_CREDENTIAL(\n CREDENTIAL_NAME =>  '\"A\".\"C\"'\n,ATTRIBUTE       =>  "
         "'PASSWORD'\n"
         ",VALUE           =>  '********');"},
        {"other credential attributes stay", "DBMS_CREDENTIAL.UPDATE_CREDENTIAL('C', 'USERNAME', 'pw');",
         "DBMS_CREDENTIAL.UPDATE_CREDENTIAL('C', 'USERNAME', 'pw');"},
        {"credential password set as a scheduler attribute",
         "DBMS_SCHEDULER.SET_ATTRIBUTE(\n NAME      =>  'C'\n,ATTRIBUTE =>  'PASSWORD'\n,VALUE     =>  "
         "'it''s');",
         "DBMS_SCHEDULER.SET_ATTRIBUTE(\n NAME      =>  'C'\n,ATTRIBUTE =>  'PASSWORD'\n,VALUE     =>  "
         "'********');"},
        {"other scheduler attributes stay", "DBMS_SCHEDULER.SET_ATTRIBUTE('PASSWORD', 'COMMENTS', 'pw');",
         "DBMS_SCHEDULER.SET_ATTRIBUTE('PASSWORD', 'COMMENTS', 'pw');"},
        {"an emptied password stays NULL", "DBMS_SCHEDULER.SET_ATTRIBUTE('C', 'PASSWORD', NULL);",
         "DBMS_SCHEDULER.SET_ATTRIBUTE('C', 'PASSWORD', NULL);"},
        {"a statement run by EXECUTE IMMEDIATE",
         "BEGIN EXECUTE IMMEDIATE 'CREATE USER PWU2 IDENTIFIED BY Zebra_Sec_18'; END;",
         "BEGIN EXECUTE IMMEDIATE 'CREATE USER PWU2 IDENTIFIED BY ********'; END;"},
        {"a quoted password inside a q-quoted statement",
         "EXECUTE IMMEDIATE q'[ALTER USER U IDENTIFIED BY \"it's\" REPLACE old]';",
         "EXECUTE IMMEDIATE q'[ALTER USER U IDENTIFIED BY \"********\" REPLACE ********]';"},
        {"a block inside a literal, its quotes doubled",
         "EXECUTE IMMEDIATE 'BEGIN DBMS_CREDENTIAL.CREATE_CREDENTIAL(''C'', ''U'', ''pw''); END;';",
         "EXECUTE IMMEDIATE 'BEGIN DBMS_CREDENTIAL.CREATE_CREDENTIAL(''C'', ''U'', ''********''); END;';"},
        {"a password held in a variable",
         "DECLARE\n  v_pw CONSTANT VARCHAR2(30 CHAR) := 'Sec_1';\n  v_user VARCHAR2(30) DEFAULT 'u';\n"
         "BEGIN\n  v_pw := 'Sec_' || '2';\n  IF v_pw = 'x' THEN NULL; END IF;\n"
         "  DBMS_SCHEDULER.CREATE_CREDENTIAL('C', v_user, v_pw);\nEND;",
         "DECLARE\n  v_pw CONSTANT VARCHAR2(30 CHAR) := '********';\n  v_user VARCHAR2(30) DEFAULT 'u';\n"
         "BEGIN\n  v_pw := '********' || '********';\n  IF v_pw = 'x' THEN NULL; END IF;\n"
         "  DBMS_SCHEDULER.CREATE_CREDENTIAL('C', v_user, ********);\nEND;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MaskSecrets(QString::fromUtf8(c.text)).toStdString(), c.masked);
    }
    // Lines: masked as one text, so that an operand on the line after IDENTIFIED BY is found.
    EXPECT_EQ(MaskSecrets(QStringList{"CREATE USER PW", "IDENTIFIED BY", "PW", "/", "DROP USER PW"}),
              (QStringList{"CREATE USER PW", "IDENTIFIED BY", "********", "/", "DROP USER PW"}));
    EXPECT_EQ(MaskSecrets(QStringList{}), QStringList{});
}

class DDLPreviewTest : public ShellTest
{
protected:
    const QStringList sql = {QStringLiteral("CREATE USER U IDENTIFIED BY \"Secret1\""), QStringLiteral("/")};
};

TEST_F(DDLPreviewTest, WithPreviewsOffNothingShows)
{
    AppOption.ShowDDL = false;
    EXPECT_TRUE(TfrmDDLPreview::ShowWindow(sql, "SCOTT", "U")); // an unexpected dialog fails the test
}

TEST_F(DDLPreviewTest, StartCancelAndSaveMasked)
{
    AppOption.ShowDDL = true;
    AppOption.Encoding = 2;
    QStringList messages;
    for (const bool start : {true, false}) {
        SCOPED_TRACE(start);
        // A new file each time: the save dialog asks before replacing one.
        const QString file =
            folders.root() + (start ? QStringLiteral("/start.sql") : QStringLiteral("/cancel.sql"));
        ScriptedPrompter prompter([&](QDialog& dialog) {
            if (auto* save = qobject_cast<QFileDialog*>(&dialog)) {
                EXPECT_EQ(save->windowTitle(), "名前を付けて保存");
                EXPECT_TRUE(save->selectedFiles().value(0).endsWith("SCOTT.U.sql"));
                save->selectFile(file.left(file.size() - 4)); // no extension: ".sql" is added
                static_cast<QDialog*>(save)->accept();        // QFileDialog checks the name first
                return save->result();
            }
            if (auto* box = qobject_cast<TqzMessageDialog*>(&dialog)) {
                messages << box->text();
                return ScriptedPrompter::press(dialog, IDOK);
            }
            auto* preview = qobject_cast<TfrmDDLPreview*>(&dialog);
            EXPECT_NE(preview, nullptr);
            EXPECT_EQ(preview->windowTitle(), "SCOTT.U のコンパイル");
            EXPECT_TRUE(preview->txtLog()->ReadOnly());
            EXPECT_EQ(preview->txtLog()->Text().toStdString(),
                      "CREATE USER U IDENTIFIED BY \"********\"\r\n/\r\n");
            QTest::mouseClick(preview->btnSave(), Qt::LeftButton);
            EXPECT_EQ(preview->result(), 0) << "the preview stays open after saving";
            (start ? preview->btnOK() : preview->btnCancel())->click();
            return preview->result();
        });
        EXPECT_EQ(TfrmDDLPreview::ShowWindow(sql, "SCOTT", "U"), start);
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        EXPECT_TRUE(bytes.contains("IDENTIFIED BY \"********\"\r\n/\r\n"));
        EXPECT_FALSE(bytes.contains("Secret1"));
    }
    EXPECT_EQ(messages, (QStringList{"SQL文の保存が完了しました。", "SQL文の保存が完了しました。"}));
    EXPECT_TRUE(GuiSettings::KeyExists(QStringLiteral("SQLPREVIEW"))) << "the size is kept";
}

TEST_F(DDLPreviewTest, CaptionsAndDefaultFileNames)
{
    AppOption.ShowDDL = true;
    const struct
    {
        const char* Schema;
        const char* Name;
        const char* Caption;
        const char* File;
    } cases[] = {
        {"SCOTT", "EMP", "SCOTT.EMP のコンパイル", "SCOTT.EMP.sql"},
        {"", "EMP", "EMP のコンパイル", "EMP.sql"},
        {"SCOTT", "インデックスの断片化解消", "インデックスの断片化解消を実行", "SCOTT.script.sql"},
        {"", "インデックスの断片化解消", "インデックスの断片化解消を実行", "script.sql"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        ScriptedPrompter prompter([&](QDialog& dialog) {
            auto& preview = static_cast<TfrmDDLPreview&>(dialog);
            EXPECT_EQ(preview.windowTitle(), QString::fromUtf8(c.Caption));
            EXPECT_EQ(preview.DefaultFileName(), QString::fromUtf8(c.File));
            dialog.reject();
            return dialog.result();
        });
        EXPECT_FALSE(TfrmDDLPreview::ShowWindow(sql, QString::fromUtf8(c.Schema), QString::fromUtf8(c.Name)));
    }
}

class StringEditTest : public ShellTest
{
};

TEST_F(StringEditTest, EditReadOnlyAndCancel)
{
    const struct
    {
        bool ReadOnly;
        bool Confirm;
        const char* Expected;
        int Result;
    } cases[] = {
        {false, true, "first\nsecond line added", QDialog::Accepted},
        {false, false, "first\nsecond", QDialog::Rejected},
        {true, false, "first\nsecond", QDialog::Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ReadOnly) + std::to_string(c.Confirm));
        QString comment = QStringLiteral("first\nsecond");
        ScriptedPrompter prompter([&](QDialog& dialog) {
            auto& memo = static_cast<TfrmMemo&>(dialog);
            EXPECT_EQ(memo.windowTitle(), "文字列の編集");
            EXPECT_EQ(memo.txtComment()->ListCount(), 2) << "line breaks make lines";
            EXPECT_EQ(memo.btnOk()->isEnabled(), !c.ReadOnly);
            EXPECT_EQ(memo.txtComment()->ReadOnly(), c.ReadOnly);
            if (!c.ReadOnly) {
                memo.txtComment()->SetRowCol(1, 6);
                memo.txtComment()->SetSelTextBuf(QStringLiteral(" line added"));
            }
            (c.Confirm ? memo.btnOk() : memo.btnCancel())->click();
            return dialog.result();
        });
        EXPECT_EQ(TfrmMemo::ShowWindow(comment, c.ReadOnly), c.Result);
        EXPECT_EQ(comment, QString::fromUtf8(c.Expected));
    }
    EXPECT_TRUE(GuiSettings::KeyExists(QStringLiteral("COMMENT")));
}

} // namespace
