/*
 * Writes small trace files into a temporary directory and checks what ReadTraceCalls and
 * ReadTraceStatements take from them, then tests the line parsers, the literal remover and the
 * list class directly. Both readers accept statements according to the time lines met so far, but
 * they treat the first line, time lines among call lines and equal texts differently, so several
 * tests run both on the same file. Block, Exec and Session build the lines, the fixture's write
 * stores them, and READ_CALLS writes t.trc and declares the list it fills. Because of that
 * declaration it can be used once per scope, and t.trc stays on disk for a later call of
 * statements.
 */
#include "monitor/tracereader.h"

#include "common/qzsubwidgets.h"
#include "common/testprompter.h"
#include "shell/eabort.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Lies between the times of kBefore (09:00) and kAfter (10:30), so the first turns accepting off
// and the second turns it on.
const QDateTime kThreshold(QDate(2026, 12, 16), QTime(10, 0, 0));
const QString kSep = QStringLiteral("=====================");

// Blocks of a trace file, each a statement with its call lines.
QString Block(int cursor, const QString& sql, const QStringList& calls)
{
    // The statement is appended after the arg calls, so a percent sign followed by a digit inside
    // it is left as it is. The call lines come after END OF STMT, where the statistics reader
    // looks for them.
    QString text =
        kSep +
        QStringLiteral("\nPARSING IN CURSOR #%1 len=%2 dep=0 uid=5 oct=3 lid=5 tim=1 hv=2 ad='3'\n")
            .arg(cursor)
            .arg(sql.size()) +
        sql + QStringLiteral("\nEND OF STMT\n");
    for (const QString& call : calls)
        text += call + QLatin1Char('\n');
    return text;
}

QString Exec(int cursor, int c, int e, int p, int cr, int cu, int r)
{
    // The line has no newline, as Block adds one to each call; a test that appends the line itself
    // must add its own. Exec(1, 20, 21, 4, 5, 6, 0) gives "EXEC
    // #1:c=20,e=21,p=4,cr=5,cu=6,mis=0,r=0" and the fixed rest.
    return QStringLiteral("EXEC #%1:c=%2,e=%3,p=%4,cr=%5,cu=%6,mis=0,r=%7,dep=0,og=1,plh=0,tim=99")
        .arg(cursor)
        .arg(c)
        .arg(e)
        .arg(p)
        .arg(cr)
        .arg(cu)
        .arg(r);
}

// As the very first line of a file, a path ending in .trc lets the statistics reader accept blocks
// before it has met a time line.
const QString kUnixFirst = QStringLiteral("/u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_4711.trc\n");
const QString kBefore = QStringLiteral("*** 2026-12-16 09:00:00.123\n");
const QString kAfter = QStringLiteral("*** 2026-12-16 10:30:00.000\n");

QString Session(const QString& sid)
{
    // The tests expect just the part before the dot as the session id, so Session("42") is read
    // back as 42.
    return QStringLiteral("*** SESSION ID:(%1.77) 2026-12-16 10:30:00.000\n").arg(sid);
}

class TraceReaderTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so the directory starts empty and goes away
    // with the test.
    QTemporaryDir dir;

    // Opening with WriteOnly truncates, so a name used again replaces the earlier content. The
    // file is closed, and its content flushed, when the local QFile is destroyed on return, before
    // a reader opens the path. The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    QString write(const QString& name, const QString& content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
        return path;
    }

    static QStringList statements(const QString& path, bool normalise = false)
    {
        QStringList texts;
        ReadTraceStatements(path, kThreshold, normalise, texts);
        return texts;
    }
};

// Fills a list through ReadTraceCalls (the list cannot be copied).
#define READ_CALLS(list, content, summarise)                                                                 \
    TTraceList list;                                                                                         \
    ReadTraceCalls(write(QStringLiteral("t.trc"), content), kThreshold, summarise, list)

