// The parameter files of exp and imp line by line, the logon the tools read on standard
// input, the dump paths, and the tables written for names that need quoting.

#include "transfer/toolparams.h"

#include "common/qzencoding.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"
#include "support/testenv.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList Lines(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

struct ExpCase
{
    const char* Name;
    TExpParameters Params;
    const char* Expected;
};

TExpParameters Exp(int mode, QList<QPair<QString, QString>> entries)
{
    TExpParameters p;
    p.File = QStringLiteral("/d/EXPDAT.DMP");
    p.BufSize = QStringLiteral("4096");
    p.RecSize = QStringLiteral("1024");
    p.Mode = mode;
    p.Entries = std::move(entries);
    return p;
}

TEST(ExpParameterFile, LinesFollowTheSettingsInOrder)
{
    std::vector<ExpCase> cases;
    {
        TExpParameters p = Exp(emFull, {});
        p.Log = QStringLiteral("/d/EXP.LOG");
        cases.push_back(
            {"whole database with a log", p,
             "FILE=\"/d/EXPDAT.DMP\"\nLOG=\"/d/EXP.LOG\"\nBUFFER=4096\nRECORDLENGTH=1024\nCOMPRESS=Y\n"
             "GRANTS=Y\nINDEXES=Y\nROWS=Y\nCONSTRAINTS=Y\nRECORD=Y\nCONSISTENT=N\nSTATISTICS=NONE\n"
             "FULL=Y"});
    }
    {
        // A buffer of 0 writes no BUFFER line; the users keep the order they were given in.
        TExpParameters p = Exp(emUser, {{QStringLiteral("APP"), {}}, {QStringLiteral(" BATCH "), {}}});
        p.BufSize = QStringLiteral("0");
        p.IncType = 1;
        p.Compress = false;
        p.Record = false;
        cases.push_back(
            {"users, no buffer, complete", p,
             "FILE=\"/d/EXPDAT.DMP\"\nRECORDLENGTH=1024\nCOMPRESS=N\nGRANTS=Y\nINDEXES=Y\nROWS=Y\n"
             "CONSTRAINTS=Y\nINCTYPE=COMPLETE\nRECORD=N\nCONSISTENT=N\nSTATISTICS=NONE\n"
             "OWNER=(\n\"APP\"\n,\n\"BATCH\"\n)"});
    }
    {
        // An unreadable buffer box drops both length lines.
        TExpParameters p = Exp(emTable, {{QStringLiteral("APP"), QStringLiteral("ORDERS")},
                                         {QStringLiteral("APP"), QStringLiteral("Orders")},
                                         {QStringLiteral("APP"), QStringLiteral("a b")}});
        p.BufSize = QString();
        p.IncType = 3;
        p.Statistics = 2;
        p.Grants = false;
        p.Consistent = true;
        cases.push_back({"tables, unreadable buffer", p,
                         "FILE=\"/d/EXPDAT.DMP\"\nCOMPRESS=Y\nGRANTS=N\nINDEXES=Y\nROWS=Y\nCONSTRAINTS=Y\n"
                         "INCTYPE=INCREMENTAL\nRECORD=Y\nCONSISTENT=Y\nSTATISTICS=COMPUTE\nTABLES=(\n"
                         "\"APP.ORDERS\"\n,\n\\\"APP\\\".\\\"Orders\\\"\n,\n\\\"APP\\\".\\\"a b\\\"\n)"});
    }
    {
        TExpParameters p = Exp(emTablespace, {{QStringLiteral("USERS"), {}}});
        p.RecSize = QStringLiteral("0");
        p.IncType = 2;
        p.Statistics = 1;
        cases.push_back({"tablespaces", p,
                         "FILE=\"/d/EXPDAT.DMP\"\nBUFFER=4096\nCOMPRESS=Y\nGRANTS=Y\nINDEXES=Y\nROWS=Y\n"
                         "CONSTRAINTS=Y\nINCTYPE=CUMULATIVE\nRECORD=Y\nCONSISTENT=N\nSTATISTICS=ESTIMATE\n"
                         "TABLESPACES=(\n\"USERS\"\n)"});
    }
    for (const ExpCase& c : cases)
        EXPECT_EQ(ExpParameterLines(c.Params), Lines(c.Expected)) << c.Name;
}

struct ImpCase
{
    const char* Name;
    TImpParameters Params;
    const char* Expected;
};

