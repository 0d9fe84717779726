// The token under a point of the editor and its selection: the logical line under the point
// is parsed from its first row, by the active fountain's parser or by the plain tokenizer.

#include "editor/heditor.h"

#include <memory>

TTokenParser::TTokenParser(TFountain*)
    : TFountainParser(nullptr, false)
{
}

namespace {

struct TTokenHit
{
    bool Found = false;
    int StartRow = 0; // first row of the logical line
    int Start = 0;    // in the line
    int Length = 0;
    QString Text;
    QChar Kind;
};

} // namespace

// Parses the logical line under Pos and answers the token whose span holds the point; with
// StatsPack a token's text is the report heading it belongs to.
static TTokenHit TokenAt(TEditor& Ed, TEditorScreenStrings& List, const QPoint& Pos, bool UseFountain,
                         bool KeepBracket, bool StatsPack)
{
    TTokenHit hit;
    TEditorStrInfo info;
    if (!Ed.PosToStrInfo(Pos, info))
        return hit;
    const int r0 = List.LineStartRow(info.Line);
    int offset = info.CharIndex;
    for (int r = r0; r < info.Line; ++r)
        offset += int(List.StringRef(r).size());

    TRowAttributeData state;
    state.BracketIndex = -2;
    if (UseFountain) {
        if (List.Brackets(r0) == -2) // not computed yet
            List.UpdateRowStates(r0, false);
        state = Ed.GetListData(r0);
        if (!KeepBracket)
            state.BracketIndex = -2;
    }
    QString text;
    int rowsRead = 0;
    TRowAttribute last = raInvalid;
    List.ReadRows(r0, -1, text, rowsRead, last);

    std::unique_ptr<TFountainParser> parser;
    if (UseFountain)
        parser = Ed.ActiveFountain()->CreateParser();
    else
        parser = std::make_unique<TTokenParser>();
    parser->NewData(text, state);
    while (parser->NextToken() != tkEnd) {
        const int start = parser->SourcePos();
        if (start > offset)
            break;
        const QString token = StatsPack ? parser->TokenStringStatsPack() : parser->TokenString();
        if (offset <= start + int(token.size()) - 1) {
            hit.Found = true;
            hit.StartRow = r0;
            hit.Start = start;
            hit.Length = int(token.size());
            hit.Text = token;
            hit.Kind = QChar(char16_t(parser->Token()));
            break;
        }
    }
    return hit;
}

QPoint TEditor::CaretClientPos() const
{
    int x = 0, y = 0;
    CaretPoint(x, y);
    return {x, y};
}

void TEditor::GetTokenAtPos(QString& S, const QPoint& Pos, bool UseFountain, QChar& Kind, bool KeepBracket)
{
    const TTokenHit hit = TokenAt(*this, *FList, Pos, UseFountain, KeepBracket, false);
    S = hit.Text;
    Kind = hit.Found ? hit.Kind : QChar();
}

void TEditor::SelectTokenAtPos(const QPoint& Pos, bool UseFountain, bool KeepBracket)
{
    const TTokenHit hit = TokenAt(*this, *FList, Pos, UseFountain, KeepBracket, false);
    if (!hit.Found)
        return;
    CleanSelection();
    MoveCaretToIndex(hit.StartRow, hit.Start);
    SetSelLength(hit.Length);
}

void TEditor::SelectTokenAtPosStatsPack(const QPoint& Pos, bool UseFountain, bool KeepBracket)
{
    const TTokenHit hit = TokenAt(*this, *FList, Pos, UseFountain, KeepBracket, true);
    if (!hit.Found)
        return;
    CleanSelection();
    MoveCaretToIndex(hit.StartRow, hit.Start);
    SetSelLength(hit.Text.startsWith(QLatin1Char(' ')) ? hit.Length - 1 : hit.Length);
}

QChar TEditor::TokenBracketFromCaret()
{
    return TokenBracketFromPos(CaretClientPos());
}

QChar TEditor::TokenBracketFromPos(const QPoint& Pos)
{
    QString s;
    QChar kind;
    GetTokenAtPos(s, Pos, true, kind, true);
    return kind;
}

QChar TEditor::TokenFromCaret()
{
    return TokenFromPos(CaretClientPos());
}

QChar TEditor::TokenFromPos(const QPoint& Pos)
{
    QString s;
    QChar kind;
    GetTokenAtPos(s, Pos, true, kind, false);
    return kind;
}

QString TEditor::TokenStringBracketFromCaret()
{
    return TokenStringBracketFromPos(CaretClientPos());
}

QString TEditor::TokenStringBracketFromPos(const QPoint& Pos)
{
    QString s;
    QChar kind;
    GetTokenAtPos(s, Pos, true, kind, true);
    return s;
}

QString TEditor::TokenStringFromCaret()
{
    return TokenStringFromPos(CaretClientPos());
}

QString TEditor::TokenStringFromPos(const QPoint& Pos)
{
    QString s;
    QChar kind;
    GetTokenAtPos(s, Pos, true, kind, false);
    return s;
}

QString TEditor::WordFromCaret()
{
    return WordFromPos(CaretClientPos());
}

QString TEditor::WordFromPos(const QPoint& Pos)
{
    QString s;
    QChar kind;
    GetTokenAtPos(s, Pos, false, kind, false);
    return s;
}

void TEditor::SelectTokenBracketFromCaret()
{
    SelectTokenBracketFromPos(CaretClientPos());
}

void TEditor::SelectTokenBracketFromPos(const QPoint& Pos)
{
    SelectTokenAtPos(Pos, true, true);
}

void TEditor::SelectTokenFromCaret()
{
    SelectTokenFromPos(CaretClientPos());
}

void TEditor::SelectTokenFromPos(const QPoint& Pos)
{
    SelectTokenAtPos(Pos, true, false);
}

void TEditor::SelectWordFromCaret()
{
    SelectWordFromPos(CaretClientPos());
}

void TEditor::SelectWordFromPos(const QPoint& Pos)
{
    SelectTokenAtPos(Pos, false, false);
}

void TEditor::SelectWordFromCaretStatsPack()
{
    SelectWordFromPosStatsPack(CaretClientPos());
}

void TEditor::SelectWordFromPosStatsPack(const QPoint& Pos)
{
    SelectTokenAtPosStatsPack(Pos, false, false);
}