TEST_F(TraceReaderTest, UnixFirstLineAcceptsTheBlocksBeforeTheFirstTimeLine)
{
    const QString blockA = Block(1, QStringLiteral("select a from t"), {Exec(1, 1, 2, 0, 0, 0, 0)});
    const QString blockB = Block(2, QStringLiteral("select b from t"), {Exec(2, 1, 2, 0, 0, 0, 0)});
    // In the second case the 09:00 line ends the acceptance that the first line gave, and the
    // 10:30 line starts it again, leaving b alone. The path must fill the first line from its
    // start: words before it, an empty line above it or another extension lose block a.
    const struct
    {
        QString content;
        QStringList sql;
    } cases[] = {
        {kUnixFirst + blockA, {"select a from t"}},
        {kUnixFirst + kBefore + blockA + kAfter + blockB, {"select b from t"}},
        {QStringLiteral("Trace file /u01/orcl_ora_1.trc\n") + blockA + kAfter + blockB, {"select b from t"}},
        {QStringLiteral("\n") + kUnixFirst + blockA, {}},
        {QStringLiteral("/u01/orcl_ora_1.log\n") + blockA, {}},
        {blockA + kBefore + blockB, {}},
    };
    for (const auto& c : cases) {
        READ_CALLS(list, c.content, true);
        QStringList sql;
        for (int i = 0; i < list.Count(); ++i)
            sql << list.GetSQL(i);
        EXPECT_EQ(sql, c.sql) << c.content.toStdString();
    }
    // The text reader has no first-line rule.
    EXPECT_TRUE(statements(write(QStringLiteral("u.trc"), kUnixFirst + blockA)).isEmpty());
}

TEST_F(TraceReaderTest, TimeLinesSwitchAcceptingOffAndOnAgain)
{
    // The text reader sees every time line.
    const QString content = kAfter + Block(1, QStringLiteral("q1"), {}) + kBefore +
                            Block(2, QStringLiteral("q2"), {}) +
                            QStringLiteral("*** not a date at all here\n") +
                            Block(3, QStringLiteral("q3"), {}) + kAfter + Block(4, QStringLiteral("q4"), {});
    EXPECT_EQ(statements(write(QStringLiteral("s.trc"), content)), (QStringList{"q1", "q4"}));

    // The statistics reader sees those outside the blocks it reads.
    const QString calls = kUnixFirst + kBefore + Block(1, QStringLiteral("q1"), {Exec(1, 1, 1, 0, 0, 0, 0)}) +
                          QStringLiteral("*** 2026-13-45 99:00:00.000\n") +
                          Block(2, QStringLiteral("q2"), {Exec(2, 1, 1, 0, 0, 0, 0)}) + kAfter +
                          Block(3, QStringLiteral("q3"), {Exec(3, 1, 1, 0, 0, 0, 0)});
    READ_CALLS(list, calls, true);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetSQL(0), QStringLiteral("q3"));
}

TEST_F(TraceReaderTest, OnlyTheCallLinesOfTheStatementsOwnCursorAreSummed)
{
    // Cursor 12 begins with the same digit as cursor 1, so a comparison by prefix would add 1000
    // to the sums. The WAIT line adds nothing either.
    const QString content =
        kAfter + Session(QStringLiteral("42")) +
        Block(1, QStringLiteral("select *\nfrom emp"),
              {QStringLiteral("PARSE #1:c=10,e=11,p=1,cr=2,cu=3,mis=1,r=0,dep=0,og=1,plh=0,tim=5"),
               Exec(12, 1000, 1000, 1000, 1000, 1000, 1000), Exec(1, 20, 21, 4, 5, 6, 0),
               QStringLiteral("FETCH #12:c=1000,e=1000,p=1000,cr=1000,cu=1000,mis=0,r=1000,dep=0,og=1,tim=6"),
               QStringLiteral("FETCH #1:c=30,e=31,p=7,cr=8,cu=9,mis=0,r=14,dep=0,og=1,plh=0,tim=7"),
               QStringLiteral("WAIT #1: nam='SQL*Net message to client' ela= 2")}) +
        QStringLiteral("EXEC #1:c=5000,e=5000,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,tim=8\n");
    READ_CALLS(list, content, true);
    ASSERT_EQ(list.Count(), 1);
    // The lines of a statement are joined with CR LF, although the file separates them with LF.
    EXPECT_EQ(list.GetSQL(0), QStringLiteral("select *\r\nfrom emp"));
    EXPECT_EQ(list.GetSID(0), QStringLiteral("42"));
    // EXEC lines alone raise this count; the PARSE and FETCH lines add to the other sums but not
    // to it.
    EXPECT_EQ(list.GetExecCount(0), 1 + 1) << "the EXEC line after the block is the cursor's too";
    EXPECT_EQ(list.GetCPU(0), 10 + 20 + 30 + 5000);
    EXPECT_EQ(list.GetElapsed(0), 11 + 21 + 31 + 5000);
    EXPECT_EQ(list.GetDisk(0), 1 + 4 + 7);
    EXPECT_EQ(list.GetQuery(0), 2 + 5 + 8);
    EXPECT_EQ(list.GetCurrent(0), 3 + 6 + 9);
    EXPECT_EQ(list.GetRows(0), 14);
}

