#pragma once

#include <QString>
#include <QStringList>

class TqzObjectSession;

// The column names of a table in COLUMN_ID order, as the index and constraint editors offer
// them for their keys.
QStringList LoadTableColumns(TqzObjectSession& session, const QString& owner, const QString& table);
