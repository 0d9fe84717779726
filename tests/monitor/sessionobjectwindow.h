/*
 * Answers the object window interface with fixed values and runs SQL on the connection it was
 * given. Both SQL calls first note the text in Statements, then ask FailOn, and reach the database
 * when it does not object. Statements without a result run on a local query, while result sets
 * come from one member query that is reused from call to call.
 */
#pragma once

// A connection window over one sample-database connection, as far as the monitoring tools ask
// for it: statements and queries on the main session; any statement can be made to fail.

#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/objectwindow.h"

#include <QWidget>

#include <functional>

class SessionObjectWindow : public QWidget, public IObjectWindow
{
public:
    SessionObjectWindow(TqzConnection* connection, QString user)
        : m_connection(connection)
        , m_user(std::move(user))
    {
        m_query.setConnection(connection);
    }
    QWidget* Window() override { return this; }
    int MYSID() const override { return 1; }
    int ConnectionNo() const override { return 1; }
    int WindowKey() const override { return 1; }
    int DBVer() const override { return 190000; }
    int DBVerEx() const override { return 19000000; }
    TDBType G_wDBType() const override { return dbtNomal; }
    int G_nAcsPoint() const override { return 0; }
    TqzConnection* dbsMain() override { return m_connection; }
    QString UserName() const override { return m_user; }
    QString DatabaseName() const override { return QStringLiteral("sample:memory"); }
    int ObjectCount() const override { return 0; }
    int SelectedObjectCount() const override { return 0; }
    void SetObjectListStyle(int) override {}
    void ExecuteSQL(const QString& sql) override
    {
        Statements << sql;
        // The text is already recorded at this point, so a test also sees the statement that was
        // made to fail.
        if (FailOn && FailOn(sql))
            throw EDatabaseError::ora(600, QStringLiteral("injected"));
        TqzQuery query;
        query.setConnection(m_connection);
        // Switched off before the text is set, since this call has no values to bind.
        query.setParamCreate(false);
        query.setSQL(sql);
        query.execSQL();
    }
    TqzQuery* OpenSQLWithParams(const QString& sql, const QStringList& params) override
    {
        Statements << sql;
        if (FailOn && FailOn(sql))
            throw EDatabaseError::ora(600, QStringLiteral("injected"));
        // The previous result is closed first because the query object is shared: a pointer
        // returned earlier now shows the new result.
        m_query.close();
        m_query.setParamCreate(true);
        m_query.setSQL(sql);
        // Values are bound by position as strings, up to the shorter of the two lists; with two
        // parameters and three values the third is ignored.
        for (int i = 0; i < m_query.params().count() && i < params.size(); ++i)
            m_query.params()[i].setAsWideString(params.at(i));
        m_query.open();
        return &m_query;
    }
    void actNewExecute(int) override {}
    bool HasObjectEditor(int) const override { return false; }
    void FormActivate() override {}
    void SetShortCut() override {}
    bool chkDirObjGrant() override { return false; }

    QStringList Statements;
    // While this is empty, no failure is injected.
    std::function<bool(const QString&)> FailOn;

private:
    // Not owned; it has to outlive the window, whose query uses it too.
    TqzConnection* m_connection;
    QString m_user;
    TqzQuery m_query;
};
