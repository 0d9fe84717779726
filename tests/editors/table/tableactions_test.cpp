// The table editor's commands: the constraint tree's popup and its statements on the sample
// database, dropping the table with its options, and moving it with its indexes rebuilt.

#include "../../browser/objectwindowfixture.h"
#include "../../common/testprompter.h"

#include "editors/table/fmovetable.h"
#include "editors/table/qzobjeditorrun.h"
#include "editors/table/tableactions.h"
#include "platform/db/qzquery.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

namespace {

TConstNode ConstNodeOf(int level, int image, const QString& status = QString(),
                       const QString& name = QStringLiteral("N"),
                       const QString& owner = QStringLiteral("TEASHOP"))
{
    return TConstNode{level, image, name, status, owner};
}

TEST(TableActionsText, PopupItemsByNodeStatusAndVersion)
{
    struct Case
    {
        TConstNode node;
        int dbVer;
        // Open, Delete, New, Enable, Disable and the New item's image.
        QString expected;
    };
    const QList<Case> cases{
        {ConstNodeOf(0, kIndexImage), 190000, QStringLiteral("--N-- 46")},
        {ConstNodeOf(0, kTriggerImage), 190000, QStringLiteral("--N-- 57")},
        {ConstNodeOf(1, kConstraintImage, QStringLiteral("ENABLED")), 190000, QStringLiteral("ODN-S 66")},
        {ConstNodeOf(1, kConstraintImage, QStringLiteral("DISABLED")), 190000, QStringLiteral("ODNE- 66")},
        {ConstNodeOf(1, kTriggerImage, QStringLiteral("ENABLED")), 90000, QStringLiteral("ODN-S 57")},
        {ConstNodeOf(1, kIndexImage, QStringLiteral("VISIBLE")), 110000, QStringLiteral("ODN-S 46")},
        {ConstNodeOf(1, kInvisibleIndexImage, QStringLiteral("INVISIBLE")), 190000,
         QStringLiteral("ODNE- 46")},
        // Before 11.0 indexes have no visibility to switch.
        {ConstNodeOf(1, kInvisibleIndexImage, QStringLiteral("INVISIBLE")), 102000,
         QStringLiteral("ODN-- 46")},
        {ConstNodeOf(1, kIndexImage, QStringLiteral("VISIBLE")), 102000, QStringLiteral("ODN-- 46")},
    };
    for (const Case& c : cases) {
        const TConstMenuState s = ConstPopupState(true, &c.node, c.dbVer);
        const QString got = QStringLiteral("%1%2%3%4%5 %6")
                                .arg(s.Open ? 'O' : '-')
                                .arg(s.Delete ? 'D' : '-')
                                .arg(s.New ? 'N' : '-')
                                .arg(s.Enable ? 'E' : '-')
                                .arg(s.Disable ? 'S' : '-')
                                .arg(s.NewImage);
        EXPECT_EQ(got, c.expected) << c.node.Level << " " << c.node.Image << " " << c.dbVer;
    }
    const TConstNode node = ConstNodeOf(1, kIndexImage);
    const TConstMenuState none = ConstPopupState(false, &node, 190000);
    EXPECT_FALSE(none.Open || none.Delete || none.New || none.Enable || none.Disable);
    EXPECT_EQ(none.NewImage, -1);
    const TConstMenuState nothingSelected = ConstPopupState(true, nullptr, 190000);
    EXPECT_FALSE(nothingSelected.New);
}

TEST(TableActionsText, StatementsOfTheNodeCommands)
{
    const QString schema = QStringLiteral("TEASHOP");
    const QString table = QStringLiteral("tea \"x\"");
    struct Case
    {
        TConstAction action;
        int image;
        QString statement;
    };
    const QList<Case> cases{
        {TConstAction::Delete, kIndexImage, QStringLiteral("DROP INDEX OWN.\"ix a\"")},
        {TConstAction::Delete, kInvisibleIndexImage, QStringLiteral("DROP INDEX OWN.\"ix a\"")},
        {TConstAction::Delete, kTriggerImage, QStringLiteral("DROP TRIGGER OWN.\"ix a\"")},
        {TConstAction::Delete, kConstraintImage,
         QStringLiteral("ALTER TABLE TEASHOP.\"tea \"\"x\"\"\" DROP CONSTRAINT \"ix a\"")},
        {TConstAction::Enable, kTriggerImage, QStringLiteral("ALTER TRIGGER OWN.\"ix a\" ENABLE")},
        {TConstAction::Enable, kConstraintImage,
         QStringLiteral("ALTER TABLE TEASHOP.\"tea \"\"x\"\"\" ENABLE CONSTRAINT \"ix a\"")},
        {TConstAction::Enable, kInvisibleIndexImage, QStringLiteral("ALTER INDEX OWN.\"ix a\" VISIBLE")},
        {TConstAction::Disable, kIndexImage, QStringLiteral("ALTER INDEX OWN.\"ix a\" INVISIBLE")},
        {TConstAction::Disable, kTriggerImage, QStringLiteral("ALTER TRIGGER OWN.\"ix a\" DISABLE")},
        {TConstAction::Disable, kConstraintImage,
         QStringLiteral("ALTER TABLE TEASHOP.\"tea \"\"x\"\"\" DISABLE CONSTRAINT \"ix a\"")},
    };
    for (const Case& c : cases) {
        const auto command = ConstNodeCommand(
            c.action, ConstNodeOf(1, c.image, {}, QStringLiteral("ix a"), QStringLiteral("OWN")), schema,
            table);
        ASSERT_TRUE(command.has_value()) << c.image;
        EXPECT_EQ(command->Statement, c.statement);
        EXPECT_EQ(command->NoByDefault, c.action == TConstAction::Delete);
    }
    EXPECT_FALSE(ConstNodeCommand(TConstAction::Enable, ConstNodeOf(1, kIndexImage), schema, table));
    EXPECT_FALSE(
        ConstNodeCommand(TConstAction::Disable, ConstNodeOf(1, kInvisibleIndexImage), schema, table));

    EXPECT_EQ(DropTableStatement(QStringLiteral("S"), QStringLiteral("T"), false, false),
              QStringLiteral("DROP TABLE S.T"));
    EXPECT_EQ(DropTableStatement(QStringLiteral("S"), QStringLiteral("t"), true, true),
              QStringLiteral("DROP TABLE S.\"t\" CASCADE CONSTRAINTS PURGE"));
}

TEST(TableActionsText, MoveScriptWithIndexRebuilds)
{
    const QList<TTableIndexRef> indexes{{QStringLiteral("TEASHOP"), QStringLiteral("IX1")},
                                        {QStringLiteral("OTHER"), QStringLiteral("ix 2")}};
    const QStringList move{QStringLiteral("ALTER TABLE TEASHOP.T MOVE ONLINE"),
                           QStringLiteral("  TABLESPACE USERS")};
    const QStringList closed = move + QStringList{QStringLiteral("/")};
    EXPECT_EQ(MoveTableScript(move, indexes, TIndexMove::Keep), closed);
    EXPECT_EQ(
        MoveTableScript(closed, indexes, TIndexMove::RebuildOnline),
        (closed + QStringList{QStringLiteral("ALTER INDEX TEASHOP.IX1 REBUILD ONLINE"), QStringLiteral("/"),
                              QStringLiteral("ALTER INDEX OTHER.\"ix 2\" REBUILD ONLINE"),
                              QStringLiteral("/")}));
    EXPECT_EQ(MoveTableScript(move, indexes.mid(0, 1), TIndexMove::Rebuild),
              (closed + QStringList{QStringLiteral("ALTER INDEX TEASHOP.IX1 REBUILD"), QStringLiteral("/")}));
    EXPECT_TRUE(MoveTableScript({}, indexes, TIndexMove::Rebuild).isEmpty());
}

class RecordingRunner : public TqzDDLRunner
{
public:
    bool Preview(const QStringList& script, const TqzScriptTarget& target) override
    {
        previewed = script;
        previewTarget = target.Schema + QLatin1Char('.') + target.Name;
        return goAhead;
    }
    void SaveBefore(const TqzScriptTarget&) override { ++backups; }
    TqzDDLOutcome Execute(QStringList& script) override
    {
        executed = script;
        return {};
    }
    void SaveAfter(const TqzScriptTarget&) override { ++backups; }

