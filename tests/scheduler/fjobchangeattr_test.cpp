// The change-attribute dialog from the chain editor on the sample database at 11.2 and
// 12.1.0.2: the attribute items by version, the targets prefilled from the selected steps, one
// ALTER_CHAIN naming all target steps, credential and destination names, and the refusal of
// an empty target list.

#include "jobeditorfixture.h"

#include "scheduler/windows/fjobchain.h"
#include "scheduler/windows/fjobchangeattr.h"
#include "scheduler/windows/steppicker.h"
#include "shell/qzstdctl.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

namespace {

using AttributeDialog = TfrmJobAttributeMsg;

class ChangeAttributeTest : public JobEditorTest
{
protected:
    void TearDown() override
    {
        Execute(QStringLiteral("QSADMIN"), cleanup);
        JobEditorTest::TearDown();
    }
    // A chain of the steps on one program.
    void MakeChain(const QString& chain, const QStringList& steps)
    {
        const auto literal = [](const QString& name) {
            return QuoteIdentifier(name).replace(QLatin1Char('\''), QStringLiteral("''"));
        };
        QStringList statements{
            QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_PROGRAM('CA_PROG', 'PLSQL_BLOCK', "
                           "'BEGIN NULL; END;', enabled => TRUE); END;"),
            QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_CHAIN('%1'); END;").arg(literal(chain))};
        for (const QString& step : steps)
            statements << QStringLiteral(
                              "BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_STEP('%1', '%2', 'CA_PROG'); END;")
                              .arg(literal(chain), literal(step));
        Execute(QStringLiteral("QSADMIN"), statements);
        cleanup << QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_CHAIN('%1', TRUE); END;").arg(literal(chain))
                << QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_PROGRAM('CA_PROG', TRUE); END;");
    }
    QStringList StepRows(const QString& columns)
    {
        return Rows(
            QStringLiteral("QSADMIN"),
            QStringLiteral("SELECT STEP_NAME, %1 FROM ALL_SCHEDULER_CHAIN_STEPS WHERE OWNER = 'QSADMIN' "
                           "ORDER BY STEP_NAME")
                .arg(columns));
    }
    TfrmJobChain* OpenSteps(const QString& chain)
    {
        auto* editor = OpenEditor<TfrmJobChain>(otJobChain, chain);
        if (!editor)
            return nullptr;
        QTabBar* bar = editor->pagObject()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->tabRect(editor->pagObject()->indexOf(editor->tabStep())).center());
        return editor;
    }
    static void Click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    static int Press(AttributeDialog& d, QPushButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        return d.result();
    }
    // Opens the editor's menu and clicks the attribute change.
    static void ChangeAttribute(TfrmJobChain* editor)
    {
        QMenu* menu = editor->mnuObject();
        menu->popup(editor->mapToGlobal(QPoint(20, 60)));
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        ASSERT_TRUE(editor->actlstChangeAttribute()->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(editor->actlstChangeAttribute()).center());
    }

