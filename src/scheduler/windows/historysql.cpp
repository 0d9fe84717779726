/*
 * Builds the text and parameters of the job log query, and the column lists for the running chains
 * and the log. LogQuery gathers conditions and parameters in two lists that grow together: AddLike
 * and AddRange append a parameter in the same step as the condition holding its placeholder.
 * Parameters go by position, so a condition moved without its parameter would bind the wrong
 * value. The conditions are then appended to the base select from GetJobSQL and, with a row limit,
 * wrapped in an outer select.
 */
#include "scheduler/windows/historysql.h"

#include "scheduler/windows/qzjobshared.h"

#include "scheduler/qzjob.h"

namespace {

// The single quotes belong to the value, since it is pasted into the SQL as a literal. It has to
// describe the same layout HistoryDateText writes.
const QString kMask = QStringLiteral("'yyyy/mm/dd hh24:mi:ss'");

// Null wins over both dates and takes no parameter; with nothing set, no condition is added. start
// and end are placeholder names without the colon.
void AddRange(QStringList& where, QStringList& params, const TqzHistoryDateRange& range,
              const QString& column, const QString& start, const QString& end)
{
    // With start REQ_START_DATE this gives TO_DATE(:REQ_START_DATE, 'yyyy/mm/dd hh24:mi:ss').
    const QString from = QStringLiteral("TO_DATE(:%1, %2)").arg(start, kMask);
    const QString to = QStringLiteral("TO_DATE(:%1, %2)").arg(end, kMask);
    if (range.Null) {
        where << QStringLiteral("AND %1 IS NULL").arg(column);
    } else if (range.From && range.To) {
        where << QStringLiteral("AND %1 BETWEEN %2 AND %3").arg(column, from, to);
        // BETWEEN includes both ends. The from date is pushed first because its placeholder comes
        // first in the condition.
        params << HistoryDateText(range.FromTime) << HistoryDateText(range.ToTime);
    } else if (range.From) {
        where << QStringLiteral("AND %1 >= %2").arg(column, from);
        params << HistoryDateText(range.FromTime);
    } else if (range.To) {
        where << QStringLiteral("AND %1 <= %2").arg(column, to);
        params << HistoryDateText(range.ToTime);
    }
}

// condition must hold exactly one placeholder, as one parameter is pushed for it. The text matches
// anywhere in the column: ABC is bound as %ABC%.
void AddLike(QStringList& where, QStringList& params, const QString& text, const QString& condition)
{
    if (text.isEmpty())
        return;
    where << condition;
    params << QLatin1Char('%') + text + QLatin1Char('%');
}

} // namespace

// The last number is the position in the query's result, not in the list, so the display order can
// differ: 14 is shown before 12.
QList<TqzHistoryColumn> RunningColumns(int dbVerEx)
{
    QList<TqzHistoryColumn> columns{
        {QStringLiteral("所有者"), 150, 0},
        {QStringLiteral("ジョブ名"), 150, 1},
        {QStringLiteral("チェーン名"), 150, 4},
        {QStringLiteral("ステップ名"), 150, 5},
        {QStringLiteral("ジョブステップサブ名"), 170, 6},
        {QStringLiteral("状態"), 150, 7},
        {QStringLiteral("エラーコード"), 150, 8},
        {QStringLiteral("開始時刻"), 150, 9},
        {QStringLiteral("終了時刻"), 150, 10},
        {QStringLiteral("実行時間"), 150, 11},
        {QStringLiteral("スキップ"), 150, 14},
        {QStringLiteral("一時停止"), 150, 12},
    };
    // On older versions position 13 is left out and the columns after it keep their numbers.
    if (dbVerEx >= kVer11202)
        columns << TqzHistoryColumn{QStringLiteral("一時停止:開始前"), 150, 13};
    columns << TqzHistoryColumn{QStringLiteral("リカバリ時に再起動"), 150, 15};
    if (dbVerEx >= kVer1120)
        columns << TqzHistoryColumn{QStringLiteral("失敗時に再起動"), 150, 16};
    return columns;
}

