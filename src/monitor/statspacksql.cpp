/*
 * Prepares the texts for working with STATSPACK: the queries for its objects and snapshots, the
 * block that takes a snapshot, the input for its SQL*Plus scripts and the descriptions of report
 * sections. Nothing is executed here; callers receive strings and lists. For a script run, one of
 * the answer functions supplies the replies, and StatsPackSqlPlusInput places them after the
 * connect lines and the script call. Level names and level numbers are tied together only by their
 * index.
 */
#include "monitor/statspacksql.h"

#include "common/qzsub.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

#ifdef Q_OS_WIN
// Used for the SQL*Plus input only; the snapshot block and the messages have CR LF on every
// platform.
const QString kLineEnd = QStringLiteral("\r\n");
#else
const QString kLineEnd = QStringLiteral("\n");
#endif

// One report section. With Blank set, GetStatsPackItemDescTable gives it two entries that share
// the description.
struct ItemDesc
{
    const char* Name;
    const char* Desc;
    bool Blank; // also printed with a leading blank
};

// The output lists keep this order. Names and descriptions are decoded as UTF-8, and line breaks
// are already CR LF here.
const ItemDesc kItems[] = {
    {"DataBase", "インスタンス名やOracleバージョンなどの基本的な情報を表示します。", false},
    {"Host Name", "データベースが稼働しているホストの名前やプラットフォーム、CPU数、メモリ量を表示します。",
     false},
    {"Snapshot", "レポートの対象となる開始・終了スナップショットの取得日時とセッション数を表示します。",
     false},
    {"Cache Sizes", "バッファ・キャッシュや共有プールなどのメモリ領域のサイズを表示します。", false},
    {"Load Profile",
     "LoadProfileセクションから、システムの負荷特性が分かります。この項目の情報を定期的に記録し、\r\n"
     "システム負荷の基準を策定することで、負荷変動を認識できます。",
     false},
    {"Instance Efficiency Indicators",
     "バッファ・キャッシュ・ヒット率やライブラリ・キャッシュ・ヒット率などの計算結果を表示します。 ", false},
    {"Instance Efficiency Percentages",
     "バッファ・キャッシュ・ヒット率やライブラリ・キャッシュ・ヒット率などの計算結果を表示します。 ", false},
    {"Top 5 Timed Events",
     "開始・終了スナップショット間で、特に待機時間が長かった待機イベントのTop5が表示され、\r\n"
     "パフォーマンスにおけるボトルネックの確認を行うことができます。",
     false},
    {"Host CPU", "ホスト全体のCPU使用率（ユーザー、システム、アイドル）を表示します。", false},
    {"Instance CPU", "インスタンスが使用したCPU時間の割合を表示します。", false},
    {"Memory Statistics", "ホストのメモリ量とSGA・PGAの使用量を、開始・終了時点で比較して表示します。",
     false},
    {"Time Model System Stats", "DB時間の内訳（SQL実行、解析、PL/SQL実行など）を表示します。", false},
    {"Wait Events", "スナップショット間に発生した待機イベントの回数と待機時間を表示します。", true},
    {"Background Wait Events", "バックグラウンド・プロセスで発生した待機イベントを表示します。", true},
    {"Foreground Wait Events", "ユーザー・セッションで発生した待機イベントを表示します。", false},
    {"Wait Event Histogram", "待機イベントごとの待機時間の分布を表示します。", true},
    {"SQL ordered by CPU", "CPU時間の多い順にSQL文を表示します。", true},
    {"SQL ordered by Elapsed time for DB", "経過時間の長い順にSQL文を表示します。", true},
    {"SQL ordered by Gets",
     "論理読込み（バッファ・ゲット）の多い順にSQL文を表示します。\r\n"
     "チューニングの対象となるSQL文を見つける手がかりになります。",
     true},
    {"SQL ordered by Reads", "物理読込みの多い順にSQL文を表示します。", true},
    {"SQL ordered by Executions", "実行回数の多い順にSQL文を表示します。", true},
    {"SQL ordered by Parse Calls", "解析コールの多い順にSQL文を表示します。", true},
    {"Instance Activity Stats",
     "インスタンス全体の統計値の増分を、秒あたり・トランザクションあたりの値とともに表示します。", true},
    {"OS Statistics - detail", "OS統計の詳細をスナップショットごとに表示します。", false},
    {"OS Statistics", "CPU使用時間やロード・アベレージなどのOS統計を表示します。", false},
    {"IO Stat by Function - summary", "データベースの機能別のI/O量を表示します。", true},
    {"Tablespace IO Stats", "表領域ごとの読込み・書込み回数と平均読込み時間を表示します。", true},
    {"File IO Stats", "データファイルごとの読込み・書込み回数と平均読込み時間を表示します。", true},
    {"File Read Histogram Stats", "データファイルごとの読込み時間の分布を表示します。", true},
    {"Instance Recovery Stats", "インスタンス・リカバリに必要なREDOブロック数や推定時間を表示します。",
     false},
    {"Memory Dynamic Components", "SGAの動的コンポーネントのサイズと変更操作を表示します。", false},
    {"Buffer Pool Advisory",
     "データベース・バッファ・キャッシュのサイズ設定に関するアドバイスを表示します。\r\n"
     "SizeforEstimateのサイズに変更した際の、物理的な読込みブロック数の変化を表示します。",
     false},
    {"Buffer Pool Statistics", "バッファ・プールごとのゲット数、物理読込み・書込み数と待機を表示します。",
     true},
    {"PGA Aggr Target Stats", "PGA_AGGREGATE_TARGETの設定値と実際のPGA使用量を表示します。", true},
    {"PGA Aggr Target Histogram",
     "作業領域がオプティマル・ワンパス・マルチパスのどれで処理されたかを、サイズ別に表示します。", false},
    {"PGA Memory Advisory", "PGA_AGGREGATE_TARGETを変更した際の、キャッシュ・ヒット率の変化を表示します。",
     false},
    {"Process Memory Summary Stats", "プロセスのメモリ使用量をカテゴリ別に集計して表示します。", true},
    {"Top Process Memory (by component)", "メモリ使用量の多いプロセスをコンポーネント別に表示します。",
     false},
    {"Latch Activity",
     "ラッチごとのゲット数、ミス率、スリープ回数を表示します。\r\nラッチの競合を確認することができます。",
     true},
    {"Segments by Logical Reads", "論理読込みの多いセグメントを表示します。", false},
    {"Segments by Physical Reads", "物理読込みの多いセグメントを表示します。", false},
    {"Dictionary Cache Stats", "ディクショナリ・キャッシュの取得要求数とミス率を表示します。", true},
    {"Library Cache Activity", "ライブラリ・キャッシュの取得要求数、ミス率と再ロード数を表示します。", false},
    {"Rule Sets", "ルール・セットの評価回数やCPU時間を表示します。", true},
    {"Shared Pool Advisory", "共有プールのサイズを変更した際の、解析時間の変化を表示します。", true},
    {"SGA Target Advisory", "SGA_TARGETを変更した際の、DB時間と物理読込み数の変化を表示します。", true},
    {"SGA Memory Summary", "SGAの領域ごとのサイズを表示します。", true},
    {"SGA breakdown difference", "SGAの内訳を開始・終了時点で比較して表示します。", false},
    {"SQL Memory Statistics", "共有プールに置かれたSQLのメモリ使用量を表示します。", true},
    {"init.ora Parameters", "初期化パラメータの設定値を表示します。", true},
};