    bool goAhead = true;
    QStringList previewed;
    QString previewTarget;
    QStringList executed;
    int backups = 0;
};

TEST(TableActionsText, MoveRunsAfterThePreviewWithoutBackups)
{
    const QStringList script{QStringLiteral("ALTER TABLE S.T MOVE"), QStringLiteral("/")};
    RecordingRunner cancelled;
    cancelled.goAhead = false;
    EXPECT_FALSE(RunMoveScript(script, QStringLiteral("S"), QStringLiteral("T"), cancelled));
    EXPECT_TRUE(cancelled.executed.isEmpty());

    RecordingRunner runner;
    EXPECT_TRUE(RunMoveScript(script, QStringLiteral("S"), QStringLiteral("T"), runner));
    EXPECT_EQ(runner.previewTarget, QStringLiteral("S.T"));
    EXPECT_EQ(runner.executed, script);
    EXPECT_EQ(runner.backups, 0);
}

class MoveDialogTest : public ::testing::Test
{
};

TEST_F(MoveDialogTest, ChoicesAreTakenFromTheClickedControls)
{
    TfrmMoveTable dialog(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.height(), 230);
    EXPECT_TRUE(dialog.lblText()->text().startsWith(QStringLiteral("移動オプションを選択してください")));
    EXPECT_TRUE(dialog.chkMoveOnline()->isVisible());
    EXPECT_FALSE(dialog.chkMoveOnline()->isChecked());
    EXPECT_TRUE(dialog.CmbIndexMove(2)->isChecked());
    // Top to bottom: keep, rebuild online, rebuild.
    EXPECT_LT(dialog.CmbIndexMove(2)->y(), dialog.CmbIndexMove(1)->y());
    EXPECT_LT(dialog.CmbIndexMove(1)->y(), dialog.CmbIndexMove(0)->y());
    EXPECT_EQ(dialog.Choice().Indexes, TIndexMove::Keep);

    QTest::mouseClick(dialog.chkMoveOnline(), Qt::LeftButton, {},
                      QPoint(5, dialog.chkMoveOnline()->height() / 2));
    QTest::mouseClick(dialog.CmbIndexMove(1), Qt::LeftButton, {},
                      QPoint(5, dialog.CmbIndexMove(1)->height() / 2));
    const TMoveChoice choice = dialog.Choice();
    EXPECT_TRUE(choice.Online);
    EXPECT_EQ(choice.Indexes, TIndexMove::RebuildOnline);
    QTest::mouseClick(dialog.btnOK(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(MoveDialogTest, IndexOrganizedTableHasNoOnlineChoice)
{
    TfrmMoveTable dialog(false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(dialog.chkMoveOnline()->isVisible());
    dialog.chkMoveOnline()->setChecked(true); // hidden: never counts
    EXPECT_FALSE(dialog.Choice().Online);
}

TEST_F(MoveDialogTest, OkAndCancelThroughTheModalRun)
{
    {
        ScriptedPrompter prompter([](QDialog& dialog) {
            auto& move = static_cast<TfrmMoveTable&>(dialog);
            move.CmbIndexMove(0)->setChecked(true);
            move.btnOK()->click();
            return dialog.result();
        });
        const std::optional<TMoveChoice> choice = TfrmMoveTable::ShowWindow(true);
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->Indexes, TIndexMove::Rebuild);
    }
    ScriptedPrompter prompter([](QDialog& dialog) {
        static_cast<TfrmMoveTable&>(dialog).btnCancel()->click();
        return dialog.result();
    });
    EXPECT_FALSE(TfrmMoveTable::ShowWindow(true).has_value());
}

class TableCommandsTest : public ObjectWindowFixture
{
protected:
    QString Scalar(TfrmObject* window, const QString& sql)
    {
        TqzQuery* query = window->OpenSQL(sql);
        const QString value = query->eof() ? QStringLiteral("<none>") : query->fields(0).asString();
        query->close();
        return value;
    }
};

TEST_F(TableCommandsTest, ConstraintCommandsRunAfterTheirQuestion)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"));
    window->ExecuteSQL(QStringLiteral("CREATE TABLE QS_C (ID NUMBER CONSTRAINT QS_C_POS CHECK (ID > 0))"));
    const TConstNode node =
        ConstNodeOf(1, kConstraintImage, QStringLiteral("ENABLED"), QStringLiteral("QS_C_POS"));
    const QString status =
        QStringLiteral("SELECT STATUS FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'QS_C_POS'");

    {
        ScriptedPrompter prompter([](QDialog& dialog) {
            auto& box = static_cast<TqzMessageDialog&>(dialog);
            EXPECT_EQ(box.text(), QStringLiteral("制約を無効にしますか？"));
            return IDYES;
        });
        ASSERT_TRUE(
            RunConstCommand(*window, *ConstNodeCommand(TConstAction::Disable, node, QStringLiteral("TEASHOP"),
                                                       QStringLiteral("QS_C"))));
    }
    EXPECT_EQ(Scalar(window, status), QStringLiteral("DISABLED"));

    const TConstCommand drop =
        *ConstNodeCommand(TConstAction::Delete, node, QStringLiteral("TEASHOP"), QStringLiteral("QS_C"));
    {
        ScriptedPrompter prompter([](QDialog& dialog) {
            auto& box = static_cast<TqzMessageDialog&>(dialog);
            EXPECT_EQ(box.text(), QStringLiteral("制約を削除しますか？"));
            EXPECT_EQ(box.defaultButtonId(), IDNO);
            return IDNO;
        });
        EXPECT_FALSE(RunConstCommand(*window, drop));
    }
    EXPECT_EQ(Scalar(window, status), QStringLiteral("DISABLED"));
    {
        ScriptedPrompter prompter([](QDialog& dialog) {
            const QString text = static_cast<TqzMessageDialog&>(dialog).text();
            return text == QStringLiteral("制約を削除しますか？") ? IDYES : IDOK;
        });
        EXPECT_TRUE(RunConstCommand(*window, drop));
        EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("制約を削除しますか？"),
                                                 QStringLiteral("制約が削除されました。")}));
    }
    EXPECT_EQ(Scalar(window, status), QStringLiteral("<none>"));
}

