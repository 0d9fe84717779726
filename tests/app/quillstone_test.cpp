// The program started as a user starts it: its command line, and what a build puts beside it.

#include "shell/cmdline.h"
#include "support/testenv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace {

struct ProgramRun
{
    int exitCode = -1;
    bool finished = false;
    QString out;
    QString err;
};

// The program's environment with its settings, data and cache in `scratch`; a null value
// takes a variable out.
QProcessEnvironment ProgramEnvironment(const QString& scratch, const QMap<QString, QString>& environment)
{
    const QDir home(scratch);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString dir = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(dir);
        env.insert(QString::fromLatin1(name), dir);
    }
    for (auto it = environment.begin(); it != environment.end(); ++it) {
        if (it.value().isNull())
            env.remove(it.key());
        else
            env.insert(it.key(), it.value());
    }
    return env;
}

// Runs the program with its settings, data and cache in a scratch folder: `scratch`, or a
// folder of its own.
ProgramRun RunProgram(const QStringList& arguments, const QMap<QString, QString>& environment,
                      const QString& scratch = QString())
{
    QTemporaryDir own;
    QProcess process;
    process.setProcessEnvironment(ProgramEnvironment(scratch.isEmpty() ? own.path() : scratch, environment));
    process.start(QStringLiteral(QS_PROGRAM), arguments);
    ProgramRun run;
    if (!process.waitForStarted(10000))
        return run;
    process.closeWriteChannel();
    run.finished = process.waitForFinished(60000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The usage needs no display: asked for on a machine without one, it is printed all the same.
TEST(Program, HelpPrintsTheCommandLineFormsWithoutADisplay)
{
    for (const char* ask : {"--help", "-h", "/?"}) {
        SCOPED_TRACE(ask);
        const ProgramRun run = RunProgram({QString::fromLatin1(ask)},
                                          {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                                           {QStringLiteral("DISPLAY"), QString()},
                                           {QStringLiteral("WAYLAND_DISPLAY"), QString()}});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, CommandLineUsage());
    }
}

// An unknown argument is reported on standard error with the usage, and the program still
// starts and performs the logon it was given.
TEST(Program, AnUnknownArgumentIsReportedAndTheProgramStillStarts)
{
    const ProgramRun run =
        RunProgram({QStringLiteral("/U=TEASHOP/teashop@sample:memory"), QStringLiteral("bogus")},
                   {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
                    {QStringLiteral("QUILLSTONE_STARTUP_PROBE"), QStringLiteral("1")}});
    ASSERT_TRUE(run.finished) << "the program never reached its logged-on main window";
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(
        QRegularExpression(QStringLiteral("^ready \\d+$"), QRegularExpression::MultilineOption)))
        << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(UnknownArgumentsMessage({QStringLiteral("bogus")})))
        << run.err.toStdString();
}

// Once read, the logon's password is gone from the program's command line as the process list
// shows it; the user and the database stay.
TEST(Program, ThePasswordLeavesTheProcessListOnceRead)
{
    if (!QFileInfo::exists(QStringLiteral("/proc/self/cmdline")))
        GTEST_SKIP() << "no /proc";
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(
        ProgramEnvironment(home.path(), {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}}));
    process.start(QStringLiteral(QS_PROGRAM),
                  {QStringLiteral("/CHARSET=AL32UTF8"), QStringLiteral("/U=TEASHOP/teashop@sample:memory")});
    ASSERT_TRUE(process.waitForStarted(10000));
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(process.processId()));
    QByteArray shown;
    // The program reads its arguments soon after it starts; a minute is far beyond that.
    const QDeadlineTimer deadline(60000);
    do {
        if (cmdline.open(QIODevice::ReadOnly)) {
            shown = cmdline.readAll();
            cmdline.close();
        }
        if (!shown.contains("teashop"))
            break;
        QThread::msleep(20);
    } while (!deadline.hasExpired() && process.state() == QProcess::Running);
    const bool running = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished();
    ASSERT_TRUE(running) << process.readAllStandardError().toStdString();
    EXPECT_FALSE(shown.contains("teashop")) << shown.replace('\0', ' ').toStdString();
    EXPECT_TRUE(shown.contains(QByteArray("/CHARSET=AL32UTF8\0/U=TEASHOP/@sample:memory\0")))
        << shown.replace('\0', ' ').toStdString();
}

