#include "platform/db/oci/ociapi.h"
#include "platform/db/oci/ocidecl.h"
#include "platform/db/oci/ocidriver.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdbdriver.h"
#include "platform/db/qzpackedrows.h"
#include "platform/db/qzquery.h"

#include "fakeoci.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include <dlfcn.h>

using namespace qzdb;
using namespace qzdb::oci;
using fakeoci::Cell;
using fakeoci::Column;
using fakeoci::Result;

namespace {

Cell text(const char* utf8)
{
    return Cell{false, utf8, {}};
}
Cell bytes(std::string raw)
{
    return Cell{false, std::move(raw), {}};
}
Cell null()
{
    return Cell{true, {}, {}};
}
Cell stamp(fakeoci::Stamp s)
{
    return Cell{false, {}, s};
}

// Oracle's internal bytes (without the length byte) of a few numbers.
const std::string kOne("\xC1\x02", 2);
const std::string k12345("\xC2\x02\x18\x2E", 4); // 123.45
const std::string kMinusOne("\x3E\x64\x66", 3);

class OciDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fakeoci::reset();
        registerOciDriver();
        driver = findDriver(QStringLiteral("oci"));
        ASSERT_NE(driver, nullptr);
        params.userName = QStringLiteral("scott");
        params.password = QStringLiteral("tiger");
        params.database = QStringLiteral("orcl");
        params.vendorLib = QStringLiteral(FAKEOCI_PATH);
    }

    void TearDown() override
    {
        // Every handle and descriptor the driver allocated has been given back, and nothing
        // was done out of order.
        EXPECT_EQ(fakeoci::liveObjects(), 0);
        EXPECT_EQ(fakeoci::state().temporaryLobs, 0);
        std::string all;
        for (const std::string& v : fakeoci::state().violations)
            all += v + "\n";
        EXPECT_TRUE(all.empty()) << all;
    }

    std::unique_ptr<Session> logon() { return driver->connect(params); }

    // A layer connection as scott/tiger@orcl through the stand-in.
    static void toStandIn(TqzConnection& connection)
    {
        connection.setParam(QStringLiteral("User_Name"), QStringLiteral("scott"));
        connection.setParam(QStringLiteral("Password"), QStringLiteral("tiger"));
        connection.setParam(QStringLiteral("Database"), QStringLiteral("orcl"));
        connection.setVendorLib(QStringLiteral(FAKEOCI_PATH));
    }

    Result& script(const std::string& sql, ub2 type)
    {
        Result r;
        r.sql = sql;
        r.statementType = type;
        fakeoci::state().results.push_back(r);
        return fakeoci::state().results.back();
    }

    const fakeoci::BoundValue& bound(const std::string& name)
    {
        for (const auto& b : fakeoci::state().binds)
            if (b.name == name)
                return b;
        ADD_FAILURE() << "no bind " << name;
        static fakeoci::BoundValue none;
        return none;
    }

    // "select * from everything": a row with a value of every mapped type, and a row of NULLs.
    void scriptEveryType()
    {
        Result& r = script("select * from everything", STMT_SELECT);
        r.columns = {
            {"V", SQLT_CHR, 40, 0, 0, SQLCS_IMPLICIT, true, 10, true},
            {"NV", SQLT_CHR, 20, 0, 0, SQLCS_NCHAR, true, 10, true},
            {"C", SQLT_AFC, 3, 0, 0, SQLCS_IMPLICIT, false, 3, false},
            {"N", SQLT_NUM, 22, 0, -127},
            {"D", SQLT_IBDOUBLE, 8},
            {"DT", SQLT_DAT, 7},
            {"TS", SQLT_TIMESTAMP, 11, 0, 6, 1, false, 0, true, 6},
            {"TZ", SQLT_TIMESTAMP_TZ, 13, 0, 6, 1, false, 0, true, 6},
            {"IDS", SQLT_INTERVAL_DS, 11, 2, 6, 1, false, 0, true, 6, 2},
            {"R", SQLT_BIN, 4},
            {"L", SQLT_LNG, 0},
            {"RID", SQLT_RDD, 10},
            {"CL", SQLT_CLOB, 4000},
            {"BL", SQLT_BLOB, 4000},
            {"BF", SQLT_BFILEE, 530},
            {"LR", SQLT_LBI, 0},
            {"NCL", SQLT_CLOB, 4000, 0, 0, SQLCS_NCHAR},
            {"BFL", SQLT_IBFLOAT, 4},
            {"YM", SQLT_INTERVAL_YM, 5, 0, 0, 1, false, 0, true, 0, 2},
            {"LTZ", SQLT_TIMESTAMP_LTZ, 11, 0, 0, 1, false, 0, true, 6},
            {"NC", SQLT_AFC, 6, 0, 0, SQLCS_NCHAR, true, 3},
        };
        const double pi = 3.25;
        r.rows = {
            {text("日本語テキスト"),
             text("ＮＣＨＡＲ"),
             text("ab "),
             bytes(k12345),
             bytes(std::string(reinterpret_cast<const char*>(&pi), 8)),
             bytes(std::string("\x78\x7E\x0C\x0E\x0B\x1F\x06", 7)),
             stamp({2026, 12, 14, 10, 30, 5, 123000000}),
             stamp({2026, 3, 29, 2, 30, 0, 0, 9, 0}),
             text("+01 02:03:04.000000"),
             bytes(std::string("\x00\xFF\x10\x20", 4)),
             text("long テキスト"),
             text("AAAR3sAAEAAAACXAAA"),
             text("クロブ"),
             bytes(std::string("\x01\x00\x02", 3)),
             bytes("file content"),
             bytes(std::string("\x00\x01", 2)),
             text("ＮＣＬＯＢ"),
             bytes(std::string(reinterpret_cast<const char*>(&pi), 8)),
             text("+02-06"),
             stamp({2026, 7, 1, 12, 0, 0, 0, -4, 0}),
             text("全角 ")},
            std::vector<Cell>(21, null()),
        };
    }

    static std::vector<std::vector<QVariant>> fetchAll(Statement& s, int step = 1000)
    {
        std::vector<std::vector<QVariant>> rows;
        while (s.fetch(rows, step) > 0) {
        }
        return rows;
    }

    Driver* driver = nullptr;
    ConnectParams params;
};

TEST_F(OciDriverTest, LogsOnInUtf8AndGivesEveryHandleBack)
{
    params.authMode = AuthMode::SysDba;
    {
        auto session = logon();
        EXPECT_EQ(fakeoci::state().envCharset, CHARSET_AL32UTF8);
        EXPECT_EQ(fakeoci::state().envNcharset, CHARSET_AL32UTF8);
        EXPECT_TRUE(fakeoci::state().envMode & THREADED);
        EXPECT_EQ(fakeoci::state().sessionMode, SYSDBA);
        EXPECT_EQ(fakeoci::state().credentials, CRED_RDBMS);
        EXPECT_EQ(fakeoci::state().attachedTo, "orcl");
        EXPECT_EQ(session->serverVersion(), QStringLiteral("19.0.0.0.0"));
        EXPECT_EQ(driver->clientVersion(), 190300000);
        EXPECT_TRUE(session->isAlive());
        EXPECT_GT(fakeoci::liveObjects(), 0);
    }
    // Closing a session rolls back what it left open.
    EXPECT_EQ(fakeoci::state().rollbacks, 1);
}

TEST_F(OciDriverTest, FailedLogonsCarryOraclesMessageAndLeakNothing)
{
    struct Case
    {
        QString user, password, database;
        int code;
        QString message;
    } cases[] = {
        {QStringLiteral("scott"), QStringLiteral("wrong"), QStringLiteral("orcl"), 1017,
         QStringLiteral("ORA-01017: invalid username/password; logon denied")},
        {QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("nosuchdb"), 12154,
         QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified")},
    };
    for (const Case& c : cases) {
        params.userName = c.user;
        params.password = c.password;
        params.database = c.database;
        try {
            logon();
            ADD_FAILURE() << "logon succeeded";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.errorCode(), c.code);
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.kind(), EDatabaseError::Kind::Server);
            EXPECT_FALSE(e.connectionLost());
        }
        EXPECT_EQ(fakeoci::liveObjects(), 0);
    }
}

