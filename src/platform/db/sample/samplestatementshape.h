#pragma once

// Statements that differ only in their literals share one translation: a single-row
// INSERT ... VALUES whose values are plain literals is keyed by its text with those literals
// taken out, and its translation binds them as SQLite parameters (so the prepared SQLite
// statement serves every such text too).

#include "platform/db/sample/sampletranslator.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace sample {

// A text's shape: the key shared by its kin, and its literals as they are bound.
struct StatementShape
{
    QString key;
    QString classes;                        // one letter a literal: S string, I integer, D decimal
    std::vector<QVariant> literals;         // UTF-8 text (QByteArray), qint64 or double
    std::vector<std::pair<int, int>> spans; // of the literals in the text
};

// The shape of a text, or none when the text is no such INSERT (the text is then translated
// on its own).
std::optional<StatementShape> ShapeOf(const QString& sql);

// The shared translation of a shape, made from two translations of texts of that shape with
// different made-up literals (`translate` translates a text): none when the literals do not
// stand alone in the SQLite text, or the translation depends on them in any other way.
std::shared_ptr<const Translation>
ShapeTranslation(const QString& sql, const StatementShape& shape,
                 const std::function<std::shared_ptr<const Translation>(const QString&)>& translate);

// A text's own translation: the shape's with the text's literals.
std::shared_ptr<Translation> WithLiterals(const Translation& shared, const StatementShape& shape);

} // namespace sample
