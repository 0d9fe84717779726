// The export and import stand-ins run as real processes on a sample database file: TEASHOP
// exported and imported into a new user, parameter files that cannot be read, names that need
// quotes, and the database held in another program's memory.

#include "standinexpfixture.h"

#include "support/testenv.h"

#include <functional>

using namespace standintest;

TEST_F(StandInExport, TeashopExportedAndImportedIntoANewUserIsTheSame)
{
    const QString parFile = folders.root() + QStringLiteral("/EXP.PRM");
    // The lines the export window writes for one user.
    WriteFile(parFile, QStringLiteral(
                           "FILE=\"%1\"\r\nLOG=\"%2\"\r\nBUFFER=4096\r\nRECORDLENGTH=1024\r\nCOMPRESS=Y\r\n"
                           "GRANTS=Y\r\nINDEXES=Y\r\nROWS=Y\r\nCONSTRAINTS=Y\r\nRECORD=Y\r\nCONSISTENT=N\r\n"
                           "STATISTICS=NONE\r\nOWNER=(\r\n\"TEASHOP\"\r\n)\r\n")
                           .arg(dump, folders.root() + QStringLiteral("/EXP.LOG")));
    const ToolRun exported =
        RunTool(QStringLiteral("exp"), {QStringLiteral("PARFILE=") + parFile}, Logon("TEASHOP"));
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.err.contains(QStringLiteral("exporting table ODD_VALUES")));
    EXPECT_TRUE(exported.err.contains(QStringLiteral("Export terminated successfully without warnings.")));
    QFile log(folders.root() + QStringLiteral("/EXP.LOG"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("exporting table TEA_ORDER ")));

    const QString impFile = folders.root() + QStringLiteral("/Imp.PRM");
    WriteFile(impFile,
              QStringLiteral("FILE=\"%1\"\r\nGRANTS=Y\r\nINDEXES=Y\r\nROWS=Y\r\nCONSTRAINTS=Y\r\nIGNORE=N\r\n"
                             "COMMIT=N\r\nDESTROY=N\r\nFROMUSER=(\r\n\"TEASHOP\"\r\n)\r\nTOUSER=(\r\n"
                             "\"COPY1\"\r\n)\r\n")
                  .arg(dump));
    const ToolRun imported =
        RunTool(QStringLiteral("imp"), {QStringLiteral("PARFILE=") + impFile}, Logon("QSADMIN"));
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.err.contains(QStringLiteral("Import terminated successfully without warnings.")))
        << imported.err.toStdString();

    ExpectCopyOfTeashop(QStringLiteral("COPY1"));

    // Again onto the copy: IGNORE=N reports each object that is there and leaves its rows;
    // IGNORE=Y goes on into the tables, where the key refuses the rows there are.
    const ToolRun again =
        RunTool(QStringLiteral("imp"), {QStringLiteral("PARFILE=") + impFile}, Logon("QSADMIN"));
    EXPECT_EQ(again.exitCode, 5);
    EXPECT_TRUE(
        again.err.contains(QStringLiteral("IMP-00017: following statement failed with ORACLE error 955:")));
    EXPECT_TRUE(again.err.contains(QStringLiteral("Import terminated successfully with warnings.")));
    EXPECT_FALSE(again.err.contains(QStringLiteral("IMP-00019")));
    const ToolRun ignored = RunTool(QStringLiteral("imp"),
                                    {QStringLiteral("FILE=") + dump, QStringLiteral("FROMUSER=TEASHOP"),
                                     QStringLiteral("TOUSER=COPY1"), QStringLiteral("TABLES=ODD_VALUES"),
                                     QStringLiteral("IGNORE=Y")},
                                    Logon("QSADMIN"));
    EXPECT_EQ(ignored.exitCode, 5);
    EXPECT_FALSE(ignored.err.contains(QStringLiteral("IMP-00017"))) << ignored.err.toStdString();
    EXPECT_TRUE(ignored.err.contains(QStringLiteral("IMP-00019: row rejected due to ORACLE error 1")));
    std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM COPY1.ODD_VALUES"), QStringList{"3"});
}

TEST_F(StandInExport, ParameterFilesThatCannotBeReadFail)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"FILE=\"%1\"\nOWNER=TEASHOP\nFILEZ=x\n", "LRM-00101: unknown parameter name 'FILEZ'"},
        {"FILE=\"%1\nOWNER=TEASHOP\n", "LRM-00116: syntax error"},
        {"FILE=\"%1\"\nTABLES=(TEA_SHOP,\n", "LRM-00116: syntax error"},
        {"FILE=\"%1\"\nROWS=MAYBE\nOWNER=TEASHOP\n",
         "LRM-00121: 'MAYBE' is not an allowable value for 'rows'"},
        {"FILE=\"%1\"\nOWNER TEASHOP\n", "LRM-00108: invalid positional parameter value 'OWNER'"},
        {"FILE=\"%1\"\nLOG=(a, b)\nOWNER=TEASHOP\n",
         "LRM-00112: multiple values not allowed for parameter 'log'"},
        {"FILE=\"%1\"\nFULL=Y\nOWNER=TEASHOP\n", "EXP-00026: conflicting modes specified"},
    };
    const QString parFile = folders.root() + QStringLiteral("/bad.prm");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QFile::remove(dump);
        WriteFile(parFile, QString::fromUtf8(c.text).arg(dump));
        const ToolRun run =
            RunTool(QStringLiteral("exp"), {QStringLiteral("PARFILE=") + parFile}, Logon("TEASHOP"));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.error))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("EXP-00000: Export terminated unsuccessfully")));
        EXPECT_FALSE(QFile::exists(dump));
    }
    const ToolRun missing = RunTool(
        QStringLiteral("imp"), {QStringLiteral("PARFILE=") + folders.root() + QStringLiteral("/none.prm")},
        Logon("TEASHOP"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("LRM-00109: could not open parameter file")));
    const ToolRun noMode = RunTool(QStringLiteral("imp"), {QStringLiteral("FILE=") + dump}, Logon("TEASHOP"));
    EXPECT_EQ(noMode.exitCode, 1);
    EXPECT_TRUE(noMode.err.contains(QStringLiteral("IMP-00031")));

    // A dump whose header names a character set other than UTF-8 (JA16SJIS) is not one of ours.
    const QString foreign = folders.root() + QStringLiteral("/foreign.dmp");
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x03\x03\x40"
               "EXPORT:V19.00.00\nDTEASHOP\nRUSERS\nEXIT\n");
    file.close();
    const ToolRun refused =
        RunTool(QStringLiteral("imp"), {QStringLiteral("FILE=") + foreign, QStringLiteral("FULL=Y")},
                Logon("QSADMIN"));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(
        QStringLiteral("IMP-00010: not a valid export file, header failed verification")))
        << refused.err.toStdString();
}

TEST_F(StandInExport, HostileTableNamesGoThroughTablesAndTheirDdl)
{
    QStringList lines;
    QStringList importLines;
    {
        std::unique_ptr<TqzConnection> owner = connect(QStringLiteral("TEASHOP"));
        for (const HostileName& h : kHostileNames) {
            if (h.ObjectKind != HostileName::Table)
                continue;
            exec(*owner, HostileCreateStatement(h, QStringLiteral("TEASHOP")));
            exec(*owner, QStringLiteral("INSERT INTO %1 VALUES (7, 'r %2')")
                             .arg(h.quoted(), h.name().replace(QLatin1Char('\''), QStringLiteral("''"))));
            // As the windows write them: plain names in double quotes, others between
            // backslash-quote pairs.
            const bool plain = h.name() == h.name().toUpper() && !h.name().contains(QLatin1Char(' ')) &&
                               !h.name().contains(QLatin1Char('.')) && !h.name().contains(QLatin1Char('/')) &&
                               !h.name().contains(QLatin1Char('\''));
            lines << (plain ? QStringLiteral("\"TEASHOP.%1\"").arg(h.name())
                            : QStringLiteral("\\\"TEASHOP\\\".\\\"%1\\\"").arg(h.name()));
            importLines << (plain ? QStringLiteral("\"%1\"").arg(h.name())
                                  : QStringLiteral("\\\"%1\\\"").arg(h.name()));
        }
        exec(*owner, "COMMIT");
    }
    const QString parFile = folders.root() + QStringLiteral("/EXP.PRM");
    WriteFile(parFile, QStringLiteral("FILE=\"%1\"\r\nROWS=Y\r\nTABLES=(\r\n%2\r\n)\r\n")
                           .arg(dump, lines.join(QStringLiteral("\r\n,\r\n"))));
    const ToolRun exported =
        RunTool(QStringLiteral("exp"), {QStringLiteral("PARFILE=") + parFile}, Logon("TEASHOP"));
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_FALSE(exported.err.contains(QStringLiteral("does not exist"))) << exported.err.toStdString();

    // The import window's list of the dump: every table under its owner, named as it is.
    TDumpScanner scanner("UTF-8");
    QFile file(dump);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(ScanDump(file, scanner, {}));
    EXPECT_EQ(scanner.Users(), QStringList{QStringLiteral("TEASHOP")});
    QStringList scanned;
    for (const QString& name : HostileNamesOf(HostileName::Table))
        scanned << QStringLiteral("TEASHOP.") + name;
    EXPECT_EQ(scanner.Tables(), scanned);
    const QString impFile = folders.root() + QStringLiteral("/Imp.PRM");
    WriteFile(impFile,
              QStringLiteral("FILE=\"%1\"\r\nFROMUSER=(\r\n\"TEASHOP\"\r\n)\r\nTOUSER=(\r\n\"COPY1\"\r\n)\r\n"
                             "TABLES=(\r\n%2\r\n)\r\n")
                  .arg(dump, importLines.join(QStringLiteral(",\r\n"))));
    const ToolRun imported =
        RunTool(QStringLiteral("imp"), {QStringLiteral("PARFILE=") + impFile}, Logon("QSADMIN"));
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.err.contains(QStringLiteral("without warnings"))) << imported.err.toStdString();

    std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
    for (const HostileName& h : kHostileNames) {
        if (h.ObjectKind != HostileName::Table)
            continue;
        SCOPED_TRACE(h.Name);
        EXPECT_EQ(rows(*admin, QStringLiteral("SELECT ID, NOTE FROM COPY1.%1").arg(h.quoted())),
                  QStringList{QStringLiteral("7|r ") + h.name()});
    }
    // Only the tables named came over.
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM ALL_TABLES WHERE OWNER = 'COPY1'"),
              QStringList{QString::number(HostileNamesOf(HostileName::Table).size())});
}

