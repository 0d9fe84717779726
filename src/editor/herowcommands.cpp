#include "editor/herowcommands.h"

#include "editor/hemeasure.h"

namespace {

QString RowText(const TEditorScreenStrings& List, int R)
{
    return R >= 0 && R < List.Count() ? List.StringRef(R) : QString();
}

} // namespace

void ReplaceRowRange(TEditorScreenStrings& List, int Top, int Bottom, const QString& Text)
{
    const int last = List.Count() - 1;
    int count = Bottom - Top + 1;
    if (Top > last)
        count = 0;
    else if (Bottom > last)
        count = Bottom - Top;
    List.UpdateRows(Top, count, Text);
}

int RewriteRows(TEditorScreenStrings& List, TEditorSelectionModel* Sel, int First, int Last,
                const TRowRewrite& Edit, int CaretRow, int CaretCol, int CaretChars)
{
    const TEditorMeasure m = List.Measure();
    // Taken before the ends move: which end the anchor stands at.
    const bool forward = Sel && Sel->RunsForward();
    int caretCol = CaretCol;
    QString text;
    bool changed = false;
    for (int r = First; r <= Last; ++r) {
        const QString row = RowText(List, r);
        const std::optional<QString> newRow = Edit.NewRow(r, row);
        if (!newRow) {
            text += row;
        } else {
            changed = changed || *newRow != row;
            if (Sel && (r == First || r == Last)) {
                const QByteArray codes = ColumnCodeString(*newRow, m);
                if (r == First)
                    Sel->MoveStart(Edit.MapColumn(row, *newRow, Sel->Draw.Sc, Sel->Str.Sc), codes, forward);
                if (r == Last && Sel->Str.Ec != -1)
                    Sel->MoveEnd(Edit.MapColumn(row, *newRow, Sel->Draw.Ec, Sel->Str.Ec + 1), codes, forward);
            }
            if (r == CaretRow)
                caretCol = Edit.MapColumn(row, *newRow, CaretCol, CaretChars);
            text += *newRow;
        }
        List.AddRowBreak(r, text);
    }
    if (changed)
        ReplaceRowRange(List, First, Last, text);
    return caretCol;
}

void RewriteBoxRows(TEditorScreenStrings& List, const TEditorSelectionModel& Sel,
                    const std::function<bool(int R, QString& Row)>& Edit)
{
    int first = 0, last = 0;
    Sel.BoxRows(first, last);
    QString text;
    bool changed = false;
    for (int r = first; r <= last; ++r) {
        QString row = RowText(List, r);
        if (Edit(r, row))
            changed = true;
        text += row;
        List.AddRowBreak(r, text);
    }
    if (changed)
        ReplaceRowRange(List, first, last, text);
}
