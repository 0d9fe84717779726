// The dump of the export stand-ins read back: a whole dump into another schema, and dumps that
// are cut, short or damaged, each reported and never taken in part.

#include "sampletestenv.h"

#include "platform/db/standins/standindump.h"
#include "platform/db/standins/standinparams.h"
#include "support/hostilenames.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

using namespace dbtest;

namespace {

// Exports the SCOTT schema to a dump in memory, restores it whole or damaged into the schema COPY,
// and compares rows, log text and error counts. SetUp() builds the tables and the dump before each
// test; restore() takes any bytes, so a case can edit the dump's lines, join them again and pass
// them in. Each restore needs a COPY without tables from an earlier one. This note holds a tab, a
// line break and a backslash, which a dump of tab-separated lines has to escape.
const QString kNote = QStringLiteral("tab\there\nline \\ end");

class DumpReader : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        database->createUser(QStringLiteral("COPY"), QStringLiteral("copy"));
        for (const HostileName& h : kHostileNames) {
            // Only tables have rows to insert, export and compare.
            if (h.ObjectKind != HostileName::Table)
                continue;
            exec(HostileCreateStatement(h, QStringLiteral("SCOTT")));
            exec(QStringLiteral("INSERT INTO SCOTT.%1 VALUES (1, 'one')").arg(h.quoted()));
            exec(QStringLiteral("INSERT INTO SCOTT.%1 VALUES (2, '%2')").arg(h.quoted(), kNote));
        }
        // The export reads through `admin`, a second connection, which under Oracle's rules sees
        // committed rows only.
        exec(QStringLiteral("COMMIT"));
        admin = connect(QStringLiteral("ADMIN"));
        TDumpExportOptions options;
        options.Owners = {QStringLiteral("SCOTT")};
        QBuffer out(&dump);
        out.open(QIODevice::WriteOnly);
        TDumpCounts counts;
        TStandInLog log(err);
        // The buffer writes straight into `dump`. A failed or partial export stops here, as the
        // tests would otherwise judge the restore by a bad dump.
        ASSERT_TRUE(WriteDump(*admin, options, out, log, QStringLiteral("EXP"), counts));
        ASSERT_EQ(counts.Errors, 0);
    }

    // Restores the dump into COPY; the log's lines.
    QString restore(const QByteArray& bytes, bool& done, TDumpCounts& counts)
    {
        QTemporaryDir dir;
        const QString logPath = dir.filePath(QStringLiteral("imp.log"));
        {
            // The inner block destroys the log before its file is read back, so no text is still
            // held in it.
            TStandInLog log(err);
            log.Open(logPath);
            TDumpImportOptions options;
            options.Remap.insert(QStringLiteral("SCOTT"), QStringLiteral("COPY"));
            // QBuffer needs a QByteArray it may change, and `bytes` is const.
            QByteArray copy = bytes;
            QBuffer in(&copy);
            in.open(QIODevice::ReadOnly);
            done = RestoreDump(*admin, in, options, log, QStringLiteral("IMP"), counts);
        }
        QFile file(logPath);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    // The dump's lines, and the index of the line that begins with `start`.
    QList<QByteArray> lines() const { return dump.split('\n'); }
    static qsizetype indexOf(const QList<QByteArray>& lines, const QByteArray& start, qsizetype from = 0)
    {
        // Passing one search's result as `from` keeps the next search inside the same table, so
        // the first search must have found its line.
        for (qsizetype i = from; i < lines.size(); ++i)
            if (lines[i].startsWith(start))
                return i;
        return -1;
    }

    QStringList copyRows(const QString& quoted)
    {
        return rows(*admin, QStringLiteral("SELECT ID, NOTE FROM COPY.%1 ORDER BY ID").arg(quoted));
    }

    // Declared before `err`, which writes into it: members are destroyed in reverse order, so the
    // stream goes before its string.
    QString errText;
    QTextStream err{&errText};
    std::unique_ptr<TqzConnection> admin;
    QByteArray dump;
};

} // namespace

TEST_F(DumpReader, RestoresEveryHostileNameWithItsEscapedTexts)
{
    bool done = false;
    TDumpCounts counts;
    const QString log = restore(dump, done, counts);
    EXPECT_TRUE(done) << log.toStdString();
    EXPECT_EQ(counts.Errors, 0) << log.toStdString();
    for (const HostileName& h : kHostileNames)
        if (h.ObjectKind == HostileName::Table)
            EXPECT_EQ(copyRows(h.quoted()), QStringList({"1|one", "2|" + kNote})) << h.Name;
}