    QStringList cleanup;
};

// Answers the dialog with the handler and message boxes with Yes / OK.
class AttributeDialogScript
{
public:
    explicit AttributeDialogScript(std::function<int(AttributeDialog&)> handler)
        : m_prompter([this, handler](QDialog& d) {
            if (auto* dialog = qobject_cast<AttributeDialog*>(&d)) {
                dialog->show();
                QApplication::processEvents();
                ++m_dialogs;
                m_question = dialog->lblMsg()->text();
                return handler(*dialog);
            }
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
        })
    {
    }
    int dialogs() const { return m_dialogs; }
    QString question() const { return m_question; }
    QStringList texts() const { return m_prompter.texts(); }

private:
    int m_dialogs = 0;
    QString m_question;
    ScriptedPrompter m_prompter;
};

QStringList Shown(const AttributeDialog& d)
{
    QStringList items;
    for (int i = 0; i < 8; ++i)
        if (d.rdoChangeAttr(i)->isVisible())
            items << QString::number(i);
    return items;
}

TEST_P(ChangeAttributeTest, SelectedStepsAreTargetsAndOneCallSetsThemAll)
{
    MakeChain(QStringLiteral("CA_NIGHT"), {"LOAD_A", "LOAD_B", "MERGE_C"});
    TfrmJobChain* editor = OpenSteps(QStringLiteral("CA_NIGHT"));
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->actlstChangeAttribute()->isEnabled());
    Select(editor->lstStep(), {"LOAD_B", "MERGE_C"});
    {
        AttributeDialogScript script([this](AttributeDialog& d) {
            EXPECT_EQ(d.windowTitle(), AppTitle());
            // Chain mode: no STATE, no Cancel; the items of the version.
            EXPECT_EQ(Shown(d).join(','), From(11020002) ? "0,1,2,3,4,5,6" : "0,1,3,4,5,6");
            EXPECT_FALSE(d.btnCancel()->isVisible());
            EXPECT_TRUE(d.rdoChangeAttr(0)->isChecked());
            EXPECT_TRUE(d.cmbAttrValue()->isVisible());
            EXPECT_EQ(d.cmbAttrValue()->currentText(), QStringLiteral("TRUE"));
            EXPECT_FALSE(d.cmbAttrSchema()->isVisible());
            EXPECT_EQ(Captions(d.picker()->lstSelect()), QStringList({"LOAD_B", "MERGE_C"}));
            EXPECT_EQ(Captions(d.picker()->lstAll()), QStringList({"LOAD_A"}));
            return Press(d, d.btnYes());
        });
        ChangeAttribute(editor);
        EXPECT_EQ(script.question(),
                  QStringLiteral("チェーン「CA_NIGHT」の指定ステップの属性を変更しますか？"));
        EXPECT_EQ(script.texts(), QStringList({"属性変更を実行しました。"}));
    }
    EXPECT_EQ(StepRows("SKIP"), QStringList({"LOAD_A|FALSE", "LOAD_B|TRUE", "MERGE_C|TRUE"}));
    // The list was reloaded: its skip column shows the change.
    const int skip = Headers(editor->lstStep()).indexOf(QStringLiteral("スキップ"));
    ASSERT_GE(skip, 0);
    EXPECT_EQ(Item(editor->lstStep(), QStringLiteral("MERGE_C"))->text(skip), QStringLiteral("TRUE"));

    // A step added from the available list is changed too, one removed is not; PAUSE FALSE
    // after PAUSE TRUE.
    Execute(
        QStringLiteral("QSADMIN"),
        {QStringLiteral("BEGIN DBMS_SCHEDULER.ALTER_CHAIN('CA_NIGHT', 'LOAD_A, LOAD_B, MERGE_C', 'PAUSE', "
                        "TRUE); END;")});
    Select(editor->lstStep(), {"LOAD_B"});
    {
        AttributeDialogScript script([](AttributeDialog& d) {
            Click(d.rdoChangeAttr(1));
            d.cmbAttrValue()->setCurrentIndex(1);
            Select(d.picker()->lstAll(), {"MERGE_C"});
            Click(d.picker()->findChild<QAbstractButton*>(QStringLiteral("btnIns")));
            EXPECT_EQ(Captions(d.picker()->lstSelect()), QStringList({"LOAD_B", "MERGE_C"}));
            return Press(d, d.btnYes());
        });
        ChangeAttribute(editor);
        EXPECT_EQ(script.texts(), QStringList({"属性変更を実行しました。"}));
    }
    EXPECT_EQ(StepRows("PAUSE"), QStringList({"LOAD_A|TRUE", "LOAD_B|FALSE", "MERGE_C|FALSE"}));

    // All added then all removed: "はい" is refused and the dialog stays; No runs nothing.
    Select(editor->lstStep(), {"LOAD_A"});
    {
        bool open = false;
        AttributeDialogScript script([&](AttributeDialog& d) {
            Click(d.picker()->findChild<QAbstractButton*>(QStringLiteral("btnInsAll")));
            EXPECT_TRUE(Captions(d.picker()->lstAll()).isEmpty());
            Click(d.picker()->findChild<QAbstractButton*>(QStringLiteral("btnDelAll")));
            EXPECT_EQ(Captions(d.picker()->lstAll()), QStringList({"LOAD_A", "LOAD_B", "MERGE_C"}));
            QTest::mouseClick(d.btnYes(), Qt::LeftButton);
            open = d.isVisible();
            return Press(d, d.btnNo());
        });
        ChangeAttribute(editor);
        EXPECT_TRUE(open);
        EXPECT_EQ(script.texts(), QStringList({"対象ステップを選択してください。"}));
    }
    EXPECT_EQ(StepRows("SKIP, PAUSE"),
              QStringList({"LOAD_A|FALSE|TRUE", "LOAD_B|TRUE|FALSE", "MERGE_C|TRUE|FALSE"}));
}