TImpParameters Imp(int mode)
{
    TImpParameters p;
    p.File = QStringLiteral("/d/EXPDAT.DMP");
    p.BufSize = QStringLiteral("4096");
    p.RecSize = QStringLiteral("1024");
    p.Mode = mode;
    return p;
}

TEST(ImpParameterFile, LinesFollowTheSettingsInOrder)
{
    std::vector<ImpCase> cases;
    {
        // A blank index file writes no INDEXFILE line; the lists play no part in a full import.
        TImpParameters p = Imp(imFull);
        p.IndexFile = QStringLiteral("   ");
        p.Users = {ImpUserEntry(QStringLiteral("APP"), QStringLiteral("APP"))};
        cases.push_back(
            {"whole dump", p,
             "FILE=\"/d/EXPDAT.DMP\"\nBUFFER=4096\nRECORDLENGTH=1024\nGRANTS=Y\nINDEXES=Y\nROWS=Y\n"
             "CONSTRAINTS=Y\nIGNORE=N\nCOMMIT=N\nDESTROY=N\nFULL=Y"});
    }
    {
        TImpParameters p = Imp(imUser);
        p.Log = QStringLiteral("/d/IMP.LOG");
        p.IncType = 1;
        p.IndexFile = QStringLiteral(" /d/idx.sql");
        p.Ignore = true;
        p.Users = {ImpUserEntry(QStringLiteral("APP"), QStringLiteral("APP")),
                   ImpUserEntry(QStringLiteral("BATCH"), QStringLiteral("ARCHIVE"))};
        cases.push_back(
            {"users mapped", p,
             "FILE=\"/d/EXPDAT.DMP\"\nLOG=\"/d/IMP.LOG\"\nBUFFER=4096\nRECORDLENGTH=1024\nGRANTS=Y\n"
             "INDEXES=Y\nROWS=Y\nCONSTRAINTS=Y\nINCTYPE=RESTORE\nINDEXFILE=\" /d/idx.sql\"\nIGNORE=Y\n"
             "COMMIT=N\nDESTROY=N\nFROMUSER=(\n\"APP\",\n\"BATCH\"\n)\nTOUSER=(\n\"APP\",\n\"ARCHIVE\"\n)"});
    }
    {
        TImpParameters p = Imp(imTable);
        p.IncType = 2;
        p.Commit = true;
        p.Destroy = true;
        p.BufSize = QStringLiteral("0");
        p.RecSize = QStringLiteral("0");
        p.Users = {ImpUserEntry(QStringLiteral("APP"), QStringLiteral("APP"))};
        p.Tables = {QStringLiteral("ORDERS"), QStringLiteral("Items"), QStringLiteral("APP.Orders")};
        cases.push_back(
            {"tables", p,
             "FILE=\"/d/EXPDAT.DMP\"\nGRANTS=Y\nINDEXES=Y\nROWS=Y\nCONSTRAINTS=Y\nINCTYPE=SYSTEM\n"
             "IGNORE=N\nCOMMIT=Y\nDESTROY=Y\nFROMUSER=(\n\"APP\"\n)\nTOUSER=(\n\"APP\"\n)\nTABLES=(\n"
             "\"ORDERS\",\n\\\"Items\\\",\n\\\"APP\\\".\\\"Orders\\\"\n)"});
    }
    for (const ImpCase& c : cases)
        EXPECT_EQ(ImpParameterLines(c.Params), Lines(c.Expected)) << c.Name;
}

TEST(ImpUserEntries, FromAndToUserReadBackFromThePaddedEntry)
{
    const QString entry = ImpUserEntry(QStringLiteral("BATCH"), QStringLiteral("ARCHIVE"));
    EXPECT_EQ(entry, QStringLiteral("BATCH").leftJustified(30) + QStringLiteral(" → ARCHIVE"));
    EXPECT_EQ(ImpFromUser(entry), QStringLiteral("BATCH"));
    EXPECT_EQ(ImpToUser(entry), QStringLiteral("ARCHIVE"));
    // A name longer than the padding is not cut.
    const QString longName(35, QLatin1Char('L'));
    EXPECT_EQ(ImpFromUser(ImpUserEntry(longName, QStringLiteral("X"))), longName);
}