// A whole number, as the scripts read a snapshot id.
bool IsSnapshotId(const QString& id, qint64* value)
{
    // Blanks around the number are accepted; an empty text, "12.5" or a number beyond 64 bits is
    // refused. The value counts only when the result is true.
    bool ok = false;
    *value = id.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

QString StatsPackUserSql()
{
    // The two subqueries are joined without a condition, so a row comes back only when both the
    // package and the table exist in the connected user's own schema; if either is missing there
    // is no row at all. Asking for the type PACKAGE leaves out the package body, which has the
    // same name.
    return QStringLiteral(
        "SELECT * FROM (SELECT OBJECT_NAME A FROM USER_OBJECTS  WHERE (OBJECT_NAME = 'STATSPACK' "
        "AND OBJECT_TYPE = 'PACKAGE')),(SELECT OBJECT_NAME B FROM USER_OBJECTS  WHERE "
        "(OBJECT_NAME = 'STATS$SNAPSHOT' AND OBJECT_TYPE = 'TABLE'))");
}

QString StatsPackSnapshotSql()
{
    return QStringLiteral("SELECT SNAP_ID, SNAP_TIME, SNAP_LEVEL FROM STATS$SNAPSHOT ORDER BY SNAP_ID");
}

QStringList StatsPackLevelNames(int dbVer)
{
    // The order has to match the numbers in StatsPackLevel, since an index into this list is what
    // that function translates. Newer versions only append, so earlier indexes keep their meaning:
    // 90000 gives two names, 90100 three and 90200 five.
    QStringList names{QStringLiteral("LEVEL0"), QStringLiteral("LEVEL5 (既定値)")};
    if (dbVer > 90000)
        names << QStringLiteral("LEVEL6");
    if (dbVer > 90199)
        names << QStringLiteral("LEVEL7") << QStringLiteral("LEVEL10");
    return names;
}

int StatsPackLevel(int index)
{
    static const int levels[] = {0, 5, 6, 7, 10};
    // Index 3 gives level 7. An index outside the table, such as the -1 of an empty selection,
    // gives -1; test for it, because StatsPackSnapStatement writes whatever number it receives.
    return index >= 0 && index < 5 ? levels[index] : -1;
}

QString StatsPackSnapStatement(int dbVer, int level)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString n = QString::number(level);
    // From 90000 on, snap is called as a function, and PL/SQL demands that a function's result be
    // taken, hence RET, which is not used further. Below that it is called as a procedure.
    if (dbVer > 89999)
        return QStringLiteral("DECLARE") + crlf + QStringLiteral("    RET INTEGER;") + crlf +
               QStringLiteral("BEGIN") + crlf + QStringLiteral("    RET := statspack.snap(") + n +
               QStringLiteral(");") + crlf + QStringLiteral("END;") + crlf;
    return QStringLiteral("BEGIN") + crlf + QStringLiteral("    statspack.snap(") + n + QStringLiteral(");") +
           crlf + QStringLiteral("END;") + crlf;
}

