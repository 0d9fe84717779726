/*
 * Keeps named text values and replaces the references to them in a text. Names are upper-cased
 * both when stored and when looked up, so define, undefine and find agree whatever the case.
 * substitute goes through the text once from left to right, takes values through find and, after a
 * doubled prefix, stores the answer through define. SubstitutionVerifyText then compares the text
 * before and after, line by line.
 */
#include "platform/db/qzsubstitution.h"

#include <QStringList>

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

} // namespace

bool TqzSubstitutionVariables::IsValidName(QStringView name)
{
    if (name.isEmpty() || name.front().isDigit())
        return false;
    for (const QChar c : name)
        if (!isNameChar(c))
            return false;
    return true;
}

void TqzSubstitutionVariables::define(const QString& name, const QString& text, bool number)
{
    const QString key = name.toUpper();
    // Overwriting in place keeps the variable's position in the order of definition.
    for (auto& [known, value] : m_values) {
        if (known == key) {
            value = Value{text, number};
            return;
        }
    }
    m_values.emplace_back(key, Value{text, number});
}

void TqzSubstitutionVariables::undefine(const QString& name)
{
    const QString key = name.toUpper();
    std::erase_if(m_values, [&key](const auto& entry) { return entry.first == key; });
}

// The pointer leads into m_values, so a later define or undefine can leave it dangling.
const TqzSubstitutionVariables::Value* TqzSubstitutionVariables::find(const QString& name) const
{
    const QString key = name.toUpper();
    for (const auto& [known, value] : m_values)
        if (known == key)
            return &value;
    return nullptr;
}

QString TqzSubstitutionVariables::substitute(const QString& text, const Asker& ask)
{
    if (!m_enabled || !text.contains(m_prefix))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) != m_prefix) {
            out += text.at(i++);
            continue;
        }
        const bool keep = i + 1 < text.size() && text.at(i + 1) == m_prefix;
        const qsizetype start = i + (keep ? 2 : 1);
        qsizetype end = start;
        while (end < text.size() && isNameChar(text.at(end)))
            ++end;
        if (end == start) {
            // Not a reference: the character stands as it is.
            out += text.mid(i, start - i);
            i = start;
            continue;
        }
        const QString name = text.mid(start, end - start);
        QString value;
        if (const Value* known = find(name)) {
            value = known->text;
        } else {
            const std::optional<QString> answer =
                ask ? ask(QStringLiteral("Enter value for %1: ").arg(name)) : std::nullopt;
            value = answer.value_or(QString());
            // After a single prefix the answer is not kept, and the same name further on asks
            // again.
            if (keep)
                define(name, value);
        }
        // The value goes straight to the output and is not scanned again: a prefix character
        // inside it stays as text.
        out += value;
        i = end;
        if (i < text.size() && text.at(i) == QLatin1Char('.'))
            ++i;
    }
    return out;
}

QString SubstitutionVerifyText(const QString& before, const QString& after)
{
    const QStringList old = before.split(QLatin1Char('\n'));
    const QStringList now = after.split(QLatin1Char('\n'));
    QString text;
    for (qsizetype n = 0; n < std::max(old.size(), now.size()); ++n) {
        // value(n) is empty past the end of a list, so texts with different numbers of lines can
        // still be compared.
        const QString was = old.value(n);
        const QString is = now.value(n);
        if (was == is)
            continue;
        text += QStringLiteral("old %1: %2\n").arg(n + 1, 3).arg(was);
        text += QStringLiteral("new %1: %2\n").arg(n + 1, 3).arg(is);
    }
    return text;
}
