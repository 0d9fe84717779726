#pragma once
// A sample database with the benches' own user, and a connection logged on as it.

#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"

#include <QElapsedTimer>

#include <memory>

// The returned database must outlive the connection's use of it.
inline std::shared_ptr<sample::SampleDatabase> OpenBenchConnection(TqzConnection& connection,
                                                                   const QString& identifier)
{
    auto database = sample::SampleDatabase::open(identifier);
    database->createUser(QStringLiteral("BENCH"), QStringLiteral("bench"));
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("BENCH"));
    connection.setParam(QStringLiteral("Password"), QStringLiteral("bench"));
    connection.setParam(QStringLiteral("Database"), identifier);
    connection.open();
    return database;
}

// Runs one statement on the connection; its seconds.
inline double RunTimed(TqzConnection& connection, const QString& sql)
{
    TqzQuery query;
    query.setConnection(&connection);
    query.setSQL(sql);
    QElapsedTimer timer;
    timer.start();
    query.execSQL();
    return timer.nsecsElapsed() / 1e9;
}