std::optional<QStringList> StatsPackReportAnswers(const QString& firstId, const QString& secondId,
                                                  const QString& reportFile, int dbVer,
                                                  const QString& folderPath)
{
    qint64 first = 0;
    qint64 second = 0;
    // The numbers are compared, not the texts, so "7" and " 007" count as the same snapshot and
    // give no answers.
    if (!IsSnapshotId(firstId, &first) || !IsSnapshotId(secondId, &second) || first == second)
        return std::nullopt;
    // From 100000 on the full path is passed, quoted. Below that only the file's own name is kept
    // and put under folderPath: with the folder /tmp/w, /home/u/sp.lst becomes /tmp/w/sp.lst, so
    // the report is then to be found there and not at reportFile.
    const QString report = dbVer >= 100000
                               ? QuoteIdentifier(reportFile)
                               : folderPath + QDir::separator() + QFileInfo(reportFile).fileName();
    // The script asks for the begin snapshot, the end snapshot and the report name in this order.
    // The ids may be given either way round: 12 and 7 become 7 and 12. EXIT then ends SQL*Plus.
    return QStringList{QString::number(std::min(first, second)), QString::number(std::max(first, second)),
                       report, QStringLiteral("EXIT")};
}

QStringList StatsPackPurgeAnswers(const QString& id)
{
    // The same id serves as the low and the high end of the range, so the purge covers just that
    // one snapshot.
    return {id, id, QStringLiteral("EXIT")};
}

QStringList StatsPackTruncateAnswers()
{
    // Each entry becomes a line of its own in the input; without the first one, EXIT would be read
    // one prompt too early.
    return {QString(), QStringLiteral("EXIT")};
}

QString StatsPackSqlPlusInput(const QStringList& connectLines, const QString& script,
                              const QStringList& answers)
{
    // SQL*Plus reads its input line by line, and the script's prompts take the lines after the
    // call. So the connection has to come first, then the script, then the answers in the order of
    // the prompts. The last line needs its line end as well.
    QString text;
    for (const QString& line : connectLines)
        text += line + kLineEnd;
    text += u'@' + QuoteIdentifier(script) + kLineEnd;
    for (const QString& line : answers)
        text += line + kLineEnd;
    return text;
}

QString StatsPackScriptPath(const QString& home, const QString& script)
{
    // An empty home would make QDir use the current folder, so it gives an empty path, which
    // StatsPackNoScriptText reports as a home that is not set.
    if (home.isEmpty())
        return {};
    // With the home /u01/ora, spreport.sql gives /u01/ora/rdbms/admin/spreport.sql; on Windows the
    // separators become backslashes.
    return QDir::toNativeSeparators(QDir(home).filePath(QStringLiteral("rdbms/admin/") + script));
}

QString StatsPackNoScriptText(const QString& home, const QString& script)
{
    const QString path = StatsPackScriptPath(home, script);
    // Tells apart no home, script found and script missing; a folder of that name counts as
    // missing. Passing both values in one arg() call keeps a "%2" inside the script name from
    // being replaced in turn.
    QString where;
    if (path.isEmpty())
        where = QStringLiteral(
                    "%1 は Oracle ホームの rdbms/admin で探しますが、Oracle ホームが設定されていません。")
                    .arg(script);
    else if (QFileInfo(path).isFile())
        where = QStringLiteral("%1 は次の場所にあります: %2").arg(script, path);
    else
        where = QStringLiteral("%1 が見つかりません: %2").arg(script, path);
    return QStringLiteral("使用するSQLファイルを指定してください。\r\n") + where;
}

QString StatsPackReportText(QString text)
{
    // Form feeds between report pages become blanks one for one, so the text's length and
    // positions stay the same. The parameter is a copy, so the caller's text is not changed.
    return text.replace(QChar(0x0C), QChar(u' '));
}

void GetStatsPackItemDescTable(QStringList& values, QStringList& descs)
{
    // Both lists are emptied first and then grow together, so a name and its description always
    // share an index.
    values.clear();
    descs.clear();
    for (const ItemDesc& item : kItems) {
        const QString name = QString::fromUtf8(item.Name);
        const QString desc = QString::fromUtf8(item.Desc);
        // This section alone gets its blank-led form before the plain one. For the others the
        // plain name comes first: "Wait Events", then " Wait Events".
        const bool blankFirst = name == QLatin1String("IO Stat by Function - summary");
        if (item.Blank && blankFirst) {
            values << u' ' + name;
            descs << desc;
        }
        values << name;
        descs << desc;
        // The two blank branches exclude each other, so an item with Blank set gives exactly two
        // entries and one without gives a single entry.
        if (item.Blank && !blankFirst) {
            values << u' ' + name;
            descs << desc;
        }
    }
}
