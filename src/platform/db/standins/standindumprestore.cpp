#include "platform/db/standins/standindump.h"

#include "platform/db/standins/standindictionary.h"
#include "platform/db/standins/standindumpvalues.h"
#include "platform/db/standins/standinparams.h"

#include "platform/db/qzconnection.h"
#include "platform/db/qzdbdriver.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qznlslang.h"
#include "platform/db/sample/ddl/sampleownerddl.h"
#include "platform/db/sample/sampledriver.h"
#include "sqltext/lexer/sqllexer.h"
#include "sqltext/lexer/sqlsecrets.h"

#include <QDateTime>
#include <QIODevice>
#include <QSet>
#include <QVarLengthArray>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace dumpformat;

// The first line: "EXPORT:" after the number of a UTF-8 character set (or, from an earlier
// stand-in, without one).
bool IsUtf8DumpHeader(const QByteArray& line)
{
    if (line.startsWith("EXPORT:"))
        return true;
    if (line.size() < 3 || line.mid(3, 7) != "EXPORT:")
        return false;
    const int id = (static_cast<uchar>(line[1]) << 8) | static_cast<uchar>(line[2]);
    const QString name = OracleCharsetName(id);
    return !name.isEmpty() && CodecOfOracleCharset(name) == "UTF-8";
}

// The lines of a dump, read from the device in large blocks; a line may be of any length.
class DumpLineReader
{
public:
    explicit DumpLineReader(QIODevice& in)
        : m_in(in)
    {
    }

    // The next line without its '\n'; false at the end. The line lives until the next call.
    // `complete`: the line ends with a '\n' (the last line of a cut file does not).
    bool Next(QByteArrayView& line, bool& complete)
    {
        complete = true;
        while (true) {
            const char* const begin = m_buffer.constData() + m_pos;
            const qsizetype left = m_buffer.size() - m_pos;
            if (const void* newline =
                    left > 0 ? std::memchr(begin, '\n', static_cast<size_t>(left)) : nullptr) {
                const qsizetype length = static_cast<const char*>(newline) - begin;
                line = QByteArrayView(begin, length);
                m_pos += length + 1;
                return true;
            }
            if (m_atEnd) {
                if (left == 0)
                    return false;
                line = QByteArrayView(begin, left);
                m_pos = m_buffer.size();
                complete = false;
                return true;
            }
            Fill();
        }
    }

private:
    static constexpr qsizetype kBlock = 1 << 20;

    // Keeps the unfinished line at the front and reads a block after it.
    void Fill()
    {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
        const qsizetype kept = m_buffer.size();
        m_buffer.resize(kept + kBlock);
        const qint64 got = m_in.read(m_buffer.data() + kept, kBlock);
        m_buffer.resize(kept + (got > 0 ? got : 0));
        m_atEnd = got <= 0;
    }

    QIODevice& m_in;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atEnd = false;
};

// The words of a statement, blanks and comments left out, read from the front.
class DdlWords
{
public:
    explicit DdlWords(const QString& sql)
        : m_sql(sql)
    {
        for (const SqlToken& t : LexSql(sql)) {
            m_whole = m_whole && !t.unterminated;
            if (!t.isTrivia())
                m_tokens << t;
        }
    }

    // No ";" outside literals and nothing left open: one statement.
    bool Single() const
    {
        return m_whole && std::none_of(m_tokens.begin(), m_tokens.end(), [&](const SqlToken& t) {
                   return t.kind == SqlTokenKind::Operator && Text(t) == QLatin1String(";");
               });
    }
    bool Whole() const { return m_whole; }
    bool End() const { return m_at == m_tokens.size(); }

    bool Word(const char* word)
    {
        if (End() || m_tokens[m_at].kind != SqlTokenKind::Identifier ||
            Text(m_tokens[m_at]).compare(QLatin1String(word), Qt::CaseInsensitive) != 0)
            return false;
        ++m_at;
        return true;
    }
    bool Op(const char* op)
    {
        if (!IsOp(op))
            return false;
        ++m_at;
        return true;
    }
    bool IsOp(const char* op) const
    {
        return !End() && m_tokens[m_at].kind == SqlTokenKind::Operator &&
               Text(m_tokens[m_at]) == QLatin1String(op);
    }
    // A name, as the dictionary holds it.
    bool Part(QString& name)
    {
        if (End())
            return false;
        const SqlToken& t = m_tokens[m_at];
        if (t.kind == SqlTokenKind::QuotedIdentifier)
            name = SqlQuotedValue(Text(t));
        else if (t.kind == SqlTokenKind::Identifier)
            name = Text(t).toString().toUpper();
        else
            return false;
        ++m_at;
        return true;
    }
    // A name of one part: the object is the current schema's.
    bool Name(QString& name) { return Part(name) && !IsOp("."); }
    // Where the words are, and where the text of the word at `at` lies.
    qsizetype At() const { return m_at; }
    std::pair<qsizetype, qsizetype> Span(qsizetype at) const
    {
        return {m_tokens[at].start, m_tokens[at].length};
    }
    bool Number()
    {
        if (End() || m_tokens[m_at].kind != SqlTokenKind::Number)
            return false;
        ++m_at;
        return true;
    }
    bool String()
    {
        if (End() || m_tokens[m_at].kind != SqlTokenKind::String)
            return false;
        ++m_at;
        return true;
    }
    // "(" through its ")".
    bool Parens()
    {
        if (!IsOp("("))
            return false;
        int depth = 0;
        for (; m_at < m_tokens.size(); ++m_at) {
            if (IsOp("("))
                ++depth;
            else if (IsOp(")") && --depth == 0) {
                ++m_at;
                return true;
            }
        }
        return false;
    }
    // On to the word `word` outside parentheses, past it.
    bool SkipTo(const char* word)
    {
        int depth = 0;
        for (; m_at < m_tokens.size(); ++m_at) {
            if (IsOp("("))
                ++depth;
            else if (IsOp(")"))
                --depth;
            else if (depth == 0 && Word(word))
                return true;
        }
        return false;
    }

private:
    QStringView Text(const SqlToken& t) const { return QStringView(m_sql).sliced(t.start, t.length); }

