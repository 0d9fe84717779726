#pragma once
// The text and file rules of the source frame: how wide a text is in editor columns, and how
// the files its editor opens and saves are named.

#include <QString>
#include <QStringList>

// The width of a text in editor columns: a tab counts the tab width; a character that takes
// one byte both in the Japanese double-byte code page and in UTF-8 (the ASCII characters)
// counts 1; every other character, half-width katakana included, counts 2.
int SourceStrByteLength(const QString& text, int tabWidth);

// The file dialogs' filter entries: SQL files, text files, all files; as one
// "caption|pattern|..." text and as the captions alone.
QString SourceFileFilter();
QStringList SourceFileFilters();

// The name a save proposes for a schema and a name as the host's boxes hold them:
// "Script.sql" without a name, SCHEMA.NAME.sql with both, NAME.sql with the name alone.
QString SourceDefaultFileName(const QString& schema, const QString& name);

// The chosen file name, with ".txt" added for the text filter (entry 1) and ".sql" for the
// others when it does not end in a known extension.
QString SourceSaveFileName(const QString& chosen, int filterIndex);

// Which host boxes give the proposed name's schema and name, by the host's object type code;
// empty names for hosts whose names are not proposed.
struct TqzSourceNameBoxes
{
    QString Schema;
    QString Name;
};
TqzSourceNameBoxes SourceNameBoxes(int objType);
