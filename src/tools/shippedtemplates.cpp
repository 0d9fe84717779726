#include "tools/shippedtemplates.h"

#include "browser/reportdefinition.h"
#include "common/qzxls.h"
#include "platform/excel/excelworkbook.h"

#include <QDir>

#include <stdexcept>

namespace {

// The matrix's block as the options' defaults lay it out: two header columns, then 30 columns
// of marks.
constexpr int kMatrixHeaders = 2;
constexpr int kMatrixBlockCols = 30;

void WriteMatrixTemplate(const QString& path)
{
    ExcelWorkbook book;
    book.renameSheet(0, QStringLiteral("MATRIX"));
    book.setColumnWidth(0, 1, 28);
    book.setColumnWidth(0, 2, 12);
    for (int column = kMatrixHeaders + 1; column <= kMatrixHeaders + kMatrixBlockCols; ++column)
        book.setColumnWidth(0, column, 4);
    book.save(path);
}

// The table definition's layout: a title, the table's header values with their captions, a
// caption row, then one row per column and one per constraint or index from row 9 on.
constexpr int kTableBodyTop = 9;

struct TColumnPlace
{
    TqzRepData Kind;
    double Width;
};

const TColumnPlace kColumnPlaces[] = {
    {rtSeq, 6},     {rtColumnName, 28},  {rtDataType, 16},     {rtDataLength, 8}, {rtDataScale, 8},
    {rtNotNull, 8}, {rtIsPrimaryKey, 8}, {rtDefaultValue, 20}, {rtComment, 40},
};
const TColumnPlace kEntryPlaces[] = {{rtSeq, 6}, {rtConstName, 28}, {rtConstValue, 16}};
const TqzRepData kHeaderItems[] = {rtSchema, rtTableName, rtComment, rtTableSpace, rtPartitionKey};

TqzReportDefinition TableDefinition()
{
    TqzReportDefinition definition;
    definition.Type = RepDataCaptions(rtTable, 1);
    definition.XlsFile = QString::fromLatin1(kShippedTableTemplate);
    definition.BodyTop = kTableBodyTop;
    definition.BodyCount = 1;
    int row = 2;
    for (TqzRepData kind : kHeaderItems)
        definition.Header << TqzReportItem{row++, 2, kind};
    int column = 1;
    for (const TColumnPlace& place : kColumnPlaces)
        definition.Body << TqzReportItem{1, column++, place.Kind};
    column = 1;
    for (const TColumnPlace& place : kEntryPlaces)
        definition.Body2 << TqzReportItem{1, column++, place.Kind};
    return definition;
}

void WriteTableTemplate(const QString& path, const TqzReportDefinition& definition)
{
    ExcelWorkbook book;
    book.renameSheet(0, RepDataCaptions(rtTable, 0));
    book.setCell(0, 1, 1, ShippedTableDefinitionName());
    for (const TqzReportItem& item : definition.Header)
        book.setCell(0, item.Row, 1, RepDataCaptions(item.Kind, 0));
    const int captions = kTableBodyTop - 1;
    for (const TqzReportItem& item : definition.Body)
        book.setCell(0, captions, item.Col, RepDataCaptions(item.Kind, 0));
    int column = 1;
    for (const TColumnPlace& place : kColumnPlaces)
        book.setColumnWidth(0, column++, place.Width);
    book.save(path);
}

} // namespace

QString ShippedTableDefinitionName()
{
    return QStringLiteral("テーブル定義書");
}

void WriteShippedTemplates(const QString& folder)
{
    const QDir dir(folder);
    if (!QDir().mkpath(dir.path()))
        throw std::runtime_error(
            (QDir::toNativeSeparators(folder) + QStringLiteral(": フォルダを作成できません。"))
                .toStdString());
    WriteMatrixTemplate(dir.filePath(QString::fromLatin1(kShippedMatrixTemplate)));
    const TqzReportDefinition definition = TableDefinition();
    WriteTableTemplate(dir.filePath(QString::fromLatin1(kShippedTableTemplate)), definition);
    WriteReportDefinitionFile(dir.filePath(ShippedTableDefinitionName() + QStringLiteral(".def")),
                              definition);
}
