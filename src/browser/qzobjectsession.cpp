#include "browser/qzobjectsession.h"

#include "browser/fobjectlogon.h"
#include "common/qzdbquery.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzblockingcall.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <functional>

namespace {

// Client versions as the data-access layer numbers them (19.3.0.0.0 is 190300000). The
// layer knows the version only once a client library is loaded; until then (0) the client is
// taken as current, which every client it can load is.
constexpr int kCharSetClientVersion = 90200000;  // sends the character set with the logon
constexpr int kWideBindClientVersion = 90000000; // binds parameters as wide strings

bool ClientAtLeast(const TqzConnection& session, int version)
{
    const int client = session.clientVersion();
    return client == 0 || client >= version;
}

void RemoveParam(TqzConnection& session, const QString& name)
{
    const QString prefix = name + QLatin1Char('=');
    session.params().removeIf(
        [&](const QString& entry) { return entry.startsWith(prefix, Qt::CaseInsensitive); });
}

QString AuthModeText(int mode)
{
    switch (mode) {
    case lmSysDBA:
        return QStringLiteral("SysDBA");
    case lmSysOper:
        return QStringLiteral("SysOper");
    default:
        return QStringLiteral("Normal");
    }
}

} // namespace

// The password of the connection, kept apart from the sessions' parameters that every
// window can read. It reaches a session's parameters only while that session logs on.
class TqzObjectSession::Credential
{
public:
    QString User;
    QString Password;
    QString Database;
};

bool ParseDBVersion(const QString& text, int* dbVer, int* dbVerEx)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    int value[4] = {};
    bool ok = parts.size() >= 5;
    for (int i = 0; ok && i < 4; ++i)
        value[i] = parts[i].toInt(&ok);
    if (!ok) {
        *dbVer = 999999;
        *dbVerEx = 99999999;
        return false;
    }
    *dbVer = value[0] * 10000 + value[1] * 100 + value[2];
    *dbVerEx = value[0] * 1000000 + value[1] * 10000 + value[2] * 100 + value[3];
    return true;
}

TqzObjectSession::TqzObjectSession(QObject* parent)
    : QObject(parent)
    , dbsMain(new TqzConnection(this))
    , dbsBG(new TqzConnection(this))
    , dbsTrace(new TqzConnection(this))
    , tmrConnect(new QTimer(this))
    , m_credential(std::make_unique<Credential>())
{
    auto makeQuery = [this](const char* name, TqzConnection* session) {
        auto* query = new TqzQuery(this);
        query->setObjectName(QString::fromLatin1(name));
        query->setConnection(session);
        query->setParamCreate(false);
        return query;
    };
    qryExec = makeQuery("qryExec", dbsMain);
    qryObject = makeQuery("qryObject", dbsMain);
    qryCodeAssist = makeQuery("qryCodeAssist", dbsMain);
    qryExecBG = makeQuery("qryExecBG", dbsBG);
    qryExecTrace = makeQuery("qryExecTrace", dbsTrace);
    tmrConnect->setObjectName(QStringLiteral("tmrConnect"));
    tmrConnect->setTimerType(Qt::CoarseTimer);
    connect(tmrConnect, &QTimer::timeout, this, &TqzObjectSession::tmrConnectTimer);
    connect(dbsMain, &TqzConnection::afterConnect, this, &TqzObjectSession::SetOptionKeepAlive);
    connect(dbsMain, &TqzConnection::restored, this, &TqzObjectSession::dbsMainRestored);
}

TqzObjectSession::~TqzObjectSession()
{
    CloseSessions();
}

QString TqzObjectSession::UserName() const
{
    return dbsMain->param(QStringLiteral("User_Name"));
}

QString TqzObjectSession::DatabaseName() const
{
    return dbsMain->param(QStringLiteral("Database"));
}

QString TqzObjectSession::ConnectString() const
{
    return UserName() + QLatin1Char('/') + m_credential->Password + QLatin1Char('@') + DatabaseName();
}

