#pragma once
// Code assist of an SQL editor: its requests (Ctrl+Space, F6, the dot) answered from the data
// dictionary on an object window's code-assist query, the answer shown in the popup.

#include "sqltext/qzcodeassistrequest.h"

#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TqzCodeAssist;
class TqzMemo;
class TqzQuery;

// What the editor's owner knows at the time of a request.
struct TqzMemoCodeAssistFacts
{
    TqzCodeAssistConnection Connection;
    std::optional<TqzCodeAssistProgram> Program; // a stored-program source editor only
    // The query to ask on when the owner's object window may have changed since the last
    // request; none: the query given at construction.
    TqzQuery* Query = nullptr;
};

class TqzMemoCodeAssist
{
public:
    // Answers the requests of `memo` on `query` (the owner object window's qryCodeAssist);
    // `facts` is asked at each request. Neither memo nor query is owned; without a query from
    // either, a request does nothing.
    TqzMemoCodeAssist(TqzMemo& memo, TqzQuery* query, std::function<TqzMemoCodeAssistFacts()> facts);
    ~TqzMemoCodeAssist();
    TqzMemoCodeAssist(const TqzMemoCodeAssist&) = delete;
    TqzMemoCodeAssist& operator=(const TqzMemoCodeAssist&) = delete;

    // One request with the caret at `caretPos` (the editor's client coordinates): nothing
    // while the option is off or a popup is open, nothing when the token names nothing;
    // otherwise the popup, or null when its one candidate was written at once. Database
    // errors pass to the caller.
    TqzCodeAssist* Request(const QPoint& caretPos);

private:
    QPointer<TqzMemo> m_memo;
    std::function<TqzMemoCodeAssistFacts()> m_facts;
    TqzQuery* m_query; // not owned
    std::unique_ptr<TqzCodeAssistService> m_service;
    QStringList m_reserveWords; // the open popup points at it
};
