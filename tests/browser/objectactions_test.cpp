// The object window's commands on its list: which are usable for the selection and the
// installed editors, the selection loop they share (Escape, errors, what stays selected), the
// open commands with their modes and row limit, running programs, and the ways a user reaches
// them (menu, double click, keys).

#include "objectwindowfixture.h"

#include "common/qzobjtype.h"
#include "common/testprompter.h"
#include "platform/db/qzdberror.h"
#include "shell/eabort.h"
#include "shell/qzworkspace.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

class ObjectActionsTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        ShowMainWindow();
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        for (int type : registered)
            TqzObjectEditors::Unregister(type);
        TqzWorkSpaceList::OpenExecWindow = nullptr;
        ObjectWindowFixture::TearDown();
    }

    // An editor for the type that notes "NAME mode top"; `onOpen` runs after noting.
    void RegisterEditor(int type, std::function<void(const TqzOpenRequest&)> onOpen = {})
    {
        TqzObjectEditor editor;
        editor.Open = [this, onOpen](TfrmObject&, const TqzOpenRequest& r) -> QWidget* {
            opened << QStringLiteral("%1 %2 %3").arg(r.ObjectName).arg(r.OpenMode).arg(r.DefTopRecord);
            if (onOpen)
                onOpen(r);
            return nullptr;
        };
        TqzObjectEditors::Register(type, editor);
        registered << type;
    }

    void SelectItems(const QStringList& names)
    {
        w->lstObject()->clearSelection();
        for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = w->lstObject()->topLevelItem(i);
            if (names.contains(item->text(0)))
                item->setSelected(true);
        }
    }
    QStringList SelectedNames() const
    {
        QStringList names;
        for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i)
            if (w->lstObject()->topLevelItem(i)->isSelected())
                names << w->lstObject()->topLevelItem(i)->text(0);
        return names;
    }
    bool Enabled(const char* name) const { return w->Action(QString::fromLatin1(name))->isEnabled(); }
    void Trigger(const char* name) const { w->Action(QString::fromLatin1(name))->trigger(); }

    TfrmObject* w = nullptr;
    QStringList opened;
    QList<int> registered;
};

} // namespace

TEST_F(ObjectActionsTest, CommandsNeedTheEditorOfTheirTypeAndASelection)
{
    Select(w, {"TEASHOP", "TABLE"});
    SelectItems({"TEA_SHOP"});
    for (const char* name : {"actOpen", "actOpenDefine", "actOpenSource", "actOpenData", "actOpenDataTop",
                             "actNewTable", "actNewView", "actExec"})
        EXPECT_FALSE(Enabled(name)) << name << ": no editor or execution window installed";
    EXPECT_TRUE(Enabled("actCompile"));

    RegisterEditor(otTable);
    for (const char* name :
         {"actOpen", "actOpenDefine", "actOpenSource", "actOpenData", "actOpenDataTop", "actNewTable"})
        EXPECT_TRUE(Enabled(name)) << name;
    EXPECT_FALSE(Enabled("actNewView"));

    // The execution window, once installed, is for a selection.
    TqzWorkSpaceList::OpenExecWindow = [](IObjectWindow&, const QString&, const QString&, int) {};
    w->mnuObjectClick();
    EXPECT_TRUE(Enabled("actExec"));
    w->lstObject()->clearSelection();
    for (const char* name : {"actOpen", "actExec", "actCompile"})
        EXPECT_FALSE(Enabled(name)) << name << ": nothing selected";

    // A type folder in the tree: one "新規作成" for that type instead of the submenu.
    QAction* actNew = w->Action("actNew");
    QAction* submenu = w->mnuObject()->findChild<QMenu*>("mnuNew1")->menuAction();
    EXPECT_TRUE(actNew->isVisible());
    EXPECT_FALSE(submenu->isVisible());
    EXPECT_EQ(actNew->property("imageIndex").toInt(), otTable);
    EXPECT_TRUE(actNew->isEnabled());
    Select(w, {"TEASHOP", "VIEW"});
    w->lstTreeChange();
    EXPECT_FALSE(actNew->isEnabled()) << "no view editor";
    Select(w, {"TEASHOP"});
    w->lstTreeChange();
    EXPECT_FALSE(actNew->isVisible());
    EXPECT_TRUE(submenu->isVisible());
}