TEST_F(TraceReaderTest, CallLinesAfterAnotherStatementsBlockAreNotExamined)
{
    // The last line belongs to cursor 1 but stands after the block of cursor 2. Neither statement
    // takes it: q1 keeps a CPU of 1 instead of 51, and q2 keeps 2.
    const QString content =
        kAfter + Block(1, QStringLiteral("q1"), {Exec(1, 1, 1, 0, 0, 0, 0)}) +
        Block(2, QStringLiteral("q2"), {Exec(2, 2, 2, 0, 0, 0, 0), Exec(1, 50, 50, 0, 0, 0, 0)});
    READ_CALLS(list, content, true);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetCPU(0), 1);
    EXPECT_EQ(list.GetExecCount(0), 1);
    EXPECT_EQ(list.GetCPU(1), 2);
}

TEST_F(TraceReaderTest, SummariseJoinsTheBlocksOfOneText)
{
    // The two blocks of "q" hold one and two EXEC lines, so the joined entry has 3 executions and
    // 3 + 4 + 5 = 12 rows. Without summarising they stay two entries with 1 and 2 executions.
    const QString content =
        kAfter + Block(1, QStringLiteral("q"), {Exec(1, 1, 1, 0, 0, 0, 3)}) +
        Block(1, QStringLiteral("q"), {Exec(1, 2, 2, 0, 0, 0, 4), Exec(1, 2, 2, 0, 0, 0, 5)}) +
        Block(2, QStringLiteral("Q"), {Exec(2, 1, 1, 0, 0, 0, 0)});
    {
        READ_CALLS(list, content, true);
        ASSERT_EQ(list.Count(), 2) << "IndexOf is case-sensitive";
        EXPECT_EQ(list.GetExecCount(0), 3);
        EXPECT_EQ(list.GetRows(0), 12);
        EXPECT_EQ(list.GetSQL(1), QStringLiteral("Q"));
    }
    {
        READ_CALLS(list, content, false);
        ASSERT_EQ(list.Count(), 3);
        EXPECT_EQ(list.GetExecCount(0), 1);
        EXPECT_EQ(list.GetExecCount(1), 2);
    }
}

TEST_F(TraceReaderTest, SessionIdOfTheStatement)
{
    const QString block = Block(1, QStringLiteral("q"), {Exec(1, 1, 1, 0, 0, 0, 0)});
    // One session gives its id, differing ones give "*", and a statement without a known session
    // gives an empty id. A session line without the dot and serial number, such as (9), counts as
    // no session.
    const struct
    {
        QStringList files;
        QString sid;
    } cases[] = {
        {{kAfter + Session(QStringLiteral("7")) + block + block}, QStringLiteral("7")},
        {{kAfter + Session(QStringLiteral("7")) + block, kAfter + Session(QStringLiteral("8")) + block},
         QStringLiteral("*")},
        {{kAfter + Session(QStringLiteral("7")) + block, kAfter + Session(QStringLiteral("7")) + block},
         QStringLiteral("7")},
        {{kAfter + block}, QString()},
        {{kAfter + QStringLiteral("*** SESSION ID:(9)\n") + block}, QString()},
        // Each file starts without a session: the second file's statement ran in an unknown one.
        {{kAfter + Session(QStringLiteral("7")) + block, kAfter + block}, QStringLiteral("*")},
        // A session line among a block's call lines is not examined.
        {{kAfter + Session(QStringLiteral("7")) + block + Session(QStringLiteral("8")) + block},
         QStringLiteral("7")},
    };
    for (const auto& c : cases) {
        // One list takes all files of a case, so the summary and the merging of session ids reach
        // across files.
        TTraceList list;
        int n = 0;
        for (const QString& content : c.files)
            ReadTraceCalls(write(QStringLiteral("f%1.trc").arg(n++), content), kThreshold, true, list);
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.GetSID(0), c.sid) << c.files.join(QStringLiteral("||")).toStdString();
        // Every EXEC line written must be counted, also the one after the session line that is
        // passed over.
        EXPECT_EQ(list.GetExecCount(0), c.files.join(QString()).count(QStringLiteral("EXEC ")));
    }
}