TEST_F(OciDriverTest, OsAuthenticationSendsNoCredentials)
{
    params.userName.clear();
    params.password.clear();
    params.osAuthent = true;
    params.authMode = AuthMode::SysOper;
    auto session = logon();
    EXPECT_EQ(fakeoci::state().credentials, CRED_EXT);
    EXPECT_EQ(fakeoci::state().sessionMode, SYSOPER);
}

TEST_F(OciDriverTest, OracleHomeAndNetworkFolderReachTheClient)
{
    const QByteArray home = qgetenv("ORACLE_HOME");
    const QByteArray tnsAdmin = qgetenv("TNS_ADMIN");
    params.vendorHome = QStringLiteral("/opt/oracle/client_19");
    params.tnsAdmin = QStringLiteral("/opt/oracle/client_19/network/admin");
    logon();
    EXPECT_EQ(fakeoci::state().oracleHomeSeen, "/opt/oracle/client_19");
    EXPECT_EQ(fakeoci::state().tnsAdminSeen, "/opt/oracle/client_19/network/admin");
    auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("ORACLE_HOME", home);
    restore("TNS_ADMIN", tnsAdmin);
}

TEST_F(OciDriverTest, RelativeLibraryPathIsNeverLoadedFromTheCurrentFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKEOCI_PATH), folder.filePath(QStringLiteral("libclntsh.so"))));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    params.vendorLib = QStringLiteral("./libclntsh.so");
    try {
        logon();
        ADD_FAILURE() << "loaded a library from the current folder";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.kind(), EDatabaseError::Kind::ClientLibrary);
    }
    QDir::setCurrent(previous);

    // The locator's absolute path is used when the connection names no library.
    params.vendorLib.clear();
    setClientLibraryLocator([] { return QStringLiteral(FAKEOCI_PATH); });
    EXPECT_NO_THROW(logon());
    setClientLibraryLocator({});
}

TEST_F(OciDriverTest, DescribesAndFetchesEveryMappedType)
{
    scriptEveryType();
    auto session = logon();
    auto s = session->createStatement();
    s->prepare(QStringLiteral("select * from everything"));
    EXPECT_EQ(s->kind(), StatementKind::Select);
    std::vector<BindVariable> none;
    s->execute(none);

    const auto& cols = s->columns();
    ASSERT_EQ(cols.size(), 21u);
    EXPECT_EQ(cols[0].type, OraType::Varchar2);
    EXPECT_EQ(cols[0].charLength, 10);
    EXPECT_EQ(cols[0].byteSize, 40);
    EXPECT_TRUE(cols[0].charSemantics);
    EXPECT_EQ(cols[1].type, OraType::NVarchar2);
    EXPECT_FALSE(cols[2].nullable);
    EXPECT_EQ(cols[6].typeName, QStringLiteral("TIMESTAMP(6)"));
    EXPECT_EQ(cols[8].typeName, QStringLiteral("INTERVAL DAY(2) TO SECOND(6)"));

    const auto rows = fetchAll(*s);
    ASSERT_EQ(rows.size(), 2u);
    const auto& v = rows[0];
    EXPECT_EQ(v[0], QVariant(QStringLiteral("日本語テキスト")));
    EXPECT_EQ(v[1], QVariant(QStringLiteral("ＮＣＨＡＲ")));
    EXPECT_EQ(v[2], QVariant(QStringLiteral("ab ")));
    EXPECT_DOUBLE_EQ(v[3].toDouble(), 123.45);
    EXPECT_DOUBLE_EQ(v[4].toDouble(), 3.25);
    EXPECT_EQ(v[5].toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(10, 30, 5), Qt::UTC));
    EXPECT_EQ(v[6].toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(10, 30, 5, 123), Qt::UTC));
    const QDateTime zoned = v[7].toDateTime();
    EXPECT_EQ(zoned.offsetFromUtc(), 9 * 3600);
    EXPECT_EQ(zoned.time(), QTime(2, 30));
    EXPECT_EQ(v[8], QVariant(QStringLiteral("+01 02:03:04.000000")));
    EXPECT_EQ(v[9].toByteArray(), QByteArray("\x00\xFF\x10\x20", 4));
    EXPECT_EQ(v[10], QVariant(QStringLiteral("long テキスト")));
    EXPECT_EQ(v[11], QVariant(QStringLiteral("AAAR3sAAEAAAACXAAA")));
    EXPECT_EQ(v[12], QVariant(QStringLiteral("クロブ")));
    EXPECT_EQ(v[13].toByteArray(), QByteArray("\x01\x00\x02", 3));
    EXPECT_EQ(v[14].toByteArray(), QByteArray("file content"));
    EXPECT_EQ(v[15].toByteArray(), QByteArray("\x00\x01", 2));
    EXPECT_EQ(v[16], QVariant(QStringLiteral("ＮＣＬＯＢ")));
    EXPECT_EQ(cols[16].type, OraType::NClob);
    EXPECT_DOUBLE_EQ(v[17].toDouble(), 3.25);
    EXPECT_EQ(v[18], QVariant(QStringLiteral("+02-06")));
    EXPECT_EQ(v[19].toDateTime().offsetFromUtc(), -4 * 3600);
    EXPECT_EQ(v[20], QVariant(QStringLiteral("全角 ")));
    EXPECT_EQ(cols[20].type, OraType::NChar);
    for (const QVariant& cell : rows[1])
        EXPECT_FALSE(cell.isValid());
    EXPECT_EQ(s->rowsAffected(), 2);
}

TEST_F(OciDriverTest, PackedRowsHoldWhatTheValueFetchGives)
{
    scriptEveryType();
    auto session = logon();
    std::vector<BindVariable> none;
    auto byValue = session->createStatement();
    byValue->prepare(QStringLiteral("select * from everything"));
    byValue->execute(none);
    const auto expected = fetchAll(*byValue);
    auto packed = session->createStatement();
    packed->prepare(QStringLiteral("select * from everything"));
    packed->execute(none);
    PackedRows rows;
    EXPECT_EQ(packed->fetchPacked(rows, 1), 1);
    EXPECT_EQ(packed->fetchPacked(rows, 10), 1);
    EXPECT_EQ(packed->fetchPacked(rows, 10), 0);
    ASSERT_EQ(rows.rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        const std::vector<QVariant> got = UnpackRow(rows.row(r));
        ASSERT_EQ(got.size(), expected[r].size());
        for (size_t c = 0; c < got.size(); ++c) {
            EXPECT_EQ(got[c].metaType(), expected[r][c].metaType()) << r << " " << c;
            EXPECT_EQ(got[c], expected[r][c]) << r << " " << c;
        }
    }
    EXPECT_EQ(packed->rowsAffected(), 2);
}

TEST_F(OciDriverTest, FetchesInBatchesWithPrefetch)
{
    Result& r = script("select n from numbers", STMT_SELECT);
    r.columns = {{"N", SQLT_NUM, 22, 10, 0}};
    for (int i = 0; i < 450; ++i)
        r.rows.push_back({bytes(i % 2 ? kOne : kMinusOne)});
    auto session = logon();
    auto s = session->createStatement();
    s->prepare(QStringLiteral("select n from numbers"));
    std::vector<BindVariable> none;
    s->execute(none);
    EXPECT_GT(fakeoci::state().prefetchRows, 1u);

    std::vector<std::vector<QVariant>> rows;
    EXPECT_EQ(s->fetch(rows, 150), 150);
    EXPECT_EQ(fakeoci::state().fetchSizes.size(), 1u); // one round trip serves several calls
    const ub4 batch = fakeoci::state().fetchSizes[0];
    EXPECT_GT(batch, 1u);
    while (s->fetch(rows, 150) > 0) {
    }
    ASSERT_EQ(rows.size(), 450u);
    EXPECT_EQ(rows[0][0], QVariant(qlonglong(-1)));
    EXPECT_EQ(rows[1][0], QVariant(qlonglong(1)));
    EXPECT_EQ(s->rowsAffected(), 450);
    // Whole batches until the short one; never a fetch after the end.
    const size_t roundTrips = fakeoci::state().fetchSizes.size();
    EXPECT_EQ(roundTrips, size_t((450 + batch) / batch));
    for (ub4 n : fakeoci::state().fetchSizes)
        EXPECT_EQ(n, batch);
    EXPECT_EQ(s->fetch(rows, 10), 0);
    EXPECT_EQ(fakeoci::state().fetchSizes.size(), roundTrips);
}

