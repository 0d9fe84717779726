// Database links through the export and import stand-ins, run as real processes on a sample
// database file; imports into users that are missing or may not be imported into.

#include "standinexpfixture.h"

using namespace standintest;

// Private links of every hostile name (to remote users of those names, over a host with an
// apostrophe), one of the current user and one without a user go from TEASHOP through exp and
// Data Pump into the owner each import names, with their passwords in stored form: never in
// clear in a dump or a log. An owner who may not create links gets none, and the import says
// so with the error and counts it.
TEST_F(StandInExport, PrivateDatabaseLinksGoIntoTheOwnerTheImportNames)
{
    const QString password = QStringLiteral("Clear Pw 7");
    CreateDumpDirectory();
    CreateUser(QStringLiteral("COPY2"));
    CreateUser(QStringLiteral("COPY3"), false);
    CreateUser(QStringLiteral("COPY4"), false);
    {
        std::unique_ptr<TqzConnection> owner = connect(QStringLiteral("TEASHOP"));
        for (const HostileName& h : kHostileNames)
            exec(*owner, QStringLiteral("CREATE DATABASE LINK %1 CONNECT TO %1 IDENTIFIED BY \"%2\" USING "
                                        "'it''s host'")
                             .arg(SqlName(h.name()), password));
        exec(*owner, "CREATE DATABASE LINK \"cu link\" CONNECT TO CURRENT_USER USING 'qs cu'");
        exec(*owner, "CREATE DATABASE LINK NO_USER_LINK USING 'qs plain'");
    }
    const QStringList original = Links(QStringLiteral("TEASHOP"));
    ASSERT_EQ(original.size(), 13) << original.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(original.filter(QStringLiteral("a b|a b|it's host|06")).size() == 1)
        << original.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(original.contains(QStringLiteral("cu link|CURRENT_USER|qs cu|")));
    EXPECT_TRUE(original.contains(QStringLiteral("NO_USER_LINK|<null>|qs plain|")));

    ASSERT_NO_FATAL_FAILURE(ExportTeashop(QStringLiteral("links")));
    for (const char* name : {"links.dmp", "links_dp.dmp"}) {
        const QByteArray bytes = ReadAll(folders.root() + QLatin1Char('/') + QString::fromLatin1(name));
        EXPECT_TRUE(
            bytes.contains("CREATE DATABASE LINK \"a b\" CONNECT TO \"a b\" IDENTIFIED BY VALUES '06"))
            << name;
        EXPECT_FALSE(bytes.contains(password.toUtf8())) << name;
    }

    const struct
    {
        const char* tool;
        const char* dump;
        const char* target;
        bool makesLinks;
    } cases[] = {{"imp", "links.dmp", "COPY1", true},
                 {"impdp", "links_dp.dmp", "COPY2", true},
                 {"imp", "links.dmp", "COPY3", false},
                 {"impdp", "links_dp.dmp", "COPY4", false}};
    for (const auto& c : cases) {
        const QString tool = QString::fromLatin1(c.tool);
        const QString target = QString::fromLatin1(c.target);
        SCOPED_TRACE(c.target);
        const ToolRun run = ImportInto(tool, QString::fromLatin1(c.dump), target);
        EXPECT_FALSE(run.err.contains(password)) << run.err.toStdString();
        // Nothing lands in the schema of the DBA who imports.
        EXPECT_EQ(Links(QStringLiteral("QSADMIN")), QStringList());
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        EXPECT_EQ(rows(*admin, QStringLiteral("SELECT COUNT(*) FROM %1.ODD_VALUES").arg(target)),
                  QStringList{"3"});
        if (c.makesLinks) {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_TRUE(
                run.err.contains(tool == QLatin1String("imp")
                                     ? QStringLiteral("Import terminated successfully without warnings.")
                                     : QStringLiteral("successfully completed")))
                << run.err.toStdString();
            EXPECT_EQ(Links(target), original);
            continue;
        }
        // Each private link that needs the privilege is named with its error, its password hidden.
        EXPECT_EQ(run.exitCode, 5) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("without warnings"))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("successfully completed"))) << run.err.toStdString();
        EXPECT_EQ(run.err.count(QStringLiteral("ORA-01031: insufficient privileges")), 13)
            << run.err.toStdString();
        EXPECT_TRUE(
            run.err.contains(QStringLiteral("CREATE DATABASE LINK \"it's\" CONNECT TO \"it's\" IDENTIFIED BY "
                                            "VALUES '********' USING 'it''s host'")))
            << run.err.toStdString();
        for (const QString& link : original)
            if (!link.section(QLatin1Char('|'), 3).isEmpty())
                EXPECT_FALSE(run.err.contains(link.section(QLatin1Char('|'), 3))) << link.toStdString();
        EXPECT_EQ(Links(target), QStringList());
    }
}