TEST_F(TraceReaderTest, StatementWithoutEndRunsToTheEndOfTheFile)
{
    // END OF STMT is missing on purpose. The newline at the end of the file must not add an empty
    // line to the text.
    const QString content =
        kAfter + kSep + QStringLiteral("\nPARSING IN CURSOR #3 len=9 dep=0\nselect 1\nfrom dual\n");
    READ_CALLS(list, content, true);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetSQL(0), QStringLiteral("select 1\r\nfrom dual"));
    // Reads the t.trc that READ_CALLS has just written; both readers must join the lines to the
    // same text.
    EXPECT_EQ(statements(dir.filePath(QStringLiteral("t.trc"))), QStringList{list.GetSQL(0)});
}

TEST_F(TraceReaderTest, SeparatorWithoutCursorHeaderIsPassedOver)
{
    // The first separator takes the second as the line where a header should stand. Both are used
    // up, so the PARSING line has no separator before it and its statement is lost.
    const QString content =
        kAfter + kSep + QLatin1Char('\n') + kSep + QStringLiteral("\nPARSING IN CURSOR #1 x\n") +
        QStringLiteral("q\nEND OF STMT\n") + Exec(1, 1, 1, 0, 0, 0, 0) + QLatin1Char('\n');
    READ_CALLS(list, content, true);
    EXPECT_EQ(list.Count(), 0) << "the line after a separator is not examined again";
}

TEST_F(TraceReaderTest, TextReaderDedupesIgnoringCaseAndNormalises)
{
    const QString content = kAfter + Block(1, QStringLiteral("select 1 from dual"), {}) +
                            Block(2, QStringLiteral("SELECT 1 FROM DUAL"), {}) +
                            Block(3, QStringLiteral("select * from emp where empno = 7369"), {}) +
                            Block(4, QStringLiteral("select * from emp where empno = 7499"), {});
    const QString path = write(QStringLiteral("s.trc"), content);
    // Blocks 1 and 2 differ only in case, so the first spelling stays and three texts remain.
    // Normalising also makes the two empno queries equal, which leaves two.
    EXPECT_EQ(statements(path, false),
              (QStringList{"select 1 from dual", "select * from emp where empno = 7369",
                           "select * from emp where empno = 7499"}));
    EXPECT_EQ(statements(path, true),
              (QStringList{"select 0 from dual", "select * from emp where empno = 0"}));

    // Summarising compares the texts exactly and does not normalise, so the same file gives four
    // entries. A statement without call lines is listed too.
    READ_CALLS(list, content, true);
    EXPECT_EQ(list.Count(), 4);
}

TEST_F(TraceReaderTest, TimeLinesAmongCallLinesSwitchOnlyTheTextReader)
{
    // kBefore is trimmed because Block ends each call with a newline of its own. The statistics
    // reader passes over the line as one of q1's call lines and goes on to q2, while the text
    // reader stops accepting there.
    const QString content = kAfter +
                            Block(1, QStringLiteral("q1"), {Exec(1, 1, 1, 0, 0, 0, 0), kBefore.trimmed()}) +
                            Block(2, QStringLiteral("q2"), {Exec(2, 1, 1, 0, 0, 0, 0)});
    READ_CALLS(list, content, true);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(statements(dir.filePath(QStringLiteral("t.trc"))), QStringList{QStringLiteral("q1")});
}