    const QString& m_sql;
    QList<SqlToken> m_tokens;
    qsizetype m_at = 0;
    bool m_whole = true;
};

class Restorer
{
public:
    Restorer(TqzConnection& connection, const TDumpImportOptions& options, TStandInLog& log,
             const QString& prefix, TDumpCounts& counts)
        : m_c(connection)
        , m_o(options)
        , m_log(log)
        , m_prefix(prefix)
        , m_counts(counts)
    {
    }

    bool Run(QIODevice& in)
    {
        DumpLineReader reader(in);
        QByteArrayView line;
        bool complete = true;
        bool header = false;
        // The line of an EXIT not yet known to be the dump's last: only that one ends it.
        qint64 exitLine = 0;
        while (reader.Next(line, complete)) {
            if (++m_line == 1) {
                header = IsUtf8DumpHeader(line.toByteArray());
                if (!header)
                    break;
                continue;
            }
            if (exitLine > 0)
                ExitBeforeEnd(std::exchange(exitLine, 0), line);
            if (line == QByteArrayView("EXIT")) {
                exitLine = m_line;
                continue;
            }
            if (!complete)
                break; // the file is cut inside this line: nothing of it is taken
            Take(line);
        }
        const bool ended = exitLine > 0;
        if (!header) { // an empty file has no header either
            ++m_counts.Errors;
            if (m_o.DataPump) {
                m_log.Line(QStringLiteral("ORA-39000: bad dump file"));
                m_log.Line(QStringLiteral("ORA-31619: invalid dump file"));
            } else
                m_log.Line(QStringLiteral("%1-00010: not a valid export file, header failed verification")
                               .arg(m_prefix));
            return false;
        }
        if (!ended) {
            EndedEarly();
            // The triggers read are made all the same, as they were before the rows were.
            CreateTriggers();
            return false;
        }
        if (m_inRows)
            RowsWithoutEnd();
        FinishTable();
        CreateTriggers();
        if (!m_o.SqlFile)
            m_c.commit();
        return true;
    }

private:
    void Take(QByteArrayView row)
    {
        if (row.startsWith("ROW\t") || row == QByteArrayView("ROW")) {
            if (!m_inRows) {
                Damaged(QStringLiteral("line %1: a row outside a table's rows").arg(m_line));
                return;
            }
            ++m_rowLines;
            if (m_rowsWanted)
                AddRow(row.size() > 3 ? row.sliced(4) : QByteArrayView(""));
            return;
        }
        if (!row.isValidUtf8()) {
            Damaged(QStringLiteral("line %1 holds bytes that are not AL32UTF8").arg(m_line));
            return;
        }
        const QByteArray line = row.toByteArray();
        // Between a table's COLUMNS and its ENDTABLE the export writes only its rows.
        if (m_inRows && !line.startsWith("ENDTABLE") && !line.startsWith("COLUMNS")) {
            Damaged(QStringLiteral("line %1 within the rows of table %2: %3")
                        .arg(m_line)
                        .arg(StandInQuoted(m_table), QString::fromUtf8(line.left(200))));
            return;
        }
        if (line.startsWith("CONNECT ")) {
            FinishTable();
            m_owner = QString::fromUtf8(line.mid(8)).trimmed();
            m_target = m_o.Remap.value(m_owner, m_owner);
            m_ownerWanted = m_o.FromUsers.isEmpty() || m_o.FromUsers.contains(m_owner);
            if (m_ownerWanted && !m_o.SqlFile) {
                try {
                    Execute(QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = ") + StandInQuoted(m_target));
                } catch (const EDatabaseError& e) {
                    Error(e.message());
                    m_ownerWanted = false;
                }
            }
            if (m_ownerWanted && !m_o.DataPump)
                m_log.Line(QStringLiteral(". importing %1's objects into %2").arg(m_owner, m_target));
            return;
        }
        if (line.startsWith("TABLE ")) {
            FinishTable();
            QByteArray name = line.mid(6);
            if (name.startsWith('"'))
                name.remove(0, 1);
            if (name.endsWith('"'))
                name.chop(1);
            m_table = QString::fromUtf8(name);
            m_objects[m_owner].insert(m_table);
            m_inTable = m_ownerWanted && (m_o.Tables.isEmpty() || m_o.Tables.contains(m_table));
            m_tableCreated = false;
            m_tableRefused = false;
            return;
        }
        if (line.startsWith("DDL ")) {
            const qsizetype tab = line.indexOf('\t');
            if (tab < 0) {
                Damaged(QStringLiteral("line %1: a DDL line without its statement").arg(m_line));
                return;
            }
            const QString kind = QString::fromLatin1(line.mid(4, tab - 4));
            const QString sql = Unescaped(QByteArrayView(line).sliced(tab + 1));
            Ddl(kind, sql);
            return;
        }
        if (line.startsWith("COLUMNS")) {
            if (m_inRows) {
                Damaged(QStringLiteral("line %1: a second list of columns for table %2")
                            .arg(m_line)
                            .arg(StandInQuoted(m_table)));
                DiscardRows();
                m_rowsWanted = false;
                return;
            }
            m_inRows = true;
            m_rowLines = 0;
            m_rowsRefused = 0;
            m_rowsExpected = m_inTable && m_rowsWanted && !m_o.SqlFile;
            if (m_inTable)
                PrepareInsert(line);
            return;
        }
        if (line.startsWith("ENDTABLE")) {
            if (!m_inRows) {
                Damaged(QStringLiteral("line %1: the end of table %2's rows without their columns")
                            .arg(m_line)
                            .arg(StandInQuoted(m_table)));
                return;
            }
            bool ok = false;
            const qint64 said = line.mid(8).trimmed().toLongLong(&ok);
            const bool counted = ok && said == m_rowLines;
            if (!counted) {
                Damaged(QStringLiteral("table %1: the export file holds %2 rows where its end says %3")
                            .arg(StandInQuoted(m_table))
                            .arg(m_rowLines)
                            .arg(QString::fromUtf8(line.mid(8).trimmed())));
                DiscardRows();
            }
            if (m_tableRefused && m_inTable && m_rowLines > 0)
                RowsLeftOut();
            FinishRows();
            if (counted && m_rowsExpected)
                CheckRowsTaken(said);
            m_inRows = false;
            return;
        }
        if (m_line <= 3 && (line.startsWith('D') || line.startsWith('R')))
            return; // the exporting user and what was chosen
        Damaged(QStringLiteral("line %1: %2").arg(m_line).arg(QString::fromUtf8(line.left(200))));
    }

    // The triggers, once every row is in, each in the schema it goes into.
    void CreateTriggers()
    {
        for (const DeferredDdl& d : std::exchange(m_triggers, {})) {
            try {
                Execute(QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = ") + StandInQuoted(d.target));
            } catch (const EDatabaseError& e) {
                Failed(d.sql, e);
                continue;
            }
            m_tableExisted = false;
            Run(d.kind, d.sql);
        }
    }

    // A line of a table whose own line was refused: not taken, and named.
    void LeftOut(const QString& what)
    {
        m_log.Line(QStringLiteral("  line %1 left out, as table %2 was not created: %3")
                       .arg(m_line)
                       .arg(StandInQuoted(m_table), what));
    }
    void RowsLeftOut()
    {
        m_log.Line(QStringLiteral("  the %1 rows of table %2 before line %3 left out, as the table was not "
                                  "created")
                       .arg(m_rowLines)
                       .arg(StandInQuoted(m_table))
                       .arg(m_line));
    }

    // Every row the table's end counts is imported, or refused and said: rows that went
    // nowhere are a warning, with the table and the counts.
    void CheckRowsTaken(qint64 said)
    {
        if (m_rows + m_rejected + m_rowsRefused == said)
            return;
        ++m_counts.Warnings;
        m_log.Line(QStringLiteral("Warning: table %1.%2: %3 rows imported where the export file holds %4")
                       .arg(StandInQuoted(m_target), StandInQuoted(m_table))
                       .arg(m_rows)
                       .arg(said));
    }

    // A cut file: what was read of the table being loaded is not kept.
    void EndedEarly()
    {
        const bool loading = m_insert != nullptr;
        const QString table = StandInQuoted(m_target) + QLatin1Char('.') + StandInQuoted(m_table);
        const qint64 read = m_rows + m_pending;
        DiscardRows();
        ++m_counts.Errors;
        if (m_o.DataPump) {
            if (loading)
                m_log.Line(
                    QStringLiteral("ORA-31693: Table data object %1 failed to load/unload and is being "
                                   "skipped due to error:")
                        .arg(table));
            m_log.Line(QStringLiteral("ORA-39059: dump file set is incomplete"));
        } else
            m_log.Line(QStringLiteral("%1-00009: abnormal end of export file").arg(m_prefix));
        if (loading)
            m_log.Line(
                QStringLiteral(". . table %1: the export file ends within its rows; the %2 rows read of it "
                               "were rolled back")
                    .arg(table)
                    .arg(read));
    }

    // The table's rows read so far are rolled back; the rows after them are not inserted.
    void DiscardRows()
    {
        if (!m_insert)
            return;
        m_insert.reset();
        for (qzdb::BindVariable& b : m_binds)
            b.values.clear();
        m_pending = 0;
        m_rows = 0;
        m_c.rollback();
    }

    // An EXIT that more lines follow is no end: damage, and the lines after it are read on.
    void ExitBeforeEnd(qint64 exitLine, QByteArrayView next)
    {
        if (m_inRows)
            Damaged(QStringLiteral("line %1: EXIT within the rows of table %2, after %3 of them")
                        .arg(exitLine)
                        .arg(StandInQuoted(m_table))
                        .arg(m_rowLines));
        else
            Damaged(QStringLiteral("line %1: EXIT before the end of the export file; line %2: %3")
                        .arg(exitLine)
                        .arg(m_line)
                        .arg(QString::fromUtf8(next.first(qMin<qsizetype>(next.size(), 200)))));
    }

    // A table whose rows never came to their end (ENDTABLE): none of them is kept, and the
    // rows read are counted.
    void RowsWithoutEnd()
    {
        ++m_counts.Warnings;
        m_log.Line(QStringLiteral("Warning: table %1.%2: the export file ends without the end of its rows; "
                                  "the %3 rows read of it were not imported")
                       .arg(StandInQuoted(m_target), StandInQuoted(m_table))
                       .arg(m_rowLines));
        DiscardRows();
        m_inRows = false;
    }

    // A line or row the export does not write: reported, never taken.
    void Damaged(const QString& what)
    {
        ++m_counts.Errors;
        m_log.Line(
            m_o.DataPump
                ? QStringLiteral("ORA-39000: bad dump file")
                : QStringLiteral("%1-00008: unrecognized statement in the export file:").arg(m_prefix));
        m_log.Line(QStringLiteral("  ") + what);
    }

    // A unit's name: NAME, or OWNER.NAME with the exported schema's own name, as the source
    // editor declares a unit; that owner is noted, to be mapped as the objects are.
    bool UnitName(DdlWords& w, QString& name)
    {
        const qsizetype schema = w.At();
        if (!w.Part(name))
            return false;
        if (!w.Op("."))
            return true;
        if (name != m_owner || !w.Name(name))
            return false;
        if (m_owner != m_target)
            m_schemaParts << w.Span(schema);
        return true;
    }

    // The statement with the owner's name in it made the target schema's.
    QString Mapped(const QString& sql) const
    {
        QString mapped = sql;
        for (qsizetype i = m_schemaParts.size() - 1; i >= 0; --i)
            mapped.replace(m_schemaParts[i].first, m_schemaParts[i].second, StandInQuoted(m_target));
        return mapped;
    }

    // Whether the statement is one the export writes for its kind, for an object of the
    // schema it goes into; the name of an object it creates is added to the owner's.
    bool AsExported(const QString& kind, const QString& sql)
    {
        m_schemaParts.clear();
        m_trigger = false;
        DdlWords w(sql);
        QSet<QString>& objects = m_objects[m_owner];
        QString name;
        QString other;
        const auto ours = [&](const QString& n) { return objects.contains(n); };
        const auto created = [&] {
            objects.insert(name);
            return true;
        };
        if (kind == QLatin1String("SOURCE") || kind == QLatin1String("TYPE")) {
            if (!w.Whole() || !w.Word("CREATE") || !w.Word("OR") || !w.Word("REPLACE"))
                return false;
            if (!w.Word("EDITIONABLE"))
                w.Word("NONEDITIONABLE");
            if (kind == QLatin1String("TYPE") || w.Word("TYPE")) {
                if (kind == QLatin1String("TYPE") && !w.Word("TYPE"))
                    return false;
                const bool body = w.Word("BODY");
                return UnitName(w, name) && (body ? ours(name) : created());
            }
            if (w.Word("PACKAGE")) {
                const bool body = w.Word("BODY");
                return UnitName(w, name) && (body ? ours(name) : created());
            }
            if (w.Word("PROCEDURE") || w.Word("FUNCTION"))
                return UnitName(w, name) && created();
            if (!w.Word("TRIGGER") || !UnitName(w, name) || !w.SkipTo("ON"))
                return false;
            m_trigger = true;
            // On a table of the schema, or on the schema; never on the database or another schema.
            if (w.Word("SCHEMA"))
                return created();
            if (w.Word("DATABASE"))
                return false;
            const qsizetype schema = w.At();
            if (!w.Part(other))
                return false;
            if (w.Op(".")) {
                if (other == m_owner && m_owner != m_target)
                    m_schemaParts << w.Span(schema);
                else if (other != m_target)
                    return false;
                if (!w.Part(other))
                    return false;
            }
            return created();
        }
        if (kind == QLatin1String("JAVA_SOURCE"))
            // What follows AS is Java, not SQL.
            return w.Word("CREATE") && w.Word("OR") && w.Word("REPLACE") && w.Word("AND") &&
                   w.Word("COMPILE") && w.Word("JAVA") && w.Word("SOURCE") && w.Word("NAMED") &&
                   w.Name(name) && w.Word("AS") && created();
        if (!w.Single())
            return false;
        const auto tablespace = [&] { return !w.Word("TABLESPACE") || w.Name(other); };
        if (kind == QLatin1String("TABLESPACE")) {
            if (!w.Word("CREATE"))
                return false;
            w.Word("BIGFILE");
            if (!w.Word("TABLESPACE") || !w.Name(name) || !w.Word("DATAFILE"))
                return false;
            do {
                if (!w.String() || !w.Word("SIZE") || !w.Number())
                    return false;
                if (w.Word("AUTOEXTEND") && (!w.Word("ON") || !w.Word("MAXSIZE") || !w.Number()))
                    return false;
            } while (w.Op(","));
            return w.End();
        }
        if (kind == QLatin1String("CLUSTER")) {
            if (!w.Word("CREATE"))
                return false;
            if (w.Word("INDEX"))
                return w.Name(name) && w.Word("ON") && w.Word("CLUSTER") && w.Name(other) && ours(other) &&
                       tablespace() && w.End() && created();
            if (!w.Word("CLUSTER") || !w.Name(name) || !w.Parens() || (w.Word("SIZE") && !w.Number()))
                return false;
            if (w.Word("HASHKEYS")) {
                if (!w.Number())
                    return false;
                // HASH IS a key column or a function of the key columns.
                if (w.Word("HASH") && (!w.Word("IS") || !w.Part(other) || (w.IsOp("(") && !w.Parens())))
                    return false;
            }
            return tablespace() && w.End() && created();
        }
        if (kind == QLatin1String("DATABASE_LINK")) {
            // A public link stands before the owners, a private one among its owner's objects.
            if (!w.Word("CREATE") || w.Word("PUBLIC") != m_owner.isEmpty() || !w.Word("DATABASE") ||
                !w.Word("LINK") || !w.Name(name))
                return false;
            if (w.Word("CONNECT") && (!w.Word("TO") || (!w.Word("CURRENT_USER") &&
                                                        (!w.Name(other) || !w.Word("IDENTIFIED") ||
                                                         !w.Word("BY") || !w.Word("VALUES") || !w.String()))))
                return false;
            return (!w.Word("USING") || w.String()) && w.End();
        }
        if (kind == QLatin1String("LIBRARY"))
            return w.Word("CREATE") && w.Word("OR") && w.Word("REPLACE") && w.Word("LIBRARY") &&
                   w.Name(name) && w.Word("AS") && w.String() && w.End() && created();
        if (kind == QLatin1String("SYNONYM")) {
            if (!w.Word("CREATE") || !w.Word("SYNONYM") || !w.Name(name) || !w.Word("FOR") ||
                !w.Part(other) || (w.Op(".") && !w.Part(other)))
                return false;
            if (w.Op("@"))
                do {
                    if (!w.Part(other))
                        return false;
                } while (w.Op("."));
            return w.End() && created();
        }
        if (kind == QLatin1String("MATERIALIZED_VIEW")) {
            if (!w.Word("CREATE") || !w.Word("MATERIALIZED") || !w.Word("VIEW") || !w.Name(name))
                return false;
            static const char* const clauses[] = {"BUILD", "IMMEDIATE", "REFRESH", "FAST",   "COMPLETE",
                                                  "FORCE", "ON",        "DEMAND",  "COMMIT", "NEVER",
                                                  "FOR",   "UPDATE",    "ENABLE",  "QUERY",  "REWRITE"};
            while (!w.Word("AS")) {
                if (w.Word("TABLESPACE")) {
                    if (!w.Name(other))
                        return false;
                } else if (std::none_of(std::begin(clauses), std::end(clauses),
                                        [&](const char* word) { return w.Word(word); }))
                    return false;
            }
            return created();
        }
        if (kind == QLatin1String("SEQUENCE"))
            return w.Word("CREATE") && w.Word("SEQUENCE") && w.Name(name) && created();
        if (kind == QLatin1String("VIEW"))
            return w.Word("CREATE") && w.Word("OR") && w.Word("REPLACE") && w.Word("FORCE") &&
                   w.Word("VIEW") && w.Name(name) && w.Word("AS") && created();
        if (kind == QLatin1String("TABLE")) {
            if (!w.Word("CREATE") || (w.Word("GLOBAL") && !w.Word("TEMPORARY")) || !w.Word("TABLE") ||
                !w.Name(name) || name != m_table || !w.Parens())
                return false;
            if (w.Word("ON"))
                return w.Word("COMMIT") && (w.Word("PRESERVE") || w.Word("DELETE")) && w.Word("ROWS") &&
                       w.End();
            if (w.Word("CLUSTER"))
                return w.Name(other) && ours(other) && w.Parens() && w.End();
            if (!tablespace())
                return false;
            if (w.Word("PARTITION")) {
                if (!w.Word("BY") || !w.Part(other) || !w.Parens())
                    return false;
                if (w.Word("SUBPARTITION") && (!w.Word("BY") || !w.Part(other) || !w.Parens() ||
                                               (w.Word("SUBPARTITIONS") && !w.Number())))
                    return false;
                return w.Parens() && w.End();
            }
            return w.End() || (w.Word("ORGANIZATION") && w.Word("INDEX") && w.End());
        }
        if (kind == QLatin1String("INDEX")) {
            if (!w.Word("CREATE"))
                return false;
            if (!w.Word("UNIQUE"))
                w.Word("BITMAP");
            if (!w.Word("INDEX") || !w.Name(name) || !w.Word("ON") || !w.Name(other) || other != m_table ||
                !w.Parens())
                return false;
            w.Word("REVERSE");
            if (!tablespace())
                return false;
            w.Word("LOCAL");
            w.Word("INVISIBLE");
            return w.End();
        }
        if (kind == QLatin1String("CONSTRAINT") || kind == QLatin1String("REF_CONSTRAINT")) {
            if (!w.Word("ALTER") || !w.Word("TABLE") || !w.Name(name) || !ours(name) || !w.Word("ADD"))
                return false;
            if (kind == QLatin1String("CONSTRAINT"))
                return true;
            if (w.Word("CONSTRAINT") && !w.Name(other))
                return false;
            if (!w.Word("FOREIGN") || !w.Word("KEY") || !w.Parens() || !w.Word("REFERENCES") ||
                !w.Part(other) || (w.Op(".") && !w.Part(other)) || !w.Parens())
                return false;
            if (w.Word("ON") &&
                !(w.Word("DELETE") && (w.Word("CASCADE") || (w.Word("SET") && w.Word("NULL")))))
                return false;
            w.Word("DISABLE");
            return w.End();
        }
        if (kind == QLatin1String("COMMENT")) {
            if (!w.Word("COMMENT") || !w.Word("ON"))
                return false;
            if (w.Word("TABLE") || (w.Word("MATERIALIZED") && w.Word("VIEW"))) {
                if (!w.Name(name))
                    return false;
            } else if (!w.Word("COLUMN") || !w.Part(name) || !w.Op(".") || !w.Name(other))
                return false;
            return ours(name) && w.Word("IS") && w.String() && w.End();
        }
        if (kind == QLatin1String("GRANT")) {
            if (!w.Word("GRANT"))
                return false;
            // Object privileges: words and commas up to ON.
            bool any = false;
            while (!w.Word("ON")) {
                if (!w.Part(other) && !w.Op(","))
                    return false;
                any = true;
            }
            if (!any || !w.Name(name) || !ours(name) || !w.Word("TO") || !w.Name(other))
                return false;
            return w.End() || (w.Word("WITH") && w.Word("GRANT") && w.Word("OPTION") && w.End());
        }
        return false;
    }

    void Ddl(const QString& kind, const QString& given)
    {
        // Tablespaces and public database links come before the owners; a whole-database
        // import creates them.
        const bool tablespace = kind == QLatin1String("TABLESPACE");
        if (tablespace && !m_owner.isEmpty()) {
            Damaged(QStringLiteral("line %1: a tablespace among an owner's objects").arg(m_line));
            return;
        }
        const bool ownerless = tablespace || (kind == QLatin1String("DATABASE_LINK") && m_owner.isEmpty());
        if (ownerless ? !m_o.FromUsers.isEmpty() || !m_o.Tables.isEmpty() : !m_ownerWanted)
            return;
        if (m_tableRefused && m_inTable) {
            // Read all the same, so that a line the export does not write is named as such; one
            // that it writes creates nothing here.
            const QSet<QString> objects = m_objects.value(m_owner);
            if (AsExported(kind, given)) {
                m_objects[m_owner] = objects;
                LeftOut(QStringLiteral("DDL %1 %2").arg(kind, given.left(300)));
            } else
                Damaged(QStringLiteral("line %1: DDL %2 %3").arg(m_line).arg(kind, given.left(300)));
            return;
        }
        if (!AsExported(kind, given)) {
            Damaged(QStringLiteral("line %1: DDL %2 %3").arg(m_line).arg(kind, given.left(300)));
            if (kind == QLatin1String("TABLE") && m_inTable) {
                m_tableSkipped = true; // its rows and what belongs to it are not imported
                m_tableRefused = true;
                m_rowsWanted = false;
            }
            return;
        }
        const QString sql = Mapped(given);
        if (m_o.Exclude.contains(kind))
            return;
        if (m_o.DataOnly && !m_o.SqlFile) {
            // The rows go into the table there is.
            if (kind == QLatin1String("TABLE") && m_inTable) {
                m_tableSkipped = false;
                m_rowsWanted = m_o.Rows;
            }
            return;
        }
        const bool tableLevel = kind == QLatin1String("TABLE") || kind == QLatin1String("INDEX") ||
                                kind == QLatin1String("COMMENT") || kind == QLatin1String("GRANT");
        // Table mode: only the named tables and what belongs to them.
        if (!m_o.Tables.isEmpty() && (!tableLevel || !m_inTable) && kind != QLatin1String("REF_CONSTRAINT"))
            return;
        if (kind == QLatin1String("REF_CONSTRAINT") && !m_o.Tables.isEmpty() && !ForTable(sql))
            return;
        if ((kind == QLatin1String("INDEX") && !m_o.Indexes) ||
            ((kind == QLatin1String("REF_CONSTRAINT") || kind == QLatin1String("CONSTRAINT")) &&
             !m_o.Constraints) ||
            (kind == QLatin1String("GRANT") && !m_o.Grants))
            return;
        if (kind != QLatin1String("TABLE") && m_inTable && !m_tableCreated && m_tableSkipped)
            return; // a table left as it was keeps its own indexes and comments
        if (m_o.SqlFile) {
            WriteSql(kind, sql);
            if (kind == QLatin1String("TABLE"))
                m_tableCreated = true;
            return;
        }
        if (kind == QLatin1String("TABLE")) {
            CreateTable(sql);
            return;
        }
        // A trigger comes after the rows, which it would otherwise fire on.
        if (m_trigger) {
            m_triggers << DeferredDdl{m_target, kind, sql};
            return;
        }
        Run(kind, sql);
    }

    void Run(const QString& kind, const QString& sql)
    {
        try {
            if (kind == QLatin1String("DATABASE_LINK") && !m_owner.isEmpty())
                CreatePrivateLink(sql);
            else
                Execute(sql);
        } catch (const EDatabaseError& e) {
            // What exists already is kept as it is when the import was told to go on (IGNORE=Y)
            // or when its table was there before.
            // ORA-01543: the tablespace exists; ORA-02011: the database link does.
            const bool exists = e.errorCode() == 955 || e.errorCode() == 1543 || e.errorCode() == 2011;
            if (exists && (!m_o.ReportCreateErrors || m_tableExisted))
                return;
            if (exists && m_o.DataPump) {
                ++m_counts.Errors;
                m_log.Line(QStringLiteral("ORA-31684: Object type %1:%2 already exists")
                               .arg(kind, sql.section(QLatin1Char('"'), 1, 1)));
                return;
            }
            // Grants to users this database lacks and the like: the object stays without them.
            if (kind == QLatin1String("GRANT")) {
                ++m_counts.Warnings;
                m_log.Line(QStringLiteral("%1-00017: following statement failed with ORACLE error %2:")
                               .arg(m_prefix)
                               .arg(e.errorCode()));
                m_log.Line(QStringLiteral(" \"%1\"").arg(sql.left(200)));
                m_log.Line(e.message());
                return;
            }
            Failed(sql, e);
        }
    }

    bool ForTable(const QString& sql) const
    {
        return sql.startsWith(QStringLiteral("ALTER TABLE ") + StandInQuoted(m_table) + QLatin1Char(' ')) ||
               std::any_of(m_o.Tables.begin(), m_o.Tables.end(), [&](const QString& t) {
                   return sql.startsWith(QStringLiteral("ALTER TABLE ") + StandInQuoted(t) +
                                         QLatin1Char(' '));
               });
    }

    void WriteSql(const QString& kind, const QString& sql)
    {
        QString text = QStringLiteral("-- new object type path: %1\n").arg(kind);
        QString body = MaskSqlSecrets(sql, SqlSecretMask::Stars);
        // Object names qualified by their owner, as impdp writes them.
        if (kind == QLatin1String("TABLE")) {
            const QString head = QStringLiteral("CREATE TABLE ") + StandInQuoted(m_table);
            if (body.startsWith(head))
                body = QStringLiteral("CREATE TABLE ") + StandInQuoted(m_target) + QLatin1Char('.') +
                       StandInQuoted(m_table) + body.mid(head.size());
        }
        text += body;
        const bool code = kind == QLatin1String("SOURCE") || kind == QLatin1String("TYPE") ||
                          kind == QLatin1String("JAVA_SOURCE");
        text += code ? QStringLiteral("\n/\n") : QStringLiteral(";\n");
        m_o.SqlFile->write(text.toUtf8());
    }

    void CreateTable(const QString& sql)
    {
        m_tableSkipped = false;
        m_tableExisted = false;
        m_rowsWanted = m_o.Rows;
        try {
            Execute(sql);
            m_tableCreated = true;
            return;
        } catch (const EDatabaseError& e) {
            if (e.errorCode() != 955) {
                Failed(sql, e);
                m_tableSkipped = true;
                m_rowsWanted = false;
                return;
            }
            // The table is there already.
            m_tableExisted = true;
            const QString action = m_o.TableExists;
            const QString name = StandInQuoted(m_table);
            if (action == QLatin1String("SKIP")) {
                m_tableSkipped = true;
                m_rowsWanted = false;
                if (m_o.DataPump) {
                    ++m_counts.Errors;
                    m_log.Line(QStringLiteral(
                                   "ORA-39151: Table %1.%2 exists. All dependent metadata and data will be "
                                   "skipped due to table_exists_action of skip")
                                   .arg(StandInQuoted(m_target), name));
                } else if (m_o.ReportCreateErrors)
                    Failed(sql, e);
                else
                    m_log.Line(QStringLiteral(". . skipping table %1: it exists").arg(m_table));
                return;
            }
            try {
                if (action == QLatin1String("TRUNCATE"))
                    Execute(QStringLiteral("TRUNCATE TABLE ") + name);
                else if (action == QLatin1String("REPLACE")) {
                    Execute(QStringLiteral("DROP TABLE ") + name +
                            QStringLiteral(" CASCADE CONSTRAINTS PURGE"));
                    Execute(sql);
                    m_tableCreated = true;
                }
            } catch (const EDatabaseError& again) {
                Failed(sql, again);
                m_tableSkipped = true;
                m_rowsWanted = false;
            }
        }
    }

    void PrepareInsert(const QByteArray& line)
    {
        m_codes.clear();
        QStringList names;
        const QList<QByteArray> parts = line.split('\t');
        bool damaged = false;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            // Each column is its kind's letter and its name: an empty one is no column.
            damaged = damaged || parts[i].size() < 2;
            m_codes.push_back(parts[i].isEmpty() ? 'S' : parts[i].at(0));
            names << (parts[i].isEmpty() ? QString() : Unescaped(QByteArrayView(parts[i]).sliced(1)));
        }
        m_rows = 0;
        m_rejected = 0;
        if (damaged) {
            Error(QStringLiteral("%1-00009: abnormal end of export file").arg(m_prefix));
            m_rowsWanted = false;
            return;
        }
        if (!m_rowsWanted || m_o.SqlFile)
            return;
        if (std::find(m_codes.begin(), m_codes.end(), '?') != m_codes.end()) {
            m_rowsWanted = false;
            return;
        }
        QStringList binds;
        m_binds.clear();
        for (qsizetype i = 0; i < names.size(); ++i) {
            binds << QStringLiteral(":C%1").arg(i + 1);
            qzdb::BindVariable bind;
            bind.name = QStringLiteral("C%1").arg(i + 1);
            bind.type = BindType(m_codes[static_cast<size_t>(i)]);
            bind.values.reserve(kBatchRows);
            m_binds.push_back(std::move(bind));
        }
        m_insert = m_c.session()->createStatement();
        QStringList quoted;
        for (const QString& n : names)
            quoted << StandInQuoted(n);
        m_insert->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(StandInQuoted(m_table), quoted.join(QStringLiteral(", ")),
                                   binds.join(QStringLiteral(", "))));
        m_pending = 0;
    }

