/*
 * Works out which tables a SQL statement reads and writes by stepping through SQLite's EXPLAIN
 * listing instead of running it. Opcodes that open a cursor name a root page, which is mapped
 * through sqlite_schema to a table number and filed in a sorted list. ShareTable compares two such
 * lists and depends on that order. Whatever the listing cannot account for ends the scan with
 * empty lists and known left false, so empty lists mean "no tables" only when known is true.
 */
#include "platform/db/sample/sampletableaccess.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/sampleerrors.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <array>

namespace sample {

namespace {

constexpr int kOpcodeColumn = 1, kP2Column = 3, kP3Column = 4, kP4Column = 5, kP5Column = 6;
constexpr int kP2IsRegister = 0x10; // OPFLAG_P2ISREG: a root page made at run time

// Functions whose value comes from SQL of their own or the instance's shared state.
bool RunsSqlOrReadsInstance(const QString& functionName)
{
    // A function that runs SQL or reads shared state must start with one of these, or its program
    // passes as known.
    static const std::array<QLatin1String, 5> prefixes = {
        QLatin1String("ora_plsql"), QLatin1String("ora_nested"), QLatin1String("ora_stat_"),
        QLatin1String("ora_cache_stat"), QLatin1String("ora_segment_stat")};
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](QLatin1String prefix) { return functionName.startsWith(prefix); });
}

// A user table's number from its SQLite name ("O123"), else 0.
qint64 UserTableNumber(const QString& name)
{
    if (name.size() < 2 || name.front() != QLatin1Char('O'))
        return 0;
    bool ok = false;
    const qint64 number = QStringView(name).mid(1).toLongLong(&ok);
    // The digit test refuses a sign that toLongLong would accept: "O+12" parses as 12 but gives 0.
    return ok && number > 0 && name.at(1).isDigit() ? number : 0;
}

// Each root page of the schema's tables and indexes, as its table's number (0: the catalog's).
void ReadRootPages(sqlite3* db, bool temp, QHash<qint64, qint64>& tableOfRoot)
{
    ddl::Sql roots(db, QStringLiteral("SELECT rootpage, tbl_name FROM %1.sqlite_schema WHERE rootpage > 0")
                           .arg(temp ? QLatin1String("temp") : QLatin1String("main")));
    while (roots.step()) {
        const qint64 number = UserTableNumber(roots.text(1));
        // An index's tbl_name is its table's, so both roots lead to one number. The minus keeps
        // O12 of temp (-12) apart from O12 of main (12).
        tableOfRoot.insert(roots.integer(0), temp ? -number : number);
    }
}

void AddOnce(std::vector<qint64>& tables, qint64 table)
{
    const auto at = std::lower_bound(tables.begin(), tables.end(), table);
    if (at == tables.end() || *at != table)
        tables.insert(at, table);
}

} // namespace

TableAccess ProgramTableAccess(sqlite3* db, const QString& sql)
{
    TableAccess access;
    try {
        ddl::Sql listing(db, QStringLiteral("EXPLAIN ") + sql);
        std::array<QHash<qint64, qint64>, 2> tableOfRoot; // main, temp
        std::array<bool, 2> rootsRead = {false, false};
        while (listing.step()) {
            const QString opcode = listing.text(kOpcodeColumn);
            if (opcode.startsWith(QLatin1String("VOpen")) || opcode == QLatin1String("VUpdate"))
                return {};
            if (opcode == QLatin1String("Function") || opcode == QLatin1String("PureFunc") ||
                opcode.startsWith(QLatin1String("AggStep")) || opcode == QLatin1String("AggInverse")) {
                const QString p4 = listing.text(kP4Column);
                if (RunsSqlOrReadsInstance(p4.left(p4.indexOf(QLatin1Char('(')))))
                    return {};
            } else if (opcode == QLatin1String("OpenRead") || opcode == QLatin1String("OpenWrite") ||
                       opcode == QLatin1String("ReopenIdx")) {
                const qint64 database = listing.integer(kP3Column);
                // P3 is 0 for main, 1 for temp and higher for attached databases. With the P5 flag
                // set, P2 is a register and not a page to look up.
                if (database < 0 || database > 1 || (listing.integer(kP5Column) & kP2IsRegister))
                    return {};
                const auto schema = static_cast<size_t>(database);
                if (!rootsRead[schema]) {
                    rootsRead[schema] = true;
                    ReadRootPages(db, schema == 1, tableOfRoot[schema]);
                }
                const auto table = tableOfRoot[schema].constFind(listing.integer(kP2Column));
                // The schema table has no row for itself, so a program that opens it ends here
                // too.
                if (table == tableOfRoot[schema].constEnd())
                    return {};
                const bool write = opcode == QLatin1String("OpenWrite");
                if (*table != 0)
                    AddOnce(write ? access.written : access.read, *table);
                else if (!write)
                    access.readsCatalog = true;
            }
        }
    } catch (const EDatabaseError&) {
        // Tables gathered before the error are dropped, so no partial list gets out.
        return {};
    }
    access.known = true;
    return access;
}

bool ShareTable(const std::vector<qint64>& some, const std::vector<qint64>& others)
{
    // One merge pass, both lists ascending: for {3,7} and {5,7} it steps past 3, then 5, and meets
    // at 7.
    auto a = some.begin();
    auto b = others.begin();
    while (a != some.end() && b != others.end()) {
        if (*a == *b)
            return true;
        *a < *b ? ++a : ++b;
    }
    return false;
}

} // namespace sample