TEST_F(TraceReaderTest, MissingFileGivesNothing)
{
    // A file that cannot be found is no error for either reader: nothing is thrown and nothing is
    // added.
    TTraceList list;
    ReadTraceCalls(dir.filePath(QStringLiteral("none.trc")), kThreshold, true, list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(statements(dir.filePath(QStringLiteral("none.trc"))).isEmpty());
}

TEST_F(TraceReaderTest, FilesChosenByTheirTime)
{
    const QString oldFile = write(QStringLiteral("old.trc"), QString());
    const QString newFile = write(QStringLiteral("new file.trc"), QString());
    write(QStringLiteral("other.txt"), QString());
    // setFileTime needs an open file, and ReadWrite opens it without truncating. The two times lie
    // one second before the threshold and exactly on it, which shows that the threshold itself is
    // included.
    QFile old(oldFile);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(kThreshold.addSecs(-1), QFileDevice::FileModificationTime));
    old.close();
    QFile fresh(newFile);
    ASSERT_TRUE(fresh.open(QIODevice::ReadWrite));
    ASSERT_TRUE(fresh.setFileTime(kThreshold, QFileDevice::FileModificationTime));
    fresh.close();
    // The result holds full paths, in the form that dir.filePath gives.
    EXPECT_EQ(TraceFilesSince(dir.path(), kThreshold), QStringList{newFile});
}

TEST_F(TraceReaderTest, EscapeBeforeAFileWarnsAndStopsQuietly)
{
    const QString path = write(QStringLiteral("t.trc"), kAfter + Block(1, QStringLiteral("q"), {}));
    QLineEdit form;
    (void)IsEscapePressed();
    // The window must be active and have the focus before the key is sent. The answers of
    // IsEscapePressed are thrown away before and after this, so that an earlier key press cannot
    // end the reading.
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.setFocus();
    (void)IsEscapePressed();
    // postEvent takes ownership of the event, so it must be on the heap and is not deleted here.
    // processEvents delivers it before the reader asks for the key.
    QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::processEvents();

    // Answers the warning with OK, so the test does not wait for a user, and records its text and
    // icon for the checks below.
    ScriptedPrompter prompter([](QDialog&) { return IDOK; });
    TTraceList list;
    // The reader gives up before it takes anything from the file, so the list stays empty although
    // the file holds an acceptable statement.
    EXPECT_THROW(ReadTraceCalls(path, kThreshold, true, list), EAbort);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("処理を中断します。")});
    ASSERT_EQ(prompter.icons().size(), 1u);
    EXPECT_EQ(prompter.icons()[0], TqzMessageDialog::Icon::Warning);
    // The key is answered once: the next file is read.
    EXPECT_EQ(statements(path), QStringList{QStringLiteral("q")});
}

