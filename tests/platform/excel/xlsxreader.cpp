#include "xlsxreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace XlsxReader {

namespace {

QByteArray output(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(QS_PYTHON), QStringList{QStringLiteral(QS_XLSXREADER)} + arguments);
    process.waitForFinished(120000);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

} // namespace

QJsonObject read(const QString& path)
{
    return QJsonDocument::fromJson(output({QStringLiteral("read"), path})).object();
}

QJsonObject parts(const QString& path)
{
    return QJsonDocument::fromJson(output({QStringLiteral("parts"), path})).object();
}

void run(const QStringList& arguments)
{
    output(arguments);
}

QJsonObject cellOf(const QJsonObject& book, int sheet, const QString& cell)
{
    return book[u"sheets"].toArray()[sheet].toObject()[u"cells"].toObject()[cell].toObject();
}

} // namespace XlsxReader
