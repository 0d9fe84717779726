#pragma once

// The CREATE statement of the trigger editor: the header written from the settings, the
// body as the user wrote it, and a line "/".

#include "editors/table/triggermodel.h"

#include <QString>
#include <QStringList>

// The names the header writes, each already quoted and prefixed as the caller chose.
struct TTriggerTarget
{
    QString Trigger;
    QString Table;
    bool IsNew = false; // CREATE rather than CREATE OR REPLACE
};

// CREATE [OR REPLACE] TRIGGER, the timing and event line, ON, and for row triggers or
// correlation names REFERENCING, then FOR EACH ROW with WHEN.
QStringList TriggerHeaderLines(const TqzTriggerDef& def, const TTriggerTarget& target);
// The header, the body and a line "/" unless the body already ends in one.
QStringList TriggerCreateLines(const TqzTriggerDef& def, const TTriggerTarget& target,
                               const QStringList& body);