TEST(ExpTableLines, EveryNameThatIsNotAPlainUpperCaseOneKeepsItsCase)
{
    // Only plain upper-case names may go bare inside the quotes: a dot, a blank or a slash
    // inside one name would otherwise split it for the tool.
    for (const HostileName& h : kHostileNames) {
        if (h.ObjectKind != HostileName::Table)
            continue;
        const QString line = ExpTableLine(QStringLiteral("APP"), h.name());
        const bool plain = h.name() == QStringLiteral("社員") || h.name() == QStringLiteral("SELECT");
        if (plain)
            EXPECT_EQ(line, QStringLiteral("\"APP.") + h.name() + QLatin1Char('"')) << h.Name;
        else
            EXPECT_EQ(line, QStringLiteral("\\\"APP\\\".\\\"") + h.name() + QStringLiteral("\\\"")) << h.Name;
    }
    EXPECT_EQ(ExpTableLine(QString(), QStringLiteral("Orders")), QStringLiteral("\\\"Orders\\\""));
}

TEST(ToolLogonText, UserPasswordDatabaseAndMode)
{
    struct Case
    {
        const char* User;
        const char* Password;
        const char* Database;
        const char* Mode;
        const char* Expected;
    };
    const Case cases[] = {
        {"APP", "secret", "ORCL", "Normal", "APP/secret@ORCL"},
        {"SYS", "pw", "ORCL", "SysDBA", "SYS/pw@ORCL AS SYSDBA"},
        {"OPER", "pw", "ORCL", "SYSOPER", "OPER/pw@ORCL AS SYSOPER"},
        // The local default database gives no "@" part.
        {"APP", "secret", "<LOCAL>", "Normal", "APP/secret"},
        // Nothing is quoted or doubled: the text goes to standard input, not to a shell.
        {"APP", "it's", "ORCL", "", "APP/it's@ORCL"},
        // A user whose name is no plain name goes in double quotes, as the tools read it.
        {"audit user", "pw", "ORCL", "", "\"audit user\"/pw@ORCL"},
        {"\"audit user\"", "pw", "ORCL", "", "\"audit user\"/pw@ORCL"},
        {"a\"b", "pw", "ORCL", "", "\"a\"\"b\"/pw@ORCL"},
        {"1ST", "pw", "ORCL", "", "\"1ST\"/pw@ORCL"},
        {"SELECT", "pw", "ORCL", "", "\"SELECT\"/pw@ORCL"},
        {"茶店", "pw", "ORCL", "", "茶店/pw@ORCL"},
        {"app_1$", "pw", "ORCL", "", "app_1$/pw@ORCL"},
        // A password the tools would split at "@", "/" or a blank goes in double quotes.
        {"APP", "p@ss", "ORCL", "", "APP/\"p@ss\"@ORCL"},
        {"APP", "a/b", "<LOCAL>", "", "APP/\"a/b\""},
        {"SYS", "two words", "ORCL", "SysDBA", "SYS/\"two words\"@ORCL AS SYSDBA"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToolLogon(QString::fromUtf8(c.User), QString::fromUtf8(c.Password),
                            QString::fromUtf8(c.Database), QString::fromUtf8(c.Mode)),
                  QString::fromUtf8(c.Expected))
            << c.Expected;
    // A double quote cannot be given inside one: refused, never cut.
    EXPECT_THROW(ToolLogon(QStringLiteral("APP"), QStringLiteral("a\"b"), QStringLiteral("ORCL"), {}),
                 ETextFileError);
}

TEST(ToolParameterValues, AValueHoldingADoubleQuoteIsRefusedNotCut)
{
    EXPECT_EQ(ParamQuoted(QStringLiteral("/tmp/it's (a), b=c")), QStringLiteral("\"/tmp/it's (a), b=c\""));
    TExpParameters exp;
    exp.File = QStringLiteral("/tmp/my \"dumps\"/x.dmp");
    EXPECT_THROW(ExpParameterLines(exp), ETextFileError);
    TImpParameters imp;
    imp.File = QStringLiteral("/tmp/x.dmp");
    imp.Log = QStringLiteral("/tmp/a\"b/imp.log");
    EXPECT_THROW(ImpParameterLines(imp), ETextFileError);
    // A load's files are named with their folder when it exists.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a\"b")));
    TLoadParameters load;
    load.Control = dir.filePath(QStringLiteral("a\"b/x.ctl"));
    EXPECT_THROW(LoadParameterLines(load), ETextFileError);
}

TEST(ExportQuestionText, NamesWhatTheExportTakesInListOrder)
{
    const QString question = QStringLiteral("エクスポートを開始します。よろしいですか？");
    EXPECT_EQ(ExportQuestion(emFull, {}), question + QStringLiteral("\r\n対象: データベース全体"));
    EXPECT_EQ(ExportQuestion(emUser, {{QStringLiteral("TEAREAD"), {}}, {QStringLiteral("TEASHOP"), {}}}),
              question + QStringLiteral("\r\n対象ユーザー (2 件): TEAREAD, TEASHOP"));
    EXPECT_EQ(ExportQuestion(emTable, {{QStringLiteral("TEASHOP"), QStringLiteral("Mixed Case")}}),
              question + QStringLiteral("\r\n対象テーブル (1 件): TEASHOP.Mixed Case"));
    QList<QPair<QString, QString>> many;
    for (int i = 0; i < 25; ++i)
        many.append({QStringLiteral("TS%1").arg(i), {}});
    const QString cut = ExportQuestion(emTablespace, many);
    EXPECT_TRUE(cut.startsWith(question + QStringLiteral("\r\n対象表領域 (25 件): TS0, TS1,")))
        << cut.toStdString();
    EXPECT_TRUE(cut.endsWith(QStringLiteral("TS19, ほか 5 件"))) << cut.toStdString();
}

TEST(ToolFilePaths, OnlyAnExistingFolderMakesAPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("my dumps")));
    const QString folder = dir.filePath(QStringLiteral("my dumps"));
    EXPECT_EQ(ToolFilePath(QStringLiteral("  ") + folder + QStringLiteral("/EXPDAT.DMP ")),
              folder + QStringLiteral("/EXPDAT.DMP"));
    EXPECT_EQ(ToolFilePath(dir.filePath(QStringLiteral("gone/EXPDAT.DMP"))), QString());
    EXPECT_EQ(ToolFilePath(QStringLiteral("EXPDAT.DMP")), QString());
    EXPECT_EQ(ToolFilePath(folder + QLatin1Char('/')), QString());
}

