// The container database window on the sample database, opened from the main window's menu:
// the tree and its images, the list of all PDBs by version, the properties of one PDB, the data
// files in the chosen unit, and a PDB opened, changed, closed, unplugged and dropped through
// the window's actions with the tree and lists following, also after an unplug whose drop failed.

#include "../admin/adminfixture.h"

#include "common/qzsub.h"
#include "common/qzsubwidgets.h"
#include "multitenant/containersql.h"
#include "multitenant/fcontainer.h"
#include "multitenant/multitenantwindows.h"
#include "platform/db/sample/sampledatabase.h"
#include "shell/guisettings.h"
#include "shell/qzstdctl.h"
#include "support/hostilenames.h"

#include <QComboBox>
#include <QDialog>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

namespace {

class ContainerWindowTest : public AdminWindowFixture
{
protected:
    void SetUp() override
    {
        AdminWindowFixture::SetUp();
        RegisterMultitenantWindows();
    }
    void SetKnobs(const char* container, const char* version = "19.0.0.0.0")
    {
        sample::Knobs knobs = database->knobs();
        knobs.container = QString::fromLatin1(container);
        knobs.version = QString::fromLatin1(version);
        database->setKnobs(knobs);
    }
    TfrmContainer* OpenContainer(const char* version = "19.0.0.0.0")
    {
        SetKnobs("root", version);
        OpenWindow(QStringLiteral("QSADMIN"), QString::fromLatin1(version));
        return OpenFromMenu<TfrmContainer>("actAdminCDB");
    }
    static QTreeWidgetItem* Node(TfrmContainer* w, const QString& text)
    {
        for (QTreeWidgetItemIterator it(w->lstDbTree()); *it; ++it)
            if ((*it)->text(0) == text)
                return *it;
        return nullptr;
    }
    static QStringList Nodes(TfrmContainer* w)
    {
        QStringList nodes;
        for (QTreeWidgetItemIterator it(w->lstDbTree()); *it; ++it)
            nodes << (*it)->text(0) + ":" + QString::number((*it)->data(0, Qt::UserRole).toInt());
        return nodes;
    }
    // Clicks the node and waits until the page shows it.
    static void ClickNode(TfrmContainer* w, const QString& text, Qt::MouseButton button = Qt::LeftButton)
    {
        QTreeWidgetItem* node = Node(w, text);
        ASSERT_NE(node, nullptr) << text.toStdString();
        const QRect rect = w->lstDbTree()->visualItemRect(node);
        QTest::mouseClick(w->lstDbTree()->viewport(), button, {}, rect.center());
        ASSERT_TRUE(QTest::qWaitFor([w, text] { return w->LastShownNode() == text; })) << text.toStdString();
    }
    static QStringList Column(const QTreeWidget* list, int column)
    {
        QStringList values;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            values << list->topLevelItem(i)->text(column);
        return values;
    }
    QString Pdb(const QString& name)
    {
        return Rows(QStringLiteral("QSADMIN"),
                    QStringLiteral("SELECT OPEN_MODE, RESTRICTED FROM V$PDBS WHERE NAME = ") +
                        QuoteLiteral(name))
            .value(0);
    }
    void SampleKnobsStatementLog()
    {
        sample::Knobs knobs = database->knobs();
        knobs.statementLog = true;
        database->setKnobs(knobs);
    }
    // Answers the open dialog with the mode and the restricted box.
    static ScriptedPrompter::Answer OpenWith(const QString& mode, bool restricted,
                                             QStringList* modes = nullptr)
    {
        return [=](QDialog& d) {
            if (auto* box = d.findChild<QComboBox*>("cmbOpenMode")) {
                // The caption with the PDB's name shows whole.
                EXPECT_GE(d.width(), CaptionWidth(d)) << d.windowTitle().toStdString();
                if (modes)
                    for (int i = 0; i < box->count(); ++i)
                        *modes << box->itemText(i);
                box->setCurrentText(mode);
                d.findChild<QCheckBox*>("chkRestricted")->setChecked(restricted);
                d.findChild<QPushButton*>("btnOK")->click();
                return d.result();
            }
            return ScriptedPrompter::press(d, IDOK);
        };
    }
};

} // namespace

