#include "grid/rdatacolwidth.h"

#include "common/qzencoding.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "platform/folders/folders.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool IsSectionHeader(const QString& line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(u'[') && trimmed.endsWith(u']');
}

// The key of a "key=value" line, or an empty string.
QString KeyOf(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq > 0 ? line.left(eq).trimmed() : QString();
}

} // namespace

QString TDataColumnWidthFile::PathOf(const QString& tableName)
{
    QString folder = AppOption.TempDir;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + CleanFileName(tableName + QStringLiteral(".ini"));
}

TDataColumnWidthFile::TDataColumnWidthFile(const QString& path)
    : m_path(path)
{
    if (!QFile::exists(path))
        return;
    try {
        m_lines = LoadLinesFromFile(path, GetFileEncoding());
    } catch (const ETextFileError&) {
        m_lines.clear();
    }
}

qsizetype TDataColumnWidthFile::sectionLine(const QString& section) const
{
    const QString header = u'[' + section + u']';
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).trimmed().compare(header, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TDataColumnWidthFile::Width(const QString& section, const QString& key) const
{
    const qsizetype header = sectionLine(section);
    if (header < 0)
        return 0;
    for (qsizetype i = header + 1; i < m_lines.size() && !IsSectionHeader(m_lines.at(i)); ++i) {
        const QString& line = m_lines.at(i);
        if (KeyOf(line).compare(key, Qt::CaseInsensitive) == 0) {
            const int width = line.mid(line.indexOf(u'=') + 1).trimmed().toInt();
            return width >= 1 ? width : 0;
        }
    }
    return 0;
}

void TDataColumnWidthFile::SetWidth(const QString& section, const QString& key, int width)
{
    const QString entry = key + u'=' + QString::number(width);
    qsizetype header = sectionLine(section);
    if (header < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(u'[' + section + u']');
        m_lines.append(entry);
        return;
    }
    qsizetype end = header + 1;
    for (; end < m_lines.size() && !IsSectionHeader(m_lines.at(end)); ++end) {
        if (KeyOf(m_lines.at(end)).compare(key, Qt::CaseInsensitive) == 0) {
            m_lines[end] = entry;
            return;
        }
    }
    // After the section's last entry, before the blank lines that separate it from the next.
    while (end > header + 1 && m_lines.at(end - 1).trimmed().isEmpty())
        --end;
    m_lines.insert(end, entry);
}

void TDataColumnWidthFile::Save() const
{
    Folders::ensurePrivateDir(QFileInfo(m_path).absolutePath());
    SaveLinesToFile(m_lines, m_path, GetFileEncoding(), true, SavedFileAccess::OwnerOnly);
}
