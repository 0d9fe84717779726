#pragma once

// The text of the container database window: the queries of its tree and lists, the sizes as
// the lists show them, and the statements that open, close, drop and unplug a pluggable database.

#include <QString>
#include <QStringList>

// Images of the tree's nodes and the list's rows, which are also their states.
enum TContainerImage {
    ciRoot = 126,
    ciPdbOpen = 127,   // READ WRITE or READ ONLY
    ciPdbClosed = 128, // any other mode
    ciPdbMigrate = 132,
    ciDataFile = 71,
};

// The image of a PDB in the open mode (compared exactly; the tree upper-cases first).
int PdbImage(const QString& openMode);

QString PdbTreeSQL();
// The list of all PDBs: more columns from 12.1.0.2 and 12.2.0.1 (DBVerEx).
QString PdbListSQL(int dbVerEx);
// The properties of the PDB :DB_NAME.
QString PdbInfoSQL(int dbVerEx);
// The data files and temp files of every PDB (root) or of the PDB :DB_NAME.
QString PdbDataFileSQL(bool root);
QString PdbOpenModeSQL();

// TOTAL_SIZE (bytes, empty for NULL) in GB with two decimals, exactly ("###0.00 GB").
QString PdbSizeText(const QString& totalSize);
// Whether the size text stands for nothing ("0.00 GB"): closed PDBs show "-------" then.
bool PdbSizeIsZero(const QString& sizeText);
// A raw value as two upper-case hexadecimal digits per byte; text that is hexadecimal already
// is upper-cased.
QString PdbGuidText(const QByteArray& raw);

// The statements of the actions; name is the PDB's name as the dictionary holds it.
QString PdbOpenSQL(const QString& name, const QString& openMode, bool restricted, bool force);
QString PdbCloseSQL(const QString& name, bool immediate);
QString PdbDropSQL(const QString& name, bool includingDatafiles);
// The unplug, and the drop that keeps the files when asked for.
QStringList PdbUnplugSQL(const QString& name, const QString& xmlFile, bool dropPdb);