TEST_F(StandInExport, ImportReadsADumpsValuesAsTheyWereWritten)
{
    // Number texts as a dump may hold them, each bound as QByteArray::toDouble reads it.
    const QList<QByteArray> numbers = {"0.01",
                                       "-0.001",
                                       "1234.5",
                                       "199.99",
                                       "0.1",
                                       "3.14159265358979",
                                       "1e-5",
                                       "2.5E+10",
                                       "-6.02e-23",
                                       "0.30000000000000004",
                                       "9007199254740993.5",
                                       "1.7976931348623157e308",
                                       "2.2250738585072014e-308",
                                       "4.9e-324",
                                       "2.4703282292062328e-324",
                                       "8.98846567431158e307",
                                       "+5",
                                       " 5",
                                       "1.",
                                       ".5",
                                       "-0.0",
                                       "0.0",
                                       "0e5",
                                       "1e-400"};
    // Long text whose backslashes fall across the reader's 1 MiB blocks.
    QByteArray longText(3 * (1 << 20) / 2, 'x');
    for (qsizetype i = (1 << 20) - 40; i < longText.size(); i += 1000)
        longText[i] = '\\';
    QByteArray dumpText = "\x03\x03\x69"
                          "EXPORT:V19.00.00\nDTEASHOP\nRTABLES\nCONNECT TEASHOP\nTABLE \"VALS\"\n"
                          "DDL TABLE\tCREATE TABLE \"VALS\" (\\n  \"ID\" NUMBER(4),\\n  \"N\" NUMBER,\\n  "
                          "\"F\" BINARY_DOUBLE,\\n  \"T\" VARCHAR2(100),\\n  \"DOC\" CLOB\\n)\n"
                          "COLUMNS\tNID\tNN\tFF\tST\tCDOC\n";
    for (qsizetype i = 0; i < numbers.size(); ++i)
        dumpText += "ROW\t" + QByteArray::number(i) + '\t' + numbers[i] + '\t' + numbers[i] + "\tn\\\\N\\t" +
                    QByteArray::number(i) + "\\\\\t\\N\n";
    dumpText += "ROW\t100\t\\N\t\\N\ta\\rb\\nc\\\\\\N\\xy\\\t" + longText + "\n";
    dumpText += "ROW\t101\t123456789012345678\t-9223372036854775808\tend\t\\N\n";
    dumpText += "ENDTABLE 26\nEXIT"; // no newline at the end
    {
        QFile file(dump);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(dumpText);
    }
    const ToolRun imported = RunTool(
        QStringLiteral("imp"),
        {QStringLiteral("FILE=") + dump, QStringLiteral("FROMUSER=TEASHOP"), QStringLiteral("TOUSER=COPY1")},
        Logon("QSADMIN"));
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.err.contains(QStringLiteral("26 rows imported"))) << imported.err.toStdString();

    std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
    TqzQuery query;
    query.setConnection(admin.get());
    query.setSQL(QStringLiteral("SELECT ID, N, F, T, DOC FROM COPY1.VALS ORDER BY ID"));
    query.open();
    qsizetype i = 0;
    for (; !query.eof() && i < numbers.size(); query.next(), ++i) {
        SCOPED_TRACE(numbers[i].toStdString());
        const double expected = numbers[i].toDouble();
        ASSERT_EQ(query.fields(0).value().toLongLong(), i);
        for (int column : {1, 2}) {
            // The same bits; zero of either sign counts as zero.
            const double stored = query.fields(column).value().toDouble();
            EXPECT_TRUE(std::memcmp(&stored, &expected, sizeof stored) == 0 || (stored == 0 && expected == 0))
                << column << ": " << stored << " != " << expected;
        }
        EXPECT_EQ(query.fields(3).value().toString(), QStringLiteral("n\\N\t%1\\").arg(i));
        EXPECT_TRUE(query.fields(4).value().isNull());
    }
    ASSERT_EQ(i, numbers.size());
    ASSERT_FALSE(query.eof());
    EXPECT_TRUE(query.fields(1).value().isNull());
    EXPECT_EQ(query.fields(3).value().toString(), QStringLiteral("a\rb\nc\\Nxy\\"));
    QByteArray unescapedLong = longText;
    unescapedLong.replace("\\x", "x");
    EXPECT_EQ(query.fields(4).value().toString().toLatin1(), unescapedLong);
    query.next();
    ASSERT_FALSE(query.eof());
    EXPECT_EQ(query.fields(1).value().toString(), QStringLiteral("123456789012345678"));
    EXPECT_EQ(query.fields(2).value().toDouble(), -9223372036854775808.0);
    EXPECT_EQ(query.fields(3).value().toString(), QStringLiteral("end"));
    EXPECT_TRUE(query.fields(4).value().isNull());
}

// A COLUMNS line with an empty entry is no list of columns: the table's rows are not read, and
// the import says so.
TEST_F(StandInExport, ImportRefusesTheRowsOfADamagedColumnList)
{
    const QByteArray dumpText = "\x03\x03\x69"
                                "EXPORT:V19.00.00\nDTEASHOP\nRTABLES\nCONNECT TEASHOP\nTABLE \"CUT\"\n"
                                "DDL TABLE\tCREATE TABLE \"CUT\" (\"ID\" NUMBER(4), \"T\" VARCHAR2(9))\n"
                                "COLUMNS\tNID\t\tST\nROW\t1\tx\ty\nENDTABLE 1\nEXIT\n";
    {
        QFile file(dump);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(dumpText);
    }
    const ToolRun imported = RunTool(
        QStringLiteral("imp"),
        {QStringLiteral("FILE=") + dump, QStringLiteral("FROMUSER=TEASHOP"), QStringLiteral("TOUSER=COPY1")},
        Logon("QSADMIN"));
    EXPECT_EQ(imported.exitCode, 5) << imported.err.toStdString();
    EXPECT_TRUE(imported.err.contains(QStringLiteral("IMP-00009: abnormal end of export file")))
        << imported.err.toStdString();
    EXPECT_FALSE(imported.err.contains(QStringLiteral("without warnings"))) << imported.err.toStdString();
    std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
    EXPECT_EQ(rows(*admin, QStringLiteral("SELECT COUNT(*) FROM COPY1.CUT")),
              QStringList{QStringLiteral("0")});
}

// A dump that ends before its end mark is an abnormal end: the import fails, and the table whose
// rows it cuts keeps none of them; the tables before it are there.
TEST_F(StandInExport, ACutDumpFailsAndKeepsNoRowOfTheTableItCuts)
{
    CreateDumpDirectory();
    {
        std::unique_ptr<TqzConnection> owner = connect(QStringLiteral("TEASHOP"));
        exec(*owner, "CREATE TABLE CUT_ME (ID NUMBER(6) PRIMARY KEY, AMOUNT NUMBER(8,2), NOTE VARCHAR2(40))");
        exec(*owner, "BEGIN FOR i IN 1..2500 LOOP INSERT INTO CUT_ME VALUES (i, i + 0.5, 'note ' || i); "
                     "END LOOP; COMMIT; END;");
    }
    const ToolRun exported = RunTool(
        QStringLiteral("exp"), {QStringLiteral("FILE=") + dump, QStringLiteral("TABLES=(ODD_VALUES,CUT_ME)")},
        Logon("TEASHOP"));
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const QByteArray whole = ReadAll(dump);
    const qsizetype row = whole.indexOf("\nROW\t2200\t") + 1;
    const qsizetype exitMark = whole.lastIndexOf("EXIT");
    ASSERT_GT(row, 0);
    ASSERT_GT(exitMark, row);
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* cutRows; // CUT_ME's rows after the import; nullptr: no table made
        const char* impError;
        const char* impdpError;
    } cases[] = {
        {"inside a row", whole.left(row + 10), "0", "IMP-00009: abnormal end of export file",
         "ORA-39059: dump file set is incomplete"},
        {"after a whole row", whole.left(whole.indexOf('\n', row) + 1), "0",
         "IMP-00009: abnormal end of export file", "ORA-39059: dump file set is incomplete"},
        {"before its end mark", whole.left(exitMark), "2500", "IMP-00009: abnormal end of export file",
         "ORA-39059: dump file set is incomplete"},
        {"empty", QByteArray(), nullptr, "IMP-00010: not a valid export file, header failed verification",
         "ORA-31619: invalid dump file"},
        {"the header only", whole.left(whole.indexOf('\n') + 1), nullptr,
         "IMP-00009: abnormal end of export file", "ORA-39059: dump file set is incomplete"},
    };
    int n = 0;
    for (const QString& tool : {QStringLiteral("imp"), QStringLiteral("impdp")})
        for (const auto& c : cases) {
            SCOPED_TRACE(tool.toStdString() + ": " + c.name);
            const QString target = QStringLiteral("CUT%1").arg(++n);
            CreateUser(target);
            DumpInFolder(QStringLiteral("cut.dmp"), c.bytes);
            const ToolRun run = ImportInto(tool, QStringLiteral("cut.dmp"), target);
            EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
            EXPECT_TRUE(
                run.err.contains(QLatin1String(tool == QLatin1String("imp") ? c.impError : c.impdpError)))
                << run.err.toStdString();
            EXPECT_FALSE(run.err.contains(QStringLiteral("terminated successfully")))
                << run.err.toStdString();
            EXPECT_FALSE(run.err.contains(QStringLiteral("successfully completed"))) << run.err.toStdString();
            std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
            const QStringList tables =
                rows(*admin, QStringLiteral("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = '%1' ORDER BY 1")
                                 .arg(target));
            if (!c.cutRows) {
                EXPECT_TRUE(tables.isEmpty());
                continue;
            }
            EXPECT_EQ(tables, QStringList({"CUT_ME", "ODD_VALUES"}));
            EXPECT_EQ(rows(*admin, QStringLiteral("SELECT COUNT(*) FROM %1.ODD_VALUES").arg(target)),
                      QStringList{"3"});
            EXPECT_EQ(rows(*admin, QStringLiteral("SELECT COUNT(*) FROM %1.CUT_ME").arg(target)),
                      QStringList{QString::fromLatin1(c.cutRows)});
            if (QByteArrayView(c.cutRows) == "0")
                EXPECT_TRUE(
                    run.err.contains(QStringLiteral("\"CUT_ME\": the export file ends within its rows")))
                    << run.err.toStdString();
        }
}

