#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class TqzQuery;

// Code assist, first half: what the word before the caret names. The word is split at its
// dots, each part is looked up in the data dictionary (or among the aliases of the statement
// in the editor), and the kinds found choose which list the second half reads.

// A name that begins with a double quote without its enclosing quotes, doubled quotes inside
// made single (without a closing quote: the rest of the text); any other name unchanged.
QString UnquoteIdentifier(const QString& name);
// A typed name as the dictionary stores it: without any double quote upper-cased, otherwise
// every double quote removed and the case kept.
QString ToDictionaryName(const QString& name);
// A name read from the statement in the editor as the dictionary stores it: one trailing ";"
// dropped, then a quoted name unquoted and any other upper-cased.
QString ParsedNameToDictionaryName(const QString& name);

enum TqzAssistListKind { alObjectList, alColumnList, alMemberList };

// What the token asks for, names in dictionary form.
struct TqzCodeAssistContext
{
    TqzAssistListKind ListKind = alObjectList;
    QString Owner; // whose objects, table or package are listed
    QString Name;  // the table or view (column list) or the package (member list)
    QString Prefix;
    bool HasPrefix = false; // the token did not end with a dot
    bool Keywords = false;  // a bare word: program arguments and reserved words follow the objects
};

// The facts of the connection a request runs on.
struct TqzCodeAssistConnection
{
    QString UserName; // the logon user as entered ("User_Name")
    int DBVer = 0;
    bool DBAMode = false;
};

// Splits the token at its dots into one to four parts. Nothing when the token is dots only
// (a single dot excepted) or holds more than three dots besides a last one.
struct TqzCodeAssistToken
{
    QStringList Parts;
    bool HasPrefix = false;
};
std::optional<TqzCodeAssistToken> SplitCodeAssistToken(const QString& token);

// The table that the alias stands for in the statement, exactly as written there (owner,
// quotes and a trailing ";" included); aliases compare without regard to ASCII case, and an
// empty alias finds the first table written without one. Comments are stripped first; a
// statement the parser cannot take still gives the tables read before the failure.
std::optional<QString> ResolveAlias(const QStringList& editorLines, const QString& alias);

// Classifies the token's parts through the dictionary on `query` (parameters from the text,
// every name bound) and returns the context, or nothing when the parts name nothing listable.
// Database errors pass to the caller.
std::optional<TqzCodeAssistContext> AnalyzeCodeAssistToken(TqzQuery* query,
                                                           const TqzCodeAssistConnection& connection,
                                                           const QString& token,
                                                           const QStringList& editorLines);
