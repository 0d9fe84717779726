#pragma once

#include <QString>

// The layout settings of the SQL formatter. The fields carry the names and defaults of the
// FORMAT settings; callers pass them in explicitly, so that a preview of other values never
// touches the user's own settings.
struct TqzFormatOption
{
    int Indent = 4;       // blanks per level of PL/SQL blocks and CASE branches
    int ItemReturn = 0;   // 0 one list item per line, 1 items stay on one line
    int ReservePos = 0;   // 0 clause keywords right-aligned in their cell, 1 left-aligned
    int CommaPos = 0;     // 0 comma at the start of the next line, 1 at the end of the line
    int AndPos = 0;       // 0 AND/OR at the start of the next line, 1 at the end of the line
    int ReserveTrans = 0; // reserved words: 0 upper case, 1 lower case, 2 unchanged
    int ItemTrans = 0;    // every other word: 0 upper case, 1 lower case, 2 unchanged
};

// Rewrites SQL or PL/SQL text into the fixed layout that the options describe, in one pass.
// Quoted text and comments are copied as they stand. Line breaks written are CR LF. Never fails.
QString FormatSQL(const QString& text, const TqzFormatOption& options);
