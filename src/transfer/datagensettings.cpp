#include "transfer/datagensettings.h"

#include "browser/sourcebackup.h"
#include "shell/qzdocfile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kDateFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");
const QString kDayFormat = QStringLiteral("yyyy/MM/dd");

QString Lines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QStringList SplitLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (normal.endsWith(QLatin1Char('\n')))
        normal.chop(1);
    return normal.split(QLatin1Char('\n'));
}

QString NumberText(double value)
{
    return QString::number(value, 'g', 17);
}

double NumberOf(const TqzDocElement& e, const char* name)
{
    bool ok = false;
    const double value = e.Attribute(name).toDouble(&ok);
    return ok ? value : 0;
}

bool FlagOf(const TqzDocElement& e, const char* name)
{
    const QString text = e.Attribute(name);
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && value != 0;
}

// The root's QZDOC-VERSION; 99.9 when missing or not a number.
double DocumentVersion(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 99.9;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd() && !xml.isStartElement())
        xml.readNext();
    bool ok = false;
    const double version = xml.attributes().value(QLatin1String("QZDOC-VERSION")).toDouble(&ok);
    return ok ? version : 99.9;
}

} // namespace

QString DataGenFolder(const QString& dataDir)
{
    QString base = dataDir;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("DATAGEN/");
}

QString DataGenSettingsPath(const QString& dataDir, const QString& table)
{
    return DataGenFolder(dataDir) + BackupNamePart(table) + QStringLiteral(".prm");
}

QString DataGenDateText(const QDateTime& value)
{
    if (!value.isValid())
        return QString();
    return value.time() == QTime(0, 0) ? value.toString(kDayFormat) : value.toString(kDateFormat);
}

QDateTime DataGenDateOfText(const QString& text)
{
    QDateTime value = QDateTime::fromString(text, kDateFormat);
    if (!value.isValid())
        value = QDateTime(QDate::fromString(text, kDayFormat), QTime(0, 0));
    return value.isValid() ? value : QDateTime();
}

bool SaveDataGenSettings(const QString& path, const TDataGenSettings& s, const QList<TDataGenColumn>& columns)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QFile::setPermissions(info.absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("QZDOC"));
    xml.writeAttribute(QStringLiteral("QZDOC-VERSION"), QStringLiteral("2"));
    xml.writeStartElement(QStringLiteral("DATAGEN"));
    xml.writeAttribute(QStringLiteral("MODE"), QString::number(s.Mode));
    xml.writeAttribute(QStringLiteral("COUNT"), QString::number(s.Count));
    xml.writeAttribute(QStringLiteral("MASTOWNER"), s.MastOwner);
    xml.writeAttribute(QStringLiteral("MASTTABLE"), s.MastTable);
    xml.writeAttribute(QStringLiteral("COUNTF"), QString::number(s.CountF));
    xml.writeAttribute(QStringLiteral("COUNTT"), QString::number(s.CountT));
    xml.writeAttribute(QStringLiteral("UPDWHERE"), Lines(SplitLines(s.UpdWhere)));
    for (int i = 0; i < columns.size(); ++i) {
        const TDataGenColumn& c = columns.at(i);
        xml.writeStartElement(QStringLiteral("COL") + QString::number(i));
        xml.writeAttribute(QStringLiteral("NAME"), c.ColumnName);
        xml.writeAttribute(QStringLiteral("SETTYPE"), QString::number(c.SetType));
        xml.writeAttribute(QStringLiteral("NULLPAR"), QString::number(c.NullPar));
        xml.writeAttribute(QStringLiteral("NUMFROM"), NumberText(c.NumFrom));
        xml.writeAttribute(QStringLiteral("NUMTO"), NumberText(c.NumTo));
        xml.writeAttribute(QStringLiteral("MARUME"), NumberText(c.Marume));
        xml.writeAttribute(QStringLiteral("STRTYPE"), QString::number(c.StrType));
        xml.writeAttribute(QStringLiteral("STRFULL"), c.StrFull ? QStringLiteral("1") : QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("FLGPREFIX"),
                           c.FlgPrefix ? QStringLiteral("true") : QStringLiteral("false"));
        xml.writeAttribute(QStringLiteral("STRPREFIX"), c.StrPrefix);
        xml.writeAttribute(QStringLiteral("STRDIGIT"), c.StrDigit);
        xml.writeAttribute(QStringLiteral("DATETYPE"), QString::number(c.DateType));
        xml.writeAttribute(QStringLiteral("DATEFROM"), DataGenDateText(c.DateFrom));
        xml.writeAttribute(QStringLiteral("DATETO"), DataGenDateText(c.DateTo));
        xml.writeAttribute(QStringLiteral("VARIABLE"), Lines(c.Variable));
        xml.writeAttribute(QStringLiteral("TEMP1"), c.Temp1);
        xml.writeAttribute(QStringLiteral("TEMP2"), c.Temp2);
        xml.writeAttribute(QStringLiteral("TEMPSEP"), c.TempSep);
        xml.writeAttribute(QStringLiteral("LINKOWNER"), c.LinkOwner);
        xml.writeAttribute(QStringLiteral("LINKTABLE"), c.LinkTable);
        xml.writeAttribute(QStringLiteral("LINKCOLUMN"), c.LinkColumn);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return !xml.hasError() && file.commit();
}

