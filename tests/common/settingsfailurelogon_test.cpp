// A settings file that cannot be written never stops a logon: the sample database is logged
// on to, and the user hears about the settings once.

#include "browser/flogon.h"
#include "browser/fobjectlogon.h"
#include "browser/qzobjectsession.h"
#include "common/qzoption.h"
#include "common/qzreg.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/secrets/secretstore.h"
#include "platform/settings/settingsstore.h"

#include "common/testprompter.h"
#include "constrainedfolder.h"
#include "support/testenv.h"

#include <memory>
#include <vector>

namespace {

class SettingsFailureLogonTest : public TempFoldersTest
{
protected:
    void SetUp() override
    {
        SecretStore::setInstance(std::make_unique<MemorySecretStore>());
        database = sample::SampleDatabase::open(QStringLiteral("sample:memory:settingsfailure"));
        SetNetServiceNamesSource([](QStringList& names) { names.clear(); });
        SetLogonPerformer([this](const TqzObjectLogon& logon) {
            auto session = std::make_unique<TqzObjectSession>();
            session->Logon(logon);
            sessions.push_back(std::move(session));
        });
        // As the shell does: a message for the first failure.
        SetSettingsWriteFailureHandler(
            [](const QString& text) { ShowMessageBox(text, MB_OK | MB_ICONWARNING); });
    }

    void TearDown() override
    {
        sessions.clear();
        SetSettingsWriteFailureHandler(nullptr);
        SetLogonPerformer(nullptr);
        SetNetServiceNamesSource(nullptr);
        SettingsStore::resetRoots();
        database.reset();
        SecretStore::setInstance(nullptr);
    }

    // Start, log on as on the command line, change an option, exit.
    void Run()
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        SettingsStore::resetRoots();
        InitializeCommonServices();
        EXPECT_NO_THROW(LoadOptions());
        EXPECT_FALSE(SettingsStore::currentUser().flush());

        bool connected = false;
        EXPECT_NO_THROW(connected = TfrmLogon::ShowWindow(
                            QStringLiteral("sample:memory:settingsfailure"), QStringLiteral("TEASHOP"),
                            QStringLiteral("teashop"), 0, QStringLiteral("UTF8"), false, true, 0));
        EXPECT_TRUE(connected);
        EXPECT_EQ(sessions.size(), 1u);
        EXPECT_FALSE(SettingsStore::currentUser().flush());

        AppOption.DefTopRecord = 200;
        EXPECT_NO_THROW(SaveOptions());
        EXPECT_FALSE(SettingsStore::currentUser().flush());
        FinalizeCommonServices();

        EXPECT_EQ(prompter.count(), 1);
        ASSERT_EQ(prompter.texts().size(), 1);
        EXPECT_TRUE(prompter.texts().first().startsWith(QStringLiteral("設定ファイル")))
            << prompter.texts().first().toStdString();
        EXPECT_EQ(prompter.icons().at(0), TqzMessageDialog::Icon::Warning);
    }

    std::shared_ptr<sample::SampleDatabase> database;
    std::vector<std::unique_ptr<TqzObjectSession>> sessions;
};

TEST_F(SettingsFailureLogonTest, AReadOnlySettingsFolder)
{
    ConstrainedFolder folder;
    ASSERT_TRUE(folder.isValid());
    qputenv("QUILLSTONE_CONFIG_DIR", QFile::encodeName(folder.path()));
    {
        SettingsStore earlier(folder.path() + QStringLiteral("/settings.json"),
                              SettingsStore::Access::ReadWrite);
        earlier.setValue(QStringLiteral("Software\\Harrowgate\\DO14V"), QStringLiteral("Version"),
                         SettingsValue::fromDWord(80004));
        ASSERT_TRUE(earlier.flush());
    }
    if (!folder.makeReadOnly())
        GTEST_SKIP() << "this process writes through read-only permissions";
    Run();
}

TEST_F(SettingsFailureLogonTest, AFileInTheWayOfTheSettingsFiles)
{
    const QString blocker = folders.root() + QStringLiteral("/blocker");
    TestEnv::writeFile(blocker, "x");
    qputenv("QUILLSTONE_CONFIG_DIR", QFile::encodeName(blocker + QStringLiteral("/config")));
    Run();
}

TEST_F(SettingsFailureLogonTest, ANearlyFullDisk)
{
    ConstrainedFolder disk;
    ASSERT_TRUE(disk.isValid());
    qputenv("QUILLSTONE_CONFIG_DIR", QFile::encodeName(disk.path()));
    disk.leaveFree(4 * 1024);
    Run();
    disk.release();
}

} // namespace
