#pragma once

// The writers of an object's definition document in an Excel report, registered by the
// editor of the object's type (tables and views). A type without a writer is left out of
// the reports of the object window, which says so.

#include <QString>

#include <functional>

class ExcelWorkbook;
class TfrmObject;

struct TqzObjectReportWriter
{
    // Writes the document from the report definition into a workbook of its own in the
    // folder.
    std::function<void(TfrmObject& owner, const QString& reportName, const QString& schema,
                       const QString& name, const QString& folder)>
        ExcelFile;
    // Writes the document into a sheet of the caller's workbook.
    std::function<void(TfrmObject& owner, const QString& reportName, const QString& schema,
                       const QString& name, ExcelWorkbook& book, int sheet)>
        ExcelSheet;
};

class TqzObjectReportWriters
{
public:
    static void Register(int objectType, TqzObjectReportWriter writer);
    static void Unregister(int objectType);
    // The writer registered under exactly this type code, or null.
    static const TqzObjectReportWriter* Find(int objectType);
};
