#pragma once

// A materialized view as the dictionary holds it and as its editor shows it: the refresh
// settings, the schedule of its refresh group and the defining query, with the attributes of
// its container table for the storage page.

#include "editors/schema/mviewstorage.h"

#include <QDateTime>
#include <QString>

#include <optional>

class TfrmObject;

enum class TMViewMode { None, Commit, Demand, Statement };

struct TqzMViewDef
{
    int Method = 0; // 0 COMPLETE, 1 FAST, 2 FORCE, -1 another
    TMViewMode Mode = TMViewMode::Commit;
    bool Updatable = false;
    bool QueryComputation = false;
    QString StartDate; // a date-time text in the display format, or an expression with SYSDATE
    QString NextDate;  // a date expression
    QString Query;

    bool operator==(const TqzMViewDef&) const = default;
};

struct TqzMViewLoad
{
    TqzMViewDef Def;
    TqzSegmentAttrs Storage;
    bool HasSchedule = false; // its refresh group gave the two dates
};

// The words of the refresh method by combo item, and the item of a word (-1 for another).
QString MViewMethodWord(int method);
int MViewMethodOfWord(const QString& word);
TMViewMode MViewModeOfWord(const QString& word);

// A date as the display format shows it: date and time, or the date alone at midnight.
QString MViewDateText(const QDateTime& value, const QString& dateFormat, const QString& timeFormat);

// The dictionary query of the materialized view with its container table; binds :OWNER and
// :NAME. Columns missing from older versions stand as constants.
QString MViewQuery(const TfrmObject& owner);

// The materialized view; nothing when there is none. The schedule fields stay empty unless
// a refresh group holds the view.
std::optional<TqzMViewLoad> LoadMView(TfrmObject& owner, const QString& schema, const QString& name);
