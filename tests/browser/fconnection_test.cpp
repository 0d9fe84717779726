// Import of the saved logons of earlier versions: what each version kept, which versions are
// read, and the import dialog reached through the logon dialog's import command, with a
// fixture of old settings in temporary folders.

#include "browser/fconnection.h"
#include "browser/flogon.h"
#include "browser/fobjectlogon.h"
#include "browser/oldlogons.h"
#include "browser/savedlogons.h"

#include "common/commonfixture.h"
#include "common/qzoption.h"
#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "common/testprompter.h"
#include "platform/secrets/secretstore.h"
#include "platform/settings/settingsstore.h"
#include "shell/guisettings.h"
#include "shell/qzwinreg.h"

#include "logonsettings.h"
#include "support/qstringprint.h"
#include "support/testenv.h"

#include <QAction>
#include <QHeaderView>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <ostream>

namespace {

using namespace LogonSettings;

const QString kUninstall = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
// On 64-bit Windows, 32-bit programs are registered below Wow6432Node, so an installed version can
// be found under either path.
const QString kUninstall32 =
    QStringLiteral("\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");

// One saved logon as an earlier version wrote it; values left empty are not written.
struct OldEntry
{
    OldEntry(QString key, QString user, QString database, QString password = {}, QString comment = {},
             int mode = -1, QString os = {}, int accessPoint = -1, int foreground = -1, int background = -1)
        : Key(std::move(key))
        , UserID(std::move(user))
        , Database(std::move(database))
        , Password(std::move(password))
        , Comment(std::move(comment))
        , Mode(mode)
        , OS(std::move(os))
        , AccessPoint(accessPoint)
        , ForegroundColor(foreground)
        , BackgroundColor(background)
    {
    }

    QString Key; // below the version's DATABASE key
    QString UserID;
    QString Database;
    QString Password; // written scrambled
    QString Comment;
    int Mode;
    QString OS;
    int AccessPoint;
    int ForegroundColor;
    int BackgroundColor;
};

// Plays a machine with earlier versions: Install registers them, WriteOld stores their logons, and
// Describe turns what was read into one line per logon, so a mismatch shows all fields at once.
class OldLogonsTest : public CommonServicesTest
{
protected:
    // The uninstall keys of installed versions, in the machine's settings (which the program
    // only reads). Written before anything else: the settings roots are read again after it.
    void Install(const QStringList& guids, bool wow64 = false)
    {
        // Writes the user's pending settings to disk, since resetRoots below makes the roots be
        // read from there again.
        SettingsStore::currentUser().flush();
        {
            // The block ends the life of this store before the roots are read again. The program
            // itself opens the machine's settings for reading only, hence a separate store with
            // write access.
            SettingsStore machine(folders.machineConfigDir() + QStringLiteral("/settings.json"),
                                  SettingsStore::Access::ReadWrite);
            // The bare key is enough to count as installed; no values are put below it. A failed
            // ASSERT leaves this helper, not the calling test.
            for (const QString& guid : guids)
                ASSERT_TRUE(machine.createKey((wow64 ? kUninstall32 : kUninstall) + guid));
            ASSERT_TRUE(machine.flush());
        }
        SettingsStore::resetRoots();
    }

