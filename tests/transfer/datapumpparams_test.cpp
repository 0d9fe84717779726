// EXPDP.PRM and IMPDP.PRM against golden copies for a table of settings, the directory object a
// saved name chooses, and the SQL file named after the dump.

#include "transfer/datapumpparams.h"
#include "transfer/toolparams.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

namespace {

QStringList Golden(const char* name)
{
    QString text =
        QString::fromUtf8(TestEnv::readFile(QStringLiteral(QS_GOLDEN_DIR "/") + QString::fromLatin1(name)));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

TExpdpParameters Expdp(int mode)
{
    TExpdpParameters p;
    p.Directory = QStringLiteral("DATA_PUMP_DIR");
    p.File = QStringLiteral("EXPDPDAT.DMP");
    p.LogDirectory = QStringLiteral("TEA_EXPORT_DIR");
    p.LogFile = QStringLiteral("EXPDP.LOG");
    p.Mode = mode;
    return p;
}

TEST(ExpdpParameterFile, LinesFollowTheSettingsInOrder)
{
    struct Case
    {
        const char* Golden;
        TExpdpParameters Params;
    };
    std::vector<Case> cases;
    cases.push_back({"expdp_full.prm", Expdp(emFull)});
    {
        // No log line without the log switch; the three exclusions keep the content line between
        // the index and the constraint ones.
        TExpdpParameters p = Expdp(emUser);
        p.Log = false;
        p.Grants = p.Indexes = p.Constraints = p.Rows = false;
        p.Entries = {{QStringLiteral("A"), {}}, {QStringLiteral(" B "), {}}};
        cases.push_back({"expdp_schemas.prm", p});
    }
    {
        // Without directory objects only the file names; a table keeps its case between
        // backslash-quote pairs unless owner and table are plain upper-case names.
        TExpdpParameters p = Expdp(emTable);
        p.Directory.clear();
        p.LogDirectory.clear();
        p.Grants = false;
        p.Entries = {{QStringLiteral("SCOTT"), QStringLiteral("EMP")},
                     {QStringLiteral("SCOTT"), QStringLiteral("Emp")},
                     {QStringLiteral("TEASHOP"), QStringLiteral("a b")},
                     {QString(), QStringLiteral("Emp")}};
        cases.push_back({"expdp_tables.prm", p});
    }
    {
        TExpdpParameters p = Expdp(emTablespace);
        p.Directory = QStringLiteral("my dir");
        p.File = QStringLiteral("x y.dmp");
        p.LogDirectory = QStringLiteral("DATA_PUMP_DIR");
        p.Rows = false;
        p.Entries = {{QStringLiteral("USERS"), {}}};
        cases.push_back({"expdp_tablespaces.prm", p});
    }
    for (const Case& c : cases)
        EXPECT_EQ(ExpdpParameterLines(c.Params), Golden(c.Golden)) << c.Golden;
}

TImpdpParameters Impdp(int mode)
{
    TImpdpParameters p;
    p.Directory = QStringLiteral("DATA_PUMP_DIR");
    p.File = QStringLiteral("EXPDPDAT.DMP");
    p.LogDirectory = QStringLiteral("DATA_PUMP_DIR");
    p.LogFile = QStringLiteral("IMPDP.LOG");
    p.Mode = mode;
    return p;
}

TEST(ImpdpParameterFile, LinesFollowTheSettingsInOrder)
{
    struct Case
    {
        const char* Golden;
        TImpdpParameters Params;
    };
    std::vector<Case> cases;
    {
        // A full import writes no remapping; an action not ticked writes no line.
        TImpdpParameters p = Impdp(imFull);
        p.TableExistsAction = 3;
        p.Users = {ImpUserEntry(QStringLiteral("SCOTT"), QStringLiteral("SCOTT"))};
        cases.push_back({"impdp_full.prm", p});
    }
    {
        // Users: one REMAP_SCHEMA line per mapping, no SCHEMAS line.
        TImpdpParameters p = Impdp(imUser);
        p.Log = false;
        p.Indexes = false;
        p.SqlDirectory = QStringLiteral("TEA_EXPORT_DIR");
        p.SqlFile = QStringLiteral("DDL.SQL");
        p.TableExists = true;
        p.TableExistsAction = 3;
        p.ReuseDatafiles = true;
        p.Users = {ImpUserEntry(QStringLiteral("HR"), QStringLiteral("ARCHIVE")),
                   ImpUserEntry(QStringLiteral("SCOTT"), QStringLiteral("SCOTT"))};
        cases.push_back({"impdp_schemas.prm", p});
    }
    {
        // A blank DDL file writes no SQLFILE line; each table entry but the last ends with ",".
        TImpdpParameters p = Impdp(imTable);
        p.Directory.clear();
        p.LogDirectory.clear();
        p.Rows = false;
        p.Constraints = false;
        p.SqlDirectory = QStringLiteral("TEA_EXPORT_DIR");
        p.SqlFile = QStringLiteral("  ");
        p.Users = {ImpUserEntry(QStringLiteral("SCOTT"), QStringLiteral("SCOTT"))};
        p.Tables = {QStringLiteral("DEPT"), QStringLiteral("Emp"), QStringLiteral("SCOTT.Emp"),
                    QStringLiteral("SCOTT.EMP")};
        cases.push_back({"impdp_tables.prm", p});
    }
    for (const Case& c : cases)
        EXPECT_EQ(ImpdpParameterLines(c.Params), Golden(c.Golden)) << c.Golden;
}

TEST(ImpdpParameterFile, EachTableExistsActionHasItsKeyword)
{
    const char* const expected[] = {"TABLE_EXISTS_ACTION=SKIP", "TABLE_EXISTS_ACTION=APPEND",
                                    "TABLE_EXISTS_ACTION=TRUNCATE", "TABLE_EXISTS_ACTION=REPLACE"};
    for (int action = 0; action < 4; ++action) {
        TImpdpParameters p = Impdp(imFull);
        p.TableExists = true;
        p.TableExistsAction = action;
        EXPECT_TRUE(ImpdpParameterLines(p).contains(QString::fromLatin1(expected[action]))) << action;
    }
}

TEST(DataPumpTables, EveryNameThatIsNotAPlainUpperCaseOneKeepsItsCase)
{
    // A dot, a blank, a slash or a quote inside one name must not split it for the tool.
    for (const HostileName& h : kHostileNames) {
        if (h.ObjectKind != HostileName::Table)
            continue;
        TExpdpParameters e = Expdp(emTable);
        e.Entries = {{QStringLiteral("APP"), h.name()}};
        TImpdpParameters i = Impdp(imTable);
        i.Tables = {QStringLiteral("APP.") + h.name()};
        const QStringList exp = ExpdpParameterLines(e);
        const QStringList imp = ImpdpParameterLines(i);
        const bool plain = h.name() == QStringLiteral("社員") || h.name() == QStringLiteral("SELECT");
        const QString line = plain ? QStringLiteral("\"APP.") + h.name() + QLatin1Char('"')
                                   : QStringLiteral("\\\"APP\\\".\\\"") + h.name() + QStringLiteral("\\\"");
        EXPECT_EQ(exp.at(exp.size() - 2), line) << h.Name;
        EXPECT_EQ(imp.at(imp.size() - 2), line) << h.Name;
    }
}

TEST(ToolParameterNames, UsersAndDirectoriesThatAreNotPlainUpperCaseNamesKeepTheirCase)
{
    // Every parameter written from a user, tablespace or directory name: a plain upper-case
    // name as it was, any other between backslash-quote pairs that the tools keep whole.
    for (const HostileName& h : kHostileNames) {
        const QString name = h.name();
        const bool plain = name == QStringLiteral("社員") || name == QStringLiteral("SELECT");
        const QString bare = plain ? name : QStringLiteral("\\\"") + name + QStringLiteral("\\\"");
        const QString quoted = plain ? QLatin1Char('"') + name + QLatin1Char('"') : bare;
        SCOPED_TRACE(h.Name);

        TImpdpParameters i = Impdp(imUser);
        i.Directory = i.LogDirectory = name;
        i.SqlDirectory = name;
        i.SqlFile = QStringLiteral("DDL.SQL");
        i.Users = {ImpUserEntry(name, name + QLatin1Char('2')), ImpUserEntry(QStringLiteral("HR"), name)};
        const QStringList imp = ImpdpParameterLines(i);
        const QString dir = plain ? QLatin1Char('"') + name + QLatin1Char(':') : bare + QStringLiteral(":\"");
        EXPECT_EQ(imp.at(0), QStringLiteral("DUMPFILE=") + dir + QStringLiteral("EXPDPDAT.DMP\""));
        EXPECT_EQ(imp.at(1), QStringLiteral("LOGFILE=") + dir + QStringLiteral("IMPDP.LOG\""));
        EXPECT_TRUE(imp.contains(QStringLiteral("SQLFILE=") + dir + QStringLiteral("DDL.SQL\"")));
        const QString target = QStringLiteral("\\\"") + name + QStringLiteral("2\\\"");
        EXPECT_TRUE(imp.contains(QStringLiteral("REMAP_SCHEMA=") + bare + QLatin1Char(':') +
                                 (plain ? name + QLatin1Char('2') : target)))
            << imp.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(imp.contains(QStringLiteral("REMAP_SCHEMA=HR:") + bare));
        EXPECT_EQ(DirectoryFileArgument(name, QStringLiteral("X.DMP")),
                  plain ? name + QStringLiteral(":X.DMP") : bare + QStringLiteral(":\"X.DMP\""));

        for (const int mode : {emUser, emTablespace}) {
            TExpdpParameters e = Expdp(mode);
            e.Entries = {{name, {}}};
            EXPECT_EQ(ExpdpParameterLines(e).at(ExpdpParameterLines(e).size() - 2), quoted);
            TExpParameters x;
            x.Mode = mode;
            x.Entries = e.Entries;
            EXPECT_EQ(ExpParameterLines(x).at(ExpParameterLines(x).size() - 2), quoted);
        }
        TImpParameters o;
        o.Mode = imUser;
        o.Users = {ImpUserEntry(name, QStringLiteral("HR")), ImpUserEntry(QStringLiteral("HR"), name)};
        const QStringList old = ImpParameterLines(o);
        const qsizetype from = old.indexOf(QStringLiteral("FROMUSER=("));
        const qsizetype to = old.indexOf(QStringLiteral("TOUSER=("));
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0);
        EXPECT_EQ(old.at(from + 1), quoted + QLatin1Char(','));
        EXPECT_EQ(old.at(to + 2), quoted);
    }
}

TEST(DataPumpDirectories, AnExactNameIsChosenBeforeOneThatContainsIt)
{
    const QStringList list{"DATA_PUMP_DIR", "DUMP", "MY_DUMP_DIR", "TEA_EXPORT_DIR"};
    struct Case
    {
        const char* Saved;
        int Expected;
    };
    const Case cases[] = {
        {"DUMP", 1},          // equal to an entry after one that contains it
        {"EXPORT", 3},        // contained only
        {"_DIR", 0},          // the first of several that contain it
        {"DUMP_DIR", 2},      // contained in one entry only
        {"NONE", 0},          // nothing fits: the first entry
        {"", 0},              // nothing saved
        {"dump", 0},          // names are compared as they are
        {"TEA_EXPORT_DIR", 3} // equal
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectoryIndex(list, QString::fromUtf8(c.Saved)), c.Expected) << c.Saved;
    EXPECT_EQ(DirectoryIndex({}, QStringLiteral("DUMP")), -1);
}

TEST(DataPumpSqlFile, NamedAfterTheDumpUpToItsFirstDot)
{
    EXPECT_EQ(DumpSqlFileName(QStringLiteral("EXPDPDAT.DMP")), QStringLiteral("EXPDPDAT.SQL"));
    EXPECT_EQ(DumpSqlFileName(QStringLiteral("full.2024.dmp")), QStringLiteral("full.SQL"));
    EXPECT_EQ(DumpSqlFileName(QStringLiteral("NODOT")), QStringLiteral("NODOT.SQL"));
}

} // namespace
