#include "editors/schema/viewdocument.h"

#include "browser/reportlayout.h"
#include "platform/excel/excelworkbook.h"
#include "shell/qzdocfile.h"

#include <algorithm>

void CheckViewDocumentDefinition(const TqzReportDefinition& definition, const QString& path)
{
    bool usable = definition.LayoutComplete && definition.BodyTop >= 1 && definition.BodyCount >= 1;
    for (const QList<TqzReportItem>* items : {&definition.Header, &definition.Body})
        for (const TqzReportItem& item : *items)
            usable = usable && item.Row >= 1 && item.Col >= 1;
    if (!usable)
        throw QzDocError(QzDocRefusalText(TqzDocRead::Status::Malformed), path);
}

std::pair<QString, QString> SplitColumnSize(const QString& size)
{
    const qsizetype comma = size.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {size, QString()};
    return {size.left(comma), size.mid(comma + 1)};
}

std::optional<ExcelValue> ViewHeaderValue(TqzRepData item, const TqzViewDocument& document)
{
    switch (item) {
    case rtSchema:
        return document.Schema;
    case rtComment:
        return document.Comment;
    case rtCross:
        return document.Cross;
    case rtCoverCross:
        return document.CoverCross;
    case rtViewName:
        return document.Name;
    case rtDDL:
        return document.DDL;
    default:
        return std::nullopt;
    }
}

std::optional<ExcelValue> ViewBodyValue(TqzRepData item, const TqzViewColumn& column, int position)
{
    switch (item) {
    case rtSeq:
        return double(position);
    case rtComment:
        // A text cell: a comment starting with "=" stays text and never becomes a formula.
        return column.Comment;
    case rtColumnName:
        return column.Name;
    case rtDataType:
        return column.DataType;
    case rtDataLength:
        return SplitColumnSize(column.Size).first;
    case rtDataScale:
        return SplitColumnSize(column.Size).second;
    case rtNotNull:
        return column.NotNull ? QStringLiteral("Y") : QString();
    case rtDefaultValue:
        return column.Default;
    default:
        return std::nullopt;
    }
}

void WriteViewDocument(ExcelWorkbook& book, int sheet, const TqzReportDefinition& definition,
                       const TqzViewDocument& document)
{
    const TqzReportLayout layout(definition);
    const int columns = int(document.Columns.size());
    layout.RepeatBlock(book, sheet, columns);

    WriteReportHeader(book, sheet, definition,
                      [&document](TqzRepData kind) { return ViewHeaderValue(kind, document); });

    TqzReportBody body(layout, columns);
    for (const TqzReportItem& item : definition.Body) {
        for (int i = 0; i < columns; ++i) {
            if (const std::optional<ExcelValue> value =
                    ViewBodyValue(item.Kind, document.Columns.at(i), i + 1))
                body.Put(i, item, *value);
        }
    }
    body.Write(book, sheet);
}
