/*
 * Checks one settings store against its JSON file: what survives a save and reload, how key and
 * value names are matched, and what happens with read-only access, half-written files and damaged
 * ones. The tests work on settings.json in the fixture's config folder. Where the file matters, a
 * first store writes it, by flush or by going out of scope, and another opened on the same path
 * shows what arrived. Tests of names and deletion stay with one store and look at its memory.
 */
#include "platform/settings/settingsstore.h"

#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// The leading backslash is deliberate: it is dropped when the path is normalized, so this names
// the same key as the spelling without it, which some tests use to look it up.
const QString kMain = QStringLiteral("\\Software\\Harrowgate\\DO14V\\GUI\\MAIN");

class SettingsStoreTest : public TempFoldersTest
{
protected:
    QString path() const { return folders.configDir() + QStringLiteral("/settings.json"); }
};

// The bytes of the double as they lie in memory, in the byte order of the machine. Comparing them
// checks every bit, which a comparison of printed numbers would not.
QByteArray doubleBytes(double d)
{
    QByteArray bytes(sizeof d, '\0');
    std::memcpy(bytes.data(), &d, sizeof d);
    return bytes;
}

TEST_F(SettingsStoreTest, EveryValueKindSurvivesSaveAndReload)
{
    const QByteArray rect = QByteArray::fromHex("0a000000140000001e00000028000000");
    // Mostly edge cases: both ends of the 32-bit range, text with quotes and backslashes that JSON
    // must escape, and an empty string and an empty byte array, which must come back as values and
    // not as missing. 0.1 + 0.2 differs from 0.3 only in its last bits, so any rounding on the way
    // shows.
    const struct
    {
        const char* name;
        SettingsValue value;
    } cases[] = {
        {"Zero", SettingsValue::fromDWord(0)},
        {"MaxDWord", SettingsValue::fromDWord(0xFFFFFFFFu)},
        {"Text", SettingsValue::fromString(QStringLiteral("表示 \"quoted\" \\ back"))},
        {"Empty", SettingsValue::fromString(QString())},
        {"Ratio", SettingsValue::fromBinary(doubleBytes(0.1 + 0.2))},
        {"Rect", SettingsValue::fromBinary(rect)},
        {"NoBytes", SettingsValue::fromBinary(QByteArray())},
    };
    {
        SettingsStore store(path(), SettingsStore::Access::ReadWrite);
        for (const auto& c : cases)
            ASSERT_TRUE(store.setValue(kMain, QString::fromLatin1(c.name), c.value));
        ASSERT_TRUE(store.flush());
    }
    SettingsStore reloaded(path(), SettingsStore::Access::ReadWrite);
    EXPECT_TRUE(reloaded.takeLoadWarning().isEmpty());
    for (const auto& c : cases) {
        const auto v = reloaded.value(kMain, QString::fromLatin1(c.name));
        ASSERT_TRUE(v.has_value()) << c.name;
        EXPECT_EQ(*v, c.value) << c.name;
    }
    // The count catches what the loop cannot: an extra value that nobody wrote.
    EXPECT_EQ(reloaded.valueNames(kMain).size(), std::size(cases));
}

TEST_F(SettingsStoreTest, NamesMatchWithoutRegardToCaseAndKeepFirstSpelling)
{
    SettingsStore store(path(), SettingsStore::Access::ReadWrite);
    store.setValue(kMain, QStringLiteral("WindowLeft"), SettingsValue::fromDWord(1));
    store.setValue(kMain.toLower(), QStringLiteral("WINDOWLEFT"), SettingsValue::fromDWord(2));

    EXPECT_EQ(store.value(kMain.toUpper(), QStringLiteral("windowleft"))->dword, 2u);
    // The second setValue changed the number from 1 to 2 but not the name: the spelling first used
    // is the one listed.
    EXPECT_EQ(store.valueNames(kMain), QStringList{QStringLiteral("WindowLeft")});
    EXPECT_EQ(store.subKeys(QStringLiteral("software\\harrowgate\\do14v\\gui")),
              QStringList{QStringLiteral("MAIN")});
    // Only the deep key was ever written; the keys above it exist through it.
    EXPECT_TRUE(store.keyExists(QStringLiteral("SOFTWARE\\HARROWGATE")));
    EXPECT_FALSE(store.valueExists(kMain, QStringLiteral("WindowTop")));
}