QList<TqzHistoryColumn> LogColumns(int dbVerEx)
{
    QList<TqzHistoryColumn> columns{
        {QStringLiteral("所有者"), 150, 0},         {QStringLiteral("ジョブ名"), 150, 1},
        {QStringLiteral("ジョブサブ名"), 150, 2},   {QStringLiteral("ジョブクラス"), 150, 3},
        {QStringLiteral("オペレーション"), 150, 4}, {QStringLiteral("状態"), 150, 5},
        {QStringLiteral("実行ユーザー"), 150, 6},
    };
    // Below this version 7 and 8 are skipped, yet the error number stays at 9.
    if (dbVerEx >= kVer1120)
        columns << TqzHistoryColumn{QStringLiteral("資格証明"), 150, 7}
                << TqzHistoryColumn{QStringLiteral("実行先"), 150, 8};
    columns << TqzHistoryColumn{QStringLiteral("エラー番号"), 150, 9}
            << TqzHistoryColumn{QStringLiteral("ジョブ実行要求日時"), 150, 10}
            << TqzHistoryColumn{QStringLiteral("ジョブ実行日時"), 150, 11}
            << TqzHistoryColumn{QStringLiteral("実行時間"), 150, 12}
            << TqzHistoryColumn{QStringLiteral("CPU使用時間"), 150, 13}
            << TqzHistoryColumn{QStringLiteral("インスタンス識別子"), 150, 14}
            << TqzHistoryColumn{QStringLiteral("セッション識別子"), 150, 15};
    return columns;
}

// HH without an AM/PM marker is the 24-hour clock, as hh24 expects: 2024/03/05 14:07:09. An
// invalid time gives an empty string.
QString HistoryDateText(const QDateTime& time)
{
    // Fixed, whatever the user's date format: the mask of the query reads it.
    return time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

TqzHistoryQuery LogQuery(const TqzHistorySearch& s, int dbVerEx)
{
    TqzHistoryQuery query;
    // The condition that is true for each row lets the later ones start with AND, whichever of
    // them are present.
    QStringList where{QStringLiteral(" WHERE 1=1")};
    QStringList& params = query.Params;
    AddLike(where, params, s.Owner, QStringLiteral("AND l.OWNER LIKE :OWNER"));
    AddLike(where, params, s.JobName, QStringLiteral("AND l.JOB_NAME LIKE :JOB_NAME"));
    if (s.JobSubNameNull)
        where << QStringLiteral("AND l.JOB_SUBNAME IS NULL");
    else
        AddLike(where, params, s.JobSubName, QStringLiteral("AND l.JOB_SUBNAME LIKE :JOB_SUBNAME"));
    // The statuses are written as literals and take no parameter. Succeeded and Stopped give
    // IN('SUCCEEDED', 'STOPPED'); with none chosen there is no status condition at all.
    QStringList statuses;
    if (s.Succeeded)
        statuses << QStringLiteral("'SUCCEEDED'");
    if (s.Failed)
        statuses << QStringLiteral("'FAILED'");
    if (s.Stopped)
        statuses << QStringLiteral("'STOPPED'");
    if (!statuses.isEmpty())
        where << QStringLiteral("AND l.STATUS IN(") + statuses.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (s.ErrorNull)
        where << QStringLiteral("AND d.ERROR# IS NULL");
    else
        AddLike(where, params, s.Error, QStringLiteral("AND d.ERROR# LIKE :ERROR"));
    AddRange(where, params, s.Req, QStringLiteral("d.REQ_START_DATE"), QStringLiteral("REQ_START_DATE"),
             QStringLiteral("REQ_END_DATE"));
    AddRange(where, params, s.Actual, QStringLiteral("d.ACTUAL_START_DATE"),
             QStringLiteral("ACTUAL_START_DATE"), QStringLiteral("ACTUAL_END_DATE"));
    where << QStringLiteral("ORDER BY d.REQ_START_DATE DESC");
    // The conditions use the aliases l and d, so the base select must define both.
    QString sql = GetJobSQL(sqlSelListJobLog, TJobStructure(), dbVerEx);
    for (const QString& line : where)
        sql += QStringLiteral("\r\n ") + line;
    // The limit after the ordering, so the rows kept are the newest.
    bool whole = false;
    // Blank or non-numeric text fails the conversion and a negative number is dropped, both
    // leaving the query unlimited. 0 is kept and returns no rows.
    const qlonglong limit = s.Record.trimmed().toLongLong(&whole);
    // Oracle assigns ROWNUM before it sorts within one select, hence the outer select around the
    // ordered one. The parsed number goes into the text, so Params stays as it is.
    if (whole && limit >= 0)
        sql = QStringLiteral("SELECT * FROM (\r\n") + sql + QStringLiteral("\r\n) WHERE ROWNUM <= ") +
              QString::number(limit);
    query.Sql = sql;
    return query;
}
