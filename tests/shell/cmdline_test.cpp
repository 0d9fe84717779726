#include "shell/cmdline.h"

#include "common/qzsubdialogs.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char* Name;
    QStringList Args;
    QString User, Password, Database, CharSet;
    int Mode = 0;
    int AcsPoint = 0;
    int Version = 0;
    bool Debug = false;
    QStringList Unknown = {};
};

TEST(CommandLine, ParsesLogonAndSwitches)
{
    const Case cases[] = {
        {"all three parts", {"/U=scott/tiger@orcl"}, "scott", "tiger", "orcl", "", 0, 0, 0, false},
        {"user alone", {"/U=scott"}, "scott", "", "", "", 0, 0, 0, false},
        {"user and database", {"/U=scott@orcl"}, "scott", "", "orcl", "", 0, 0, 0, false},
        {"password holding @ stays whole",
         {"/U=scott/p@ss@orcl"},
         "scott",
         "p@ss",
         "orcl",
         "",
         0,
         0,
         0,
         false},
        {"@ before the slash", {"/U=sc@tt/tiger"}, "sc@tt", "tiger", "tt/tiger", "", 0, 0, 0, false},
        {"case of the logon value kept",
         {"/u=Scott/TiGer@Orcl"},
         "Scott",
         "TiGer",
         "Orcl",
         "",
         0,
         0,
         0,
         false},
        {"sysdba", {"/U=sys/x@db", "/sysdba"}, "sys", "x", "db", "", 1, 0, 0, false},
        {"later mode wins", {"/SYSDBA", "/SYSOPER"}, "", "", "", "", 2, 0, 0, false},
        {"charset upper-cased", {"/charset=al32utf8"}, "", "", "", "AL32UTF8", 0, 0, 0, false},
        {"anything starting /RDS", {"/RDSX"}, "", "", "", "", 0, 1, 0, false},
        {"version", {"/V=112040"}, "", "", "", "", 0, 0, 112040, false},
        {"version not a number", {"/V=abc"}, "", "", "", "", 0, 0, 0, false},
        {"debug without logon", {"/d", "/v=90000"}, "", "", "", "", 0, 0, 90000, true},
        {"/D only as a whole argument", {"/DX"}, "", "", "", "", 0, 0, 0, false, {"/DX"}},
        {"unknown arguments collected in order",
         {"hello", "/U=a/b@c", "/X", "/sysdba"},
         "a",
         "b",
         "c",
         "",
         1,
         0,
         0,
         false,
         {"hello", "/X"}},
        {"a lone slash is no switch", {"/"}, "", "", "", "", 0, 0, 0, false, {"/"}},
        {"later logon replaces earlier", {"/U=a/b@c", "/U=d"}, "d", "", "", "", 0, 0, 0, false},
        {"logon value never read as a switch", {"/U=/D"}, "", "D", "", "", 0, 0, 0, false},

    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TqzCommandLine line = ParseCommandLine(c.Args);
        EXPECT_EQ(line.User, c.User);
        EXPECT_EQ(line.Password, c.Password);
        EXPECT_EQ(line.Database, c.Database);
        EXPECT_EQ(line.CharSet, c.CharSet);
        EXPECT_EQ(line.Mode, c.Mode);
        EXPECT_EQ(line.AcsPoint, c.AcsPoint);
        EXPECT_EQ(line.ForcedDBVersion, c.Version);
        EXPECT_EQ(line.ForceDebug, c.Debug);
        EXPECT_EQ(line.Unknown, c.Unknown);
    }
}

TEST(CommandLine, AskingForUsage)
{
    EXPECT_TRUE(AsksForUsage({"--help"}));
    EXPECT_TRUE(AsksForUsage({"/U=a/b@c", "-h"}));
    EXPECT_TRUE(AsksForUsage({"/?"}));
    EXPECT_TRUE(AsksForUsage({"-?"}));
    EXPECT_FALSE(AsksForUsage({}));
    EXPECT_FALSE(AsksForUsage({"/U=help/help@help", "/H", "--helpful"}));
}

// The usage names every switch in both languages; either language can be had alone.
TEST(CommandLine, UsageTextNamesEverySwitchInBothLanguages)
{
    const QString japanese = CommandLineUsage(TqzUsageLanguage::Japanese);
    const QString english = CommandLineUsage(TqzUsageLanguage::English);
    EXPECT_TRUE(japanese.startsWith(QStringLiteral("使い方: quillstone")));
    EXPECT_TRUE(english.startsWith(QStringLiteral("Usage: quillstone")));
    for (const char* name : {"/U=", "/SYSDBA", "/SYSOPER", "/CHARSET=", "/RDS", "/V=", "/D\n", "--help"}) {
        SCOPED_TRACE(name);
        const QString sw = QString::fromUtf8(name);
        EXPECT_TRUE(japanese.contains(sw));
        EXPECT_TRUE(english.contains(sw));
    }
    EXPECT_FALSE(english.contains(QStringLiteral("使い方")));
    EXPECT_EQ(CommandLineUsage(), japanese + QLatin1Char('\n') + english);
}

// The message names each unknown argument; a password typed in a logon without "/U=" is not
// repeated, as the text may be kept in a log of the desktop session.
TEST(CommandLine, UnknownArgumentsMessageNamesThemWithoutPasswords)
{
    const QString both = UnknownArgumentsMessage({"scott/tiger@orcl", "/X", "bob/secret"});
    EXPECT_TRUE(both.contains(QStringLiteral("  scott/****@orcl\n")));
    EXPECT_TRUE(both.contains(QStringLiteral("  /X\n")));
    EXPECT_TRUE(both.contains(QStringLiteral("  bob/****\n")));
    EXPECT_FALSE(both.contains(QStringLiteral("tiger")));
    EXPECT_FALSE(both.contains(QStringLiteral("secret")));
    EXPECT_TRUE(both.contains(QStringLiteral("認識できない")));
    EXPECT_TRUE(both.contains(QStringLiteral("not recognised")));
    EXPECT_TRUE(both.endsWith(CommandLineUsage()));

    const QString japanese = UnknownArgumentsMessage({"-x"}, TqzUsageLanguage::Japanese);
    EXPECT_TRUE(japanese.startsWith(QStringLiteral("次の引数は認識できないため無視しました。\n  -x\n")));
    EXPECT_FALSE(japanese.contains(QStringLiteral("Usage")));
}

// The note over the main window does not stop the start-up: it is not modal, and its OK
// closes and frees it.
TEST(CommandLine, UnknownArgumentsAreToldInANoteThatLeavesTheStartGoing)
{
    QWidget window;
    window.show();
    EXPECT_EQ(ShowUnknownArgumentsNotice(&window, {}), nullptr);

    QPointer<QDialog> note = ShowUnknownArgumentsNotice(&window, {"bogus", "/X"});
    ASSERT_FALSE(note.isNull());
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(note->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(note->parentWidget(), &window);
    auto* box = qobject_cast<TqzMessageDialog*>(note.data());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), UnknownArgumentsMessage({"bogus", "/X"}, TqzUsageLanguage::Japanese));
    EXPECT_EQ(box->iconKind(), TqzMessageDialog::Icon::Warning);

    box->button(IDOK)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(note.isNull());
}

} // namespace
