#include "editor/hewrap.h"

#include <algorithm>

QString TEditorWrapOption::DefaultFollowStr()
{
    return QStringLiteral("、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』!),.:;?]}｡｣､･ｰﾞﾟ");
}

QString TEditorWrapOption::DefaultLeadStr()
{
    return QStringLiteral("（［｛「『([{｢");
}

QString TEditorWrapOption::DefaultPunctuationStr()
{
    return QStringLiteral("、。，．,.｡､");
}

TEditorWrapOption::TEditorWrapOption()
    : FFollowStr(DefaultFollowStr())
    , FLeadStr(DefaultLeadStr())
    , FPunctuationStr(DefaultPunctuationStr())
{
}

void TEditorWrapOption::SetFollowRetMark(bool Value)
{
    SetField(FFollowRetMark, Value);
}
void TEditorWrapOption::SetFollowPunctuation(bool Value)
{
    SetField(FFollowPunctuation, Value);
}
void TEditorWrapOption::SetFollowStr(const QString& Value)
{
    SetField(FFollowStr, Value);
}
void TEditorWrapOption::SetLeading(bool Value)
{
    SetField(FLeading, Value);
}
void TEditorWrapOption::SetLeadStr(const QString& Value)
{
    SetField(FLeadStr, Value);
}
void TEditorWrapOption::SetPunctuationStr(const QString& Value)
{
    SetField(FPunctuationStr, Value);
}
void TEditorWrapOption::SetWordBreak(bool Value)
{
    SetField(FWordBreak, Value);
}
void TEditorWrapOption::SetWrapByte(int Value)
{
    SetField(FWrapByte, std::clamp(Value, 20, 250));
}

void TEditorWrapOption::Assign(const TEditorWrapOption& Source)
{
    FFollowRetMark = Source.FFollowRetMark;
    FFollowPunctuation = Source.FFollowPunctuation;
    FFollowStr = Source.FFollowStr;
    FLeading = Source.FLeading;
    FLeadStr = Source.FLeadStr;
    FPunctuationStr = Source.FPunctuationStr;
    FWordBreak = Source.FWordBreak;
    FWrapByte = Source.FWrapByte;
    Changed();
}

// --- the column cursor ---

static bool OwnColumn(char code)
{
    return code == '1' || code == '2' || code == '5';
}

void TEditorAttributeArray::NewData(const QString& Source, const QByteArray& Attributes)
{
    FSource = Source;
    FAttributes = Attributes;
    FAttributes.append('0');
    FPosition = 0;
    FSourcePos = 0;
    FAttribute = ' ';
    Next();
}

void TEditorAttributeArray::Next()
{
    if (FAttribute == '0')
        return;
    ++FPosition;
    FAttribute = CodeAt(FPosition);
    if (OwnColumn(FAttribute))
        ++FSourcePos;
}

void TEditorAttributeArray::Prior()
{
    if (FPosition < 2)
        return;
    if (OwnColumn(FAttribute))
        --FSourcePos;
    --FPosition;
    FAttribute = CodeAt(FPosition);
}

void TEditorAttributeArray::SetPosition(int Value)
{
    while (FPosition < Value && FAttribute != '0')
        Next();
    while (FPosition > Value && FPosition > 1)
        Prior();
}

QString TEditorAttributeArray::CharOfColumn(int Position, int SourcePos) const
{
    // SourcePos counts the units whose own column lies at or before Position.
    const char code = CodeAt(Position);
    int unit;
    switch (code) {
    case '1':
    case '2':
    case '5':
    case '3':
        unit = SourcePos - 1; // its own unit, or the tab before a filler
        break;
    case '4':
        unit = SourcePos; // the double-width character whose second column follows
        break;
    default:
        return {};
    }
    if (unit < 0 || unit >= FSource.size())
        return {};
    return QString(FSource.at(unit));
}

QString TEditorAttributeArray::NextPositionString() const
{
    const char next = CodeAt(FPosition + 1);
    return CharOfColumn(FPosition + 1, FSourcePos + (OwnColumn(next) ? 1 : 0));
}

// --- cutting a line ---

QStringList CutLine(const QString& Line, const TEditorWrapOption& Option, const TEditorMeasure& M)
{
    const int W = Option.WrapByte();
    QString T = Line;
    QByteArray C = ColumnCodeString(T, M);
    if (C.size() < W)
        return {T};

    QStringList rows;
    const int minWordBreak = W / 3;
    const int minLeading = W / 5 * 4;
    auto in = [](const QString& ch, const QString& list) { return ContainsSubText(ch, list); };
    TEditorAttributeArray a(T, C);
    for (;;) {
        a.SetPosition(W);
        if (a.Attribute() == '0') {
            if (!T.isEmpty())
                rows.append(T);
            else if (!Option.FollowRetMark())
                rows.append(QString());
            // With FollowRetMark the line-break mark hangs at the end of the last row.
            return rows;
        }
        auto stepBack = [&a] {
            a.Prior();
            if (a.Attribute() == '4')
                a.Prior();
        };
        if (a.Attribute() == '4') {
            a.Prior();
        } else if (Option.WordBreak() && a.Size() > W) {
            while (a.Attribute() != '2' && a.Attribute() != '3' && a.Attribute() != '5' &&
                   a.Position() > minWordBreak)
                stepBack();
        }
        if (Option.FollowPunctuation()) {
            while (a.Position() < W + 2 && in(a.NextPositionString(), Option.PunctuationStr())) {
                a.Next();
                if (a.Attribute() == '4')
                    a.Next();
            }
        }
        if (Option.Leading() && a.Size() > a.Position()) {
            while (a.Position() > minLeading && in(a.PositionString(), Option.LeadStr()))
                stepBack();
            if (a.Size() > a.Position() + 1) {
                QString next = a.NextPositionString();
                QString cur = a.PositionString();
                if (in(next, Option.FollowStr())) {
                    while (a.Position() > minLeading &&
                           (in(cur, Option.LeadStr()) || in(next, Option.FollowStr()))) {
                        stepBack();
                        next = cur;
                        cur = a.PositionString();
                    }
                }
            }
        }
        const int cut = std::max(a.SourcePos(), 1); // always progress
        rows.append(T.left(cut));
        T = T.mid(cut);
        C = ColumnCodeString(T, M);
        a.NewData(T, C);
    }
}