// An owner's link goes with its owner's schema alone: a table-mode export carries none, and a
// DBA's export of one owner none of another's or the public ones.
TEST_F(StandInExport, OnlyAWholeDatabaseCarriesThePublicLinks)
{
    const ToolRun exported =
        RunTool(QStringLiteral("exp"), {QStringLiteral("FILE=") + dump, QStringLiteral("OWNER=TEAREAD")},
                Logon("QSADMIN"));
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_FALSE(ReadAll(dump).contains("DATABASE LINK"));
    const ToolRun tables = RunTool(
        QStringLiteral("exp"),
        {QStringLiteral("FILE=") + dump, QStringLiteral("TABLES=(TEASHOP.ODD_VALUES)")}, Logon("QSADMIN"));
    ASSERT_EQ(tables.exitCode, 0) << tables.err.toStdString();
    EXPECT_FALSE(ReadAll(dump).contains("DATABASE LINK"));
}

// Running DDL as another owner takes a privileged importer: DBA or IMP_FULL_DATABASE; the
// statement is one DDL statement, the owner one that exists. A link's stored password is read
// by its owner or a privileged exporter, and IDENTIFIED BY VALUES takes it back as it is.
TEST_F(StandInExport, OnlyAPrivilegedSessionRunsDdlAsAnotherOwner)
{
    {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        exec(*admin, "CREATE ROLE IMP_FULL_DATABASE");
        exec(*admin, "CREATE USER IMPORTER IDENTIFIED BY importer");
        exec(*admin, "GRANT CREATE SESSION, IMP_FULL_DATABASE TO IMPORTER");
        exec(*admin, "GRANT CREATE DATABASE LINK TO COPY1");
    }
    const struct
    {
        const char* user;
        const char* owner;
        const char* sql;
        int error; // 0: done, -1: any error
    } cases[] = {
        {"TEASHOP", "COPY1", "CREATE DATABASE LINK \"by teashop\" CONNECT TO R IDENTIFIED BY pw USING 'h'",
         1031},
        {"IMPORTER", "COPY1", "CREATE DATABASE LINK \"by importer\" CONNECT TO R IDENTIFIED BY pw USING 'h'",
         0},
        {"QSADMIN", "COPY1", "CREATE DATABASE LINK \"by dba\" CONNECT TO \"it's\" IDENTIFIED BY pw USING 'h'",
         0},
        {"QSADMIN", "NO_SUCH_USER", "CREATE DATABASE LINK \"nobody's\" USING 'h'", 1435},
        {"QSADMIN", "COPY1", "SELECT * FROM DUAL", 900},
        {"QSADMIN", "COPY1", "INSERT INTO TEASHOP.ODD_VALUES (ID) VALUES (77)", 900},
        {"QSADMIN", "COPY1", "CREATE DATABASE LINK \"two\" USING 'h'; DROP USER TEASHOP CASCADE", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        std::unique_ptr<TqzConnection> connection = connect(QString::fromLatin1(c.user));
        sample::SampleSession* session = sample::SampleSessionOf(connection->session());
        ASSERT_NE(session, nullptr);
        int error = 0;
        try {
            sample::RunDdlAsOwner(*session, QString::fromLatin1(c.owner), QString::fromUtf8(c.sql));
        } catch (const EDatabaseError& e) {
            error = e.errorCode();
        }
        if (c.error < 0)
            EXPECT_NE(error, 0);
        else
            EXPECT_EQ(error, c.error);
    }
    // The links are the owner's; the importers have none.
    const QStringList links = Links(QStringLiteral("COPY1"));
    ASSERT_EQ(links.size(), 2) << links.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(links[0].startsWith(QStringLiteral("by dba|it's|h|06")));
    EXPECT_TRUE(links[1].startsWith(QStringLiteral("by importer|R|h|06")));
    // One password, two salts.
    EXPECT_NE(links[0].section(QLatin1Char('|'), 3), links[1].section(QLatin1Char('|'), 3));
    EXPECT_EQ(Links(QStringLiteral("IMPORTER")), QStringList());
    EXPECT_EQ(Links(QStringLiteral("NO_SUCH_USER")), QStringList());
    std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM TEASHOP.ODD_VALUES WHERE ID = 77"), QStringList{"0"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'TEASHOP'"), QStringList{"1"});

    // The stored password: its owner reads it, another user without the export roles does not.
    const QString stored = links[0].section(QLatin1Char('|'), 3);
    for (const auto& [user, error] : {std::pair{"COPY1", 0}, std::pair{"TEASHOP", 1031}}) {
        std::unique_ptr<TqzConnection> connection = connect(QString::fromLatin1(user));
        int got = 0;
        QString value;
        try {
            value = sample::StoredLinkPassword(*sample::SampleSessionOf(connection->session()),
                                               QStringLiteral("COPY1"), QStringLiteral("by dba"));
        } catch (const EDatabaseError& e) {
            got = e.errorCode();
        }
        EXPECT_EQ(got, error) << user;
        EXPECT_EQ(value, error ? QString() : stored) << user;
    }
    // IDENTIFIED BY VALUES keeps the stored form; a text of another form is refused.
    std::unique_ptr<TqzConnection> copy = connect(QStringLiteral("COPY1"));
    exec(*copy, QStringLiteral("CREATE DATABASE LINK AGAIN CONNECT TO R IDENTIFIED BY VALUES '%1' USING 'h'")
                    .arg(stored));
    EXPECT_EQ(sample::StoredLinkPassword(*sample::SampleSessionOf(copy->session()), QStringLiteral("COPY1"),
                                         QStringLiteral("AGAIN")),
              stored);
    for (const char* values : {"pw", "06ABC", "06abcd", "0600' || 'X", ""}) {
        SCOPED_TRACE(values);
        EXPECT_TRUE(
            error(*copy,
                  QStringLiteral("CREATE DATABASE LINK BAD CONNECT TO R IDENTIFIED BY VALUES '%1'")
                      .arg(QString::fromLatin1(values).replace(QLatin1Char('\''), QStringLiteral("''"))))
                .startsWith(QStringLiteral("ORA-02153")));
    }
}

