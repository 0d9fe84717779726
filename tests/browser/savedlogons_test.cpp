// The saved logon list without a window, its item model, and how the logon dialog asks the
// secret store: only when a password is needed, and without waiting for the answer.

#include "browser/flogon.h"
#include "browser/fobjectlogon.h"
#include "browser/savedlogonmodel.h"
#include "browser/savedlogons.h"

#include "common/qzoption.h"
#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "platform/secrets/secretstore.h"
#include "platform/settings/settingsstore.h"

#include "logonsettings.h"
#include "support/testenv.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <deque>
#include <memory>

namespace {

using namespace LogonSettings;

// A secret store that answers only when the test says so, and counts what it was asked.
class DeferredSecretStore : public MemorySecretStore
{
public:
    void startRead(const QString& key, QObject* context, ReadDone done) override
    {
        ++reads;
        const QPointer<QObject> guard(context);
        m_pending.push_back([this, key, guard, hadContext = context != nullptr, done] {
            answer(guard, hadContext, done, read(key));
        });
    }
    void startWrite(const QString& key, const QString& secret, QObject* context, WriteDone done) override
    {
        ++writes;
        MemorySecretStore::startWrite(key, secret, context, std::move(done));
    }

    // Answers the oldest question; false when none is waiting.
    bool AnswerNext()
    {
        if (m_pending.empty())
            return false;
        const auto next = m_pending.front();
        m_pending.pop_front();
        next();
        return true;
    }

    int reads = 0;
    int writes = 0;

private:
    std::deque<std::function<void()>> m_pending;
};

class SavedLogonsTest : public TempFoldersTest
{
protected:
    void SetUp() override
    {
        auto store = std::make_unique<DeferredSecretStore>();
        secrets = store.get();
        SecretStore::setInstance(std::move(store));
        ResetPasswordStoreNotice();
        InitializeCommonServices();
        SetPasswordStoreNoticeHandler([this](const QString& text) { notices << text; });
        SetNetServiceNamesSource([](QStringList& names) { names.clear(); });
        SetLogonPerformer([this](const TqzObjectLogon& logon) { logons.push_back(logon); });
    }

    void TearDown() override
    {
        SetLogonPerformer(nullptr);
        SetNetServiceNamesSource(nullptr);
        SetPasswordStoreNoticeHandler(nullptr);
        SetPrompter(nullptr);
        FinalizeCommonServices();
        SecretStore::setInstance(nullptr);
    }

    // A saved logon as an earlier version wrote it: the database under "DataBase".
    void SaveOld(const QString& key, const QString& user, const QString& database, int mode = 0,
                 const QString& scrambled = {})
    {
        TqzRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kDatabaseKey + QLatin1Char('\\') + key, true));
        reg.WriteString(QStringLiteral("UserID"), user);
        reg.WriteString(QStringLiteral("DataBase"), database);
        reg.WriteInteger(QStringLiteral("Mode"), mode);
        reg.WriteString(QStringLiteral("Password"), scrambled);
        reg.CloseKey();
    }

    DeferredSecretStore* secrets = nullptr;
    QStringList notices;
    std::vector<TqzObjectLogon> logons;
};

TEST_F(SavedLogonsTest, ADatabaseWrittenAsDataBaseLoadsAndNewEntriesWriteDatabase)
{
    SaveOld(QStringLiteral("DB000"), QStringLiteral("SCOTT"), QStringLiteral("ORCL"));
    SavedLogonList list;
    list.Load();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0).Database, "ORCL");
    EXPECT_EQ(list.LastMatch(QStringLiteral("scott"), QStringLiteral("orcl")), 0);

    LogonValuesToSave values;
    values.UserID = QStringLiteral("ADAMS");
    values.Database = QStringLiteral("PROD");
    values.Password = QStringLiteral("secret");
    list.SaveEntry(values, true);
    EXPECT_EQ(ReadString(kDatabaseKey + "\\DB001", "Database"), "PROD");
    EXPECT_TRUE(SettingsFile().contains("Database"));

    SavedLogonList reloaded;
    reloaded.Load();
    ASSERT_EQ(reloaded.Count(), 2);
    EXPECT_EQ(reloaded.At(0).Database, "ORCL");
    EXPECT_EQ(reloaded.At(1).Database, "PROD");
}

