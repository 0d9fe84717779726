#include "sqlexec/sqlplushandover.h"

#include "browser/fobject.h"
#include "common/qzencoding.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qztoolrun.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qznlslang.h"
#include "platform/folders/folders.h"
#include "platform/folders/wholefilesave.h"
#include "shell/objectwindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

namespace {

const QString kScriptName = QStringLiteral("SQLPLUS.SQL");

// The wrapper holds a password: it goes at the next hand-over, or with the process.
class WrapperFile
{
public:
    ~WrapperFile() { Remove(); }
    void Remove()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
        m_path.clear();
    }
    void Set(const QString& path) { m_path = path; }
    const QString& Path() const { return m_path; }

private:
    QString m_path;
};

WrapperFile& Wrapper()
{
    static WrapperFile wrapper;
    return wrapper;
}

// Text for SQL*Plus in the character set its NLS_LANG names.
QByteArray EncodeForSqlPlus(const QStringList& lines, const QString& nlsLang)
{
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return EncodeInCharset(text, ToolCharsetOfNlsLang(nlsLang));
}

void WriteOwnerOnly(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!SaveWholeFile(path, bytes, SavedFileAccess::OwnerOnly, &error))
        throw ETextFileError(error);
}

QString NewWrapper(const QByteArray& bytes)
{
    // A temporary file is made readable by its owner only from the start.
    QTemporaryFile file(AppOption.TempDir + QStringLiteral("SQLPLUS_LOGON_XXXXXX.SQL"));
    file.setAutoRemove(false);
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.remove();
        throw ETextFileError(error);
    }
    return file.fileName();
}

} // namespace

TSqlPlusLogon TSqlPlusLogon::FromConnection(const TqzConnection& connection)
{
    TSqlPlusLogon logon;
    logon.UserName = connection.param(QStringLiteral("User_Name"));
    logon.Password = connection.param(QStringLiteral("Password"));
    logon.Database = connection.param(QStringLiteral("Database"));
    logon.AuthMode = connection.param(QStringLiteral("AuthMode"));
    logon.OSAuthent = connection.param(QStringLiteral("OSAuthent"));
    return logon;
}

TSqlPlusLogon TSqlPlusLogon::FromObjectWindow(IObjectWindow& owner)
{
    TSqlPlusLogon logon = FromConnection(*owner.dbsMain());
    // The session keeps no password among its parameters; the connection's logon has it.
    if (auto* objectWindow = dynamic_cast<TfrmObject*>(owner.Window())) {
        const QString text = objectWindow->Session().ConnectString();
        const QString head = logon.UserName + u'/';
        const QString tail = u'@' + logon.Database;
        if (text.startsWith(head) && text.endsWith(tail))
            logon.Password = text.mid(head.size(), text.size() - head.size() - tail.size());
    }
    return logon;
}

namespace {

// A logon part as CONNECT reads it: in double quotes unless made of letters, digits, "_", "$"
// and "#" only (so "@", "/" and blanks stay inside the part); a user name keeps its case rule.
QString ConnectPart(const QString& part)
{
    bool plain = true;
    for (const QChar c : part)
        plain = plain && (c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#');
    return plain ? part : u'"' + part + u'"';
}

// A line break would end the CONNECT line and a double quote its quoted part: what follows
// would run as SQL*Plus commands.
void RequireConnectable(const QString& part)
{
    if (part.contains(u'"') || part.contains(u'\n') || part.contains(u'\r'))
        throw ETextFileError(QStringLiteral("ログオン情報に SQL*Plus に渡せない文字が含まれています。"));
}

} // namespace

void RequireSqlPlusConnectable(const TSqlPlusLogon& logon)
{
    for (const QString& part : {logon.UserName, logon.Password, logon.Database})
        RequireConnectable(part);
}

QString SqlPlusConnectCommand(const TSqlPlusLogon& logon)
{
    const bool local = logon.Database.contains(QLatin1String("<LOCAL>"), Qt::CaseInsensitive);
    QString text;
    if (logon.OSAuthent.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0)
        text = local ? QStringLiteral("/") : QStringLiteral("/@") + logon.Database;
    else
        text = ConnectPart(logon.UserName) + u'/' + ConnectPart(logon.Password) +
               (local ? QString() : u'@' + logon.Database);
    if (logon.AuthMode.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0)
        text += QStringLiteral(" AS SYSDBA");
    else if (logon.AuthMode.compare(QLatin1String("SYSOPER"), Qt::CaseInsensitive) == 0)
        text += QStringLiteral(" AS SYSOPER");
    return QStringLiteral("CONNECT ") + text;
}

QStringList SqlPlusConnectLines(const TSqlPlusLogon& logon)
{
    const QString command = SqlPlusConnectCommand(logon);
    if (!command.contains(u'&'))
        return {command};
    return {QStringLiteral("SET DEFINE OFF"), command, QStringLiteral("SET DEFINE ON")};
}

QStringList SqlPlusWrapperLines(const TSqlPlusLogon& logon, const QString& scriptPath)
{
    QStringList lines = SqlPlusConnectLines(logon);
    if (!scriptPath.isEmpty())
        lines << u'@' + QuoteIdentifier(scriptPath);
    return lines;
}

QStringList SqlPlusArguments(const QString& wrapperPath)
{
    return {QStringLiteral("/nolog"), u'@' + wrapperPath};
}

QString FindSQLPlusProgram(const QString& oracleHome)
{
    if (oracleHome.isEmpty())
        return {};
    const QDir bin(QDir(oracleHome).filePath(QStringLiteral("bin")));
    for (const char* name : {"sqlplus", "sqlplus.exe", "sqlplusw.exe"}) {
        const QFileInfo program(bin.filePath(QString::fromLatin1(name)));
        if (program.isFile())
            return QDir::toNativeSeparators(program.filePath());
    }
    return {};
}

bool StartSqlPlus(const QString& program, const QStringList& script, const TSqlPlusLogon& logon)
{
    RequireSqlPlusConnectable(logon);
    const QString nlsLang = EffectiveToolNlsLang(QString());
    Wrapper().Remove();
    Folders::ensurePrivateDir(AppOption.TempDir);
    QString scriptPath;
    if (!script.isEmpty()) {
        scriptPath = QDir::toNativeSeparators(QFileInfo(AppOption.TempDir + kScriptName).absoluteFilePath());
        WriteOwnerOnly(scriptPath, EncodeForSqlPlus(script, nlsLang));
    }
    Wrapper().Set(NewWrapper(EncodeForSqlPlus(SqlPlusWrapperLines(logon, scriptPath), nlsLang)));

    QProcess process;
    process.setProgram(program);
    process.setArguments(SqlPlusArguments(QDir::toNativeSeparators(Wrapper().Path())));
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NLS_LANG"), nlsLang);
    process.setProcessEnvironment(environment);
    return process.startDetached();
}

QString SqlPlusWrapperPath()
{
    return Wrapper().Path();
}

void RemoveSqlPlusWrapper()
{
    Wrapper().Remove();
}