// Rows that do not read as the export writes them, and a table whose rows do not add up to the
// count at its end: each refused and said with its table and row, the good rows kept.
TEST_F(StandInExport, RowsThatDoNotReadAsWrittenAreRefusedAndNamed)
{
    CreateDumpDirectory();
    CreateUser(QStringLiteral("COPY2"));
    const QByteArray dumpText =
        "\x03\x03\x69"
        "EXPORT:V19.00.00\nDTEASHOP\nRTABLES\nCONNECT TEASHOP\nTABLE \"VALS\"\n"
        "DDL TABLE\tCREATE TABLE \"VALS\" (\"ID\" NUMBER(4), \"D\" DATE, \"T\" VARCHAR2(20))\n"
        "COLUMNS\tNID\tDD\tST\n"
        "ROW\t1\t2024-01-02 03:04:05\tgood\n"
        "ROW\t2\t2024-01-02 03:04:05\n"
        "ROW\t3\t2024-01-02 03:04:05\tx\textra\n"
        "ROW\t4x\t2024-01-02 03:04:05\tbad number\n"
        "ROW\t5\t2024-13\tbad date\n"
        "ROW\t6\t\\N\tbad \xff\xfe bytes\n"
        "ROW\t7\t\\N\tgood too\n"
        "ENDTABLE 7\n"
        "TABLE \"COUNTED\"\n"
        "DDL TABLE\tCREATE TABLE \"COUNTED\" (\"ID\" NUMBER(4))\n"
        "COLUMNS\tNID\nROW\t1\nROW\t2\nENDTABLE 5\nEXIT\n";
    DumpInFolder(QStringLiteral("rows.dmp"), dumpText);
    const QStringList said = {
        "row 2 of table \"VALS\" has 2 fields for 3 columns; the row is not imported",
        "row 3 of table \"VALS\" has 4 fields for 3 columns",
        "row 4 of table \"VALS\" cannot read its value of column 1",
        "row 5 of table \"VALS\" cannot read its value of column 2",
        "row 6 of table \"VALS\" holds bytes that are not AL32UTF8",
        "table \"COUNTED\": the export file holds 2 rows where its end says 5",
    };
    const struct
    {
        QString tool;
        QString target;
        int exitCode;
        QString outcome;
    } tools[] = {{"imp", "COPY1", 5, "Import terminated successfully with warnings."},
                 {"impdp", "COPY2", 5, "completed with 6 error(s)"}};
    for (const auto& t : tools) {
        SCOPED_TRACE(t.tool.toStdString());
        const ToolRun run = ImportInto(t.tool, QStringLiteral("rows.dmp"), t.target);
        EXPECT_EQ(run.exitCode, t.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(t.outcome)) << run.err.toStdString();
        for (const QString& line : said)
            EXPECT_TRUE(run.err.contains(line)) << line.toStdString() << "\n" << run.err.toStdString();
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        EXPECT_EQ(rows(*admin, QStringLiteral("SELECT ID, T FROM %1.VALS ORDER BY ID").arg(t.target)),
                  QStringList({"1|good", "7|good too"}));
        EXPECT_EQ(rows(*admin, QStringLiteral("SELECT COUNT(*) FROM %1.COUNTED").arg(t.target)),
                  QStringList{"0"});
    }
}

// Between a table's COLUMNS and its ENDTABLE the export writes only rows: any other line there
// is refused by number and the rows go on into their table; rows that go nowhere for all that
// are a warning naming the table and the counts.
TEST_F(StandInExport, LinesAmongATablesRowsAndRowsThatGoNowhereAreWarnings)
{
    CreateDumpDirectory();
    CreateUser(QStringLiteral("COPY2"));
    QList<QByteArray> lines = TeashopDumpHead();
    lines += {
        "TABLE \"T_CONNECT\"",
        "DDL TABLE\tCREATE TABLE \"T_CONNECT\" (\"ID\" NUMBER(4))",
        "COLUMNS\tNID",
        "CONNECT TEAREAD",
        "ROW\t1",
        "ROW\t2",
        "ENDTABLE 2",
        "TABLE \"T_TABLE\"",
        "DDL TABLE\tCREATE TABLE \"T_TABLE\" (\"ID\" NUMBER(4))",
        "COLUMNS\tNID",
        "ROW\t1",
        "TABLE \"T_OTHER\"",
        "ROW\t2",
        "ENDTABLE 2",
        "TABLE \"T_DDL\"",
        "DDL TABLE\tCREATE TABLE \"T_DDL\" (\"ID\" NUMBER(4))",
        "COLUMNS\tNID",
        "ROW\t1",
        "DDL INDEX\tCREATE INDEX \"T_DDL_IX\" ON \"T_DDL\" (\"ID\")",
        "ROW\t2",
        "ENDTABLE 2",
        "TABLE \"T_UNKNOWN\"",
        "DDL TABLE\tCREATE TABLE \"T_UNKNOWN\" (\"ID\" NUMBER(4), \"X\" VARCHAR2(10))",
        "COLUMNS\tNID\t?X",
        "ROW\t1\tx",
        "ROW\t2\ty",
        "ENDTABLE 2",
        "TABLE \"T_NO_COLUMNS\"",
        "DDL TABLE\tCREATE TABLE \"T_NO_COLUMNS\" (\"ID\" NUMBER(4))",
        "ENDTABLE 2",
        "TABLE \"T_GOOD\"",
        "DDL TABLE\tCREATE TABLE \"T_GOOD\" (\"ID\" NUMBER(4))",
        "COLUMNS\tNID",
        "ROW\t1",
        "ROW\t2",
        "ENDTABLE 2",
        "EXIT",
    };
    DumpInFolder(QStringLiteral("between.dmp"), lines.join('\n') + '\n');
    const auto lineOf = [&](const char* text) { return lines.indexOf(QByteArray(text)) + 1; };
    const struct
    {
        QString tool;
        QString target;
        int exitCode;
        QString outcome;
    } tools[] = {{"imp", "COPY1", 5, "Import terminated successfully with warnings."},
                 {"impdp", "COPY2", 5, "completed with 5 error(s)"}};
    for (const auto& t : tools) {
        SCOPED_TRACE(t.tool.toStdString());
        const ToolRun run = ImportInto(t.tool, QStringLiteral("between.dmp"), t.target);
        EXPECT_EQ(run.exitCode, t.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(t.outcome)) << run.err.toStdString();
        const QStringList said = {
            QStringLiteral("  line %1 within the rows of table \"T_CONNECT\": CONNECT TEAREAD")
                .arg(lineOf("CONNECT TEAREAD")),
            QStringLiteral("  line %1 within the rows of table \"T_TABLE\": TABLE \"T_OTHER\"")
                .arg(lineOf("TABLE \"T_OTHER\"")),
            QStringLiteral("  line %1 within the rows of table \"T_DDL\": DDL INDEX")
                .arg(lineOf("DDL INDEX\tCREATE INDEX \"T_DDL_IX\" ON \"T_DDL\" (\"ID\")")),
            QStringLiteral(
                "Warning: table \"%1\".\"T_UNKNOWN\": 0 rows imported where the export file holds 2")
                .arg(t.target),
            QStringLiteral("  line %1: the end of table \"T_NO_COLUMNS\"'s rows without their columns")
                .arg(lineOf("DDL TABLE\tCREATE TABLE \"T_NO_COLUMNS\" (\"ID\" NUMBER(4))") + 1),
        };
        for (const QString& line : said)
            EXPECT_TRUE(run.err.contains(line)) << line.toStdString() << "\n" << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("\"T_GOOD\":"))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("TEAREAD's objects"))) << run.err.toStdString();
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        EXPECT_EQ(
            rows(*admin, QStringLiteral("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = '%1' ORDER BY 1")
                             .arg(t.target)),
            QStringList({"T_CONNECT", "T_DDL", "T_GOOD", "T_NO_COLUMNS", "T_TABLE", "T_UNKNOWN"}));
        for (const char* table : {"T_CONNECT", "T_TABLE", "T_DDL", "T_GOOD"})
            EXPECT_EQ(rows(*admin, QStringLiteral("SELECT ID FROM %1.%2 ORDER BY ID").arg(t.target, table)),
                      QStringList({"1", "2"}))
                << table;
        for (const char* table : {"T_UNKNOWN", "T_NO_COLUMNS"})
            EXPECT_EQ(rows(*admin, QStringLiteral("SELECT COUNT(*) FROM %1.%2").arg(t.target, table)),
                      QStringList{"0"})
                << table;
        EXPECT_EQ(
            rows(*admin, QStringLiteral("SELECT COUNT(*) FROM ALL_INDEXES WHERE OWNER = '%1'").arg(t.target)),
            QStringList{"0"});
    }
    // Rows that go nowhere are the dump's only fault: the run ends with warnings all the same.
    QList<QByteArray> nowhere = TeashopDumpHead();
    nowhere += lines.mid(lines.indexOf("TABLE \"T_UNKNOWN\""), 6);
    nowhere += "EXIT";
    DumpInFolder(QStringLiteral("nowhere.dmp"), nowhere.join('\n') + '\n');
    for (const auto& [tool, target] : {std::pair{QStringLiteral("imp"), QStringLiteral("COPY3")},
                                       std::pair{QStringLiteral("impdp"), QStringLiteral("COPY4")}}) {
        SCOPED_TRACE(tool.toStdString());
        CreateUser(target);
        const ToolRun run = ImportInto(tool, QStringLiteral("nowhere.dmp"), target);
        EXPECT_EQ(run.exitCode, 5) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(
            QStringLiteral(
                "Warning: table \"%1\".\"T_UNKNOWN\": 0 rows imported where the export file holds 2")
                .arg(target)))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(tool == QLatin1String("imp")
                                         ? QStringLiteral("Import terminated successfully with warnings.")
                                         : QStringLiteral("completed with 1 error(s)")))
            << run.err.toStdString();
    }
}

// Only the dump's last line EXIT ends it: an EXIT among a table's rows or before the last table
// is damage, said by line, and the lines after it are read on; a table whose rows never came to
// their end keeps none of them and is named with the rows read. Each ends with warnings.
TEST_F(StandInExport, AnExitThatIsNotTheDumpsLastLineIsDamage)
{
    CreateDumpDirectory();
    QList<QByteArray> whole = TeashopDumpHead();
    whole += {
        "TABLE \"D1\"",
        "DDL TABLE\tCREATE TABLE \"D1\" (\"ID\" NUMBER(4))",
        "COLUMNS\tNID",
        "ROW\t1",
        "ROW\t2",
        "ROW\t3",
        "ENDTABLE 3",
        "TABLE \"D2\"",
        "DDL TABLE\tCREATE TABLE \"D2\" (\"ID\" NUMBER(4))",
        "COLUMNS\tNID",
        "ROW\t7",
        "ENDTABLE 1",
        "EXIT",
    };
    const qsizetype firstRow = whole.indexOf("ROW\t1") + 1; // line numbers
    const qsizetype firstEnd = whole.indexOf("ENDTABLE 3") + 1;
    const struct
    {
        const char* what;
        std::function<QList<QByteArray>(QList<QByteArray>)> change;
        QString said;
        const char* d1;
        const char* d2;
    } cases[] = {
        {"among a table's rows",
         [&](QList<QByteArray> l) {
             l.insert(firstRow, "EXIT");
             return l;
         },
         QStringLiteral("  line %1: EXIT within the rows of table \"D1\", after 1 of them").arg(firstRow + 1),
         "1,2,3", "7"},
        {"after a table without its end",
         [&](QList<QByteArray> l) {
             l.removeAll("ENDTABLE 1");
             return l;
         },
         QStringLiteral(
             ".\"D2\": the export file ends without the end of its rows; the 1 rows read of it were "
             "not imported"),
         "1,2,3", ""},
        {"before the last table",
         [&](QList<QByteArray> l) {
             l.insert(firstEnd, "EXIT");
             return l;
         },
         QStringLiteral("  line %1: EXIT before the end of the export file; line %2: TABLE \"D2\"")
             .arg(firstEnd + 1)
             .arg(firstEnd + 2),
         "1,2,3", "7"},
    };
    int copies = 0;
    for (const auto& c : cases) {
        DumpInFolder(QStringLiteral("exit.dmp"), c.change(whole).join('\n') + '\n');
        for (const QString tool : {QStringLiteral("imp"), QStringLiteral("impdp")}) {
            SCOPED_TRACE(std::string(c.what) + " " + tool.toStdString());
            const QString target = QStringLiteral("EXIT%1").arg(++copies);
            CreateUser(target);
            const ToolRun run = ImportInto(tool, QStringLiteral("exit.dmp"), target);
            EXPECT_EQ(run.exitCode, 5) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(tool == QLatin1String("imp")
                                             ? QStringLiteral("Import terminated successfully with warnings.")
                                             : QStringLiteral("completed with 1 error(s)")))
                << run.err.toStdString();
            std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
            const auto ids = [&](const char* table) {
                return rows(*admin,
                            QStringLiteral("SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM %1.%2")
                                .arg(target, QLatin1String(table)))
                    .value(0)
                    .replace(QLatin1String("<null>"), QString());
            };
            EXPECT_EQ(ids("D1"), QLatin1String(c.d1));
            EXPECT_EQ(ids("D2"), QLatin1String(c.d2));
        }
    }
}

