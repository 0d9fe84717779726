#pragma once
// A plain editor for the row list: it answers the list's questions and records what the
// list tells it.

#include "editor/editorfountain.h"
#include "editor/herows.h"

#include <QStringList>

#include <vector>

class FakeEditor : public TEditorClient
{
public:
    explicit FakeEditor(TEditorScreenStrings* list)
        : List(list)
    {
        list->AddClient(this);
    }
    ~FakeEditor() override { List->RemoveClient(this); }

    TEditorScreenStrings* List;
    TEditorFountain Fountain;
    int Tab = 8;
    bool Cjk = false;
    int Screen = 10;
    bool Focus = false;
    bool Loading = false;
    int CaretRow = 0;
    int CaretCol = 0;
    int Top = 0;
    std::vector<TEditorDrawInfo> Changes;
    std::vector<int> Invalidated;
    int Refreshes = 0;

    // The SQL settings every editor of the system uses.
    void UseSqlColouring()
    {
        Fountain.Commenter = QStringLiteral("--");
        Fountain.Quotation = QStringLiteral("'");
        Fountain.DoubleQuotation = QStringLiteral("'");
        TFountainBracketItem* b = Fountain.Brackets()->Add();
        b->SetLeftBracket(QStringLiteral("/*"));
        b->SetRightBracket(QStringLiteral("*/"));
    }

    int TabSpaceCount() const override { return Tab; }
    bool UsesCjkFont() const override { return Cjk; }
    TCharSet Delimiters() const override { return EditorDefaultDelimiters(); }
    TFountain* ActiveFountain() const override { return const_cast<TEditorFountain*>(&Fountain); }
    int ScreenRows() const override { return Screen; }
    bool IsLoading() const override { return Loading; }
    bool HasFocus() const override { return Focus; }
    int Row() const override { return CaretRow; }
    int Col() const override { return CaretCol; }
    void SetRow(int Value) override { CaretRow = Value; }
    void SetCol(int Value) override { CaretCol = Value; }
    int TopRow() const override { return Top; }
    void SetTopRow(int Value) override { Top = Value; }
    void MoveCaretToIndex(int Row, int Index) override
    {
        const TRowPosition p = AdvancePosition(*List, {Row, 0}, Index);
        CaretRow = p.Row;
        CaretCol =
            p.Row < List->Count()
                ? ExpandTabLength(QStringView(List->StringRef(p.Row)).left(p.CharIndex), List->Measure())
                : 0;
    }
    void DoChange() override { Changes.push_back(List->DrawInfo()); }
    void InvalidateRow(int Row) override { Invalidated.push_back(Row); }
    void RefreshClient() override { ++Refreshes; }
};

// A list of rows written as UTF-8 literals.
inline QStringList L(std::initializer_list<const char*> rows)
{
    QStringList out;
    for (const char* r : rows)
        out << QString::fromUtf8(r);
    return out;
}

// Rows as "text$" (line break), "text>" (wrapped) or "text#" (end of text), with marks as
// "{1,3}" after them.
inline QStringList Dump(const TRowAttributeStringList& rows)
{
    QStringList out;
    for (int r = 0; r < rows.Count(); ++r) {
        QString s = rows.Get(r);
        switch (rows.Rows(r)) {
        case raCrlf:
            s += QLatin1Char('$');
            break;
        case raWrapped:
            s += QLatin1Char('>');
            break;
        case raEof:
            s += QLatin1Char('#');
            break;
        default:
            s += QLatin1Char('!');
            break;
        }
        const TRowMarks m = rows.RowMarks(r);
        if (m) {
            QStringList marks;
            for (int i = 0; i < 16; ++i)
                if (m & (1u << i))
                    marks << QString::number(i);
            s += QLatin1Char('{') + marks.join(QLatin1Char(',')) + QLatin1Char('}');
        }
        out << s;
    }
    return out;
}