TEST_F(ContainerWindowTest, TheMenuEntryServesOnlyAContainerRoot)
{
    for (const char* container : {"none", "pdb", "root"}) {
        SCOPED_TRACE(container);
        SetKnobs(container);
        OpenWindow(QStringLiteral("QSADMIN"));
        main->UpdateActions();
        EXPECT_EQ(main->Action("actAdminCDB")->isEnabled(), QLatin1String(container) == "root");
    }
}

TEST_F(ContainerWindowTest, TheTreeAndTheListOfAllPdbsFollowTheContainer)
{
    TfrmContainer* w = OpenContainer();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "コンテナDB情報 - QSADMIN @ " + identifier);
    EXPECT_FALSE(w->cmbDBName()->isVisible());
    EXPECT_EQ(Nodes(w), QStringList({identifier + ":126", "PDB$SEED:127", "QSPDB1:127", "QSPDB2:128"}));
    EXPECT_EQ(w->lstDbTree()->currentItem()->text(0), identifier);
    TqzListView* list = w->lstDbInfo();
    ASSERT_EQ(list->columnCount(), 13);
    EXPECT_EQ(list->headerItem()->text(12), "ﾌﾟﾛｷｼPDB");
    EXPECT_EQ(Column(list, 1), QStringList({"PDB$SEED", "QSPDB1", "QSPDB2"}));
    EXPECT_EQ(Column(list, 5), QStringList({"1.00 GB", "1.00 GB", "-------"}));
    EXPECT_EQ(Column(list, 2), QStringList({"READ ONLY", "READ WRITE", "MOUNTED"}));
    EXPECT_EQ(list->topLevelItem(1)->text(3), "");
    EXPECT_EQ(list->topLevelItem(1)->text(12), "NO");
    // With the root selected only the creation is open to the user.
    EXPECT_FALSE(w->Action("actOpenPdb")->isEnabled());
    EXPECT_FALSE(w->Action("actDeletePdb")->isEnabled());
    // A row chosen in the list is what the actions work on.
    Select(list, {list->topLevelItem(2)});
    EXPECT_EQ(w->SelPdbName(), "QSPDB2");
    EXPECT_EQ(w->SelImageIndex(), static_cast<int>(ciPdbClosed));
    EXPECT_TRUE(w->Action("actOpenPdb")->isEnabled());
    EXPECT_TRUE(w->Action("actUnPlugPdb")->isEnabled());
    EXPECT_FALSE(w->Action("actClosePdb")->isEnabled());

    // Opened again for the same connection, the window comes forward and stays one.
    ClickAdminMenu("actAdminCDB");
    EXPECT_EQ(Windows<TfrmContainer>().size(), 1);
}

TEST_F(ContainerWindowTest, BeforeTwelveTwoTheListHasSevenColumns)
{
    TfrmContainer* w = OpenContainer("12.1.0.2.0");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lstDbInfo()->columnCount(), 7);
    EXPECT_EQ(Column(w->lstDbInfo(), 6), QStringList({"LOGGING", "LOGGING", "LOGGING"}));
    ClickNode(w, "QSPDB1");
    EXPECT_EQ(w->lstDbInfo()->topLevelItemCount(), 13);
    EXPECT_EQ(w->lstDbInfo()->topLevelItem(10)->text(2), "8192 Byte");
}