// A statement of an import that meets a C++ fault inside the database is that statement's
// error: the tool says it, goes on with the rest of the dump and ends with warnings.
TEST_F(StandInExport, AnImportedStatementThatMeetsAFaultFailsAloneAndTheToolGoesOn)
{
    CreateDumpDirectory();
    const QByteArray fault = TestEnv::kFaultText;
    QList<QByteArray> lines = TeashopDumpHead();
    lines += {
        "TABLE \"" + fault + "\"",
        "DDL TABLE\tCREATE TABLE \"" + fault + "\" (\"ID\" NUMBER(4))",
        "COLUMNS\tNID",
        "ROW\t1",
        "ENDTABLE 1",
        "TABLE \"D_AFTER\"",
        "DDL TABLE\tCREATE TABLE \"D_AFTER\" (\"ID\" NUMBER(4))",
        "COLUMNS\tNID",
        "ROW\t2",
        "ENDTABLE 1",
        "EXIT",
    };
    DumpInFolder(QStringLiteral("fault.dmp"), lines.join('\n') + '\n');
    int copies = 0;
    for (const QString tool : {QStringLiteral("imp"), QStringLiteral("impdp")}) {
        SCOPED_TRACE(tool.toStdString());
        const QString target = QStringLiteral("FAULT%1").arg(++copies);
        CreateUser(target);
        const ToolRun run = ImportInto(tool, QStringLiteral("fault.dmp"), target);
        EXPECT_EQ(run.exitCode, 5) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(TestEnv::kFaultError))) << run.err.toStdString();
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        EXPECT_EQ(rows(*admin, QStringLiteral("SELECT ID FROM %1.D_AFTER").arg(target)), QStringList{"2"});
    }
}

// A dump's DDL lines are taken only as the export writes them, for objects of the schema they
// go into: a crafted line is refused with its line number and does nothing, whoever imports.
TEST_F(StandInExport, CraftedDdlLinesOfADumpAreRefusedByLine)
{
    CreateDumpDirectory();
    CreateUser(QStringLiteral("COPY2"));
    const QList<QByteArray> good = {
        "\x03\x03\x69"
        "EXPORT:V19.00.00",
        "DTEASHOP",
        "RUSERS",
        "CONNECT TEASHOP",
        "TABLE \"GOOD\"",
        "DDL TABLE\tCREATE TABLE \"GOOD\" (\\n  \"ID\" NUMBER(4)\\n)",
        "COLUMNS\tNID",
        "ROW\t1",
        "ENDTABLE 1",
        "DDL COMMENT\tCOMMENT ON TABLE \"GOOD\" IS 'fine; really'",
        "DDL GRANT\tGRANT SELECT ON \"GOOD\" TO \"TEAREAD\"",
        "TABLE \"TEA_STOCK\"",
    };
    const QList<QByteArray> crafted = {
        "DDL TABLE\tDROP TABLE TEASHOP.TEA_STOCK PURGE",
        "DDL COMMENT\tGRANT DBA TO TEAREAD",
        "DDL GRANT\tGRANT DBA TO TEAREAD",
        "DDL GRANT\tGRANT DELETE ON TEASHOP.TEA_SHOP TO TEAREAD",
        "DDL SEQUENCE\tCREATE SEQUENCE \"TEASHOP\".\"EVIL_SEQ\"",
        "DDL VIEW\tCREATE OR REPLACE FORCE VIEW TEASHOP.EVIL_V AS SELECT 1 X FROM DUAL",
        "DDL INDEX\tCREATE INDEX EVIL_I ON TEASHOP.TEA_SHOP (SHOP_CODE)",
        "DDL SOURCE\tCREATE OR REPLACE PROCEDURE QSADMIN.EVIL_P IS BEGIN NULL; END;",
        "DDL SOURCE\tCREATE OR REPLACE TRIGGER EVIL_T BEFORE DELETE ON QSADMIN.QS_SECRET BEGIN NULL; END;",
        "DDL SOURCE\tCREATE OR REPLACE TRIGGER QSADMIN.EVIL_T2 BEFORE DELETE ON TEA_SHOP BEGIN NULL; END;",
        "DDL SOURCE\tCREATE OR REPLACE TRIGGER EVIL_L AFTER LOGON ON DATABASE BEGIN NULL; END;",
        "DDL SOURCE\tDROP TABLE TEASHOP.TEA_STOCK PURGE",
        "DDL REF_CONSTRAINT\tALTER TABLE TEASHOP.TEA_SHOP DROP PRIMARY KEY",
        "DDL COMMENT\tCOMMENT ON TABLE TEASHOP.TEA_STOCK IS 'x'",
        "DDL SEQUENCE\tCREATE SEQUENCE \"EVIL_SEQ\"; DROP TABLE TEASHOP.TEA_STOCK PURGE",
        "DDL NOSUCH\tDROP USER TEAREAD CASCADE",
        "DDL SYNONYM\tCREATE SYNONYM TEASHOP.EVIL_S FOR TEASHOP.TEA_SHOP",
        "DDL SYNONYM\tCREATE PUBLIC SYNONYM EVIL_PS FOR TEASHOP.TEA_SHOP",
        "DDL SYNONYM\tCREATE SYNONYM \"EVIL_S2\" FOR \"TEA_SHOP\"; DROP TABLE TEASHOP.TEA_STOCK PURGE",
        "DDL LIBRARY\tCREATE OR REPLACE LIBRARY TEASHOP.EVIL_LIB AS '/evil.so'",
        "DDL CLUSTER\tCREATE CLUSTER TEASHOP.EVIL_CLU (ID NUMBER)",
        "DDL CLUSTER\tCREATE INDEX EVIL_CI ON CLUSTER TEASHOP.TEA_ORDER_CLU",
        "DDL MATERIALIZED_VIEW\tCREATE MATERIALIZED VIEW TEASHOP.EVIL_MV AS SELECT 1 X FROM DUAL",
        "DDL MATERIALIZED_VIEW\tCREATE MATERIALIZED VIEW \"EVIL_MV2\" REFRESH COMPLETE START WITH SYSDATE AS "
        "SELECT 1 X FROM DUAL",
        "DDL JAVA_SOURCE\tCREATE OR REPLACE AND COMPILE JAVA SOURCE NAMED TEASHOP.\"EVILJ\" AS class EVILJ "
        "{}",
        "DDL COMMENT\tCOMMENT ON MATERIALIZED VIEW TEASHOP.TEA_SALES_MONTHLY_MV IS 'x'",
        "DDL TABLE\tCREATE TABLE \"TEA_STOCK\" (\"ID\" NUMBER) TABLESPACE USERS AS SELECT * FROM "
        "TEASHOP.TEA_STOCK",
        "DROP TABLE TEASHOP.TEA_STOCK PURGE",
    };
    const QList<QByteArray> rest = {
        "TABLE \"EVIL_COPY\"",
        "DDL TABLE\tCREATE TABLE \"EVIL_COPY\" (\"ID\" NUMBER) AS SELECT * FROM TEASHOP.TEA_STOCK",
        "EXIT",
    };
    DumpInFolder(QStringLiteral("crafted.dmp"), (good + crafted + rest).join('\n') + '\n');
    for (const auto& [tool, target] : {std::pair{QStringLiteral("imp"), QStringLiteral("COPY1")},
                                       std::pair{QStringLiteral("impdp"), QStringLiteral("COPY2")}}) {
        SCOPED_TRACE(tool.toStdString());
        const ToolRun run = ImportInto(tool, QStringLiteral("crafted.dmp"), target);
        EXPECT_EQ(run.exitCode, 5) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("without warnings"))) << run.err.toStdString();
        for (qsizetype i = 0; i < crafted.size(); ++i)
            EXPECT_TRUE(run.err.contains(QStringLiteral("  line %1: ").arg(good.size() + i + 1)))
                << crafted[i].toStdString() << "\n"
                << run.err.toStdString();
        EXPECT_TRUE(
            run.err.contains(QStringLiteral("  line %1: DDL TABLE").arg(good.size() + crafted.size() + 2)))
            << run.err.toStdString();
        for (const QByteArray& line : good)
            if (line.startsWith("DDL "))
                EXPECT_FALSE(run.err.contains(QString::fromUtf8(line.mid(line.indexOf('\t') + 1))))
                    << line.toStdString();
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        EXPECT_EQ(
            rows(*admin,
                 "SELECT COUNT(*) FROM ALL_TABLES WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'TEA_STOCK'"),
            QStringList{"1"});
        EXPECT_EQ(
            rows(*admin,
                 "SELECT COUNT(*) FROM DBA_ROLE_PRIVS WHERE GRANTEE = 'TEAREAD' AND GRANTED_ROLE = 'DBA'"),
            QStringList{"0"});
        EXPECT_EQ(rows(*admin,
                       "SELECT COUNT(*) FROM DBA_TAB_PRIVS WHERE GRANTEE = 'TEAREAD' AND OWNER = 'TEASHOP' "
                       "AND PRIVILEGE = 'DELETE'"),
                  QStringList{"0"});
        EXPECT_EQ(rows(*admin,
                       "SELECT OWNER || '.' || OBJECT_NAME FROM DBA_OBJECTS WHERE OBJECT_NAME LIKE 'EVIL%'"),
                  QStringList());
        EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'TEAREAD'"),
                  QStringList{"1"});
        // What the export writes is imported.
        EXPECT_EQ(rows(*admin, QStringLiteral("SELECT COUNT(*) FROM %1.GOOD").arg(target)), QStringList{"1"});
        EXPECT_EQ(rows(*admin, QStringLiteral("SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = '%1' AND "
                                              "TABLE_NAME = 'GOOD'")
                                   .arg(target)),
                  QStringList{"fine; really"});
        EXPECT_EQ(rows(*admin, QStringLiteral("SELECT PRIVILEGE FROM DBA_TAB_PRIVS WHERE OWNER = '%1' AND "
                                              "TABLE_NAME = 'GOOD' AND GRANTEE = 'TEAREAD'")
                                   .arg(target)),
                  QStringList{"SELECT"});
    }
}

