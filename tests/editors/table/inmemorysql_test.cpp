// The SQL of the In-Memory settings frame as exact text: object-level clauses, column
// statements, the switch-off of the column settings, tablespaces and partitions.

#include "editors/table/inmemorysql.h"
#include "support/qstringprint.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QString kNone = QStringLiteral("未指定");

TImSourceState existingTable()
{
    TImSourceState s;
    s.ObjType = TObjectType::TABLE;
    s.sSchema = QStringLiteral("SCOTT");
    s.sObjName = QStringLiteral("EMP");
    s.bTblUse = true;
    s.sComp = s.sPri = s.sDis = s.sDup = kNone;
    return s;
}

TImColumnSetting row(const char* use, const char* name, const QString& comp, bool changed)
{
    return {QString::fromUtf8(use), QString::fromUtf8(name), comp, changed};
}

QString source(const TImSourceState& s)
{
    QStringList lines;
    BuildInMemorySource(s, lines);
    return lines.join(QLatin1Char('\n'));
}

struct Case
{
    const char* name;
    TImSourceState state;
    QString expected;
};

std::vector<Case> cases()
{
    std::vector<Case> out;
    {
        TImSourceState s = existingTable();
        s.bChanged = true;
        s.sComp = QStringLiteral("FOR QUERY HIGH");
        s.sPri = QStringLiteral("HIGH");
        out.push_back({"existing table: ALTER line, clauses of the choices made, slash", s,
                       "ALTER TABLE SCOTT.EMP\nINMEMORY\nMEMCOMPRESS FOR QUERY HIGH\nPRIORITY HIGH\n/"});
        s.bNewObj = true;
        s.bForce = true;
        out.push_back({"new table: the bare clauses of its CREATE statement", s,
                       "INMEMORY\nMEMCOMPRESS FOR QUERY HIGH\nPRIORITY HIGH"});
    }
    {
        TImSourceState s = existingTable();
        s.bChanged = true;
        s.sComp = QStringLiteral("NO MEMCOMPRESS");
        s.sDis = QStringLiteral("BY ROWID RANGE");
        s.sDup = QStringLiteral("DUPLICATE ALL");
        out.push_back(
            {"NO MEMCOMPRESS stands alone; the duplicate text as it is", s,
             "ALTER TABLE SCOTT.EMP\nINMEMORY\nNO MEMCOMPRESS\nDISTRIBUTE BY ROWID RANGE\nDUPLICATE ALL\n/"});
    }
    {
        TImSourceState s = existingTable();
        out.push_back({"existing table without changes: nothing", s, ""});
        s.bForce = true;
        out.push_back(
            {"forced: the full clause although nothing changed", s, "ALTER TABLE SCOTT.EMP\nINMEMORY\n/"});
        s.bTblUse = false;
        out.push_back({"forced and not in use: nothing", s, ""});
    }
    {
        TImSourceState s = existingTable();
        s.bTblUse = false;
        s.bChanged = true;
        out.push_back({"switched off", s, "ALTER TABLE SCOTT.EMP\nNO INMEMORY\n/"});
    }
    {
        TImSourceState s = existingTable();
        s.ObjType = TObjectType::TABLESPACE;
        s.sSchema.clear();
        s.sObjName = QStringLiteral("TEA_DATA");
        s.bChanged = true;
        out.push_back({"tablespace default on", s, "ALTER TABLESPACE TEA_DATA\nDEFAULT INMEMORY\n/"});
        s.bTblUse = false;
        out.push_back({"tablespace default off", s, "ALTER TABLESPACE TEA_DATA\nDEFAULT NO INMEMORY\n/"});
    }
    {
        TImSourceState s = existingTable();
        s.ObjType = TObjectType::PARTITION;
        s.bForce = true;
        s.sComp = QStringLiteral("FOR QUERY LOW");
        out.push_back({"partition of an existing table: a leading line break, no slash", s,
                       "\nINMEMORY\nMEMCOMPRESS FOR QUERY LOW"});
        s.ObjType = TObjectType::SUBPARTITION;
        s.bNewObj = true;
        out.push_back(
            {"subpartition of a new table: the clause alone", s, "INMEMORY\nMEMCOMPRESS FOR QUERY LOW"});
    }
    {
        TImSourceState s = existingTable();
        s.ObjType = TObjectType::MVIEW;
        s.sObjName = QStringLiteral("EMP_MV");
        s.bChanged = true;
        s.sPri = QStringLiteral("CRITICAL");
        out.push_back(
            {"materialized view", s, "ALTER MATERIALIZED VIEW SCOTT.EMP_MV\nINMEMORY\nPRIORITY CRITICAL\n/"});
    }
    {
        TImSourceState s = existingTable();
        s.sSchema = QStringLiteral("scott");
        s.sObjName = QStringLiteral("EMP\"; DROP TABLE X --");
        s.bChanged = true;
        out.push_back({"names are quoted: a name holding a quote cannot change the statement", s,
                       "ALTER TABLE \"scott\".\"EMP\"\"; DROP TABLE X --\"\nINMEMORY\n/"});
    }
    {
        // Two changed rows give two statements; DEFAULT, "未指定" and unchanged rows give none.
        TImSourceState s = existingTable();
        s.bColUse = true;
        s.bChanged = true;
        s.bGridChanged = true;
        s.Columns = {row("1", "Mixed", QStringLiteral("FOR QUERY LOW"), true),
                     row("1", "SAL", QStringLiteral("FOR DML"), false),
                     row("", "COMM", QStringLiteral("NO INMEMORY"), true),
                     row("1", "JOB", QStringLiteral("DEFAULT"), true), row("1", "MGR", kNone, true)};
        out.push_back({"column mode: one statement per changed row", s,
                       "ALTER TABLE SCOTT.EMP\nINMEMORY\nINMEMORY MEMCOMPRESS FOR QUERY LOW(\"Mixed\")\n/\n"
                       "ALTER TABLE SCOTT.EMP\nINMEMORY\nNO INMEMORY(COMM)\n/"});
        s.bNewObj = true;
        s.bForce = true;
        s.Columns[1].sComp = QStringLiteral("NO MEMCOMPRESS");
        out.push_back(
            {"column mode of a new table: the clause once, then every row", s,
             "INMEMORY\nINMEMORY MEMCOMPRESS FOR QUERY LOW(\"Mixed\")\nINMEMORY NO MEMCOMPRESS(SAL)\n"
             "NO INMEMORY(COMM)"});
    }
    {
        TImSourceState s = existingTable();
        s.bColUse = true;
        s.bChanged = true;
        s.bGridChanged = true;
        s.sComp = QStringLiteral("FOR QUERY HIGH");
        s.bTableChoicesChanged = true;
        s.Columns = {row("1", "JOB", QStringLiteral("DEFAULT"), true)};
        out.push_back({"column mode without a column line: the changed object clause alone", s,
                       "ALTER TABLE SCOTT.EMP\nINMEMORY\nMEMCOMPRESS FOR QUERY HIGH"});
    }
    {
        TImSourceState s = existingTable();
        s.ObjType = TObjectType::MVIEW;
        s.bColUse = true;
        s.bNewObj = true;
        s.bForce = true;
        s.bDropCreate = true;
        s.Columns = {row("1", "A", QStringLiteral("FOR DML"), false)};
        out.push_back({"re-created materialized view: no column lines", s, "INMEMORY"});
    }
    {
        TImSourceState s = existingTable();
        s.bColUse = false;
        s.bColUseChanged = true;
        s.bChanged = true;
        out.push_back({"column settings switched off", s,
                       "ALTER TABLE SCOTT.EMP\nNO INMEMORY\n/\nALTER TABLE SCOTT.EMP\nINMEMORY"});
    }
    return out;
}

} // namespace

TEST(InMemorySource, BuildsTheStatementsOfEveryKindOfChange)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(source(c.state), c.expected);
    }
}

TEST(InMemorySource, ClauseLinesOfAnExistingTable)
{
    TImSourceState s = existingTable();
    s.bChanged = true;
    s.sComp = QStringLiteral("NULL");
    s.sPri = QStringLiteral("NULL");
    EXPECT_EQ(GetInMemoryClause(s),
              (QStringList{"ALTER TABLE SCOTT.EMP", "INMEMORY", "MEMCOMPRESS NULL", "PRIORITY NULL"}));
}