TEST_F(ContainerWindowTest, APdbShowsItsPropertiesAndTheDataFilesTheirSizes)
{
    TfrmContainer* w = OpenContainer();
    ASSERT_NE(w, nullptr);
    ClickNode(w, "QSPDB2");
    TqzListView* list = w->lstDbInfo();
    ASSERT_EQ(list->columnCount(), 3);
    EXPECT_EQ(Column(list, 0).mid(0, 3), QStringList({" 1", " 2", " 3"}));
    EXPECT_EQ(list->topLevelItem(9)->text(0), "10");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "4");
    EXPECT_EQ(list->topLevelItem(3)->text(1), "PDBグローバル識別子");
    EXPECT_EQ(list->topLevelItem(3)->text(2),
              Rows("QSADMIN", "SELECT GUID FROM V$PDBS WHERE NAME = 'QSPDB2'").value(0).toUpper());
    EXPECT_EQ(list->topLevelItem(9)->text(2), "-------");
    EXPECT_EQ(list->topLevelItem(10)->text(2), "8192 Byte");
    EXPECT_EQ(list->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_TRUE(w->Action("actOpenPdb")->isEnabled());
    EXPECT_TRUE(w->Action("actDeletePdb")->isEnabled());

    w->pagContainer()->setCurrentIndex(1);
    TqzListView* files = w->lstDataFile();
    ASSERT_TRUE(QTest::qWaitFor([files] { return files->topLevelItemCount() > 0; }));
    EXPECT_EQ(Column(files, 1), QStringList({"QSPDB2", "QSPDB2", "QSPDB2", "QSPDB2", "QSPDB2"}));
    // By file number: the PDB's temp file comes before its user tablespace's file here.
    EXPECT_EQ(Column(files, 2), QStringList({"SYSTEM", "SYSAUX", "UNDOTBS1", "TEMP", "USERS"}));
    EXPECT_EQ(files->topLevelItem(0)->text(3), "276,480.00");
    EXPECT_EQ(files->topLevelItem(0)->text(6).size(), 19);
    QComboBox* unit = w->cmbSize();
    unit->setCurrentText("B");
    emit unit->activated(unit->currentIndex());
    EXPECT_EQ(files->topLevelItem(0)->text(3), "283,115,520");
    unit->setCurrentText("TB");
    emit unit->activated(unit->currentIndex());
    EXPECT_EQ(files->topLevelItem(0)->text(3), "0.00");
    // The root lists the files of every PDB, the seed's included, and none of its own.
    ClickNode(w, identifier);
    const QStringList pdbs = Column(files, 1);
    EXPECT_EQ(pdbs.count("PDB$SEED"), 4);
    EXPECT_EQ(pdbs.count("QSPDB1"), 5);
    EXPECT_EQ(pdbs.count("QSPDB2"), 5);
    EXPECT_EQ(pdbs.size(), 14);
}

TEST_F(ContainerWindowTest, APdbIsOpenedChangedClosedAndDroppedThroughTheWindow)
{
    TfrmContainer* w = OpenContainer();
    ASSERT_NE(w, nullptr);
    ClickNode(w, "QSPDB2");
    {
        QStringList modes;
        ScriptedPrompter prompter(OpenWith("READ ONLY", false, &modes));
        w->Action("actOpenPdb")->trigger();
        EXPECT_EQ(prompter.captions().value(0), "PDBのオープン - QSPDB2");
        EXPECT_EQ(prompter.texts(), QStringList{"プラガブルDBをオープンしました。"});
        EXPECT_EQ(modes, QStringList({"READ WRITE", "READ ONLY", "UPGRADE"}));
    }
    EXPECT_EQ(Pdb("QSPDB2"), "READ ONLY|NO");
    // The PDB acted on stays selected, with its new image.
    EXPECT_EQ(w->lstDbTree()->currentItem()->text(0), "QSPDB2");
    EXPECT_EQ(Node(w, "QSPDB2")->data(0, Qt::UserRole).toInt(), static_cast<int>(ciPdbOpen));
    EXPECT_EQ(w->lstDbInfo()->topLevelItem(5)->text(2), "READ ONLY");
    {
        QStringList modes;
        ScriptedPrompter prompter(OpenWith("READ WRITE", true, &modes));
        w->Action("actChangePdbMode")->trigger();
        EXPECT_EQ(prompter.captions().value(0), "PDBのモード変更 - QSPDB2");
        EXPECT_EQ(modes, QStringList({"READ WRITE", "READ ONLY"}));
    }
    EXPECT_EQ(Pdb("QSPDB2"), "READ WRITE|YES");
    {
        ScriptedPrompter prompter([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            if (box.buttonIds().size() > 1) {
                box.checkBoxes().value(0)->setChecked(true);
                return ScriptedPrompter::press(d, IDYES);
            }
            return ScriptedPrompter::press(d, IDOK);
        });
        w->Action("actClosePdb")->trigger();
        EXPECT_EQ(prompter.texts(),
                  QStringList({"QSPDB2 をクローズしますか？", "プラガブルDBをクローズしました。"}));
    }
    EXPECT_EQ(Pdb("QSPDB2"), "MOUNTED|");
    EXPECT_EQ(Node(w, "QSPDB2")->data(0, Qt::UserRole).toInt(), static_cast<int>(ciPdbClosed));
    // No runs nothing.
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
        w->Action("actDeletePdb")->trigger();
        EXPECT_EQ(prompter.count(), 1);
    }
    EXPECT_EQ(Pdb("QSPDB2"), "MOUNTED|");
    {
        ScriptedPrompter prompter([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
        });
        w->Action("actDeletePdb")->trigger();
        EXPECT_EQ(prompter.texts(),
                  QStringList({"QSPDB2 を削除しますか？", "プラガブルDBが削除されました。"}));
    }
    EXPECT_EQ(Nodes(w), QStringList({identifier + ":126", "PDB$SEED:127", "QSPDB1:127"}));
    EXPECT_EQ(w->lstDbTree()->currentItem()->text(0), identifier);
}