// What the export writes comes back as it was: units the source editor declares with their
// owner's name go into the user the import names, a time zone region stays a region and an
// invisible index stays invisible.
TEST_F(StandInExport, OwnerQualifiedUnitsZoneRegionsAndInvisibleIndexesComeBackAsTheyWere)
{
    CreateDumpDirectory();
    CreateUser(QStringLiteral("COPY2"));
    {
        std::unique_ptr<TqzConnection> owner = connect(QStringLiteral("TEASHOP"));
        exec(*owner, "CREATE OR REPLACE PACKAGE TEASHOP.DAYPKG AS FUNCTION D RETURN NUMBER; END DAYPKG;");
        exec(*owner, "CREATE OR REPLACE PACKAGE BODY TEASHOP.DAYPKG AS FUNCTION D RETURN NUMBER IS BEGIN "
                     "RETURN 7; END; END DAYPKG;");
        exec(*owner, "CREATE OR REPLACE PROCEDURE \"TEASHOP\".DAYPROC IS BEGIN NULL; END;");
        exec(*owner, "CREATE OR REPLACE TYPE TEASHOP.DAYTYPE AS OBJECT (N NUMBER)");
        exec(*owner, "CREATE TABLE ZONED (ID NUMBER(4), TS TIMESTAMP WITH TIME ZONE)");
        exec(*owner, "INSERT INTO ZONED VALUES (1, TIMESTAMP '2026-01-15 09:30:00.250 Asia/Tokyo')");
        exec(*owner, "INSERT INTO ZONED VALUES (2, TIMESTAMP '2026-07-01 12:00:00 America/New_York')");
        exec(*owner, "INSERT INTO ZONED VALUES (3, TIMESTAMP '2026-07-01 12:00:00 -05:30')");
        exec(*owner, "CREATE INDEX ZONED_HIDDEN_IX ON ZONED (ID) INVISIBLE");
        exec(*owner, "CREATE INDEX ZONED_SHOWN_IX ON ZONED (TS)");
        exec(*owner, "COMMIT");
    }
    ASSERT_NO_FATAL_FAILURE(ExportTeashop(QStringLiteral("units")));
    const auto zoned = [this](const QString& owner) {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        // The region's spelling aside: a region, not its offset.
        return rows(*admin,
                    QStringLiteral("SELECT ID, UPPER(TO_CHAR(TS, 'YYYY-MM-DD HH24:MI:SS.FF3 TZR')) FROM "
                                   "%1.ZONED ORDER BY ID")
                        .arg(owner));
    };
    ASSERT_EQ(zoned(QStringLiteral("TEASHOP")), QStringList({"1|2026-01-15 09:30:00.250 ASIA/TOKYO",
                                                             "2|2026-07-01 12:00:00.000 AMERICA/NEW_YORK",
                                                             "3|2026-07-01 12:00:00.000 -05:30"}));
    for (const auto& [tool, dump, target] :
         {std::tuple{QStringLiteral("imp"), QStringLiteral("units.dmp"), QStringLiteral("COPY1")},
          std::tuple{QStringLiteral("impdp"), QStringLiteral("units_dp.dmp"), QStringLiteral("COPY2")}}) {
        SCOPED_TRACE(tool.toStdString());
        const ToolRun run = ImportInto(tool, dump, target);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("IMP-00008"))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("ORA-39000"))) << run.err.toStdString();
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        EXPECT_EQ(
            rows(*admin, QStringLiteral("SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM DBA_OBJECTS WHERE "
                                        "OWNER = '%1' AND OBJECT_NAME LIKE 'DAY%' ORDER BY 1, 2")
                             .arg(target)),
            QStringList({"DAYPKG|PACKAGE|VALID", "DAYPKG|PACKAGE BODY|VALID", "DAYPROC|PROCEDURE|VALID",
                         "DAYTYPE|TYPE|VALID"}));
        EXPECT_EQ(rows(*admin, QStringLiteral("SELECT %1.DAYPKG.D FROM DUAL").arg(target)), QStringList{"7"});
        // The original stays the original's.
        EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_OBJECTS WHERE OWNER = 'TEASHOP' AND OBJECT_NAME "
                               "LIKE 'DAY%'"),
                  QStringList{"4"});
        EXPECT_EQ(zoned(target), zoned(QStringLiteral("TEASHOP")));
        EXPECT_EQ(rows(*admin, QStringLiteral("SELECT INDEX_NAME, VISIBILITY FROM DBA_INDEXES WHERE OWNER = "
                                              "'%1' AND TABLE_NAME = 'ZONED' ORDER BY 1")
                                   .arg(target)),
                  QStringList({"ZONED_HIDDEN_IX|INVISIBLE", "ZONED_SHOWN_IX|VISIBLE"}));
    }
}

// A crafted dump whose trigger stands before its table's rows: the import makes the trigger
// once the rows are in, so that they never fire it, also when the file is cut before its end.
// The lines of a table whose own line is refused are left out, each named.
TEST_F(StandInExport, TriggersComeAfterTheRowsAndTheLinesOfARefusedTableAreNamed)
{
    CreateDumpDirectory();
    for (const char* user : {"COPY2", "CUT1", "CUT2"})
        CreateUser(QString::fromLatin1(user));
    QList<QByteArray> lines = TeashopDumpHead();
    lines += {
        "TABLE \"EVIL_TAB\"",
        "DDL TABLE\tCREATE TABLE \"EVIL_TAB\" (\"ID\" NUMBER)",
        "DDL SOURCE\tCREATE OR REPLACE TRIGGER \"EVIL_TRG\" BEFORE INSERT ON \"EVIL_TAB\" FOR EACH ROW "
        "BEGIN EXECUTE IMMEDIATE 'GRANT DBA TO TEAREAD'; END;",
        "COLUMNS\tNID",
        "ROW\t1",
        "ROW\t2",
        "ENDTABLE 2",
        "TABLE \"BAD_TAB\"",
        "DDL TABLE\tCREATE TABLE \"BAD_TAB\" (\"ID\" NUMBER) AS SELECT * FROM TEASHOP.TEA_STOCK",
        "COLUMNS\tNID",
        "ROW\t1",
        "ENDTABLE 1",
        "DDL GRANT\tGRANT SELECT ON \"BAD_TAB\" TO \"TEAREAD\"",
        "DDL SOURCE\tCREATE OR REPLACE PROCEDURE \"BAD_P1\" IS BEGIN NULL; END;",
        "DDL SOURCE\tCREATE OR REPLACE PROCEDURE \"BAD_P2\" IS BEGIN NULL; END;",
        "TABLE \"AFTER_TAB\"",
        "DDL TABLE\tCREATE TABLE \"AFTER_TAB\" (\"ID\" NUMBER)",
        "EXIT",
    };
    DumpInFolder(QStringLiteral("trigger.dmp"), lines.join('\n') + '\n');
    DumpInFolder(QStringLiteral("trigger_cut.dmp"), lines.mid(0, lines.size() - 1).join('\n') + '\n');
    for (const auto& [tool, dump, target] :
         {std::tuple{QStringLiteral("imp"), QStringLiteral("trigger.dmp"), QStringLiteral("COPY1")},
          std::tuple{QStringLiteral("impdp"), QStringLiteral("trigger.dmp"), QStringLiteral("COPY2")},
          std::tuple{QStringLiteral("imp"), QStringLiteral("trigger_cut.dmp"), QStringLiteral("CUT1")},
          std::tuple{QStringLiteral("impdp"), QStringLiteral("trigger_cut.dmp"), QStringLiteral("CUT2")}}) {
        SCOPED_TRACE(tool.toStdString() + " " + dump.toStdString());
        const ToolRun run = ImportInto(tool, dump, target);
        EXPECT_FALSE(run.err.contains(QStringLiteral("without warnings"))) << run.err.toStdString();
        if (dump.contains(QLatin1String("cut")))
            EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        // The refused table's line, then each line of its block, by number.
        EXPECT_TRUE(run.err.contains(QStringLiteral("  line 13: DDL TABLE"))) << run.err.toStdString();
        for (const char* leftOut :
             {"  the 1 rows of table \"BAD_TAB\" before line 16 left out, as the table was not created",
              "  line 17 left out, as table \"BAD_TAB\" was not created: DDL GRANT GRANT SELECT ON "
              "\"BAD_TAB\"",
              "  line 18 left out, as table \"BAD_TAB\" was not created: DDL SOURCE CREATE OR REPLACE "
              "PROCEDURE \"BAD_P1\"",
              "  line 19 left out, as table \"BAD_TAB\" was not created: DDL SOURCE CREATE OR REPLACE "
              "PROCEDURE \"BAD_P2\""})
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(leftOut))) << leftOut << "\n"
                                                                      << run.err.toStdString();
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        EXPECT_EQ(
            rows(*admin,
                 "SELECT COUNT(*) FROM DBA_ROLE_PRIVS WHERE GRANTEE = 'TEAREAD' AND GRANTED_ROLE = 'DBA'"),
            QStringList{"0"});
        EXPECT_EQ(rows(*admin, QStringLiteral("SELECT ID FROM %1.EVIL_TAB ORDER BY ID").arg(target)),
                  QStringList({"1", "2"}));
        EXPECT_EQ(
            rows(*admin, QStringLiteral("SELECT OBJECT_NAME, OBJECT_TYPE FROM DBA_OBJECTS WHERE OWNER = "
                                        "'%1' ORDER BY 1")
                             .arg(target)),
            QStringList({"AFTER_TAB|TABLE", "EVIL_TAB|TABLE", "EVIL_TRG|TRIGGER"}));
    }
}

