#pragma once

// The generator's settings file (per table name, in the data folder's "DATAGEN" folder) and
// its word lists ("DATAGEN/<list>.txt").

#include "transfer/datagenmodel.h"

#include <QString>
#include <QStringList>

// The window's own settings besides the column rules.
struct TDataGenSettings
{
    int Mode = 0; // 0 plain, 1 parent, 2 update
    int Count = 0;
    QString MastOwner;
    QString MastTable;
    int CountF = 0;
    int CountT = 0;
    QString UpdWhere;
};

// The folder of settings and word lists below a data folder.
QString DataGenFolder(const QString& dataDir);
// The settings file of a table (the name made safe as a file name).
QString DataGenSettingsPath(const QString& dataDir, const QString& table);

// Writes the document; false when it could not be written (the caller says nothing).
bool SaveDataGenSettings(const QString& path, const TDataGenSettings& settings,
                         const QList<TDataGenColumn>& columns);

// Reads the document into settings and the records it names. Returns false at the first error
// (missing, malformed, refused root or version), keeping what was read before it. A mode
// number other than 0, 1 or 2 leaves the mode as it was; elements naming no column are skipped.
bool LoadDataGenSettings(const QString& path, TDataGenSettings& settings, QList<TDataGenColumn>& columns);

// The word-list names of the folder (file names without ".txt", extension in any case).
QStringList DataGenWordLists(const QString& dataDir);
// The words of a list: lines split at CR LF, LF or CR, a byte-order mark dropped; false when
// the file cannot be read.
bool ReadDataGenWords(const QString& dataDir, const QString& list, QStringList& words);

// Dates and numbers of the settings file: "yyyy/MM/dd HH:mm:ss" (the time left out at
// midnight) and "." as the decimal mark, whatever the user's formats.
QString DataGenDateText(const QDateTime& value);
QDateTime DataGenDateOfText(const QString& text);
