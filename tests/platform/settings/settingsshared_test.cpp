// Several running copies of the program share one settings file.

#include "platform/settings/settingsstore.h"

#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString kSharedMain = QStringLiteral("Software\\Harrowgate\\DO14V\\GUI\\MAIN");
const QString kLogons = QStringLiteral("Software\\Harrowgate\\DO14V\\DATABASE");

// The tests stand in for several running programs by opening more than one store on the same path,
// and judge the result from the file, not from the store that made the change.
class SharedSettingsTest : public TempFoldersTest
{
protected:
    QString path() const { return folders.configDir() + QStringLiteral("/settings.json"); }

    // Opens a new read-only store at each call, so the answer comes from the file and not from
    // what a store under test holds in memory. A missing value gives nullopt, which compares
    // unequal to any expected number.
    std::optional<quint32> onDisk(const QString& key, const QString& name) const
    {
        const auto v = SettingsStore(path(), SettingsStore::Access::ReadOnly).value(key, name);
        return v ? std::optional<quint32>(v->dword) : std::nullopt;
    }

    // Tells whether the file was replaced: a new file renamed over the old one brings its own
    // inode number, while writing in place keeps the number. Returns 0 when stat fails, for
    // instance because there is no file yet.
    ino_t inode() const
    {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(path()).constData(), &st) == 0 ? st.st_ino : 0;
    }
};

TEST_F(SharedSettingsTest, TwoCopiesKeepEachOthersChanges)
{
    {
        SettingsStore seed(path(), SettingsStore::Access::ReadWrite);
        seed.setValue(kSharedMain, QStringLiteral("Left"), SettingsValue::fromDWord(1));
        seed.setValue(kLogons + QStringLiteral("\\DB000"), QStringLiteral("UserID"),
                      SettingsValue::fromString(QStringLiteral("SCOTT")));
        seed.setValue(kLogons + QStringLiteral("\\DB001"), QStringLiteral("UserID"),
                      SettingsValue::fromString(QStringLiteral("HR")));
        ASSERT_TRUE(seed.flush());
    }
    // Both stores must be opened before either writes. The second then holds an outdated picture:
    // DB001 still there, DB002 unknown, Left at 1.
    SettingsStore first(path(), SettingsStore::Access::ReadWrite);
    SettingsStore second(path(), SettingsStore::Access::ReadWrite);

    // The first copy saves a logon and drops another; then the second, which read the file
    // before, saves its window layout.
    first.setValue(kLogons + QStringLiteral("\\DB002"), QStringLiteral("UserID"),
                   SettingsValue::fromString(QStringLiteral("SYSTEM")));
    first.deleteKey(kLogons + QStringLiteral("\\DB001"));
    ASSERT_TRUE(first.flush());
    second.setValue(kSharedMain, QStringLiteral("Left"), SettingsValue::fromDWord(2));
    second.setValue(kSharedMain, QStringLiteral("Top"), SettingsValue::fromDWord(3));
    // This flush may carry only the second copy's own changes into the file. Writing out its whole
    // picture would bring DB001 back and lose DB002.
    ASSERT_TRUE(second.flush());

    SettingsStore reread(path(), SettingsStore::Access::ReadOnly);
    EXPECT_EQ(reread.subKeys(kLogons), (QStringList{QStringLiteral("DB000"), QStringLiteral("DB002")}));
    EXPECT_EQ(reread.value(kSharedMain, QStringLiteral("Left"))->dword, 2u);
    EXPECT_EQ(reread.value(kSharedMain, QStringLiteral("Top"))->dword, 3u);
    // The same value written by both: the later write wins.
    first.setValue(kSharedMain, QStringLiteral("Top"), SettingsValue::fromDWord(4));
    ASSERT_TRUE(first.flush());
    EXPECT_EQ(onDisk(kSharedMain, QStringLiteral("Top")), 4u);
    // The first copy read Left as 1 and never set it, so its flush of Top must leave the 2 from
    // the other copy alone.
    EXPECT_EQ(onDisk(kSharedMain, QStringLiteral("Left")), 2u);
}

