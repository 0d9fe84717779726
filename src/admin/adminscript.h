#pragma once

// Script output of the entries selected in an administration list: one file per entry (in a
// folder per type when asked) or one script for all, with the grants placed as the script
// options say. Every part of a file name made from a database name stays inside the chosen
// folder.

#include <QString>

#include <functional>

class QIODevice;
class QTreeWidgetItem;
class TfrmObject;
class TqzListView;
class TqzToolForm;

// What one list entry writes.
struct TqzAdminScriptItem
{
    int ObjectType = 0;
    QString TypeName; // "USER", "TABLESPACE" ...: the folder per type
    QString Name;
    // Writes the entry's grants, when the options ask for them; empty: the entry has none.
    std::function<void(TfrmObject& window, QIODevice& stream)> WriteGrants;
};

// The GRANT statements of the object privileges on every object the schema owns.
void WriteSchemaGrants(TfrmObject& window, const QString& schema, QIODevice& stream);
// The GRANT statements of the privileges on a directory object.
void WriteDirectoryGrants(TfrmObject& window, const QString& directory, QIODevice& stream);

// Asks for the destination and options, then writes each selected entry; shows the completion
// message (with the counts and the entries left out when not everything was written).
void AdminScriptOutput(TqzToolForm& form, TqzListView& list,
                       const std::function<TqzAdminScriptItem(const QTreeWidgetItem& item)>& itemOf);