    static QString LogonsKey(const QString& root)
    {
        // Version 7 kept its logons under a key of its own without a version name; the later ones
        // have their root name in the path.
        return root == QLatin1String("QZ7")
                   ? QStringLiteral("\\Software\\VKQ\\DATABASE")
                   : QStringLiteral("\\Software\\Harrowgate\\") + root + QStringLiteral("\\DATABASE");
    }
    void WriteOld(const QString& root, const OldEntry& entry)
    {
        TqzRegistry reg;
        ASSERT_TRUE(reg.OpenKey(LogonsKey(root) + QLatin1Char('\\') + entry.Key, true));
        reg.WriteString(QStringLiteral("UserID"), entry.UserID);
        reg.WriteString(QStringLiteral("Database"), entry.Database);
        // User, database and password are written even when empty, the values below only when they
        // are set. An empty password stays an empty text and is not scrambled.
        reg.WriteString(QStringLiteral("Password"),
                        entry.Password.isEmpty() ? QString() : ScramblePasswordText(entry.Password));
        if (!entry.Comment.isEmpty())
            reg.WriteString(QStringLiteral("Comment"), entry.Comment);
        if (entry.Mode >= 0)
            reg.WriteInteger(QStringLiteral("Mode"), entry.Mode);
        if (!entry.OS.isEmpty())
            reg.WriteString(QStringLiteral("OS"), entry.OS);
        if (entry.AccessPoint >= 0)
            reg.WriteInteger(QStringLiteral("AccessPoint"), entry.AccessPoint);
        if (entry.ForegroundColor >= 0)
            reg.WriteInteger(QStringLiteral("ForegroundColor"), entry.ForegroundColor);
        if (entry.BackgroundColor >= 0)
            reg.WriteInteger(QStringLiteral("BackgroundColor"), entry.BackgroundColor);
        reg.CloseKey();
    }

    // A table in which every earlier version is known by the GUID "G-" + its root.
    static TGuidList TestVersions()
    {
        TGuidList list = EarlierVersions();
        // The real table has no codes for the later versions, so each row gets an invented one.
        // The row number keeps the codes apart where a version has two rows, as version 8 does.
        for (int i = 0; i < TGuidList::kCount; ++i)
            list.GUID[i] = QStringLiteral("G-") + list.Version[i] + QLatin1Char('-') + QString::number(i);
        return list;
    }
    static QStringList GuidsOf(const TGuidList& list, const QStringList& roots)
    {
        QStringList guids;
        // Follows the order of the table, not of the roots asked for. A root with two rows yields
        // both codes, and a root that is not in the table yields none.
        for (int i = 0; i < TGuidList::kCount; ++i)
            if (roots.contains(list.Version[i]))
                guids << list.GUID[i];
        return guids;
    }

