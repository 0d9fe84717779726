// The outer join of a materialized view log with its master by ROWID, as the log editor reads
// the log: Oracle takes (+) on a table's ROWID like (+) on one of its columns.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class LogJoin : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE ORDERS (ID NUMBER PRIMARY KEY, STATUS VARCHAR2(10))");
        exec("INSERT INTO ORDERS (ID, STATUS) VALUES (1, 'NEW')");
        exec("INSERT INTO ORDERS (ID, STATUS) VALUES (2, 'NEW')");
        exec("INSERT INTO ORDERS (ID, STATUS) VALUES (3, 'NEW')");
        exec("COMMIT");
        exec("CREATE MATERIALIZED VIEW LOG ON ORDERS WITH PRIMARY KEY, ROWID");
        exec("UPDATE ORDERS SET STATUS = 'PAID' WHERE ID = 1");
        exec("DELETE FROM ORDERS WHERE ID = 2");
        exec("INSERT INTO ORDERS (ID, STATUS) VALUES (4, 'NEW')");
        exec("COMMIT");
    }
};

} // namespace

TEST_F(LogJoin, LoggedRowsJoinTheirMasterRowByRowid)
{
    // The editor's own text: every log row, with the master row while it still exists.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM (SELECT B.*, A.DMLTYPE$$, A.SNAPTIME$$, A.M_ROW$$ FROM "
                   "SCOTT.MLOG$_ORDERS A, SCOTT.ORDERS B WHERE A.M_ROW$$ = B.ROWID(+))"),
              QStringList{"3"});
    const QStringList expected{"1|1|PAID|U", "2|<null>|<null>|D", "4|4|NEW|I"};
    expectCases({
        {"SELECT A.ID, B.ID, B.STATUS, A.DMLTYPE$$ FROM MLOG$_ORDERS A, ORDERS B "
         "WHERE A.M_ROW$$ = B.ROWID(+) ORDER BY A.ID",
         expected},
        // The mark on either side of the comparison.
        {"SELECT A.ID, B.ID, B.STATUS, A.DMLTYPE$$ FROM MLOG$_ORDERS A, ORDERS B "
         "WHERE B.ROWID (+) = A.M_ROW$$ ORDER BY A.ID",
         expected},
        // The inner join keeps only the rows whose master row exists.
        {"SELECT A.ID, B.STATUS FROM MLOG$_ORDERS A, ORDERS B WHERE A.M_ROW$$ = B.ROWID ORDER BY A.ID",
         {"1|PAID", "4|NEW"}},
        // Two tables marked in one condition stay an error.
        {"SELECT A.ID FROM MLOG$_ORDERS A, ORDERS B WHERE A.ROWID(+) = B.ROWID(+)",
         {},
         "ORA-01468: a predicate may reference only one outer-joined table"},
        {"SELECT A.ID FROM MLOG$_ORDERS A, ORDERS B WHERE A.M_ROW$$(+) = B.ROWID(+)",
         {},
         "ORA-01468: a predicate may reference only one outer-joined table"},
    });
}
