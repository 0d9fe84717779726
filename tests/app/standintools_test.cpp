// The sample database's stand-ins for Oracle's tools, run as real processes: tkprof on the
// trace file of a traced session.

#include "sampletestenv.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace dbtest;

namespace {

// Result of one tool run. The exit code stays -1 unless the process ended normally, so a tool that
// did not start or that crashed differs from the codes 0 and 1 the tests expect.
struct ToolRun
{
    int exitCode = -1;
    QString err;
};

// Blocks without a time limit until the program ends. If it cannot be started or waited for, the
// untouched ToolRun comes back: exit code -1 and no error text.
ToolRun RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // With the null device as input, a tool that reads its standard input gets end of file at once
    // instead of hanging the unlimited wait below.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1))
        return run;
    // exitCode() is only meaningful after a normal exit, so a crash is mapped to -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

const QString kTkprof = QStringLiteral(QS_TOOLS_DIR "/tkprof");
const QString kSelect = QStringLiteral("SELECT COUNT(*) FROM TEASHOP.TEA_CUSTOMER WHERE POINTS >= 0");
// Assigning POINTS to itself leaves the data as it was but still processes five rows, which gives
// the update a row count to sort by.
const QString kUpdate =
    QStringLiteral("UPDATE TEASHOP.TEA_CUSTOMER SET POINTS = POINTS WHERE CUSTOMER_ID IN (1, 2, 3, 4, 5)");

// SetUp traces one session, so each test starts with a finished trace file; Format runs the tool
// on it and Statements reduces the report to strings that can be compared.
class Tkprof : public SeedUsersFixture
{
protected:
    void SetUp() override
    {
        SeedUsersFixture::SetUp();
        ASSERT_TRUE(temp.isValid());
        // The traced session. It has to stay open until its process is looked up below, because
        // V$SESSION lists connected sessions.
        std::unique_ptr<TqzConnection> dba = connect(QStringLiteral("SYSTEM"));
        exec(*dba, "ALTER SESSION SET SQL_TRACE = TRUE");
        // One update and three queries make the totals differ: 1 against 3 parses and executions,
        // 5 against 0 rows.
        exec(*dba, kUpdate);
        for (int i = 0; i < 3; ++i)
            exec(*dba, kSelect);
        exec(*dba, "ALTER SESSION SET SQL_TRACE = FALSE");
        const QString folder =
            rows(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'user_dump_dest'").value(0);
        const QString dbName = rows(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_name'").value(0);
        // Asked after tracing was switched off, so the lookup does not end up in the trace.
        const QString sid = rows(*dba, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0);
        const QString spid = rows(*admin, QStringLiteral("SELECT P.SPID FROM V$PROCESS P, V$SESSION S WHERE "
                                                         "P.ADDR = S.PADDR AND S.SID = %1")
                                              .arg(sid))
                                 .value(0);
        // For the folder /d, the database sample and the process 42 this gives
        // /d/sample_ora_42.trc.
        traceFile = QStringLiteral("%1/%2_ora_%3.trc").arg(folder, dbName, spid);
        ASSERT_TRUE(QFile::exists(traceFile)) << traceFile.toStdString();
    }

    // The output of a run that succeeded.
    QString Format(const QStringList& options)
    {
        const QString output = temp.filePath(QStringLiteral("out.prf"));
        // The calls share one output name. Without the removal, a run that wrote nothing would
        // hand back the report of the call before it.
        QFile::remove(output);
        const ToolRun run = RunTool(kTkprof, QStringList{traceFile, output} + QStringList(options));
        // ASSERT macros need a void function, so a failed run is recorded here and the caller
        // continues, with an empty string if there is no report to open.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        QFile file(output);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The statements of an output in their order, each with its Parse, Execute and Fetch counts
    // and its total rows ("text|parse|execute|fetch|rows").
    static QStringList Statements(const QString& output)
    {
        // The dot also matches line breaks, so a statement of several lines is captured whole, and
        // the lazy quantifiers stop at the nearest following table. The last group is the seventh
        // and last number of the total line, its rows.
        static const QRegularExpression block(
            QStringLiteral(
                R"(SQL ID: \S* Plan Hash: 0\n\n(.*?)\n\n\ncall .*?\n-+.*?\nParse +(\d+) .*?\nExecute +(\d+) .*?\n)"
                R"(Fetch +(\d+) .*?\n-+.*?\ntotal +\d+ +\S+ +\S+ +\d+ +\d+ +\d+ +(\d+)\n)"),
            QRegularExpression::DotMatchesEverythingOption);
        QStringList found;
        for (auto it = block.globalMatch(output); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            found << QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5)}
                         .join(QLatin1Char('|'));
        }
        return found;
    }

    QTemporaryDir temp;
    QString traceFile;
};

} // namespace

TEST_F(Tkprof, ListsEachStatementWithItsCountsInTheOrderTheSortAsks)
{
    // One parse, one execution, no fetch and five rows; the query below has three parses, three
    // executions and no rows.
    const QString update = kUpdate + QStringLiteral("|1|1|0|5");
    const QString select = kSelect + QStringLiteral("|3|3|0|0");
    const struct
    {
        // Null runs the tool without a sort option; the update then comes first, as it does in the
        // trace.
        const char* sort;
        QStringList order; // of the update and the query
    } cases[] = {
        {nullptr, {update, select}},
        {"sort=PRSCNT", {select, update}},
        {"sort=EXEROW", {update, select}},
        {"sort=(execnt,exerow)", {update, select}}, // 1 + 5 against 3 + 0
        {"sort=EXECNT,PRSMIS", {select, update}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sort ? c.sort : "default");
        const QString output = Format(c.sort ? QStringList{QString::fromLatin1(c.sort)} : QStringList{});
        QStringList listed = Statements(output);
        // The report may list other statements of the session too; their number is not the concern
        // here, only the order of these two.
        listed.removeIf([&](const QString& s) { return !s.startsWith(kSelect) && !s.startsWith(kUpdate); });
        EXPECT_EQ(listed, c.order) << output.toStdString();
        // The report repeats the keys in lower case, without parentheses and separated by two
        // spaces: mid(5) cuts off "sort=", so "sort=(execnt,exerow)" is expected as "execnt
        // exerow".
        EXPECT_TRUE(output.contains(
            QStringLiteral("Sort options: ") +
            (c.sort ? QString::fromLatin1(c.sort).mid(5).remove(u'(').remove(u')').toLower().replace(
                          u',', QStringLiteral("  "))
                    : QStringLiteral("default"))))
            << output.toStdString();
    }
}

TEST_F(Tkprof, PrintListsTheFirstStatementsOnly)
{
    const QStringList all = Statements(Format({}));
    // With fewer than two statements in the full report, print=1 would have nothing to cut off.
    ASSERT_GE(all.size(), 2);
    const QStringList first = Statements(Format({QStringLiteral("print=1"), QStringLiteral("sort=prscnt")}));
    ASSERT_EQ(first.size(), 1);
    // The query has 3 parses against 1, so it leads once sorted, though the update leads by
    // default: the sort is applied before print cuts the list.
    EXPECT_TRUE(first.first().startsWith(kSelect)) << first.first().toStdString();
}

TEST_F(Tkprof, ProgramNameOrFirstArgumentChoosesTheTool)
{
    const QString output = temp.filePath(QStringLiteral("named"));
    // Here the general program gets the tool's name as its first argument, whereas kTkprof is
    // started under that name.
    const ToolRun run =
        RunTool(QStringLiteral(QS_TOOLS_PROGRAM), {QStringLiteral("tkprof"), traceFile, output});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Without a suffix the output is named ".prf", as tkprof names it.
    QFile file(output + QStringLiteral(".prf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Both ways of starting must report equally many statements. Format writes to out.prf, so the
    // two reports do not overwrite each other.
    EXPECT_EQ(Statements(QString::fromUtf8(file.readAll())).size(), Statements(Format({})).size());

    const ToolRun unknown = RunTool(QStringLiteral(QS_TOOLS_PROGRAM), {QStringLiteral("nosuchtool")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.startsWith(QStringLiteral("Usage: "))) << unknown.err.toStdString();
}

TEST_F(Tkprof, AMalformedArgumentFailsWithExitCodeOne)
{
    // Shared by the cases and never created: each one has to fail before the tool writes to it.
    const QString output = temp.filePath(QStringLiteral("bad.prf"));
    const struct
    {
        QStringList arguments;
        // Compared as the start of the error output, so a message that goes on with a path can end
        // before it.
        const char* message;
    } cases[] = {
        {{traceFile, output, QStringLiteral("sort=nosuchkey")},
         "LRM-00121: 'nosuchkey' is not an allowable value for 'sort'"},
        {{traceFile, output, QStringLiteral("sort=prscnt,")},
         "LRM-00121: '' is not an allowable value for 'sort'"},
        {{traceFile, output, QStringLiteral("sys=maybe")},
         "LRM-00121: 'maybe' is not an allowable value for 'sys'"},
        {{traceFile, output, QStringLiteral("print=-1")},
         "LRM-00121: '-1' is not an allowable value for 'print'"},
        {{traceFile, output, QStringLiteral("colour=red")}, "LRM-00101: unknown parameter name 'colour'"},
        {{traceFile, output, QStringLiteral("explain=a/b@sample:memory")},
         "LRM-00101: 'explain' is not available"},
        {{traceFile, output, QStringLiteral("third")},
         "LRM-00108: invalid positional parameter value 'third'"},
        {{traceFile}, "LRM-00108: the trace file and the output file must be given"},
        {{temp.filePath(QStringLiteral("missing.trc")), output}, "could not open trace file "},
        {{traceFile, temp.filePath(QStringLiteral("no folder/out.prf"))}, "could not open output file "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const ToolRun run = RunTool(kTkprof, c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST_F(Tkprof, SysAndAggregateChooseWhatIsListed)
{
    // Two parses of one user statement and one statement of SYS.
    traceFile = temp.filePath(QStringLiteral("hand.trc"));
    QFile file(traceFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Cursor #1 is parsed twice with the same text and sqlid by user 106. The first round has one
    // execution with r=1, the second an execution and a fetch with r=1 each. Cursor #2 belongs to
    // uid 0, SYS, and is parsed but not executed.
    file.write("*** SESSION ID:(21.3) 2026-01-05 10:00:00.000\n"
               "=====================\n"
               "PARSING IN CURSOR #1 len=18 dep=0 uid=106 oct=3 lid=106 tim=1 hv=1 ad='1' sqlid='a'\n"
               "SELECT 1 FROM DUAL\nEND OF STMT\n"
               "PARSE #1:c=0,e=10,p=0,cr=0,cu=0,mis=1,r=0,dep=0,og=1,plh=0,tim=10\n"
               "EXEC #1:c=0,e=10,p=0,cr=0,cu=0,mis=0,r=1,dep=0,og=1,plh=0,tim=20\n"
               "=====================\n"
               "PARSING IN CURSOR #2 len=21 dep=1 uid=0 oct=3 lid=0 tim=1 hv=2 ad='2' sqlid='b'\n"
               "SELECT 2 FROM SYS.OBJ$\nEND OF STMT\n"
               "PARSE #2:c=0,e=10,p=0,cr=0,cu=0,mis=1,r=0,dep=1,og=1,plh=0,tim=30\n"
               "=====================\n"
               "PARSING IN CURSOR #1 len=18 dep=0 uid=106 oct=3 lid=106 tim=1 hv=1 ad='1' sqlid='a'\n"
               "SELECT 1 FROM DUAL\nEND OF STMT\n"
               "PARSE #1:c=0,e=10,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,plh=0,tim=40\n"
               "EXEC #1:c=0,e=10,p=0,cr=0,cu=0,mis=0,r=1,dep=0,og=1,plh=0,tim=50\n"
               "FETCH #1:c=0,e=10,p=0,cr=0,cu=0,mis=0,r=1,dep=0,og=1,plh=0,tim=60\n");
    // Closing writes out the buffered text, which the tool, a separate process, could otherwise
    // miss.
    file.close();
    const struct
    {
        QStringList options;
        // Aggregated, the user statement has 2 parses, 2 executions, 1 fetch and 1 + 1 + 1 = 3
        // rows. With aggregate=no its rounds stay apart, with 1 row and 1 + 1 = 2 rows. sys=no
        // drops the statement of uid 0.
        QStringList listed;
    } cases[] = {
        {{}, {"SELECT 1 FROM DUAL|2|2|1|3", "SELECT 2 FROM SYS.OBJ$|1|0|0|0"}},
        {{"sys=no"}, {"SELECT 1 FROM DUAL|2|2|1|3"}},
        {{"aggregate=no", "sys=no"}, {"SELECT 1 FROM DUAL|1|1|0|1", "SELECT 1 FROM DUAL|1|1|1|2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        EXPECT_EQ(Statements(Format(c.options)), c.listed);
    }
}