TEST_F(OciDriverTest, ClosingAnOpenCursorCancelsIt)
{
    Result& r = script("select n from numbers", STMT_SELECT);
    r.columns = {{"N", SQLT_NUM, 22, 10, 0}};
    for (int i = 0; i < 500; ++i)
        r.rows.push_back({bytes(kOne)});
    auto session = logon();
    auto s = session->createStatement();
    s->prepare(QStringLiteral("select n from numbers"));
    std::vector<BindVariable> none;
    s->execute(none);
    std::vector<std::vector<QVariant>> rows;
    s->fetch(rows, 5);
    s->close();
    EXPECT_EQ(fakeoci::state().fetchSizes.back(), 0u);
    EXPECT_EQ(s->fetch(rows, 5), 0);
    // Still prepared: it runs again.
    s->execute(none);
    EXPECT_EQ(s->fetch(rows, 5), 5);
}

TEST_F(OciDriverTest, AFailedFetchEndsTheCursor)
{
    Result& r = script("select n from numbers", STMT_SELECT);
    r.columns = {{"N", SQLT_NUM, 22, 10, 0}};
    for (int i = 0; i < 1000; ++i)
        r.rows.push_back({bytes(kOne)});
    r.fetchError = fakeoci::Error{1013, "ORA-01013: user requested cancel of current operation"};
    r.fetchErrorAtCall = 2;
    auto session = logon();
    auto s = session->createStatement();
    s->prepare(QStringLiteral("select n from numbers"));
    std::vector<BindVariable> none;
    s->execute(none);
    std::vector<std::vector<QVariant>> rows;
    try {
        while (s->fetch(rows, 100) > 0) {
        }
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.errorCode(), 1013);
        EXPECT_EQ(e.message(), QStringLiteral("ORA-01013: user requested cancel of current operation"));
    }
    EXPECT_FALSE(rows.empty());
    EXPECT_EQ(s->fetch(rows, 100), 0); // no fetch on a failed cursor
    s->close();
    EXPECT_TRUE(session->isAlive());
}

TEST_F(OciDriverTest, LobsLeftOnTheServerAreReadThroughTheStatement)
{
    Result& r = script("select id, doc, pic, img from docs", STMT_SELECT);
    r.columns = {
        {"ID", SQLT_NUM, 22}, {"DOC", SQLT_CLOB, 4000}, {"PIC", SQLT_BLOB, 4000}, {"IMG", SQLT_BFILEE, 530}};
    std::string big;
    for (int i = 0; i < 300000; ++i)
        big += "あ"; // more than one read call
    for (int i = 0; i < 300; ++i)
        r.rows.push_back({bytes(kOne), text(i == 299 ? big.c_str() : "短い"),
                          bytes("pic" + std::to_string(i)), bytes("bfile")});
    auto session = logon();
    auto s = session->createStatement();
    s->setFetchLobs(false);
    s->prepare(QStringLiteral("select id, doc, pic, img from docs"));
    std::vector<BindVariable> none;
    s->execute(none);
    const auto rows = fetchAll(*s, 7);
    ASSERT_EQ(rows.size(), 300u);
    // Locators outlive the batch they came in.
    const auto first = rows[0][2].value<LobLocator>();
    EXPECT_EQ(first.type, OraType::Blob);
    EXPECT_EQ(s->readLob(first).toByteArray(), QByteArray("pic0"));
    EXPECT_EQ(s->readLob(rows[299][1].value<LobLocator>()).toString(), QString::fromUtf8(big.c_str()));
    EXPECT_EQ(s->readLob(rows[5][3].value<LobLocator>()).toByteArray(), QByteArray("bfile"));
    s->close();
    EXPECT_THROW(s->readLob(first), EDatabaseError);
}

TEST_F(OciDriverTest, UnmappableColumnFailsWithTheLayersMessage)
{
    Result& r = script("select x from xmltab", STMT_SELECT);
    r.columns = {{"ID", SQLT_NUM, 22}, {"X", SQLT_NTY, 2000, 0, 0, 1, false, 0, true, 0, 0, "XMLTYPE"}};
    r.rows = {{bytes(kOne), null()}};
    auto session = logon();
    auto s = session->createStatement();
    s->prepare(QStringLiteral("select x from xmltab"));
    std::vector<BindVariable> none;
    try {
        s->execute(none);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("扱うことのできないデータ型が含まれています"));
        EXPECT_EQ(e.kind(), EDatabaseError::Kind::UnknownDataType);
    }
    ASSERT_FALSE(fakeoci::state().fetchSizes.empty());
    EXPECT_EQ(fakeoci::state().fetchSizes.back(), 0u); // the cursor was cancelled
}

TEST_F(OciDriverTest, ArrayInsertBindsEveryRowByName)
{
    script("insert into t (a, b, c, d, e) values (:a, :b, :c, :d, :e)", STMT_INSERT);
    auto session = logon();
    auto s = session->createStatement();
    s->prepare(QStringLiteral("insert into t (a, b, c, d, e) values (:a, :b, :c, :d, :e)"));
    EXPECT_EQ(s->kind(), StatementKind::Insert);
    std::vector<BindVariable> binds(5);
    binds[0] = {QStringLiteral("a"),
                BindDirection::In,
                OraType::Varchar2,
                0,
                {QStringLiteral("漢字"), QString(), QStringLiteral("")}};
    binds[1] = {QStringLiteral("b"),
                BindDirection::In,
                OraType::Number,
                0,
                {qlonglong(1), 123.45, QStringLiteral("-1")}};
    binds[2] = {QStringLiteral("c"),
                BindDirection::In,
                OraType::Date,
                0,
                {QDateTime(QDate(2026, 12, 14), QTime(10, 30, 5), Qt::UTC), QVariant(), QVariant()}};
    binds[3] = {QStringLiteral("d"),
                BindDirection::In,
                OraType::Raw,
                0,
                {QByteArray("\x01\x02", 2), QByteArray(), QByteArray("z")}};
    binds[4] = {QStringLiteral("e"),
                BindDirection::In,
                OraType::NVarchar2,
                0,
                {QStringLiteral("x"), QStringLiteral("yy"), QStringLiteral("zzz")}};
    s->execute(binds, 3);
    EXPECT_EQ(s->rowsAffected(), 3);
    EXPECT_EQ(s->rowCounts(), std::vector<qint64>({1, 1, 1}));
    ASSERT_EQ(fakeoci::state().executedSql.size(), 1u); // one round trip for the rows

    const auto& a = bound("a");
    EXPECT_EQ(a.dty, SQLT_CHR);
    ASSERT_EQ(a.rows.size(), 3u);
    EXPECT_EQ(a.rows[0], std::optional<std::string>("漢字"));
    EXPECT_FALSE(a.rows[1].has_value());
    EXPECT_FALSE(a.rows[2].has_value()); // '' is NULL in Oracle
    const auto& b = bound("b");
    EXPECT_EQ(b.dty, SQLT_VNU);
    EXPECT_EQ(b.rows[0], std::optional<std::string>(kOne));
    EXPECT_EQ(b.rows[1], std::optional<std::string>(k12345));
    EXPECT_EQ(b.rows[2], std::optional<std::string>(kMinusOne));
    const auto& c = bound("c");
    EXPECT_EQ(c.dty, SQLT_DAT);
    EXPECT_EQ(c.rows[0], std::optional<std::string>(std::string("\x78\x7E\x0C\x0E\x0B\x1F\x06", 7)));
    EXPECT_FALSE(c.rows[1].has_value());
    const auto& d = bound("d");
    EXPECT_EQ(d.dty, SQLT_BIN);
    EXPECT_EQ(d.rows[0], std::optional<std::string>(std::string("\x01\x02", 2)));
    EXPECT_FALSE(d.rows[1].has_value());
    EXPECT_EQ(d.rows[2], std::optional<std::string>("z"));
    EXPECT_EQ(bound("e").rows[2], std::optional<std::string>("zzz"));
    EXPECT_EQ(bound("e").form, SQLCS_NCHAR);
    EXPECT_TRUE(session->inTransaction());
    session->commit();
    EXPECT_FALSE(session->inTransaction());
    EXPECT_EQ(fakeoci::state().commits, 1);
}