    void AddRow(QByteArrayView fields)
    {
        if (!m_insert)
            return;
        if (!fields.isValidUtf8()) {
            RefuseRow(QStringLiteral("holds bytes that are not AL32UTF8"));
            return;
        }
        // Each column's values hold the m_pending rows before this one.
        const size_t count = m_binds.size();
        size_t column = 0;
        const char* from = fields.data();
        const char* const end = from + fields.size();
        QString fault;
        while (true) {
            const char* tab =
                from != end
                    ? static_cast<const char*>(std::memchr(from, '\t', static_cast<size_t>(end - from)))
                    : nullptr;
            const char* const stop = tab ? tab : end;
            const QByteArrayView field(from, stop - from);
            if (column < count) {
                if (!ValueReadable(m_codes[column], field)) {
                    fault = QStringLiteral("cannot read its value of column %1").arg(column + 1);
                    break;
                }
                m_binds[column].values.push_back(ParsedValue(m_codes[column], field));
            }
            ++column;
            if (!tab)
                break;
            from = tab + 1;
        }
        if (fault.isEmpty() && column != count)
            fault = QStringLiteral("has %1 fields for %2 columns").arg(column).arg(count);
        if (!fault.isEmpty()) {
            for (size_t i = 0; i < qMin(column, count); ++i)
                m_binds[i].values.pop_back();
            RefuseRow(fault);
            return;
        }
        if (++m_pending >= kBatchRows)
            InsertPending();
    }