TEST_F(TableCommandsTest, DeleteTableWithTheTickedOptions)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"));
    window->ExecuteSQL(QStringLiteral("CREATE TABLE QS_D (ID NUMBER PRIMARY KEY)"));
    window->ExecuteSQL(QStringLiteral("CREATE TABLE QS_D_CHILD (ID NUMBER REFERENCES QS_D)"));
    const QString exists = QStringLiteral("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = 'QS_D'");
    {
        ScriptedPrompter prompter([](QDialog&) { return IDNO; });
        EXPECT_FALSE(DeleteTable(*window, QStringLiteral("TEASHOP"), QStringLiteral("QS_D")));
    }
    EXPECT_EQ(Scalar(window, exists), QStringLiteral("1"));
    {
        ScriptedPrompter prompter([](QDialog& dialog) {
            auto* box = qobject_cast<TqzMessageDialog*>(&dialog);
            if (box->text() != QStringLiteral("オブジェクトを削除しますか？"))
                return IDOK;
            EXPECT_EQ(box->defaultButtonId(), IDNO);
            const QList<QCheckBox*> checks = box->checkBoxes();
            EXPECT_EQ(checks.size(), 2);
            for (QCheckBox* check : checks) {
                EXPECT_FALSE(check->isChecked());
                check->setChecked(true);
            }
            return IDYES;
        });
        EXPECT_TRUE(DeleteTable(*window, QStringLiteral("TEASHOP"), QStringLiteral("QS_D")));
        EXPECT_EQ(prompter.texts().last(), QStringLiteral("オブジェクトが削除されました。"));
    }
    EXPECT_EQ(Scalar(window, exists), QStringLiteral("0"));
}