TEST_F(OciDriverTest, ArrayExecutionReportsTheFailingRow)
{
    Result& ins = script("insert into t values (:a)", STMT_INSERT);
    ins.error = fakeoci::Error{1, "ORA-00001: unique constraint (SCOTT.PK_T) violated"};
    ins.errorAtRow = 2;
    Result& upd = script("update t set a = :a", STMT_UPDATE);
    upd.error =
        fakeoci::Error{1438, "ORA-01438: value larger than specified precision allowed for this column"};
    upd.errorAtRow = 1;
    upd.rowsPerExecution = 5;
    auto session = logon();
    auto s = session->createStatement();
    std::vector<BindVariable> binds(1);
    binds[0] = {QStringLiteral("a"),
                BindDirection::In,
                OraType::Number,
                0,
                {qlonglong(1), qlonglong(2), qlonglong(3), qlonglong(4)}};

    s->prepare(QStringLiteral("insert into t values (:a)"));
    try {
        s->execute(binds, 4);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.rowIndex(), 2);
        EXPECT_EQ(e.errorCode(), 1);
        EXPECT_EQ(e.message(), QStringLiteral("ORA-00001: unique constraint (SCOTT.PK_T) violated"));
    }
    EXPECT_EQ(s->rowsAffected(), 2);
    EXPECT_EQ(s->rowCounts(), std::vector<qint64>({1, 1}));

    s->prepare(QStringLiteral("update t set a = :a"));
    try {
        s->execute(binds, 4);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.rowIndex(), 1);
        EXPECT_EQ(e.errorCode(), 1438);
    }
    EXPECT_EQ(s->rowsAffected(), 5);
    EXPECT_EQ(s->rowCounts(), std::vector<qint64>({5})); // the rows done before the failing one
    // Rows after the failing one were not run.
    EXPECT_EQ(bound("a").rows.size(), 2u);
}

TEST_F(OciDriverTest, OutBindsOfABlockComeBack)
{
    Result& r = script("begin :n := 42; :s := 'テキスト'; :nothing := null; :d := sysdate; end;", STMT_BEGIN);
    r.outValues["N"] = bytes(std::string("\xC1\x2B", 2)); // 42
    r.outValues["S"] = text("テキスト");
    r.outValues["NOTHING"] = null();
    r.outValues["D"] = bytes(std::string("\x78\x7E\x0C\x0E\x01\x01\x01", 7));
    auto session = logon();
    auto s = session->createStatement();
    s->prepare(QString::fromStdString(r.sql));
    EXPECT_EQ(s->kind(), StatementKind::Execute);
    std::vector<BindVariable> binds(4);
    binds[0] = {QStringLiteral("n"), BindDirection::Out, OraType::Number, 0, {}};
    binds[1] = {QStringLiteral("s"), BindDirection::InOut, OraType::Varchar2, 100, {QStringLiteral("in")}};
    binds[2] = {QStringLiteral("nothing"), BindDirection::Out, OraType::Varchar2, 32767, {}};
    binds[3] = {QStringLiteral("d"), BindDirection::Out, OraType::Date, 0, {}};
    s->execute(binds);
    EXPECT_EQ(binds[0].values.at(0), QVariant(qlonglong(42)));
    EXPECT_EQ(binds[1].values.at(0), QVariant(QStringLiteral("テキスト")));
    EXPECT_FALSE(binds[2].values.at(0).isValid());
    EXPECT_EQ(binds[3].values.at(0).toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(bound("s").rows[0], std::optional<std::string>("in"));
    EXPECT_GE(bound("s").elementSize, 100);
}

TEST_F(OciDriverTest, LobAndTimestampBindsUseDescriptors)
{
    script("insert into docs values (:doc, :pic, :at)", STMT_INSERT);
    auto session = logon();
    auto s = session->createStatement();
    s->prepare(QStringLiteral("insert into docs values (:doc, :pic, :at)"));
    std::vector<BindVariable> binds(3);
    binds[0] = {
        QStringLiteral("doc"), BindDirection::In, OraType::Clob, 0, {QStringLiteral("長い文書"), QVariant()}};
    binds[1] = {QStringLiteral("pic"),
                BindDirection::In,
                OraType::Blob,
                0,
                {QByteArray(100000, 'x'), QByteArray("y")}};
    binds[2] = {QStringLiteral("at"),
                BindDirection::In,
                OraType::TimestampTz,
                0,
                {QDateTime(QDate(2026, 12, 14), QTime(10, 30, 5, 250), Qt::OffsetFromUTC, 9 * 3600),
                 QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, -(5 * 3600 + 30 * 60))}};
    s->execute(binds, 2);
    const auto& doc = bound("doc");
    EXPECT_EQ(doc.dty, SQLT_CLOB);
    EXPECT_EQ(doc.rows[0], std::optional<std::string>("長い文書"));
    EXPECT_FALSE(doc.rows[1].has_value());
    EXPECT_EQ(bound("pic").rows[0]->size(), 100000u);
    const auto& at = bound("at");
    EXPECT_EQ(at.dty, SQLT_TIMESTAMP_TZ);
    EXPECT_EQ(at.rows[0], std::optional<std::string>("2026-12-14 10:30:05.250000000 +09:00"));
    EXPECT_EQ(at.rows[1], std::optional<std::string>("2026-01-02 03:04:05.000000000 -05:30"));
}

TEST_F(OciDriverTest, FullwidthBindNamesAreOneParameter)
{
    // Sent under an ASCII name; the caller's name still binds it, and error positions point
    // into the caller's text.
    Result& r = script("select * from t where a = :QZB1 and b = :QZB1 and c = :x", STMT_SELECT);
    r.columns = {{"A", SQLT_CHR, 10, 0, 0, 1, false, 10}};
    r.rows = {{text("ok")}};
    Result& bad = script("update t set a = :QZB1 wher", STMT_UPDATE);
    bad.error = fakeoci::Error{933, "ORA-00933: SQL command not properly ended"};
    bad.errorOffset = 23;
    auto session = logon();
    auto s = session->createStatement();
    s->prepare(QStringLiteral("select * from t where a = :値１ and b = :値１ and c = :x"));
    std::vector<BindVariable> binds(2);
    binds[0] = {QStringLiteral("値１"), BindDirection::In, OraType::Varchar2, 0, {QStringLiteral("v")}};
    binds[1] = {QStringLiteral("x"), BindDirection::In, OraType::Varchar2, 0, {QStringLiteral("w")}};
    s->execute(binds);
    EXPECT_EQ(bound("QZB1").rows[0], std::optional<std::string>("v"));
    EXPECT_EQ(fetchAll(*s).size(), 1u);

    s->prepare(QStringLiteral("update t set a = :値１ wher"));
    std::vector<BindVariable> one(1);
    one[0] = {QStringLiteral("値１"), BindDirection::In, OraType::Varchar2, 0, {QStringLiteral("v")}};
    try {
        s->execute(one);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.errorCode(), 933);
        // "wher" starts at character 22 (1-based) of the caller's text.
        EXPECT_EQ(e.errorOffset(), 22);
        EXPECT_EQ(QStringLiteral("update t set a = :値１ wher").mid(e.errorOffset() - 1, 4),
                  QStringLiteral("wher"));
    }
}

TEST_F(OciDriverTest, DdlTextIsSentAsWritten)
{
    const char* trigger = "create or replace trigger t1 before insert on t referencing new as 新１ "
                          "for each row begin :新１.a := 1; end;";
    script(trigger, STMT_CREATE);
    auto session = logon();
    auto s = session->createStatement();
    s->prepare(QString::fromUtf8(trigger));
    std::vector<BindVariable> none;
    s->execute(none);
    ASSERT_EQ(fakeoci::state().executedSql.size(), 1u);
    EXPECT_EQ(fakeoci::state().executedSql[0], trigger);
}

