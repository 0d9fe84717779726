#include "editor/helines.h"

namespace {
struct CaretUpdate
{
    TEditorClient* e;
    explicit CaretUpdate(TEditorClient* x)
        : e(x)
    {
        if (e)
            e->CaretBeginUpdate();
    }
    ~CaretUpdate()
    {
        if (e)
            e->CaretEndUpdate();
    }
};

const QString CrLf = QStringLiteral("\r\n");
} // namespace

int TEditorStrings::LineToRow(int Index) const
{
    return FList->LineToRow(Index);
}

int TEditorStrings::Count() const
{
    return FList->LineCount();
}

QString TEditorStrings::Get(int Index) const
{
    if (!FList->WordWrap())
        return FList->Get(Index);
    if (Index < 0 || Index >= Count())
        throw EStringListError();
    QString s;
    int rows = 0;
    TRowAttribute last;
    FList->ReadRows(LineToRow(Index), -1, s, rows, last);
    while (s.endsWith(QLatin1Char('\n')))
        s.chop(2);
    return s;
}

void TEditorStrings::Put(int Index, const QString& S)
{
    if (FEditor)
        FEditor->CleanSelection();
    const int R = LineToRow(Index);
    if (R < 0 || R >= FList->Count())
        throw EStringListError();
    const int E = FList->LineEndRow(R);
    QString T = S;
    FList->AddRowBreak(E, T);
    CaretUpdate caret(FEditor);
    FList->UpdateRows(R, E - R + 1, T);
    if (FEditor)
        FEditor->MoveCaretToIndex(R, int(T.size()));
}

void TEditorStrings::Insert(int Index, const QString& S)
{
    const int R = LineToRow(Index);
    if (R == FList->Count()) {
        Add(S);
        return;
    }
    if (R < 0 || R > FList->Count())
        throw EStringListError();
    if (FEditor)
        FEditor->CleanSelection();
    CaretUpdate caret(FEditor);
    FList->UpdateRows(R, 0, S + CrLf);
    if (FEditor)
        FEditor->MoveCaretToIndex(R, int(S.size()) + 2);
}

int TEditorStrings::Add(const QString& S)
{
    const int result = Count();
    if (FEditor)
        FEditor->CleanSelection();
    const int N = FList->Count();
    CaretUpdate caret(FEditor);
    int start;
    QString T;
    if (N > 0 && FList->Rows(N - 1) != raCrlf) {
        start = N - 1;
        T = FList->Get(N - 1) + CrLf + S;
        FList->UpdateRows(N - 1, 1, T);
    } else {
        start = N;
        T = S + CrLf;
        FList->UpdateRows(N, 0, T);
    }
    if (FEditor)
        FEditor->MoveCaretToIndex(start, int(T.size()));
    return result;
}

void TEditorStrings::Delete(int Index)
{
    if (FEditor)
        FEditor->CleanSelection();
    const int R = LineToRow(Index);
    if (R < 0 || R >= FList->Count())
        throw EStringListError();
    CaretUpdate caret(FEditor);
    FList->UpdateRows(R, FList->LineEndRow(R) - FList->LineStartRow(R) + 1, QString());
    if (FEditor)
        FEditor->MoveCaretToIndex(R, 0);
}

void TEditorStrings::Clear()
{
    FList->Clear();
}

QString TEditorStrings::Text() const
{
    return JoinRows(*FList);
}

void TEditorStrings::SetText(const QString& Value)
{
    BeginUpdate();
    struct End
    {
        TEditorStrings* s;
        ~End() { s->EndUpdate(); }
    } end{this};
    FList->SetText(Value);
}

void TEditorStrings::Assign(const QStringList& Source)
{
    QString text;
    for (const QString& line : Source)
        text += line + CrLf;
    SetText(text);
    if (FEditor) {
        FEditor->SetRow(FList->Count());
        FEditor->SetCol(0);
    }
}

void TEditorStrings::BeginUpdate()
{
    ++FUpdateCount;
    FList->BeginUpdate();
    if (FEditor)
        FEditor->BeginLinesUpdate();
}

void TEditorStrings::EndUpdate()
{
    --FUpdateCount;
    FList->EndUpdate();
    if (FEditor)
        FEditor->EndLinesUpdate();
    if (FUpdateCount == 0)
        FList->RefreshClients();
}
