#include "common/qzcommondata.h"
#include "common/qzoption.h"
#include "fakeobjectwindow.h"
#include "platform/db/qzquery.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/qzforms.h"
#include "shell/qzstdctl.h"
#include "shell/qzwinreg.h"
#include "shellfixture.h"
#include "support/testenv.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// An editor whose apply either succeeds or leaves the change pending.
class EditorForm : public TqzForm
{
    Q_OBJECT
public:
    explicit EditorForm(QWidget* owner, const QString& sizeKey = QStringLiteral("TESTEDIT"))
        : TqzForm(owner, sizeKey)
    {
        CreateTaskButton();
    }
    bool compileSucceeds = true;
    int compiles = 0;
    int isNewCalls = 0;
    void Compile(QObject* sender) override
    {
        EXPECT_EQ(sender, this);
        ++compiles;
        if (compileSucceeds)
            SetModified(false);
    }
    void ChangedIsNew() override { ++isNewCalls; }
};

class BaseFormTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        main = std::make_unique<TfrmMain>(QStringList{});
        main->FormCreate();
        main->resize(1000, 700);
        main->show();
    }
    void TearDown() override
    {
        main.reset();
        ShellTest::TearDown();
    }

    EditorForm* OpenEditor()
    {
        auto* form = new EditorForm(main.get());
        form->ShowChild();
        return form;
    }

    bool IsOpen(QWidget* form)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return main->SubWindowOf(form) != nullptr;
    }

    std::unique_ptr<TfrmMain> main;
};

