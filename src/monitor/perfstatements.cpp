/*
 * Supplies the V$ queries and turns their raw values into list text. The segment query is built
 * from a grouping and a list of statistic names; owner, object and tablespace stay binds that the
 * caller fills, and LikePattern gives text fit for such LIKE binds. Descriptions live in two
 * parallel lists: GetItemDescTable fills them, ItemDescription then searches them, so the fill has
 * to come first. Apart from constants no state is kept here.
 */
#include "monitor/perfstatements.h"

#include "common/qzsub.h"

const QString kSysStatSQL = QStringLiteral("SELECT STATISTIC#, CLASS, NAME, VALUE FROM V$SYSSTAT");
const QString kSGAStatSQL = QStringLiteral("SELECT POOL, NAME, BYTES FROM V$SGASTAT");
const QString kPGAStatSQL = QStringLiteral("SELECT NAME, VALUE FROM V$PGASTAT");

namespace {

// Shared by all the groupings. The closing blank is needed because the statistic condition is
// appended directly. Even the pattern "%" drops rows whose column is NULL, as LIKE is not true for
// NULL.
const QString kSegmentFilter =
    QStringLiteral("FROM V$SEGMENT_STATISTICS WHERE OWNER LIKE :OWNER AND OBJECT_NAME LIKE :NAME AND "
                   "TABLESPACE_NAME LIKE :TBS ");

// Only a to z change; full-width letters, kana and accented letters come back as they are.
QChar AsciiUpper(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 'a' + 'A') : c;
}

QString AsciiUpper(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper)
        c = AsciiUpper(c);
    return upper;
}

} // namespace

const QStringList& SegmentStatisticNames()
{
    // SegmentStatisticsSQL puts such names into the statement as literals, so spelling and case
    // have to match STATISTIC_NAME exactly. The list is built on the first call, and the reference
    // stays valid afterwards.
    static const QStringList names{QStringLiteral("logical reads"),
                                   QStringLiteral("buffer busy waits"),
                                   QStringLiteral("db block changes"),
                                   QStringLiteral("physical reads"),
                                   QStringLiteral("physical writes"),
                                   QStringLiteral("physical reads direct"),
                                   QStringLiteral("physical writes direct"),
                                   QStringLiteral("global cache cr blocks served"),
                                   QStringLiteral("global cache current blocks served"),
                                   QStringLiteral("ITL waits"),
                                   QStringLiteral("row lock waits")};
    return names;
}

QString SegmentStatisticsSQL(int grouping, const QStringList& checkedNames)
{
    // "IN ()" is not valid SQL, so nothing checked gives no statement; the caller has to test for
    // the empty text before running it.
    if (checkedNames.isEmpty())
        return QString();
    QStringList literals;
    for (const QString& name : checkedNames)
        literals << QuoteLiteral(name);
    // The blank at the end keeps a following GROUP BY apart from the bracket.
    const QString condition =
        QStringLiteral("AND STATISTIC_NAME IN (") + literals.join(QLatin1Char(',')) + QStringLiteral(") ");
    // Each form returns five columns in the same order (name, type, tablespace, statistic, value),
    // with NULL where the grouping sums a column away, so a reader can use fixed positions.
    // Grouping 2 lists the view's rows without summing; 0 and unknown numbers fall through to the
    // totals by statistic.
    switch (grouping) {
    case 1:
        return QStringLiteral(
                   "SELECT NULL NAME, NULL OBJECT_TYPE, TABLESPACE_NAME, STATISTIC_NAME, SUM(VALUE) ") +
               kSegmentFilter + condition + QStringLiteral("GROUP BY TABLESPACE_NAME, STATISTIC_NAME");
    case 2:
        return QStringLiteral("SELECT OWNER || '.' || OBJECT_NAME NAME, OBJECT_TYPE, TABLESPACE_NAME, "
                              "STATISTIC_NAME, VALUE ") +
               kSegmentFilter + condition;
    default:
        break;
    }
    return QStringLiteral(
               "SELECT NULL NAME, NULL OBJECT_TYPE, NULL TABLESPACE_NAME, STATISTIC_NAME, SUM(VALUE) ") +
           kSegmentFilter + condition + QStringLiteral("GROUP BY STATISTIC_NAME");
}

QString LikePattern(const QString& text)
{
    // Trimming serves only the test: " EMP" keeps its blank. A typed % or _ acts as a wildcard.
    return text.trimmed().isEmpty() ? QStringLiteral("%") : text;
}

QString StatisticNumberText(qint64 number)
{
    // 7 becomes three blanks and "7", so numbers of up to four digits also order correctly as
    // text; 12345 is not cut.
    return QStringLiteral("%1").arg(number, 4);
}

QString StatClassText(qint64 statClass)
{
    // The position in the array is the bit number, so the order must not change. 72 is 8 + 64,
    // bits 3 and 6, and gives "CACHE SQL ". Bits above 128 are ignored, and 0 gives an empty text.
    static const char* const names[] = {"USER ", "REDO ", "ENQ ", "CACHE ", "OS ", "ORAC ", "SQL ", "DEBUG "};
    QString text;
    for (int bit = 0; bit < 8; ++bit)
        if (statClass & (qint64(1) << bit))
            text += QLatin1String(names[bit]);
    return text;
}

