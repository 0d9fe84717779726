#pragma once

// The connection window as far as the script runner asks for it: its main session and the
// connection text.

#include "platform/db/qzconnection.h"
#include "shell/objectwindow.h"

#include <QWidget>

class RunnerObjectWindow : public QWidget, public IObjectWindow
{
public:
    RunnerObjectWindow(TqzConnection* connection, QString user)
        : m_connection(connection)
        , m_user(std::move(user))
    {
    }
    QWidget* Window() override { return this; }
    int MYSID() const override { return 7; }
    int ConnectionNo() const override { return 7; }
    int WindowKey() const override { return 7; }
    int DBVer() const override { return 190000; }
    int DBVerEx() const override { return 19030000; }
    TDBType G_wDBType() const override { return dbtNomal; }
    int G_nAcsPoint() const override { return 0; }
    TqzConnection* dbsMain() override { return m_connection; }
    QString UserName() const override { return m_user; }
    QString DatabaseName() const override { return QStringLiteral("sample:memory"); }
    int ObjectCount() const override { return 0; }
    int SelectedObjectCount() const override { return 0; }
    void SetObjectListStyle(int) override {}
    void ExecuteSQL(const QString&) override {}
    void actNewExecute(int) override {}
    bool HasObjectEditor(int) const override { return false; }
    void FormActivate() override {}
    void SetShortCut() override {}
    bool chkDirObjGrant() override { return false; }

private:
    TqzConnection* m_connection;
    QString m_user;
};
