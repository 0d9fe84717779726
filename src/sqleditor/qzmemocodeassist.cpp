/*
 * Connects one editor's code-assist callback to a dictionary service and opens the popup with the
 * answer. The constructor installs the callback; each call asks the owner for its facts, may
 * rebuild the service for another query, builds a request from the editor's token and text, and
 * hands the result to OpenCodeAssist. The destructor removes the callback, since it captures this
 * object.
 */
#include "sqleditor/qzmemocodeassist.h"

#include "common/qzoption.h"
#include "shell/eabort.h"
#include "shell/qzimages.h"
#include "sqleditor/qzcodeassist.h"
#include "sqleditor/qzmemo.h"

namespace {

// The popup reads the candidates of a dictionary list as they are.
class CandidateListSource : public TqzCodeAssistSource
{
public:
    explicit CandidateListSource(const TqzCodeAssistList& list)
        : m_list(list)
    {
    }
    int Count() const override { return static_cast<int>(m_list.Items.size()); }
    TqzCodeAssistItem Item(int index) const override { return m_list.Items.at(static_cast<size_t>(index)); }
    QString CaptionTitle() const override { return m_list.CaptionTitle; }
    QString SubItemTitle() const override { return m_list.SubItemTitle; }

private:
    // Held by reference, so the list must outlive the source; in Request the result outlives the
    // temporary source.
    const TqzCodeAssistList& m_list;
};

} // namespace

TqzMemoCodeAssist::TqzMemoCodeAssist(TqzMemo& memo, TqzQuery* query,
                                     std::function<TqzMemoCodeAssistFacts()> facts)
    : m_memo(&memo)
    , m_facts(std::move(facts))
    , m_query(query)
    , m_service(query ? std::make_unique<TqzCodeAssistService>(query) : nullptr)
{
    memo.OnCodeAssist = [this](TEditor*, const QPoint& caretPos) {
        // A key or the dot's timer asked: an error ends here, in the error box.
        RunCommand(m_memo, [&] { Request(caretPos); });
    };
}

TqzMemoCodeAssist::~TqzMemoCodeAssist()
{
    // The QPointer reads null once the editor is destroyed, and then there is nothing to undo.
    if (m_memo) {
        m_memo->CloseCodeAssist();
        m_memo->OnCodeAssist = nullptr;
    }
}

TqzCodeAssist* TqzMemoCodeAssist::Request(const QPoint& caretPos)
{
    if (!m_memo || !AppOption.CodeAssist || m_memo->CodeAssist)
        return nullptr;
    const TqzMemoCodeAssistFacts facts = m_facts();
    // A service is made for one query, so another query needs a new service; a null facts.Query
    // keeps the present one.
    if (facts.Query && facts.Query != m_query) {
        m_query = facts.Query;
        m_service = std::make_unique<TqzCodeAssistService>(m_query);
    }
    if (!m_service)
        return nullptr;
    TqzCodeAssistRequest request;
    request.Token = m_memo->GetCodeAssistToken();
    request.Lines = m_memo->Text().split(QLatin1Char('\n'));
    // Splitting at LF leaves the CR of a CR LF break at the line's end.
    for (QString& line : request.Lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    request.Connection = facts.Connection;
    request.ReserveWords = m_memo->ReserveWordList();
    request.Program = facts.Program;
    const std::optional<TqzCodeAssistResult> result = m_service->Request(request);
    if (!result)
        return nullptr;
    // Kept in a member because the popup gets its address, and the local request is gone when this
    // method returns.
    m_reserveWords = request.ReserveWords;
    return OpenCodeAssist(*m_memo, m_memo->OwnerComponent(), caretPos, CandidateListSource(result->List),
                          result->Buffer, &m_reserveWords, AppOption.UseLowerName, &TqzImageList::instance());
}
