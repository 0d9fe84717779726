#pragma once

#include "platform/db/qzdbdriver.h"
#include "platform/db/qzfieldtype.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>

class TqzQuery;

// One database session. Its settings are name=value parameters ("User_Name", "Password",
// "Database", "AuthMode", "OSAuthent", "CharacterSet", "MetadefSchema", "Instance" ...);
// the connect identifier in "Database" chooses the driver. Transactions that statements
// start stay open until commit() or rollback() (or a COMMIT/ROLLBACK statement).
class TqzConnection : public QObject
{
    Q_OBJECT

public:
    explicit TqzConnection(QObject* parent = nullptr);
    ~TqzConnection() override;

    // The connection definition, one "name=value" entry per line, in the order set.
    QStringList& params() { return m_params; }
    const QStringList& params() const { return m_params; }
    QString param(const QString& name) const;
    void setParam(const QString& name, const QString& value);

    // Client library location for the oci driver.
    void setVendorLib(const QString& path) { m_vendorLib = path; }
    void setVendorHome(const QString& path) { m_vendorHome = path; }
    void setTnsAdmin(const QString& path) { m_tnsAdmin = path; }

    // Automatic reconnection: when a call finds the session gone, log on again, signal
    // restored() and repeat the call once (only when no transaction was pending).
    void setAutoReconnect(bool on) { m_autoReconnect = on; }
    bool autoReconnect() const { return m_autoReconnect; }

    // Data-type mapping rules applied to result fields (CLOB to wide memo, for example).
    void addMapRule(TFieldType source, TFieldType target) { m_mapRules.insert(source, target); }
    void clearMapRules() { m_mapRules.clear(); }
    TFieldType mapFieldType(TFieldType type) const { return m_mapRules.value(type, type); }

    void open(); // logs on; throws EDatabaseError
    // Starts the logon of open() on a worker thread, ahead of the need, when the driver allows
    // it (the command line's logon, while the main window is built). The next connection to
    // open takes that session, or the logon's error, over when its logon is the same, and
    // drops it otherwise. One logon is kept ahead at a time.
    void openAhead() const;
    // Drops a logon made ahead and not taken; called before the process ends.
    static void dropLogonAhead();
    void close(); // rolls back pending work and logs off
    bool connected() const { return m_session != nullptr; }
    void setConnected(bool on) { on ? open() : close(); }

    void commit();
    void rollback();
    bool inTransaction() const;

    // Auto-commit: while on, every statement and record write that the layer runs on this
    // connection is committed when it succeeds. Off at start.
    bool autoCommit() const { return m_autoCommit; }
    void setAutoCommit(bool on) { m_autoCommit = on; }

    // Stops the running call of this session from another thread.
    void breakExecution();

    QString serverVersion();
    int clientVersion() const;

    // What the server said about the last logon (open or reconnect) that succeeded with
    // information ("ORA-28002: the password will expire within 7 days"); empty when nothing.
    qzdb::ServerWarning logonWarning() const { return m_logonWarning; }

    // The driver session (null while closed). For the layer and tests.
    qzdb::Session* session() const { return m_session.get(); }

    // The logons no one asked for: again after the session was lost (emits restored()), and
    // for a statement that finds the session closed. Neither sends a password logon whose
    // parameters hold no password, nor any logon after one of this connection failed, until
    // open() succeeds: they fail with ORA-01012 (not logged on) instead.
    void reconnect();
    void openForStatement();

signals:
    void afterConnect();
    void restored();

private:
    friend class TqzQuery;
    qzdb::ConnectParams connectParams() const;
    void requireAutomaticLogon() const;
    qzdb::Driver* driver() const;
    void attach(TqzQuery* query) { m_queries.insert(query); }
    void detach(TqzQuery* query) { m_queries.remove(query); }
    void releaseStatements();

    QStringList m_params;
    QString m_vendorLib, m_vendorHome, m_tnsAdmin;
    bool m_autoReconnect = false;
    bool m_autoCommit = false;
    bool m_logonFailed = false;
    QHash<TFieldType, TFieldType> m_mapRules;
    std::unique_ptr<qzdb::Session> m_session;
    qzdb::ServerWarning m_logonWarning;
    QSet<TqzQuery*> m_queries;
};

// The message of a connection attempt when the Oracle client library cannot be loaded.
QString ClientLibraryMessage();