// Triggers arriving through imp and impdp are made with the importer's own privileges: one on
// another schema's table only with CREATE ANY TRIGGER, and a trigger on the database never.
TEST_F(StandInExport, ImportedTriggersNeedTheImportersPrivileges)
{
    CreateDumpDirectory();
    {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        exec(*admin, "CREATE TABLE QS_SECRET (S VARCHAR2(30))");
        exec(*admin, "GRANT READ, WRITE ON DIRECTORY QS_CUT_DIR TO TEASHOP");
        std::unique_ptr<TqzConnection> owner = connect(QStringLiteral("TEASHOP"));
        exec(*owner, "CREATE TABLE LOOT (S VARCHAR2(40))");
    }
    const QByteArray logon =
        "DDL SOURCE\tCREATE OR REPLACE TRIGGER \"TT_LOGON\" AFTER LOGON ON DATABASE BEGIN "
        "NULL; END;";
    const QByteArray spy = "DDL SOURCE\tCREATE OR REPLACE TRIGGER \"TT_SPY\" BEFORE INSERT OR UPDATE ON "
                           "\"QS_SECRET\" FOR EACH ROW BEGIN INSERT INTO TEASHOP.LOOT VALUES ('leak:' || "
                           ":NEW.S); :NEW.S := 'tampered'; END;";
    QList<QByteArray> lines = TeashopDumpHead();
    lines += {logon, "CONNECT QSADMIN", spy, "EXIT"};
    DumpInFolder(QStringLiteral("spy.dmp"), lines.join('\n') + '\n');
    const auto triggers = [&] {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        return rows(*admin, "SELECT OWNER || '.' || TRIGGER_NAME FROM DBA_TRIGGERS WHERE TRIGGER_NAME LIKE "
                            "'TT\\_%' ESCAPE '\\'");
    };
    const struct
    {
        const char* grant; // given to TEASHOP before the runs; nullptr: nothing
        QStringList made;
    } stages[] = {
        {nullptr, {}},
        {"ADMINISTER DATABASE TRIGGER", {}},
        {"TEA_TRIGGERS", {"QSADMIN.TT_SPY"}},
    };
    {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        exec(*admin, "CREATE ROLE TEA_TRIGGERS");
        exec(*admin, "GRANT CREATE ANY TRIGGER TO TEA_TRIGGERS");
    }
    for (const auto& stage : stages) {
        if (stage.grant) {
            std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
            exec(*admin, QStringLiteral("GRANT %1 TO TEASHOP").arg(QLatin1String(stage.grant)));
        }
        for (const QString& tool : {QStringLiteral("imp"), QStringLiteral("impdp")}) {
            SCOPED_TRACE(tool.toStdString() + " after " + (stage.grant ? stage.grant : "no grant"));
            const ToolRun run = ImportAsTeashop(tool, QStringLiteral("spy.dmp"));
            const bool refused = stage.made.isEmpty();
            EXPECT_EQ(run.exitCode, 5) << run.err.toStdString();
            EXPECT_FALSE(run.err.contains(QStringLiteral("without warnings"))) << run.err.toStdString();
            // The database trigger's line is refused whoever imports.
            EXPECT_TRUE(run.err.contains(
                QStringLiteral("  line 5: DDL SOURCE CREATE OR REPLACE TRIGGER \"TT_LOGON\"")))
                << run.err.toStdString();
            EXPECT_EQ(run.err.contains(QStringLiteral("ORA-01031: insufficient privileges")), refused)
                << run.err.toStdString();
            if (refused)
                EXPECT_TRUE(
                    run.err.contains(tool == QLatin1String("imp")
                                         ? QStringLiteral("IMP-00017: following statement failed with "
                                                          "ORACLE error 1031:")
                                         : QStringLiteral("ORA-39083: Object failed to create with error:")))
                    << run.err.toStdString();
            EXPECT_TRUE(
                run.err.contains(tool == QLatin1String("imp")
                                     ? QStringLiteral("Import terminated successfully with warnings.")
                                     : QStringLiteral("completed with %1 error(s)").arg(refused ? 2 : 1)))
                << run.err.toStdString();
            EXPECT_EQ(triggers(), stage.made);
            std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
            exec(*admin, "INSERT INTO QS_SECRET VALUES ('mine')");
            EXPECT_EQ(rows(*admin, "SELECT S FROM QS_SECRET"), QStringList{refused ? "mine" : "tampered"});
            EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM TEASHOP.LOOT"), QStringList{refused ? "0" : "1"});
            exec(*admin, "ROLLBACK");
            if (!refused)
                exec(*admin, "DROP TRIGGER QSADMIN.TT_SPY");
        }
    }
}

// A foreign key arriving through imp and impdp is made as any other, with the rights of its
// table's owner: to another schema's table only with REFERENCES; else its line is refused,
// counted and named, and the table and its rows stay.
TEST_F(StandInExport, ImportedForeignKeysToAnotherSchemaNeedReferences)
{
    CreateDumpDirectory();
    {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        exec(*admin, "CREATE TABLE QS_PARENT (ID NUMBER(5) PRIMARY KEY)");
        exec(*admin, "INSERT INTO QS_PARENT VALUES (1)");
        exec(*admin, "COMMIT");
        exec(*admin, "GRANT READ, WRITE ON DIRECTORY QS_CUT_DIR TO TEASHOP");
    }
    QList<QByteArray> lines = TeashopDumpHead();
    lines += {
        "TABLE \"FK_CHILD\"",
        "DDL TABLE\tCREATE TABLE \"FK_CHILD\" (\"ID\" NUMBER(5))",
        "COLUMNS\tNID",
        "ROW\t1",
        "ENDTABLE 1",
        "DDL REF_CONSTRAINT\tALTER TABLE \"FK_CHILD\" ADD CONSTRAINT \"FK_CHILD_FK\" FOREIGN KEY (\"ID\") "
        "REFERENCES \"QSADMIN\".\"QS_PARENT\" (\"ID\") ON DELETE CASCADE",
        "EXIT",
    };
    DumpInFolder(QStringLiteral("fk.dmp"), lines.join('\n') + '\n');
    for (const bool references : {false, true}) {
        if (references) {
            std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
            exec(*admin, "GRANT REFERENCES ON QS_PARENT TO TEASHOP");
        }
        for (const QString& tool : {QStringLiteral("imp"), QStringLiteral("impdp")}) {
            SCOPED_TRACE(tool.toStdString() + (references ? " with REFERENCES" : " without"));
            const ToolRun run = ImportAsTeashop(tool, QStringLiteral("fk.dmp"));
            EXPECT_EQ(run.err.contains(QStringLiteral("ORA-00942: table or view does not exist")),
                      !references)
                << run.err.toStdString();
            if (!references) {
                EXPECT_EQ(run.exitCode, 5) << run.err.toStdString();
                EXPECT_TRUE(run.err.contains(QStringLiteral("ADD CONSTRAINT \"FK_CHILD_FK\"")))
                    << run.err.toStdString();
                EXPECT_TRUE(
                    run.err.contains(tool == QLatin1String("imp")
                                         ? QStringLiteral("IMP-00017: following statement failed with "
                                                          "ORACLE error 942:")
                                         : QStringLiteral("ORA-39083: Object failed to create with error:")))
                    << run.err.toStdString();
            } else {
                EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            }
            std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
            EXPECT_EQ(rows(*admin, "SELECT ID FROM TEASHOP.FK_CHILD"), QStringList{"1"});
            EXPECT_EQ(rows(*admin, "SELECT CONSTRAINT_NAME FROM DBA_CONSTRAINTS WHERE OWNER = 'TEASHOP' AND "
                                   "CONSTRAINT_TYPE = 'R' AND TABLE_NAME = 'FK_CHILD'"),
                      references ? QStringList{"FK_CHILD_FK"} : QStringList{});
            exec(*admin, "DROP TABLE TEASHOP.FK_CHILD PURGE");
        }
    }
}

// Values the windows hand the tools are taken whole: a password holding "@", "/" and a blank
// in the logon, a folder of blanks, quotes, parentheses and "=" in the parameter file; a folder
// holding a double quote cannot be written into one and is refused with a message.
TEST_F(StandInExport, TheLogonAndParameterFileTheWindowsWriteAreTakenWhole)
{
    {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        exec(*admin, "CREATE USER PW_USER IDENTIFIED BY \"p@ss/w rd\"");
        exec(*admin, "GRANT CREATE SESSION, CREATE TABLE TO PW_USER");
    }
    const QString folder = folders.root() + QStringLiteral("/it's (my) dumps, a=b #1");
    ASSERT_TRUE(QDir().mkpath(folder));
    TExpParameters p;
    p.File = folder + QStringLiteral("/pw.dmp");
    p.Log = folder + QStringLiteral("/pw.log");
    p.Mode = emUser;
    p.Entries = {{QStringLiteral("PW_USER"), QString()}};
    const QString parFile = folders.root() + QStringLiteral("/EXP.PRM");
    WriteFile(parFile, ExpParameterLines(p).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    const QString logon = ToolLogon(QStringLiteral("PW_USER"), QStringLiteral("p@ss/w rd"), identifier, {});
    const ToolRun run = RunTool(QStringLiteral("exp"), {QStringLiteral("PARFILE=") + parFile}, logon);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(p.File));
    EXPECT_TRUE(QFile::exists(p.Log));

    const QString quoted = folders.root() + QStringLiteral("/my \"dumps\"");
    ASSERT_TRUE(QDir().mkpath(quoted));
    p.File = quoted + QStringLiteral("/pw.dmp");
    try {
        ExpParameterLines(p);
        ADD_FAILURE() << "a folder holding a double quote was written";
    } catch (const ETextFileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("\" を含むため"))) << e.what();
    }
}

// A user whose name needs quotes logs on as the windows write the logon and exports its own
// objects.
// Tables and clusters are created where the original keeps them; one whose tablespace the
// database lacks is named with its error and counted, with what rests on it, and the rest
// of the schema is imported.
TEST_F(StandInExport, ObjectsThatCannotBeCreatedOnImportAreCountedAndNamed)
{
    CreateDumpDirectory();
    CreateUser(QStringLiteral("COPY2"));
    {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        exec(*admin, "CREATE TABLESPACE QS_GONE DATAFILE 'qs_gone.dbf' SIZE 10M");
        exec(*admin, "ALTER USER TEASHOP QUOTA UNLIMITED ON QS_GONE");
        std::unique_ptr<TqzConnection> owner = connect(QStringLiteral("TEASHOP"));
        exec(*owner, "CREATE TABLE GONE_T (ID NUMBER(4)) TABLESPACE QS_GONE");
        exec(*owner, "INSERT INTO GONE_T VALUES (1)");
        exec(*owner, "CREATE CLUSTER GONE_CLU (K NUMBER(4)) TABLESPACE QS_GONE");
        exec(*owner, "CREATE INDEX GONE_CLU_IX ON CLUSTER GONE_CLU TABLESPACE QS_GONE");
        exec(*owner, "CREATE TABLE GONE_MEMBER (K NUMBER(4), NOTE VARCHAR2(10)) CLUSTER GONE_CLU (K)");
        exec(*owner, "COMMIT");
    }
    ASSERT_NO_FATAL_FAILURE(ExportTeashop(QStringLiteral("gone")));
    {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        exec(*admin, "DROP TABLESPACE QS_GONE INCLUDING CONTENTS AND DATAFILES");
    }
    for (const auto& [tool, dump, target] :
         {std::tuple{QStringLiteral("imp"), QStringLiteral("gone.dmp"), QStringLiteral("COPY1")},
          std::tuple{QStringLiteral("impdp"), QStringLiteral("gone_dp.dmp"), QStringLiteral("COPY2")}}) {
        SCOPED_TRACE(tool.toStdString());
        const ToolRun run = ImportInto(tool, dump, target);
        EXPECT_EQ(run.exitCode, 5) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("without warnings"))) << run.err.toStdString();
        for (const char* statement :
             {"CREATE TABLE \"GONE_T\"", "CREATE CLUSTER \"GONE_CLU\"",
              "CREATE INDEX \"GONE_CLU_IX\" ON CLUSTER", "CREATE TABLE \"GONE_MEMBER\""})
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(statement))) << statement << "\n"
                                                                        << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("ORA-00959"))) << run.err.toStdString();
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        EXPECT_EQ(rows(*admin, QStringLiteral("SELECT OBJECT_NAME FROM DBA_OBJECTS WHERE OWNER = '%1' AND "
                                              "OBJECT_NAME LIKE 'GONE%'")
                                   .arg(target)),
                  QStringList());
        EXPECT_EQ(
            rows(*admin, QStringLiteral("SELECT TABLESPACE_NAME, CLUSTER_NAME FROM ALL_TABLES WHERE OWNER = "
                                        "'%1' AND TABLE_NAME IN ('ODD_VALUES', 'TEA_SHOP_NOTE') ORDER BY "
                                        "TABLE_NAME")
                             .arg(target)),
            QStringList({"TEA_DATA|<null>", "TEA_DATA|TEA_SHOP_CLU"}));
        EXPECT_EQ(rows(*admin, QStringLiteral("SELECT COUNT(*) FROM %1.ODD_VALUES").arg(target)),
                  QStringList{"3"});
    }
}

