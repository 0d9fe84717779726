// The million-row result of the grid benchmarks: a sample database in memory with a table K
// of 1,000 rows, whose cross product with itself gives 1,000,000 rows.
#pragma once

#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledriver.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace bench {

struct MillionRows
{
    std::shared_ptr<sample::SampleDatabase> database;
    TqzConnection connection;
    // The query text of the result: ID, LABEL, LABEL2.
    QString sql = QStringLiteral("SELECT A.N * 1000 + B.N AS ID, A.LABEL, B.LABEL AS LABEL2 FROM K A, K B");

    // labelFormat gets the row number as %1.
    MillionRows(const QString& identifier, const QString& labelFormat)
    {
        qzdb::registerSampleDriver();
        database = sample::SampleDatabase::open(identifier);
        database->createUser(QStringLiteral("BENCH"), QStringLiteral("bench"));
        connection.setParam(QStringLiteral("User_Name"), QStringLiteral("BENCH"));
        connection.setParam(QStringLiteral("Password"), QStringLiteral("bench"));
        connection.setParam(QStringLiteral("Database"), identifier);
        connection.open();

        TqzQuery setup;
        setup.setConnection(&connection);
        setup.setSQL(QStringLiteral("CREATE TABLE K (N NUMBER(6), LABEL VARCHAR2(20))"));
        setup.execSQL();
        TqzQuery insert;
        insert.setConnection(&connection);
        insert.setSQL(QStringLiteral("INSERT INTO K (N, LABEL) VALUES (:N, :L)"));
        insert.setArraySize(1000);
        for (int i = 0; i < 1000; ++i) {
            insert.params()[0].setValueAt(i, QVariant::fromValue<qlonglong>(i));
            insert.params()[1].setValueAt(i, labelFormat.arg(i));
        }
        insert.execute(1000);
        connection.commit();
    }
};

} // namespace bench
