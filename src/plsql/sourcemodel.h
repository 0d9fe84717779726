#pragma once

// The stored source of a program unit as the source editor shows it: the rows read from the
// dictionary turned into a runnable CREATE OR REPLACE script, the templates of a new unit,
// the renaming of the unit in its text, and the compile errors with the place they point at.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TqzObjectSession;

// A stored row without the one line feed that ends it.
QString SourceRowText(const QString& text);

// Puts `prefix` ("SCHEMA." or empty; for a body "BODY SCHEMA.") in front of the unit's name in
// the first line that names it, after removing what stood between the line's first blank and
// the name (an old schema prefix, a body's word BODY). A line without a blank or tab is left
// alone.
void RewriteDeclaration(QStringList& lines, const QString& name, const QString& prefix);

// What turns the stored rows into the script.
struct TqzSourceScript
{
    int ObjType = 0;
    QString Name;
    QString SchemaPrefix; // "SCHEMA." or empty
    bool Rewrite = true;  // rewrite the declaration line
};
// The script of a unit from its stored rows: the declaration line rewritten (never for a Java
// source), "CREATE OR REPLACE " before the first line (a Java source gets a header line of its
// own) and a closing "/".
QStringList SourceScriptLines(const QStringList& rows, const TqzSourceScript& how);

// The stored rows of a unit in line order, each without its line feed; nothing when the
// dictionary holds none. The names are bound.
std::optional<QStringList> LoadSourceRows(TqzObjectSession& session, const QString& schema,
                                          const QString& name, const QString& typeName);

// The lines of a new unit of that type; `schema` and `name` as they go into the text.
QStringList SourceTemplate(int objType, const QString& schema, const QString& name);

// The text after the schema box changed: the schema of the declaration of the text's first
// unit of the type is replaced by QuoteIdentifier(newSchema), or put in front of its name when
// it has none. Whatever the text declares is replaced, never added to. False when nothing
// changed (an empty schema changes nothing).
bool RenameSourceSchema(QStringList& lines, int objType, const QString& newSchema);
// The text after the name box changed: the name in that declaration is replaced (or, for a
// template written before its name, put after the "."), then for procedures, functions and
// packages the name after the block's last END when it was the declared one. False when
// nothing changed (an empty name changes nothing).
bool RenameSourceName(QStringList& lines, int objType, const QString& newName);

// A unit a script creates, named as the dictionary holds it.
struct TqzCreatedUnit
{
    int ObjType = 0;
    QString Schema;
    QString Name;
    int Row = 0; // the script's line holding the statement's CREATE
};
// The program units the CREATE statements of a script create, in script order; blocks end at
// lines holding only "/". A name without a schema is in `defaultSchema`; a quoted name keeps its
// case, a bare one is upper-cased. A declaration that names no unit (a template written before
// its name) creates none.
QList<TqzCreatedUnit> CreatedUnits(const QStringList& script, const QString& defaultSchema);

// One compile error of a unit.
struct TqzSourceError
{
    int Line = 0;
    int Position = 0;
    QString Text;
};
// The unit's errors in the order the dictionary gives them, without "PL/SQL: Statement
// ignored", which only repeats the error it follows.
QList<TqzSourceError> LoadSourceErrors(TqzObjectSession& session, const QString& schema, const QString& name,
                                       const QString& typeName);
// The error list's line: "LINE,POSITION:TEXT".
QString SourceErrorItem(const TqzSourceError& error);

// Where the stored first line starts in the script's first line: the dictionary keeps a unit's
// source from its kind keyword on, so the positions of errors on line 1 count from there, not
// from the "CREATE OR REPLACE " before it. 0 when the line does not start with CREATE.
int StoredLineOneOffset(const QString& firstLine);

// The statement that drops a unit; FORCE only for a TYPE.
QString SourceDropStatement(int objType, const QString& schema, const QString& name, bool force);

// The file of a type's sample text, below the sample folder; empty for a type without one.
QString SampleFileName(int objType);
