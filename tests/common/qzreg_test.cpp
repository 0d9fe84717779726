#include "common/qzreg.h"

#include "common/qzdatetime.h"

#include "platform/settings/settingsstore.h"
#include "support/testenv.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("Software\\Harrowgate\\DO14V\\TEST");

class RegistryTest : public TempFoldersTest
{
protected:
    void put(const QString& name, const SettingsValue& value)
    {
        SettingsStore::currentUser().setValue(kKey, name, value);
    }

    static QByteArray doubleBytes(double v)
    {
        QByteArray data(8, '\0');
        qToLittleEndian<double>(v, data.data());
        return data;
    }

    TqzRegistry reg;
};

TEST_F(RegistryTest, TypedReadsGiveTheDefaultForMissingWrongKindOrEmptyValues)
{
    put(QStringLiteral("Text"), SettingsValue::fromString(QStringLiteral("abc")));
    put(QStringLiteral("EmptyText"), SettingsValue::fromString(QString()));
    put(QStringLiteral("Five"), SettingsValue::fromString(QStringLiteral("5")));
    put(QStringLiteral("Two"), SettingsValue::fromDWord(2));
    put(QStringLiteral("Zero"), SettingsValue::fromDWord(0));
    put(QStringLiteral("Minus"), SettingsValue::fromDWord(0xFFFFFFFFu));
    put(QStringLiteral("When"), SettingsValue::fromBinary(doubleBytes(45000.75)));
    put(QStringLiteral("Short"), SettingsValue::fromBinary(QByteArray(4, '\1')));
    ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + kKey, false));

    const QString def = QStringLiteral("default");
    EXPECT_EQ(reg.GetString(QStringLiteral("Text"), def), QStringLiteral("abc"));
    EXPECT_EQ(reg.GetString(QStringLiteral("EmptyText"), def), def);
    EXPECT_EQ(reg.GetString(QStringLiteral("Two"), def), def);
    EXPECT_EQ(reg.GetString(QStringLiteral("Missing"), def), def);

    EXPECT_EQ(reg.GetInteger(QStringLiteral("Five"), 7), 7);
    EXPECT_EQ(reg.GetInteger(QStringLiteral("Two"), 7), 2);
    EXPECT_EQ(reg.GetInteger(QStringLiteral("Minus"), 7), -1);
    EXPECT_EQ(reg.GetInteger(QStringLiteral("When"), 7), 7);

    EXPECT_TRUE(reg.GetBool(QStringLiteral("Two"), false));
    EXPECT_FALSE(reg.GetBool(QStringLiteral("Zero"), true));
    EXPECT_TRUE(reg.GetBool(QStringLiteral("Text"), true));
    EXPECT_FALSE(reg.GetBool(QStringLiteral("Missing"), false));

    EXPECT_DOUBLE_EQ(reg.GetDateTime(QStringLiteral("When"), 1.0), 45000.75);
    EXPECT_DOUBLE_EQ(reg.GetDateTime(QStringLiteral("Short"), 1.0), 1.0);
    EXPECT_DOUBLE_EQ(reg.GetDateTime(QStringLiteral("Two"), 1.0), 1.0);
    EXPECT_DOUBLE_EQ(reg.GetFloat(QStringLiteral("Missing"), 2.5), 2.5);
    EXPECT_EQ(reg.GetCurrency(QStringLiteral("Short"), 99), 99);
}

TEST_F(RegistryTest, ValueNamesIgnoreCase)
{
    ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + kKey, true));
    reg.WriteBool(QStringLiteral("TypeMViewLog"), true);
    reg.WriteString(QStringLiteral("DataFontName"), QStringLiteral("A"));
    reg.WriteString(QStringLiteral("DATAFONTNAME"), QStringLiteral("B"));
    EXPECT_TRUE(reg.GetBool(QStringLiteral("TypeMViewlog"), false));
    EXPECT_EQ(reg.GetString(QStringLiteral("datafontname"), QString()), QStringLiteral("B"));
    EXPECT_EQ(reg.GetValueNames().size(), 2);
}

TEST_F(RegistryTest, WritesRoundTripEveryKind)
{
    ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + kKey, true));
    reg.WriteInteger(QStringLiteral("I"), -42);
    reg.WriteBool(QStringLiteral("B"), true);
    reg.WriteString(QStringLiteral("S"), QStringLiteral("ＭＳ ゴシック"));
    reg.WriteDateTime(QStringLiteral("D"), 46000.5);
    reg.WriteCurrency(QStringLiteral("C"), 123456789);
    reg.CloseKey();

    // A new run reads what the file holds.
    SettingsStore::resetRoots();
    TqzRegistry again;
    ASSERT_TRUE(again.OpenKey(QLatin1Char('\\') + kKey, false));
    EXPECT_EQ(again.GetInteger(QStringLiteral("I"), 0), -42);
    EXPECT_TRUE(again.GetBool(QStringLiteral("B"), false));
    EXPECT_EQ(again.GetString(QStringLiteral("S"), QString()), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_DOUBLE_EQ(again.GetDateTime(QStringLiteral("D"), 0), 46000.5);
    EXPECT_EQ(again.GetCurrency(QStringLiteral("C"), 0), 123456789);
    EXPECT_EQ(SettingsStore::currentUser().value(kKey, QStringLiteral("D"))->binary.size(), 8);
}

