#pragma once

#include "sqltext/qzcodeassistcontext.h"
#include "sqltext/qzcodeassistlist.h"

#include <QString>
#include <QStringList>

#include <optional>

class TqzQuery;

// One code-assist request from an SQL editor, as plain values: the token before the caret
// as the editor takes it (TqzMemo::GetCodeAssistToken) and the editor's text. The editor
// side shows what comes back in its popup.
struct TqzCodeAssistRequest
{
    QString Token;
    QStringList Lines; // the editor's whole text, for the aliases of its statement
    TqzCodeAssistConnection Connection;
    QStringList ReserveWords;                    // the editor's own reserved-word list
    std::optional<TqzCodeAssistProgram> Program; // the stored program of a source editor
};

// What the popup shows: the candidates, the prefix already typed (its filter buffer), and
// whether exactly one candidate passes that filter, in which case the popup writes it into
// the editor at once instead of showing itself.
struct TqzCodeAssistResult
{
    TqzCodeAssistContext Context;
    TqzCodeAssistList List;
    QString Buffer;
    bool AcceptAtOnce = false;
};

// The popup's filter: the caption, upper-cased by the locale, begins with the prefix
// upper-cased the same way; an empty prefix passes every caption.
bool CodeAssistCaptionMatches(const QString& caption, const QString& prefix);
// The prefix a filter buffer holds: its text without blanks and control characters at
// either end.
QString CodeAssistFilterPrefix(const QString& buffer);

// Runs code-assist requests on one query bound to the main session of an object window
// (its qryCodeAssist). Nothing of a request's answer is kept for the next one; only the
// second query of the column lists stays.
//
// The editor side, when its editor asks for code assist: nothing while the CodeAssist option
// is off or a popup is open; otherwise Request() with the token, the editor's lines, the
// owner object window's "User_Name", DBVer and DBAMODE, the editor's reserved words and,
// in a stored-program source editor, its program. No result: no popup. A result: a popup
// with the list's column titles and candidates, its filter buffer set to Buffer; then the
// single candidate written at once when AcceptAtOnce, else the popup shown.
class TqzCodeAssistService
{
public:
    explicit TqzCodeAssistService(TqzQuery* query);

    // The candidates for the token, or nothing when no popup is shown. Database errors pass
    // to the caller.
    std::optional<TqzCodeAssistResult> Request(const TqzCodeAssistRequest& request);

private:
    TqzQuery* m_query; // not owned
    TqzCodeAssistListBuilder m_lists;
};
