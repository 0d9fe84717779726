// What the editor offers in place of a multi-line edit control: clipboard and undo commands,
// the selection as offsets, lines and their lengths, and positions of characters.

#include "editor/heditor.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

bool TEditor::EditCanUndo() const
{
    return !FReadOnly && CanUndo();
}

bool TEditor::EditUndo()
{
    if (FReadOnly || !CanUndo())
        return false;
    Undo();
    return true;
}

bool TEditor::EditRedo()
{
    if (FReadOnly || !CanRedo())
        return false;
    Redo();
    return true;
}

void TEditor::Cut()
{
    if (FReadOnly || !Selected())
        QGuiApplication::clipboard()->setText(QString());
    else
        CutToClipboard();
}

void TEditor::Copy()
{
    if (Selected())
        CopyToClipboard();
    else
        QGuiApplication::clipboard()->setText(QString());
}

void TEditor::Paste()
{
    if (!FReadOnly)
        PasteFromClipboard();
}

void TEditor::Clear()
{
    if (!FReadOnly)
        ClearSelection();
}

QString TEditor::Text() const
{
    return FLines->Text();
}

void TEditor::SetText(const QString& Value)
{
    if (!FReadOnly)
        FLines->SetText(Value);
}

int TEditor::TextLength() const
{
    return GetTextLen(*FList);
}

void TEditor::GetSel(int& Start, int& End) const
{
    Start = SelStart();
    End = Start + SelLength();
}

void TEditor::SetSel(int Start, int End)
{
    if (Start == 0 && End == -1) {
        SelectAll();
        return;
    }
    SetSelStart(std::min(Start, End));
    SetSelLength(std::abs(End - Start));
}

void TEditor::ScrollCaretIntoView()
{
    if (FRow < FTopRow || FRow > FTopRow + FRowCount - 1)
        SetTopRow(FRow - FRowCount / 3);
    if (FCol < FTopCol || FCol > FTopCol + FColCount - 1)
        SetTopCol(FCol - FColCount / 3);
}

void TEditor::SetModify(bool Value)
{
    if (!FReadOnly)
        FModified = Value;
}

int TEditor::LineIndex(int Line) const
{
    const int row = Line == -1 ? FRow : Line;
    if (row < 0 || row >= FList->Count())
        return -1;
    return TextOffset(*FList, row, 0);
}

int TEditor::LineLength(int Offset) const
{
    if (Offset == -1) {
        if (SelectedData())
            return int(RowString(FSel.Str.Er).size()) - (FSel.Str.Ec - FSel.Str.Sc + 1);
        return int(RowString(FRow).size());
    }
    return int(RowString(LineFromChar(Offset)).size());
}

void TEditor::ReplaceSel(const QString& Value)
{
    if (!FReadOnly)
        SetSelTextBuf(Value);
}

QString TEditor::GetLine(int Line, int MaxChars) const
{
    if (Line < 0 || Line >= FList->Count() || MaxChars <= 0)
        return QString();
    return FList->StringRef(Line).left(MaxChars);
}

int TEditor::LineFromChar(int Offset) const
{
    if (Offset == -1)
        return SelectedData() ? FSel.Str.Sr : FRow;
    return OffsetToPosition(*FList, Offset).Row;
}

void TEditor::EmptyUndoBuffer()
{
    if (!FReadOnly)
        FList->UndoObj()->Clear();
}

QPoint TEditor::PosFromChar(int Offset) const
{
    const TRowPosition p = OffsetToPosition(*FList, Offset);
    const QString row = RowString(p.Row);
    const int col = ExpandTabLength(QStringView(row).left(p.CharIndex), Measure());
    return QPoint((col - FTopCol) * FFontWidth + LeftMargin(), (p.Row - FTopRow) * RowHeight() + TopMargin());
}

int TEditor::CharFromPos(const QPoint& Pos, int* ARow) const
{
    if (!viewport()->rect().contains(Pos))
        return -1;
    int r = 0, c = 0;
    PosToRowCol(Pos.x(), Pos.y(), r, c, true);
    r = std::clamp(r, 0, FList->Count());
    const QByteArray codes = ColumnCodes(r);
    if (c > 0 && c < codes.size() && codes.at(c) == '5')
        --c;
    const int index = ColumnToCharIndex(codes, c, int(RowString(r).size()));
    if (ARow)
        *ARow = r;
    return TextOffset(*FList, r, index);
}
