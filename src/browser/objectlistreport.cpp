#include "browser/objectlistreport.h"

#include "browser/reportlayout.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "platform/excel/excelworkbook.h"
#include "platform/excel/sheetname.h"

#include <algorithm>

namespace {

QString SortKey(const TqzListedObject& object)
{
    return object.Type + QLatin1Char(',') + object.Owner + QLatin1Char(',') + object.Name;
}

bool HasTableComment(const QString& type)
{
    const int code = GetObjectTypeCode(type);
    return code == otTable || code == otView || code == otMaterializedView;
}

} // namespace

QList<TqzObjectGroup> GroupListedObjects(QList<TqzListedObject> objects)
{
    std::stable_sort(objects.begin(), objects.end(), [](const TqzListedObject& a, const TqzListedObject& b) {
        return SortKey(a).compare(SortKey(b), Qt::CaseInsensitive) < 0;
    });
    QList<TqzObjectGroup> groups;
    for (const TqzListedObject& object : objects) {
        if (groups.isEmpty() || groups.back().Type != object.Type || groups.back().Owner != object.Owner)
            groups.append({object.Type, object.Owner, {}});
        groups.back().Objects << object;
    }
    return groups;
}

TqzObjectListReport::TqzObjectListReport(const TqzReportDefinition& definition, TqzObjectFactsReader facts)
    : m_definition(definition)
    , m_facts(std::move(facts))
{
}

QStringList TqzObjectListReport::GroupSheetNames(const QList<TqzObjectGroup>& groups) const
{
    QStringList names;
    for (const TqzObjectGroup& group : groups)
        names << SheetNames::usable(CleanFileName(group.Type + QLatin1Char('.') + group.Owner), names);
    return names;
}

void TqzObjectListReport::Write(ExcelWorkbook& book, bool withTemplate, const QList<TqzObjectGroup>& groups)
{
    m_written = 0;
    const QStringList names = GroupSheetNames(groups);
    if (withTemplate && !groups.isEmpty()) {
        book.renameSheet(book.activeSheet(), names.first());
        for (qsizetype g = 1; g < names.size(); ++g)
            book.copySheet(book.sheetIndex(names.first()), book.sheetIndex(names.first()), names.at(g));
    }
    for (qsizetype g = 0; g < groups.size(); ++g) {
        // Without a template no sheet carries a group's name: the report stops here.
        const int sheet = book.sheetIndex(names.at(g));
        book.setActiveSheet(sheet);
        WriteGroup(book, sheet, groups.at(g));
        m_written += int(groups.at(g).Objects.size());
    }
}

void TqzObjectListReport::WriteGroup(ExcelWorkbook& book, int sheet, const TqzObjectGroup& group)
{
    const TqzReportLayout layout(m_definition);
    const bool needsComment = std::any_of(m_definition.Body.begin(), m_definition.Body.end(),
                                          [](const TqzReportItem& item) { return item.Kind == rtComment; });
    const int count = int(group.Objects.size());
    layout.RepeatBlock(book, sheet, count);
    // The body of the sheet is written in one assignment.
    TqzReportBody body(layout, count);
    for (int p = 0; p < count; ++p) {
        const TqzListedObject& object = group.Objects.at(p);
        const TqzObjectFacts facts = m_facts(object, needsComment && HasTableComment(object.Type));
        for (const TqzReportItem& item : m_definition.Body) {
            QString value;
            switch (item.Kind) {
            case rtSeq:
                value = QString::number(p + 1);
                break;
            case rtObjectName:
                value = object.Name;
                break;
            case rtSchema:
                value = object.Owner;
                break;
            case rtCreateDate:
                value = facts.Created;
                break;
            case rtUpdateDate:
                value = facts.Updated;
                break;
            case rtComment:
                value = HasTableComment(object.Type) ? facts.Comment : QString();
                break;
            default:
                continue;
            }
            body.Put(p, item, value);
        }
    }
    body.Write(book, sheet);
    for (const TqzReportItem& item : m_definition.Header) {
        if (item.Row < 1 || item.Col < 1)
            continue;
        if (item.Kind == rtObjectType)
            book.setCell(sheet, item.Row, item.Col, group.Type);
        else if (item.Kind == rtSchema)
            book.setCell(sheet, item.Row, item.Col, group.Owner);
    }
}