TEST_F(SavedLogonsTest, TheModelFollowsMovesAndRemovalsAndNeverHoldsAPassword)
{
    for (int i = 0; i < 3; ++i)
        SaveOld(QString::asprintf("DB%.3d", i), QStringLiteral("U%1").arg(i), QStringLiteral("ORCL"));
    secrets->write(SavedLogonList::SecretKey(QStringLiteral("U1"), QStringLiteral("ORCL"), 0),
                   QStringLiteral("pw-of-u1"));

    SavedLogonModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.Reload();
    ASSERT_EQ(model.rowCount(), 3);
    model.MoveRow(2, 0);
    model.MoveRow(0, 1);
    model.MoveRow(1, 2);
    QStringList users;
    for (int row = 0; row < model.rowCount(); ++row)
        users << model.index(row, SavedLogonModel::UserIDColumn).data().toString();
    EXPECT_EQ(users, QStringList({"U0", "U1", "U2"}));

    // Every role of every cell: the password is not among them.
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            for (int role = 0; role <= SavedLogonModel::BackgroundColorRole + 8; ++role) {
                const QVariant value = model.index(row, column).data(role);
                EXPECT_NE(value.toString(), "pw-of-u1") << row << ' ' << column << ' ' << role;
            }
        }
    }

    model.RemoveRow(1);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(1, SavedLogonModel::UserIDColumn).data().toString(), "U2");
    EXPECT_EQ(secrets->entries().count(SavedLogonList::SecretKey("U1", "ORCL", 0)), 0u);
    EXPECT_EQ(ReadString(kDatabaseKey + "\\DB001", "UserID"), "<no key>");
    // The order reaches the settings only when it is written.
    EXPECT_EQ(ReadString(kDatabaseKey, "Sort"), "<no value>");
    model.List().WriteOrder(nullptr);
    EXPECT_EQ(ReadString(kDatabaseKey, "Sort"), "DB000\r\nDB002\r\n");
}

TEST_F(SavedLogonsTest, TheStoreIsAskedOnlyWhenALogonIsChosenAndTheDialogDoesNotWaitForIt)
{
    SaveOld(QStringLiteral("DB000"), QStringLiteral("SCOTT"), QStringLiteral("ORCL"));
    SaveOld(QStringLiteral("DB001"), QStringLiteral("ADAMS"), QStringLiteral("ORCL"));
    secrets->write(SavedLogonList::SecretKey("SCOTT", "ORCL", 0), QStringLiteral("tiger"));
    secrets->write(SavedLogonList::SecretKey("ADAMS", "ORCL", 0), QStringLiteral("wood"));

    TfrmLogon dialog;
    dialog.LoadLogonList();
    // Opening the list reads no password.
    EXPECT_EQ(secrets->reads, 0);

    const auto select = [&](int row) {
        dialog.lstUserID->setCurrentIndex(dialog.lstUserID->model()->index(row, 0));
    };
    select(0);
    EXPECT_EQ(secrets->reads, 1);
    // The answer has not come: the dialog goes on with an empty box.
    EXPECT_EQ(dialog.txtUserID->text(), "SCOTT");
    EXPECT_EQ(dialog.txtPassword->text(), "");
    ASSERT_TRUE(secrets->AnswerNext());
    EXPECT_EQ(dialog.txtPassword->text(), "tiger");

    // A late answer for a logon no longer chosen is dropped.
    select(1);
    select(0);
    ASSERT_TRUE(secrets->AnswerNext()); // ADAMS's
    EXPECT_EQ(dialog.txtPassword->text(), "");
    ASSERT_TRUE(secrets->AnswerNext());
    EXPECT_EQ(dialog.txtPassword->text(), "tiger");

    // What the user typed meanwhile wins over the answer.
    select(1);
    QTest::keyClicks(dialog.txtPassword, "typed");
    ASSERT_TRUE(secrets->AnswerNext());
    EXPECT_EQ(dialog.txtPassword->text(), "typed");
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(SavedLogonsTest, ALateAnswerLeavesTheBoxOfAnOSAuthenticatedLogonEmpty)
{
    SaveOld(QStringLiteral("DB000"), QStringLiteral("OPS$ME"), QStringLiteral("ORCL"));
    {
        TqzRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kDatabaseKey + QStringLiteral("\\DB000"), false));
        reg.WriteString(QStringLiteral("OS"), QStringLiteral("-1"));
        reg.CloseKey();
    }
    secrets->write(SavedLogonList::SecretKey("OPS$ME", "ORCL", 0), QStringLiteral("stale"));
    TfrmLogon dialog;
    dialog.LoadLogonList();
    dialog.lstUserID->setCurrentIndex(dialog.lstUserID->model()->index(0, 0));
    secrets->AnswerNext();
    EXPECT_FALSE(dialog.txtPassword->isEnabled());
    EXPECT_EQ(dialog.txtPassword->text(), "");
}

TEST_F(SavedLogonsTest, AnAnswerAfterTheDialogIsGoneIsDropped)
{
    SaveOld(QStringLiteral("DB000"), QStringLiteral("SCOTT"), QStringLiteral("ORCL"));
    {
        TfrmLogon dialog;
        dialog.LoadLogonList();
        dialog.lstUserID->setCurrentIndex(dialog.lstUserID->model()->index(0, 0));
    }
    EXPECT_TRUE(secrets->AnswerNext()); // must not touch the dialog
}