    // A row that cannot be read as the export wrote it is not inserted, never padded.
    void RefuseRow(const QString& fault)
    {
        ++m_rowsRefused;
        Damaged(QStringLiteral("row %1 of table %2 %3; the row is not imported")
                    .arg(m_rowLines)
                    .arg(StandInQuoted(m_table), fault));
    }

    // Array inserts; a row that fails is reported and the rest go on.
    void InsertPending()
    {
        int from = 0;
        int dropped = 0; // rows taken off the front of the values
        while (from < m_pending) {
            const int count = m_pending - from;
            // The rows not done yet, in place: the rows before them are not needed again.
            for (qzdb::BindVariable& b : m_binds)
                b.values.erase(b.values.begin(), b.values.begin() + (from - dropped));
            dropped = from;
            try {
                m_insert->execute(m_binds, count);
                m_rows += count;
                break;
            } catch (const EDatabaseError& e) {
                const int done = qMax(0, e.rowIndex());
                m_rows += done;
                ++m_rejected;
                ++m_counts.Errors;
                if (m_rejected <= 10) {
                    m_log.Line(QStringLiteral("%1-00019: row rejected due to ORACLE error %2")
                                   .arg(m_prefix)
                                   .arg(e.errorCode()));
                    m_log.Line(QStringLiteral("%1-00003: ORACLE error %2 encountered")
                                   .arg(m_prefix)
                                   .arg(e.errorCode()));
                    m_log.Line(e.message());
                }
                from += done + 1;
            }
        }
        for (qzdb::BindVariable& b : m_binds)
            b.values.clear();
        m_pending = 0;
    }