TEST_P(ChangeAttributeTest, CredentialAndDestinationNamesAreSet)
{
    MakeChain(QStringLiteral("CA_NIGHT"), {"LOAD_A", "LOAD_B"});
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_CREDENTIAL('CA_CRED', 'batch', 'secret'); END;")});
    cleanup << QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_CREDENTIAL('CA_CRED', TRUE); END;");
    TfrmJobChain* editor = OpenSteps(QStringLiteral("CA_NIGHT"));
    ASSERT_NE(editor, nullptr);
    Select(editor->lstStep(), {"LOAD_A", "LOAD_B"});
    {
        AttributeDialogScript script([](AttributeDialog& d) {
            Click(d.rdoChangeAttr(5));
            EXPECT_FALSE(d.cmbAttrValue()->isVisible());
            EXPECT_TRUE(d.cmbAttrSchema()->isVisible());
            EXPECT_TRUE(d.cmbAttrObject()->isVisible());
            // No schema: no credentials.
            d.cmbAttrObject()->showPopup();
            EXPECT_EQ(d.cmbAttrObject()->count(), 0);
            d.cmbAttrObject()->hidePopup();
            d.cmbAttrSchema()->showPopup();
            EXPECT_GE(d.cmbAttrSchema()->findText(QStringLiteral("QSADMIN")), 0);
            EXPECT_EQ(d.cmbAttrSchema()->itemText(d.cmbAttrSchema()->count() - 1), QStringLiteral("PUBLIC"));
            d.cmbAttrSchema()->hidePopup();
            d.cmbAttrSchema()->setCurrentText(QStringLiteral("QSADMIN"));
            d.cmbAttrObject()->showPopup();
            EXPECT_GE(d.cmbAttrObject()->findText(QStringLiteral("CA_CRED")), 0);
            d.cmbAttrObject()->hidePopup();
            d.cmbAttrObject()->setCurrentText(QStringLiteral("CA_CRED"));
            return Press(d, d.btnYes());
        });
        ChangeAttribute(editor);
        EXPECT_EQ(script.texts(), QStringList({"属性変更を実行しました。"}));
    }
    EXPECT_EQ(StepRows("CREDENTIAL_OWNER, CREDENTIAL_NAME"),
              QStringList({"LOAD_A|QSADMIN|CA_CRED", "LOAD_B|QSADMIN|CA_CRED"}));

    Select(editor->lstStep(), {"LOAD_B"});
    {
        AttributeDialogScript script([](AttributeDialog& d) {
            Click(d.rdoChangeAttr(6));
            d.cmbAttrSchema()->setCurrentText(QStringLiteral("QSADMIN"));
            d.cmbAttrObject()->setCurrentText(QStringLiteral("CA_DEST"));
            return Press(d, d.btnYes());
        });
        ChangeAttribute(editor);
        EXPECT_EQ(script.texts(), QStringList({"属性変更を実行しました。"}));
    }
    EXPECT_EQ(StepRows("NVL(DESTINATION, '-')"), QStringList({"LOAD_A|-", "LOAD_B|\"QSADMIN\".\"CA_DEST\""}));
}

// Step names Oracle takes only quoted are named as the dictionary holds them.
TEST_P(ChangeAttributeTest, HostileStepNames)
{
    QStringList steps;
    for (const HostileName& h : kHostileNames)
        if (h.ObjectKind == HostileName::Table)
            steps << h.name();
    MakeChain(QStringLiteral("ca night"), steps);
    TfrmJobChain* editor = OpenSteps(QStringLiteral("ca night"));
    ASSERT_NE(editor, nullptr);
    Select(editor->lstStep(), steps);
    {
        AttributeDialogScript script([](AttributeDialog& d) { return Press(d, d.btnYes()); });
        ChangeAttribute(editor);
        EXPECT_EQ(script.texts(), QStringList({"属性変更を実行しました。"}));
    }
    QStringList expected;
    for (const QString& step : steps)
        expected << step + QStringLiteral("|TRUE");
    expected.sort();
    QStringList rows = StepRows("SKIP");
    rows.sort();
    EXPECT_EQ(rows, expected);
}

INSTANTIATE_TEST_SUITE_P(SchedulerVersions, ChangeAttributeTest, ::testing::ValuesIn(kSchedulerVersions));

} // namespace