TEST_F(SavedLogonsTest, TheCommandLineLogonUsesItsOwnPasswordWithoutAskingTheStore)
{
    SaveOld(QStringLiteral("DB000"), QStringLiteral("SCOTT"), QStringLiteral("ORCL"));
    secrets->write(SavedLogonList::SecretKey("SCOTT", "ORCL", 0), QStringLiteral("listpw"));
    // A store that never answers: the logon does not wait for it.
    EXPECT_TRUE(TfrmLogon::ShowWindow("ORCL", "SCOTT", "cmdpw", 0, {}, false, true, 0));
    ASSERT_EQ(logons.size(), 1u);
    EXPECT_EQ(logons[0].Password, "cmdpw");
    EXPECT_EQ(secrets->reads, 0);
}

// Two running copies each save a new logon at the same moment, both having read the list
// before: neither takes the other's key, and both are kept.
TEST_F(SavedLogonsTest, TwoRunningCopiesSavingALogonAtOnceKeepBoth)
{
    SaveOld(QStringLiteral("DB000"), QStringLiteral("HR"), QStringLiteral("ORCL"));
    ASSERT_TRUE(SettingsStore::currentUser().flush());
    const QString go = folders.root() + QStringLiteral("/go");
    QProcess first;
    QProcess second;
    for (QProcess* copy : {&first, &second})
        copy->setProcessChannelMode(QProcess::MergedChannels);
    first.start(QStringLiteral(LOGON_SAVER), {QStringLiteral("SCOTT"), go});
    second.start(QStringLiteral(LOGON_SAVER), {QStringLiteral("ADAMS"), go});
    ASSERT_TRUE(first.waitForReadyRead(30000)); // each says "loaded" once it read the list
    ASSERT_TRUE(second.waitForReadyRead(30000));
    TestEnv::writeFile(go, "go");
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAll().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();

    SettingsStore::resetRoots();
    SavedLogonList list;
    list.Load();
    QStringList saved;
    for (int row = 0; row < list.Count(); ++row)
        saved << list.At(row).KeyName + QLatin1Char(':') + list.At(row).UserID;
    saved.sort();
    EXPECT_EQ(saved.size(), 3) << saved.join(' ').toStdString();
    EXPECT_EQ(saved.first(), "DB000:HR");
    EXPECT_EQ(list.FirstSaveMatch("SCOTT", "ORCL") >= 0, true) << saved.join(' ').toStdString();
    EXPECT_EQ(list.FirstSaveMatch("ADAMS", "ORCL") >= 0, true) << saved.join(' ').toStdString();
}

TEST_F(SavedLogonsTest, WithoutAStoreTheUserIsToldOnceWhenAPasswordIsReadNotAtStartUp)
{
    secrets->setAvailable(false);
    SaveOld(QStringLiteral("DB000"), QStringLiteral("SCOTT"), QStringLiteral("ORCL"));
    SaveOld(QStringLiteral("DB001"), QStringLiteral("ADAMS"), QStringLiteral("ORCL"));
    // Start-up loads the options, tool passwords included.
    LoadOptions();
    EXPECT_TRUE(notices.isEmpty());
    TfrmLogon dialog;
    dialog.LoadLogonList();
    EXPECT_TRUE(notices.isEmpty());
    for (int row : {0, 1}) {
        dialog.lstUserID->setCurrentIndex(dialog.lstUserID->model()->index(row, 0));
        ASSERT_TRUE(secrets->AnswerNext());
        EXPECT_EQ(dialog.txtPassword->text(), "");
    }
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(SavedLogonsTest, AScrambledPasswordStaysInTheSettingsUntilTheStoreTakesIt)
{
    const QString scrambled = ScramblePasswordText(QStringLiteral("tiger"));
    SaveOld(QStringLiteral("DB000"), QStringLiteral("SCOTT"), QStringLiteral("ORCL"), 1, scrambled);
    secrets->setAvailable(false);
    {
        SavedLogonList list;
        list.Load();
        QString password;
        list.RequestPassword(0, nullptr, [&](const QString& p) { password = p; });
        EXPECT_EQ(password, "tiger");
        EXPECT_EQ(notices.size(), 1);
        // Not moved: kept for the next time.
        EXPECT_EQ(ReadString(kDatabaseKey + "\\DB000", "Password"), scrambled);
    }
    secrets->setAvailable(true);
    SavedLogonList list;
    list.Load();
    QString password;
    list.RequestPassword(0, nullptr, [&](const QString& p) { password = p; });
    EXPECT_EQ(password, "tiger");
    EXPECT_EQ(secrets->entries().at("SCOTT@ORCL#1"), "tiger");
    EXPECT_EQ(ReadString(kDatabaseKey + "\\DB000", "Password"), "");
    // Moved once: the next request reads the store.
    list.Load();
    list.RequestPassword(0, nullptr, [&](const QString& p) { password = p; });
    EXPECT_EQ(secrets->reads, 1);
    ASSERT_TRUE(secrets->AnswerNext());
    EXPECT_EQ(password, "tiger");
}

} // namespace
