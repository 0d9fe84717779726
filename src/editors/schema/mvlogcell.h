#pragma once

// How the log page's grid writes one cell of a materialized view log's rows.

#include <QString>

class TqzField;

enum class TMViewLogCellPaint {
    Grid,  // the grid's own painting
    Null,  // "(NULL)" in blue at the left
    Right, // the text right-aligned
    Left   // the text at the left
};

struct TMViewLogCell
{
    TMViewLogCellPaint Paint = TMViewLogCellPaint::Grid;
    QString Text;
};

// Integers, floating and decimal numbers right-aligned; bytes as upper-case hexadecimal and
// large integers at the left; a NULL marked while showNull is on; other types left to the grid.
TMViewLogCell MViewLogCell(const TqzField& field, bool showNull);