TEST_F(ContainerWindowTest, UnplugWritesTheNamedFileAndDropsThePdbWhenAsked)
{
    TfrmContainer* w = OpenContainer();
    ASSERT_NE(w, nullptr);
    ClickNode(w, "QSPDB2");
    SampleKnobsStatementLog();
    QString proposed;
    {
        ScriptedPrompter prompter([&proposed](QDialog& d) {
            if (auto* file = d.findChild<TqzStrEdit*>("txtOutPutXML")) {
                proposed = file->text();
                EXPECT_TRUE(d.findChild<QCheckBox*>("chkDropPdb")->isChecked());
                d.findChild<QPushButton*>("btnOK")->click();
                return d.result();
            }
            return ScriptedPrompter::press(d, IDOK);
        });
        w->Action("actUnPlugPdb")->trigger();
        EXPECT_EQ(prompter.captions().value(0), "PDBのアンプラグ - QSPDB2");
        EXPECT_EQ(prompter.texts(), QStringList{"プラガブルDBをアンプラグしました。"});
    }
    EXPECT_EQ(proposed, "UNPLUG_QSPDB2.xml");
    const QString log = database->statementLog().join('\n');
    EXPECT_TRUE(log.contains("ALTER PLUGGABLE DATABASE QSPDB2 UNPLUG INTO 'UNPLUG_QSPDB2.xml'"));
    EXPECT_TRUE(log.contains("DROP PLUGGABLE DATABASE QSPDB2 KEEP DATAFILES"));
    EXPECT_EQ(Node(w, "QSPDB2"), nullptr);
    // Cancel runs nothing.
    ClickNode(w, "QSPDB1");
    {
        ScriptedPrompter prompter([](QDialog& d) {
            d.findChild<QPushButton*>("btnCancel")->click();
            return d.result();
        });
        w->Action("actChangePdbMode")->trigger();
        EXPECT_EQ(prompter.count(), 1);
    }
    EXPECT_EQ(Pdb("QSPDB1"), "READ WRITE|NO");
}

TEST_F(ContainerWindowTest, AnUnplugWhoseDropFailsSaysWhatRanAndTheTreeFollows)
{
    TfrmContainer* w = OpenContainer();
    ASSERT_NE(w, nullptr);
    ClickNode(w, "QSPDB2");
    database->injectError(
        {"DROP PLUGGABLE DATABASE QSPDB2", 65025, 1, "Pluggable database QSPDB2 is not closed"});
    {
        ScriptedPrompter prompter([](QDialog& d) {
            if (d.findChild<TqzStrEdit*>("txtOutPutXML")) {
                d.findChild<QPushButton*>("btnOK")->click();
                return d.result();
            }
            return ScriptedPrompter::press(d, IDOK);
        });
        w->Action("actUnPlugPdb")->trigger();
        EXPECT_EQ(prompter.texts(),
                  QStringList{"スクリプトの一部だけが実行されました。実行された文:\r\n"
                              "  ALTER PLUGGABLE DATABASE QSPDB2 UNPLUG INTO 'UNPLUG_QSPDB2.xml'\r\n"
                              "ORA-65025: Pluggable database QSPDB2 is not closed"});
    }
    // The PDB stands, unplugged, and the tree shows it as it is.
    EXPECT_NE(Pdb("QSPDB2"), "");
    EXPECT_NE(Node(w, "QSPDB2"), nullptr);
}