// An import whose TOUSER names a user the database lacks stops before it imports anything,
// naming each such user; so does a Data Pump remap by a user who may not remap.
TEST_F(StandInExport, AnImportIntoAUserThatDoesNotExistImportsNothingAndFails)
{
    CreateDumpDirectory();
    {
        std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
        exec(*admin, "GRANT READ, WRITE ON DIRECTORY QS_CUT_DIR TO TEASHOP");
    }
    const ToolRun exported = RunTool(
        QStringLiteral("exp"), {QStringLiteral("FILE=") + dump, QStringLiteral("OWNER=(TEASHOP,TEAREAD)")},
        Logon("QSADMIN"));
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const ToolRun run = RunTool(QStringLiteral("imp"),
                                {QStringLiteral("FILE=") + dump, QStringLiteral("FROMUSER=(TEASHOP,TEAREAD)"),
                                 QStringLiteral("TOUSER=(COPY1,\"no such's\")")},
                                Logon("QSADMIN"));
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("IMP-00003: ORACLE error 1435 encountered\nORA-01435: user does not "
                                        "exist\n  TOUSER \"no such's\"\n")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("IMP-00000: Import terminated unsuccessfully")));
    EXPECT_FALSE(run.err.contains(QStringLiteral("terminated successfully"))) << run.err.toStdString();
    std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_OBJECTS WHERE OWNER = 'COPY1'"), QStringList{"0"});

    // SHOW=Y imports nothing: the missing user does not matter to it.
    const ToolRun shown = RunTool(QStringLiteral("imp"),
                                  {QStringLiteral("FILE=") + dump, QStringLiteral("FROMUSER=TEAREAD"),
                                   QStringLiteral("TOUSER=\"no such's\""), QStringLiteral("SHOW=Y")},
                                  Logon("QSADMIN"));
    EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();

    const ToolRun pumped =
        RunTool(QStringLiteral("expdp"),
                {QStringLiteral("DUMPFILE=QS_CUT_DIR:own.dmp"), QStringLiteral("LOGFILE=QS_CUT_DIR:exp.log")},
                Logon("TEASHOP"));
    ASSERT_EQ(pumped.exitCode, 0) << pumped.err.toStdString();
    const ToolRun remapped =
        RunTool(QStringLiteral("impdp"),
                {QStringLiteral("DUMPFILE=QS_CUT_DIR:own.dmp"), QStringLiteral("LOGFILE=QS_CUT_DIR:imp.log"),
                 QStringLiteral("REMAP_SCHEMA=TEASHOP:COPY1")},
                Logon("TEASHOP"));
    EXPECT_EQ(remapped.exitCode, 1) << remapped.err.toStdString();
    EXPECT_TRUE(
        remapped.err.contains(QStringLiteral("ORA-39122: Unprivileged users may not perform REMAP_SCHEMA "
                                             "remappings.")))
        << remapped.err.toStdString();
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_OBJECTS WHERE OWNER = 'COPY1'"), QStringList{"0"});
}