TEST_F(OciDriverTest, ServerErrorsAndLostConnections)
{
    Result& missing = script("select * from nosuch", STMT_SELECT);
    missing.error = fakeoci::Error{942, "ORA-00942: table or view does not exist"};
    missing.errorOffset = 14;
    script("delete t", STMT_DELETE);
    auto session = logon();
    auto s = session->createStatement();
    s->prepare(QStringLiteral("select * from nosuch"));
    std::vector<BindVariable> none;
    try {
        s->execute(none);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("ORA-00942: table or view does not exist"));
        EXPECT_EQ(e.errorCode(), 942);
        EXPECT_EQ(e.errorOffset(), 15);
        EXPECT_TRUE(e.isNative());
        EXPECT_FALSE(e.connectionLost());
    }
    EXPECT_TRUE(session->isAlive());

    fakeoci::state().connectionLost = true;
    s->prepare(QStringLiteral("delete t"));
    try {
        s->execute(none);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.errorCode(), 3113);
        EXPECT_TRUE(e.connectionLost());
    }
    EXPECT_FALSE(session->isAlive());
}

TEST_F(OciDriverTest, PingNoticesALostSession)
{
    auto session = logon();
    EXPECT_TRUE(session->isAlive());
    fakeoci::state().connectionLost = true;
    EXPECT_FALSE(session->isAlive());
}

TEST_F(OciDriverTest, BreakTransactionsAndDisconnect)
{
    script("lock table t in exclusive mode", STMT_UNKNOWN);
    script("create table u (a number)", STMT_CREATE);
    auto session = logon();
    session->breakExecution();
    EXPECT_EQ(fakeoci::state().breaks, 1);

    auto s = session->createStatement();
    std::vector<BindVariable> none;
    EXPECT_FALSE(session->inTransaction());
    s->prepare(QStringLiteral("lock table t in exclusive mode"));
    EXPECT_EQ(s->kind(), StatementKind::Other);
    s->execute(none);
    EXPECT_TRUE(session->inTransaction());
    s->prepare(QStringLiteral("create table u (a number)"));
    s->execute(none);
    EXPECT_FALSE(session->inTransaction()); // DDL commits

    session->disconnect();
    EXPECT_FALSE(session->isAlive());
    EXPECT_THROW(session->createStatement(), EDatabaseError);
    EXPECT_THROW(s->execute(none), EDatabaseError);
    session->breakExecution(); // harmless once logged off
    EXPECT_EQ(fakeoci::state().breaks, 1);
}

TEST_F(OciDriverTest, BadBindValuesFailBeforeAnythingRuns)
{
    script("insert into t values (:a)", STMT_INSERT);
    auto session = logon();
    auto s = session->createStatement();
    s->prepare(QStringLiteral("insert into t values (:a)"));
    std::vector<BindVariable> binds(1);
    binds[0] = {QStringLiteral("a"), BindDirection::In, OraType::Number, 0, {QStringLiteral("12abc")}};
    try {
        s->execute(binds);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.errorCode(), 1722);
        EXPECT_EQ(e.message(), QStringLiteral("ORA-01722: invalid number"));
    }
    binds[0] = {QStringLiteral("a"), BindDirection::In, OraType::Unmappable, 0, {QStringLiteral("x")}};
    try {
        s->execute(binds);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.kind(), EDatabaseError::Kind::UnknownDataType);
    }
    binds[0] = {QStringLiteral("a"), BindDirection::In, OraType::Varchar2, 0, {}};
    EXPECT_THROW(s->execute(binds, 2), EDatabaseError); // fewer values than rows
    EXPECT_TRUE(fakeoci::state().executedSql.empty());
}

// Through the data-access layer, as the windows use it.

TEST_F(OciDriverTest, LayerLogonWithoutAClientShowsTheClientLibraryMessage)
{
    QTemporaryDir noClient;
    TqzConnection connection;
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("scott"));
    connection.setParam(QStringLiteral("Password"), QStringLiteral("tiger"));
    connection.setParam(QStringLiteral("Database"), QStringLiteral("orcl"));
    connection.setVendorLib(noClient.filePath(QStringLiteral("libclntsh.so")));
    try {
        connection.open();
        FAIL() << "logged on without a client";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), ClientLibraryMessage());
        EXPECT_EQ(e.kind(), EDatabaseError::Kind::ClientLibrary);
    }
    EXPECT_FALSE(connection.connected());
}

TEST_F(OciDriverTest, LayerQueryBindsAFullwidthParameterAndSizesColumns)
{
    Result& r = script("select name, note from emp where dept = :QZB1", STMT_SELECT);
    r.columns = {{"NAME", SQLT_CHR, 40, 0, 0, SQLCS_IMPLICIT, true, 10},
                 {"NOTE", SQLT_CHR, 20, 0, 0, SQLCS_NCHAR, true, 10}};
    r.rows = {{text("山田"), text("メモ")}, {text("佐藤"), null()}};
    TqzConnection connection;
    toStandIn(connection);
    connection.open();
    {
        TqzQuery query;
        query.setConnection(&connection);
        query.setSQL(QStringLiteral("select name, note from emp where dept = :部署１"));
        ASSERT_EQ(query.params().count(), 1);
        query.paramByName(QStringLiteral("部署１")).setAsString(QStringLiteral("営業"));

        {
            struct UserQuery
            {
                UserQuery() { UserQueryOpening = true; }
                ~UserQuery() { UserQueryOpening = false; }
            } opening;
            query.open();
        }
        EXPECT_EQ(bound("QZB1").rows.at(0), std::optional<std::string>("営業"));
        EXPECT_EQ(query.fieldByName(QStringLiteral("NAME")).size(), 10);
        EXPECT_EQ(query.fieldByName(QStringLiteral("NOTE")).size(), 10);
        EXPECT_EQ(query.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("山田"));
        query.fetchAll();
        EXPECT_EQ(query.recordCount(), 2);

        query.close();
        query.open();
        EXPECT_EQ(query.fieldByName(QStringLiteral("NAME")).size(), 40);
        EXPECT_EQ(query.fieldByName(QStringLiteral("NOTE")).size(), 20);
    }
    connection.close();
}

