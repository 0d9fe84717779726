#pragma once

// A DML trigger as the dictionary holds it and as the trigger editor shows it, and its
// compile errors.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TqzObjectSession;

// None: a compound trigger, whose timing lies in its body.
enum class TTriggerTiming { None, Before, After, InsteadOf };

struct TqzTriggerDef
{
    QString TableOwner;
    QString TableName;
    TTriggerTiming Timing = TTriggerTiming::Before;
    bool Insert = false;
    bool Update = false;
    bool Delete = false;
    QString UpdateColumns; // the list of UPDATE OF as text
    bool Row = false;      // FOR EACH ROW
    QString OldName;       // correlation names, empty for the defaults
    QString NewName;
    QString When;
    // The body; nothing when a CALL body cannot be told apart from its header, and the body
    // editor keeps what it showed.
    std::optional<QStringList> Body;
};

// The timing a TRIGGER_TYPE names ("BEFORE EACH ROW", "INSTEAD OF", "COMPOUND").
TTriggerTiming TriggerTimingOfType(const QString& triggerType);
// The word after the first `prefix` ("OLD AS ") of REFERENCING_NAMES, up to the next blank.
QString CorrelationName(const QString& referencingNames, const QString& prefix);
// The body as the editor shows it: the text's lines for a PL/SQL block; for a CALL trigger
// "CALL " and the routine call before the line feed that precedes ";", nothing when there is
// none.
std::optional<QStringList> TriggerBodyLines(const QString& body, const QString& actionType);

// The trigger; nothing when there is no such trigger.
std::optional<TqzTriggerDef> LoadTrigger(TqzObjectSession& session, const QString& schema,
                                         const QString& name);

// One compile error of the trigger, positions counted in its body.
struct TTriggerError
{
    int Line = 0;
    int Position = 0;
    QString Text;
};
// The errors of the trigger in their order, without "PL/SQL: Statement ignored", which only
// repeats the error it follows.
QList<TTriggerError> LoadTriggerErrors(TqzObjectSession& session, const QString& schema, const QString& name);
// The error list's line: "LINE,POSITION:TEXT".
QString TriggerErrorItem(const TTriggerError& error);

// Where a double click on an error list line puts the caret: the line's LINE and POSITION
// (0 when unreadable), counted from `firstRow` of `lines`. A line beyond the last goes to the
// start of the last; a position beyond a line's end to that end.
struct TCaretPlace
{
    int Row = 0;
    int Col = 0;
};
TCaretPlace ErrorCaretPlace(const QString& item, int firstRow, const QStringList& lines);