TEST_F(BaseFormTest, UnmodifiedFormClosesWithoutAsking)
{
    ScriptedPrompter noQuestion;
    EditorForm* form = OpenEditor();
    QPointer<EditorForm> guard(form);
    EXPECT_TRUE(main->SubWindowOf(form)->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(BaseFormTest, ClosePromptOnUnappliedChanges)
{
    struct Case
    {
        const char* Name;
        int Answer;
        bool CompileSucceeds;
        bool Closes;
        int Compiles;
    };
    const Case cases[] = {
        {"No closes without compiling", IDNO, true, true, 0},
        {"Cancel keeps it open", IDCANCEL, true, false, 0},
        {"Yes compiles and closes", IDYES, true, true, 1},
        {"Yes with a failed compile keeps it open", IDYES, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditorForm* form = OpenEditor();
        QPointer<EditorForm> guard(form);
        form->compileSucceeds = c.CompileSucceeds;
        form->SetModified(true);
        AnswerMessageBoxes answer(c.Answer);
        main->SubWindowOf(form)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(answer.texts(), QStringList{"情報が変更されています。コンパイルしますか？"});
        EXPECT_EQ(answer.icons(), std::vector{TqzMessageDialog::Icon::Question});
        EXPECT_EQ(guard.isNull(), c.Closes);
        if (guard) {
            EXPECT_EQ(form->compiles, c.Compiles);
            guard->SetModified(false);
            main->SubWindowOf(guard)->close();
        }
    }
}

TEST_F(BaseFormTest, CancelledCloseDoesNotSaveTheSize)
{
    EditorForm* form = OpenEditor();
    main->SubWindowOf(form)->resize(420, 310);
    form->SetModified(true);
    AnswerMessageBoxes answer(IDCANCEL);
    main->SubWindowOf(form)->close();
    EXPECT_FALSE(GuiSettings::KeyExists("TESTEDIT"));
}

TEST_F(BaseFormTest, SizeIsKeptFromTheLastNormalClose)
{
    EditorForm* form = OpenEditor();
    main->SubWindowOf(form)->resize(420, 310);
    main->SubWindowOf(form)->close();
    EXPECT_EQ(GuiSettings::ReadInt("TESTEDIT", "Width", 0), 420);
    EXPECT_EQ(GuiSettings::ReadInt("TESTEDIT", "Height", 0), 310);

    form = OpenEditor();
    QMdiSubWindow* sub = main->SubWindowOf(form);
    EXPECT_EQ(sub->size(), QSize(420, 310));
    sub->showMaximized();
    sub->close();
    EXPECT_EQ(GuiSettings::ReadInt("TESTEDIT", "Width", 0), 420) << "a maximised window saves nothing";

    form = OpenEditor();
    EXPECT_EQ(main->SubWindowOf(form)->size(), QSize(420, 310));
}

TEST_F(BaseFormTest, TaskButtonCaptionAndState)
{
    auto* early = new EditorForm(main.get(), QString());
    early->ShowChild();
    EditorForm* form = OpenEditor();
    form->SetTaskCaption("ABCDEFGHIJKL");
    EXPECT_EQ(form->TaskCaption(), "ABCDEFGHIJKL");
    form->SetTaskCaption("ABCDEFGHIJKLM");
    EXPECT_EQ(form->TaskCaption(), QStringLiteral("ABCDEFGHIJKL…"));
    QFont bold = form->TaskButton()->font();
    bold.setBold(true);
    const int needed =
        QFontMetrics(bold).horizontalAdvance(form->TaskCaption()) + form->TaskButton()->iconSize().width();
    EXPECT_GT(form->TaskButton()->width(), needed) << "the pressed (bold) caption fits the button";
    EXPECT_TRUE(form->TaskButton()->isChecked());
    EXPECT_FALSE(early->TaskButton()->isChecked()) << "one pushed button at a time";

    main->MdiArea()->setActiveSubWindow(main->SubWindowOf(early));
    EXPECT_TRUE(early->TaskButton()->isChecked());
    form->TaskButton()->click();
    EXPECT_EQ(main->MdiArea()->activeSubWindow()->widget(), form);

    form->setWindowTitle("TABLE - SCOTT.EMP @ ORCL");
    EXPECT_EQ(form->TaskButton()->toolTip(), "TABLE - SCOTT.EMP @ ORCL");

    QPointer<TqzTaskButton> button = form->TaskButton();
    main->SubWindowOf(form)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(button.isNull()) << "the button leaves the task bar with its window";
}

TEST_F(BaseFormTest, TaskCaptionNeedsTheButton)
{
    TqzForm headless(nullptr);
    headless.SetTaskCaption("EMP");
    EXPECT_EQ(headless.TaskCaption(), QString());
}

TEST_F(BaseFormTest, PropertySetters)
{
    EditorForm* form = OpenEditor();
    form->SetIsNew(false);
    form->SetIsNew(false);
    EXPECT_EQ(form->isNewCalls, 2) << "every assignment, also of the same value";
    form->SetObjType(45);
    EXPECT_EQ(form->ObjType(), 45);
    EXPECT_FALSE(form->TaskButton()->icon().isNull());
}

TEST_F(BaseFormTest, OwnerComesFromTheCreator)
{
    auto* none = new EditorForm(main.get());
    EXPECT_EQ(none->OwnerForm(), nullptr) << "no connection selected";
    delete none;

    auto* db = new FakeObjectWindow;
    main->AddChildWindow(db);
    main->AddConnection(db);
    auto* fromMain = new EditorForm(main.get());
    EXPECT_EQ(fromMain->OwnerForm(), db);
    auto* fromForm = new EditorForm(fromMain);
    EXPECT_EQ(fromForm->OwnerForm(), db);
    auto* direct = new EditorForm(db);
    EXPECT_EQ(direct->OwnerForm(), db);
    delete fromForm;
    delete direct;
    delete fromMain;
}

TEST_F(BaseFormTest, QueriesRunOnTheOwnersSession)
{
    auto* a = new FakeObjectWindow("A", "DB1");
    auto* b = new FakeObjectWindow("B", "DB2");
    auto* form = new EditorForm(a);
    TqzQuery* query = form->CreateQuery();
    EXPECT_EQ(query->connection(), &a->connection);
    form->SetOwnerForm(b);
    EXPECT_EQ(query->connection(), &b->connection) << "rebound with the owner";
    form->SetOwnerForm(b);
    EXPECT_EQ(query->connection(), &b->connection);

    auto* loose = new EditorForm(nullptr);
    EXPECT_EQ(loose->CreateQuery()->connection(), nullptr) << "no owner, no session";
    delete loose;
    delete form;
    delete a;
    delete b;
}

TEST_F(BaseFormTest, ActivationSelectsTheOwnersConnection)
{
    auto* a = new FakeObjectWindow("A", "DB1");
    auto* b = new FakeObjectWindow("B", "DB2");
    for (auto* db : {a, b}) {
        main->AddChildWindow(db)->show();
        main->AddConnection(db);
    }
    auto* form = new EditorForm(a);
    form->ShowChild();
    EXPECT_EQ(main->CurrentForm(), a);
}

TEST_F(BaseFormTest, SwitchingTheConnectionKeepsTheFormInFront)
{
    auto* a = new FakeObjectWindow("A", "DB1");
    auto* b = new FakeObjectWindow("B", "DB2");
    b->dbVer = 92000;
    for (auto* db : {a, b}) {
        main->AddChildWindow(db)->show();
        main->AddConnection(db);
    }
    TqzWindowRegistry::instance().RegisterCreator("TfrmDustBox", [](IObjectWindow*) {});
    auto* form = new EditorForm(a);
    form->CreateTaskButton();
    QMdiSubWindow* sub = form->ShowChild();
    EXPECT_EQ(main->CurrentForm(), a);
    EXPECT_TRUE(main->Action("actAdminDustBox")->isEnabled());

    // The form's own connection box chose B.
    form->SetOwnerForm(b);
    form->SelectOwnerConnection();
    EXPECT_EQ(main->CurrentForm(), b);
    EXPECT_EQ(main->MdiArea()->activeSubWindow(), sub) << "the form stays in front";
    EXPECT_EQ(form->TaskButton()->Tag(), b->WindowKey());
    EXPECT_FALSE(main->Action("actAdminDustBox")->isEnabled()) << "the commands follow B's version";
}

TEST_F(BaseFormTest, CtrlPageKeysMoveBetweenPages)
{
    EditorForm* form = OpenEditor();
    auto* layout = new QVBoxLayout(form);
    auto* pages = new QTabWidget(form);
    auto* edit = new QLineEdit;
    pages->addTab(edit, "定義");
    pages->addTab(new QWidget, "ソース");
    pages->addTab(new QWidget, "データ");
    layout->addWidget(pages);
    edit->setFocus();
    QApplication::setActiveWindow(main.get());

    QTest::keyClick(edit, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 1);
    QTest::keyClick(pages, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 2);
    QTest::keyClick(pages, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 2);
    QTest::keyClick(pages, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 1);
}

TEST_F(BaseFormTest, TaskButtonShowsItsConnectionsColours)
{
    auto* db = new FakeObjectWindow("SCOTT", "ORCL");
    main->AddChildWindow(db)->show();
    const TColor colour = 0x00FF8020; // blue FF, green 80, red 20
    ConectionMgr->L_fncAddConnection("SCOTT", "ORCL", colour, db->ConnectionNo(), db->MYSID());
    ConectionMgr->L_prcAddHandle(db->WindowKey(), db->ConnectionNo());
    main->AddConnection(db);

    auto* form = new EditorForm(db);
    form->ShowChild();
    const int key = form->WindowKey();
    EXPECT_EQ(ConectionMgr->L_fncGetConnectionNo(key), db->ConnectionNo());
    QColor back;
    QColor fore;
    ASSERT_TRUE(main->TaskColours(key, back, fore));
    EXPECT_EQ(back, TColorToQColor(colour));
    EXPECT_EQ(fore, TColorToQColor(TqzConectionMgr::L_fncGetInvertColor(colour)));
    const QImage button = TestEnv::grab(form->TaskButton());
    EXPECT_EQ(button.pixelColor(20, 4), back);

    // A window without a connection is drawn by the platform.
    auto* loose = new EditorForm(nullptr);
    loose->ShowChild();
    EXPECT_FALSE(main->TaskColours(loose->WindowKey(), back, fore));

    main->SubWindowOf(form)->close();
    EXPECT_EQ(ConectionMgr->L_fncGetConnectionNo(key), 0) << "the window leaves the registry when it closes";
}

TEST_F(BaseFormTest, LowerCaseNamesFreeTheEditsCase)
{
    for (const bool lower : {false, true}) {
        SCOPED_TRACE(lower);
        AppOption.UseLowerName = lower;
        auto* form = new EditorForm(main.get());
        auto* layout = new QVBoxLayout(form);
        auto* name = new TqzStrEdit;
        name->SetCharCase(TEditCharCase::ecUpperCase);
        auto* owner = new TqzComboBox;
        owner->SetEditable(true);
        owner->SetCharCase(TEditCharCase::ecUpperCase);
        layout->addWidget(name);
        layout->addWidget(owner);
        form->ShowChild();
        const TEditCharCase expected = lower ? TEditCharCase::ecNormal : TEditCharCase::ecUpperCase;
        EXPECT_EQ(name->CharCase(), expected);
        EXPECT_EQ(owner->CharCase(), expected);
        EXPECT_EQ(form->UseLowerName(), lower);
    }
    AppOption.UseLowerName = false;
}

TEST_F(BaseFormTest, SchemaPrefixFollowsTheScriptOption)
{
    auto* db = new FakeObjectWindow("SCOTT", "ORCL");
    main->AddChildWindow(db);
    main->AddConnection(db);
    auto* form = new EditorForm(db);

    struct Case
    {
        TSourceMode Mode;
        int Owner;
        const char* Schema;
        const char* Base;
        const char* Expected;
    };
    const Case cases[] = {
        {smShow, 1, "SCOTT", "SCOTT", "SCOTT."},
        {smShow, 0, "scott", "", "\"scott\"."},
        {smShow, 0, "  ", "", ""},
        {smText, 0, "SCOTT", "HR", "SCOTT."},
        {smText, 1, "SCOTT", "HR", ""},
        {smText, 1, " SCOTT ", "HR", ""},
        {smText, 1, "HR", "SCOTT", "HR."},
        {smText, 2, "HR", " HR", ""},
        {smText, 2, "HR", "SCOTT", "HR."},
        {smText, 3, "HR", "SCOTT", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Schema) + " owner " + std::to_string(c.Owner));
        form->SourceMode = c.Mode;
        ScriptOption.Owner = c.Owner;
        EXPECT_EQ(form->GetRefSchemaPrefix(c.Schema, c.Base), QString::fromUtf8(c.Expected));
    }
    form->SourceMode = smText;
    ScriptOption.Owner = 2;
    EXPECT_EQ(form->GetSchemaPrefix("HR"), QString()) << "the schema is its own base";
    ScriptOption.Owner = 0;
    delete form;
}

} // namespace

#include "qzforms_test.moc"