    static QString Describe(const TOldLogon& l)
    {
        // The first arg call fills %1 to %5 in one step, and each later one fills the lowest
        // number left, so the calls have to stay in the order of the placeholders.
        return QStringLiteral("%1 %2@%3 [%4] pw=%5 mode=%6 os=%7 ap=%8 fg=%9 bg=%10")
            .arg(l.Version, l.UserID, l.Database, l.Comment, l.Password)
            .arg(l.Mode)
            .arg(l.OS)
            .arg(l.AccessPoint)
            .arg(l.ForegroundColor)
            .arg(l.BackgroundColor == clBtnFace ? QStringLiteral("face")
                                                : QString::number(l.BackgroundColor));
    }
    static QStringList Describe(const QList<TOldLogon>& logons)
    {
        QStringList out;
        for (const TOldLogon& logon : logons)
            out << Describe(logon);
        return out;
    }
};

TEST(OwnVersionNumberTest, TheNumberInTheRootName)
{
    // Letters before and after the digits are ignored. A name without digits counts as version 7,
    // the one whose key has no version name.
    EXPECT_EQ(OwnVersionNumber("DO14V"), 14);
    EXPECT_EQ(OwnVersionNumber("QZ8R"), 8);
    EXPECT_EQ(OwnVersionNumber("QZ12"), 12);
    EXPECT_EQ(OwnVersionNumber("QZ"), 7);
    EXPECT_EQ(OwnVersionNumber(""), 7);
}

TEST_F(OldLogonsTest, EachVersionGivesWhatItKept)
{
    const TGuidList versions = TestVersions();
    // Has to come before the logons are written, because Install makes the settings be read again.
    Install(GuidsOf(versions, {"QZ7", "QZ10", "QZ12R", "QZ13", "QZ14"}));
    // Every version wrote everything; each is read only for what it knew.
    const OldEntry full{"X", "", "orcl", "", "a comment", 2, "-1", 1, 255, 65535};
    for (const char* root : {"QZ10", "QZ12R", "QZ13", "QZ14"}) {
        OldEntry entry = full;
        // The user name carries the root, so each result line tells which key it was read from.
        entry.UserID = QStringLiteral("U_") + QLatin1String(root);
        WriteOld(QString::fromLatin1(root), entry);
    }
    // Version 7 kept no mode: SYS and SYSTEM log on as SYSDBA, any other spelling normally.
    WriteOld("QZ7", {"A", "SYS", "prod", "secret"});
    WriteOld("QZ7", {"B", "sys", "prod"});
    WriteOld("QZ7", {"C", "SYSTEM", "prod"});

    // Each version adds to the one before: 10 has the mode, 12 the OS authentication, 13 the
    // comment and access point, 14 the colours. QZ14 has the same number as the own root DO14V and
    // is still read, as it is another root.
    EXPECT_EQ(Describe(ReadOldLogons(versions, "DO14V")),
              (QStringList{"QZ7 SYS@prod [] pw=secret mode=1 os=0 ap=0 fg=0 bg=face",
                           "QZ7 sys@prod [] pw= mode=0 os=0 ap=0 fg=0 bg=face",
                           "QZ7 SYSTEM@prod [] pw= mode=1 os=0 ap=0 fg=0 bg=face",
                           "QZ10 U_QZ10@orcl [] pw= mode=2 os=0 ap=0 fg=0 bg=face",
                           "QZ12R U_QZ12R@orcl [] pw= mode=2 os=-1 ap=0 fg=0 bg=face",
                           "QZ13 U_QZ13@orcl [a comment] pw= mode=2 os=-1 ap=1 fg=0 bg=face",
                           "QZ14 U_QZ14@orcl [a comment] pw= mode=2 os=-1 ap=1 fg=255 bg=65535"}));
}

TEST_F(OldLogonsTest, OnlyInstalledEarlierVersionsAreRead)
{
    const TGuidList versions = TestVersions();
    // QZ9 through its 32-bit uninstall key; QZ11 not installed; the own root installed too.
    Install(GuidsOf(versions, {"QZ9", "DO14V"}), true);
    // All three have a logon stored, so what is missing from the result was left out because of
    // its version and not for want of data.
    for (const char* root : {"QZ9", "QZ11", "DO14V"})
        WriteOld(QString::fromLatin1(root), {"DB000", QStringLiteral("U_") + QLatin1String(root), "orcl"});
    EXPECT_EQ(Describe(ReadOldLogons(versions, "DO14V")),
              QStringList{"QZ9 U_QZ9@orcl [] pw= mode=0 os=0 ap=0 fg=0 bg=face"});
    // A version after the own one is not looked at.
    EXPECT_TRUE(ReadOldLogons(versions, "QZ8").isEmpty());
}

TEST_F(OldLogonsTest, VersionEightIsListedOncePerUninstallKey)
{
    // The table of this build knows version 7 and the two names version 8 was installed
    // under; later versions' product codes are unknown.
    const TGuidList versions = EarlierVersions();
    EXPECT_EQ(versions.GUID[1], "QUILLSTONE 8");
    EXPECT_EQ(versions.GUID[2], "Quillstone Ver.8");
    for (int i = 3; i < TGuidList::kCount; ++i)
        EXPECT_TRUE(versions.GUID[i].isEmpty()) << versions.Version[i].toStdString();
    Install({"QUILLSTONE 8", "Quillstone Ver.8"});
    WriteOld("QZ8", {"DB000", "SCOTT", "orcl"});
    // One stored logon comes back twice, because both uninstall keys lead to the same root and the
    // reading does not remove duplicates.
    EXPECT_EQ(ReadOldLogons(versions, "DO14V").size(), 2);
}

TEST_F(OldLogonsTest, ADamagedPasswordLeavesTheSavedLogonOut)
{
    const TGuidList versions = EarlierVersions();
    Install({"QUILLSTONE 8"});
    WriteOld("QZ8", {"DB000", "SCOTT", "orcl", "tiger"});
    WriteOld("QZ8", {"DB001", "HR", "orcl"});
    {
        TqzRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Harrowgate\\QZ8\\DATABASE\\DB001", false));
        // Replaces the empty password with a text that cannot be unscrambled. An empty one is no
        // damage: logons without a password are read normally.
        reg.WriteString("Password", "not a scrambled text");
    }
    EXPECT_EQ(Describe(ReadOldLogons(versions, "DO14V")),
              QStringList{"QZ8 SCOTT@orcl [] pw=tiger mode=0 os=0 ap=0 fg=0 bg=face"})
        << "not taken over without its password";
}

// The import dialog through the logon dialog's import command.
class ConnectionDialogTest : public OldLogonsTest
{
protected:
    void SetUp() override
    {
        OldLogonsTest::SetUp();
        RegisterLogonDialog();
    }
    void TearDown() override
    {
        // The importer, the SYSDBA logon and the window registry are shared by the process, so
        // they are cleared here, before the common services end, and do not carry over into the
        // next test.
        SetLogonImporter(nullptr);
        SetSysDBALogon(nullptr);
        TqzWindowRegistry::instance().Clear();
        OldLogonsTest::TearDown();
    }

