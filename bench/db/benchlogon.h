#pragma once
// A sample database with the benches' own user, and a connection logged on as it.

#include "platform/db/qzconnection.h"
#include "platform/db/sample/sampledatabase.h"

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
