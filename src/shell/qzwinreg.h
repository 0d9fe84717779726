#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>

class IObjectWindow;

// Opens a window of a later subsystem for the main window's command; `owner` is the current
// object window, or null for windows that need no connection.
using TqzWindowCreator = std::function<void(IObjectWindow* owner)>;

// The logon dialog's entry (TfrmLogon.ShowWindow): true after a successful logon.
struct TqzLogonRequest
{
    QString DBName;
    QString UserID;
    QString Password;
    int Mode = 0;
    QString CharSet;
    bool OS = false;
    bool AutoPass = false;
    int AcsPoint = 0;
};
using TqzLogonLauncher = std::function<bool(const TqzLogonRequest&)>;

// Where each subsystem registers what it opens. A main window command whose window has no
// creator here stays disabled.
class TqzWindowRegistry : public QObject
{
    Q_OBJECT

public:
    static TqzWindowRegistry& instance();

    // Names are the window class names ("TfrmUserList") or, for services that are not
    // windows, the routine's name ("TfrmPerform.AutoSave").
    void RegisterCreator(const QString& name, TqzWindowCreator creator);
    void UnregisterCreator(const QString& name);
    bool HasCreator(const QString& name) const;
    // Runs the creator; false when none is registered.
    bool Run(const QString& name, IObjectWindow* owner) const;

    void SetLogonLauncher(TqzLogonLauncher launcher);
    bool HasLogonLauncher() const { return static_cast<bool>(m_logon); }
    bool Logon(const TqzLogonRequest& request) const;

    // Drops every registration (tests).
    void Clear();

signals:
    void changed();

private:
    TqzWindowRegistry() = default;

    std::map<QString, TqzWindowCreator> m_creators;
    TqzLogonLauncher m_logon;
};
