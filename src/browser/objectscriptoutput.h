#pragma once

// Where script output writes the DDL of an object and its privileges, and how it writes the
// files: fresh or appended, each file replaced whole or appended to.

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>

// The settings of one run of script output.
struct TqzScriptOutputSettings
{
    QString Path;            // the output folder, or the one script file
    bool OneScript = false;  // everything into the one file
    bool Dir = false;        // subfolders per owner and type
    bool SameName = false;   // existing files are overwritten, else appended to
    bool Grant = false;      // object privileges too
    int GrantMode = 0;       // 0 in the object's script, 1 a GRANT folder, 2 one grant file
    bool TypesFirst = false; // the tree shows types above owners
};

// One listed object as script output names its files.
struct TqzScriptItem
{
    QString Owner;
    QString Name;
    QString TypeName; // as the list shows it ("PACKAGE BODY")
    int ObjectType = 0;
};

// The file name of the object's script: the name table's SCRIPT_NAME when it gives one, else
// the name and ".SQL", with "B" before it for bodies written without subfolders.
QString ScriptFileName(const TqzScriptItem& item, bool dir, const QString& scriptName);
// The folder of the object's script, below the output folder.
QString ScriptFolder(const TqzScriptOutputSettings& settings, const TqzScriptItem& item);
// The folder of the object's grant script in grant mode 1.
QString GrantFolder(const TqzScriptOutputSettings& settings, const TqzScriptItem& item);
// The one grant file of grant mode 2 that the object's privileges go to.
QString GrantFilePath(const TqzScriptOutputSettings& settings, const TqzScriptItem& item);

// The text of one run's files, gathered per file and written when an object is done.
class TqzScriptFiles
{
public:
    explicit TqzScriptFiles(const TqzScriptOutputSettings& settings);

    // A script file of an object: started fresh, or appended to when the settings keep an
    // existing file of the name.
    void Write(const QString& path, const QByteArray& bytes);
    // A file that gathers the text of several objects of the run (the one script, the grant
    // file): appended to after its first write in the run, which starts it like a script
    // file (the one script was emptied when the run began).
    void Append(const QString& path, const QByteArray& bytes, bool fresh);
    // Whether this run has written the file already.
    bool Written(const QString& path) const { return m_written.contains(path); }
    // The path an object's script takes in this run: the path itself the first time, else
    // (two names cleaned to one file name, X/Y and XY) the first free one with a two-digit
    // counter before the extension, so that no object's script replaces another's.
    QString Claim(const QString& path);

private:
    void Save(const QString& path, const QByteArray& bytes, bool append);

    TqzScriptOutputSettings m_settings;
    QSet<QString> m_written;
    QSet<QString> m_claimed; // in lower case: a file system may ignore case
};

// Makes the folder and checks that it lies inside the output folder; raises ETextFileError.
void MakeScriptFolder(const QString& folder, const QString& base);