// Each bind type, single and as an array with a NULL between two values: the stand-in reads
// the rows as a server does (indicator, actual length, element size) and records any use
// the reference does not allow.
TEST_F(OciDriverTest, EveryBindTypeCarriesItsSizesLengthsAndIndicators)
{
    const double pi = 3.25;
    const std::string piBytes(reinterpret_cast<const char*>(&pi), 8);
    const QDateTime noon(QDate(2026, 12, 14), QTime(10, 30, 5, 250), Qt::UTC);
    const QDateTime tokyo(QDate(2026, 12, 14), QTime(10, 30, 5, 250), Qt::OffsetFromUTC, 9 * 3600);
    struct Case
    {
        const char* label;
        OraType type;
        QVariant first, second;
        ub2 dty;
        int elementSize; // 0: the longest value's byte count
        std::string firstBytes, secondBytes;
        ub1 form = SQLCS_IMPLICIT;
    } cases[] = {
        {"VARCHAR2", OraType::Varchar2, QStringLiteral("漢字"), QStringLiteral("a"), SQLT_CHR, 0, "漢字",
         "a"},
        {"NVARCHAR2", OraType::NVarchar2, QStringLiteral("ｶﾅ"), QStringLiteral("b"), SQLT_CHR, 0, "ｶﾅ", "b",
         SQLCS_NCHAR},
        {"CHAR", OraType::Char, QStringLiteral("ab "), QStringLiteral("c"), SQLT_CHR, 0, "ab ", "c"},
        {"NCHAR", OraType::NChar, QStringLiteral("全"), QStringLiteral("d"), SQLT_CHR, 0, "全", "d",
         SQLCS_NCHAR},
        {"LONG", OraType::Long, QStringLiteral("long text"), QStringLiteral("e"), SQLT_CHR, 0, "long text",
         "e"},
        {"ROWID", OraType::RowId, QStringLiteral("AAAR3sAAEAAAACXAAA"), QStringLiteral("AAAR3sAAEAAAACXAAB"),
         SQLT_CHR, 0, "AAAR3sAAEAAAACXAAA", "AAAR3sAAEAAAACXAAB"},
        {"INTERVAL YEAR TO MONTH", OraType::IntervalYM, QStringLiteral("+02-06"), QStringLiteral("-01-00"),
         SQLT_CHR, 0, "+02-06", "-01-00"},
        {"INTERVAL DAY TO SECOND", OraType::IntervalDS, QStringLiteral("+01 02:03:04.000000"),
         QStringLiteral("+00 00:00:01.5"), SQLT_CHR, 0, "+01 02:03:04.000000", "+00 00:00:01.5"},
        {"NUMBER", OraType::Number, qlonglong(1), 123.45, SQLT_VNU, 22, kOne, k12345},
        {"FLOAT", OraType::Float, QStringLiteral("-1"), qlonglong(1), SQLT_VNU, 22, kMinusOne, kOne},
        {"BINARY_FLOAT", OraType::BinaryFloat, 3.25, 3.25, SQLT_BDOUBLE, 8, piBytes, piBytes},
        {"BINARY_DOUBLE", OraType::BinaryDouble, 3.25, 3.25, SQLT_BDOUBLE, 8, piBytes, piBytes},
        {"DATE", OraType::Date, noon, noon, SQLT_DAT, 7, std::string("\x78\x7E\x0C\x0E\x0B\x1F\x06", 7),
         std::string("\x78\x7E\x0C\x0E\x0B\x1F\x06", 7)},
        {"TIMESTAMP", OraType::Timestamp, noon, noon, SQLT_TIMESTAMP, int(sizeof(void*)),
         "2026-12-14 10:30:05.250000000 +00:00", "2026-12-14 10:30:05.250000000 +00:00"},
        {"TIMESTAMP WITH TIME ZONE", OraType::TimestampTz, tokyo, noon, SQLT_TIMESTAMP_TZ, int(sizeof(void*)),
         "2026-12-14 10:30:05.250000000 +09:00", "2026-12-14 10:30:05.250000000 +00:00"},
        {"TIMESTAMP WITH LOCAL TIME ZONE", OraType::TimestampLtz, tokyo, tokyo, SQLT_TIMESTAMP_TZ,
         int(sizeof(void*)), "2026-12-14 10:30:05.250000000 +09:00", "2026-12-14 10:30:05.250000000 +09:00"},
        {"RAW", OraType::Raw, QByteArray("\x00\x01", 2), QByteArray("\xFF", 1), SQLT_BIN, 0,
         std::string("\x00\x01", 2), "\xFF"},
        {"LONG RAW", OraType::LongRaw, QByteArray("\x10\x00\x20", 3), QByteArray("z"), SQLT_BIN, 0,
         std::string("\x10\x00\x20", 3), "z"},
        {"CLOB", OraType::Clob, QStringLiteral("文書"), QStringLiteral("x"), SQLT_CLOB, int(sizeof(void*)),
         "文書", "x"},
        {"NCLOB", OraType::NClob, QStringLiteral("ＮＣＬＯＢ"), QStringLiteral("y"), SQLT_CLOB,
         int(sizeof(void*)), "ＮＣＬＯＢ", "y"},
        {"BLOB", OraType::Blob, QByteArray("\x01\x00\x02", 3), QByteArray("w"), SQLT_BLOB, int(sizeof(void*)),
         std::string("\x01\x00\x02", 3), "w"},
    };
    script("insert into t (v) values (:v)", STMT_INSERT);
    auto session = logon();
    auto s = session->createStatement();
    s->prepare(QStringLiteral("insert into t (v) values (:v)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto sizeOf = [&](std::initializer_list<const std::string*> values) {
            if (c.elementSize)
                return c.elementSize;
            size_t longest = 0;
            for (const std::string* v : values)
                longest = std::max(longest, v->size());
            return int(longest);
        };

        std::vector<BindVariable> single{{QStringLiteral("v"), BindDirection::In, c.type, 0, {c.first}}};
        s->execute(single);
        const auto& one = bound("v");
        EXPECT_EQ(one.dty, c.dty);
        EXPECT_EQ(one.form, c.form);
        EXPECT_EQ(one.elementSize, sizeOf({&c.firstBytes}));
        ASSERT_EQ(one.rows.size(), 1u);
        EXPECT_EQ(one.rows[0], std::optional<std::string>(c.firstBytes));

        std::vector<BindVariable> array{
            {QStringLiteral("v"), BindDirection::In, c.type, 0, {c.first, QVariant(), c.second}}};
        s->execute(array, 3);
        const auto& rows = bound("v");
        EXPECT_EQ(rows.dty, c.dty);
        EXPECT_EQ(rows.elementSize, sizeOf({&c.firstBytes, &c.secondBytes}));
        ASSERT_EQ(rows.rows.size(), 3u);
        EXPECT_EQ(rows.rows[0], std::optional<std::string>(c.firstBytes));
        EXPECT_FALSE(rows.rows[1].has_value());
        EXPECT_EQ(rows.rows[2], std::optional<std::string>(c.secondBytes));

        std::vector<BindVariable> nothing{{QStringLiteral("v"), BindDirection::In, c.type, 0, {QVariant()}}};
        s->execute(nothing);
        EXPECT_FALSE(bound("v").rows.at(0).has_value());

        std::string all;
        for (const std::string& v : fakeoci::state().violations)
            all += v + "\n";
        EXPECT_TRUE(all.empty()) << all;
        fakeoci::state().violations.clear();
    }
}

TEST_F(OciDriverTest, AValueBeyondWhatALengthCanSayIsBoundWholeOnItsOwn)
{
    script("insert into t (v) values (:v)", STMT_INSERT);
    auto session = logon();
    auto s = session->createStatement();
    s->prepare(QStringLiteral("insert into t (v) values (:v)"));
    const QString text(100000, QLatin1Char('x'));
    std::vector<BindVariable> binds{{QStringLiteral("v"), BindDirection::In, OraType::Long, 0, {text}}};
    s->execute(binds);
    EXPECT_EQ(bound("v").dty, SQLT_LNG);
    EXPECT_EQ(bound("v").rows.at(0), std::optional<std::string>(text.toStdString()));

    const QByteArray raw(70000, '\x7F');
    binds = {{QStringLiteral("v"), BindDirection::In, OraType::LongRaw, 0, {raw}}};
    s->execute(binds);
    EXPECT_EQ(bound("v").dty, SQLT_LBI);
    EXPECT_EQ(bound("v").rows.at(0)->size(), 70000u);

    // In an array every length must fit a ub2.
    binds = {{QStringLiteral("v"), BindDirection::In, OraType::Long, 0, {text, QStringLiteral("short")}}};
    EXPECT_THROW(s->execute(binds, 2), EDatabaseError);
}

TEST_F(OciDriverTest, LongAndLongRawComeWholeWhateverTheirSize)
{
    std::string longText;
    while (longText.size() < 200 * 1024)
        longText += "長い本文 line of a LONG column; "; // multibyte characters across piece edges
    std::string longRaw(300 * 1024, '\0');
    for (size_t i = 0; i < longRaw.size(); ++i)
        longRaw[i] = char(i * 7);
    Result& r = script("select id, body, image from pages", STMT_SELECT);
    r.columns = {{"ID", SQLT_NUM, 22, 10, 0}, {"BODY", SQLT_LNG, 0}, {"IMAGE", SQLT_LBI, 0}};
    for (int i = 0; i < 12; ++i) {
        const bool big = i % 5 == 1;
        r.rows.push_back({bytes(kOne), i == 3 ? null() : text(big ? longText.c_str() : "短い"),
                          i == 4 ? null() : bytes(big ? longRaw : std::string("\x01\x02", 2))});
    }
    auto session = logon();
    auto s = session->createStatement();
    s->prepare(QStringLiteral("select id, body, image from pages"));
    std::vector<BindVariable> none;
    s->execute(none);
    EXPECT_EQ(s->columns()[1].type, OraType::Long);
    EXPECT_EQ(s->columns()[2].type, OraType::LongRaw);
    const auto rows = fetchAll(*s, 5);
    ASSERT_EQ(rows.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const bool big = i % 5 == 1;
        if (i == 3)
            EXPECT_FALSE(rows[size_t(i)][1].isValid());
        else
            EXPECT_EQ(rows[size_t(i)][1].toString(), QString::fromStdString(big ? longText : "短い"));
        if (i == 4)
            EXPECT_FALSE(rows[size_t(i)][2].isValid());
        else
            EXPECT_EQ(rows[size_t(i)][2].toByteArray().toStdString(),
                      big ? longRaw : std::string("\x01\x02", 2));
    }
}