void TqzObjectSession::FillParams(TqzConnection& session, const QString& authMode, bool withMetadef) const
{
    session.params().clear();
    session.setParam(QStringLiteral("User_Name"), m_credential->User);
    session.setParam(QStringLiteral("Database"), m_credential->Database);
    session.setParam(QStringLiteral("AuthMode"), authMode);
    session.setParam(QStringLiteral("OSAuthent"), QStringLiteral("No"));
    if (ClientAtLeast(session, kCharSetClientVersion) && !G_sCharSet.isEmpty())
        session.setParam(QStringLiteral("CharacterSet"), G_sCharSet);
    if (withMetadef)
        session.setParam(QStringLiteral("MetadefSchema"), m_credential->User);
}

void TqzObjectSession::OpenWithCredential(TqzConnection& session, const QString& password)
{
    // An automatically reconnecting session logs on again by itself, so it keeps the
    // password among its parameters; every other session holds it only while logging on.
    session.setParam(QStringLiteral("Password"), password);
    try {
        session.open();
    } catch (...) {
        RemoveParam(session, QStringLiteral("Password"));
        throw;
    }
    if (!session.autoReconnect())
        RemoveParam(session, QStringLiteral("Password"));
}

void TqzObjectSession::Logon(const TqzObjectLogon& logon)
{
    TqzSqlWaitCursor wait;
    PrepareMain(logon);
    OpenWithCredential(*dbsMain, logon.Password);

    FillParams(*dbsBG, dbsMain->param(QStringLiteral("AuthMode")), false);
    FillParams(*dbsTrace, QStringLiteral("SysDBA"), false);

    ReadFacts(logon.ForcedVersion);
}

void TqzObjectSession::LogonAhead(const TqzObjectLogon& logon)
{
    TqzObjectSession session;
    session.PrepareMain(logon);
    session.dbsMain->setParam(QStringLiteral("Password"), logon.Password);
    session.dbsMain->openAhead();
}

void TqzObjectSession::PrepareMain(const TqzObjectLogon& logon)
{
    m_credential->User = logon.UserID;
    m_credential->Password = logon.Password;
    m_credential->Database = logon.Database;
    G_sCharSet = logon.CharSet;
    G_nAcsPoint = logon.AcsPoint;

    const QString home = AppOption.OracleHome;
    if (!home.isEmpty()) {
        // A full client keeps the library under lib/, an instant client in its own folder.
        QString library = home + QStringLiteral("/lib/libclntsh.so");
        if (!QFileInfo::exists(library))
            library = home + QStringLiteral("/libclntsh.so");
        for (TqzConnection* session : {dbsMain, dbsBG, dbsTrace}) {
            session->setVendorLib(library);
            session->setVendorHome(home);
            session->setTnsAdmin(home + QStringLiteral("/network/admin"));
        }
    }

    FillParams(*dbsMain, AuthModeText(logon.Mode), true);
    const bool rds = logon.AcsPoint == apAmazonRDS;
    for (TqzConnection* session : {dbsMain, dbsBG, dbsTrace})
        session->setAutoReconnect(rds);
}

