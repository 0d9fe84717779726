#pragma once

// A view's script and definition document as the connection window writes them: read from
// the dictionary with the script-output options, so that the open editor and the object
// list write the same text.

#include <QString>
#include <QStringList>

class ExcelWorkbook;
class QIODevice;
class TfrmObject;

// The view's whole script for script output (FORCE, column list and schema prefix as the
// script options say); new names, both given, write a copy. Empty when the view is not found.
QStringList ViewScriptLines(TfrmObject& owner, const QString& schema, const QString& name,
                            const QString& newSchema = QString(), const QString& newName = QString());

// The names of the report definitions of the data folder whose kind is VIEW, in the order
// of the main window's report menu.
QStringList ViewReportNames();

// Writes the view's document of the report into the sheet. A definition that cannot be
// used raises EQzDocError.
void WriteViewExcelSheet(TfrmObject& owner, const QString& repName, const QString& schema,
                         const QString& name, ExcelWorkbook& book, int sheet);
// Writes the document into the workbook file, which is replaced only once complete; the
// template comes from the definition folder (an .xlsx of its name first), else a new
// workbook is taken.
void WriteViewExcelFile(TfrmObject& owner, const QString& repName, const QString& schema, const QString& name,
                        const QString& fileName);
// The same into a new file of the folder named after the view.
void WriteViewExcelFileInFolder(TfrmObject& owner, const QString& repName, const QString& schema,
                                const QString& name, const QString& folder);