TEST_F(OciDriverTest, SuccessWithInfoIsAWarningAndTheStatementSucceeds)
{
    Result& create = script("create or replace procedure p is begin x; end;", STMT_CREATE);
    create.info = fakeoci::Error{24344, "ORA-24344: success with compilation error"};
    Result& view = script("select n from v_broken", STMT_SELECT);
    view.columns = {{"N", SQLT_NUM, 22}};
    view.rows = {{bytes(kOne)}};
    view.info = fakeoci::Error{24347, "ORA-24347: Warning of a NULL column in an aggregate function"};
    script("delete t", STMT_DELETE);
    auto session = logon();
    auto s = session->createStatement();
    std::vector<BindVariable> none;

    s->prepare(QStringLiteral("create or replace procedure p is begin x; end;"));
    EXPECT_NO_THROW(s->execute(none));
    EXPECT_EQ(s->warning().code, 24344);
    EXPECT_EQ(s->warning().message, QStringLiteral("ORA-24344: success with compilation error"));

    s->prepare(QStringLiteral("select n from v_broken"));
    s->execute(none);
    EXPECT_EQ(s->warning().code, 24347);
    EXPECT_EQ(fetchAll(*s).size(), 1u);

    s->prepare(QStringLiteral("delete t"));
    s->execute(none);
    EXPECT_TRUE(s->warning().isEmpty()); // each execute starts without
}

TEST_F(OciDriverTest, TheLayerHandsOnTheLogonAndStatementWarnings)
{
    fakeoci::state().logonInfo = fakeoci::Error{28002, "ORA-28002: the password will expire within 7 days"};
    Result& create = script("create or replace view v as select x from nowhere", STMT_CREATE);
    create.info = fakeoci::Error{24344, "ORA-24344: success with compilation error"};
    script("commit", STMT_UNKNOWN);
    TqzConnection connection;
    toStandIn(connection);
    connection.open();
    EXPECT_TRUE(connection.connected());
    EXPECT_EQ(connection.logonWarning().code, 28002);
    EXPECT_EQ(connection.logonWarning().message,
              QStringLiteral("ORA-28002: the password will expire within 7 days"));
    {
        TqzQuery query;
        query.setConnection(&connection);
        query.setSQL(QStringLiteral("create or replace view v as select x from nowhere"));
        EXPECT_NO_THROW(query.execSQL());
        EXPECT_EQ(query.warning().message, QStringLiteral("ORA-24344: success with compilation error"));
        query.setSQL(QStringLiteral("commit"));
        query.execSQL();
        EXPECT_TRUE(query.warning().isEmpty());
    }
    connection.close();

    fakeoci::state().logonInfo.reset();
    connection.open();
    EXPECT_TRUE(connection.logonWarning().isEmpty());
    connection.close();
}

