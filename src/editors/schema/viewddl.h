#pragma once

// The statements of a view as text. A view is never altered: its whole CREATE OR REPLACE
// statement is written and run again; only the comments are changed one by one.

#include <QList>
#include <QString>
#include <QStringList>

struct TqzViewDDLColumn
{
    QString Name;
    QString Comment;
    bool CommentChanged = false; // the comment differs from what was loaded
};

struct TqzViewDDL
{
    QString Prefix; // the schema prefix of the view's own name, "" when it is left out
    QString Name;
    bool Force = false;      // script output may write FORCE
    bool ColumnList = false; // the column names after the view name
    QString Comment;
    bool CommentChanged = false;
    QList<TqzViewDDLColumn> Columns;
};

// The lines before the view's text: the head with or without the column list, ending
// with "AS".
QStringList ViewCreateHead(const TqzViewDDL& view);
// The column list lines: "    (" and the quoted names, wrapped once a line passes 70
// characters, the last line closed by ")".
QStringList ViewColumnListLines(const QStringList& names);
// The whole script: the head, the text split at its line breaks, "/", then the comments
// that are not blank.
QStringList ViewCreateLines(const TqzViewDDL& view, const QString& text);
// The COMMENT statements of the changed comments, an emptied one included.
QStringList ViewChangedCommentLines(const TqzViewDDL& view);

// The template of a new view once it has a name.
QStringList NewViewTemplate(const QString& prefix, const QString& name);
// Renames in the source: in the first line that holds `from`, its first occurrence,
// ignoring case, becomes `to`. False when no line holds it.
bool ReplaceFirstOccurrence(QStringList& lines, const QString& from, const QString& to);