TEST(OracleTools, TheFirstProgramOfTheHomesBinFolderIsFound)
{
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("bin")));
    EXPECT_EQ(FindOracleTool(home.path(), ExpToolNames()), QString());
    const QString exp80 = home.filePath(QStringLiteral("bin/exp80.exe"));
    const QString exp = home.filePath(QStringLiteral("bin/exp"));
    for (const QString& path : {exp80, exp}) {
        TestEnv::writeFile(path, "#!/bin/sh\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_EQ(FindOracleTool(home.path(), ExpToolNames()), exp);
    QFile::remove(exp);
    EXPECT_EQ(FindOracleTool(home.path(), ExpToolNames()), exp80);
    EXPECT_EQ(FindOracleTool(QString(), ExpToolNames()), QString());
}

TEST(LoadParameterFile, BlankBoxesGiveNoLineAndFilesKeepOnlyAnExistingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("my files")));
    const QString folder = dir.filePath(QStringLiteral("my files"));
    TLoadParameters p;
    p.Control = folder + QStringLiteral("/T.CTL ");
    p.Errors = QStringLiteral("50");
    p.Rows = QStringLiteral("64");
    p.BindSize = QStringLiteral("65536");
    p.Skip = QStringLiteral("  ");
    // The control line and the three numbers as first opened.
    EXPECT_EQ(LoadParameterLines(p),
              QStringList({QStringLiteral("CONTROL=\"") + folder + QStringLiteral("/T.CTL\""), "ERRORS=50",
                           "ROWS=64", "BINDSIZE=65536"}));
    p.Data = folder + QStringLiteral("/T.DAT");
    p.Log = QStringLiteral("T.LOG");
    p.Bad = dir.filePath(QStringLiteral("gone/T.BAD"));
    p.Discard = folder + QStringLiteral("/T.DSC");
    p.DiscardMax = QStringLiteral("5");
    p.Skip = QStringLiteral("1");
    p.Load = QStringLiteral("9");
    p.Direct = true;
    EXPECT_EQ(LoadParameterLines(p),
              QStringList({QStringLiteral("CONTROL=\"") + folder + QStringLiteral("/T.CTL\""),
                           QStringLiteral("DATA=\"") + folder + QStringLiteral("/T.DAT\""), "LOG=\"T.LOG\"",
                           "BAD=\"T.BAD\"",
                           QStringLiteral("DISCARD=\"") + folder + QStringLiteral("/T.DSC\""), "DISCARDMAX=5",
                           "SKIP=1", "LOAD=9", "ERRORS=50", "ROWS=64", "BINDSIZE=65536", "DIRECT=TRUE"}));
}

} // namespace
