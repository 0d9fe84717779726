#pragma once

#include "common/qzcommondata.h"
#include "common/testprompter.h"
#include "platform/db/qzconnection.h"
#include "shell/fmain.h"
#include "shell/objectwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

// A connection window as the shell sees it, with the facts a test sets.
class FakeObjectWindow : public QWidget, public IObjectWindow
{
public:
    explicit FakeObjectWindow(QString user = QStringLiteral("SCOTT"),
                              QString database = QStringLiteral("ORCL"))
        : m_user(std::move(user))
        , m_database(std::move(database))
        , m_key(TqzConectionMgr::NewWindowKey())
        , m_no(TqzConectionMgr::NewConnectionNo())
    {
        setWindowTitle(m_user + QStringLiteral(" @ ") + m_database);
    }

    QWidget* Window() override { return this; }
    TqzConnection* dbsMain() override { return &connection; }
    int MYSID() const override { return 100 + m_key; }
    int ConnectionNo() const override { return m_no; }
    int WindowKey() const override { return m_key; }
    int DBVer() const override { return dbVer; }
    int DBVerEx() const override { return dbVerEx; }
    TDBType G_wDBType() const override { return dbType; }
    int G_nAcsPoint() const override { return acsPoint; }
    QString UserName() const override { return m_user; }
    QString DatabaseName() const override { return m_database; }
    int ObjectCount() const override { return objectCount; }
    int SelectedObjectCount() const override { return selectedCount; }
    void SetObjectListStyle(int style) override { listStyle = style; }
    void ExecuteSQL(const QString& sql) override
    {
        if (!failSql.isEmpty())
            throw std::runtime_error(failSql.toStdString());
        executed << sql;
    }
    void actNewExecute(int objectType) override { newTypes << objectType; }
    QWidget* OpenObject(int objectType, const QString& schema, const QString& objectName, TOpenMode mode,
                        bool showRefObject, int defTopRecord) override
    {
        opened << QStringLiteral("%1 %2.%3 mode %4 ref %5 top %6")
                      .arg(objectType)
                      .arg(schema, objectName)
                      .arg(int(mode))
                      .arg(showRefObject)
                      .arg(defTopRecord);
        return nullptr;
    }
    bool HasObjectEditor(int objectType) const override { return editors.contains(objectType); }
    void FormActivate() override
    {
        ++activations;
        if (frmMain)
            frmMain->SelectConnection(this);
    }
    void SetShortCut() override { ++shortcutCalls; }
    bool chkDirObjGrant() override { return dirGrant; }

    TqzConnection connection;
    int dbVer = 190000;
    int dbVerEx = 19030000;
    TDBType dbType = dbtNomal;
    int acsPoint = 0;
    int objectCount = 0;
    int selectedCount = 0;
    int listStyle = 0;
    bool dirGrant = true;
    QString failSql;
    QStringList executed;
    QList<int> newTypes;
    // "type schema.name mode m ref r top t" per object opened.
    QStringList opened;
    // The object types whose editors are installed: every new-object type unless a test says.
    QList<int> editors = AllObjectTypes();
    int activations = 0;
    int shortcutCalls = 0;

private:
    static QList<int> AllObjectTypes()
    {
        QList<int> types;
        for (int type = 45; type <= 66; ++type)
            types << type;
        return types;
    }

    QString m_user;
    QString m_database;
    int m_key;
    int m_no;
};

// Answers every message box of its lifetime by pressing `id`; texts() holds what they said.
class AnswerMessageBoxes : public ScriptedPrompter
{
public:
    explicit AnswerMessageBoxes(int id)
        : ScriptedPrompter([id](QDialog& dialog) { return press(dialog, id); })
    {
    }
};
