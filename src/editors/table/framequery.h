#pragma once

#include <QString>
#include <QStringList>

class TqzQuery;

// Opens a dictionary statement of a frame on the frame's own query: the values are bound to
// the statement's parameters in order (wide strings for an Oracle client from 9.0 on, as the
// client needs them), never put into the text. Database errors pass to the caller.
void OpenFrameQuery(TqzQuery& query, const QString& sql, const QStringList& values);
