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
