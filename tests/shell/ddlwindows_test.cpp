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

TEST(DDLBlocks, SecretsAreMasked)
{
    EXPECT_EQ(
        MaskSecrets(QStringLiteral("CREATE USER U IDENTIFIED BY \"pw\""), {QStringLiteral("pw"), QString()}),
        QStringLiteral("CREATE USER U IDENTIFIED BY \"********\""));
    EXPECT_EQ(MaskSecrets(QStringList{"a", "pw pw"}, {QStringLiteral("pw")}),
              (QStringList{"a", "******** ********"}));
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
        EXPECT_EQ(TfrmDDLPreview::ShowWindow(sql, "SCOTT", "U", {QStringLiteral("Secret1")}), start);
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
