#pragma once

// The schema the browser benchmarks work on: a user BENCH holding a number of tables on the
// sample database, and its TABLE folder in an object window.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzoption.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "shell/qzcomctrls.h"

#include <QTemporaryDir>
#include <QTreeWidgetItem>

// Settings and data of the run in a folder of its own, and the common services started.
inline void StartBenchRun(const QTemporaryDir& home)
{
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    InitializeCommonServices();
}

inline const QString kBenchDatabase = QStringLiteral("sample:memory:browserbench");

// A user holding `tables` tables, made through the sample database's own DDL; `keyed`: each
// with a primary key and a comment, as tables of an application schema are.
inline void SeedBenchSchema(int tables, const QString& database = kBenchDatabase, bool keyed = false)
{
    sample::SampleDatabase::open(database)->createUser(QStringLiteral("BENCH"), QStringLiteral("bench"));
    TqzConnection connection;
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("BENCH"));
    connection.setParam(QStringLiteral("Password"), QStringLiteral("bench"));
    connection.setParam(QStringLiteral("Database"), database);
    connection.open();
    TqzQuery ddl;
    ddl.setConnection(&connection);
    ddl.setParamCreate(false);
    for (int i = 0; i < tables; ++i) {
        const QString name = QStringLiteral("BENCH_TABLE_%1").arg(i, 5, 10, QLatin1Char('0'));
        ddl.setSQL(QStringLiteral("CREATE TABLE %1 (ID NUMBER(10)%2, NAME VARCHAR2(40))")
                       .arg(name, keyed ? QStringLiteral(" PRIMARY KEY") : QString()));
        ddl.execSQL();
        if (keyed) {
            ddl.setSQL(QStringLiteral("COMMENT ON TABLE %1 IS 'table %2'").arg(name).arg(i));
            ddl.execSQL();
        }
    }
}

inline TfrmObject* OpenBenchWindow(const QString& database = kBenchDatabase)
{
    TqzObjectLogon logon;
    logon.UserID = QStringLiteral("BENCH");
    logon.Password = QStringLiteral("bench");
    logon.Database = database;
    return CreateObjectWindow(logon);
}

// A type folder (TABLE, INDEX ...) under BENCH; null when the tree has none.
inline QTreeWidgetItem* BenchFolder(TfrmObject* window, const QString& type)
{
    QTreeWidgetItem* user = nullptr;
    QTreeWidgetItem* root = window->lstTree()->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->text(0) == QLatin1String("BENCH"))
            user = root->child(i);
    for (int i = 0; user && i < user->childCount(); ++i)
        if (user->child(i)->text(0) == type)
            return user->child(i);
    return nullptr;
}

inline QTreeWidgetItem* BenchTableFolder(TfrmObject* window)
{
    return BenchFolder(window, QStringLiteral("TABLE"));
}