bool LoadDataGenSettings(const QString& path, TDataGenSettings& s, QList<TDataGenColumn>& columns)
{
    const TqzDocRead read = ReadQzDocument(path, QStringLiteral("DATAGEN"));
    if (!read.Accepted())
        return false;
    if (!read.HasElement)
        return true;
    const bool oldNames = DocumentVersion(path) < 2;
    const TqzDocElement& e = read.Element;
    bool ok = false;
    const int mode = e.Attribute("MODE").toInt(&ok);
    if (!ok || mode == 0)
        s.Mode = 0;
    else if (mode == 1 || mode == 2)
        s.Mode = mode;
    s.Count = e.IntAttributeDef("COUNT", 0);
    s.CountF = e.IntAttributeDef("COUNTF", 0);
    s.CountT = e.IntAttributeDef("COUNTT", 0);
    s.MastOwner = e.Attribute("MASTOWNER");
    s.MastTable = e.Attribute("MASTTABLE");
    s.UpdWhere = SplitLines(e.Attribute("UPDWHERE")).join(QLatin1Char('\n'));
    for (const TqzDocElement& child : e.Children) {
        const QString name = oldNames ? child.Name : child.Attribute("NAME");
        auto it = std::find_if(columns.begin(), columns.end(),
                               [&name](const TDataGenColumn& c) { return c.ColumnName == name; });
        if (it == columns.end())
            continue;
        TDataGenColumn& c = *it;
        c.ClearRule();
        c.SetType = child.IntAttributeDef("SETTYPE", 0);
        c.NullPar = child.IntAttributeDef("NULLPAR", 0);
        c.NumFrom = NumberOf(child, "NUMFROM");
        c.NumTo = NumberOf(child, "NUMTO");
        c.Marume = NumberOf(child, "MARUME");
        c.StrType = child.IntAttributeDef("STRTYPE", 0);
        c.StrFull = FlagOf(child, "STRFULL");
        c.FlgPrefix = FlagOf(child, "FLGPREFIX");
        c.StrPrefix = child.Attribute("STRPREFIX");
        c.StrDigit = child.Attribute("STRDIGIT");
        c.DateType = child.IntAttributeDef("DATETYPE", 0);
        c.DateFrom = DataGenDateOfText(child.Attribute("DATEFROM"));
        c.DateTo = DataGenDateOfText(child.Attribute("DATETO"));
        c.Variable = SplitLines(child.Attribute("VARIABLE"));
        c.Temp1 = child.Attribute("TEMP1");
        c.Temp2 = child.Attribute("TEMP2");
        c.TempSep = child.Attribute("TEMPSEP");
        c.LinkOwner = child.Attribute("LINKOWNER");
        c.LinkTable = child.Attribute("LINKTABLE");
        c.LinkColumn = child.Attribute("LINKCOLUMN");
        if (c.SetType == dgFixed || c.NotNull)
            c.NullPar = 0;
    }
    return true;
}

QStringList DataGenWordLists(const QString& dataDir)
{
    QStringList names;
    const QDir folder(DataGenFolder(dataDir));
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString file = info.fileName();
        if (file.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
            names << file.left(file.size() - 4);
    }
    return names;
}

bool ReadDataGenWords(const QString& dataDir, const QString& list, QStringList& words)
{
    const QDir folder(DataGenFolder(dataDir));
    QString path;
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString file = info.fileName();
        if (file.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) &&
            file.left(file.size() - 4) == list) {
            path = info.filePath();
            break;
        }
    }
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    words = SplitLines(QString::fromUtf8(bytes));
    return true;
}