TEST_F(SharedSettingsTest, WritingBackAValueThatWasNotChangedKeepsTheOtherCopysChange)
{
    const QString root = QStringLiteral("Software\\Harrowgate\\DO14V");
    {
        SettingsStore seed(path(), SettingsStore::Access::ReadWrite);
        seed.setValue(root, QStringLiteral("DefTopRecord"), SettingsValue::fromDWord(1000));
        ASSERT_TRUE(seed.flush());
    }
    SettingsStore first(path(), SettingsStore::Access::ReadWrite);
    SettingsStore second(path(), SettingsStore::Access::ReadWrite);
    first.setValue(root, QStringLiteral("DefTopRecord"), SettingsValue::fromDWord(50));
    ASSERT_TRUE(first.flush());
    // The second copy writes something else in between, then saves every option at exit,
    // this one with the value it read at its start.
    second.setValue(kSharedMain, QStringLiteral("Left"), SettingsValue::fromDWord(7));
    // By now the file holds 50, so this flush meets the other copy's change before the old 1000 is
    // saved. The order matters: a store that compared the later 1000 with the file's 50 would take
    // it for a change.
    ASSERT_TRUE(second.flush());
    second.setValue(root, QStringLiteral("DefTopRecord"), SettingsValue::fromDWord(1000));
    ASSERT_TRUE(second.flush());

    // The value went 1000 (seed), 50 (first copy), then 1000 again from the second copy, which had
    // read 1000 and so changed nothing. The 50 has to stay.
    EXPECT_EQ(onDisk(root, QStringLiteral("DefTopRecord")), 50u);
    EXPECT_EQ(onDisk(kSharedMain, QStringLiteral("Left")), 7u);
}

TEST_F(SharedSettingsTest, AKeyEmptiedAndRefilledReplacesTheOldOne)
{
    const QString reserve = QStringLiteral("Software\\Harrowgate\\DO14V\\RESERVE");
    {
        SettingsStore seed(path(), SettingsStore::Access::ReadWrite);
        seed.setValue(reserve, QStringLiteral("OLD"), SettingsValue::fromString(QStringLiteral("x")));
        ASSERT_TRUE(seed.flush());
    }
    SettingsStore store(path(), SettingsStore::Access::ReadWrite);
    // Deletion and refill reach the file in one flush. If only the new value were merged in, the
    // file would end up with both OLD and NEW; the deletion has to count although the key exists
    // again.
    store.deleteKey(reserve);
    store.setValue(reserve, QStringLiteral("NEW"), SettingsValue::fromString(QStringLiteral("y")));
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(SettingsStore(path(), SettingsStore::Access::ReadOnly).valueNames(reserve),
              QStringList{QStringLiteral("NEW")});
}

// Uses real processes, since two stores in one thread can never be inside a write at the same
// time. Each writer flushes after every value, which makes 80 writes competing for one file.
TEST_F(SharedSettingsTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kWrites = 40;
    QProcess a;
    QProcess b;
    a.start(QStringLiteral(SETTINGS_WRITER), {path(), QStringLiteral("A"), QString::number(kWrites)});
    b.start(QStringLiteral(SETTINGS_WRITER), {path(), QStringLiteral("B"), QString::number(kWrites)});
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();

    SettingsStore reread(path(), SettingsStore::Access::ReadOnly);
    // Each process writes V0 to V39 under a key of its own. A write based on an outdated read of
    // the file would drop some of the other's values and leave fewer than 40.
    EXPECT_EQ(reread.valueNames(QStringLiteral("Software\\Test\\A")).size(), kWrites);
    EXPECT_EQ(reread.valueNames(QStringLiteral("Software\\Test\\B")).size(), kWrites);
    // No visible temporary file may remain beside the settings. QDir::Files alone does not list
    // hidden files, so one of those would go unnoticed here.
    EXPECT_EQ(QDir(folders.configDir()).entryList(QDir::Files), QStringList{QStringLiteral("settings.json")});
}

