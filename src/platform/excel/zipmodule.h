#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The zip half of the workbook layer: a library of its own (zip/xlsxzip.cpp), loaded when a
// workbook is first read or written, so that the zip library stays out of the program's start.
// Plain functions with C names, found by name.

// Reads every file of the zip at `path` into `parts` (by name) and `order` (as stored), with
// no part above `maxPart` bytes and not more than `maxTotal` in all; false when the zip is
// damaged or breaks those limits. Folders are skipped.
using XlsxUnzipFunction = bool (*)(const QString* path, qint64 maxPart, qint64 maxTotal, QStringList* order,
                                   QHash<QString, QByteArray>* parts);
inline constexpr char XlsxUnzipName[] = "qsXlsxUnzip";

// Zips the parts in the given order into `bytes`; false when zipping fails.
using XlsxZipFunction = bool (*)(const QStringList* order, const QHash<QString, QByteArray>* parts,
                                 QByteArray* bytes);
inline constexpr char XlsxZipName[] = "qsXlsxZip";
