// The job run history window's rules apart from its window: the columns per version and the
// log query the search panel gives.

#include "jobtestutil.h"

#include "scheduler/windows/historysql.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Collects just the captions, so the version checks can ask how many columns there are and whether
// a caption is among them. Their order is checked through Results instead.
QStringList Headers(const QList<TqzHistoryColumn>& columns)
{
    QStringList headers;
    for (const TqzHistoryColumn& c : columns)
        headers << c.Header;
    return headers;
}

QList<int> Results(const QList<TqzHistoryColumn>& columns)
{
    // The Result numbers in list order, which lets one comparison check both which columns are
    // present and how they are arranged.
    QList<int> results;
    for (const TqzHistoryColumn& c : columns)
        results << c.Result;
    return results;
}

// The conditions after the log statement, one a line, blanks trimmed.
QStringList Conditions(const QString& sql)
{
    // A text without the WHERE line leaves this empty, so a query that lost its start fails the
    // comparison instead of passing unnoticed.
    QStringList lines;
    bool after = false;
    for (const QString& line : sql.split(QStringLiteral("\r\n"))) {
        const QString t = line.trimmed();
        // The flag is set before it is tested, so the WHERE line itself becomes the first entry of
        // the result.
        if (t == QLatin1String("WHERE 1=1"))
            after = true;
        if (after)
            lines << t;
    }
    return lines;
}

// Both bounds carry a time of day, because the query passes them as text down to the second: kTo
// becomes 2026/03/08 23:59:59.
const QDateTime kFrom(QDate(2026, 3, 1), QTime(0, 0, 0));
const QDateTime kTo(QDate(2026, 3, 8), QTime(23, 59, 59));

} // namespace

