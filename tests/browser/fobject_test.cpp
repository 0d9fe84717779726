// The object window in the main window: logon, registration, closing, editor lookup.

#include "browserfixture.h"

#include "browser/fobject.h"
#include "browser/qzobjectsession.h"
#include "common/qzcommondata.h"
#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/cmdline.h"
#include "shell/fmain.h"
#include "shell/qzforms.h"
#include "shell/qzmessages.h"
#include "shell/qzwinreg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

// A child window that counts the connection-changed notices it gets.
class ProbeForm : public TqzForm
{
public:
    using TqzForm::TqzForm;
    void DBChange(QObject*) override { ++notices; }
    int notices = 0;
};

// An object window whose contents fail after it registered itself.
class FailingObjectWindow : public TfrmObject
{
protected:
    void BuildContents() override
    {
        throw EDatabaseError::ora(942, QStringLiteral("table or view does not exist"));
    }
};

class ObjectWindowTest : public SampleLogonTest
{
protected:
    void SetUp() override
    {
        SampleLogonTest::SetUp();
        TqzWindowRegistry::instance().Clear();
        main = std::make_unique<TfrmMain>(QStringList{});
        main->FormCreate();
        probe = new ProbeForm(main.get());
        main->AddChildWindow(probe)->show();
    }
    void TearDown() override
    {
        SetPrompter({});
        main.reset();
        TqzWindowRegistry::instance().Clear();
        SampleLogonTest::TearDown();
    }

    QList<TqzTaskButton*> TaskButtons() const { return main->tolTask()->findChildren<TqzTaskButton*>(); }
    QStringList SelectorItems() const
    {
        QStringList items;
        for (int i = 0; i < main->cmbDBName()->count(); ++i)
            items << main->cmbDBName()->itemText(i);
        return items;
    }
    QList<TfrmObject*> ObjectWindows() const
    {
        QList<TfrmObject*> windows;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (auto* w = qobject_cast<TfrmObject*>(sub->widget()))
                windows << w;
        return windows;
    }
    void ExpectNoTrace()
    {
        EXPECT_TRUE(ObjectWindows().isEmpty());
        EXPECT_TRUE(SelectorItems().isEmpty());
        EXPECT_TRUE(TaskButtons().isEmpty());
        EXPECT_TRUE(ConectionMgr->IsEmpty());
        EXPECT_EQ(database->openSessions(), 0);
    }

    std::unique_ptr<TfrmMain> main;
    ProbeForm* probe = nullptr;
};

} // namespace

TEST(ObjectTaskCaption, KeepsTwelveCharactersWhole)
{
    EXPECT_EQ(ObjectTaskCaption("SCOTT", "ORCL12"), "SCOTT@ORCL12");
    EXPECT_EQ(ObjectTaskCaption("SCOTT", "ORCL123"), QString("SCOTT@ORCL") + QChar(0x2026));
}

TEST_F(ObjectWindowTest, LogonRegistersTheWindowEverywhere)
{
    TqzObjectLogon logon = Logon(QStringLiteral("teashop"));
    logon.BackgroundColor = 14745599; // light yellow
    TfrmObject* window = CreateObjectWindow(logon);

    EXPECT_EQ(ObjectWindows(), QList<TfrmObject*>{window});
    EXPECT_EQ(window->windowTitle(), "オブジェクトリスト - teashop @ " + identifier)
        << "the caption keeps the name as typed";
    EXPECT_EQ(window->UserName(), "TEASHOP");
    EXPECT_EQ(SelectorItems(), QStringList{"TEASHOP @ " + identifier});
    EXPECT_EQ(main->cmbDBName()->currentIndex(), 0);
    EXPECT_EQ(main->CurrentForm(), window);
    EXPECT_EQ(probe->notices, 1) << "every child hears of the new connection";

    const TqzConnectionData* data = ConectionMgr->ConnectionData(window->ConnectionNo());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->BackgroundColor, 14745599u);
    EXPECT_EQ(data->Schema, "TEASHOP");
    EXPECT_EQ(data->SessionId, window->MYSID());
    EXPECT_EQ(ConectionMgr->L_fncGetConnectionNo(window->WindowKey()), window->ConnectionNo());

    ASSERT_EQ(TaskButtons().size(), 1);
    TqzTaskButton* button = TaskButtons().first();
    EXPECT_EQ(button, window->TaskButton());
    EXPECT_EQ(button->Tag(), window->WindowKey());
    EXPECT_EQ(button->text(), ObjectTaskCaption("TEASHOP", identifier));
    EXPECT_TRUE(button->isChecked());
    QColor back, fore;
    ASSERT_TRUE(main->TaskColours(button->Tag(), back, fore));
    EXPECT_EQ(back, QColor(255, 255, 224));
}