// The build puts the help pages beside the program, where the help looks for them.
TEST(Program, HelpPagesStandBesideTheProgram)
{
    const QDir pages(QStringLiteral(QS_HELP_PAGES_DIR));
    EXPECT_EQ(QFileInfo(pages.path()).absolutePath(), QFileInfo(QStringLiteral(QS_PROGRAM)).absolutePath());
    for (const char* page : {"index.html", "100.html", "200.html", "10100.html"})
        EXPECT_TRUE(QFileInfo(pages.filePath(QString::fromLatin1(page))).isFile()) << page;
}

// The template window lists the template files beside the program.
TEST(Program, TheSqlTemplatesStandBesideTheProgram)
{
    EXPECT_TRUE(QFileInfo(QStringLiteral(QS_TEMPLATE_FILE)).isFile());
}

// The network half of the web check is loaded when first used, from beside the program.
TEST(Program, TheWebCheckLibraryStandsBesideTheProgram)
{
    const QFileInfo library(QStringLiteral(QS_WEB_LIBRARY));
    EXPECT_TRUE(library.isFile());
    EXPECT_EQ(library.absolutePath(), QFileInfo(QStringLiteral(QS_PROGRAM)).absolutePath());
}

// The libraries that only some commands need are loaded when first used, from beside the
// program.
TEST(Program, LibrariesLoadedOnFirstUseStandBesideTheProgram)
{
    for (const char* path : {QS_ZIP_LIBRARY, QS_KEYCHAIN_LIBRARY, QS_PRINT_LIBRARY}) {
        const QFileInfo library(QString::fromUtf8(path));
        EXPECT_TRUE(library.isFile()) << path;
        EXPECT_EQ(library.absolutePath(), QFileInfo(QStringLiteral(QS_PROGRAM)).absolutePath()) << path;
    }
}

// A start up to the logged-on main window loads neither the zip library of workbooks, nor the
// secret store's, nor Qt's printing library: the dynamic loader's list of the files it loads,
// at start and later, names neither them nor the program's libraries that wrap them.
TEST(Program, ALoggedOnStartLoadsNoZipKeychainOrPrintingLibrary)
{
    const QMap<QString, QString> environment{
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
        {QStringLiteral("QUILLSTONE_STARTUP_PROBE"), QStringLiteral("1")},
        {QStringLiteral("LD_DEBUG"), QStringLiteral("files")}};
    const ProgramRun run = RunProgram({QStringLiteral("/U=TEASHOP/teashop@sample:memory")}, environment);
    ASSERT_TRUE(run.finished && run.exitCode == 0) << run.err.toStdString();
    ASSERT_TRUE(run.out.contains(QStringLiteral("ready "))) << run.out.toStdString();
    ASSERT_TRUE(run.err.contains(QStringLiteral("file=libQt6Widgets")))
        << "the loader's list was not written";
    for (const char* name : {"quazip", "keychain", "PrintSupport", "cups", "qs_platform_excel_zip",
                             "qs_platform_secrets_keychain", "qs_shell_print"})
        EXPECT_FALSE(run.err.contains(QString::fromLatin1(name), Qt::CaseInsensitive)) << name;
}

// The images a start draws are kept in the user's cache folder, readable by the user only, and
// a second start that shows the same window finds them all there (it writes nothing).
TEST(Program, ASecondStartTakesTheImagesFromTheCacheFolder)
{
    QTemporaryDir scratch;
    const QMap<QString, QString> environment{
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
        {QStringLiteral("QUILLSTONE_STARTUP_PROBE"), QStringLiteral("1")}};
    const QStringList logon{QStringLiteral("/U=TEASHOP/teashop@sample:memory")};
    const QString cache =
        scratch.filePath(QStringLiteral("XDG_CACHE_HOME/Harrowgate/Quillstone for Oracle/images.cache"));

    const ProgramRun first = RunProgram(logon, environment, scratch.path());
    ASSERT_TRUE(first.finished && first.exitCode == 0) << first.err.toStdString();
    const QFileInfo written(cache);
    ASSERT_TRUE(written.isFile());
    EXPECT_EQ(written.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = TestEnv::readFile(cache);
    EXPECT_GT(bytes.size(), 16 * 16 * 4 * 20) << "the tool bars' images, at least";

    const ProgramRun second = RunProgram(logon, environment, scratch.path());
    ASSERT_TRUE(second.finished && second.exitCode == 0) << second.err.toStdString();
    EXPECT_EQ(QFileInfo(cache).lastModified(), written.lastModified());
    EXPECT_EQ(TestEnv::readFile(cache), bytes);
}

} // namespace