TEST_F(DumpReader, DamagedDumpsAreReportedAndTheirTableKeepsNoPart)
{
    // The table whose rows each case damages.
    const QString damaged = QStringLiteral("\"a b\"");
    const QByteArray table = "TABLE " + damaged.toUtf8();
    struct Case
    {
        const char* what;
        // Takes the lines by value, so a case edits its own copy and `dump` stays whole for the
        // next.
        std::function<QByteArray(QList<QByteArray>)> change;
        bool done;
        const char* logged;
        QStringList rows; // of the damaged table, after the restore
    };
    // `n` counts from 0 while the log counts rows from 1: rowLine(l, 1) is "row 2". Adding n works
    // because a table's rows stand on consecutive lines, the note's line break being escaped.
    const auto rowLine = [&](const QList<QByteArray>& l, int n) {
        return indexOf(l, "ROW\t", indexOf(l, table)) + n;
    };
    const std::vector<Case> cases = {
        {"cut inside the table's second row",
         [&](QList<QByteArray> l) {
             const qsizetype at = rowLine(l, 1);
             // Takes off the note's "end". The row still has both fields, so only the missing line
             // end and what should follow show the cut.
             l[at].chop(3);
             return l.mid(0, at + 1).join('\n');
         },
         false,
         "IMP-00009: abnormal end of export file",
         {}},
        {"cut after a whole line, before EXIT",
         [&](QList<QByteArray> l) { return l.mid(0, rowLine(l, 1) + 1).join('\n') + '\n'; },
         false,
         "the export file ends within its rows",
         {}},
        {"a ROW line short of a field",
         [&](QList<QByteArray> l) {
             const qsizetype at = rowLine(l, 1);
             // The note's own tab is escaped, so the last raw tab is the one before NOTE; what
             // stays is "ROW", a tab and 2, one field for two columns. Only this row is lost, and
             // it still counts towards the end mark.
             l[at] = l[at].left(l[at].lastIndexOf('\t'));
             return l.join('\n');
         },
         true,
         "row 2 of table \"a b\" has 1 fields for 2 columns; the row is not imported",
         {"1|one"}},
        {"a ROW line with a field too many",
         [&](QList<QByteArray> l) {
             l[rowLine(l, 0)] += "\t9";
             return l.join('\n');
         },
         true,
         "row 1 of table \"a b\" has 3 fields for 2 columns",
         {"2|" + kNote}},
        {"an end mark that counts other rows",
         [&](QList<QByteArray> l) {
             // The table has two rows. A wrong count costs the table all of them, unlike a single
             // bad row, yet the restore itself finishes.
             l[indexOf(l, "ENDTABLE", indexOf(l, table))] = "ENDTABLE 3";
             return l.join('\n');
         },
         true,
         "table \"a b\": the export file holds 2 rows where its end says 3",
         {}},
        {"a ROW line outside a table",
         [&](QList<QByteArray> l) {
             l.insert(indexOf(l, "ENDTABLE", indexOf(l, table)) + 1, "ROW\t7\tx");
             return l.join('\n');
         },
         true,
         "a row outside a table's rows",
         {"1|one", "2|" + kNote}},
        {"no header",
         [&](QList<QByteArray> l) { return l.mid(1).join('\n'); },
         false,
         "IMP-00010: not a valid export file, header failed verification",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(*admin, QStringLiteral("DROP USER COPY CASCADE"));
        database->createUser(QStringLiteral("COPY"), QStringLiteral("copy"));
        // Starts as the opposite of what is expected, so the check passes only if the restore sets
        // it.
        bool done = !c.done;
        TDumpCounts counts;
        const QString log = restore(c.change(lines()), done, counts);
        EXPECT_EQ(done, c.done) << log.toStdString();
        EXPECT_GE(counts.Errors, 1);
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << log.toStdString();
        // A restore that gave up may or may not have created the table. Either is accepted, but a
        // table that can be queried must be empty.
        if (c.done || !c.rows.isEmpty())
            EXPECT_EQ(copyRows(damaged), c.rows) << log.toStdString();
        else if (error(*admin, QStringLiteral("SELECT 1 FROM COPY.") + damaged).isEmpty())
            EXPECT_EQ(copyRows(damaged), QStringList()) << log.toStdString();
    }
}
