#pragma once

#include <QString>

// Sheet references in the formulas of defined names ("Sheet1!$A$1", "'My sheet'!A1"), so
// that names follow a sheet that is copied, renamed or deleted as Excel's own do.
namespace FormulaRefs {

// The name as a formula writes it: quoted (with inner quotes doubled) unless it is a plain word.
QString quotedSheet(const QString& sheet);

// Replaces every reference to `sheet` (compared without regard to case) by `replacement`,
// which stands before the "!" as it is: a quoted sheet name, or "#REF" for a deleted sheet.
// Text inside string literals is left alone.
QString replaceSheet(const QString& formula, const QString& sheet, const QString& replacement);

// The formula as Excel writes it when the cell that holds it is copied `rows` down and
// `columns` right (negative: up, left): relative references move, absolute ("$") parts stay,
// and a reference moved off the sheet becomes "#REF!". Cell references ("B3", "$B$3"),
// ranges of them, whole rows ("3:5") and whole columns ("B:D"), also on other sheets.
QString moveReferences(const QString& formula, int rows, int columns);

} // namespace FormulaRefs