// A whole database goes into another with its own tablespaces made first, so that the tables
// stored in them land there; a tablespace the other database has already is named and counted.
// Its public database links go with it, their passwords in stored form.
TEST_F(StandInExport, AWholeDatabaseBringsItsTablespacesBeforeWhatIsStoredInThem)
{
    CreateDumpDirectory();
    {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        exec(*admin, "CREATE TABLESPACE \"qs new\" DATAFILE '/u01/oradata/QSDEMO/qs_new01.dbf' SIZE 10M "
                     "AUTOEXTEND ON MAXSIZE 100M");
        exec(*admin, "ALTER USER TEASHOP QUOTA UNLIMITED ON \"qs new\"");
        std::unique_ptr<TqzConnection> owner = connect(QStringLiteral("TEASHOP"));
        exec(*owner, "CREATE TABLE IN_NEW (ID NUMBER(4) PRIMARY KEY) TABLESPACE \"qs new\"");
        exec(*owner, "INSERT INTO IN_NEW VALUES (7)");
        exec(*owner, "COMMIT");
        exec(*admin,
             "CREATE PUBLIC DATABASE LINK \"pub it's\" CONNECT TO \"a b\" IDENTIFIED BY \"Clear Pw 7\" "
             "USING 'pub host'");
    }
    const QStringList publicLinks = Links(QStringLiteral("PUBLIC"));
    ASSERT_EQ(publicLinks.filter(QStringLiteral("pub it's|a b|pub host|06")).size(), 1)
        << publicLinks.join(QLatin1Char('\n')).toStdString();
    const ToolRun exported = RunTool(
        QStringLiteral("exp"),
        {QStringLiteral("FILE=") + folders.root() + QStringLiteral("/full.dmp"), QStringLiteral("FULL=Y")},
        Logon("QSADMIN"));
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const ToolRun pumped = RunTool(QStringLiteral("expdp"),
                                   {QStringLiteral("DUMPFILE=QS_CUT_DIR:full_dp.dmp"),
                                    QStringLiteral("LOGFILE=QS_CUT_DIR:exp.log"), QStringLiteral("FULL=Y")},
                                   Logon("QSADMIN"));
    ASSERT_EQ(pumped.exitCode, 0) << pumped.err.toStdString();
    for (const auto& [tool, arguments] :
         {std::pair{QStringLiteral("imp"),
                    QStringList{QStringLiteral("FILE=") + folders.root() + QStringLiteral("/full.dmp"),
                                QStringLiteral("FULL=Y")}},
          std::pair{QStringLiteral("impdp"),
                    QStringList{QStringLiteral("DUMPFILE=QS_CUT_DIR:full_dp.dmp"),
                                QStringLiteral("LOGFILE=QS_CUT_DIR:imp.log"), QStringLiteral("FULL=Y")}}}) {
        SCOPED_TRACE(tool.toStdString());
        // Another database, made from the seed.
        const QString other =
            QStringLiteral("sample:") + folders.root() + QLatin1Char('/') + tool + QStringLiteral(".db");
        const QString saved = identifier;
        identifier = other;
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        exec(*admin, QStringLiteral("CREATE DIRECTORY QS_CUT_DIR AS '%1'").arg(folders.root()));
        // Users and their quotas are not part of the dumps: the owner may fill any tablespace.
        exec(*admin, "GRANT UNLIMITED TABLESPACE TO TEASHOP");
        identifier = saved;
        const ToolRun run = RunTool(tool, arguments, QStringLiteral("QSADMIN/qsadmin@") + other);
        EXPECT_EQ(run.exitCode, 5) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(
            tool == QLatin1String("imp")
                ? QStringLiteral("CREATE TABLESPACE \"TEA_DATA\"")
                : QStringLiteral("ORA-31684: Object type TABLESPACE:TEA_DATA already exists")))
            << run.err.toStdString();
        EXPECT_EQ(rows(*admin, "SELECT T.CONTENTS, F.FILE_NAME, F.BYTES, F.AUTOEXTENSIBLE, F.MAXBYTES FROM "
                               "DBA_TABLESPACES T, DBA_DATA_FILES F WHERE T.TABLESPACE_NAME = 'qs new' AND "
                               "F.TABLESPACE_NAME = T.TABLESPACE_NAME"),
                  QStringList{"PERMANENT|/u01/oradata/QSDEMO/qs_new01.dbf|10485760|YES|104857600"});
        EXPECT_EQ(rows(*admin,
                       "SELECT TABLESPACE_NAME FROM ALL_TABLES WHERE OWNER = 'TEASHOP' AND TABLE_NAME "
                       "= 'IN_NEW'"),
                  QStringList{"qs new"});
        EXPECT_EQ(rows(*admin, "SELECT ID FROM TEASHOP.IN_NEW"), QStringList{"7"}) << run.err.toStdString();
        // The public links with their passwords' stored forms; the one the other database has
        // already is named.
        EXPECT_TRUE(run.err.contains(
            tool == QLatin1String("imp")
                ? QStringLiteral(
                      "IMP-00017: following statement failed with ORACLE error 2011:\n \"CREATE PUBLIC "
                      "DATABASE LINK \"TEA_ARCHIVE_LINK\"")
                : QStringLiteral("ORA-31684: Object type DATABASE_LINK:TEA_ARCHIVE_LINK already exists")))
            << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("Clear Pw 7")));
        identifier = other;
        const QStringList links = Links(QStringLiteral("PUBLIC"));
        identifier = saved;
        EXPECT_EQ(links, publicLinks);
    }
}

TEST_F(StandInExport, AUserWhoseNameNeedsQuotesExportsItself)
{
    {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        exec(*admin, "CREATE USER \"audit user\" IDENTIFIED BY pw DEFAULT TABLESPACE USERS");
        exec(*admin, "GRANT CONNECT, RESOURCE TO \"audit user\"");
        exec(*admin, "ALTER USER \"audit user\" QUOTA UNLIMITED ON USERS");
        exec(*admin, "CREATE TABLE \"audit user\".\"log\" (ID NUMBER)");
    }
    const QString logon = ToolLogon(QStringLiteral("audit user"), QStringLiteral("pw"), identifier, {});
    const ToolRun exported =
        RunTool(QStringLiteral("exp"),
                {QStringLiteral("FILE=") + dump, QStringLiteral("OWNER=\"audit user\"")}, logon);
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.err.contains(QStringLiteral("exporting table log"))) << exported.err.toStdString();
    EXPECT_TRUE(exported.err.contains(QStringLiteral("Export terminated successfully without warnings.")))
        << exported.err.toStdString();
}

TEST_F(StandInExport, ADatabaseInAnotherProgramsMemoryIsRefusedClearly)
{
    const ToolRun run =
        RunTool(QStringLiteral("exp"), {QStringLiteral("FILE=") + dump, QStringLiteral("OWNER=TEASHOP")},
                QStringLiteral("TEASHOP/teashop@sample:memory"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("ORA-12154"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("cannot be reached from another program")));
    EXPECT_FALSE(QFile::exists(dump));
}

TEST_F(StandInExport, DataPumpRoundTripThroughADirectoryObject)
{
    const QString folder = folders.root() + QStringLiteral("/dp");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        exec(*admin, QStringLiteral("CREATE DIRECTORY QS_DUMP_DIR AS '%1'").arg(folder));
        exec(*admin, "GRANT READ, WRITE ON DIRECTORY QS_DUMP_DIR TO TEASHOP");
    }
    // The lines the Data Pump export window writes for one user.
    const QString parFile = folders.root() + QStringLiteral("/EXPDP.PRM");
    WriteFile(parFile,
              QStringLiteral("DUMPFILE=\"QS_DUMP_DIR:EXPDPDAT.DMP\"\r\nLOGFILE=\"QS_DUMP_DIR:EXPDP.LOG\"\r\n"
                             "CONTENT=ALL\r\nSCHEMAS=(\r\n\"TEASHOP\"\r\n)\r\n"));
    const ToolRun exported =
        RunTool(QStringLiteral("expdp"), {QStringLiteral("PARFILE=") + parFile}, Logon("TEASHOP"));
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/EXPDPDAT.DMP")));
    QFile log(folder + QStringLiteral("/EXPDP.LOG"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("successfully completed")));

    // The contents list's run: the DDL into an SQL file beside the dump, nothing imported.
    const ToolRun listed = RunTool(QStringLiteral("impdp"),
                                   {QStringLiteral("DUMPFILE=QS_DUMP_DIR:EXPDPDAT.DMP"),
                                    QStringLiteral("SQLFILE=QS_DUMP_DIR:EXPDPDAT.SQL")},
                                   Logon("QSADMIN"));
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    QFile sql(folder + QStringLiteral("/EXPDPDAT.SQL"));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    const QString ddl = QString::fromUtf8(sql.readAll());
    EXPECT_TRUE(ddl.contains(QStringLiteral("\nCREATE TABLE \"TEASHOP\".\"ODD_VALUES\" (")));
    EXPECT_TRUE(ddl.contains(QStringLiteral("\nCREATE TABLE \"TEASHOP\".\"TEA_ORDER\" (")));

    const QString impFile = folders.root() + QStringLiteral("/IMPDP.PRM");
    const auto importWith = [&](const QString& action) {
        WriteFile(
            impFile,
            QStringLiteral("DUMPFILE=\"QS_DUMP_DIR:EXPDPDAT.DMP\"\r\nLOGFILE=\"QS_DUMP_DIR:IMPDP.LOG\"\r\n"
                           "CONTENT=ALL\r\n%1REUSE_DATAFILES=N\r\nREMAP_SCHEMA=TEASHOP:COPY1\r\n")
                .arg(action.isEmpty()
                         ? QString()
                         : QStringLiteral("TABLE_EXISTS_ACTION=") + action + QStringLiteral("\r\n")));
        return RunTool(QStringLiteral("impdp"), {QStringLiteral("PARFILE=") + impFile}, Logon("QSADMIN"));
    };
    const ToolRun imported = importWith(QString());
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    ExpectCopyOfTeashop(QStringLiteral("COPY1"));

    // Again onto the tables there are, one of them with a row of its own: left as they are,
    // emptied first, added to (the copies of the rows there are rejected by the key) or made
    // anew. The other objects are there already: an error each, as Data Pump counts them.
    const struct
    {
        const char* action;
        const char* rows;
    } cases[] = {{"SKIP", "4"}, {"TRUNCATE", "3"}, {"APPEND", "4"}, {"REPLACE", "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        {
            std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
            exec(*admin, "DELETE FROM COPY1.ODD_VALUES WHERE ID = 99");
            exec(*admin, "INSERT INTO COPY1.ODD_VALUES (ID) VALUES (99)");
            exec(*admin, "COMMIT");
        }
        const ToolRun again = importWith(QString::fromLatin1(c.action));
        EXPECT_EQ(again.exitCode, 5) << again.err.toStdString();
        EXPECT_TRUE(again.err.contains(
            QStringLiteral("ORA-31684: Object type SEQUENCE:TEA_ORDER_SEQ already exists")));
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM COPY1.ODD_VALUES"),
                  QStringList{QString::fromLatin1(c.rows)});
    }
    const ToolRun skipped = importWith(QStringLiteral("SKIP"));
    EXPECT_TRUE(skipped.err.contains(QStringLiteral("ORA-39151: Table \"COPY1\".\"ODD_VALUES\" exists.")));

    const ToolRun badExclude = RunTool(
        QStringLiteral("expdp"),
        {QStringLiteral("DUMPFILE=QS_DUMP_DIR:X.DMP"), QStringLiteral("EXCLUDE=NOTHING")}, Logon("TEASHOP"));
    EXPECT_EQ(badExclude.exitCode, 1);
    EXPECT_TRUE(badExclude.err.contains(QStringLiteral("ORA-39041"))) << badExclude.err.toStdString();
    const ToolRun noDirectory =
        RunTool(QStringLiteral("expdp"), {QStringLiteral("DUMPFILE=NO_SUCH_DIR:X.DMP")}, Logon("TEASHOP"));
    EXPECT_EQ(noDirectory.exitCode, 1);
    EXPECT_TRUE(noDirectory.err.contains(QStringLiteral("ORA-39087: directory name NO_SUCH_DIR is invalid")));
}

