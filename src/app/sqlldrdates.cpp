#include "sqlldrdates.h"

std::optional<TLoaderDateMask> TLoaderDateMask::FromMask(const QString& mask)
{
    static const std::pair<const char*, Part> numbers[] = {{"YYYY", Part::Year}, {"HH24", Part::Hour},
                                                           {"MM", Part::Month},  {"DD", Part::Day},
                                                           {"MI", Part::Minute}, {"SS", Part::Second}};
    TLoaderDateMask result;
    const QString upper = mask.toUpper();
    int seen[6] = {};
    qsizetype pos = 0;
    while (pos < upper.size()) {
        bool matched = false;
        for (const auto& [text, part] : numbers) {
            const QLatin1String word(text);
            if (QStringView(upper).mid(pos).startsWith(word)) {
                if (++seen[static_cast<int>(part)] > 1)
                    return std::nullopt;
                result.m_elements.push_back({part, QChar()});
                pos += word.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        const QChar c = upper.at(pos);
        if (!QStringLiteral(" -/:.,;").contains(c))
            return std::nullopt;
        result.m_elements.push_back({Part::Literal, c});
        ++pos;
    }
    if (!seen[static_cast<int>(Part::Year)] || !seen[static_cast<int>(Part::Month)] ||
        !seen[static_cast<int>(Part::Day)])
        return std::nullopt;
    return result;
}

std::optional<QDateTime> TLoaderDateMask::Read(QStringView text) const
{
    int values[6] = {0, 1, 1, 0, 0, 0};
    qsizetype pos = 0;
    for (const Element& e : m_elements) {
        if (e.Kind == Part::Literal) {
            if (pos >= text.size() || text.at(pos) != e.Literal)
                return std::nullopt;
            ++pos;
            continue;
        }
        const int width = e.Kind == Part::Year ? 4 : 2;
        if (pos + width > text.size())
            return std::nullopt;
        int n = 0;
        for (int i = 0; i < width; ++i) {
            const QChar c = text.at(pos + i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            n = n * 10 + (c.unicode() - '0');
        }
        values[static_cast<int>(e.Kind)] = n;
        pos += width;
    }
    if (pos != text.size())
        return std::nullopt;
    const QDate date(values[0], values[1], values[2]);
    if (values[0] < 1 || !date.isValid() || values[3] > 23 || values[4] > 59 || values[5] > 59)
        return std::nullopt;
    return QDateTime(date, QTime(values[3], values[4], values[5]), Qt::UTC);
}