    void SaveCurrent(const QString& key, const QString& user, const QString& database)
    {
        TqzRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kDatabaseKey + QLatin1Char('\\') + key, true));
        reg.WriteString("UserID", user);
        reg.WriteString("Database", database);
        reg.WriteString("Password", QString());
        reg.WriteInteger("Mode", 0);
        reg.WriteString("OS", "0");
        // Not the default character set, so in the list the entries that were there before can be
        // told from imported ones, which load with UTF-8.
        reg.WriteString("CharSet", "JA16SJIS");
        reg.CloseKey();
    }
    void WriteSort(const QStringList& names)
    {
        TqzRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kDatabaseKey, true));
        // The saved order is one text with a key name per line, each ended by CR LF.
        reg.WriteString("Sort", TqzRegistry::JoinLines(names));
        reg.CloseKey();
    }

    // Runs the logon dialog's import command; `work` operates the import dialog, whose result
    // it returns.
    bool Import(const std::function<int(TfrmConnection&)>& work)
    {
        TfrmLogon logon;
        logon.LoadLogonList();
        EXPECT_TRUE(logon.actImport->isEnabled());
        // Answers each dialog opened while the prompter exists. The import dialog goes to the
        // test's function; any other is a message and is closed with OK.
        const ScriptedPrompter prompter([&](QDialog& dialog) {
            if (auto* import = qobject_cast<TfrmConnection*>(&dialog)) {
                ++importDialogs;
                return work(*import);
            }
            return ScriptedPrompter::press(dialog, IDOK);
        });
        // The dialogs are answered within this call, so the messages and the list read below are
        // already final.
        logon.actImport->trigger();
        messages = prompter.texts();
        rows.clear();
        // Read from the logon dialog that is still open, which shows that the import also
        // refreshed its list and not just the settings.
        for (int i = 0; i < logon.SavedLogons().Count(); ++i) {
            const SavedLogon& row = logon.SavedLogons().At(i);
            rows << QStringLiteral("%1:%2@%3 mode=%4 cs=%5")
                        .arg(row.KeyName, row.UserID, row.Database)
                        .arg(row.Mode)
                        .arg(row.CharSet);
        }
        return importDialogs > 0;
    }

    // Selects every row with Ctrl+A on the list and imports.
    static int ImportAll(TfrmConnection& dialog)
    {
        dialog.show();
        QTest::keyClick(dialog.lstUserID(), Qt::Key_A, Qt::ControlModifier);
        // Makes sure that the shortcut took effect on all rows; a partial selection would import
        // less and fail later for a less obvious reason.
        EXPECT_EQ(dialog.lstUserID()->selectedItems().size(), dialog.lstUserID()->topLevelItemCount());
        EXPECT_TRUE(dialog.actImport()->isEnabled());
        dialog.actImport()->trigger();
        return dialog.result();
    }

    int importDialogs = 0;
    QStringList messages;
    QStringList rows; // the logon dialog's list afterwards
};