void TqzObjectSession::ReadFacts(int forcedVersion)
{
    try {
        TqzQuery* query = OpenSQL(QStringLiteral("SELECT INSTANCE_NAME FROM V$INSTANCE"));
        if (!query->eof())
            dbsMain->setParam(QStringLiteral("Instance"), query->fields(0).asString());
        query->close();
    } catch (const EDatabaseError&) {
    }

    DBVer = 0;
    DBVerEx = 0;
    if (forcedVersion > 0) {
        DBVer = forcedVersion;
        DBVerEx = forcedVersion;
    } else {
        try {
            TqzQuery* query = OpenSQL(QStringLiteral(
                "SELECT MAX(VERSION) FROM PRODUCT_COMPONENT_VERSION WHERE UPPER(PRODUCT) LIKE '%ORACLE%'"));
            const QString text = query->eof() ? QString() : query->fields(0).asString();
            query->close();
            ParseDBVersion(text, &DBVer, &DBVerEx);
        } catch (const EDatabaseError&) {
            DBVer = 0;
            DBVerEx = 0;
        }
    }

    DBAMODE = false;
    try {
        TqzQuery* query =
            OpenSQL(QStringLiteral("SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'"));
        if (!query->eof())
            DBAMODE = query->fields(0).asInteger() >= 1;
        query->close();
    } catch (const EDatabaseError&) {
    }

    MYSID = 0;
    try {
        TqzQuery* query = OpenSQL(QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'SID') USER_ID FROM DUAL"));
        if (!query->eof())
            MYSID = query->fields(0).asString().trimmed().toInt();
        query->close();
    } catch (const EDatabaseError&) {
    }

    QString dateFormat;
    if (AppOption.NLSDateFormat == 1)
        dateFormat = AppOption.DateFormat + QLatin1Char(' ') + AppOption.TimeOracle;
    else if (AppOption.NLSDateFormat == 2)
        dateFormat = AppOption.DateFormat;
    if (!dateFormat.isEmpty()) {
        try {
            ExecuteSQL(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = ") + QuoteLiteral(dateFormat));
        } catch (const EDatabaseError&) {
        }
    }

    // The session user as the server reports it replaces the name as typed.
    const QString sessionUser = GetMyUserName();
    if (UserName().isEmpty())
        dbsMain->setParam(QStringLiteral("OSAuthent"), QStringLiteral("Yes"));
    if (!sessionUser.isEmpty() && sessionUser != UserName())
        dbsMain->setParam(QStringLiteral("User_Name"), sessionUser);

    if ((DBVer < 90000 || DBVer >= 110000) &&
        dbsMain->param(QStringLiteral("CharacterSet")) != QLatin1String("UTF8"))
        dbsMain->addMapRule(TFieldType::ftMemo, TFieldType::ftWideMemo);

    G_wDBType = dbtNomal;
    if (DBVerEx > 11999999) {
        try {
            TqzQuery* query = OpenSQL(QStringLiteral(
                "SELECT CDB, PDB.NAME FROM V$DATABASE D LEFT JOIN V$PDBS PDB ON D.CON_DBID = PDB.CON_UID"));
            if (!query->eof() && query->fields(0).asString() == QLatin1String("YES"))
                G_wDBType = query->fields(1).asString().isEmpty() ? dbtCDB : dbtPDB;
            query->close();
        } catch (const EDatabaseError&) {
        }
    }
}

void TqzObjectSession::CloseSessions()
{
    tmrConnect->stop();
    for (TqzConnection* session : {dbsMain, dbsBG, dbsTrace}) {
        try {
            session->close();
        } catch (const EDatabaseError&) {
            // A session that is already gone is closed all the same.
        }
    }
}

void TqzObjectSession::OpenBackground()
{
    if (!dbsBG->connected())
        OpenWithCredential(*dbsBG, m_credential->Password);
}

void TqzObjectSession::LogonSysDBA()
{
    if (!dbsTrace->connected())
        OpenWithCredential(*dbsTrace, m_credential->Password);
}

void TqzObjectSession::LogonSysDBA(const QString& user, const QString& password)
{
    dbsTrace->close();
    dbsTrace->setParam(QStringLiteral("User_Name"), user);
    dbsTrace->setParam(QStringLiteral("AuthMode"), QStringLiteral("SysDBA"));
    OpenWithCredential(*dbsTrace, password);
}

void TqzObjectSession::SetOptionKeepAlive()
{
    if (!AppOption.KeepAliveEnabled) {
        tmrConnect->stop();
        return;
    }
    tmrConnect->start(qMax(1, AppOption.KeepAliveInterval) * 1000);
}

void TqzObjectSession::tmrConnectTimer()
{
    if (!dbsMain->connected()) {
        tmrConnect->stop();
        return;
    }
    // A session in a call is alive; asking it now would wait on this thread for that call.
    if (ConnectionInCall(*dbsMain))
        return;
    // Preventing standby has no counterpart here; the query alone keeps the session alive. It
    // has its own query: the tick may come while a caller still reads qryExec.
    try {
        TqzQuery query;
        query.setConnection(dbsMain);
        query.setParamCreate(false);
        query.setSQL(QStringLiteral("SELECT 1 FROM DUAL"));
        query.open();
        query.close();
    } catch (const EDatabaseError&) {
    }
}

void TqzObjectSession::dbsMainRestored()
{
    if (G_nAcsPoint == apAmazonRDS && !AppOption.UpdateToCommit)
        ShowMessageBox(QStringLiteral("Amazon RDSへの接続が切断され再接続されました。\r\n"
                                      "[オプション]-[データ]-[データ編集時に自動的に COMMIT する]を\r\n"
                                      "有効にするのを推奨します。"));
}

// ---------------------------------------------------------------------------------------
// Statements and queries

namespace {

// Runs the statement `setUp` puts into the query: a query is opened, anything else executed;
// the query is closed however it ends.
void RunStatement(TqzQuery& query, const std::function<void()>& setUp)
{
    TqzSqlWaitCursor wait;
    try {
        query.close();
        setUp();
        query.prepare();
        if (query.commandKind() == qzdb::StatementKind::Select)
            query.open();
        else
            query.execSQL();
        query.close();
    } catch (...) {
        query.close();
        throw;
    }
}

} // namespace

void TqzObjectSession::ExecuteSQL(const QString& sqlText)
{
    RunStatement(*qryExec, [&] {
        qryExec->setParamCreate(false);
        qryExec->params().clear();
        qryExec->setSQL(sqlText);
    });
}

void TqzObjectSession::ExecuteSQLWithParams(const QString& sqlText, const QStringList& paramData)
{
    RunStatement(*qryExec, [&] {
        qryExec->setParamCreate(true);
        qryExec->setSQL(sqlText);
        BindInOrder(*qryExec, paramData, ClientAtLeast(*dbsMain, kWideBindClientVersion));
    });
}

void TqzObjectSession::ExecuteSQLScript(const QStringList& sqlText, bool ignoreError)
{
    TqzSqlWaitCursor wait;
    QStringList block;
    auto runBlock = [&] {
        const QString text = block.join(QLatin1Char('\n')) + QLatin1Char('\n');
        block.clear();
        if (text.trimmed().isEmpty())
            return;
        try {
            ExecuteSQL(text);
        } catch (const EDatabaseError&) {
            if (!ignoreError)
                throw;
        }
    };
    for (const QString& line : sqlText) {
        if (line.trimmed() == QLatin1String("/"))
            runBlock();
        else
            block << line;
    }
    runBlock();
}

TqzQuery* TqzObjectSession::OpenSQL(const QString& sqlText)
{
    qryExec->close();
    qryExec->setParamCreate(false);
    qryExec->params().clear();
    qryExec->setFetchBlobs(true);
    qryExec->setSQL(sqlText);
    qryExec->open();
    return qryExec;
}

TqzQuery* TqzObjectSession::OpenSQLWithParams(const QString& sqlText, const QStringList& paramData)
{
    qryExec->close();
    qryExec->setFetchBlobs(true);
    OpenDictionaryQuery(*qryExec, sqlText, paramData, ClientAtLeast(*dbsMain, kWideBindClientVersion));
    return qryExec;
}

TqzQuery* TqzObjectSession::OpenSQLNoBlobs(const QString& sqlText, bool blobs)
{
    qryExec->close();
    qryExec->setParamCreate(true);
    qryExec->setFetchBlobs(!blobs);
    qryExec->setSQL(sqlText);
    qryExec->open();
    return qryExec;
}

// ---------------------------------------------------------------------------------------
// Lookups

QString TqzObjectSession::GetMyUserName()
{
    TqzSqlWaitCursor wait;
    TqzQuery* query = OpenSQL(QStringLiteral("SELECT USERNAME FROM USER_USERS"));
    const QString name = query->eof() ? QString() : query->fields(0).asString();
    query->close();
    return name;
}

void TqzObjectSession::FillList(QStringList& listData, const QString& sqlText, const QStringList& paramData)
{
    TqzSqlWaitCursor wait;
    listData.clear();
    TqzQuery* query = paramData.isEmpty() ? OpenSQL(sqlText) : OpenSQLWithParams(sqlText, paramData);
    while (!query->eof()) {
        listData << query->fields(0).asString();
        query->next();
    }
    query->close();
}

void TqzObjectSession::GetUser(QStringList& listData, bool addPublic)
{
    FillList(listData, QStringLiteral("SELECT USERNAME FROM ALL_USERS ORDER BY 1"));
    if (addPublic)
        listData << QStringLiteral("PUBLIC");
}

void TqzObjectSession::GetObject(QStringList& listData, const QString& schema, const QString& objectType)
{
    QString text = QStringLiteral(
        "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER LIKE :OWNER AND OBJECT_TYPE LIKE :TYPENAME");
    if (DBVer > 99999) {
        text += DBAMODE ? QStringLiteral(" AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)")
                        : QStringLiteral(" AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)");
    }
    text += QStringLiteral(" ORDER BY 1");
    const QString owner = schema.trimmed().isEmpty() ? QStringLiteral("%") : schema;
    const QString type = objectType.trimmed().isEmpty() ? QStringLiteral("%") : objectType;
    FillList(listData, text, {owner, type});
}

void TqzObjectSession::GetObjectSchemaRequired(QStringList& listData, const QString& schema,
                                               const QString& objectType)
{
    if (schema.trimmed().isEmpty()) {
        listData.clear();
        return;
    }
    GetObject(listData, schema, objectType);
}

void TqzObjectSession::GetDBLink(QStringList& listData)
{
    FillList(listData, DBAMODE ? QStringLiteral("SELECT DB_LINK FROM DBA_DB_LINKS ORDER BY 1")
                               : QStringLiteral("SELECT DB_LINK FROM ALL_DB_LINKS ORDER BY 1"));
}

void TqzObjectSession::GetTBS(QStringList& listData)
{
    FillList(listData, DBAMODE ? QStringLiteral("SELECT TABLESPACE_NAME FROM DBA_TABLESPACES ORDER BY 1")
                               : QStringLiteral("SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1"));
}

void TqzObjectSession::GetRBS(QStringList& listData)
{
    listData.clear();
    if (DBAMODE)
        FillList(listData, QStringLiteral("SELECT SEGMENT_NAME FROM DBA_ROLLBACK_SEGS ORDER BY 1"));
}

void TqzObjectSession::GetProfile(QStringList& listData)
{
    listData.clear();
    if (DBAMODE)
        FillList(listData, QStringLiteral("SELECT DISTINCT PROFILE FROM DBA_PROFILES ORDER BY 1"));
}

void TqzObjectSession::GetDirectory(QStringList& listData)
{
    FillList(listData, QStringLiteral("SELECT DIRECTORY_NAME FROM ALL_DIRECTORIES ORDER BY 1"));
}

void TqzObjectSession::GetRole(QStringList& listData)
{
    listData.clear();
    if (DBAMODE)
        FillList(listData, QStringLiteral("SELECT ROLE FROM DBA_ROLES ORDER BY 1"));
}

void TqzObjectSession::GetDataType(QStringList& listData, int objType)
{
    constexpr int kTable = 45;
    constexpr int kType = 55;
    TqzSqlWaitCursor wait;
    listData.clear();
    listData << QStringLiteral("CHAR") << QStringLiteral("VARCHAR2") << QStringLiteral("NUMBER")
             << QStringLiteral("DATE") << QStringLiteral("FLOAT") << QStringLiteral("MLSLABEL")
             << QStringLiteral("RAW");
    if (DBVer > 79999)
        listData << QStringLiteral("NCHAR") << QStringLiteral("NVARCHAR2");
    if (objType == kTable) {
        listData << QStringLiteral("LONG") << QStringLiteral("LONG RAW");
        if (DBVer > 109999)
            listData << QStringLiteral("VIRTUAL");
    }
    if (objType != kTable && objType != kType)
        return;
    listData << QStringLiteral("CLOB") << QStringLiteral("NCLOB") << QStringLiteral("BLOB")
             << QStringLiteral("BFILE") << QStringLiteral("ROWID");
    if (DBVer > 89999)
        listData << QStringLiteral("TIMESTAMP(6)") << QStringLiteral("TIMESTAMP(6) WITH TIME ZONE")
                 << QStringLiteral("TIMESTAMP(6) WITH LOCAL TIME ZONE")
                 << QStringLiteral("INTERVAL YEAR(2) TO MONTH")
                 << QStringLiteral("INTERVAL DAY(2) TO SECOND(6)");
    if (DBVer > 99999)
        listData << QStringLiteral("BINARY_FLOAT") << QStringLiteral("BINARY_DOUBLE");
    if (DBVer > 79999) {
        TqzQuery* query =
            OpenSQL(QStringLiteral("SELECT OWNER, TYPE_NAME FROM ALL_TYPES WHERE PREDEFINED='NO'"));
        while (!query->eof()) {
            const QString owner = query->fields(0).asString();
            const QString name = query->fields(1).asString();
            listData << (owner.isEmpty() ? name : owner + QLatin1Char('.') + name);
            query->next();
        }
        query->close();
    }
}

bool TqzObjectSession::chkDirObjGrant()
{
    try {
        TqzQuery* query = OpenSQL(QStringLiteral("SELECT DIRECTORY_NAME FROM DBA_DIRECTORIES"));
        const bool found = !query->eof();
        query->close();
        return found;
    } catch (const EDatabaseError& error) {
        qryExec->close();
        if (error.isNative())
            return false;
        throw;
    }
}

QString TqzObjectSession::VerStr(int version, const QString& s1, const QString& s2) const
{
    if (QString::number(version).size() > 6)
        return DBVerEx >= version ? s1 : s2;
    return DBVer >= version ? s1 : s2;
}

QString TqzObjectSession::GetTraceFileName(int sid, int serial)
{
    const QString database = DatabaseName();
    QString folder;
    for (const QString& entry : TrcOption.Path) {
        const int eq = entry.indexOf(QLatin1Char('='));
        if (eq >= 0 && entry.left(eq) == database) {
            folder = entry.mid(eq + 1);
            break;
        }
    }

    TqzQuery* query = OpenSQL(QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_name'"));
    const QString dbName = query->eof() ? QString() : query->fields(0).asString();
    query->close();

    query =
        OpenSQLWithParams(QStringLiteral("SELECT A.SPID FROM V$PROCESS A, V$SESSION B WHERE A.ADDR = B.PADDR "
                                         "AND B.SID = :SID AND B.SERIAL# = :SERIAL"),
                          {QString::number(sid), QString::number(serial)});
    QString file;
    if (!query->eof()) {
        const QString spid = query->fields(0).asString().trimmed();
        if (DBVer >= 90000) {
            file = dbName + QStringLiteral("_ora_") + spid;
        } else if (DBVer < 80100) {
            bool ok = false;
            const uint value = spid.toUInt(&ok, 16);
            file = QStringLiteral("ora") +
                   QStringLiteral("%1").arg(ok ? value & 0xFFFF : 0, 5, 10, QLatin1Char('0'));
        } else {
            bool ok = false;
            const int value = spid.toInt(&ok);
            file = QStringLiteral("ora") + QStringLiteral("%1").arg(ok ? value : 0, 5, 10, QLatin1Char('0'));
        }
    }
    query->close();
    return folder + file + QStringLiteral(".trc");
}
