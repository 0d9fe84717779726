#include "monitor/monitortext.h"

#include <QFile>
#include <QStringConverter>
#include <QTextStream>

#include <algorithm>
#include <array>

namespace {

// Code 1 to 99; an empty text is a gap of the table.
constexpr std::array<const char*, 100> kCommandNames = {
    "",
    "CREATE TABLE",
    "INSERT",
    "SELECT",
    "CREATE CLUSTER",
    "ALTER CLUSTER",
    "UPDATE",
    "DELETE",
    "DROP CLUSTER",
    "CREATE INDEX",
    "DROP INDEX",
    "ALTER INDEX",
    "DROP TABLE",
    "CREATE SEQUENCE",
    "ALTER SEQUENCE",
    "ALTER TABLE",
    "DROP SEQUENCE",
    "GRANT",
    "REVOKE",
    "CREATE SYNONYM",
    "DROP SYNONYM",
    "CREATE VIEW",
    "DROP VIEW",
    "VALIDATE INDEX",
    "CREATE PROCEDURE",
    "ALTER PROCEDURE",
    "LOCK TABLE",
    "NO OPERATION",
    "RENAME",
    "COMMENT",
    "AUDIT",
    "NOAUDIT",
    "CREATE DATABASE LINK",
    "DROP DATABASE LINK",
    "CREATE DATABASE",
    "ALTER DATABASE",
    "CREATE ROLLBACK SEGMENT",
    "ALTER ROLLBACK SEGMENT",
    "DROP ROLLBACK SEGMENT",
    "CREATE TABLESPACE",
    "ALTER TABLESPACE",
    "DROP TABLESPACE",
    "ALTER SESSION",
    "ALTER USER",
    "COMMIT",
    "ROLLBACK",
    "SAVEPOINT",
    "PL/SQL EXECUTE",
    "SET TRANSACTION",
    "ALTER SYSTEM SWITCH LOG",
    "EXPLAIN",
    "CREATE USER",
    "CREATE ROLE",
    "DROP USER",
    "DROP ROLE",
    "SET ROLE",
    "CREATE SCHEMA",
    "CREATE CONTROL FILE",
    "ALTER TRACING",
    "CREATE TRIGGER",
    "ALTER TRIGGER",
    "DROP TRIGGER",
    "ANALYZE TABLE",
    "ANALYZE INDEX",
    "ANALYZE CLUSTER",
    "CREATE PROFILE",
    "DROP PROFILE",
    "ALTER PROFILE",
    "DROP PROCEDURE",
    "DROP PROCEDURE",
    "ALTER RESOURCE COST",
    "CREATE SNAPSHOT LOG",
    "ALTER SNAPSHOT LOG",
    "DROP MATERIALIZED VIEW LOG",
    "CREATE MATERIALIZED VIEW ",
    "ALTER MATERIALIZED VIEW",
    "DROP MATERIALIZED VIEW",
    "",
    "",
    "ALTER ROLE",
    "",
    "",
    "",
    "",
    "",
    "TRUNCATE TABLE",
    "TRUNCATE CLUSTER",
    "",
    "ALTER VIEW",
    "",
    "",
    "CREATE FUNCTION",
    "ALTER FUNCTION",
    "DROP FUNCTION",
    "CREATE PACKAGE",
    "ALTER PACKAGE",
    "DROP PACKAGE",
    "CREATE PACKAGE BODY",
    "ALTER PACKAGE BODY",
    "DROP PACKAGE BODY",
};

const QString kDeadLockMessage = QStringLiteral("ORA-00060: Deadlock");
const QString kMoreInfo = QStringLiteral("More info in file ");

// Columns a character takes in a fixed-pitch font: two for the wide ones.
int DisplayWidth(const QString& text)
{
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        width += (u < 0x1100 || (u >= 0xFF61 && u <= 0xFF9F)) ? 1 : 2;
    }
    return width;
}

} // namespace

QString CommandName(qint64 code)
{
    if (code == 0)
        return QString();
    if (code > 0 && code < static_cast<qint64>(kCommandNames.size()) && *kCommandNames[code])
        return QString::fromLatin1(kCommandNames[code]);
    return QString::number(code);
}

QString ShortProgramName(const QString& program)
{
    const int cut = std::max(program.lastIndexOf(QLatin1Char('\\')), program.lastIndexOf(QLatin1Char(':')));
    return program.mid(cut + 1);
}

