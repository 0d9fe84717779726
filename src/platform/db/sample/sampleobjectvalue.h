#pragma once

// Values of object types in SQL: held as the text Oracle's tools show for them,
// TYPE_NAME(attribute, ...) with numbers as numbers, texts and dates quoted, NULL, and
// objects inside as their own text. The text is parsed back in one place.

#include <QString>

#include <optional>
#include <vector>

struct sqlite3;

namespace sample {

struct ObjectItem
{
    enum class Kind { Null, Number, Text, Object } kind = Kind::Null;
    QString text; // a number's digits, a text (unquoted), an object's own text
};

QString ObjectText(const QString& typeName, const std::vector<ObjectItem>& items);

// The type's name and the attributes of an object's text; none when it is no object's text.
struct ObjectParts
{
    QString typeName;
    std::vector<ObjectItem> items;
};
std::optional<ObjectParts> ParseObjectText(const QString& text);

// ora_object(type name, kinds, attributes...) makes an object's text, `kinds` one letter an
// attribute ('O' an object, 'T' a text or date, 'N' a number); ora_object_attr(object, n)
// gives its n-th attribute (from 1) as SQL holds such a value, NULL for a NULL object.
void RegisterObjectFunctions(sqlite3* db);

} // namespace sample
