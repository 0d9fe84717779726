#pragma once

class QWidget;
class TqzQuery;

// A list filled from a query: its painting is held while it fills (when hold is set) and the
// query is closed on every way out, a failure included.
class TqzListFill
{
public:
    explicit TqzListFill(QWidget* list, TqzQuery* query = nullptr, bool hold = true);
    ~TqzListFill();
    TqzListFill(const TqzListFill&) = delete;
    TqzListFill& operator=(const TqzListFill&) = delete;

    // The query to close, once the fill has opened it.
    void Close(TqzQuery* query) { m_query = query; }

private:
    QWidget* m_list;
    TqzQuery* m_query;
    bool m_hold;
};