TEST_F(ObjectWindowTest, ForcedVersionOfTheCommandLineApplies)
{
    ForcedDBVersion = 112040;
    TfrmObject* window = CreateObjectWindow(Logon(QStringLiteral("TEASHOP")));
    ForcedDBVersion = 0;
    EXPECT_EQ(window->DBVer(), 112040);
    EXPECT_EQ(window->DBVerEx(), 112040);
}

TEST_F(ObjectWindowTest, AFailedLogonLeavesNothingBehind)
{
    TqzObjectLogon logon = Logon(QStringLiteral("TEASHOP"));
    logon.Password = QStringLiteral("nope");
    EXPECT_THROW(CreateObjectWindow(logon), EDatabaseError);
    ExpectNoTrace();
    EXPECT_EQ(probe->notices, 0);
}

// The command line's logon is made ahead, while the main window is built: the window takes
// that session over (the database numbers its sessions in logon order) and ends as without.
TEST_F(ObjectWindowTest, ALogonMadeAheadBecomesTheWindowsSession)
{
    const int before = Open(QStringLiteral("TEAREAD"))->MYSID;
    TqzObjectSession::LogonAhead(Logon(QStringLiteral("teashop")));
    TfrmObject* window = CreateObjectWindow(Logon(QStringLiteral("teashop")));
    EXPECT_EQ(window->MYSID(), before + 1);
    EXPECT_EQ(window->UserName(), "TEASHOP");
    EXPECT_EQ(window->windowTitle(), "オブジェクトリスト - teashop @ " + identifier);
    EXPECT_EQ(SelectorItems(), QStringList{"TEASHOP @ " + identifier});
    EXPECT_EQ(Open(QStringLiteral("TEAREAD"))->MYSID, before + 2) << "a second session was made";
}

TEST_F(ObjectWindowTest, AFailedLogonMadeAheadFailsTheWindowsLogonAndLeavesNothingBehind)
{
    TqzObjectLogon logon = Logon(QStringLiteral("TEASHOP"));
    logon.Password = QStringLiteral("nope");
    TqzObjectSession::LogonAhead(logon);
    try {
        CreateObjectWindow(logon);
        ADD_FAILURE() << "the wrong password logged on";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), "ORA-01017: invalid username/password; logon denied");
    }
    ExpectNoTrace();
    EXPECT_EQ(probe->notices, 0);
}

TEST_F(ObjectWindowTest, AFailureAfterRegistrationWithdrawsIt)
{
    auto* window = new FailingObjectWindow;
    EXPECT_THROW(window->Create(Logon(QStringLiteral("TEASHOP"))), EDatabaseError);
    EXPECT_EQ(probe->notices, 2) << "told of the connection and of its withdrawal";
    delete main->SubWindowOf(window);
    ExpectNoTrace();
}

TEST_F(ObjectWindowTest, ARefusingChildStopsTheCloseThenClosingRemovesEverything)
{
    TfrmObject* window = CreateObjectWindow(Logon(QStringLiteral("TEASHOP")));
    QPointer<TqzForm> child = new TqzForm(window);
    child->ShowChild();
    ASSERT_EQ(window->OwnedWindows(), QList<QWidget*>{child.data()});
    child->SetModified(true);
    window->Disp = 2;

    int asked = 0;
    SetPrompter([&](QDialog&) {
        ++asked;
        return IDCANCEL;
    });
    main->SubWindowOf(window)->close();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ObjectWindows(), QList<TfrmObject*>{window}) << "the close was refused";
    EXPECT_TRUE(child);
    EXPECT_TRUE(window->Session().dbsMain->connected());
    EXPECT_EQ(SelectorItems().size(), 1);

    SetPrompter([&](QDialog&) {
        ++asked;
        return IDNO;
    });
    main->SubWindowOf(window)->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(child) << "the connection's windows go with it";
    ExpectNoTrace();
    EXPECT_EQ(probe->notices, 2);

    // The tree's user filter is kept per database and read at the next logon.
    TfrmObject* again = CreateObjectWindow(Logon(QStringLiteral("TEASHOP")));
    EXPECT_EQ(again->Disp, 2);
}

TEST_F(ObjectWindowTest, ClosingOneOfThreeSelectsTheLastRemaining)
{
    TfrmObject* first = CreateObjectWindow(Logon(QStringLiteral("TEASHOP")));
    CreateObjectWindow(Logon(QStringLiteral("TEAREAD")));
    TfrmObject* third = CreateObjectWindow(Logon(QStringLiteral("QSADMIN")));
    EXPECT_EQ(TaskButtons().size(), 3);
    EXPECT_EQ(main->CurrentForm(), third);
    main->cmbDBName()->setCurrentIndex(0);

    main->SubWindowOf(first)->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(SelectorItems(), (QStringList{"TEAREAD @ " + identifier, "QSADMIN @ " + identifier}));
    EXPECT_EQ(main->cmbDBName()->currentIndex(), 1);
    EXPECT_EQ(TaskButtons().size(), 2);
    EXPECT_EQ(database->openSessions(), 2);
}