TEST_F(ObjectActionsTest, NewObjectsOpenEmptyInTheLoginUsersSchema)
{
    QStringList schemas;
    TqzObjectEditor views;
    views.Open = [&](TfrmObject&, const TqzOpenRequest& r) -> QWidget* {
        schemas << r.Schema + "." + r.ObjectName;
        return nullptr;
    };
    TqzObjectEditors::Register(otView, views);
    registered << otView;
    Select(w, {"QSADMIN", "VIEW"});
    w->lstTreeChange();
    Trigger("actNew");
    Trigger("actNewView");
    EXPECT_EQ(schemas, (QStringList{"TEASHOP.", "TEASHOP."}));
}

TEST_F(ObjectActionsTest, OpenModesFollowTheCommand)
{
    RegisterEditor(otTable);
    Select(w, {"TEASHOP", "TABLE"});
    AppOption.OpenMode = omCross;
    const struct
    {
        const char* Action;
        TOpenMode Mode;
    } cases[] = {{"actOpen", omCross},
                 {"actOpenDefine", omDefine},
                 {"actOpenSource", omSource},
                 {"actOpenData", omData}};
    for (const auto& c : cases) {
        opened.clear();
        SelectItems({"TEA_SHOP", "TEA_STAFF"});
        Trigger(c.Action);
        EXPECT_EQ(opened, (QStringList{QStringLiteral("TEA_SHOP %1 0").arg(c.Mode),
                                       QStringLiteral("TEA_STAFF %1 0").arg(c.Mode)}))
            << c.Action;
        EXPECT_TRUE(SelectedNames().isEmpty()) << "every item processed is unselected";
    }
}