TEST_F(OciDriverTest, ClientVersionsFrom23aiOnAreReadWhole)
{
    fakeoci::state().clientVersion[0] = 23;
    fakeoci::state().clientVersion[1] = 4;
    fakeoci::state().clientVersion[2] = 0;
    fakeoci::state().clientVersion[3] = 24;
    fakeoci::state().clientVersion[4] = 5;
    ClientLibraryVersion version;
    ASSERT_TRUE(readClientLibraryVersion(QStringLiteral(FAKEOCI_PATH), &version));
    EXPECT_TRUE(version.known);
    EXPECT_EQ(version.text(), QStringLiteral("23.4.0.24.5"));
    auto session = logon();
    EXPECT_EQ(driver->clientVersion(), 230400245);

    QString why;
    EXPECT_FALSE(readClientLibraryVersion(QStringLiteral("/nonexistent/libclntsh.so"), &version, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(version.known);
}

TEST_F(OciDriverTest, ReadingTheClientVersionLeavesTheLibraryLoaded)
{
    // A copy no one else has loaded: after the version is read it is still in the process.
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("libclntsh.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKEOCI_PATH), copy));
    const QByteArray path = QFile::encodeName(copy);
    ASSERT_EQ(dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    ClientLibraryVersion version;
    ASSERT_TRUE(readClientLibraryVersion(copy, &version));
    EXPECT_EQ(version.text(), QStringLiteral("19.3.0.0.0"));
    void* still = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(still, nullptr);
    if (still)
        dlclose(still);
}

// The stand-in itself: each misuse the reference forbids is recorded, so the driver's tests
// can rely on a clean record.
TEST_F(OciDriverTest, TheStandInRecordsWhatTheReferenceForbids)
{
    QString why;
    const Api* oci = loadApi(QStringLiteral(FAKEOCI_PATH), &why);
    ASSERT_NE(oci, nullptr) << why.toStdString();
    script("insert into t values (:v)", STMT_INSERT);
    Result& selected = script("select v from t", STMT_SELECT);
    selected.columns = {{"V", SQLT_CHR, 40, 0, 0, SQLCS_IMPLICIT, true, 10}, {"L", SQLT_LNG, 0}};
    selected.rows = {{text("x"), text("long")}};
    Result& warned = script("create view w as select 1 x from dual", STMT_CREATE);
    warned.info = fakeoci::Error{24344, "ORA-24344: success with compilation error"};

    struct Raw
    {
        OCIEnv* env = nullptr;
        OCIError* err = nullptr;
        OCISvcCtx* svc = nullptr;
        OCIStmt* stmt = nullptr;
    };
    auto open = [&](const char* sql) {
        Raw r;
        OCIServer* server = nullptr;
        OCISession* session = nullptr;
        oci->OCIEnvNlsCreate(&r.env, THREADED, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                             CHARSET_AL32UTF8, CHARSET_AL32UTF8);
        oci->OCIHandleAlloc(r.env, reinterpret_cast<void**>(&r.err), HTYPE_ERROR, 0, nullptr);
        oci->OCIHandleAlloc(r.env, reinterpret_cast<void**>(&server), HTYPE_SERVER, 0, nullptr);
        oci->OCIHandleAlloc(r.env, reinterpret_cast<void**>(&r.svc), HTYPE_SVCCTX, 0, nullptr);
        oci->OCIHandleAlloc(r.env, reinterpret_cast<void**>(&session), HTYPE_SESSION, 0, nullptr);
        oci->OCIServerAttach(server, r.err, reinterpret_cast<const OraText*>("orcl"), 4, DEFAULT);
        oci->OCIAttrSet(r.svc, HTYPE_SVCCTX, server, 0, ATTR_SERVER, r.err);
        oci->OCIAttrSet(session, HTYPE_SESSION, const_cast<char*>("SCOTT"), 5, ATTR_USERNAME, r.err);
        oci->OCIAttrSet(session, HTYPE_SESSION, const_cast<char*>("tiger"), 5, ATTR_PASSWORD, r.err);
        oci->OCISessionBegin(r.svc, r.err, session, CRED_RDBMS, DEFAULT);
        oci->OCIAttrSet(r.svc, HTYPE_SVCCTX, session, 0, ATTR_SESSION, r.err);
        oci->OCIStmtPrepare2(r.svc, &r.stmt, r.err, reinterpret_cast<const OraText*>(sql),
                             ub4(std::strlen(sql)), nullptr, 0, NTV_SYNTAX, DEFAULT);
        return r;
    };
    // Binds the number 1 with the given element size, indicator (none: no indicators) and
    // actual length, and runs the insert.
    ub1 one[22] = {2, 0xC1, 0x02};
    auto bindNumber = [&](sb4 size, std::optional<sb2> indicator, ub2 length) {
        return [&, size, indicator, length] {
            Raw r = open("insert into t values (:v)");
            sb2 flag = indicator.value_or(0);
            ub2 actual = length;
            OCIBind* bind = nullptr;
            oci->OCIBindByName(r.stmt, &bind, r.err, reinterpret_cast<const OraText*>(":v"), 2, one, size,
                               SQLT_VNU, indicator ? &flag : nullptr, &actual, nullptr, 0, nullptr, DEFAULT);
            oci->OCIStmtExecute(r.svc, r.stmt, r.err, 1, 0, nullptr, nullptr, DEFAULT);
        };
    };
    // Runs the query of V and L; defineColumn defines one of its columns on a buffer of the given size.
    auto runQuery = [&] {
        Raw r = open("select v from t");
        oci->OCIStmtExecute(r.svc, r.stmt, r.err, 0, 0, nullptr, nullptr, DEFAULT);
        return r;
    };
    std::vector<char> area(70000);
    sb2 indicator = 0;
    ub2 length = 0, returnCode = 0;
    auto defineColumn = [&](Raw& r, ub4 position, sb4 size, ub2 dty) {
        OCIDefine* define = nullptr;
        oci->OCIDefineByPos(r.stmt, &define, r.err, position, area.data(), size, dty, &indicator, &length,
                            &returnCode, DEFAULT);
    };
    struct Case
    {
        const char* misuse;
        const char* recorded;
        std::function<void()> run;
    } cases[] = {
        {"a NUMBER with actual length 0", "actual length 0", bindNumber(22, 0, 0)},
        {"a NUMBER element of 21 bytes", "element size 21", bindNumber(21, 0, 21)},
        {"an indicator other than 0 and -1", "neither 0 nor -1", bindNumber(22, 5, 22)},
        {"a bind without indicators", "no indicators", bindNumber(22, std::nullopt, 22)},
        {"a statement committing on its own", "mode 32",
         [&] {
             Raw r = open("create view w as select 1 x from dual");
             oci->OCIStmtExecute(r.svc, r.stmt, r.err, 1, 0, nullptr, nullptr, 32);
         }},
        {"a text define too small for ten characters", "below 40",
         [&] {
             Raw r = runQuery();
             defineColumn(r, 1, 10, SQLT_CHR);
         }},
        {"a LONG defined with a fixed buffer", "16-bit lengths",
         [&] {
             Raw r = runQuery();
             defineColumn(r, 2, 70000, SQLT_LVC);
         }},
        {"a dynamic define fetched without its callback", "no OCIDefineDynamic",
         [&] {
             Raw r = runQuery();
             defineColumn(r, 1, 40, SQLT_CHR);
             OCIDefine* define = nullptr;
             oci->OCIDefineByPos(r.stmt, &define, r.err, 2, nullptr, SB4MAXVAL, SQLT_LNG, nullptr, nullptr,
                                 nullptr, DYNAMIC_FETCH);
             oci->OCIStmtFetch2(r.stmt, r.err, 1, FETCH_NEXT, 0, DEFAULT);
         }},
        {"a descriptor freed twice", "after it was freed",
         [&] {
             Raw r = open("select v from t");
             void* lob = nullptr;
             oci->OCIDescriptorAlloc(r.env, &lob, DTYPE_LOB, 0, nullptr);
             oci->OCIDescriptorFree(lob, DTYPE_LOB);
             oci->OCIDescriptorFree(lob, DTYPE_LOB);
         }},
        {"a handle freed as another type", "given as type",
         [&] {
             Raw r = open("select v from t");
             oci->OCIHandleFree(r.err, HTYPE_SERVER);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.misuse);
        c.run();
        const auto& seen = fakeoci::state().violations;
        EXPECT_TRUE(
            std::any_of(seen.begin(), seen.end(),
                        [&](const std::string& v) { return v.find(c.recorded) != std::string::npos; }))
            << "recorded: " << (seen.empty() ? std::string("nothing") : seen.front());
        const auto results = fakeoci::state().results;
        fakeoci::reset(); // forgets the handles of the case
        fakeoci::state().results = results;
    }

    // Success with info is there for the next OCIErrorGet only: any call clears it.
    Raw r = open("create view w as select 1 x from dual");
    EXPECT_EQ(oci->OCIStmtExecute(r.svc, r.stmt, r.err, 1, 0, nullptr, nullptr, DEFAULT), SUCCESS_WITH_INFO);
    sb4 code = 0;
    char message[200] = {};
    EXPECT_EQ(oci->OCIErrorGet(r.err, 1, nullptr, &code, reinterpret_cast<OraText*>(message), sizeof message,
                               HTYPE_ERROR),
              SUCCESS);
    EXPECT_EQ(code, 24344);
    ub4 rows = 0;
    oci->OCIAttrGet(r.stmt, HTYPE_STMT, &rows, nullptr, ATTR_ROW_COUNT, r.err);
    EXPECT_EQ(oci->OCIErrorGet(r.err, 1, nullptr, &code, reinterpret_cast<OraText*>(message), sizeof message,
                               HTYPE_ERROR),
              NO_DATA);
    fakeoci::reset();
}

} // namespace

// The query as a data set over the client library: an edited or deleted record is found
// again by its ROWID, and an inserted one gets its ROWID back from the server.
TEST_F(OciDriverTest, TheDataSetWritesRecordsBackByRowId)
{
    const char* select = "SELECT ID, NAME, ROWID FROM T";
    // T has no primary key: a row is found by its ROWID and the old values of its columns.
    const char* keyColumns =
        "SELECT C.COLUMN_NAME FROM ALL_CONSTRAINTS K, ALL_CONS_COLUMNS C WHERE K.OWNER = USER AND "
        "K.TABLE_NAME = :T AND K.CONSTRAINT_TYPE = 'P' AND C.OWNER = K.OWNER AND C.CONSTRAINT_NAME = "
        "K.CONSTRAINT_NAME ORDER BY C.POSITION";
    const char* update =
        "UPDATE T SET \"NAME\" = :QZ_V1 WHERE ROWID = :QZ_KR AND \"ID\" = :QZ_K0 AND \"NAME\" = :QZ_K1";
    const char* insert =
        "INSERT INTO T (\"ID\", \"NAME\") VALUES (:QZ_V0, :QZ_V1) RETURNING ROWID INTO :QZ_ROWID";
    const char* remove = "DELETE FROM T WHERE ROWID = :QZ_KR AND \"ID\" = :QZ_K0 AND \"NAME\" = :QZ_K1";
    script(keyColumns, STMT_SELECT).columns = {
        {"COLUMN_NAME", SQLT_CHR, 128, 0, 0, SQLCS_IMPLICIT, false, 128}};
    {
        Result& r = script(select, STMT_SELECT);
        r.columns = {{"ID", SQLT_NUM, 22, 6, 0},
                     {"NAME", SQLT_CHR, 10, 0, 0, SQLCS_IMPLICIT, false, 10},
                     {"ROWID", SQLT_RDD, 10}};
        r.rows = {{bytes(kOne), text("a"), text("AAAR3sAAEAAAACXAAA")}};
    }
    script(update, STMT_UPDATE);
    script(insert, STMT_INSERT).outValues["QZ_ROWID"] = text("AAAR3sAAEAAAACXAAB");
    script(remove, STMT_DELETE);
    TqzConnection connection;
    toStandIn(connection);
    connection.open();
    {
        TqzQuery query;
        query.setConnection(&connection);
        query.setSQL(QString::fromLatin1(select));
        query.setUpdateTableName(QStringLiteral("T"));
        query.open();
        EXPECT_TRUE(query.fieldByName(QStringLiteral("ROWID")).readOnly());

        query.edit();
        query.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("b"));
        query.post();
        EXPECT_EQ(bound("QZ_KR").rows.at(0), std::optional<std::string>("AAAR3sAAEAAAACXAAA"));
        EXPECT_EQ(bound("QZ_K1").rows.at(0), std::optional<std::string>("a"));
        EXPECT_EQ(bound("QZ_V1").rows.at(0), std::optional<std::string>("b"));

        query.insert();
        query.fieldByName(QStringLiteral("ID")).setAsString(QStringLiteral("2"));
        query.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("c"));
        query.post();
        EXPECT_EQ(query.fieldByName(QStringLiteral("ROWID")).asString(),
                  QStringLiteral("AAAR3sAAEAAAACXAAB"));

        query.deleteRecord();
        EXPECT_EQ(bound("QZ_KR").rows.at(0), std::optional<std::string>("AAAR3sAAEAAAACXAAB"));
        EXPECT_EQ(query.recordCount(), 1);
        EXPECT_EQ(query.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("b"));
    }
    connection.rollback();
    connection.close();
}