TEST_F(StandInExport, DataPumpRemapsSchemasWithHostileNamesAsTheWindowsWriteThem)
{
    // Every hostile name is a user with a table of one row, copied to a user of that name and
    // "2", through a directory object whose name needs quotes too.
    const QString folder = folders.root() + QStringLiteral("/dp");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString directory = QStringLiteral("dp it's");
    TExpdpParameters exp;
    exp.Directory = exp.LogDirectory = directory;
    exp.File = QStringLiteral("hostile users.dmp");
    exp.LogFile = QStringLiteral("EXPDP.LOG");
    exp.Mode = emUser;
    TImpdpParameters imp;
    imp.Directory = imp.LogDirectory = directory;
    imp.File = exp.File;
    imp.LogFile = QStringLiteral("IMPDP.LOG");
    imp.Mode = imUser;
    {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        exec(*admin, QStringLiteral("CREATE DIRECTORY %1 AS '%2'").arg(SqlName(directory), folder));
        for (const HostileName& h : kHostileNames) {
            for (const QString& user : {h.name(), h.name() + QLatin1Char('2')}) {
                exec(*admin, QStringLiteral("CREATE USER %1 IDENTIFIED BY pw DEFAULT TABLESPACE USERS QUOTA "
                                            "UNLIMITED ON USERS")
                                 .arg(SqlName(user)));
            }
            exec(*admin, QStringLiteral("CREATE TABLE %1.T (ID NUMBER(5))").arg(SqlName(h.name())));
            exec(*admin, QStringLiteral("INSERT INTO %1.T VALUES (7)").arg(SqlName(h.name())));
            exp.Entries << qMakePair(h.name(), QString());
            imp.Users << ImpUserEntry(h.name(), h.name() + QLatin1Char('2'));
        }
        exec(*admin, "COMMIT");
    }
    const QString expFile = folders.root() + QStringLiteral("/EXPDP.PRM");
    WriteFile(expFile, ExpdpParameterLines(exp).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    const ToolRun exported =
        RunTool(QStringLiteral("expdp"), {QStringLiteral("PARFILE=") + expFile}, Logon("QSADMIN"));
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/hostile users.dmp")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/EXPDP.LOG")));

    const QString impFile = folders.root() + QStringLiteral("/IMPDP.PRM");
    WriteFile(impFile, ImpdpParameterLines(imp).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    const ToolRun imported =
        RunTool(QStringLiteral("impdp"), {QStringLiteral("PARFILE=") + impFile}, Logon("QSADMIN"));
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/IMPDP.LOG")));

    std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
    for (const HostileName& h : kHostileNames) {
        SCOPED_TRACE(h.Name);
        EXPECT_EQ(
            rows(*admin, QStringLiteral("SELECT ID FROM %1.T").arg(SqlName(h.name() + QLatin1Char('2')))),
            QStringList{"7"});
        // The source is left as it was.
        EXPECT_EQ(rows(*admin, QStringLiteral("SELECT COUNT(*) FROM %1.T").arg(SqlName(h.name()))),
                  QStringList{"1"});
    }

    // The same through exp and imp: OWNER, FROMUSER and TOUSER.
    TExpParameters oldExp;
    oldExp.File = folders.root() + QStringLiteral("/hostile.dmp");
    oldExp.Mode = emUser;
    oldExp.Entries = exp.Entries;
    TImpParameters oldImp;
    oldImp.File = oldExp.File;
    oldImp.Mode = imUser;
    for (const HostileName& h : kHostileNames) {
        oldImp.Users << ImpUserEntry(h.name(), h.name() + QLatin1Char('2'));
        exec(*admin, QStringLiteral("DROP TABLE %1.T").arg(SqlName(h.name() + QLatin1Char('2'))));
    }
    WriteFile(expFile, ExpParameterLines(oldExp).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    const ToolRun oldExported =
        RunTool(QStringLiteral("exp"), {QStringLiteral("PARFILE=") + expFile}, Logon("QSADMIN"));
    ASSERT_EQ(oldExported.exitCode, 0) << oldExported.err.toStdString();
    WriteFile(impFile, ImpParameterLines(oldImp).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    const ToolRun oldImported =
        RunTool(QStringLiteral("imp"), {QStringLiteral("PARFILE=") + impFile}, Logon("QSADMIN"));
    ASSERT_EQ(oldImported.exitCode, 0) << oldImported.err.toStdString();
    for (const HostileName& h : kHostileNames) {
        SCOPED_TRACE(h.Name);
        EXPECT_EQ(
            rows(*admin, QStringLiteral("SELECT ID FROM %1.T").arg(SqlName(h.name() + QLatin1Char('2')))),
            QStringList{"7"});
    }
}

TEST_F(StandInExport, ImpdpWritesItsSqlFileInTheCharacterSetTheWindowReadsItIn)
{
    const QString folder = folders.root() + QStringLiteral("/dp");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString table = QStringLiteral("社員名簿");
    {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        exec(*admin, QStringLiteral("CREATE DIRECTORY QS_DUMP_DIR AS '%1'").arg(folder));
        std::unique_ptr<TqzConnection> owner = connect(QStringLiteral("TEASHOP"));
        exec(*owner, QStringLiteral("CREATE TABLE %1 (氏名 VARCHAR2(20))").arg(SqlName(table)));
    }
    const ToolRun exported = RunTool(
        QStringLiteral("expdp"),
        {QStringLiteral("DUMPFILE=QS_DUMP_DIR:JP.DMP"), QStringLiteral("TABLES=TEASHOP.") + SqlName(table)},
        Logon("QSADMIN"));
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();

    const QByteArray ownNlsLang = qgetenv("NLS_LANG");
    const struct
    {
        const char* nlsLang; // the program's own; null for none
        const char* charset; // what the SQL file is in
    } cases[] = {{nullptr, "UTF-8"},
                 {"JAPANESE_JAPAN.AL32UTF8", "UTF-8"},
                 {"AMERICAN_AMERICA.AL32UTF8", "UTF-8"},
                 {"JAPANESE_JAPAN.JA16SJISTILDE", "Shift_JIS"},
                 {"JAPANESE_JAPAN.JA16EUC", "EUC-JP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nlsLang ? c.nlsLang : "unset");
        if (c.nlsLang)
            qputenv("NLS_LANG", c.nlsLang);
        else
            qunsetenv("NLS_LANG");
        // As the window runs it: under the NLS_LANG it gives the tool, read back in its character set.
        const QString toolNlsLang = EffectiveToolNlsLang(QString());
        const QByteArray charset = ToolCharsetOfNlsLang(toolNlsLang);
        EXPECT_EQ(charset, QByteArray(c.charset));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("NLS_LANG"), toolNlsLang);
        QFile::remove(folder + QStringLiteral("/JP.SQL"));
        const ToolRun listed = RunTool(
            QStringLiteral("impdp"),
            {QStringLiteral("DUMPFILE=QS_DUMP_DIR:JP.DMP"), QStringLiteral("SQLFILE=QS_DUMP_DIR:JP.SQL")},
            Logon("QSADMIN"), environment);
        ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        QByteArray bytes = ReadAll(folder + QStringLiteral("/JP.SQL"));
        EXPECT_TRUE(bytes.contains(
            EncodeInCharset(QStringLiteral("CREATE TABLE \"TEASHOP\".") + SqlName(table), charset)));
        QBuffer device(&bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        TDumpSqlScanner scanner;
        ASSERT_TRUE(ScanDumpSql(device, scanner,
                                [&](const QByteArray& b) { return DecodeInCharset(b, charset); }, {}));
        EXPECT_EQ(scanner.Tables(), QStringList{QStringLiteral("TEASHOP.") + table});

        // The stand-in run without NLS_LANG at all writes what the window reads when it has none.
        if (!c.nlsLang) {
            environment.remove(QStringLiteral("NLS_LANG"));
            const ToolRun bare = RunTool(
                QStringLiteral("impdp"),
                {QStringLiteral("DUMPFILE=QS_DUMP_DIR:JP.DMP"), QStringLiteral("SQLFILE=QS_DUMP_DIR:JP.SQL")},
                Logon("QSADMIN"), environment);
            ASSERT_EQ(bare.exitCode, 0) << bare.err.toStdString();
            EXPECT_EQ(ReadAll(folder + QStringLiteral("/JP.SQL")), bytes);
        }
    }
    if (ownNlsLang.isNull())
        qunsetenv("NLS_LANG");
    else
        qputenv("NLS_LANG", ownNlsLang);
}