// The open dialog is wide enough for its whole caption with a PDB name of 30 characters.
TEST_F(ContainerWindowTest, TheOpenDialogShowsTheWholeCaptionOfALongName)
{
    SetKnobs("root");
    const QString name = QStringLiteral("QS_PLUGGABLE_WITH_A_LONG_NAME1");
    Execute("QSADMIN", {"CREATE PLUGGABLE DATABASE " + name + " ADMIN USER A IDENTIFIED BY \"b\""});
    TfrmContainer* w = OpenContainer();
    ASSERT_NE(w, nullptr);
    ClickNode(w, name);
    ScriptedPrompter prompter(OpenWith("READ ONLY", false));
    w->Action("actOpenPdb")->trigger();
    EXPECT_EQ(prompter.captions().value(0), QStringLiteral("PDBのオープン - ") + name);
    EXPECT_EQ(Pdb(name), "READ ONLY|NO");
}

TEST_F(ContainerWindowTest, APdbWithAHostileNameGoesThroughEveryAction)
{
    SetKnobs("root");
    const QStringList names = {"a b", "it's", "社員", "SELECT", "my \"q\" seq"};
    for (const QString& name : names)
        Execute("QSADMIN",
                {"CREATE PLUGGABLE DATABASE " + QuoteIdentifier(name) + " ADMIN USER A IDENTIFIED BY \"b\""});
    TfrmContainer* w = OpenContainer();
    ASSERT_NE(w, nullptr);
    const auto answer = [](QDialog& d) {
        if (auto* box = d.findChild<QComboBox*>("cmbOpenMode")) {
            box->setCurrentText("READ ONLY");
            d.findChild<QPushButton*>("btnOK")->click();
            return d.result();
        }
        if (d.findChild<TqzStrEdit*>("txtOutPutXML")) {
            d.findChild<QPushButton*>("btnOK")->click();
            return d.result();
        }
        auto& box = static_cast<TqzMessageDialog&>(d);
        return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ClickNode(w, name);
        ScriptedPrompter prompter(answer);
        w->Action("actOpenPdb")->trigger();
        EXPECT_EQ(Pdb(name), "READ ONLY|NO");
        w->Action("actClosePdb")->trigger();
        EXPECT_EQ(Pdb(name), "MOUNTED|");
        w->Action("actUnPlugPdb")->trigger();
        EXPECT_EQ(Pdb(name), "");
        EXPECT_EQ(Node(w, name), nullptr);
    }
}

TEST_F(ContainerWindowTest, ARightClickSelectsTheNodeBeforeTheMenuOpens)
{
    TfrmContainer* w = OpenContainer();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Action("actOpenPdb")->isEnabled());
    QTreeWidgetItem* node = Node(w, "QSPDB2");
    ASSERT_NE(node, nullptr);
    const QPoint at = w->lstDbTree()->visualItemRect(node).center();
    QTest::mousePress(w->lstDbTree()->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->lstDbTree()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(w->lstDbTree()->viewport(), &event);
    QTest::mouseRelease(w->lstDbTree()->viewport(), Qt::RightButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->popDbTree()->isVisible(); }));
    EXPECT_EQ(w->LastShownNode(), "QSPDB2");
    EXPECT_TRUE(w->Action("actOpenPdb")->isEnabled());
    EXPECT_FALSE(w->Action("actClosePdb")->isEnabled());
    w->popDbTree()->hide();
}

TEST_F(ContainerWindowTest, AFirstOpeningTakesTheDesignedSizeALaterOneTheStoredSize)
{
    main->show();
    ASSERT_EQ(GuiSettings::ReadInt(QStringLiteral("CONTAINER"), QStringLiteral("Width"), -1), -1);
    TfrmContainer* w = OpenContainer();
    ASSERT_NE(w, nullptr);
    QMdiSubWindow* sub = main->SubWindowOf(w);
    ASSERT_NE(sub, nullptr);
    // The designed size, as far as the area holds it.
    const QRect area = main->MdiArea()->viewport()->rect();
    EXPECT_EQ(sub->size(), QSize(924, 600).boundedTo(area.size()));
    EXPECT_TRUE(area.contains(sub->geometry()));

    sub->resize(720, 420);
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GuiSettings::ReadInt(QStringLiteral("CONTAINER"), QStringLiteral("Width"), -1), 720);
    TfrmContainer* again = OpenFromMenu<TfrmContainer>("actAdminCDB");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(main->SubWindowOf(again)->size(), QSize(720, 420));
}
