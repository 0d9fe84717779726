#pragma once

// Runs statement lines as the editors write them ("/" after each statement) in a session of
// its own, and reports the statement that failed with the database's message.

#include "browser/qzobjectsession.h"
#include "platform/db/qzquery.h"

#include <gtest/gtest.h>

#include <QStringList>

// Whether every statement ran; a failure names the script that was run.
inline bool RunScript(TqzObjectSession& session, const QStringList& script)
{
    try {
        session.ExecuteSQLScript(script, false);
    } catch (const EDatabaseError& e) {
        ADD_FAILURE() << e.what() << "\n" << script.join('\n').toStdString();
        return false;
    }
    return true;
}
