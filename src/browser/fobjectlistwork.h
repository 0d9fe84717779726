#pragma once

#include "browser/fobject.h"
#include "common/qzlocalwait.h"

// An action holds the list's items: a rebuild or a close asked for meanwhile waits for it (the
// close through the action's wait, which stops it).
class TqzListWork
{
public:
    explicit TqzListWork(TfrmObject& window)
        : m_w(window)
        , m_wait([&window] { window.m_stopListWork = true; })
    {
        ++m_w.m_listWork;
    }
    ~TqzListWork()
    {
        --m_w.m_listWork;
        m_w.ListWorkEnded();
    }
    TqzListWork(const TqzListWork&) = delete;
    TqzListWork& operator=(const TqzListWork&) = delete;

private:
    TfrmObject& m_w;
    const TqzLocalWait m_wait;
};