TEST_F(SharedSettingsTest, ABurstOfChangesIsWrittenOnceTheProgramIsQuiet)
{
    {
        SettingsStore seed(path(), SettingsStore::Access::ReadWrite);
        seed.setValue(kSharedMain, QStringLiteral("Left"), SettingsValue::fromDWord(1));
        ASSERT_TRUE(seed.flush());
    }
    const ino_t before = inode();
    const QByteArray content = TestEnv::readFile(path());
    SettingsStore store(path(), SettingsStore::Access::ReadWrite);
    // Events get through between the changes, as they do while windows close.
    for (int i = 0; i < 50; ++i) {
        store.setValue(kSharedMain + QStringLiteral("\\COLS"), QStringLiteral("C%1").arg(i),
                       SettingsValue::fromDWord(static_cast<quint32>(i)));
        // Gives a pending timer the chance to fire after each change. Without this the test would
        // pass even if the store wrote at the first return to the event loop.
        QCoreApplication::processEvents();
    }
    // The inode rules out a replaced file, the content below one rewritten in place.
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(TestEnv::readFile(path()), content);

    // Nobody calls flush here: the store has to write by itself while qWaitFor runs the event
    // loop, within ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !store.isDirty(); }, 10000));
    EXPECT_NE(inode(), before);
    EXPECT_EQ(onDisk(kSharedMain + QStringLiteral("\\COLS"), QStringLiteral("C49")), 49u);
}

TEST_F(SharedSettingsTest, LeftoversOfAnInterruptedWriteGoAtTheNextStart)
{
    {
        SettingsStore seed(path(), SettingsStore::Access::ReadWrite);
        seed.setValue(kSharedMain, QStringLiteral("Left"), SettingsValue::fromDWord(1));
        ASSERT_TRUE(seed.flush());
    }
    // Leftovers are the file's own name, a dot and six letters or digits. The names kept below
    // each miss that in one way: a longer ending, a shorter one, or the right ending on another
    // file's name.
    const QStringList leftovers{QStringLiteral("settings.json.Xq3z9a"),
                                QStringLiteral("settings.json.AB12cd")};
    const QStringList kept{QStringLiteral("settings.json.damaged-20261214-101010"),
                           QStringLiteral("settings.json.bak"), QStringLiteral("other.json.Xq3z9a")};
    // All of them get the same cut-off content, so only the name can decide which ones go.
    for (const QString& name : leftovers + kept)
        TestEnv::writeFile(folders.configDir() + QLatin1Char('/') + name, "{\"format\": \"Quillstone set");

    SettingsStore store(path(), SettingsStore::Access::ReadWrite);
    EXPECT_EQ(store.value(kSharedMain, QStringLiteral("Left"))->dword, 1u);
    QStringList expected = kept;
    expected << QStringLiteral("settings.json");
    expected.sort();
    EXPECT_EQ(QDir(folders.configDir()).entryList(QDir::Files, QDir::Name), expected);
}

TEST_F(SharedSettingsTest, SubkeyNamesAreWholeUnderAKeyWhoseLowerCaseIsLonger)
{
    // "İ" lower-cases to two characters.
    SettingsStore store(path(), SettingsStore::Access::ReadWrite);
    const QString parent = QStringLiteral("Software\\Harrowgate\\DO14V\\OBJECTTREE\\İSTANBUL.İZMİR");
    store.createKey(parent + QStringLiteral("\\GUI"));
    store.createKey(parent + QStringLiteral("\\Windows\\Deep"));
    EXPECT_EQ(store.subKeys(parent), (QStringList{QStringLiteral("GUI"), QStringLiteral("Windows")}));
    EXPECT_EQ(store.subKeys(QStringLiteral("Software\\Harrowgate\\DO14V\\OBJECTTREE")),
              QStringList{QStringLiteral("İSTANBUL.İZMİR")});
}

} // namespace
