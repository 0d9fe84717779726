#pragma once

#include "platform/excel/excelvalue.h"

#include <QByteArray>
#include <QList>
#include <QString>

class XlsxPackage;

// Copies a rectangle of a worksheet's XML to other places of the same sheet, as Excel's
// Copy does: every cell of the target takes the source cell's format, value and formula,
// with the formula's relative references moved; merged cells inside the source are merged
// at the target too, and merged cells the target cuts into are split. Copying whole rows
// also carries the rows' heights and formats, whole columns the columns' widths.
class XlsxRangeCopy
{
public:
    XlsxRangeCopy(const XlsxPackage& package, const QString& part);

    // The sheet with `source` copied to each target (its top left cell), in order: a
    // later target takes the place of an earlier one where they overlap. The source is read
    // as the sheet stands before any copy. `formulasMoved` tells whether a formula was
    // copied, whose stored result is then dropped for Excel to calculate again.
    QByteArray apply(const QByteArray& xml, const ExcelRange& source,
                     const QList<std::pair<int, int>>& targets, bool* formulasMoved);

private:
    const XlsxPackage& m_package;
    const QString& m_part;
};
