/*
 * Turns a report item's number into its caption or element name, and such a text back into the
 * item's number. Both directions read one constant table whose rows stand in the order of the
 * TqzRepData ordinals. The lookup calls the forward function item by item, so both directions
 * agree on how a text is put together.
 */
#include "common/qzxls.h"

#include <array>

namespace {

// Element-name parts that several names are joined from.
constexpr const char* kObject = "OBJECT";
constexpr const char* kTable = "TABLE";
constexpr const char* kView = "VIEW";
constexpr const char* kIndex = "INDEX";
constexpr const char* kType = "TYPE";
constexpr const char* kName = "NAME";
constexpr const char* kStorage = "STORAGE";
constexpr const char* kColumn = "COLUMN";
constexpr const char* kConst = "CONST";

// The element name is element followed by elementTail. A name without a second part has an empty
// tail, not a null one.
struct Row
{
    const char16_t* caption;
    const char* element;
    const char* elementTail;
};

// The ordinal is the index, so a new enumerator needs its row at the same place. Too many rows
// fail to compile, but too few leave null pointers at the end, and swapped rows go unnoticed.
constexpr std::array<Row, RepDataCount> kRows = {{
    {u"オブジェクト一覧", kObject, ""},
    {u"テーブル定義", kTable, ""},
    {u"ビュー定義", kView, ""},
    {u"インデックス定義", kIndex, ""},
    {u"オブジェクトタイプ", kObject, kType},
    {u"連番", "SEQ", ""},
    {u"オブジェクト名", kObject, kName},
    {u"スキーマ", "SCHEMA", ""},
    {u"作成日", "CDATE", ""},
    {u"更新日", "UDATE", ""},
    {u"コメント", "COMMENT", ""},
    {u"テーブル名", kTable, kName},
    {u"格納タイプ", kStorage, kType},
    {u"表領域名", kStorage, ""},
    {u"LOGGING", "LOGGING", ""},
    {u"PCTFREE", "PCTFREE", ""},
    {u"PCTUSED", "PCTUSED", ""},
    {u"INITRANS", "INITRANS", ""},
    {u"MAXTRANS", "MAXTRANS", ""},
    {u"INIT EXTENT", "INITEXT", ""},
    {u"NEXT EXTENT", "NEXTEXT", ""},
    {u"PCT INCREASE", "PCTINC", ""},
    {u"MIN EXTENT", "MINEXT", ""},
    {u"MAX EXTENT", "MAXEXT", ""},
    {u"FREE LIST", "FLIST", ""},
    {u"FREE GROUP", "FGROUP", ""},
    {u"BUFFER POOL", "BPOOL", ""},
    {u"CACHE", "CACHE", ""},
    {u"PARTITION KEY", "PARTKEY", ""},
    {u"参照", "CROSS", ""},
    {u"被参照", "COVERCROSS", ""},
    {u"ROW MOVEMENT", "ROWMOVEMENT", ""},
    {u"ビュー名", kView, kName},
    {u"DDL文", "DDL", ""},
    {u"インデックス名", kIndex, kName},
    {u"インデックスタイプ", kIndex, kType},
    {u"カラム名", kColumn, kName},
    {u"データ型", "DTYPE", ""},
    {u"長さ", "LENGTH", ""},
    {u"精度", "SCALE", ""},
    {u"必須", "NOTNULL", ""},
    {u"デフォルト値", "DEFAULT", ""},
    {u"主キー", "PK", ""},
    {u"制約・索引名", kConst, kName},
    {u"制約・索引情報", kConst, "VALUE"},
    {u"索引監視ステータス", kIndex, "STATUS"},
    {u"索引監視開始日", kIndex, "SDATE"},
    {u"索引監視終了日", kIndex, "EDATE"},
    {u"索引の使用有無", kIndex, "USED"},
    {u"IM列ストア（表）", "IMTBLUSE", ""},
    {u"圧縮方法（表）", "IMTBLCOMP", ""},
    {u"優先度", "IMTBLPRIORITY", ""},
    {u"DISTRIBUTE句", "IMTBLDISTRIBUTE", ""},
    {u"DUPLICATE句", "IMTBLDUPLICATE", ""},
    {u"IM列ストア（列）", "IMCOLUSE", ""},
    {u"圧縮方法（列）", "IMCOLCOMP", ""},
}};

} // namespace

QString RepDataCaptions(TqzRepData item, int column)
{
    // An integer cast to the enum can lie outside the table, so the range is tested before
    // indexing.
    if (item < 0 || item >= RepDataCount)
        return {};
    const Row& row = kRows[item];
    if (column == 0)
        return QString::fromUtf16(row.caption);
    // rtObjectType is 4, and row 4 joins OBJECT and TYPE to OBJECTTYPE.
    if (column == 1)
        return QString::fromLatin1(row.element) + QString::fromLatin1(row.elementTail);
    return {};
}

int LookupRepDataCaption(const QString& text, int column)
{
    // Whole texts are compared: TABLENAME in column 1 passes over TABLE at 1 and stops at 11.
    for (int i = 0; i < RepDataCount; ++i) {
        if (RepDataCaptions(static_cast<TqzRepData>(i), column) == text)
            return i;
    }
    return 0;
}
