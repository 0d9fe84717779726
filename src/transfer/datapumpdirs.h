#pragma once

// The directory objects of the Data Pump windows: the database's list, the one a saved name
// chooses, and the server folder a directory object stands for.

#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;
class TfrmObject;

// An empty directory box of the windows' layout.
QComboBox* NewDirectoryBox(QWidget* parent, const char* name);
// The names of DBA_DIRECTORIES in name order (errors pass on).
QStringList DirectoryObjects(TfrmObject& owner);
// The box gets the names and chooses the one the saved name picks (DirectoryIndex).
void FillDirectoryBox(QComboBox& box, const QStringList& names, const QString& saved);
// The folder of the directory object with a trailing separator; empty when it cannot be
// looked up (no row, no access).
QString DirectoryFolder(TfrmObject& owner, const QString& directory);
// A file name the parameter file can hold between double quotes: no quote, no line break.
bool IsParameterFileName(const QString& name);