TEST(HistoryColumns, PerVersion)
{
    // The versions sit on both sides of each step: 11019999 and 11020000 for the restart and log
    // columns, 11020001 and 11020002 for the pause column.
    const struct
    {
        int version;
        int running;
        bool pauseBefore;
        bool restartOnFailure;
        int log;
    } cases[] = {
        {11019999, 13, false, false, 14}, {11020000, 14, false, true, 16}, {11020001, 14, false, true, 16},
        {11020002, 15, true, true, 16},   {12010002, 15, true, true, 16},
    };
    for (const auto& c : cases) {
        const QStringList running = Headers(RunningColumns(c.version));
        EXPECT_EQ(running.size(), c.running) << c.version;
        EXPECT_EQ(running.contains(Q("一時停止:開始前")), c.pauseBefore) << c.version;
        EXPECT_EQ(running.contains(Q("失敗時に再起動")), c.restartOnFailure) << c.version;
        const QStringList log = Headers(LogColumns(c.version));
        EXPECT_EQ(log.size(), c.log) << c.version;
        // The log count doubles as the flag: 16 columns means both of these are present, 14 means
        // neither is.
        EXPECT_EQ(log.contains(Q("資格証明")), c.log == 16) << c.version;
        EXPECT_EQ(log.contains(Q("実行先")), c.log == 16) << c.version;
    }
    // The skip column comes before the pause column.
    EXPECT_EQ(Results(RunningColumns(kNewest)),
              QList<int>({0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 14, 12, 13, 15, 16}));
    // Numbers 7 and 8 are the two left out for the older version. The later ones keep their values
    // instead of moving up, so 9 follows 6.
    EXPECT_EQ(Results(LogColumns(11019999)), QList<int>({0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(RunningColumns(kNewest).at(4).Width, 170);
}

TEST(HistoryLogQuery, ConditionsAndParametersInOrder)
{
    const QString between =
        Q("AND d.REQ_START_DATE BETWEEN TO_DATE(:REQ_START_DATE, 'yyyy/mm/dd hh24:mi:ss') AND "
          "TO_DATE(:REQ_END_DATE, 'yyyy/mm/dd hh24:mi:ss')");
    const QString order = Q("ORDER BY d.REQ_START_DATE DESC");
    const QString all = Q("AND l.STATUS IN('SUCCEEDED', 'FAILED', 'STOPPED')");
    TqzHistorySearch base;
    // The fields are the null box, then a tick and a value for each end of the range.
    base.Req = {false, true, kFrom, true, kTo};
    const struct
    {
        const char* name;
        std::function<void(TqzHistorySearch&)> set;
        QStringList conditions;
        QStringList params;
    } cases[] = {
        {"defaults",
         [](TqzHistorySearch&) {},
         {Q("WHERE 1=1"), all, between, order},
         {Q("2026/03/01 00:00:00"), Q("2026/03/08 23:59:59")}},
        {"texts",
         [](TqzHistorySearch& s) {
             // The quote in j'1 reaches the parameter unchanged because it is bound, not written
             // into the statement. Each text is wrapped in percent signs for LIKE.
             s.Owner = Q("QSADMIN");
             s.JobName = Q("j'1");
             s.JobSubName = Q("S");
             s.Error = Q("27");
             s.Req = {};
         },
         {Q("WHERE 1=1"), Q("AND l.OWNER LIKE :OWNER"), Q("AND l.JOB_NAME LIKE :JOB_NAME"),
          Q("AND l.JOB_SUBNAME LIKE :JOB_SUBNAME"), all, Q("AND d.ERROR# LIKE :ERROR"), order},
         {Q("%QSADMIN%"), Q("%j'1%"), Q("%S%"), Q("%27%")}},
        {"null boxes override",
         [](TqzHistorySearch& s) {
             // Each null box is set beside a text or a ticked date. IS NULL wins and the other
             // input adds no parameter, so the list ends up empty.
             s.JobSubName = Q("S");
             s.JobSubNameNull = true;
             s.Error = Q("1");
             s.ErrorNull = true;
             s.Req.Null = true;
             s.Actual = {true, true, kFrom, false, {}};
         },
         {Q("WHERE 1=1"), Q("AND l.JOB_SUBNAME IS NULL"), all, Q("AND d.ERROR# IS NULL"),
          Q("AND d.REQ_START_DATE IS NULL"), Q("AND d.ACTUAL_START_DATE IS NULL"), order},
         {}},
        {"from only",
         [](TqzHistorySearch& s) { s.Req.To = false; },
         {Q("WHERE 1=1"), all, Q("AND d.REQ_START_DATE >= TO_DATE(:REQ_START_DATE, 'yyyy/mm/dd hh24:mi:ss')"),
          order},
         {Q("2026/03/01 00:00:00")}},
        {"to only, actual",
         [](TqzHistorySearch& s) {
             // With just the upper end ticked the condition is a plain <=, and the placeholder
             // takes the name of the actual date.
             s.Req = {};
             s.Actual = {false, false, {}, true, kTo};
         },
         {Q("WHERE 1=1"), all,
          Q("AND d.ACTUAL_START_DATE <= TO_DATE(:ACTUAL_END_DATE, 'yyyy/mm/dd hh24:mi:ss')"), order},
         {Q("2026/03/08 23:59:59")}},
        {"no status",
         [](TqzHistorySearch& s) {
             // With no status ticked the condition is left out altogether, since an empty IN list
             // would not be valid SQL.
             s.Succeeded = s.Failed = s.Stopped = false;
             s.Req = {};
         },
         {Q("WHERE 1=1"), order},
         {}},
        {"some statuses",
         [](TqzHistorySearch& s) {
             s.Succeeded = false;
             s.Req = {};
         },
         {Q("WHERE 1=1"), Q("AND l.STATUS IN('FAILED', 'STOPPED')"), order},
         {}},
    };
    for (const auto& c : cases) {
        // Each case edits its own copy, so a change made by one cannot leak into the next.
        TqzHistorySearch s = base;
        c.set(s);
        const TqzHistoryQuery q = LogQuery(s, kNewest);
        EXPECT_EQ(Conditions(q.Sql), c.conditions) << c.name << "\n" << S(q.Sql);
        // Params holds values without names, so their order has to follow the placeholders in the
        // statement.
        EXPECT_EQ(q.Params, c.params) << c.name;
        EXPECT_FALSE(q.Sql.contains(Q("ROWNUM"))) << c.name;
    }
}

TEST(HistoryLogQuery, TheRowLimitKeepsTheNewestRows)
{
    TqzHistorySearch s;
    // Blanks around a number are trimmed and 0 is a real limit. Text that is not a plain unsigned
    // number gives no limit and does not reach the statement.
    const struct
    {
        const char* record;
        const char* limit; // empty: none
    } cases[] = {{"100", "100"}, {"0", "0"}, {"", ""}, {"1 OR 1=1", ""}, {"-1", ""}, {" 7 ", "7"}};
    for (const auto& c : cases) {
        s.Record = Q(c.record);
        const QString sql = LogQuery(s, kNewest).Sql;
        if (*c.limit == 0) {
            EXPECT_FALSE(sql.contains(Q("ROWNUM"))) << c.record;
            continue;
        }
        // The ordering inside, the limit outside.
        EXPECT_TRUE(sql.startsWith(Q("SELECT * FROM (\r\n"))) << c.record;
        // Oracle numbers rows before it sorts them within one query block. A limit beside the
        // ORDER BY would keep arbitrary rows, so the sorted query has to be the inner one.
        EXPECT_TRUE(sql.endsWith(Q("ORDER BY d.REQ_START_DATE DESC\r\n) WHERE ROWNUM <= ") + Q(c.limit)))
            << c.record << "\n"
            << S(sql);
    }
}
