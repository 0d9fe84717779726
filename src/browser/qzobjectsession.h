#pragma once

#include "shell/objectwindow.h"

#include <QObject>
#include <QStringList>

#include <memory>

class QTimer;
class TqzConnection;
class TqzQuery;
struct TqzObjectLogon;

// Version texts "a.b.c.d.e" as the server reports them. False (and 999999 / 99999999) when
// the text has fewer than five parts or a part is not a number.
bool ParseDBVersion(const QString& text, int* dbVer, int* dbVerEx);

// The database side of one logon: the main, background and SYSDBA sessions, the facts read
// at logon, the keep-alive timer and the statement, query and lookup services every window
// of the connection runs through. The object window holds one; tests and tools can use one
// on its own.
//
// The services share the query qryExec: a result returned by one call is closed by the next.
class TqzObjectSession : public QObject
{
    Q_OBJECT

public:
    explicit TqzObjectSession(QObject* parent = nullptr);
    ~TqzObjectSession() override;

    // Connects the main session and reads the facts. Throws EDatabaseError when the logon
    // or the session user query fails; the facts' own probes never stop it.
    void Logon(const TqzObjectLogon& logon);
    // Starts the main session's logon for `logon` on a worker thread, where the driver allows
    // it; a later Logon with the same values takes that session over (TqzConnection::openAhead).
    static void LogonAhead(const TqzObjectLogon& logon);
    // Closes the main, background and SYSDBA sessions (whether or not they were opened).
    void CloseSessions();

    // The background and SYSDBA sessions log on with the connection's own credential.
    void OpenBackground();
    void LogonSysDBA();
    // The SYSDBA session logs on as another user (the logon dialog asked for one).
    void LogonSysDBA(const QString& user, const QString& password);

    // "user/password@database" for the command-line tools; the only way a window gets at
    // the password.
    QString ConnectString() const;

    // "User_Name" and "Database" of the main session.
    QString UserName() const;
    QString DatabaseName() const;

    // Applies the keep-alive options to tmrConnect.
    void SetOptionKeepAlive();
    // The keep-alive tick: a short query while the main session is connected.
    void tmrConnectTimer();

    // Statements. Errors propagate; qryExec is closed afterwards.
    void ExecuteSQL(const QString& sqlText);
    void ExecuteSQLWithParams(const QString& sqlText, const QStringList& paramData);
    // Blocks separated by lines that hold only "/".
    void ExecuteSQLScript(const QStringList& sqlText, bool ignoreError);

    // Queries: qryExec open on its first row; the caller reads and closes it.
    TqzQuery* OpenSQL(const QString& sqlText);
    TqzQuery* OpenSQLWithParams(const QString& sqlText, const QStringList& paramData);
    // LOB values are read when a field is read rather than with the rows when `blobs`.
    TqzQuery* OpenSQLNoBlobs(const QString& sqlText, bool blobs);

    QString GetMyUserName();
    void GetUser(QStringList& listData, bool addPublic);
    void GetObject(QStringList& listData, const QString& schema, const QString& objectType);
    void GetObjectSchemaRequired(QStringList& listData, const QString& schema, const QString& objectType);
    void GetDBLink(QStringList& listData);
    void GetTBS(QStringList& listData);
    void GetRBS(QStringList& listData);
    void GetProfile(QStringList& listData);
    void GetDirectory(QStringList& listData);
    void GetRole(QStringList& listData);
    void GetDataType(QStringList& listData, int objType);
    bool chkDirObjGrant();
    // s1 when the database is at least `version` (six digits or fewer compare with DBVer,
    // more with DBVerEx), else s2.
    QString VerStr(int version, const QString& s1, const QString& s2) const;
    QString GetTraceFileName(int sid, int serial);

    // Sessions, their queries and the keep-alive timer, all owned by this object.
    TqzConnection* dbsMain = nullptr;
    TqzConnection* dbsBG = nullptr;
    TqzConnection* dbsTrace = nullptr;
    TqzQuery* qryExec = nullptr;
    TqzQuery* qryObject = nullptr;
    TqzQuery* qryCodeAssist = nullptr;
    TqzQuery* qryExecBG = nullptr;
    TqzQuery* qryExecTrace = nullptr;
    QTimer* tmrConnect = nullptr;

    // Facts read once at logon.
    bool DBAMODE = false;
    int MYSID = 0;
    int DBVer = 0;
    int DBVerEx = 0;
    TDBType G_wDBType = dbtNomal;
    QString G_sCharSet;
    int G_nAcsPoint = 0;

private:
    class Credential;

    // Everything of Logon before the main session connects.
    void PrepareMain(const TqzObjectLogon& logon);
    void FillParams(TqzConnection& session, const QString& authMode, bool withMetadef) const;
    void OpenWithCredential(TqzConnection& session, const QString& password);
    void ReadFacts(int forcedVersion);
    void FillList(QStringList& listData, const QString& sqlText, const QStringList& paramData = {});
    void dbsMainRestored();

    std::unique_ptr<Credential> m_credential;
};
