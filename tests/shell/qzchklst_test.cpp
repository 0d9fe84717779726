#include "common/testprompter.h"
#include "shell/qzchklst.h"

#include "common/qzsubwidgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Privileges with a grant option: left = granted, right = with grant option.
class CheckListTest : public ::testing::Test
{
protected:
    QWidget form;
    QLineEdit* edit = new QLineEdit(&form);
    TqzCheckListBox* list = new TqzCheckListBox(&form);
    QStringList clicks;

    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(edit);
        layout->addWidget(list);
        list->addItems({QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                        QStringLiteral("DELETE")});
        QObject::connect(list, &TqzCheckListBox::ClickCheckL, [this] { clicks << "L"; });
        QObject::connect(list, &TqzCheckListBox::ClickCheckR, [this] { clicks << "R"; });
        form.resize(300, 200);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    void click(int index, int column)
    {
        const QRect item = list->visualItemRect(list->item(index));
        const int x = item.left() + column * list->BoxColumnWidth() + list->BoxColumnWidth() / 2;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(x, item.center().y()));
    }

    QString states(int index) const
    {
        auto s = [](Qt::CheckState st) {
            return st == Qt::Checked            ? QStringLiteral("x")
                   : st == Qt::PartiallyChecked ? QStringLiteral("g")
                                                : QStringLiteral("-");
        };
        return s(list->GetStateL(index)) + s(list->GetStateR(index));
    }
};

TEST_F(CheckListTest, CheckingTheRightBoxChecksTheLeftOne)
{
    click(1, 1);
    EXPECT_EQ(states(1), QStringLiteral("xx"));
    EXPECT_EQ(clicks, (QStringList{"R", "L"}));
}

TEST_F(CheckListTest, ClearingTheLeftBoxClearsTheRightOne)
{
    list->SetCheckedL(2, true);
    list->SetCheckedR(2, true);
    click(2, 0);
    EXPECT_EQ(states(2), QStringLiteral("--"));
    EXPECT_EQ(clicks, (QStringList{"L", "R"}));
}

TEST_F(CheckListTest, ClicksCycleThroughTheStates)
{
    const struct
    {
        bool allowGrayed;
        const char* cycle;
    } cases[] = {{false, "x-x"}, {true, "gx-"}};
    for (const auto& c : cases) {
        list->SetAllowGrayed(c.allowGrayed);
        list->SetStateL(0, Qt::Unchecked);
        QString seen;
        for (int i = 0; i < 3; ++i) {
            click(0, 0);
            seen += states(0).at(0);
        }
        EXPECT_EQ(seen, QString::fromLatin1(c.cycle)) << c.allowGrayed;
    }
}

TEST_F(CheckListTest, ADisabledBoxIgnoresClicksAndRaisesNothing)
{
    list->SetItemEnabledL(3, false);
    list->SetItemEnabledR(0, false);
    click(3, 0);
    click(0, 1);
    EXPECT_EQ(states(3), QStringLiteral("--"));
    EXPECT_EQ(states(0), QStringLiteral("--"));
    EXPECT_TRUE(clicks.isEmpty());
    EXPECT_FALSE(list->GetItemEnabledL(3));
    EXPECT_TRUE(list->GetItemEnabledR(3));
}

TEST_F(CheckListTest, ClickingTheTextTogglesNothing)
{
    const QRect item = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(item.left() + 3 * list->BoxColumnWidth(), item.center().y()));
    EXPECT_EQ(states(1), QStringLiteral("--"));
    EXPECT_EQ(list->currentRow(), 1);
}

TEST_F(CheckListTest, SpaceTogglesTheLeftBoxOfTheCurrentItem)
{
    list->setFocus();
    list->setCurrentRow(2);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(states(2), QStringLiteral("x-"));
    EXPECT_EQ(clicks, QStringList{"L"});
}

TEST_F(CheckListTest, ProgrammaticChangesApplyNoCouplingAndRaiseNothing)
{
    list->SetCheckedR(1, true);
    EXPECT_EQ(states(1), QStringLiteral("-x"));
    list->SetStateL(1, Qt::PartiallyChecked);
    EXPECT_EQ(states(1), QStringLiteral("gx"));
    EXPECT_FALSE(list->GetCheckedL(1));
    EXPECT_TRUE(clicks.isEmpty());
    EXPECT_FALSE(list->GetCheckedL(99));
    EXPECT_TRUE(list->GetItemEnabledL(99));
}

TEST_F(CheckListTest, ChangeTrackingAfterSave)
{
    list->SetCheckedL(0, true);
    list->Save();
    EXPECT_FALSE(list->IsChanged());
    click(1, 0);
    EXPECT_TRUE(list->IsChanged());
    EXPECT_TRUE(list->GetIsChangedLines(1));
    EXPECT_FALSE(list->GetIsChangedLines(0));
    click(1, 0);
    EXPECT_FALSE(list->IsChanged()) << "toggled back";
    EXPECT_TRUE(list->GetIsChangedLines(-1));
    EXPECT_TRUE(list->GetIsChangedLines(4));
    list->addItem(QStringLiteral("ALTER"));
    EXPECT_TRUE(list->IsChanged()) << "one item more";
    EXPECT_TRUE(list->GetIsChangedLines(4));
}

TEST_F(CheckListTest, AutoSaveOnFocus)
{
    list->SetAutoSave(true);
    click(0, 0);
    edit->setFocus();
    list->SetCheckedR(0, true);
    EXPECT_TRUE(list->IsChanged());
    list->setFocus();
    EXPECT_FALSE(list->IsChanged());
}

TEST_F(CheckListTest, ItemDataStaysTheCallers)
{
    list->SetItemData(2, 4711);
    list->SetCheckedL(2, true);
    EXPECT_EQ(list->ItemData(2), 4711);
    EXPECT_EQ(list->ItemData(1), 0);
}

TEST_F(CheckListTest, DisabledLeftBoxGreysTheText)
{
    list->clearSelection();
    list->setCurrentRow(-1);
    const QImage normal = list->viewport()->grab().toImage();
    list->SetItemEnabledL(1, false);
    const QImage grey = list->viewport()->grab().toImage();
    const QRect text = list->visualItemRect(list->item(1)).adjusted(2 * list->BoxColumnWidth(), 0, 0, 0);
    EXPECT_NE(normal.copy(text), grey.copy(text));
    const QRect other = list->visualItemRect(list->item(2));
    EXPECT_EQ(normal.copy(other), grey.copy(other));
}

TEST_F(CheckListTest, IncrementalSearchSelectsTheItem)
{
    edit->setText(QStringLiteral("upd"));
    FindInCheckListBox(edit, list);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(states(2), QStringLiteral("--")) << "selecting toggles nothing";
}

} // namespace