bool MatchesSearch(const QString& name, const QString& search)
{
    // An empty search matches every name; otherwise the text may stand anywhere in it.
    return search.isEmpty() || AsciiUpper(name).contains(AsciiUpper(search));
}

void GetItemDescTable(QStringList& value, QStringList& desc)
{
    // The texts are decoded as UTF-8 below, so the literals have to be compiled as UTF-8. Line
    // breaks are written as a bare \n here and become CR LF when copied out.
    static const struct
    {
        const char* Key;
        const char* Lines;
    } table[] = {
        {"consistent gets", "ブロックに対して読込み一貫性が要求された回数です。\n"
                            "この値はデータベース・バッファのヒット率の計算に使われます。\n"
                            "【ヒット率】 1 - (physical reads / (consistent gets + db block gets))"},
        {"db block gets", "CURRENT ブロックが要求された回数です。\n"
                          "この値はデータベース・バッファのヒット率の計算に使われます。\n"
                          "【ヒット率】 1 -(physical reads / (consistent gets + db block gets))"},
        {"physical reads", "ディスクから読み込まれたデータブロックの合計数です。\n"
                           "この値はデータベース・バッファのヒット率の計算に使われます。\n"
                           "【ヒット率】 1 -(physical reads / (consistent gets + db block gets))"},
        {"physical writes", "ディスクから書き込まれたデータ・ブロックの合計数です。\n"
                            "この数は、「physical writes direct」の値に\n"
                            "バッファ・キャッシュからすべての書込み数を加えた数になります。"},
        {"physical writes direct", "バッファ・キャッシュを（ダイレクト・ロード操作で）\n"
                                   "ディスクへ直接書き込んだ書込みの数です。"},
        {"redo buffer allocation retries",
         "REDOログバッファへの書き込み待ち（再実行回数）です。\n"
         "値が大きい場合は、初期化パラメータ[LOG_BUFFER]のサイズを大きくします。"},
        {"sorts (disk)",
         "ディスク書き込みを伴ったソート操作の回数です。\n"
         "頻繁にディスク書き込みが発生する場合は、初期化パラメータ[SORT_AREA_SIZE]のサイズを大きくします。"},
        {"sorts (memory)", "ディスク書込みを必要とせず、メモリー内で実行されたソート操作の回数です。\n"
                           "メモリソート率の計算に使われます。\n"
                           "【メモリーソート率】sorts (memory) / (sorts (memory) + sorts (disk))"},
        {"shared pool free memory",
         "共有プールの空き容量サイズです。\n"
         "空き容量サイズが大きい場合、初期化パラメータ[SHARED_POOL_SIZE]を小さくします。"},
        {"java pool free memory", "JAVAプールの空き容量サイズです。"},
        {"java pool java used memory", "JAVAプールの使用サイズです。"},
        {"large pool free memory", "ラージプールの空き容量サイズです。"},
        {"streams pool free memory", "STREAMSプールの空き容量サイズです。"},
        {"aggregate PGA target parameter", "初期化パラメータ[PGA_AGGREGATE_TARGET]の現在の値となります。\n"
                                           "このパラメータが設定されていない場合、値は0となり、\n"
                                           "PGA メモリーの自動管理は使用禁止状態となります。"},
        {"aggregate PGA auto target", "自動管理モード実行中に実際に使用できるPGA メモリーの量です。\n"
                                      "この値は、初期化パラメータ[PGA_AGGREGATE_TARGET]の値と\n"
                                      "現行の作業領域のワークロードから動的に導出され、Oracle "
                                      "により継続的に調整されます。"},
        {"global memory bound", "自動管理モードで実行されるPGAメモリーの最大サイズです。\n"
                                "この値が1MB を下回る場合は、\n"
                                "初期化パラメータ[PGA_AGGREGATE_TARGET] の値を増やします。"},
        {"over allocation count",
         "インスタンス起動後からのPGAメモリの過剰割り当ての回数です。\n"
         "過剰割当てが発生している場合は、[PGA_AGGREGATE_TARGET] の値を増やします。"},
    };
    // Emptying both lists first keeps a second call from doubling the entries.
    value.clear();
    desc.clear();
    for (const auto& row : table) {
        value << QString::fromUtf8(row.Key);
        desc << QString::fromUtf8(row.Lines).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    }
}

QString ItemDescription(const QStringList& value, const QStringList& desc, const QString& key)
{
    // The whole key has to match: "physical writes" does not find "physical writes direct". The
    // shorter list sets the limit, and the first match wins.
    for (qsizetype i = 0; i < value.size() && i < desc.size(); ++i)
        if (value.at(i).compare(key, Qt::CaseInsensitive) == 0)
            return desc.at(i);
    return QString();
}
