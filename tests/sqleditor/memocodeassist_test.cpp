// Code assist of the SQL editor on the sample database: the keys of the editor ask, the
// dictionary answers, the popup shows the list and writes the chosen name.

#include "../platform/db/sampletestenv.h"

#include "common/qzoption.h"
#include "sqleditor/qzcodeassist.h"
#include "sqleditor/qzmemo.h"
#include "sqleditor/qzmemocodeassist.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

using namespace dbtest;

namespace {

class MemoCodeAssistOnSample : public SeedUsersFixture
{
protected:
    void SetUp() override
    {
        SeedUsersFixture::SetUp();
        savedOption = AppOption;
        AppOption.CodeAssist = true;
        AppOption.UseLowerName = false;
        host = std::make_unique<QWidget>();
        host->resize(700, 400);
        auto* layout = new QVBoxLayout(host.get());
        memo = new TqzMemo(host.get());
        layout->addWidget(memo);
        query.setConnection(owner.get());
        assist = std::make_unique<TqzMemoCodeAssist>(*memo, &query, [] {
            TqzMemoCodeAssistFacts facts;
            facts.Connection.UserName = QStringLiteral("TEASHOP");
            facts.Connection.DBVer = 190000;
            return facts;
        });
        host->show();
        host->activateWindow();
        memo->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    void TearDown() override
    {
        assist.reset();
        host.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppOption = savedOption;
        SeedUsersFixture::TearDown();
    }

    // The text with the caret after the first `marker`.
    void Place(const QString& text, const QString& marker)
    {
        memo->Lines()->SetText(text);
        memo->SetSelIndex(0, static_cast<int>(text.indexOf(marker) + marker.size()));
    }
    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < memo->CodeAssist->topLevelItemCount(); ++i)
            captions << memo->CodeAssist->topLevelItem(i)->text(0);
        return captions;
    }

    TqzOption savedOption;
    TqzQuery query;
    std::unique_ptr<QWidget> host;
    TqzMemo* memo = nullptr;
    std::unique_ptr<TqzMemoCodeAssist> assist;
};

TEST_F(MemoCodeAssistOnSample, CtrlSpaceAfterAnAliasListsTheTablesColumnsAndEnterWritesOne)
{
    Place(QStringLiteral("SELECT s. FROM TEASHOP.TEA_STAFF s"), QStringLiteral("s."));
    QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_NE(memo->CodeAssist, nullptr);
    EXPECT_TRUE(memo->CodeAssist->isVisible());
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("*"), QStringLiteral("STAFF_ID"),
                                       QStringLiteral("NAME"), QStringLiteral("SHOP_CODE"),
                                       QStringLiteral("MANAGER_ID"), QStringLiteral("HIRED_ON")}));
    QTest::keyClick(memo->CodeAssist, Qt::Key_N, Qt::NoModifier);
    QTest::keyClick(memo->CodeAssist, Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(Captions(), QStringList{QStringLiteral("NAME")});
    QTest::keyClick(memo->CodeAssist, Qt::Key_Return);
    EXPECT_EQ(memo->CodeAssist, nullptr);
    EXPECT_EQ(memo->Text(), QStringLiteral("SELECT s.NAME FROM TEASHOP.TEA_STAFF s"));
}

TEST_F(MemoCodeAssistOnSample, ASinglePassingCandidateIsWrittenAtOnce)
{
    Place(QStringLiteral("SELECT s.hire FROM TEASHOP.TEA_STAFF s"), QStringLiteral("s.hire"));
    QTest::keyClick(memo, Qt::Key_F6);
    EXPECT_EQ(memo->CodeAssist, nullptr);
    EXPECT_EQ(memo->Text(), QStringLiteral("SELECT s.HIRED_ON FROM TEASHOP.TEA_STAFF s"));
}

TEST_F(MemoCodeAssistOnSample, NothingIsAskedWhileTheOptionIsOffOrForATokenThatNamesNothing)
{
    Place(QStringLiteral("SELECT s. FROM TEASHOP.TEA_STAFF s"), QStringLiteral("s."));
    AppOption.CodeAssist = false;
    QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(memo->CodeAssist, nullptr);

    AppOption.CodeAssist = true;
    Place(QStringLiteral("SELECT x. FROM TEASHOP.TEA_STAFF s"), QStringLiteral("x."));
    QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(memo->CodeAssist, nullptr);
    EXPECT_EQ(memo->Text(), QStringLiteral("SELECT x. FROM TEASHOP.TEA_STAFF s"));
}

TEST_F(MemoCodeAssistOnSample, ADictionaryErrorReachesTheCallerOfARequest)
{
    Place(QStringLiteral("SELECT s. FROM TEASHOP.TEA_STAFF s"), QStringLiteral("s."));
    owner.reset(); // the object window's session is gone
    query.setConnection(nullptr);
    EXPECT_ANY_THROW(assist->Request(QPoint(0, 0)));
    EXPECT_EQ(memo->CodeAssist, nullptr);
}

} // namespace
