#include "shell/qzwinreg.h"

TqzWindowRegistry& TqzWindowRegistry::instance()
{
    static TqzWindowRegistry registry;
    return registry;
}

void TqzWindowRegistry::RegisterCreator(const QString& name, TqzWindowCreator creator)
{
    m_creators[name] = std::move(creator);
    emit changed();
}

void TqzWindowRegistry::UnregisterCreator(const QString& name)
{
    if (m_creators.erase(name) > 0)
        emit changed();
}

bool TqzWindowRegistry::HasCreator(const QString& name) const
{
    return m_creators.count(name) > 0;
}

bool TqzWindowRegistry::Run(const QString& name, IObjectWindow* owner) const
{
    const auto it = m_creators.find(name);
    if (it == m_creators.end())
        return false;
    // A copy: the creator may register or unregister others while it runs.
    const TqzWindowCreator creator = it->second;
    creator(owner);
    return true;
}

void TqzWindowRegistry::SetLogonLauncher(TqzLogonLauncher launcher)
{
    m_logon = std::move(launcher);
    emit changed();
}

bool TqzWindowRegistry::Logon(const TqzLogonRequest& request) const
{
    if (!m_logon)
        return false;
    const TqzLogonLauncher launcher = m_logon;
    return launcher(request);
}

void TqzWindowRegistry::Clear()
{
    m_creators.clear();
    m_logon = nullptr;
    emit changed();
}
