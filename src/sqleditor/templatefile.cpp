#include "sqleditor/templatefile.h"

namespace {
const QString kCategoryMark = QStringLiteral("%%%");
const QString kTemplateMark = QStringLiteral("【 ");
const QString kTemplateEnd = QStringLiteral(" 】");
} // namespace

bool TqzTemplateFile::IsCategoryLine(const QString& line)
{
    return line.startsWith(kCategoryMark);
}

bool TqzTemplateFile::IsTemplateLine(const QString& line)
{
    return line.startsWith(kTemplateMark);
}

QString TqzTemplateFile::CategoryCaption(const QString& line)
{
    return line.mid(3);
}

QString TqzTemplateFile::TemplateName(const QString& line)
{
    const qsizetype end = line.indexOf(kTemplateEnd);
    return end < 2 ? QString() : line.mid(2, end - 2);
}

void TqzTemplateFile::SetLines(const QStringList& lines)
{
    m_lines = lines;
    m_names.clear();
    m_headers.clear();
    for (int i = 0; i < m_lines.size(); ++i) {
        if (IsTemplateLine(m_lines.at(i))) {
            m_names << TemplateName(m_lines.at(i));
            m_headers << i;
        }
    }
}

int TqzTemplateFile::HeaderLine(const QString& name) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return m_headers.at(i);
    }
    return -1;
}

void TqzTemplateFile::Collect(int headerLine, QList<int>& recorded) const
{
    recorded << headerLine;
    for (int i = headerLine + 1; i < m_lines.size(); ++i) {
        const QString& line = m_lines.at(i);
        if (IsCategoryLine(line) || IsTemplateLine(line))
            break;
        QString rest = line;
        for (qsizetype open = rest.indexOf(QLatin1Char('<')); open >= 0;
             open = rest.indexOf(QLatin1Char('<'))) {
            rest = rest.mid(open + 1);
            const qsizetype close = rest.indexOf(QLatin1Char('>'));
            const QString name = close < 0 ? QString() : rest.left(close);
            const int header = HeaderLine(name);
            if (header >= 0 && !recorded.contains(header))
                Collect(header, recorded);
        }
    }
}

QStringList TqzTemplateFile::TemplateText(const QString& name) const
{
    const int header = HeaderLine(name);
    if (header < 0)
        return {};
    QList<int> recorded;
    Collect(header, recorded);
    QStringList text;
    for (const int h : recorded) {
        text << m_lines.at(h);
        for (int i = h + 1; i < m_lines.size(); ++i) {
            if (IsCategoryLine(m_lines.at(i)) || IsTemplateLine(m_lines.at(i)))
                break;
            text << m_lines.at(i);
        }
    }
    return text;
}

QList<TqzTemplateNode> TqzTemplateFile::Tree(const QString& filter) const
{
    QList<TqzTemplateNode> roots;
    int category = -1;
    for (const QString& line : m_lines) {
        if (IsCategoryLine(line)) {
            roots.append({CategoryCaption(line), true, {}});
            category = static_cast<int>(roots.size()) - 1;
        } else if (IsTemplateLine(line)) {
            TqzTemplateNode node{TemplateName(line), false, {}};
            if (category < 0) {
                roots.append(node);
            } else if (filter.isEmpty() ||
                       TemplateText(node.Caption).join(QStringLiteral("\r\n")).contains(filter)) {
                roots[category].Children.append(node);
            }
        }
    }
    return roots;
}