TEST(ParseCallLine, FieldsAsWritten)
{
    using V = std::tuple<qint64, qint64, qint64, qint64, qint64, qint64, qint64, qint64, qint64, qint64>;
    // The values stand in the order c, e, p, cr, cu, mis, r, dep, og, tim. In these cases a field
    // at the end of the line without a comma after it gives 0, as e=8 does, except tim, which is
    // read there. Missing, empty and non-numeric fields give 0 as well, a negative value is kept,
    // and 99999999999 needs 64 bits. The r field must not be found inside cr.
    const struct
    {
        const char* line;
        V values;
    } cases[] = {
        {"EXEC #1:c=10,e=20,p=3,cr=4,cu=5,mis=1,r=6,dep=2,og=1,plh=0,tim=123456",
         {10, 20, 3, 4, 5, 1, 6, 2, 1, 123456}},
        {"FETCH #12:c=10,e=20,p=3,cr=4,cu=5,mis=0,r=6,dep=0,tim=9", {10, 20, 3, 4, 5, 0, 6, 0, 0, 9}},
        {"PARSE #1:c=x,e=20,p=,cr=4", {0, 20, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"EXEC #1:c=7,e=8", {7, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"EXEC #1", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"EXEC #1:c=-1,e=99999999999,r=2,tim=", {-1, 99999999999, 0, 0, 0, 0, 2, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const TTraceCallValues v = ParseCallLine(QString::fromLatin1(c.line));
        EXPECT_EQ(V(v.c, v.e, v.p, v.cr, v.cu, v.mis, v.r, v.dep, v.og, v.tim), c.values) << c.line;
    }
}

TEST(TraceCursorBlocks, HeadersCallsAndTextAsWritten)
{
    // A call head must start in the first column and have a number after the #. Otherwise the kind
    // is None and the cursor stays empty, as it does for CLOSE and for a cursor header.
    const struct
    {
        const char* line;
        TTraceCallKind kind;
        const char* cursor;
    } heads[] = {
        {"PARSE #140:c=1", TTraceCallKind::Parse, "140"},
        {"EXEC #7:c=0,e=1", TTraceCallKind::Exec, "7"},
        {"FETCH #12:c=1,r=1", TTraceCallKind::Fetch, "12"},
        {"EXEC #:c=1", TTraceCallKind::None, ""},
        {"CLOSE #7:c=0", TTraceCallKind::None, ""},
        {" EXEC #7:c=0", TTraceCallKind::None, ""},
        {"PARSING IN CURSOR #7 len=8", TTraceCallKind::None, ""},
    };
    for (const auto& h : heads) {
        const TTraceCallHead head = ReadCallHead(QString::fromLatin1(h.line));
        EXPECT_EQ(head.kind, h.kind) << h.line;
        EXPECT_EQ(head.cursor, QString::fromLatin1(h.cursor)) << h.line;
    }

    // Two blocks in one list: the first is closed by END OF STMT at index 3, the second has no end
    // line.
    const QStringList lines = {
        QStringLiteral("PARSING IN CURSOR #31 len=20 dep=1 uid=84 oct=3 tim=5 sqlid='ab c9'"),
        QStringLiteral("SELECT 'x'"),
        QStringLiteral("  FROM DUAL"),
        QStringLiteral("END OF STMT"),
        QStringLiteral("PARSING IN CURSOR #4 len=1"),
        QStringLiteral("cut here"),
    };
    EXPECT_TRUE(IsCursorHeader(lines[0]));
    EXPECT_FALSE(IsCursorHeader(lines[1]));
    const TTraceCursorBlock first = ReadCursorBlock(lines, 0);
    EXPECT_EQ(first.cursor, QStringLiteral("31"));
    EXPECT_EQ(first.text, QStringList({QStringLiteral("SELECT 'x'"), QStringLiteral("  FROM DUAL")}));
    // The end is the index just after the last text line: here that of END OF STMT, and for the
    // cut block below the size of the list, which is not a valid index.
    EXPECT_EQ(first.end, 3);
    EXPECT_EQ(first.Field(QStringLiteral("dep")), QStringLiteral("1"));
    EXPECT_EQ(first.Field(QStringLiteral("uid")), QStringLiteral("84"));
    // A quoted value is given without its quotes and keeps the blank inside.
    EXPECT_EQ(first.Field(QStringLiteral("sqlid")), QStringLiteral("ab c9"));
    // The name must match as a whole: id also ends uid and sqlid, and neither may answer for it.
    EXPECT_EQ(first.Field(QStringLiteral("id")), QString());
    // A block the file ends inside runs to the last line.
    const TTraceCursorBlock cut = ReadCursorBlock(lines, 4);
    EXPECT_EQ(cut.cursor, QStringLiteral("4"));
    EXPECT_EQ(cut.text, QStringList{QStringLiteral("cut here")});
    EXPECT_EQ(cut.end, lines.size());
}

TEST(IgnoreLiterals, NumbersAndStringsGoCommentsAndNamesStay)
{
    // Each run of digits becomes a single 0, so 123 gives 0 and 3.5 gives 0.0, while a minus sign
    // stays. 'It''s' is emptied as two adjacent strings, 'It' and 's', which leaves four quotes.
    // Comments, quoted names and a string that is never closed stay as they are.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"WHERE ID = 10 AND NAME = 'X1' AND T2.C = 3.5 -- 99",
         "WHERE ID = 0 AND NAME = '' AND T2.C = 0.0 -- 99"},
        {"select * from t where a = 123", "select * from t where a = 0"},
        {"select 'It''s' from dual", "select '''' from dual"},
        {"select /* 12 'x' */ 5 from dual", "select /* 12 'x' */ 0 from dual"},
        {"select 1 -- 2 '3'\nfrom t where b=45", "select 0 -- 2 '3'\nfrom t where b=0"},
        {"select \"COL 5\", \"it's\" from t1 where x=-7", "select \"COL 5\", \"it's\" from t1 where x=-0"},
        // Deliberately unlike a rule where only letters and digits protect a digit: names whose
        // digits follow "_", "$" or "#" keep them, so COL_2 stays COL_2 (not COL_0).
        {"select COL_2, A$1, B#3 from T9", "select COL_2, A$1, B#3 from T9"},
        {"x=(1,22,333)", "x=(0,0,0)"},
        {"a = 'open", "a = 'open"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // IgnoreLiterals changes its argument in place, so each case works on its own copy.
        QString sql = QString::fromUtf8(c.in);
        IgnoreLiterals(sql);
        EXPECT_EQ(sql, QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(TraceList, InsertDeleteIndexOfAndGrowth)
{
    TTraceList list;
    EXPECT_EQ(list.Capacity(), 0);
    // Capacity after each Add. A full list grows by 4 from 0, 4 and 8, and by 16 from 12, so the
    // thirteenth entry brings 28.
    const int expected[] = {4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 28};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(list.Add(QString::number(i)), i);
        EXPECT_EQ(list.Capacity(), expected[i]) << i;
    }
    list.SetCapacity(65);
    // Index 13 equals the count, so Insert appends here. Cutting the capacity to the count of 14
    // makes the next Add grow at once.
    list.Insert(13, QStringLiteral("x"));
    list.SetCapacity(list.Count());
    list.Add(QStringLiteral("y"));
    EXPECT_EQ(list.Capacity(), 14 + 16);
    list.SetCapacity(65);
    while (list.Count() < 65)
        list.Add(QStringLiteral("z"));
    list.Add(QStringLiteral("w"));
    EXPECT_EQ(list.Capacity(), 65 + 16);

    // Moves "1" to index 2. After the entry at 0 is deleted, "ins" stands first and must still
    // have its own execution count.
    list.Insert(1, QStringLiteral("ins"));
    list.SetExecCount(1, 5);
    EXPECT_EQ(list.IndexOf(QStringLiteral("ins")), 1);
    EXPECT_EQ(list.GetSQL(2), QStringLiteral("1"));
    EXPECT_EQ(list.GetSID(1), QString());
    list.Delete(0);
    EXPECT_EQ(list.GetSQL(0), QStringLiteral("ins"));
    EXPECT_EQ(list.GetExecCount(0), 5);
    EXPECT_EQ(list.IndexOf(QStringLiteral("INS")), -1);
    // IndexOf gives the first of the equal texts. Fifteen entries stood before the first "z", and
    // one insert and one delete leave that number unchanged.
    EXPECT_EQ(list.IndexOf(QStringLiteral("z")), 15);

    // The exception is caught by hand because its message is compared too; it names the offending
    // index, here the count, one past the last entry.
    try {
        list.GetSQL(list.Count());
        FAIL() << "no error";
    } catch (const ETraceListIndexError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("リストのインデックスが範囲を超えています (%1)").arg(list.Count()));
    }
    EXPECT_THROW(list.Delete(-1), ETraceListIndexError);
    EXPECT_THROW(list.SetRows(-1, 1), ETraceListIndexError);
    // A capacity below the count is refused with the same error and does not cut off entries.
    EXPECT_THROW(list.SetCapacity(list.Count() - 1), ETraceListIndexError);
    // Clear gives the capacity back as well, so the list is as it was when new.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_THROW(list.GetCPU(0), ETraceListIndexError);
}

} // namespace