TEST_F(TableCommandsTest, BeforeTenThereIsNoPurgeChoice)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"), QStringLiteral("9.2.0.1.0"));
    int checks = -1;
    ScriptedPrompter prompter([&](QDialog& dialog) {
        checks = static_cast<int>(static_cast<TqzMessageDialog&>(dialog).checkBoxes().size());
        return IDNO;
    });
    EXPECT_FALSE(DeleteTable(*window, QStringLiteral("TEASHOP"), QStringLiteral("TEA_SHOP")));
    EXPECT_EQ(checks, 1);
}

TEST_F(TableCommandsTest, SaveWritesTheScriptWithoutMarkAndKeepsTheFolder)
{
    const QString savedDir = AppOption.FileDir;
    const int savedEncoding = AppOption.Encoding;
    AppOption.Encoding = 2; // UTF-8
    AppOption.FileDir = folders.root() + QLatin1Char('/');
    const QString folder = folders.root() + QStringLiteral("/scripts");
    QDir().mkpath(folder);
    QString offered;
    {
        ScriptedPrompter prompter([&](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                offered = files->selectedFiles().value(0);
                files->selectFile(folder + QStringLiteral("/茶の表"));
                dialog.accept();
                return dialog.result();
            }
            return IDOK;
        });
        EXPECT_TRUE(
            SaveTableScript(nullptr, QStringLiteral("TEASHOP"), QStringLiteral("TEA_SHOP"),
                            {QStringLiteral("CREATE TABLE TEASHOP.TEA_SHOP ("), QStringLiteral("/")}));
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("スクリプトが出力されました。")});
    }
    EXPECT_EQ(QFileInfo(offered).fileName(), QStringLiteral("TEASHOP.TEA_SHOP.sql"));
    EXPECT_EQ(TestEnv::readFile(folder + QStringLiteral("/茶の表.sql")),
              QByteArray("CREATE TABLE TEASHOP.TEA_SHOP (\r\n/\r\n"));
    EXPECT_EQ(AppOption.FileDir, folder + QLatin1Char('/'));
    {
        ScriptedPrompter prompter([](QDialog& dialog) {
            dialog.reject();
            return dialog.result();
        });
        EXPECT_FALSE(SaveTableScript(nullptr, QStringLiteral("TEASHOP"), QStringLiteral("TEA_SHOP"), {}));
    }
    AppOption.FileDir = savedDir;
    AppOption.Encoding = savedEncoding;
}

} // namespace
