#pragma once

// A sample database in memory with a test user, and a connection through the layer.

#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "support/qstringprint.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <memory>
#include <ostream>

namespace dbtest {

// One statement and what Oracle answers: its rows (cells joined with "|", NULL as
// "<null>") or the start of its error text.
struct SqlCase
{
    const char* sql;
    QStringList rows;
    const char* error = nullptr;
};

// A fresh, separate memory database per fixture; users SCOTT (tables), READER (no
// privileges), ADMIN (DBA, SYSDBA) with known passwords.
class SampleFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A connection of the given user (password = user in lower case) to this database.
    std::unique_ptr<TqzConnection> connect(const QString& user, const QString& authMode = QString());

    // Runs a statement on the main connection (any kind); returns rows affected.
    qint64 exec(const QString& sql);
    qint64 exec(TqzConnection& connection, const QString& sql);

    // Rows of a query as text, columns joined with "|", NULL as "<null>".
    QStringList rows(const QString& sql);
    QStringList rows(TqzConnection& connection, const QString& sql);

    // The ORA text of the error a statement raises ("" when it succeeds).
    QString error(const QString& sql);
    QString error(TqzConnection& connection, const QString& sql);

    // The expression in a query on DUAL on the main connection: its value as rows() shows a
    // cell, or the first line of its error.
    QString inQuery(const QString& expression);

    // A block's out bind :R on the main connection as rows() shows a cell, or the first line
    // of the block's error.
    QString blockResult(const QString& block);

    // Runs each case on the main connection and checks its rows or its error.
    void expectCases(const std::vector<SqlCase>& cases);
    void expectCases(TqzConnection& connection, const std::vector<SqlCase>& cases);

    QString identifier;
    std::shared_ptr<sample::SampleDatabase> database;
    std::unique_ptr<TqzConnection> main;
};

// The seed's demonstration users, each on a connection of its own: QSADMIN (DBA), TEAREAD
// (read access to TEASHOP's tables) and TEASHOP (the schema owner).
class SeedUsersFixture : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        admin = connect(QStringLiteral("QSADMIN"));
        reader = connect(QStringLiteral("TEAREAD"));
        owner = connect(QStringLiteral("TEASHOP"));
    }
    void TearDown() override
    {
        admin.reset();
        reader.reset();
        owner.reset();
        SampleFixture::TearDown();
    }

    std::unique_ptr<TqzConnection> admin, reader, owner;
};

// Runs the statements in order as TEASHOP on the sample database `identifier` (a file),
// through a connection of its own that is closed afterwards.
void ExecAsTeashop(const QString& identifier, const QStringList& statements);
// Runs `script` with the quillstone-sql program at `tool` as TEASHOP on `identifier`, the
// script written into `folder` first; what the program wrote to its standard output.
QString SqlToolOutput(const QString& tool, const QString& identifier, const QString& folder,
                      const QByteArray& script);

// The checksums of a sample file, its -wal, -shm and -instance files, taken by another process
// (sha256sum): a descriptor of one opened and closed here would end this process's locks.
QString FileChecksums(const QString& file);

// Another program holding a sample file: the quillstone-sql program at `tool`, logged on as
// TEASHOP to `file` (made from the seed when new, its folder too), with a change not committed yet (product
// 2's UNIT_PRICE 99.5) until finish().
class HeldSampleFile
{
public:
    HeldSampleFile(const QString& tool, const QString& file);
    ~HeldSampleFile();
    HeldSampleFile(const HeldSampleFile&) = delete;
    HeldSampleFile& operator=(const HeldSampleFile&) = delete;

    // Whether the change is made and the program still runs.
    bool holding() const;
    // Commits, reads the price back and ends the program; all it said. Fails the test when
    // the program did not end normally with exit code 0.
    QString finish();

private:
    std::unique_ptr<QProcess> m_process;
    QString m_file;
    QString m_said;
};

QString cellText(const QVariant& value);
// Every row of an open query from where it stands, as rows() gives them.
QStringList rowsOf(TqzQuery& query);

} // namespace dbtest
