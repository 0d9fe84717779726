/*
 * Writes an object value as one line of text, reads that text back, and offers both directions to
 * SQL as two SQLite functions. ObjectText and TextReader are two halves of one format, so a change
 * to quoting or separators in one must be made in the other. makeObject turns SQL arguments into
 * items and hands them to ObjectText; attribute goes through ParseObjectText and converts one item
 * back to an SQL value. An object inside an object travels as its finished text and is parsed
 * again when its own attributes are asked for.
 */
#include "platform/db/sample/sampleobjectvalue.h"

#include "platform/db/sample/samplefunctions.h"

#include <sqlite3.h>

namespace sample {

QString ObjectText(const QString& typeName, const std::vector<ObjectItem>& items)
{
    QString out = typeName + QLatin1Char('(');
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += QStringLiteral(", ");
        const ObjectItem& item = items[i];
        switch (item.kind) {
        case ObjectItem::Kind::Null:
            out += QStringLiteral("NULL");
            break;
        case ObjectItem::Kind::Text:
            // A quote inside the text is doubled, so that it cannot end the literal: O'Neil is
            // written as 'O''Neil', and TextReader::item() folds the pair back into one.
            out += QLatin1Char('\'') + QString(item.text).replace(QLatin1Char('\''), QStringLiteral("''")) +
                   QLatin1Char('\'');
            break;
        case ObjectItem::Kind::Number:
        case ObjectItem::Kind::Object:
            out += item.text;
            break;
        }
    }
    return out + QLatin1Char(')');
}

namespace {

class TextReader
{
public:
    explicit TextReader(const QString& text)
        : m_text(text)
    {
    }

    std::optional<ObjectParts> object()
    {
        const qsizetype start = m_at;
        while (m_at < m_text.size() && m_text[m_at] != QLatin1Char('('))
            ++m_at;
        // A type name needs at least one character before the parenthesis, so "(1)" and the empty
        // string are no object's text.
        if (m_at == start || m_at >= m_text.size())
            return std::nullopt;
        ObjectParts parts;
        parts.typeName = m_text.mid(start, m_at - start);
        ++m_at;
        if (peek() == QLatin1Char(')')) {
            ++m_at;
            return parts;
        }
        for (;;) {
            std::optional<ObjectItem> item = this->item();
            if (!item)
                return std::nullopt;
            parts.items.push_back(std::move(*item));
            if (peek() == QLatin1Char(',')) {
                // Steps over the comma and the blank that ObjectText writes after it, without
                // looking at the second character.
                m_at += 2;
                continue;
            }
            if (peek() != QLatin1Char(')'))
                return std::nullopt;
            ++m_at;
            return parts;
        }
    }

    bool atEnd() const { return m_at == m_text.size(); }

private:
    QChar peek() const { return m_at < m_text.size() ? m_text[m_at] : QChar(); }

    std::optional<ObjectItem> item()
    {
        ObjectItem item;
        const QChar c = peek();
        if (c == QLatin1Char('\'')) {
            item.kind = ObjectItem::Kind::Text;
            for (++m_at; m_at < m_text.size(); ++m_at) {
                if (m_text[m_at] == QLatin1Char('\'')) {
                    // Two quotes in a row stand for one within the text; a single one ends it.
                    // Text that runs out before its closing quote gives nullopt.
                    if (m_at + 1 < m_text.size() && m_text[m_at + 1] == QLatin1Char('\'')) {
                        item.text += QLatin1Char('\'');
                        ++m_at;
                        continue;
                    }
                    ++m_at;
                    return item;
                }
                item.text += m_text[m_at];
            }
            return std::nullopt;
        }
        const qsizetype start = m_at;
        // NULL counts only as a whole item. Without the look at the following character, a nested
        // object whose type name starts with NULL would be cut short.
        if (m_text.mid(m_at, 4) == QLatin1String("NULL") &&
            (m_at + 4 >= m_text.size() || m_text[m_at + 4] == QLatin1Char(',') ||
             m_text[m_at + 4] == QLatin1Char(')'))) {
            m_at += 4;
            return item;
        }
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.')) {
            while (m_at < m_text.size() && m_text[m_at] != QLatin1Char(',') &&
                   m_text[m_at] != QLatin1Char(')'))
                ++m_at;
            item.kind = ObjectItem::Kind::Number;
            item.text = m_text.mid(start, m_at - start);
            return item;
        }
        // object() is called for its effect on m_at: the parts it returns are dropped, and the
        // nested object is kept as the stretch of text it covered.
        if (!object())
            return std::nullopt;
        item.kind = ObjectItem::Kind::Object;
        item.text = m_text.mid(start, m_at - start);
        return item;
    }