TEST_F(SettingsStoreTest, KeyPathsAreTheSameKeyWhateverTheirSeparators)
{
    // Backslashes at either end are dropped and a run of them inside counts as one. A path of
    // nothing but separators becomes the empty path.
    const struct
    {
        const char* path;
        const char* normalized;
    } cases[] = {
        {"Software\\Harrowgate", "Software\\Harrowgate"},
        {"\\Software\\Harrowgate", "Software\\Harrowgate"},
        {"Software\\Harrowgate\\", "Software\\Harrowgate"},
        {"\\\\Software\\\\\\Harrowgate\\\\", "Software\\Harrowgate"},
        {"Software", "Software"},
        {"\\", ""},
        {"", ""},
    };
    SettingsStore store(path(), SettingsStore::Access::ReadWrite);
    store.setValue(QStringLiteral("Software\\Harrowgate"), QStringLiteral("Kept"),
                   SettingsValue::fromDWord(7));
    for (const auto& c : cases) {
        const QString given = QString::fromLatin1(c.path);
        EXPECT_EQ(SettingsStore::normalizeKeyPath(given), QString::fromLatin1(c.normalized)) << c.path;
        // Only these spellings lead to the key that holds Kept. For the others value() has nothing
        // to return, and its result must not be dereferenced.
        if (QByteArray(c.normalized) == "Software\\Harrowgate") {
            EXPECT_EQ(store.value(given, QStringLiteral("Kept"))->dword, 7u) << c.path;
        }
    }
}

TEST_F(SettingsStoreTest, KeysListInStableOrderAndDeleteWithSubkeys)
{
    const QString base = QStringLiteral("\\Software\\Harrowgate\\DO14V\\Logon");
    SettingsStore store(path(), SettingsStore::Access::ReadWrite);
    // Created out of order and in mixed case, so that the sorted list below cannot come from the
    // order of creation.
    for (const char* name : {"DB010", "db002", "DB001"})
        store.createKey(base + QLatin1Char('\\') + QLatin1String(name));
    store.setValue(base + QStringLiteral("\\DB001\\Deep"), QStringLiteral("x"),
                   SettingsValue::fromString(QStringLiteral("y")));

    // Sorted without regard to case. By character code the capitals would come first and db002
    // would land behind DB010.
    EXPECT_EQ(store.subKeys(base),
              (QStringList{QStringLiteral("DB001"), QStringLiteral("db002"), QStringLiteral("DB010")}));

    EXPECT_TRUE(store.deleteKey(base + QStringLiteral("\\db001")));
    EXPECT_FALSE(store.keyExists(base + QStringLiteral("\\DB001\\Deep")));
    EXPECT_EQ(store.subKeys(base).size(), 2);
    // False means there was nothing to delete: the key went with the call above, which spelled it
    // in lower case. deleteValue below follows the same rule.
    EXPECT_FALSE(store.deleteKey(base + QStringLiteral("\\DB001")));

    store.setValue(base, QStringLiteral("Sort"), SettingsValue::fromString(QStringLiteral("a")));
    EXPECT_TRUE(store.deleteValue(base, QStringLiteral("SORT")));
    EXPECT_FALSE(store.deleteValue(base, QStringLiteral("Sort")));
}

TEST_F(SettingsStoreTest, ReadOnlyStoreRefusesEveryWrite)
{
    {
        // No flush here: the store writes its pending change when it goes out of scope, and the 7
        // read below depends on that.
        SettingsStore writer(path(), SettingsStore::Access::ReadWrite);
        writer.setValue(kMain, QStringLiteral("A"), SettingsValue::fromDWord(7));
    }
    const QByteArray before = TestEnv::readFile(path());
    {
        SettingsStore store(path(), SettingsStore::Access::ReadOnly);
        EXPECT_EQ(store.value(kMain, QStringLiteral("a"))->dword, 7u);
        EXPECT_FALSE(store.setValue(kMain, QStringLiteral("A"), SettingsValue::fromDWord(8)));
        EXPECT_FALSE(store.deleteValue(kMain, QStringLiteral("A")));
        EXPECT_FALSE(store.deleteKey(kMain));
        EXPECT_FALSE(store.createKey(QStringLiteral("\\New")));
    }
    // Compared after the read-only store is gone, so a write from its destructor would show as
    // well.
    EXPECT_EQ(TestEnv::readFile(path()), before);
}

