#pragma once

#include <QString>
#include <QStringList>

// Excel's rules for sheet names. A workbook that breaks them does not open in Excel, so
// the layer refuses such a name before it reaches a file.
namespace SheetNames {

inline constexpr int MaxLength = 31;

// The reason the name may not be used beside the others, or an empty text when it may.
// Names are compared without regard to case, as Excel does.
QString problemWith(const QString& name, const QStringList& others);

// Throws EExcelError (BadSheetName) with the reason.
void check(const QString& name, const QStringList& others);

// A name Excel takes beside the others, made from `wanted`: the characters it refuses left
// out, quotes dropped from both ends, cut to MaxLength, and, when that name is taken, its
// end replaced by "(2)", "(3)" ... until it is free. "Sheet" stands for an empty result.
QString usable(const QString& wanted, const QStringList& others);

} // namespace SheetNames