qint64 StatisticValue(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

QList<TDeadLockItem> FindDeadLocks(const QStringList& lines)
{
    QList<TDeadLockItem> found;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (!line.contains(kDeadLockMessage))
            continue;
        TDeadLockItem item;
        if (i > 0)
            item.Date = lines[i - 1];
        // Without the file part the entry names no trace file.
        if (const int at = line.indexOf(kMoreInfo); at >= 0)
            item.Path =
                line.mid(at + kMoreInfo.size()).replace(QStringLiteral(".trc."), QStringLiteral(".trc"));
        found << item;
    }
    return found;
}

QList<TDeadLockItem> ReadAlertLog(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::System);
    stream.setAutoDetectUnicode(true);
    QStringList lines;
    QString line;
    while (stream.readLineInto(&line))
        lines << line;
    return FindDeadLocks(lines);
}

const QList<TkprofSortKey>& TkprofSortKeys()
{
    static const QList<TkprofSortKey> keys = {
        {"解析処理 回数", "PRSCNT"},
        {"解析処理 CPU時間", "PRSCPU"},
        {"解析処理 経過時間", "PRSELA"},
        {"解析処理 ﾃﾞｨｽｸｱｸｾｽ数", "PRSDSK"},
        {"解析処理 consistent 読込数", "PRSQRY"},
        {"解析処理 current 読込数", "PRSCU"},
        {"解析処理 ﾗｲﾌﾞﾗﾘｷｬｯｼｭﾐｽ数", "PRSMIS"},
        {"実行処理 回数", "EXECNT"},
        {"実行処理 CPU時間", "EXECPU"},
        {"実行処理 経過時間", "EXEELA"},
        {"実行処理 ﾃﾞｨｽｸｱｸｾｽ数", "EXEDSK"},
        {"実行処理 consistent 読込数", "EXEQRY"},
        {"実行処理 current 読込数", "EXECU"},
        {"実行処理 処理行数", "EXEROW"},
        {"実行処理 ﾗｲﾌﾞﾗﾘｷｬｯｼｭﾐｽ数", "EXEMIS"},
        {"読込処理 回数", "FCHCNT"},
        {"読込処理 CPU時間", "FCHCPU"},
        {"読込処理 経過時間", "FCHELA"},
        {"読込処理 ﾃﾞｨｽｸｱｸｾｽ数", "FCHDSK"},
        {"読込処理 consistent 読込数", "FCHQRY"},
        {"読込処理 current 読込数", "FCHCU"},
        {"読込処理 読込行数", "FCHROW"},
        {"ﾕｰｻﾞｰID", "USERID"},
    };
    return keys;
}

QString TkprofSortLine(const TkprofSortKey& key)
{
    static const int column = [] {
        int widest = 0;
        for (const TkprofSortKey& k : TkprofSortKeys())
            widest = std::max(widest, DisplayWidth(QString::fromUtf8(k.Label)));
        return widest + 2;
    }();
    const QString label = QString::fromUtf8(key.Label);
    return label + QString(column - DisplayWidth(label), QLatin1Char(' ')) + QString::fromLatin1(key.Code);
}

QString TkprofSortCode(const QString& line)
{
    const QString trimmed = line.trimmed();
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char(' ')) + 1);
}

QStringList TkprofArguments(const TkprofRequest& request)
{
    QStringList arguments{request.TraceFile, request.OutputFile};
    if (request.Plan) {
        arguments << QStringLiteral("explain='") +
                         QString(request.Logon).replace(QStringLiteral("'"), QStringLiteral("''")) +
                         QLatin1Char('\'');
        if (!request.PlanTable.trimmed().isEmpty())
            arguments << QStringLiteral("table=") + request.PlanTable.trimmed();
    }
    if (request.Print > 0)
        arguments << QStringLiteral("print=") + QString::number(request.Print);
    arguments << (request.Aggregate ? QStringLiteral("Aggregate=yes") : QStringLiteral("Aggregate=no"));
    arguments << (request.Sys ? QStringLiteral("sys=yes") : QStringLiteral("sys=no"));
    if (!request.SortLines.isEmpty()) {
        QStringList codes;
        for (const QString& line : request.SortLines)
            codes << TkprofSortCode(line);
        arguments << QStringLiteral("sort=") + codes.join(QLatin1Char(','));
    }
    return arguments;
}

QString ToolFailureWarning(const QString& failed, const QStringList& toolLines, const QString& ending)
{
    constexpr qsizetype kShownLines = 10;
    QStringList shown;
    for (qsizetype i = toolLines.size(); i-- > 0 && shown.size() < kShownLines;)
        if (!toolLines[i].trimmed().isEmpty())
            shown.prepend(toolLines[i].trimmed());
    QStringList parts{failed};
    if (!shown.isEmpty())
        parts << shown.join(QStringLiteral("\r\n"));
    if (!ending.isEmpty())
        parts << ending;
    return parts.join(QStringLiteral("\r\n"));
}
