#pragma once

// A view as the dictionary holds it: its columns with their types, sizes, NOT NULL flags,
// defaults and comments, its comment and its text. The editor window, the script output
// and the definition documents read it through here.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TqzObjectSession;

struct TqzViewColumn
{
    QString Name;
    QString DataType; // as the column grid shows it: "VIRTUAL", or owner prefix and type
    QString Size;     // the size text beside the type
    bool NotNull = false;
    QString Default;
    QString Comment;
};

struct TqzViewDefinition
{
    QList<TqzViewColumn> Columns;
    QString Comment;
};

// The column query for the database version of the session.
QString ViewColumnQuery(const TqzObjectSession& session);

// The columns and the comment of the view; a view that is gone gives none of either.
// refPrefix turns a type's owner into the prefix written before the type ("" for none);
// semantics is the session's length semantics for the size text.
TqzViewDefinition LoadViewDefinition(TqzObjectSession& session, const QString& schema, const QString& name,
                                     const QString& semantics,
                                     const std::function<QString(const QString& owner)>& refPrefix);
// The text after AS, or nothing when the view is not found.
std::optional<QString> LoadViewText(TqzObjectSession& session, const QString& schema, const QString& name);

// The owner and name of each trigger on the view.
QList<QStringList> LoadViewTriggers(TqzObjectSession& session, const QString& schema, const QString& name);