    void FinishRows()
    {
        if (!m_inTable)
            return;
        if (m_insert) {
            InsertPending();
            m_insert.reset();
            m_c.commit();
        }
        if (!m_o.SqlFile && !m_tableSkipped) {
            m_counts.Rows += m_rows;
            if (m_o.DataPump)
                m_log.Line(QStringLiteral(". . imported %1 %2 rows")
                               .arg((StandInQuoted(m_target) + QLatin1Char('.') + StandInQuoted(m_table))
                                        .leftJustified(40),
                                    QString::number(m_rows).rightJustified(10)));
            else
                m_log.Line(QStringLiteral(". . importing table %1 %2 rows imported")
                               .arg(StandInQuoted(m_table).leftJustified(30),
                                    QString::number(m_rows).rightJustified(10)));
        }
        m_rowsWanted = false;
    }

    void FinishTable()
    {
        if (m_insert)
            FinishRows();
        m_inTable = false;
        m_tableSkipped = false;
        m_tableRefused = false;
    }

    void Execute(const QString& sql)
    {
        std::unique_ptr<qzdb::Statement> statement = m_c.session()->createStatement();
        statement->prepare(sql);
        std::vector<qzdb::BindVariable> none;
        statement->execute(none);
    }

    // A private link is made in the schema of whoever creates it: in another schema than the
    // importer's, the owner creates it.
    void CreatePrivateLink(const QString& sql)
    {
        if (m_user.isEmpty())
            m_user = StandInUser(m_c);
        if (m_target == m_user) {
            Execute(sql);
            return;
        }
        sample::SampleSession* session = sample::SampleSessionOf(m_c.session());
        if (!session)
            throw EDatabaseError::ora(1031, QStringLiteral("insufficient privileges"));
        sample::RunDdlAsOwner(*session, m_target, sql);
    }

