#pragma once

// A report definition of the data folder's "xlsdef" folder, as the object window's reports
// read it: the template workbook and where the items of the report go.

#include "common/qzxls.h"

#include <QList>
#include <QString>

struct TqzReportItem
{
    int Row = 0;
    int Col = 0;
    TqzRepData Kind = rtObject;
};

struct TqzReportDefinition
{
    QString XlsFile;   // the template workbook as the definition names it
    int BodyTop = 1;   // first row of the body area
    int BodyCount = 1; // objects the template's body block is formatted for
    // False when the definition has its layout element but lacks BODYTOP or BODYCOUNT, or
    // holds something else than a number there.
    bool LayoutComplete = true;
    QList<TqzReportItem> Header; // written once per sheet
    QList<TqzReportItem> Body;   // written once per object, within the object's rows

    // Rows per object: the highest body row, at least 1.
    int RowsPerObject() const;
    // The last column any item writes, at least 1.
    int LastColumn() const;
};

QString ReportDefinitionPath(const QString& reportName);
// Reads the definition of the report name; raises EQzDocError when the file is missing,
// not well-formed or refused.
TqzReportDefinition ReadReportDefinition(const QString& reportName);

// The template workbook to open for a definition's XLSFILE: a name without a folder lies in
// the "xlsdef" folder, and an .xlsx file of the same name is taken before the name itself
// (workbooks are written as .xlsx). Empty when neither is a file.
QString ReportTemplatePath(const QString& xlsFile);
