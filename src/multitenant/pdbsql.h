#pragma once

// The text of the pluggable database editor: the CREATE PLUGGABLE DATABASE statement of each
// kind of creation, the size units, the file names of a clone and the queries the editor runs.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

enum class TPdbProcMode { ppNomal, ppClone, ppPlugin, ppProxy };

// The editor's fields as the statement reads them.
struct TPdbDefinition
{
    TPdbProcMode Mode = TPdbProcMode::ppNomal;
    QString Name;
    // From the seed.
    QString AdminUser;
    QString Password;
    QString DefaultTablespace;
    // Clone: the source and the link as listed (empty: none).
    QString SourcePdb;
    QString DbLink;
    // Plug-in: the XML file and, when ConvertPaths, the path pairs (incomplete pairs are left out).
    QString XmlFile;
    bool ConvertPaths = false;
    QList<QPair<QString, QString>> PathPairs;
    // Proxy.
    QString ProxyDbLink;
    QString RefDbName;
    QString ProxyPort;
    // Storage limits: the size as typed and the unit text ("GB", "B" ...).
    bool LimitTotal = false;
    QString TotalSize;
    QString TotalUnit;
    bool LimitTemp = false;
    QString TempSize;
    QString TempUnit;
    // File names changed directly, old and new (never with a plug-in).
    bool ConvertFiles = false;
    QList<QPair<QString, QString>> FilePairs;
};

// The unit letter of a size unit: "KB" K ... "EB" E, anything else none.
QString PdbSizeUnitLetter(const QString& unit);
// The lines of the statement, indented by `indent` blanks per level; no terminator.
QStringList PdbCreateLines(const TPdbDefinition& def, int indent);
// The new name of a file in a clone: "_CLONE" before the extension of the file name.
QString PdbCloneFileName(const QString& file);
// The lines that open the new PDB after it has been created.
QStringList PdbOpenAfterCreateLines(const QString& name);

QString PdbCreateDirSQL();
QString PdbSetCreateDirSQL(const QString& folder);
QString PdbSourcePdbSQL();
QString PdbDbLinkSQL();
// The data files and temp files of :PDB_NAME.
QString PdbFilesSQL();