TEST_F(ObjectActionsTest, EscapeStopsBeforeTheNextItemAndLeavesTheRestSelected)
{
    Select(w, {"TEASHOP", "TABLE"});
    const QStringList all = Column(w, 0);
    ASSERT_GE(all.size(), 5);
    RegisterEditor(otTable, [this](const TqzOpenRequest&) {
        if (opened.size() == 2)
            QCoreApplication::postEvent(w->lstObject(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
    });
    w->lstObject()->setFocus();
    SelectItems(all.mid(0, 5));
    Trigger("actOpen");

    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(SelectedNames(), all.mid(2, 3)) << "exactly the unprocessed items stay selected";
    // Everything the loop changed is back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(main->MessageText(), QStringLiteral("%1個中 3個のオブジェクトを選択中。").arg(all.size()));
    w->lstObject()->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(main->MessageText(), QStringLiteral("%1個中 4個のオブジェクトを選択中。").arg(all.size()))
        << "the list's change event is attached again";
}

TEST_F(ObjectActionsTest, AnErrorEndsTheLoopWithTheItemAndTheRestSelected)
{
    Select(w, {"TEASHOP"});
    const QStringList programs = {"TEA_ORDER_PKG", "TEA_RECALC_POINTS", "TEA_TAX"};
    QStringList run;
    std::function<void(const QString&)> fail;
    TqzWorkSpaceList::OpenExecWindow = [&](IObjectWindow& owner, const QString& schema, const QString& name,
                                           int type) {
        EXPECT_EQ(&owner, static_cast<IObjectWindow*>(w));
        run << QStringLiteral("%1.%2 %3").arg(schema, name).arg(type);
        if (fail)
            fail(name);
    };
    SelectItems(programs + QStringList{"TEA_SHOP"});
    Trigger("actExec");
    run.sort();
    EXPECT_EQ(run, (QStringList{"TEASHOP.TEA_ORDER_PKG 53", "TEASHOP.TEA_ORDER_PKG 54",
                                "TEASHOP.TEA_RECALC_POINTS 51", "TEASHOP.TEA_TAX 52"}))
        << "programs run, the table is only unselected";
    EXPECT_TRUE(SelectedNames().isEmpty());

    // An execution window already open comes forward with the quiet stop: no message.
    {
        const ScriptedPrompter noDialog;
        run.clear();
        fail = [](const QString& name) {
            if (name == "TEA_RECALC_POINTS")
                Abort();
        };
        SelectItems(programs);
        Trigger("actExec");
        EXPECT_EQ(SelectedNames(), (QStringList{"TEA_RECALC_POINTS", "TEA_TAX"}));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // Any other failure is shown.
    const ScriptedPrompter prompter([](QDialog&) { return int(QDialog::Accepted); });
    fail = [](const QString& name) {
        if (name == "TEA_TAX")
            throw EDatabaseError::ora(6550, QStringLiteral("line 1, column 7:"));
    };
    SelectItems(programs);
    Trigger("actExec");
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().startsWith("ORA-06550")) << prompter.texts().first().toStdString();
    EXPECT_EQ(SelectedNames(), QStringList{"TEA_TAX"});
}

TEST_F(ObjectActionsTest, OpenDataWithARowLimit)
{
    RegisterEditor(otTable);
    Select(w, {"TEASHOP", "TABLE"});
    AppOption.DefTopRecord = 1000;
    struct Case
    {
        bool Accept;
        const char* Typed;
        bool AsDefault;
        const char* Opened; // empty: nothing
        int DefaultAfter;
    };
    const Case cases[] = {
        {false, "50", true, "", 1000},           {true, "", true, "TEA_SHOP 2 0", 1000},
        {true, "0", true, "TEA_SHOP 2 0", 1000}, {true, "25", false, "TEA_SHOP 2 25", 1000},
        {true, "25", true, "TEA_SHOP 2 25", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        opened.clear();
        QString caption;
        QString offered;
        const ScriptedPrompter prompter([&](QDialog& dialog) {
            caption = dialog.windowTitle();
            auto* edit = dialog.findChild<QLineEdit*>("Edit");
            offered = edit->text();
            edit->setText(QString::fromLatin1(c.Typed));
            dialog.findChild<QCheckBox*>("Check0")->setChecked(c.AsDefault);
            return int(c.Accept ? QDialog::Accepted : QDialog::Rejected);
        });
        SelectItems({"TEA_SHOP"});
        Trigger("actOpenDataTop");
        EXPECT_EQ(caption, "データを開く(件数指定)");
        EXPECT_EQ(offered, "1000");
        EXPECT_EQ(opened, *c.Opened ? QStringList{c.Opened} : QStringList{});
        EXPECT_EQ(AppOption.DefTopRecord, c.DefaultAfter);
    }
}

TEST_F(ObjectActionsTest, NothingSelectedAsksAndOpensNothing)
{
    RegisterEditor(otTable);
    TqzWorkSpaceList::OpenExecWindow = [this](IObjectWindow&, const QString&, const QString& name, int) {
        opened << name;
    };
    Select(w, {"TEASHOP", "TABLE"});
    w->lstObject()->clearSelection();
    const ScriptedPrompter noDialog;
    w->actOpenExecute();
    w->actOpenDefineExecute();
    w->actOpenSourceExecute();
    w->actOpenDataExecute();
    w->actOpenDataTopExecute();
    w->actExecExecute();
    w->actCompileExecute();
    EXPECT_EQ(noDialog.count(), 0);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ObjectActionsTest, UsersReachTheCommandsByMenuDoubleClickAndKeys)
{
    RegisterEditor(otTable);
    Select(w, {"TEASHOP", "TABLE"});
    TqzListView* list = w->lstObject();
    QTreeWidgetItem* item = list->topLevelItem(0);
    const QString name = item->text(0);

    // The object menu pops up over the list.
    const QRect rect = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, rect.center(),
                                list->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(list->viewport(), &menuEvent);
    QMenu* menu = w->mnuObject();
    QTRY_VERIFY(menu->isVisible());
    QStringList entries;
    for (QAction* a : menu->actions())
        entries << (a->isSeparator() ? QStringLiteral("-")
                    : a->menu()      ? a->menu()->objectName()
                                     : a->objectName());
    EXPECT_EQ(entries, (QStringList{"mnuNew1", "actNew", "-", "actOpenDefine", "actOpenData",
                                    "actOpenDataTop", "actOpenSource", "-", "actExec", "actCompile"}));
    menu->close();

    // A double click opens with the option's mode.
    AppOption.OpenMode = omDefine;
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(opened, QStringList{name + " 0 0"});

    // The main window's key for a command works in the object window.
    opened.clear();
    main->Action("actOpenSource")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    main->SetShortCut();
    item->setSelected(true);
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(opened, QStringList{name + QStringLiteral(" %1 0").arg(omSource)});
}
