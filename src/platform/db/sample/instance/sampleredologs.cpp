#include "platform/db/sample/instance/sampleredologs.h"

#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/samplesql.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>

namespace sample {

namespace {

const char* const configName = "REDO_LOGS";

std::vector<LogGroup> seedGroups()
{
    std::vector<LogGroup> groups;
    for (int g = 1; g <= 3; ++g) {
        LogGroup group;
        group.group = g;
        group.sequence = 40 + g;
        group.bytes = 209715200;
        group.status = g == 3 ? QStringLiteral("CURRENT") : QStringLiteral("INACTIVE");
        group.firstChange = 2100000 + group.sequence * 1000;
        group.firstTime = QStringLiteral("2026-01-0%1 08:30:00").arg(2 + g);
        for (const char* suffix : {"a", "b"})
            group.members << QStringLiteral("/u01/oradata/QSDEMO/redo%1%2.log")
                                 .arg(g, 2, 10, QLatin1Char('0'))
                                 .arg(QLatin1String(suffix));
        groups.push_back(group);
    }
    return groups;
}

void writeGroups(sqlite3* db, const std::vector<LogGroup>& groups)
{
    QJsonArray list;
    for (const LogGroup& g : groups)
        list.append(QJsonObject{{QStringLiteral("group"), g.group},
                                {QStringLiteral("thread"), g.thread},
                                {QStringLiteral("sequence"), g.sequence},
                                {QStringLiteral("bytes"), g.bytes},
                                {QStringLiteral("status"), g.status},
                                {QStringLiteral("firstChange"), g.firstChange},
                                {QStringLiteral("firstTime"), g.firstTime},
                                {QStringLiteral("members"), QJsonArray::fromStringList(g.members)}});
    const QByteArray text = QJsonDocument(list).toJson(QJsonDocument::Compact);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"SYS$CONFIG\"(NAME, VALUE) VALUES(?, ?) ON CONFLICT(NAME) DO UPDATE "
                       "SET VALUE = excluded.VALUE",
                       -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, configName, -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, text.constData(), text.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw SqliteError(db, QStringLiteral("sample redo"));
}

// What one statement asks for.
struct Request
{
    enum Kind { Switch, AddGroups, AddMembers, DropGroups, DropMembers } kind = Switch;
    struct NewGroup
    {
        int group = 0; // 0: the next free number
        QStringList files;
        qint64 bytes = 0;
    };
    std::vector<NewGroup> groups;
    std::vector<int> groupNumbers;
    QStringList files;
    int toGroup = 0;
};

class Parser
{
public:
    explicit Parser(const QString& sql)
        : m_tokens(Tokenize(sql))
    {
    }
    const Token& peek() const { return m_tokens[std::min(m_at, m_tokens.size() - 1)]; }
    bool accept(const char* word)
    {
        if (!peek().is(word))
            return false;
        ++m_at;
        return true;
    }
    void expect(const char* word)
    {
        if (!accept(word))
            throw OraError(905, QStringLiteral("missing keyword"), peek().pos + 1);
    }
    void expectEnd() const
    {
        if (peek().kind != TokenKind::End)
            throw OraError(933, QStringLiteral("SQL command not properly ended"), peek().pos + 1);
    }
    QString file()
    {
        if (peek().kind != TokenKind::String)
            throw OraError(2236, QStringLiteral("invalid file name"), peek().pos + 1);
        return m_tokens[m_at++].text;
    }
    // 'a' or ('a', 'b', ...)
    QStringList files()
    {
        QStringList out;
        if (!accept("(")) {
            out << file();
            return out;
        }
        do
            out << file();
        while (accept(","));
        expect(")");
        return out;
    }
    qint64 integer()
    {
        if (peek().kind != TokenKind::Number)
            throw OraError(2017, QStringLiteral("integer value required"), peek().pos + 1);
        return m_tokens[m_at++].text.toLongLong();
    }
    qint64 size()
    {
        qint64 n = integer();
        if (peek().kind == TokenKind::Ident && !peek().spaceBefore) {
            const QString unit = peek().text;
            const qint64 factor = unit == QLatin1String("K")   ? 1024LL
                                  : unit == QLatin1String("M") ? 1024LL * 1024
                                  : unit == QLatin1String("G") ? 1024LL * 1024 * 1024
                                                               : 0;
            if (factor) {
                n *= factor;
                ++m_at;
            }
        }
        return n;
    }

private:
    std::vector<Token> m_tokens;
    size_t m_at = 0;
};

Request parseLogfileRequest(const QString& sql)
{
    Parser p(sql);
    p.expect("ALTER");
    Request r;
    if (p.accept("SYSTEM")) {
        p.expect("SWITCH");
        p.expect("LOGFILE");
        p.expectEnd();
        return r;
    }
    p.expect("DATABASE");
    if (p.accept("ADD")) {
        p.expect("LOGFILE");
        if (p.accept("MEMBER")) {
            r.kind = Request::AddMembers;
            do {
                r.files << p.file();
                p.accept("REUSE");
            } while (p.accept(","));
            p.expect("TO");
            p.expect("GROUP");
            r.toGroup = static_cast<int>(p.integer());
            p.expectEnd();
            return r;
        }
        r.kind = Request::AddGroups;
        if (p.accept("THREAD"))
            p.integer();
        do {
            Request::NewGroup g;
            if (p.accept("GROUP"))
                g.group = static_cast<int>(p.integer());
            g.files = p.files();
            if (p.accept("SIZE"))
                g.bytes = p.size();
            if (p.accept("BLOCKSIZE"))
                p.size();
            p.accept("REUSE");
            r.groups.push_back(g);
        } while (p.accept(","));
        p.expectEnd();
        return r;
    }
    p.expect("DROP");
    p.expect("LOGFILE");
    if (p.accept("MEMBER")) {
        r.kind = Request::DropMembers;
        do
            r.files << p.file();
        while (p.accept(","));
        p.expectEnd();
        return r;
    }
    r.kind = Request::DropGroups;
    do {
        p.expect("GROUP");
        r.groupNumbers.push_back(static_cast<int>(p.integer()));
    } while (p.accept(","));
    p.expectEnd();
    return r;
}

LogGroup* findGroup(std::vector<LogGroup>& groups, int number)
{
    for (LogGroup& g : groups)
        if (g.group == number)
            return &g;
    return nullptr;
}

EDatabaseError invalidGroup(int number)
{
    return OraError(1185, QStringLiteral("logfile group number %1 is invalid").arg(number));
}

void apply(SampleSession& session, std::vector<LogGroup>& groups, const Request& r)
{
    const QString instance = session.context().instanceName;
    auto allMembers = [&] {
        QStringList all;
        for (const LogGroup& g : groups)
            all << g.members;
        return all;
    };
    switch (r.kind) {
    case Request::Switch: {
        std::sort(groups.begin(), groups.end(),
                  [](const LogGroup& a, const LogGroup& b) { return a.group < b.group; });
        qint64 sequence = 0;
        qint64 change = 0;
        size_t current = 0;
        for (size_t i = 0; i < groups.size(); ++i) {
            sequence = std::max(sequence, groups[i].sequence);
            change = std::max(change, groups[i].firstChange);
            if (groups[i].status == QLatin1String("CURRENT"))
                current = i;
        }
        // The log before goes on being needed until a checkpoint; older ones are not.
        for (LogGroup& g : groups)
            if (g.status == QLatin1String("ACTIVE"))
                g.status = QStringLiteral("INACTIVE");
        groups[current].status = QStringLiteral("ACTIVE");
        LogGroup& next = groups[(current + 1) % groups.size()];
        next.status = QStringLiteral("CURRENT");
        next.sequence = sequence + 1;
        next.firstChange = change + 1000;
        next.firstTime = CanonicalDate(session.database().now());
        return;
    }
    case Request::AddGroups:
        for (const Request::NewGroup& n : r.groups) {
            LogGroup g;
            g.group = n.group;
            if (!g.group)
                for (const LogGroup& other : groups)
                    g.group = std::max(g.group, other.group);
            if (!n.group)
                ++g.group;
            else if (findGroup(groups, n.group))
                throw OraError(1184, QStringLiteral("logfile group %1 already exists").arg(n.group));
            for (const QString& file : n.files)
                if (allMembers().contains(file))
                    throw OraError(
                        1577,
                        QStringLiteral("cannot add log file '%1' - file already part of database").arg(file));
            g.bytes = n.bytes ? n.bytes : 209715200;
            g.status = QStringLiteral("UNUSED");
            g.members = n.files;
            groups.push_back(g);
        }
        return;
    case Request::AddMembers: {
        LogGroup* g = findGroup(groups, r.toGroup);
        if (!g)
            throw invalidGroup(r.toGroup);
        for (const QString& file : r.files) {
            if (allMembers().contains(file))
                throw OraError(
                    1577,
                    QStringLiteral("cannot add log file '%1' - file already part of database").arg(file));
            g->members << file;
        }
        return;
    }
    case Request::DropGroups:
        for (int number : r.groupNumbers) {
            LogGroup* g = findGroup(groups, number);
            if (!g)
                throw invalidGroup(number);
            if (g->status == QLatin1String("CURRENT"))
                throw OraError(
                    1623, QStringLiteral("log %1 is current log for instance %2 (thread 1) - cannot drop")
                              .arg(number)
                              .arg(instance));
            if (g->status == QLatin1String("ACTIVE"))
                throw OraError(1624,
                               QStringLiteral("log %1 needed for crash recovery of instance %2 (thread 1)")
                                   .arg(number)
                                   .arg(instance));
            if (groups.size() <= 2)
                throw OraError(
                    1567, QStringLiteral("dropping log %1 would leave less than 2 log files for instance %2 "
                                         "(thread 1)")
                              .arg(number)
                              .arg(instance));
            groups.erase(groups.begin() + (g - groups.data()));
        }
        return;
    case Request::DropMembers:
        for (const QString& file : r.files) {
            LogGroup* owner = nullptr;
            for (LogGroup& g : groups)
                if (g.members.contains(file))
                    owner = &g;
            if (!owner)
                throw OraError(
                    1516,
                    QStringLiteral("nonexistent log file, data file, or temporary file \"%1\"").arg(file));
            if (owner->members.size() == 1)
                throw OraError(361, QStringLiteral("cannot remove last log member %1 for group %2")
                                        .arg(file)
                                        .arg(owner->group));
            if (owner->status == QLatin1String("CURRENT"))
                throw OraError(1609,
                               QStringLiteral("log %1 is the current log for thread 1 - cannot drop members")
                                   .arg(owner->group));
            owner->members.removeAll(file);
        }
        return;
    }
}

} // namespace

std::vector<LogGroup> ReadRedoLogs(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT VALUE FROM \"SYS$CONFIG\" WHERE NAME = 'REDO_LOGS'", -1, &stmt, nullptr);
    QByteArray text;
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        text = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                          sqlite3_column_bytes(stmt, 0));
    sqlite3_finalize(stmt);
    if (text.isEmpty())
        return seedGroups();
    std::vector<LogGroup> groups;
    for (const QJsonValue& item : QJsonDocument::fromJson(text).array()) {
        const QJsonObject o = item.toObject();
        LogGroup g;
        g.group = o.value(QStringLiteral("group")).toInt();
        g.thread = o.value(QStringLiteral("thread")).toInt();
        g.sequence = o.value(QStringLiteral("sequence")).toInteger();
        g.bytes = o.value(QStringLiteral("bytes")).toInteger();
        g.status = o.value(QStringLiteral("status")).toString();
        g.firstChange = o.value(QStringLiteral("firstChange")).toInteger();
        g.firstTime = o.value(QStringLiteral("firstTime")).toString();
        for (const QJsonValue& m : o.value(QStringLiteral("members")).toArray())
            g.members << m.toString();
        groups.push_back(g);
    }
    std::sort(groups.begin(), groups.end(),
              [](const LogGroup& a, const LogGroup& b) { return a.group < b.group; });
    return groups;
}

