#include "common/qzlistfill.h"

#include "platform/db/qzquery.h"

#include <QWidget>

TqzListFill::TqzListFill(QWidget* list, TqzQuery* query, bool hold)
    : m_list(list)
    , m_query(query)
    , m_hold(hold)
{
    if (m_hold)
        m_list->setUpdatesEnabled(false);
}

TqzListFill::~TqzListFill()
{
    if (m_query)
        m_query->close();
    if (m_hold)
        m_list->setUpdatesEnabled(true);
}
