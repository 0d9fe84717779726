// The block the script name table window sends (a cursor FOR loop inserting each row, inside
// an inner BEGIN ... END) over 100,000 rows of the sample database, beside the one INSERT ...
// SELECT that fills the table alike, in the same run: the block as the window writes it (the
// runner makes it one INSERT ... SELECT), and the same block with a handler in its inner block
// (which the runner must run row by row). Each run fills an empty table. With an argument,
// that many rows.
//
// Build: cmake --build <dir> --target samplecursorloopbench;
// run: <dir>/bench/db/samplecursorloopbench [rows]

#include "benchlogon.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledriver.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

qint64 Count(TqzConnection& connection)
{
    TqzQuery count;
    count.setConnection(&connection);
    count.setSQL(QStringLiteral("SELECT COUNT(*) FROM DST"));
    count.open();
    return count.fields(0).asInteger();
}

// Fills the empty table with the statement; its seconds, after checking every row came.
double Fill(TqzConnection& connection, const QString& sql, int rows, const char* what)
{
    RunTimed(connection, QStringLiteral("DELETE FROM DST"));
    RunTimed(connection, QStringLiteral("COMMIT"));
    const double seconds = RunTimed(connection, sql);
    RunTimed(connection, QStringLiteral("COMMIT"));
    const qint64 filled = Count(connection);
    std::printf("%s: %.3f s (%lld rows)\n", what, seconds, static_cast<long long>(filled));
    return filled == rows ? seconds : -1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    qzdb::registerSampleDriver();
    TqzConnection connection;
    const auto database = OpenBenchConnection(connection, QStringLiteral("sample:memory:cursorloopbench"));
    RunTimed(connection, QStringLiteral("CREATE TABLE SRC (OWNER VARCHAR2(30), OBJECT_NAME VARCHAR2(30), "
                                        "OBJECT_TYPE VARCHAR2(30))"));
    RunTimed(connection, QStringLiteral("CREATE TABLE DST (OWNER VARCHAR2(255), OBJECT_NAME VARCHAR2(255), "
                                        "OBJECT_TYPE VARCHAR2(255), SCRIPT_NAME VARCHAR2(40))"));
    RunTimed(connection, QStringLiteral("BEGIN FOR i IN 1 .. %1 LOOP INSERT INTO SRC VALUES "
                                        "('BENCH', 'T' || i, 'TABLE'); END LOOP; END;")
                             .arg(rows));
    RunTimed(connection, QStringLiteral("COMMIT"));

    const QString loop = QStringLiteral("DECLARE\n"
                                        "  CURSOR CDATA IS SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM SRC;\n"
                                        "BEGIN\n"
                                        "  FOR RDATA IN CDATA LOOP\n"
                                        "    BEGIN\n"
                                        "      INSERT INTO DST\n"
                                        "        VALUES(RDATA.OWNER, RDATA.OBJECT_NAME, RDATA.OBJECT_TYPE, "
                                        "RDATA.OBJECT_NAME || '.SQL');\n"
                                        "    %1END;\n"
                                        "  END LOOP;\n"
                                        "END;");
    const double set = Fill(connection,
                            QStringLiteral("INSERT INTO DST SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, "
                                           "OBJECT_NAME || '.SQL' FROM SRC"),
                            rows, "INSERT ... SELECT");
    const double window = Fill(connection, loop.arg(QString()), rows, "the window's block");
    const double runner =
        Fill(connection, loop.arg(QStringLiteral("EXCEPTION WHEN DUP_VAL_ON_INDEX THEN NULL; ")), rows,
             "the block with a handler (row by row)");
    if (set <= 0 || window < 0 || runner < 0)
        return 1;
    std::printf("the window's block / INSERT ... SELECT: %.2f\n", window / set);
    std::printf("the block with a handler / INSERT ... SELECT: %.2f\n", runner / set);
    return 0;
}