bool IsRedoLogStatement(const QString& sql)
{
    static const QRegularExpression words(
        QStringLiteral(
            R"(^\s*(?:/\*.*?\*/\s*|--[^\n]*\n\s*)*ALTER\s+(?:SYSTEM\s+SWITCH|DATABASE\s+(?:ADD|DROP)\s+LOGFILE)\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return words.match(sql).hasMatch();
}

void CheckRedoLogStatement(const QString& sql)
{
    parseLogfileRequest(sql);
}

void ExecuteRedoLogStatement(SampleSession& session, const QString& sql)
{
    const Request request = parseLogfileRequest(sql);
    // One change of the catalog, as DDL makes it (pending work is committed first).
    session.beginDdl();
    bool done = false;
    try {
        std::vector<LogGroup> groups = ReadRedoLogs(session.connection());
        apply(session, groups, request);
        writeGroups(session.connection(), groups);
        done = true;
    } catch (...) {
        session.endDdl(false);
        throw;
    }
    session.endDdl(done);
}

bool ExecuteRdsLogfileCall(SampleSession& session, const QString& procedure, const QList<qint64>& arguments)
{
    const auto expect = [&](qsizetype count) {
        if (arguments.size() != count)
            throw OraError(6550, QStringLiteral("line 1, column 7:\nPLS-00306: wrong number or types of "
                                                "arguments in call to '%1'")
                                     .arg(procedure));
    };
    if (procedure == QLatin1String("SWITCH_LOGFILE")) {
        expect(0);
        ExecuteRedoLogStatement(session, QStringLiteral("ALTER SYSTEM SWITCH LOGFILE"));
        return true;
    }
    if (procedure == QLatin1String("DROP_LOGFILE")) {
        expect(1);
        ExecuteRedoLogStatement(session,
                                QStringLiteral("ALTER DATABASE DROP LOGFILE GROUP %1").arg(arguments[0]));
        return true;
    }
    if (procedure == QLatin1String("ADD_LOGFILE")) {
        expect(1);
        int next = 0;
        for (const LogGroup& g : ReadRedoLogs(session.connection()))
            next = std::max(next, g.group);
        ++next;
        ExecuteRedoLogStatement(
            session, QStringLiteral("ALTER DATABASE ADD LOGFILE GROUP %1 ('/rdsdbdata/db/QSDEMO_A/onlinelog/"
                                    "o1_mf_%1_rds.log') SIZE %2")
                         .arg(next)
                         .arg(arguments[0]));
        return true;
    }
    return false;
}

} // namespace sample