TEST_F(ConnectionDialogTest, NothingToImportSaysSoWithoutTheDialog)
{
    // Only the own version is installed (it has no product code of an earlier version here).
    Import([](TfrmConnection&) { return int(QDialog::Rejected); });
    EXPECT_EQ(importDialogs, 0);
    // The message says that no connection information to import was found.
    EXPECT_EQ(messages, QStringList{"取込可能な接続情報が見つかりません。"});
}

TEST_F(ConnectionDialogTest, ImportFillsTheGapsOfTheOrderSkipsWhatIsThereAndMovesPasswords)
{
    Install({"Quillstone", "QUILLSTONE 8"});
    SaveCurrent("DB000", "SCOTT", "orcl");
    SaveCurrent("DB002", "HR", "orcl");
    // DB001 is free between the two saved keys; the import is expected to use it before going on
    // after DB002.
    WriteSort({"DB000", "DB002"});
    WriteOld("QZ7", {"A", "SYS", "prod"});
    WriteOld("QZ8", {"DB000", "SCOTT", "orcl", "tiger"}); // already in the list
    WriteOld("QZ8", {"DB001", "scott", "orcl"});          // another user by letter case
    WriteOld("QZ8", {"DB002", "APP", "dev", "s3cret", "", 2, "-1"});
    // Taken before the import, which empties this value.
    const QString scrambled = ReadString("\\Software\\Harrowgate\\QZ8\\DATABASE\\DB002", "Password");

    QStringList listed;
    ASSERT_TRUE(Import([&](TfrmConnection& dialog) {
        for (int i = 0; i < dialog.lstUserID()->topLevelItemCount(); ++i)
            listed << dialog.lstUserID()->topLevelItem(i)->text(0) + QLatin1Char(' ') +
                          dialog.lstUserID()->topLevelItem(i)->text(1);
        return ImportAll(dialog);
    }));
    // The dialog offers all old logons, including SCOTT, who is already in the list; such an entry
    // is skipped only when importing.
    EXPECT_EQ(listed, (QStringList{"QZ7 SYS", "QZ8 SCOTT", "QZ8 scott", "QZ8 APP"}));
    EXPECT_EQ(messages, QStringList{"接続情報を取り込みました。"});
    // The new entries fill the gap of the saved order and follow the existing ones; they load
    // with the default character set.
    EXPECT_EQ(rows, (QStringList{"DB000:SCOTT@orcl mode=0 cs=JA16SJIS", "DB002:HR@orcl mode=0 cs=JA16SJIS",
                                 "DB001:SYS@prod mode=1 cs=UTF-8", "DB003:scott@orcl mode=0 cs=UTF-8",
                                 "DB004:APP@dev mode=2 cs=UTF-8"}));
    EXPECT_EQ(ReadString(kDatabaseKey, "Sort"), "DB000\r\nDB002\r\nDB001\r\nDB003\r\nDB004\r\n");
    EXPECT_EQ(ReadString(kDatabaseKey + "\\DB004", "OS"), "0") << "version 8 kept no OS authentication";
    // The password is in the secret store only; the settings hold neither it nor a scramble
    // of it, also not under the earlier version's key.
    EXPECT_EQ(secrets->entries().at(SavedLogonList::SecretKey("APP", "dev", 2)), "s3cret");
    // The skipped old entry had the password tiger; it must not be given to the saved logon of the
    // same user.
    EXPECT_EQ(secrets->entries().count(SavedLogonList::SecretKey("SCOTT", "orcl", 0)), 0u)
        << "the entry already there keeps what it had";
    EXPECT_EQ(ReadString(kDatabaseKey + "\\DB004", "Password"), "");
    EXPECT_EQ(ReadString("\\Software\\Harrowgate\\QZ8\\DATABASE\\DB002", "Password"), "");
    // Searches the whole file as raw bytes, which also finds a password left under a key that is
    // not checked above.
    const QByteArray file = SettingsFile();
    EXPECT_FALSE(file.contains("s3cret"));
    EXPECT_FALSE(file.contains(scrambled.toUtf8()));
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(ConnectionDialogTest, WithoutASecretStoreTheLogonsComeWithoutPasswordsAndTheOldTextStays)
{
    // Set before the import, so the password has nowhere to go. The logon is taken over all the
    // same, with an empty password.
    secrets->setAvailable(false);
    Install({"QUILLSTONE 8"});
    WriteOld("QZ8", {"DB000", "APP", "dev", "s3cret"});
    const QString scrambled = ReadString("\\Software\\Harrowgate\\QZ8\\DATABASE\\DB000", "Password");
    ASSERT_TRUE(Import(&ConnectionDialogTest::ImportAll));
    EXPECT_EQ(rows, QStringList{"DB000:APP@dev mode=0 cs=UTF-8"});
    EXPECT_EQ(notices.size(), 1) << "told once that passwords cannot be kept";
    EXPECT_EQ(ReadString(kDatabaseKey + "\\DB000", "Password"), "");
    // The old value is emptied only once the password is in the store; erasing it here would lose
    // it for good.
    EXPECT_EQ(ReadString("\\Software\\Harrowgate\\QZ8\\DATABASE\\DB000", "Password"), scrambled)
        << "kept for an import once a store answers";
}

TEST_F(ConnectionDialogTest, ImportNeedsASelectionAndExitImportsNothing)
{
    Install({"QUILLSTONE 8"});
    WriteOld("QZ8", {"DB000", "APP", "dev"});
    ASSERT_TRUE(Import([](TfrmConnection& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "接続先リスト取込");
        EXPECT_FALSE(dialog.actImport()->isEnabled());
        EXPECT_TRUE(dialog.actExit()->isEnabled());
        // A row is selected before leaving, so the test shows that Exit imports nothing even when
        // there is something to import.
        dialog.lstUserID()->topLevelItem(0)->setSelected(true);
        EXPECT_TRUE(dialog.actImport()->isEnabled());
        dialog.resize(600, 300);
        dialog.lstUserID()->setColumnWidth(1, 123);
        dialog.actExit()->trigger();
        return dialog.result();
    }));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(rows.isEmpty());
    // This text is what the helper returns for a missing key: no entry was created at all.
    EXPECT_EQ(ReadString(kDatabaseKey + "\\DB000", "UserID"), "<no key>");
    // The dialog's layout is kept however it closes.
    EXPECT_EQ(GuiSettings::ReadInt("CONNECTION", "Width", 0), 600);
    EXPECT_EQ(GuiSettings::ReadInt("CONNECTION", "Col1", 0), 123);

    // Opens the dialog a second time to see the layout restored. The old logon is still on offer,
    // since nothing was imported. Column 0 was not touched and has its width of 90.
    ASSERT_TRUE(Import([](TfrmConnection& dialog) {
        EXPECT_EQ(dialog.width(), 600);
        EXPECT_EQ(dialog.lstUserID()->columnWidth(1), 123);
        EXPECT_EQ(dialog.lstUserID()->columnWidth(0), 90);
        return int(QDialog::Rejected);
    }));
}

TEST_F(ConnectionDialogTest, TheCommentColumnTakesTheRoomLeft)
{
    Install({"QUILLSTONE 8"});
    WriteOld("QZ8", {"DB000", "APP", "dev"});
    ASSERT_TRUE(Import([](TfrmConnection& dialog) {
        dialog.show();
        // A visible widget handles a resize at once, so the columns have been adapted when they
        // are measured.
        dialog.resize(700, 300);
        QTreeWidget* list = dialog.lstUserID();
        int others = 0;
        for (int column = 0; column < 4; ++column)
            others += list->columnWidth(column);
        // The last column gets what the first four leave, less 4 pixels. In a list 680 wide whose
        // other columns add up to 400, it would be 276.
        EXPECT_EQ(list->columnWidth(4), list->width() - others - 4);
        return int(QDialog::Rejected);
    }));
}

} // namespace
