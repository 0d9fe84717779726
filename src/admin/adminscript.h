#pragma once

// Script output of the entries selected in an administration list: one file per entry (in a
// folder per type when asked) or one script for all, with the grants placed as the script
// options say. Every part of a file name made from a database name stays inside the chosen
// folder.

#include <QString>

#include <functional>

class QTreeWidgetItem;
class TqzListView;
class TqzToolForm;

// What one list entry writes.
struct TqzAdminScriptItem
{
    int ObjectType = 0;
    QString TypeName; // "USER", "TABLESPACE" ...: the folder per type
    QString Name;
    // The grants written after the script, when the options ask for them and Grant is set:
    // OutputGrant with this schema and object name.
    bool Grant = false;
    QString GrantSchema;
    QString GrantObject;
};

// Asks for the destination and options, then writes each selected entry; shows the completion
// message (with the counts and the entries left out when not everything was written).
void AdminScriptOutput(TqzToolForm& form, TqzListView& list,
                       const std::function<TqzAdminScriptItem(const QTreeWidgetItem& item)>& itemOf);