    // A reference, so the string handed to the constructor must outlive the reader.
    const QString& m_text;
    qsizetype m_at = 0;
};

QString objectArgumentText(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    const QByteArray u = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is gone when this
    // function returns.
    sqlite3_result_text(ctx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

void makeObject(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const QString kinds = objectArgumentText(argv[1]);
    std::vector<ObjectItem> items;
    for (int i = 2; i < argc; ++i) {
        ObjectItem item;
        // Attributes start at argv[2], so the letter for argument i is at i - 2. An attribute
        // beyond the end of the letters gets a null QChar and is kept as text.
        const QChar kind = i - 2 < kinds.size() ? kinds[i - 2] : QChar();
        const int type = sqlite3_value_type(argv[i]);
        if (type == SQLITE_NULL)
            item.kind = ObjectItem::Kind::Null;
        else if (kind == QLatin1Char('O'))
            item = {ObjectItem::Kind::Object, objectArgumentText(argv[i])};
        else if (kind == QLatin1Char('N') && type == SQLITE_INTEGER)
            item = {ObjectItem::Kind::Number,
                    OraNumberText(static_cast<qint64>(sqlite3_value_int64(argv[i])))};
        else if (kind == QLatin1Char('N') && type == SQLITE_FLOAT)
            item = {ObjectItem::Kind::Number, OraNumberText(sqlite3_value_double(argv[i]))};
        else
            item = {kind == QLatin1Char('N') ? ObjectItem::Kind::Number : ObjectItem::Kind::Text,
                    objectArgumentText(argv[i])};
        items.push_back(std::move(item));
    }
    resultText(ctx, ObjectText(objectArgumentText(argv[0]), items));
}

void attribute(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::optional<ObjectParts> parts = ParseObjectText(objectArgumentText(argv[0]));
    const qint64 n = sqlite3_value_int64(argv[1]);
    // Attributes count from 1. Unreadable text and an n outside 1 to the item count both give
    // NULL, not an SQL error.
    if (!parts || n < 1 || n > static_cast<qint64>(parts->items.size())) {
        sqlite3_result_null(ctx);
        return;
    }
    const ObjectItem& item = parts->items[static_cast<size_t>(n - 1)];
    switch (item.kind) {
    case ObjectItem::Kind::Null:
        sqlite3_result_null(ctx);
        break;
    case ObjectItem::Kind::Number: {
        bool whole = false;
        // Digits that fit 64 bits go back as an integer, the rest as a double: "42" gives the
        // integer 42, "1.5" the double 1.5.
        const qint64 i = item.text.toLongLong(&whole);
        if (whole)
            sqlite3_result_int64(ctx, i);
        else
            sqlite3_result_double(ctx, item.text.toDouble());
        break;
    }
    case ObjectItem::Kind::Text:
    case ObjectItem::Kind::Object:
        resultText(ctx, item.text);
        break;
    }
}

} // namespace

std::optional<ObjectParts> ParseObjectText(const QString& text)
{
    TextReader reader(text);
    std::optional<ObjectParts> parts = reader.object();
    // Text left after the closing parenthesis spoils the whole: "P(1)x" gives nullopt.
    if (!parts || !reader.atEnd())
        return std::nullopt;
    return parts;
}

void RegisterObjectFunctions(sqlite3* db)
{
    // An argument count of -1 lets SQLite accept a varying number of arguments, as each type has
    // its own number of attributes.
    sqlite3_create_function_v2(db, "ora_object", -1, SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC,
                               nullptr, makeObject, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_object_attr", 2,
                               SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC, nullptr, attribute,
                               nullptr, nullptr, nullptr);
}

} // namespace sample