TEST_F(ObjectWindowTest, ActivationSelectsTheConnectionAndItsButton)
{
    TfrmObject* first = CreateObjectWindow(Logon(QStringLiteral("TEASHOP")));
    TfrmObject* second = CreateObjectWindow(Logon(QStringLiteral("TEAREAD")));
    EXPECT_EQ(main->CurrentForm(), second);
    EXPECT_FALSE(first->TaskButton()->isChecked()) << "the task buttons are exclusive";

    first->FormActivate();
    EXPECT_EQ(main->CurrentForm(), first);
    EXPECT_TRUE(first->TaskButton()->isChecked());
    EXPECT_FALSE(second->TaskButton()->isChecked());

    // A child window of the connection runs on its main session.
    EXPECT_EQ(first->dbsMain(), first->Session().dbsMain);
}

namespace {

enum class CloseRoad { Window, Logoff, Exit };

struct TransactionCloseCase
{
    CloseRoad road;
    bool pending;          // an UPDATE not yet committed
    int answer;            // to the one question, when asked
    const char* seenLater; // the shop's name a second session reads afterwards
    bool closed;
};

} // namespace

// A connection with open work is not closed without a word: the close asks once whether to
// COMMIT, ROLLBACK or stay connected, after the windows' own questions; with nothing pending
// it asks nothing.
TEST_F(ObjectWindowTest, AnOpenTransactionIsCommittedRolledBackOrKeptAsTheCloseAnswers)
{
    const TransactionCloseCase cases[] = {
        {CloseRoad::Window, true, IDYES, "変更後", true},
        {CloseRoad::Window, true, IDNO, "東京本店", true},
        {CloseRoad::Window, true, IDCANCEL, "東京本店", false},
        {CloseRoad::Window, false, 0, "東京本店", true},
        {CloseRoad::Logoff, true, IDYES, "変更後", true},
        {CloseRoad::Logoff, true, IDNO, "東京本店", true},
        {CloseRoad::Logoff, true, IDCANCEL, "東京本店", false},
        {CloseRoad::Logoff, false, 0, "東京本店", true},
        {CloseRoad::Exit, true, IDYES, "変更後", true},
        {CloseRoad::Exit, true, IDNO, "東京本店", true},
        {CloseRoad::Exit, true, IDCANCEL, "東京本店", false},
        {CloseRoad::Exit, false, 0, "東京本店", true},
    };
    const QString read = "SELECT NAME FROM TEASHOP.TEA_SHOP WHERE SHOP_CODE = 'TKY1'";
    for (const TransactionCloseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "road " << int(c.road) << " answer " << c.answer);
        TfrmObject* window = CreateObjectWindow(Logon(QStringLiteral("TEASHOP")));
        if (c.pending)
            window->ExecuteSQL("UPDATE TEA_SHOP SET NAME = '変更後' WHERE SHOP_CODE = 'TKY1'");

        QStringList questions;
        SetPrompter([&](QDialog& dialog) {
            if (auto* box = qobject_cast<TqzMessageDialog*>(&dialog))
                questions << box->text();
            return c.answer;
        });
        QPointer<TfrmObject> guard(window);
        switch (c.road) {
        case CloseRoad::Window:
            main->SubWindowOf(window)->close();
            break;
        case CloseRoad::Logoff:
            main->Action("actDBLogoff")->trigger();
            break;
        case CloseRoad::Exit:
            main->show();
            main->close();
            break;
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetPrompter({});

        EXPECT_EQ(questions.size(), c.pending ? 1 : 0) << questions.join('\n').toStdString();
        if (c.pending && !questions.isEmpty()) {
            EXPECT_TRUE(questions.first().contains("TEASHOP @ " + identifier))
                << questions.first().toStdString();
        }
        EXPECT_EQ(!guard, c.closed);
        if (c.road == CloseRoad::Exit) {
            EXPECT_EQ(main->isVisible(), !c.closed);
        }
        std::unique_ptr<TqzObjectSession> other;
        try {
            other = Open(QStringLiteral("QSADMIN"));
        } catch (const EDatabaseError& e) {
            FAIL() << "second session: " << e.message().toStdString();
        }
        TqzQuery* query = other->OpenSQL(read);
        EXPECT_EQ(query->fields(0).asString(), QString::fromUtf8(c.seenLater));
        query->close();

        // Back to the seed's name, and a fresh main window after an exit.
        if (guard) {
            SetPrompter([](QDialog&) { return IDNO; });
            main->SubWindowOf(guard)->close();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            SetPrompter({});
            ASSERT_FALSE(guard);
        }
        other->ExecuteSQL("UPDATE TEASHOP.TEA_SHOP SET NAME = '東京本店' WHERE SHOP_CODE = 'TKY1'");
        other->ExecuteSQL("COMMIT");
        if (c.road == CloseRoad::Exit) {
            main.reset();
            main = std::make_unique<TfrmMain>(QStringList{});
            main->FormCreate();
        }
    }
}