TEST_F(SettingsStoreTest, FileIsWrittenForItsOwnerOnly)
{
    SettingsStore store(path(), SettingsStore::Access::ReadWrite);
    store.setValue(kMain, QStringLiteral("A"), SettingsValue::fromDWord(1));
    ASSERT_TRUE(store.flush());
    const QFile::Permissions perms = QFileInfo(path()).permissions();
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));
}

TEST_F(SettingsStoreTest, WriteInterruptedBeforeRenameLeavesOldSettings)
{
    {
        // Saved by the end of the block, before the leftover is put beside the file.
        SettingsStore store(path(), SettingsStore::Access::ReadWrite);
        store.setValue(kMain, QStringLiteral("Saved"), SettingsValue::fromDWord(1));
    }
    // What a crash between writing the new file and renaming it leaves behind: the old
    // file untouched and a half-written temporary file beside it.
    TestEnv::writeFile(path() + QStringLiteral(".Xq3z9a"), "{\"format\": \"Quillstone set");

    SettingsStore store(path(), SettingsStore::Access::ReadWrite);
    // No warning may come: the half-written file beside the settings is not the settings file and
    // must not count as damage.
    EXPECT_TRUE(store.takeLoadWarning().isEmpty());
    EXPECT_EQ(store.value(kMain, QStringLiteral("Saved"))->dword, 1u);

    // The next save still replaces the file whole.
    store.setValue(kMain, QStringLiteral("Saved"), SettingsValue::fromDWord(2));
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(
        SettingsStore(path(), SettingsStore::Access::ReadOnly).value(kMain, QStringLiteral("Saved"))->dword,
        2u);
}

TEST_F(SettingsStoreTest, DamagedFileIsSetAsideAndDefaultsUsed)
{
    // Three kinds of damage: JSON that breaks off, valid JSON with a list where an object belongs,
    // and bytes that are no JSON at all. The last needs its length of 9 given, because QByteArray
    // would otherwise stop at the leading zero byte and the file would be empty.
    for (const QByteArray& damage : {QByteArray("{\"format\": \"Quillstone settings\", \"keys\": ["),
                                     QByteArray("[1, 2, 3]"), QByteArray("\x00\x01garbage", 9)}) {
        // Each round starts with an empty folder; otherwise files set aside in earlier rounds
        // would spoil the count of one below.
        QDir(folders.configDir()).removeRecursively();
        QDir().mkpath(folders.configDir());
        TestEnv::writeFile(path(), damage);

        SettingsStore store(path(), SettingsStore::Access::ReadWrite);
        const QString warning = store.takeLoadWarning();
        EXPECT_TRUE(warning.contains(QStringLiteral("壊れて"))) << warning.toStdString();
        EXPECT_TRUE(store.takeLoadWarning().isEmpty()) << "the warning is given once";
        EXPECT_TRUE(store.valueNames(kMain).isEmpty());

        const QStringList aside =
            QDir(folders.configDir()).entryList({QStringLiteral("settings.json.damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        // The damaged file is kept byte for byte under its new name, so whatever it held can still
        // be recovered by hand.
        EXPECT_EQ(TestEnv::readFile(folders.configDir() + QLatin1Char('/') + aside.first()), damage);

        store.setValue(kMain, QStringLiteral("A"), SettingsValue::fromDWord(3));
        ASSERT_TRUE(store.flush());
        SettingsStore reloaded(path(), SettingsStore::Access::ReadWrite);
        EXPECT_TRUE(reloaded.takeLoadWarning().isEmpty());
        EXPECT_EQ(reloaded.value(kMain, QStringLiteral("A"))->dword, 3u);
    }
}

TEST_F(SettingsStoreTest, ProcessRootsFollowTheConfigFolders)
{
    // The two calls of currentUser() reach the same store: the value set through the first is
    // written by the flush through the second.
    SettingsStore::currentUser().setValue(kMain, QStringLiteral("A"), SettingsValue::fromDWord(5));
    ASSERT_TRUE(SettingsStore::currentUser().flush());
    EXPECT_TRUE(QFile::exists(folders.configDir() + QStringLiteral("/settings.json")));
    EXPECT_TRUE(SettingsStore::localMachine().isReadOnly());
    EXPECT_FALSE(
        SettingsStore::localMachine().setValue(kMain, QStringLiteral("A"), SettingsValue::fromDWord(1)));
}

} // namespace
