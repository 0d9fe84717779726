/*
 * Finds executables in the program's own folder and recognises connect identifiers of in-memory
 * sample databases.
 */
#include "platform/db/qzstandintool.h"

#include <QCoreApplication>
#include <QFileInfo>

QString SampleStandInTool(const QString& name)
{
#ifdef Q_OS_WIN
    const QString file = name + QStringLiteral(".exe");
#else
    const QString& file = name;
#endif
    const QFileInfo tool(QCoreApplication::applicationDirPath() + QLatin1Char('/') + file);
    return tool.isFile() && tool.isExecutable() ? tool.absoluteFilePath() : QString();
}

QString SampleOracleHome()
{
    return QCoreApplication::applicationDirPath();
}

bool IsSampleMemoryIdentifier(const QString& database)
{
    const QString text = database.trimmed();
    if (!text.startsWith(QLatin1String("sample:"), Qt::CaseInsensitive))
        return false;
    // 7 is the length of "sample:". What follows must be "memory" alone or go on with ":" or "?",
    // so "sample:memory:A" matches and "sample:memoryfile" does not.
    const QString rest = text.mid(7);
    return rest.compare(QLatin1String("memory"), Qt::CaseInsensitive) == 0 ||
           rest.startsWith(QLatin1String("memory:"), Qt::CaseInsensitive) ||
           rest.startsWith(QLatin1String("memory?"), Qt::CaseInsensitive);
}
