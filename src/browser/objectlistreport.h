#pragma once

// The object-list report: the selected objects in one workbook made from a template, one
// sheet per object type and owner, one block of rows per object.

#include "browser/reportdefinition.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ExcelWorkbook;

struct TqzListedObject
{
    QString Type; // as the list's type column spells it
    QString Owner;
    QString Name;
};

// The objects of one type and owner, in name order.
struct TqzObjectGroup
{
    QString Type;
    QString Owner;
    QList<TqzListedObject> Objects;
};

// Sorted by type, owner and name without regard to letter case, and cut into groups of
// one type and owner.
QList<TqzObjectGroup> GroupListedObjects(QList<TqzListedObject> objects);

// What the report shows of an object beyond its name: dates as "yyyy-mm-dd", the update
// date empty when it is the creation date, and the table comment.
struct TqzObjectFacts
{
    QString Created;
    QString Updated;
    QString Comment;
};
// Reads the facts of an object; the comment only when asked for. Database errors pass on.
using TqzObjectFactsReader = std::function<TqzObjectFacts(const TqzListedObject& object, bool comment)>;

// Fills a workbook opened from the template (or a new one without a template) with the
// groups. Groups written before an error stay written; the error passes on.
class TqzObjectListReport
{
public:
    TqzObjectListReport(const TqzReportDefinition& definition, TqzObjectFactsReader facts);

    // The sheets named after the groups (type "." owner, cleaned, cut to 31 characters and
    // made unique), in group order.
    QStringList GroupSheetNames(const QList<TqzObjectGroup>& groups) const;
    // withTemplate: the workbook's active sheet is the template sheet, which the first group
    // takes and which every further group gets a copy of, placed before it.
    void Write(ExcelWorkbook& book, bool withTemplate, const QList<TqzObjectGroup>& groups);
    // The objects of the groups written completely.
    int WrittenObjects() const { return m_written; }

private:
    void WriteGroup(ExcelWorkbook& book, int sheet, const TqzObjectGroup& group);

    TqzReportDefinition m_definition;
    TqzObjectFactsReader m_facts;
    int m_written = 0;
};