TEST_F(RegistryTest, KeysOpenRelativeOrFromTheRootAndOnlyWithCreationWhenMissing)
{
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\Software\\Nowhere"), false));
    EXPECT_FALSE(reg.HasCurrentKey());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Harrowgate"), true));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("DO14V\\GUI\\MAIN"), true));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Harrowgate\\DO14V\\GUI\\MAIN"));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Harrowgate\\DO14V"), false));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("GUI\\MAIN")));
    EXPECT_EQ(reg.GetKeyNames(), QStringList{QStringLiteral("GUI")});
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("GUI")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\Harrowgate\\DO14V\\GUI\\MAIN")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\Harrowgate\\DO14V")));
}

TEST_F(RegistryTest, WritesWithoutAnOpenKeyOrOnAReadOnlyKeyRaise)
{
    EXPECT_THROW(reg.WriteInteger(QStringLiteral("X"), 1), ERegistryException);
    ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + kKey, true));
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKeyReadOnly(QLatin1Char('\\') + kKey));
    EXPECT_THROW(reg.WriteString(QStringLiteral("X"), QStringLiteral("y")), ERegistryException);
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("X")));
    // The access mode stays read-only until it is set back.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\Software\\New"), true));
    reg.SetReadOnlyAccess(false);
    EXPECT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\New"), true));
}

TEST_F(RegistryTest, MachineRootIsReadOnly)
{
    reg.SetRootKey(RegistryRoot::LocalMachine);
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\ORACLE"), true));
    EXPECT_EQ(reg.GetString(QStringLiteral("ORACLE_HOME"), QStringLiteral("none")), QStringLiteral("none"));
}

TEST_F(RegistryTest, ASettingsFileThatCannotBeWrittenIsReportedOnceAndNeverRaises)
{
    // The settings folder lies below a plain file, so nothing can be written there.
    const QString blocker = folders.root() + QStringLiteral("/blocker");
    TestEnv::writeFile(blocker, "x");
    qputenv("QUILLSTONE_CONFIG_DIR", (blocker + QStringLiteral("/config")).toLocal8Bit());
    SettingsStore::resetRoots();
    QStringList reports;
    SetSettingsWriteFailureHandler([&](const QString& text) { reports << text; });

    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + kKey, true));
        EXPECT_NO_THROW(reg.WriteInteger(QStringLiteral("X"), i));
        EXPECT_NO_THROW(reg.CloseKey());
        EXPECT_FALSE(SettingsStore::currentUser().flush());
    }
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.first().contains(blocker)) << reports.first().toStdString();

    // The program goes on with the value in memory.
    ASSERT_TRUE(reg.OpenKeyReadOnly(QLatin1Char('\\') + kKey));
    EXPECT_EQ(reg.GetInteger(QStringLiteral("X"), -1), 2);
    reg.CloseKey();

    SetSettingsWriteFailureHandler(nullptr);
    SettingsStore::resetRoots();
}

TEST(RegistryLines, SplitAtAnyLineBreakAndJoinWithCrLf)
{
    EXPECT_EQ(
        TqzRegistry::SplitLines(QStringLiteral("a\nb\r\nc\rd")),
        (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(TqzRegistry::SplitLines(QStringLiteral("a\r\n\r\nb\r\n")),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_TRUE(TqzRegistry::SplitLines(QString()).isEmpty());
    EXPECT_EQ(TqzRegistry::JoinLines({QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(TqzRegistry::JoinLines({}), QString());
}

} // namespace

TEST(DelphiDateTime, DaysAndTheFractionOfTheDayBothWays)
{
    const struct
    {
        QDateTime time;
        double days;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1899, 12, 31), QTime(12, 0)), 1.5},
        {QDateTime(QDate(1899, 12, 29), QTime(18, 0)), -0.25},
        {QDateTime(QDate(2026, 12, 16), QTime(6, 0)), 46372.25},
        {QDateTime(QDate(2000, 1, 1), QTime(23, 59, 59, 999)), 36526.0 + 86399999.0 / 86400000.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ToTDateTime(c.time), c.days) << c.time.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(FromTDateTime(c.days), c.time) << c.days;
    }
}
