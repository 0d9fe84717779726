#include "transfer/datapumpparams.h"

#include "transfer/toolparams.h"

namespace {

// The lines both tools share: the dump, the log, the excluded objects and the content.
struct CommonLines
{
    const QString& Directory;
    const QString& File;
    bool Log;
    const QString& LogDirectory;
    const QString& LogFile;
    bool Grants;
    bool Indexes;
    bool Rows;
    bool Constraints;
};

void AddCommonLines(QStringList& lines, const CommonLines& c)
{
    lines << QStringLiteral("DUMPFILE=") + DirectoryFile(c.Directory, c.File);
    if (c.Log)
        lines << QStringLiteral("LOGFILE=") + DirectoryFile(c.LogDirectory, c.LogFile);
    if (!c.Grants)
        lines << QStringLiteral("EXCLUDE=GRANT");
    if (!c.Indexes)
        lines << QStringLiteral("EXCLUDE=INDEX");
    lines << (c.Rows ? QStringLiteral("CONTENT=ALL") : QStringLiteral("CONTENT=METADATA_ONLY"));
    if (!c.Constraints)
        lines << QStringLiteral("EXCLUDE=CONSTRAINT");
}

} // namespace

QString DirectoryFile(const QString& directory, const QString& file)
{
    // The tool would read a directory in double quotes in upper case.
    if (!directory.isEmpty() && !IsPlainUpperName(directory))
        return ParamBareName(directory) + QLatin1Char(':') + ParamQuoted(file);
    return ParamQuoted((directory.isEmpty() ? QString() : directory + QLatin1Char(':')) + file);
}

QString DirectoryFileArgument(const QString& directory, const QString& file)
{
    if (!directory.isEmpty() && !IsPlainUpperName(directory))
        return DirectoryFile(directory, file);
    return (directory.isEmpty() ? QString() : directory + QLatin1Char(':')) + file;
}

QStringList ExpdpParameterLines(const TExpdpParameters& p)
{
    QStringList lines;
    AddCommonLines(lines, {p.Directory, p.File, p.Log, p.LogDirectory, p.LogFile, p.Grants, p.Indexes, p.Rows,
                           p.Constraints});
    QStringList items;
    for (const auto& [name, table] : p.Entries)
        items << (p.Mode == emTable ? ExpTableLine(name, table) : ParamName(name));
    switch (p.Mode) {
    case emFull:
        lines << QStringLiteral("FULL=Y");
        break;
    case emUser:
        AddSeparatedBlock(lines, "SCHEMAS", items);
        break;
    case emTable:
        AddSeparatedBlock(lines, "TABLES", items);
        break;
    case emTablespace:
        AddSeparatedBlock(lines, "TABLESPACES", items);
        break;
    default:
        break;
    }
    return lines;
}

QStringList ImpdpParameterLines(const TImpdpParameters& p)
{
    QStringList lines;
    AddCommonLines(lines, {p.Directory, p.File, p.Log, p.LogDirectory, p.LogFile, p.Grants, p.Indexes, p.Rows,
                           p.Constraints});
    if (!p.SqlFile.trimmed().isEmpty())
        lines << QStringLiteral("SQLFILE=") + DirectoryFile(p.SqlDirectory, p.SqlFile);
    static const char* const actions[] = {"SKIP", "APPEND", "TRUNCATE", "REPLACE"};
    if (p.TableExists && p.TableExistsAction >= 0 && p.TableExistsAction <= 3)
        lines << QStringLiteral("TABLE_EXISTS_ACTION=") + QString::fromLatin1(actions[p.TableExistsAction]);
    lines << (p.ReuseDatafiles ? QStringLiteral("REUSE_DATAFILES=Y") : QStringLiteral("REUSE_DATAFILES=N"));
    if (p.Mode == imFull) {
        lines << QStringLiteral("FULL=Y");
        return lines;
    }
    for (const QString& entry : p.Users)
        lines << QStringLiteral("REMAP_SCHEMA=") + ParamBareName(ImpFromUser(entry)) + QLatin1Char(':') +
                     ParamBareName(ImpToUser(entry));
    if (p.Mode == imTable) {
        lines << QStringLiteral("TABLES=(");
        for (qsizetype i = 0; i < p.Tables.size(); ++i)
            lines << ImpTableLine(p.Tables[i]) + (i + 1 < p.Tables.size() ? QStringLiteral(",") : QString());
        lines << QStringLiteral(")");
    }
    return lines;
}

int DirectoryIndex(const QStringList& directories, const QString& saved)
{
    if (directories.isEmpty())
        return -1;
    if (saved.isEmpty())
        return 0;
    if (const qsizetype exact = directories.indexOf(saved); exact >= 0)
        return static_cast<int>(exact);
    for (qsizetype i = 0; i < directories.size(); ++i)
        if (directories[i].contains(saved))
            return static_cast<int>(i);
    return 0;
}

QString DumpSqlFileName(const QString& dumpFile)
{
    return dumpFile.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".SQL");
}

QStringList ExpdpToolNames()
{
    return {QStringLiteral("expdp"), QStringLiteral("expdp.exe")};
}

QStringList ImpdpToolNames()
{
    return {QStringLiteral("impdp"), QStringLiteral("impdp.exe")};
}
