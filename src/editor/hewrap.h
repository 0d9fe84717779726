#pragma once
// Word wrap: the wrap settings, the column cursor used to find a break, and the cutting of
// one line into display rows under the Japanese line-break rules.

#include "editor/hemeasure.h"
#include "editor/henotify.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TEditorWrapOption : public TNotifyPersistent
{
public:
    TEditorWrapOption();

    bool FollowRetMark() const { return FFollowRetMark; }
    void SetFollowRetMark(bool Value);
    bool FollowPunctuation() const { return FFollowPunctuation; }
    void SetFollowPunctuation(bool Value);
    // Characters that must not begin a row.
    const QString& FollowStr() const { return FFollowStr; }
    void SetFollowStr(const QString& Value);
    bool Leading() const { return FLeading; }
    void SetLeading(bool Value);
    // Characters that must not end a row.
    const QString& LeadStr() const { return FLeadStr; }
    void SetLeadStr(const QString& Value);
    // Characters that may hang beyond the wrap width.
    const QString& PunctuationStr() const { return FPunctuationStr; }
    void SetPunctuationStr(const QString& Value);
    bool WordBreak() const { return FWordBreak; }
    void SetWordBreak(bool Value);
    // 20..250 columns.
    int WrapByte() const { return FWrapByte; }
    void SetWrapByte(int Value);

    void Assign(const TEditorWrapOption& Source);

    static QString DefaultFollowStr();
    static QString DefaultLeadStr();
    static QString DefaultPunctuationStr();

private:
    bool FFollowRetMark = false;
    bool FFollowPunctuation = false;
    QString FFollowStr;
    bool FLeading = false;
    QString FLeadStr;
    QString FPunctuationStr;
    bool FWordBreak = false;
    int FWrapByte = 80;
};

// A cursor over the column code string of one text; columns count from 1.
class TEditorAttributeArray
{
public:
    TEditorAttributeArray(const QString& Source, const QByteArray& Attributes)
    {
        NewData(Source, Attributes);
    }

    void NewData(const QString& Source, const QByteArray& Attributes);
    void Next();
    void Prior();
    char Attribute() const { return FAttribute; }
    int Position() const { return FPosition; }
    void SetPosition(int Value);
    // Code units of the text whose own column lies at or before Position.
    int SourcePos() const { return FSourcePos; }
    int Size() const { return int(FAttributes.size()) - 1; }
    // The character that column Position (Position + 1) belongs to; empty at the end mark.
    QString PositionString() const { return CharOfColumn(FPosition, FSourcePos); }
    QString NextPositionString() const;

private:
    char CodeAt(int Position) const
    {
        return Position >= 1 && Position <= int(FAttributes.size()) ? FAttributes.at(Position - 1) : '0';
    }
    QString CharOfColumn(int Position, int SourcePos) const;

    QString FSource;
    QByteArray FAttributes;
    int FPosition = 0;
    char FAttribute = ' ';
    int FSourcePos = 0;
};

// Cuts one line (no line break inside) into rows no wider than the wrap width. Every row
// but the last ends wrapped.
QStringList CutLine(const QString& Line, const TEditorWrapOption& Option, const TEditorMeasure& M);
