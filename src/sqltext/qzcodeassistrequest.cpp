#include "sqltext/qzcodeassistrequest.h"

#include "common/qzdbquery.h"
#include "common/qzsub.h"

#include <QLocale>

bool CodeAssistCaptionMatches(const QString& caption, const QString& prefix)
{
    if (prefix.isEmpty())
        return true;
    const QLocale locale;
    return locale.toUpper(caption).startsWith(locale.toUpper(prefix));
}

QString CodeAssistFilterPrefix(const QString& buffer)
{
    return TrimBlanksAndControls(buffer);
}

TqzCodeAssistService::TqzCodeAssistService(TqzQuery* query)
    : m_query(query)
    , m_lists(query)
{
}

std::optional<TqzCodeAssistResult> TqzCodeAssistService::Request(const TqzCodeAssistRequest& request)
{
    if (!SplitCodeAssistToken(request.Token))
        return std::nullopt;
    const QString lengthSemantics = GetNLSLengthSemantics(m_query);
    const std::optional<TqzCodeAssistContext> context =
        AnalyzeCodeAssistToken(m_query, request.Connection, request.Token, request.Lines);
    if (!context)
        return std::nullopt;
    std::optional<TqzCodeAssistList> list =
        m_lists.Build(*context, request.Connection, lengthSemantics, request.Program, request.ReserveWords);
    if (!list)
        return std::nullopt;

    TqzCodeAssistResult result;
    result.Context = *context;
    result.List = std::move(*list);
    if (context->HasPrefix)
        result.Buffer = context->Prefix;
    const QString prefix = CodeAssistFilterPrefix(result.Buffer);
    int passing = 0;
    for (const TqzCodeAssistCandidate& item : result.List.Items) {
        if (CodeAssistCaptionMatches(item.Caption, prefix) && ++passing > 1)
            break;
    }
    result.AcceptAtOnce = passing == 1;
    return result;
}
