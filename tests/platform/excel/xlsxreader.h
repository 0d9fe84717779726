#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Runs xlsxreader.py, the independent reader and maker of workbooks.
namespace XlsxReader {

// What openpyxl reads from the workbook (see the script for the layout).
QJsonObject read(const QString& path);
// SHA-256 of every zip entry, by entry name.
QJsonObject parts(const QString& path);
// Runs one of the script's other commands; fails the test when it fails.
void run(const QStringList& arguments);

// A cell of a sheet of read()'s result, e.g. cellOf(book, 0, "A1").
QJsonObject cellOf(const QJsonObject& book, int sheet, const QString& cell);

} // namespace XlsxReader
