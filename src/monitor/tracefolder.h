#pragma once

// The trace folder recorded per database (TTrcOption.Path, "database=folder/" lines) for the
// windows that read the server's trace files.

#include <QString>

class QWidget;
class TfrmObject;

// The recorded folder of the database, with its trailing "/"; empty when none.
QString RecordedTraceFolder(const QString& database);
// Records the folder of the database, replacing an earlier one.
void RecordTraceFolder(const QString& database, const QString& folder);
// Lets the user pick the folder of the database, starting at the recorded one, and records it.
// False when the user cancelled.
bool SelectTraceFolder(QWidget* parent, const QString& database);
// The folder of a display, without its trailing "/": the recorded one when it exists, else one
// the user picks for this display only; a cancel ends the display with a quiet stop.
QString TraceFolderForDisplay(QWidget* parent, const QString& database);
// The folder the database writes its sessions' trace files to (user_dump_dest), without a
// trailing "/"; empty when it cannot be read.
QString ServerTraceFolder(TfrmObject& owner);
