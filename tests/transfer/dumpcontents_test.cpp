// The users and tables of impdp's SQL files: quoted owner-qualified names, doubles without
// regard to case, sorting, statements cut by the 32 KB blocks the file is read in, and the
// rows READ_TEXT_FILE gives.

#include "transfer/dumpcontents.h"

#include "common/qzencoding.h"
#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <QBuffer>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

struct Scan
{
    QStringList Users;
    QStringList Tables;
    bool Complete = false;
};

Scan Read(const QByteArray& file, const std::function<bool()>& stopped = {},
          std::function<QString(const QByteArray&)> decode = {})
{
    QByteArray data = file;
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    TDumpSqlScanner scanner;
    QStringDecoder decoder(QStringDecoder::Utf8);
    if (!decode)
        decode = [&](const QByteArray& bytes) { return decoder.decode(bytes); };
    Scan scan;
    scan.Complete = ScanDumpSql(device, scanner, decode, stopped);
    scan.Users = scanner.Users();
    scan.Tables = scanner.Tables();
    return scan;
}

// What impdp writes for a table: a comment header, the statement with a blank after the name.
QByteArray Table(const char* owner, const char* table)
{
    return QByteArray("-- new object type path: SCHEMA_EXPORT/TABLE/TABLE\nCREATE TABLE \"") + owner +
           "\".\"" + table +
           "\" \n   (\t\"ID\" NUMBER(5,0) NOT NULL ENABLE\n   ) SEGMENT CREATION IMMEDIATE ;\n";
}

TEST(DumpSqlScan, OwnersAndTablesAreTakenFromEveryCreateTable)
{
    const QByteArray file =
        QByteArray("-- CONNECT QSADMIN\nALTER SESSION SET EVENTS '10150 TRACE NAME CONTEXT "
                   "FOREVER, LEVEL 1';\n") +
        Table("SCOTT", "EMP") + Table("HR", "EMPLOYEES") + Table("SCOTT", "DEPT") +
        // Not at the start of a line, and an index: no table.
        "-- CREATE TABLE \"X\".\"Y\" \nCREATE INDEX \"HR\".\"EMP_IX\" ON \"HR\".\"EMPLOYEES\" "
        "(\"ID\") ;\n";
    const Scan scan = Read(file);
    EXPECT_TRUE(scan.Complete);
    EXPECT_EQ(scan.Users, QStringList({"HR", "SCOTT"}));
    EXPECT_EQ(scan.Tables, QStringList({"HR.EMPLOYEES", "SCOTT.DEPT", "SCOTT.EMP"}));
}

TEST(DumpSqlScan, DoublesWithoutRegardToCaseAreKeptOnceAndSortingIgnoresCase)
{
    const QByteArray file = Table("app", "orders") + Table("APP", "ORDERS") + Table("App", "Beta") +
                            Table("APP", "alpha") + Table("zed", "Z");
    const Scan scan = Read(file);
    EXPECT_EQ(scan.Users, QStringList({"app", "zed"}));
    EXPECT_EQ(scan.Tables, QStringList({"APP.alpha", "App.Beta", "app.orders", "zed.Z"}));
}

TEST(DumpSqlScan, QuotedNamesKeepBlanksDotsAndDoubledQuotes)
{
    for (const HostileName& h : kHostileNames) {
        // As impdp writes a name: in double quotes, an inner quote doubled.
        const QString quoted =
            QLatin1Char('"') + h.name().replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        const QString text = QStringLiteral("\"APP\".") + quoted + QStringLiteral(" \n   (\t\"ID\" NUMBER)");
        EXPECT_EQ(DumpTableName(text), QStringLiteral("APP.") + h.name()) << h.Name;
    }
    EXPECT_EQ(DumpTableName(QStringLiteral("\"HR\".\"EMPLOYEES\" ")), QStringLiteral("HR.EMPLOYEES"));
    EXPECT_EQ(DumpTableName(QStringLiteral("SCOTT.EMP (ID NUMBER)")), QStringLiteral("SCOTT.EMP"));
    // Nothing that reads as a name: nothing taken.
    EXPECT_EQ(DumpTableName(QStringLiteral("\"unclosed")), QString());
    EXPECT_EQ(DumpTableName(QStringLiteral(" (ID NUMBER)")), QString());
    EXPECT_EQ(DumpTableName(QStringLiteral("\"HR\".")), QString());
}

TEST(DumpSqlScan, AStatementCutByABlockIsFoundAndAShortFileIsReadOnce)
{
    // Filler lines so that a statement straddles the first block's end at every offset
    // around the marker and the name.
    for (int shift = -40; shift <= 40; shift += 3) {
        QByteArray file;
        while (file.size() < 32768 + shift - 30)
            file += "-- filler line of the SQL file\n";
        file += Table("SCOTT", "EMP");
        file += Table("HR", "社員");
        const Scan scan = Read(file);
        EXPECT_EQ(scan.Tables, QStringList({"HR.社員", "SCOTT.EMP"})) << shift;
    }
    // A last line without a line break counts; a short file is decoded only as far as read.
    const Scan scan = Read("CREATE TABLE \"A\".\"B\" ");
    EXPECT_EQ(scan.Tables, QStringList{"A.B"});
}

TEST(DumpSqlScan, ACharacterCutByABlockReachesAStatelessDecoderWhole)
{
    // The window decodes impdp's SQL file in the tool's character set with DecodeInCharset,
    // which keeps nothing from one call to the next.
    const QString name = QStringLiteral("社員表示名");
    const QByteArray table = EncodeInCharset(QString::fromUtf8(Table("HR", "社員表示名")), "Shift_JIS");
    const qsizetype nameAt = table.indexOf(EncodeInCharset(name, "Shift_JIS"));
    ASSERT_GT(nameAt, 0);
    for (int cut = 1; cut < 10; ++cut) {
        // The block ends `cut` bytes into the name.
        const qsizetype filler = 32768 - cut - nameAt;
        const QByteArray file = "--" + QByteArray(filler - 3, 'x') + "\n" + table;
        const Scan scan =
            Read(file, {}, [](const QByteArray& bytes) { return DecodeInCharset(bytes, "Shift_JIS"); });
        EXPECT_EQ(scan.Tables, QStringList{QStringLiteral("HR.") + name}) << cut;
    }
}

TEST(DumpSqlScan, EscapeAfterAFullBlockKeepsWhatWasFound)
{
    QByteArray file = Table("SCOTT", "EMP");
    while (file.size() < 3 * 32768)
        file += "-- filler line of the SQL file\n";
    file += Table("HR", "LATE");
    int asked = 0;
    const Scan scan = Read(file, [&] { return ++asked == 1; });
    EXPECT_FALSE(scan.Complete);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(scan.Tables, QStringList{"SCOTT.EMP"});
}

TEST(DumpSqlScan, RowsOfTheManagedInstanceNameATableAnywhereInTheRow)
{
    TDumpSqlScanner scanner;
    for (const char* row :
         {"-- new object type path: SCHEMA_EXPORT/TABLE/TABLE", "  CREATE TABLE \"HR\".\"JOBS\" ",
          "   (\t\"JOB_ID\" VARCHAR2(10))", "CREATE TABLE \"hr\".\"jobs\" "})
        scanner.TakeRow(QString::fromUtf8(row));
    EXPECT_EQ(scanner.Tables(), QStringList{"HR.JOBS"});
    EXPECT_EQ(scanner.Users(), QStringList{"HR"});
}

} // namespace
