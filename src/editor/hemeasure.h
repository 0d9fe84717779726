#pragma once
// Columns of a row text: the column code string, tab expansion, widths and the
// conversions between columns, character indexes and text offsets.

#include "editor/heclient.h"
#include "editor/hestrings.h"

#include <QByteArray>
#include <QString>

// The default word delimiters of an editor.
TCharSet EditorDefaultDelimiters();

// Everything that decides how a row text maps to columns.
struct TEditorMeasure
{
    int TabSpaceCount = 8;
    bool WordWrap = false;
    int WrapByte = 80;
    bool CjkFont = false;
    TCharSet Delimiters = EditorDefaultDelimiters();
};

constexpr int MaxColumns = 10000;

// One code per column: '1' narrow, '2' narrow delimiter, '3' tab filler, '4' and '5' the
// two columns of a double-width character. Limited to WrapByte + 3 codes with word wrap,
// MaxColumns without.
QByteArray ColumnCodeString(QStringView S, const TEditorMeasure& M);
// Width in columns: the length of the column code string.
int ExpandTabLength(QStringView S, const TEditorMeasure& M);
// Tabs replaced by ESC characters, one per column; for drawing and measuring only.
QString ExpandTab(const QString& S, const TEditorMeasure& M);
int IndentWidth(const QString& S, const TEditorMeasure& M);
bool IsNarrowChar(const QString& S);

// 1-based columns and character indexes.
int ColumnShift(const QByteArray& Codes, int Col);
int ColumnToIndexUp(const QByteArray& Codes, int Col);
int ColumnToIndexDown(const QByteArray& Codes, int Col);
// Character index (0-based) under display column Col (0-based) of a row, bounded by Len.
int ColumnToCharIndex(const QByteArray& Codes, int Col, int Len);

// Row access with defaults outside 0..Count-1: an empty text, raEof, width 0.
QString RowString(const TRowAttributeStringList& Rows, int Index);
TRowAttribute RowAttribute(const TRowAttributeStringList& Rows, int Index);
int RowWidth(const TRowAttributeStringList& Rows, const TEditorMeasure& M, int Index);
QString ExpandedRow(const TRowAttributeStringList& Rows, const TEditorMeasure& M, int Index);

// The character index in the logical line of display position (ARow, ACol): -1 when
// ARow < 0, ARow > row count or ACol < 0.
int ColToChar(const TRowAttributeStringList& Rows, const TEditorMeasure& M, int ARow, int ACol);
// Lines the line-number bar counts: the end-of-text row after a final break is one.
int GetLineNumberCount(const TRowAttributeStringList& Rows);

// Text offsets: a raCrlf row counts its length plus 2, any other row its length.
struct TRowPosition
{
    int Row = 0;
    int CharIndex = 0;
    bool operator==(const TRowPosition&) const = default;
};
int TextOffset(const TRowAttributeStringList& Rows, int Row, int CharIndex);
int GetTextLen(const TRowAttributeStringList& Rows);
// The position of an offset (the raEof row counts its length plus 1, so the offset after
// the last character lands at the end of the last row); past the end: (row count, 0).
TRowPosition OffsetToPosition(const TRowAttributeStringList& Rows, int Offset);
// Walks Count characters forward from a position, rows counted as above.
TRowPosition AdvancePosition(const TRowAttributeStringList& Rows, TRowPosition From, int Count);

enum TEditorSelectionMode : quint8 { smLine, smBox };

// A selection: in character indexes (Ec inclusive) or in display columns (Ec exclusive).
struct TSelectedPosition
{
    int Sr = 0;
    int Er = 0;
    int Sc = 0;
    int Ec = 0;
};

// SelLength and SelText of a selection given in both forms.
int SelectionLength(const TRowAttributeStringList& Rows, const TSelectedPosition& SelStr,
                    const TSelectedPosition& SelDraw, TEditorSelectionMode Mode, const TEditorMeasure& M);
QString SelectionText(const TRowAttributeStringList& Rows, const TSelectedPosition& SelStr,
                      const TSelectedPosition& SelDraw, TEditorSelectionMode Mode, const TEditorMeasure& M);
// Rows joined, CR LF after every raCrlf row.
QString JoinRows(const TRowAttributeStringList& Rows);
