#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// The zip half of the workbook layer: a library of its own (zip/xlsxzip.cpp), loaded when a
// workbook is first read or written, so that the zip library stays out of the program's start.
// Plain functions with C names, found by name.

// Reads every file of the zip at `path` into `parts` (by name) and `order` (as stored), with
// no part above `maxPart` bytes and not more than `maxTotal` in all; false when the zip is
// damaged or breaks those limits. Folders are skipped.
using XlsxUnzipFunction = bool (*)(const QString* path, qint64 maxPart, qint64 maxTotal, QStringList* order,
                                   QHash<QString, QByteArray>* parts);
inline constexpr char XlsxUnzipName[] = "qsXlsxUnzip";

// Writes a part's bytes into its entry of the zip; false when a write fails.
using XlsxPartWriter = std::function<bool(QIODevice& entry)>;

// Zips the parts in the given order into `out` (open for writing, seekable, left open); a
// part with a writer in `streamed` is written by it, as it makes the bytes. False when
// zipping or a writer fails.
using XlsxZipFunction = bool (*)(const QStringList* order, const QHash<QString, QByteArray>* parts,
                                 const QHash<QString, XlsxPartWriter>* streamed, QIODevice* out);
inline constexpr char XlsxZipName[] = "qsXlsxZip";
