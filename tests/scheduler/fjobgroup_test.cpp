// The GROUP editor on the sample database, opened from the job information window: a group's
// members read back in the database's order, changed through the picker, and written by difference.

#include "jobeditorfixture.h"

#include "scheduler/windows/fjobgroup.h"
#include "shell/qzcomctrls.h"

#include "support/qstringprint.h"

#include <QGroupBox>
#include <QToolButton>

namespace {

// The member name of every chosen row, in order.
QStringList Names(const TqzListView* list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(list->columnCount() - 1);
    return names;
}

// Selects the rows whose last column holds the names: a click, then Ctrl-clicks.
void SelectNamed(TqzListView* list, const QStringList& names)
{
    bool first = true;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (!names.contains(item->text(list->columnCount() - 1)))
            continue;
        list->scrollToItem(item);
        const QRect rect = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton,
                          first ? Qt::KeyboardModifiers{} : Qt::ControlModifier,
                          QPoint(rect.left() + 30, rect.center().y()));
        first = false;
    }
}

// The reorder buttons, "+" for an enabled one and "-" for a disabled one.
QStringList ReorderButtons(QWidget* editor)
{
    QStringList states;
    for (const char* name : {"btnUpTop", "btnUp", "btnDown", "btnDownLast"}) {
        const auto* b = editor->findChild<QToolButton*>(QString::fromLatin1(name));
        states << (b && b->isEnabled() ? QStringLiteral("+") : QStringLiteral("-")) +
                      QString::fromLatin1(name);
    }
    return states;
}

void Press(QWidget* editor, const char* button)
{
    auto* b = editor->findChild<QToolButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

TEST_P(JobEditorTest, AGroupsMembersKeepTheDatabasesOrderAndAreChangedByDifference)
{
    QStringList setup;
    for (const char* d : {"RT_D1", "RT_D2", "RT_D3"})
        setup << QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_DATABASE_DESTINATION(destination_name => '%1', "
                                "agent => 'AGENT1', tns_name => 'x'); END;")
                     .arg(QString::fromLatin1(d));
    setup << QStringLiteral(
        "BEGIN DBMS_SCHEDULER.CREATE_GROUP(group_name => 'RT_GRP', group_type => 'DB_DEST', "
        "member => 'LOCAL,RT_D1,RT_D2', comments => 'g'); END;");
    Execute(QStringLiteral("QSADMIN"), setup);

    TfrmJobGroup* editor = nullptr;
    {
        ScriptedPrompter prompter(Yes());
        editor = OpenEditor<TfrmJobGroup>(otJobGroup, QStringLiteral("RT_GRP"));
        EXPECT_EQ(prompter.texts(), QStringList());
    }
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->cmbType()->currentText(), QStringLiteral("DB_DEST"));
    EXPECT_FALSE(editor->cmbType()->isEnabled());
    EXPECT_EQ(Headers(editor->lstSelect()),
              QStringList({"資格証明所有者", "資格証明名", "所有者", "オブジェクト名"}));
    // In the dictionary's order.
    const QStringList loaded = Names(editor->lstSelect());
    QStringList sorted = loaded;
    sorted.sort();
    ASSERT_EQ(sorted, QStringList({"LOCAL", "RT_D1", "RT_D2"}));
    const QTreeWidgetItem* d1 =
        editor->lstSelect()->topLevelItem(int(loaded.indexOf(QStringLiteral("RT_D1"))));
    EXPECT_EQ(d1->text(2), QStringLiteral("QSADMIN"));
    EXPECT_EQ(d1->text(1), QString());
    // LOCAL is offered first, then the destinations.
    const QStringList available = Names(editor->lstAll());
    ASSERT_FALSE(available.isEmpty());
    EXPECT_EQ(available.first(), QStringLiteral("LOCAL"));
    EXPECT_TRUE(available.contains(QStringLiteral("RT_D3")));
    EXPECT_FALSE(editor->Modified());

    // The database keeps an existing group's order: its members are not reordered.
    EXPECT_EQ(ReorderButtons(editor), QStringList({"-btnUpTop", "-btnUp", "-btnDown", "-btnDownLast"}));
    SelectNamed(editor->lstSelect(), {loaded.at(2)});
    Press(editor, "btnUpTop");
    EXPECT_EQ(Names(editor->lstSelect()), loaded);
    EXPECT_FALSE(editor->Modified());

    // One taken away, one added with a credential: only those two are sent.
    SelectNamed(editor->lstSelect(), {"RT_D1"});
    Press(editor, "btnDel");
    Retype(editor->cmbCreObject()->lineEdit(), "tea_os_cred");
    SelectNamed(editor->lstAll(), {"RT_D3"});
    Press(editor, "btnIns");
    // Still in the dictionary's order.
    QStringList kept = loaded;
    kept.removeOne(QStringLiteral("RT_D1"));
    EXPECT_EQ(Names(editor->lstSelect()), kept + QStringList({"RT_D3"}));
    const QString script = editor->BuildScript().join('\n');
    EXPECT_TRUE(script.contains(QStringLiteral("REMOVE_GROUP_MEMBER"))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("=>  'QSADMIN.RT_D1'"))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("=>  'TEA_OS_CRED@QSADMIN.RT_D3'"))) << script.toStdString();
    EXPECT_FALSE(script.contains(QStringLiteral("LOCAL"))) << script.toStdString();
    EXPECT_FALSE(script.contains(QStringLiteral("RT_D2"))) << script.toStdString();
    Apply(editor);
    QStringList members = Rows(QStringLiteral("QSADMIN"),
                               QStringLiteral("SELECT MEMBER_NAME FROM USER_SCHEDULER_GROUP_MEMBERS WHERE "
                                              "GROUP_NAME = 'RT_GRP'"));
    members.sort();
    EXPECT_EQ(members, QStringList({"\"QSADMIN\".\"RT_D2\"",
                                    "\"QSADMIN\".\"TEA_OS_CRED\"@\"QSADMIN\".\"RT_D3\"", "LOCAL"}))
        << Log().toStdString();
    EXPECT_FALSE(editor->Modified());
    QStringList shown = Names(editor->lstSelect());
    shown.sort();
    EXPECT_EQ(shown, QStringList({"LOCAL", "RT_D2", "RT_D3"}));
}

TEST_P(JobEditorTest, ANewGroupsTypeRebuildsThePicker)
{
    auto* editor = NewEditor<TfrmJobGroup>(otJobGroup);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("GROUP - 新規"));
    // A new group's members go in the order chosen.
    EXPECT_EQ(ReorderButtons(editor), QStringList({"+btnUpTop", "+btnUp", "+btnDown", "+btnDownLast"}));
    Press(editor, "btnInsAll");
    EXPECT_GT(editor->lstSelect()->topLevelItemCount(), 0);
    editor->cmbType()->setCurrentIndex(2);
    EXPECT_EQ(editor->cmbSchema()->currentText(), QStringLiteral("SYS"));
    EXPECT_FALSE(editor->grpCredentials()->isVisible());
    EXPECT_EQ(editor->lstSelect()->topLevelItemCount(), 0);
    EXPECT_EQ(Headers(editor->lstSelect()), QStringList({"所有者", "オブジェクト名"}));
    EXPECT_FALSE(Names(editor->lstAll()).contains(QStringLiteral("LOCAL")));
    editor->cmbType()->setCurrentIndex(0);
    EXPECT_EQ(editor->cmbSchema()->currentText(), QStringLiteral("QSADMIN"));
    EXPECT_TRUE(editor->grpCredentials()->isVisible());
}

} // namespace
