#pragma once

// A report definition of the data folder's "xlsdef" folder, as the object window's reports
// read it: the template workbook and where the items of the report go.

#include "common/qzxls.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TqzReportItem
{
    int Row = 0;
    int Col = 0;
    TqzRepData Kind = rtObject;
};

struct TqzReportDefinition
{
    QString Type;       // the TYPE tag as the file holds it
    int OutputType = 0; // several objects: 0 a workbook each, 1 a sheet each
    QString XlsFile;    // the template workbook as the definition names it
    int BodyTop = 1;    // first row of the body area
    int BodyCount = 1;  // objects the template's body block is formatted for
    // False when the definition has its layout element but lacks BODYTOP or BODYCOUNT, or
    // holds something else than a number there.
    bool LayoutComplete = true;
    QList<TqzReportItem> Header; // written once per sheet
    QList<TqzReportItem> Body;   // written once per object, within the object's rows
    QList<TqzReportItem> Body2;  // a table's constraints and indexes, below its columns

    // The type item; a tag not in the item table gives rtObject.
    TqzRepData Kind() const;
};

QString ReportDefinitionPath(const QString& reportName);
// Reads the definition of the report name; raises EQzDocError when the file is missing,
// not well-formed or refused. A file may hold several layout elements: the menus and the
// template lookup take the first, the sheet writers the last, the editor all of them.
TqzReportDefinition ReadReportDefinition(const QString& reportName);
TqzReportDefinition ReadLastReportDefinition(const QString& reportName);
QList<TqzReportDefinition> ReadReportDefinitions(const QString& reportName);

// The definitions of the data folder whose first layout element has the type, in the folder's
// listing order; definitions that cannot be read are left out.
QStringList ReportNamesOfKind(TqzRepData kind);

// The definition as the editor saves it: the root, the layout element with its attributes in
// file order, then the header, body and second body items.
QByteArray ReportDefinitionBytes(const TqzReportDefinition& definition);
// Writes the definition under the name, creating the "xlsdef" folder when missing; the old
// file is replaced only once the new one is complete. Raises std::runtime_error on failure.
void SaveReportDefinition(const QString& reportName, const TqzReportDefinition& definition);
// The same into the file at the path, whose folder must exist.
void WriteReportDefinitionFile(const QString& path, const TqzReportDefinition& definition);

// The template workbook to open for a definition's XLSFILE: a name without a folder lies in
// the "xlsdef" folder, and an .xlsx file of the same name is taken before the name itself
// (workbooks are written as .xlsx). Empty when neither is a file.
QString ReportTemplatePath(const QString& xlsFile);
