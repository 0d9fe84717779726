// Speed of code assist on the sample database: the candidate list of a table of 1,000
// columns (the most Oracle allows) from the typed token to the rows the popup shows, for a
// dot after the table's name, after an alias of the statement in the editor, and after an
// owner and the table with letters typed; and the object list of a bare word. Each request
// runs every dictionary statement again, as the editor asks for it. Reports the first run,
// the best and the median. Goal: the 1,000-column list in under 50 ms.
//
// Figures on the shared development machine (Release, 30 runs, three runs of the program):
//   1,000 columns, table name and dot      first 6.4-7.6 ms, best 2.4-2.5 ms, median 2.5-2.7 ms
//   1,000 columns, alias and dot           first 3.1-3.5 ms, best 2.4-2.5 ms, median 2.6-2.9 ms
//   1,000 columns, owner, table, letters   first 3.1-3.9 ms, best 2.6 ms,     median 2.7-3.0 ms
//   bare word (3 objects, 967 words)       first 2.3-2.9 ms, best 0.1 ms,     median 0.1-0.2 ms
//
// Build: cmake --build <dir> --target bench_codeassist
// Run:   <dir>/bench/sqltext/bench_codeassist [runs]

#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledriver.h"
#include "sqltext/qzcodeassistrequest.h"
#include "sqltext/qzreserve.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("sample:memory:codeassistbench");
constexpr int kColumns = 1000;

// BENCH.WIDE: 1,000 columns of mixed types, the first two its primary key.
void Seed(TqzConnection& connection)
{
    QStringList columns;
    for (int i = 1; i <= kColumns; ++i) {
        static const char* const types[] = {"NUMBER(10,2)", "VARCHAR2(40 CHAR)", "DATE", "CHAR(4)", "NUMBER"};
        columns
            << QStringLiteral("COL_%1 %2").arg(i, 4, 10, QLatin1Char('0')).arg(QLatin1String(types[i % 5]));
    }
    columns << QStringLiteral("CONSTRAINT WIDE_PK PRIMARY KEY (COL_0001, COL_0002)");
    TqzQuery ddl;
    ddl.setConnection(&connection);
    ddl.setParamCreate(false);
    ddl.setSQL(QStringLiteral("CREATE TABLE WIDE (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')'));
    ddl.execSQL();
}

struct Figures
{
    double first = 0; // the first request: nothing prepared yet
    double best = 0;
    double median = 0;
    size_t items = 0;
};

Figures Measure(TqzCodeAssistService& service, const TqzCodeAssistRequest& request, int runs)
{
    std::vector<double> times;
    size_t items = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<TqzCodeAssistResult> result = service.Request(request);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        items = result ? result->List.Items.size() : 0;
    }
    const double first = times.front();
    std::sort(times.begin(), times.end());
    return {first, times.front(), times[times.size() / 2], items};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qzdb::registerSampleDriver();
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 30;

    // Held for the run: a memory database lives while anyone has it open.
    const std::shared_ptr<sample::SampleDatabase> database = sample::SampleDatabase::open(kDatabase);
    database->createUser(QStringLiteral("BENCH"), QStringLiteral("bench"));
    TqzConnection connection;
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("BENCH"));
    connection.setParam(QStringLiteral("Password"), QStringLiteral("bench"));
    connection.setParam(QStringLiteral("Database"), kDatabase);
    connection.open();
    Seed(connection);

    TqzQuery query;
    query.setConnection(&connection);
    TqzCodeAssistService service(&query);
    TqzCodeAssistRequest request;
    request.Connection.UserName = QStringLiteral("BENCH");
    request.Connection.DBVer = 190000;
    FillReservedWords(request.ReserveWords);

    struct Case
    {
        const char* label;
        const char* token;
        const char* statement;
    };
    const Case cases[] = {
        {"1,000 columns, table name and dot", "WIDE.", ""},
        {"1,000 columns, alias and dot", "w.", "SELECT w.\n  FROM WIDE w\n WHERE w.COL_0001 = :ID"},
        {"1,000 columns, owner, table, letters", "BENCH.WIDE.COL_05", ""},
        {"bare word (objects, reserved words)", "WI", ""},
    };
    std::printf("%-40s %10s %10s %10s %8s\n", "request", "first ms", "best ms", "median ms", "items");
    for (const Case& c : cases) {
        request.Token = QString::fromUtf8(c.token);
        request.Lines = QString::fromUtf8(c.statement).split(QLatin1Char('\n'));
        const Figures f = Measure(service, request, runs);
        std::printf("%-40s %10.2f %10.2f %10.2f %8zu\n", c.label, f.first, f.best, f.median, f.items);
    }
    return 0;
}