    void Failed(const QString& unmasked, const EDatabaseError& e)
    {
        const QString sql = MaskSqlSecrets(unmasked, SqlSecretMask::Stars);
        ++m_counts.Errors;
        if (m_o.DataPump) {
            m_log.Line(QStringLiteral("ORA-39083: Object failed to create with error:"));
            m_log.Line(e.message());
            m_log.Line(QStringLiteral("Failing sql is:"));
            m_log.Line(QString(sql).left(400).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            return;
        }
        m_log.Line(QStringLiteral("%1-00017: following statement failed with ORACLE error %2:")
                       .arg(m_prefix)
                       .arg(e.errorCode()));
        m_log.Line(QStringLiteral(" \"%1\"").arg(sql.left(400).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        m_log.Line(e.message());
    }

    void Error(const QString& text)
    {
        ++m_counts.Errors;
        m_log.Line(text);
    }

    TqzConnection& m_c;
    const TDumpImportOptions& m_o;
    TStandInLog& m_log;
    QString m_prefix;
    TDumpCounts& m_counts;

    QString m_user; // the importing user, once asked
    QString m_owner;
    QString m_target;
    bool m_ownerWanted = false;
    QString m_table;
    bool m_inTable = false;
    bool m_tableCreated = false;
    bool m_tableSkipped = false;
    bool m_tableExisted = false;
    bool m_tableRefused = false; // its DDL TABLE line is not one the export writes
    bool m_rowsWanted = false;
    bool m_inRows = false;       // between a table's COLUMNS and its ENDTABLE
    bool m_rowsExpected = false; // the rows of the table are to be imported
    qint64 m_line = 0;
    qint64 m_rowLines = 0; // the table's ROW lines so far
    qint64 m_rowsRefused = 0;
    QHash<QString, QSet<QString>> m_objects; // per owner of the dump: the objects it holds so far
    // Of the statement AsExported read: the owner's names to map, whether it makes a trigger.
    QList<std::pair<qsizetype, qsizetype>> m_schemaParts;
    bool m_trigger = false;
    struct DeferredDdl
    {
        QString target;
        QString kind;
        QString sql;
    };
    QList<DeferredDdl> m_triggers; // made once the rows are in
    std::vector<char> m_codes;
    std::vector<qzdb::BindVariable> m_binds;
    std::unique_ptr<qzdb::Statement> m_insert;
    int m_pending = 0;
    qint64 m_rows = 0;
    qint64 m_rejected = 0;
};

} // namespace

bool RestoreDump(TqzConnection& connection, QIODevice& in, const TDumpImportOptions& options,
                 TStandInLog& log, const QString& prefix, TDumpCounts& counts)
{
    Restorer restorer(connection, options, log, prefix, counts);
    return restorer.Run(in);
}
