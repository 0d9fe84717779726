#include "platform/db/sample/instance/samplepdbs.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/instance/sampleinstanceregistry.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/samplesession.h"

#include <QRegularExpression>

#include <algorithm>

namespace sample::instance {

namespace {

const char* const startupTime = "2026-01-05 08:30:00";

bool containerDatabase(const Knobs& knobs)
{
    return knobs.container == QLatin1String("root") || knobs.container == QLatin1String("pdb");
}

Pdb defaultPdb(const char* name, int conId, qint64 uid, const char* openMode)
{
    Pdb p;
    p.name = QString::fromLatin1(name);
    p.conId = conId;
    p.uid = uid;
    p.openMode = QString::fromLatin1(openMode);
    p.status = QStringLiteral("NORMAL");
    p.createScn = 1000000 + conId;
    if (p.openMode != QLatin1String("MOUNTED"))
        p.openTime = QString::fromLatin1(startupTime);
    return p;
}

QString encode(const Pdb& p)
{
    return QStringList{QString::number(p.conId),
                       QString::number(p.uid),
                       p.openMode,
                       p.restricted ? QStringLiteral("1") : QStringLiteral("0"),
                       p.status,
                       QString::number(p.createScn),
                       p.openTime,
                       p.logging,
                       p.forceLogging ? QStringLiteral("1") : QStringLiteral("0"),
                       p.forceNologging ? QStringLiteral("1") : QStringLiteral("0"),
                       p.proxy ? QStringLiteral("1") : QStringLiteral("0"),
                       QString::number(p.snapshotParent)}
        .join(QLatin1Char('|'));
}

Pdb decode(const QString& name, const QString& value)
{
    const QStringList f = value.split(QLatin1Char('|'));
    Pdb p;
    p.name = name;
    p.conId = f.value(0).toInt();
    p.uid = f.value(1).toLongLong();
    p.openMode = f.value(2);
    p.restricted = f.value(3) == QLatin1String("1");
    p.status = f.value(4);
    p.createScn = f.value(5).toLongLong();
    p.openTime = f.value(6);
    p.logging = f.value(7);
    p.forceLogging = f.value(8) == QLatin1String("1");
    p.forceNologging = f.value(9) == QLatin1String("1");
    p.proxy = f.value(10) == QLatin1String("1");
    p.snapshotParent = f.value(11).toInt();
    return p;
}

void writePdb(sqlite3* db, const Pdb& p)
{
    ddl::Sql(db, QStringLiteral("INSERT OR REPLACE INTO \"SYS$CONFIG\"(NAME, VALUE) VALUES(?, ?)"))
        .bind(1, QStringLiteral("PDB:") + p.name)
        .bind(2, encode(p))
        .run();
}

void dropPdb(sqlite3* db, const QString& name)
{
    // A dropped default PDB leaves a mark so that it does not come back.
    ddl::Sql(db, QStringLiteral("INSERT OR REPLACE INTO \"SYS$CONFIG\"(NAME, VALUE) VALUES(?, 'DROPPED')"))
        .bind(1, QStringLiteral("PDB:") + name)
        .run();
}

[[noreturn]] void noSuchPdb(const QString& name)
{
    throw OraError(65011, QStringLiteral("Pluggable database %1 does not exist.").arg(name));
}

Pdb* findPdb(std::vector<Pdb>& pdbs, const QString& name)
{
    for (Pdb& p : pdbs)
        if (p.name == name)
            return &p;
    return nullptr;
}

QString now(SampleSession& session)
{
    return CanonicalDate(session.database().now());
}

void requireRights(SampleSession& session)
{
    if (!session.context().isDba && !session.context().sysdba)
        throw OraError(1031, QStringLiteral("insufficient privileges"));
}

void createPdb(SampleSession& session, ddl::Cursor& c)
{
    const Knobs knobs = session.database().knobs();
    if (!containerDatabase(knobs))
        throw OraError(65090, QStringLiteral("operation only allowed in a container database"));
    if (CurrentContainer(knobs, session.context().containerId) != 1)
        throw OraError(65040, QStringLiteral("operation not allowed from within a pluggable database"));
    requireRights(session);
    const QString name = c.name();
    sqlite3* db = session.connection();
    std::vector<Pdb> pdbs = ReadPdbs(db, knobs);
    if (findPdb(pdbs, name) || name == QLatin1String("CDB$ROOT"))
        throw OraError(65012, QStringLiteral("Pluggable database %1 already exists.").arg(name));

    Pdb created;
    created.name = name;
    if (c.accept("AS")) {
        c.expect("PROXY");
        created.proxy = true;
    }
    if (c.accept("FROM")) {
        const QString source = c.name();
        if (c.accept("@")) {
            // Nothing remote is reachable: a known link fails as the network does.
            const QString link = c.name();
            if (session.database().linkExists(session.context().userName, link))
                throw OraError(12154,
                               QStringLiteral("TNS:could not resolve the connect identifier specified"));
            throw OraError(2019, QStringLiteral("connection description for remote database not found"));
        }
        if (created.proxy)
            throw Unimplemented(QStringLiteral("CREATE PLUGGABLE DATABASE AS PROXY of a local PDB"));
        const Pdb* from = findPdb(pdbs, source);
        if (!from || from->status == QLatin1String("UNPLUGGED"))
            noSuchPdb(source);
        // Hot clones came with 12.2; before, the source had to be open read only.
        const bool open = from->openMode == QLatin1String("READ ONLY") ||
                          (from->openMode == QLatin1String("READ WRITE") &&
                           VersionAtLeast(knobs.version, QStringLiteral("12.2")));
        if (!open)
            throw OraError(65081,
                           QStringLiteral("database or pluggable database is not open in read only mode"));
        if (c.sql().contains(QRegularExpression(QStringLiteral("\\bSNAPSHOT\\s+COPY\\b"),
                                                QRegularExpression::CaseInsensitiveOption)))
            created.snapshotParent = from->conId;
    } else if (c.accept("USING")) {
        if (c.peek().kind != TokenKind::String)
            c.fail(905, QStringLiteral("missing keyword"));
        c.take();
    } else if (!c.at("ADMIN")) {
        c.fail(905, QStringLiteral("missing keyword"));
    }
    // The remaining clauses (admin user, storage, file name conversion) are taken as given.
    c.rest();
    int next = 5;
    qint64 uid = 1000000007LL;
    for (const Pdb& p : pdbs) {
        next = std::max(next, p.conId + 1);
        uid = std::max(uid, p.uid);
    }
    created.conId = next;
    created.uid = uid + 7919;
    created.createScn = 2400000 + next;
    ddl::InDdl(session, [&](sqlite3* ddlDb) { writePdb(ddlDb, created); });
}

void alterPdb(SampleSession& session, ddl::Cursor& c)
{
    const Knobs knobs = session.database().knobs();
    if (!containerDatabase(knobs))
        throw OraError(65090, QStringLiteral("operation only allowed in a container database"));
    requireRights(session);
    sqlite3* db = session.connection();
    std::vector<Pdb> pdbs = ReadPdbs(db, knobs);
    const int current = CurrentContainer(knobs, session.context().containerId);

    // The PDBs named: one, ALL [EXCEPT ...], or (inside a PDB) the current one.
    std::vector<QString> names;
    bool all = false; // ALL passes over the PDBs already in the state asked for
    static const char* const actions[] = {"OPEN",   "CLOSE",   "UNPLUG",  "LOGGING", "NOLOGGING",
                                          "ENABLE", "DISABLE", "DEFAULT", "STORAGE", "SET"};
    const bool unnamed =
        std::any_of(std::begin(actions), std::end(actions), [&](const char* a) { return c.at(a); });
    if (unnamed) {
        const auto it =
            std::find_if(pdbs.begin(), pdbs.end(), [&](const Pdb& p) { return p.conId == current; });
        if (it == pdbs.end())
            throw OraError(65046, QStringLiteral("operation not allowed from outside a pluggable database"));
        names.push_back(it->name);
    } else if (c.accept("ALL")) {
        all = true;
        QStringList except;
        if (c.accept("EXCEPT")) {
            do
                except << c.name();
            while (c.accept(","));
        }
        for (const Pdb& p : pdbs)
            if (p.name != QLatin1String("PDB$SEED") && !except.contains(p.name) &&
                p.status != QLatin1String("UNPLUGGED") && (current == 1 || p.conId == current))
                names.push_back(p.name);
    } else {
        do
            names.push_back(c.name());
        while (c.accept(","));
    }
    for (const QString& name : names) {
        const Pdb* p = findPdb(pdbs, name);
        if (!p || (current != 1 && p->conId != current))
            noSuchPdb(name);
        if (name == QLatin1String("PDB$SEED"))
            throw OraError(65017, QStringLiteral("seed pluggable database may not be dropped or altered"));
    }

    const auto each = [&](auto&& change) {
        for (const QString& name : names)
            change(*findPdb(pdbs, name));
    };
    if (c.accept("OPEN")) {
        QString mode = QStringLiteral("READ WRITE");
        if (c.accept("READ")) {
            mode = c.accept("ONLY") ? QStringLiteral("READ ONLY")
                                    : (c.expect("WRITE"), QStringLiteral("READ WRITE"));
        } else if (c.accept("UPGRADE") || c.accept("MIGRATE")) {
            mode = QStringLiteral("MIGRATE");
        }
        const bool restricted = c.accept("RESTRICTED");
        const bool force = c.accept("FORCE");
        if (c.accept("INSTANCES")) {
            c.expect("=");
            c.rest();
        }
        c.expectEnd();
        each([&](Pdb& p) {
            if (p.status == QLatin1String("UNPLUGGED"))
                throw OraError(65086, QStringLiteral("cannot open/close the pluggable database"));
            if (p.openMode != QLatin1String("MOUNTED") && !force && all)
                return;
            if (p.openMode != QLatin1String("MOUNTED") && !force)
                throw OraError(65019, QStringLiteral("pluggable database %1 already open").arg(p.name));
            p.openMode = mode;
            p.restricted = restricted;
            p.openTime = now(session);
            if (mode == QLatin1String("READ WRITE") && p.status == QLatin1String("NEW"))
                p.status = QStringLiteral("NORMAL");
        });
    } else if (c.accept("CLOSE")) {
        if (!c.accept("IMMEDIATE"))
            c.accept("ABORT");
        if (c.accept("INSTANCES")) {
            c.expect("=");
            c.rest();
        }
        c.expectEnd();
        each([&](Pdb& p) {
            if (p.status == QLatin1String("UNPLUGGED"))
                throw OraError(65086, QStringLiteral("cannot open/close the pluggable database"));
            if (p.openMode == QLatin1String("MOUNTED") && all)
                return;
            if (p.openMode == QLatin1String("MOUNTED"))
                throw OraError(65020, QStringLiteral("pluggable database %1 already closed").arg(p.name));
            p.openMode = QStringLiteral("MOUNTED");
            p.restricted = false;
            p.openTime.clear();
        });
    } else if (c.accept("UNPLUG")) {
        c.expect("INTO");
        if (c.peek().kind != TokenKind::String)
            c.fail(905, QStringLiteral("missing keyword"));
        c.take();
        c.expectEnd();
        // No file is written: the description stays with the PDB's record.
        each([&](Pdb& p) {
            if (p.openMode != QLatin1String("MOUNTED"))
                throw OraError(
                    65025,
                    QStringLiteral("Pluggable database %1 is not closed on all instances.").arg(p.name));
            p.status = QStringLiteral("UNPLUGGED");
        });
    } else if (c.at("LOGGING") || c.at("NOLOGGING")) {
        const bool logging = c.take().is("LOGGING");
        c.expectEnd();
        each([&](Pdb& p) { p.logging = logging ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"); });
    } else if (c.at("ENABLE") || c.at("DISABLE")) {
        const bool enable = c.take().is("ENABLE");
        c.expect("FORCE");
        const bool nologging = c.accept("NOLOGGING");
        if (!nologging)
            c.expect("LOGGING");
        c.expectEnd();
        each([&](Pdb& p) {
            if (enable && ((nologging && p.forceLogging) || (!nologging && p.forceNologging)))
                throw OraError(12916,
                               QStringLiteral("cannot use FORCE LOGGING and FORCE NOLOGGING together"));
            (nologging ? p.forceNologging : p.forceLogging) = enable;
        });
    } else {
        // DEFAULT TABLESPACE, STORAGE, SET TIME_ZONE ...: taken as given.
        c.rest();
    }
    ddl::InDdl(session, [&](sqlite3* ddlDb) { each([&](Pdb& p) { writePdb(ddlDb, p); }); });
}

void dropPluggable(SampleSession& session, ddl::Cursor& c)
{
    const Knobs knobs = session.database().knobs();
    if (!containerDatabase(knobs))
        throw OraError(65090, QStringLiteral("operation only allowed in a container database"));
    if (CurrentContainer(knobs, session.context().containerId) != 1)
        throw OraError(65040, QStringLiteral("operation not allowed from within a pluggable database"));
    requireRights(session);
    const QString name = c.name();
    if (c.accept("INCLUDING") || c.accept("KEEP"))
        c.expect("DATAFILES");
    c.expectEnd();
    std::vector<Pdb> pdbs = ReadPdbs(session.connection(), knobs);
    const Pdb* p = findPdb(pdbs, name);
    if (!p)
        noSuchPdb(name);
    if (name == QLatin1String("PDB$SEED"))
        throw OraError(65017, QStringLiteral("seed pluggable database may not be dropped or altered"));
    if (p->openMode != QLatin1String("MOUNTED"))
        throw OraError(65025,
                       QStringLiteral("Pluggable database %1 is not closed on all instances.").arg(name));
    ddl::InDdl(session, [&](sqlite3* ddlDb) { dropPdb(ddlDb, name); });
}

} // namespace

int CurrentContainer(const Knobs& knobs, int sessionContainer)
{
    if (knobs.container == QLatin1String("root"))
        return sessionContainer >= 2 ? sessionContainer : 1;
    if (knobs.container == QLatin1String("pdb"))
        return 3;
    return 0;
}

std::vector<Pdb> ReadPdbs(sqlite3* db, const Knobs& knobs)
{
    if (!containerDatabase(knobs))
        return {};
    std::vector<Pdb> pdbs = {defaultPdb("PDB$SEED", 2, 2718281828LL, "READ ONLY"),
                             defaultPdb("QSPDB1", 3, 1618033988LL, "READ WRITE"),
                             defaultPdb("QSPDB2", 4, 1414213562LL, "MOUNTED")};
    ddl::Sql read(
        db, QStringLiteral("SELECT SUBSTR(NAME, 5), VALUE FROM \"SYS$CONFIG\" WHERE NAME LIKE 'PDB:%'"));
    while (read.step()) {
        const QString name = read.text(0);
        const QString value = read.text(1);
        pdbs.erase(std::remove_if(pdbs.begin(), pdbs.end(), [&](const Pdb& p) { return p.name == name; }),
                   pdbs.end());
        if (value != QLatin1String("DROPPED"))
            pdbs.push_back(decode(name, value));
    }
    read.reset();
    std::sort(pdbs.begin(), pdbs.end(), [](const Pdb& a, const Pdb& b) { return a.conId < b.conId; });
    return pdbs;
}

bool IsPluggableDdl(const QString& sql)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(CREATE|ALTER|DROP)\s+PLUGGABLE\s+DATABASE\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(sql).hasMatch();
}

void ExecutePluggableDdl(SampleSession& session, const QString& sql)
{
    ddl::Cursor c(sql);
    const Token verb = c.take();
    c.expect("PLUGGABLE");
    c.expect("DATABASE");
    if (verb.is("CREATE"))
        return createPdb(session, c);
    if (verb.is("ALTER"))
        return alterPdb(session, c);
    return dropPluggable(session, c);
}

std::pair<int, QString> ContainerFor(SampleSession& session, const QString& name)
{
    const Knobs knobs = session.database().knobs();
    if (!containerDatabase(knobs))
        throw OraError(65090, QStringLiteral("operation only allowed in a container database"));
    if (knobs.container == QLatin1String("root") && name == QLatin1String("CDB$ROOT"))
        return {1, name};
    if (knobs.container == QLatin1String("root") && !session.context().isDba && !session.context().sysdba)
        throw OraError(1031, QStringLiteral("insufficient privileges"));
    std::vector<Pdb> pdbs = ReadPdbs(session.connection(), knobs);
    const Pdb* p = findPdb(pdbs, name);
    // From inside a PDB only the PDB itself is in reach.
    if (!p || p->status == QLatin1String("UNPLUGGED") ||
        (knobs.container == QLatin1String("pdb") && p->conId != CurrentContainer(knobs, 0)))
        noSuchPdb(name);
    return {p->conId, p->name};
}

std::vector<std::vector<QVariant>> PdbRows(SampleSession& session)
{
    std::vector<std::vector<QVariant>> rows;
    const Knobs knobs = session.database().knobs();
    const int current = CurrentContainer(knobs, session.context().containerId);
    for (const Pdb& p : ReadPdbs(session.connection(), knobs)) {
        if (current != 1 && p.conId != current)
            continue;
        const bool mounted = p.openMode == QLatin1String("MOUNTED");
        rows.push_back(
            {p.conId, p.uid, p.uid, QStringLiteral("%1").arg(p.uid, 32, 16, QLatin1Char('0')).toUpper(),
             p.name, p.openMode,
             mounted ? QVariant() : QVariant(p.restricted ? QStringLiteral("YES") : QStringLiteral("NO")),
             mounted ? QVariant() : QVariant(p.openTime), p.createScn, mounted ? 0 : 1073741824LL, 8192,
             QStringLiteral("ENABLED"), p.snapshotParent, p.status, p.logging,
             p.forceLogging ? QStringLiteral("YES") : QStringLiteral("NO"),
             p.forceNologging ? QStringLiteral("YES") : QStringLiteral("NO"),
             p.proxy ? QStringLiteral("YES") : QStringLiteral("NO")});
    }
    return rows;
}

std::vector<std::vector<QVariant>> PdbFileRows(SampleSession& session)
{
    std::vector<std::vector<QVariant>> rows;
    const Knobs knobs = session.database().knobs();
    if (CurrentContainer(knobs, session.context().containerId) != 1)
        return rows;
    struct File
    {
        const char* tablespace;
        int ts;
        const char* name;
        bool temporary;
        qint64 bytes;
    };
    static const File files[] = {{"SYSTEM", 0, "system01.dbf", false, 283115520},
                                 {"SYSAUX", 1, "sysaux01.dbf", false, 346030080},
                                 {"UNDOTBS1", 2, "undotbs01.dbf", false, 104857600},
                                 {"TEMP", 3, "temp01.dbf", true, 37748736},
                                 {"USERS", 4, "users01.dbf", false, 5242880}};
    for (const Pdb& p : ReadPdbs(session.connection(), knobs)) {
        if (p.status == QLatin1String("UNPLUGGED"))
            continue;
        const QString folder = p.name == QLatin1String("PDB$SEED") ? QStringLiteral("pdbseed") : p.name;
        // A PDB created here has files of today's instance; the others came with the database.
        const QString created =
            QString::fromLatin1(p.createScn >= 2400000 ? startupTime : "2024-01-01 00:00:00");
        int number = 0;
        for (const File& f : files) {
            ++number;
            // The seed has no user tablespace.
            if (f.ts == 4 && p.name == QLatin1String("PDB$SEED"))
                continue;
            rows.push_back(
                {p.conId, p.conId * 100 + number,
                 QStringLiteral("/u01/oradata/QSCDB/%1/%2").arg(folder, QString::fromLatin1(f.name)),
                 QString::fromLatin1(f.tablespace), f.ts, f.temporary ? 1 : 0, f.bytes, 8192, created});
        }
    }
    return rows;
}

} // namespace sample::instance
