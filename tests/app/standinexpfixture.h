#pragma once

// A sample database file with TEASHOP and an empty user COPY1, and the stand-ins run on it as
// real processes with the logon on standard input, as the windows start them.

#include "sampletestenv.h"

#include "common/qzencoding.h"
#include "common/qztoolrun.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qznlslang.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/ddl/sampleownerddl.h"
#include "platform/db/sample/sampledriver.h"
#include "support/hostilenames.h"
#include "transfer/datapumpparams.h"
#include "transfer/dumpcontents.h"
#include "transfer/dumpscan.h"
#include "transfer/schemacopy.h"
#include "transfer/toolparams.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

namespace standintest {

using namespace dbtest;

struct ToolRun
{
    int exitCode = -1;
    QString err;
    QString out; // sqlldr says everything here
};

inline const QString kToolsDir = QStringLiteral(QS_TOOLS_DIR);

// Runs a stand-in with the logon on standard input, as the windows start it.
inline ToolRun RunTool(const QString& tool, const QStringList& arguments, const QString& logon,
                       const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(kToolsDir + QLatin1Char('/') + tool, arguments);
    ToolRun run;
    if (!process.waitForStarted(-1))
        return run;
    process.write((logon + QLatin1Char('\n')).toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(-1))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = QString::fromUtf8(process.readAllStandardError());
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

inline void WriteFile(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// A name as SQL writes it: always in double quotes.
inline QString SqlName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The first lines of a dump of TEASHOP's objects as exp writes it (AL32UTF8), up to its CONNECT.
inline QList<QByteArray> TeashopDumpHead()
{
    return {"\x03\x03\x69"
            "EXPORT:V19.00.00",
            "DTEASHOP", "RUSERS", "CONNECT TEASHOP"};
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class StandInExport : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        path = folders.root() + QStringLiteral("/teashop.db");
        identifier = QStringLiteral("sample:") + path;
        dump = folders.root() + QStringLiteral("/teashop.dmp");
        {
            std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
            exec(*admin, "CREATE USER COPY1 IDENTIFIED BY copy1 DEFAULT TABLESPACE USERS");
            // A private database link of the copy is made by its owner.
            exec(*admin, "GRANT CONNECT, RESOURCE, CREATE DATABASE LINK TO COPY1");
            // The copy keeps its tables and indexes where the original keeps them.
            exec(*admin,
                 "ALTER USER COPY1 QUOTA UNLIMITED ON USERS QUOTA UNLIMITED ON TEA_DATA QUOTA UNLIMITED "
                 "ON TEA_INDEX");
            std::unique_ptr<TqzConnection> owner = connect(QStringLiteral("TEASHOP"));
            // Values that a line-based dump must carry through.
            exec(*owner, "CREATE TABLE ODD_VALUES (ID NUMBER(4) PRIMARY KEY, TXT VARCHAR2(200 CHAR), D DATE, "
                         "TS TIMESTAMP(3), NUM NUMBER(12,3), BIG NUMBER, DOC CLOB, PIC BLOB, BYTES RAW(8))");
            exec(*owner, "INSERT INTO ODD_VALUES VALUES (1, 'It''s \"quoted\"', DATE '2024-02-29', "
                         "TIMESTAMP '2024-02-29 23:59:58.123', 1234.5, 12345678901234567890123, "
                         "'行1' || CHR(10) || '行2' || CHR(13) || CHR(10) || 'end', HEXTORAW('00FF10'), "
                         "HEXTORAW('DEADBEEF'))");
            exec(*owner,
                 "INSERT INTO ODD_VALUES VALUES (2, 'tab' || CHR(9) || 'back\\slash \\N \\t', NULL, NULL, "
                 "-0.001, NULL, NULL, NULL, NULL)");
            exec(*owner,
                 "INSERT INTO ODD_VALUES VALUES (3, NULL, DATE '1999-12-31', NULL, 0, -7, 'ＴＥＡ　茶', "
                 "NULL, NULL)");
            exec(*owner, "COMMENT ON COLUMN ODD_VALUES.TXT IS 'テキスト ''quoted'''");
            exec(*owner, "COMMIT");
        }
    }

    QString Logon(const QString& user) const
    {
        return user + QLatin1Char('/') + user.toLower() + QLatin1Char('@') + identifier;
    }

    QStringList Objects(TqzConnection& connection, const QString& owner)
    {
        return schemacopy::Objects([&](const QString& sql) { return rows(connection, sql); }, owner);
    }
    QStringList TableRows(TqzConnection& connection, const QString& owner)
    {
        return schemacopy::TableRows([&](const QString& sql) { return rows(connection, sql); }, owner);
    }

    // The copy holds TEASHOP's objects and rows.
    void ExpectCopyOfTeashop(const QString& copy)
    {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        const QStringList original = Objects(*admin, QStringLiteral("TEASHOP"));
        EXPECT_GT(original.size(), 100);
        // The kinds beyond tables and code that the copy must hold too: storage, partitions,
        // clusters and their tables, a synonym over a link and the link, a materialized view,
        // a library and a Java source.
        for (const char* line :
             {"TEA_SHOP_NOTE|TEA_DATA|TEA_SHOP_CLU|NO|<null>|N",
              "TEA_CUSTOMER|TEA_CUSTOMER_EMAIL_RIX|NORMAL/REV|TEA_INDEX|NO",
              "TEA_SALES|RANGE|HASH|4|2|TEA_DATA", "TEA_PRICE_HISTORY|P_OTHER|4|DEFAULT|TEA_DATA|0",
              "TEA_SALES_SHOP_IX|TEA_SALES|RANGE|HASH|4|LOCAL|NON_PREFIXED|TEA_INDEX",
              "TEA_SHOP_CLU|HASH|512|53|DEFAULT2|TEA_DATA", "TEA_SHOP_CLU|TEA_SHOP_NOTE|SHOP_CODE|SHOP_CODE",
              "TEA_ORDER_CLU|TEA_ORDER_MEMO|ORDER_ID|ORDER_ID", "TEA_HQ_ORDERS|HQ|ORDERS|TEA_HQ_LINK",
              "TEA_HQ_LINK|HQ_READER|QSHQ", "MATERIALIZED VIEW|TEA_SALES_MONTHLY_MV|VALID",
              "LIBRARY|TEA_CALC_LIB|VALID",
              "TEA_CALC_LIB|/u01/app/oracle/product/19.0.0/dbhome_1/lib/libteacalc.so|Y|VALID",
              "JAVA SOURCE|TeaPriceRounder|VALID",
              "TeaPriceRounder|JAVA SOURCE|2|public class "
              "TeaPriceRounder {\n"})
            EXPECT_TRUE(original.contains(QString::fromUtf8(line))) << line;
        const QStringList copied = Objects(*admin, copy);
        for (qsizetype i = 0; i < qMin(copied.size(), original.size()); ++i)
            ASSERT_EQ(copied[i], original[i]) << "at line " << i;
        EXPECT_EQ(copied.size(), original.size());
        const QStringList originalRows = TableRows(*admin, QStringLiteral("TEASHOP"));
        EXPECT_TRUE(originalRows.contains(QStringLiteral("ODD_VALUES: 3")));
        const QStringList copiedRows = TableRows(*admin, copy);
        for (qsizetype i = 0; i < qMin(copiedRows.size(), originalRows.size()); ++i)
            ASSERT_EQ(copiedRows[i], originalRows[i]) << "at row " << i;
        EXPECT_EQ(copiedRows.size(), originalRows.size());
        EXPECT_EQ(
            rows(*admin, QStringLiteral(
                             "SELECT TXT, DOC, TO_CHAR(TS, 'YYYY-MM-DD HH24:MI:SS.FF3') FROM %1.ODD_VALUES "
                             "WHERE ID = 1")
                             .arg(copy)),
            rows(*admin, "SELECT TXT, DOC, TO_CHAR(TS, 'YYYY-MM-DD HH24:MI:SS.FF3') FROM TEASHOP.ODD_VALUES "
                         "WHERE ID = 1"));
    }

    // A dump written to the folder that the directory QS_CUT_DIR names.
    QString DumpInFolder(const QString& name, const QByteArray& bytes)
    {
        const QString file = folders.root() + QLatin1Char('/') + name;
        QFile out(file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(bytes);
        return file;
    }
    void CreateDumpDirectory()
    {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        exec(*admin, QStringLiteral("CREATE DIRECTORY QS_CUT_DIR AS '%1'").arg(folders.root()));
    }
    void CreateUser(const QString& user, bool makesLinks = true)
    {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        exec(*admin, QStringLiteral("CREATE USER %1 IDENTIFIED BY x DEFAULT TABLESPACE USERS").arg(user));
        exec(*admin, QStringLiteral("GRANT CONNECT, RESOURCE%2 TO %1")
                         .arg(user, makesLinks ? QStringLiteral(", CREATE DATABASE LINK") : QString()));
        exec(*admin,
             QStringLiteral("ALTER USER %1 QUOTA UNLIMITED ON USERS QUOTA UNLIMITED ON TEA_DATA QUOTA "
                            "UNLIMITED ON TEA_INDEX")
                 .arg(user));
    }
    // TEASHOP exported by itself with exp into NAME.dmp and by QSADMIN with expdp into
    // NAME_dp.dmp, both in the folder of QS_CUT_DIR.
    void ExportTeashop(const QString& name)
    {
        const ToolRun exported = RunTool(
            QStringLiteral("exp"),
            {QStringLiteral("FILE=%1/%2.dmp").arg(folders.root(), name), QStringLiteral("OWNER=TEASHOP")},
            Logon("TEASHOP"));
        ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
        const ToolRun pumped =
            RunTool(QStringLiteral("expdp"),
                    {QStringLiteral("DUMPFILE=QS_CUT_DIR:%1_dp.dmp").arg(name),
                     QStringLiteral("LOGFILE=QS_CUT_DIR:exp.log"), QStringLiteral("SCHEMAS=TEASHOP")},
                    Logon("QSADMIN"));
        ASSERT_EQ(pumped.exitCode, 0) << pumped.err.toStdString();
    }
    // TEASHOP's objects of the dump imported by QSADMIN into `target`, by imp or impdp.
    ToolRun ImportInto(const QString& tool, const QString& name, const QString& target)
    {
        if (tool == QLatin1String("imp"))
            return RunTool(tool,
                           {QStringLiteral("FILE=") + folders.root() + QLatin1Char('/') + name,
                            QStringLiteral("FROMUSER=TEASHOP"), QStringLiteral("TOUSER=") + target},
                           Logon("QSADMIN"));
        return RunTool(tool,
                       {QStringLiteral("DUMPFILE=QS_CUT_DIR:") + name,
                        QStringLiteral("LOGFILE=QS_CUT_DIR:imp.log"),
                        QStringLiteral("REMAP_SCHEMA=TEASHOP:") + target},
                       Logon("QSADMIN"));
    }

    // The whole dump `name` imported by TEASHOP itself: imp with FULL=Y from the test folder,
    // impdp from QS_CUT_DIR.
    ToolRun ImportAsTeashop(const QString& tool, const QString& name)
    {
        if (tool == QLatin1String("imp"))
            return RunTool(tool,
                           {QStringLiteral("FILE=") + folders.root() + QLatin1Char('/') + name,
                            QStringLiteral("FULL=Y")},
                           Logon("TEASHOP"));
        return RunTool(tool,
                       {QStringLiteral("DUMPFILE=QS_CUT_DIR:") + name,
                        QStringLiteral("LOGFILE=QS_CUT_DIR:") + QString(name).replace(".dmp", ".log")},
                       Logon("TEASHOP"));
    }

    // An owner's database links as DBA_DB_LINKS shows them, each with the stored form of its
    // password as a DBA reads it.
    QStringList Links(const QString& owner)
    {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        QStringList links =
            rows(*admin, QStringLiteral("SELECT DB_LINK, USERNAME, HOST FROM DBA_DB_LINKS WHERE OWNER = '%1' "
                                        "ORDER BY DB_LINK")
                             .arg(QString(owner).replace(QLatin1Char('\''), QStringLiteral("''"))));
        sample::SampleSession* session = sample::SampleSessionOf(admin->session());
        for (QString& link : links)
            link += QLatin1Char('|') +
                    sample::StoredLinkPassword(*session, owner, link.section(QLatin1Char('|'), 0, 0));
        return links;
    }

    struct Folder
    {
        QTemporaryDir dir;
        QString root() const { return dir.path(); }
    } folders;
    QString path;
    QString dump;
};

} // namespace standintest
