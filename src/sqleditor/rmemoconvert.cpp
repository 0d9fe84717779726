/*
 * Turns SQL lines into string-building statements of a programming language and back, by a rule
 * that gives the row's start and end, the string delimiter and up to three replacement pairs.
 * ConvertToSource applies the pairs and wraps each line; ConvertToSql applies them the other way
 * round and keeps what lies between the outermost delimiters. Built-in rules come from a constant
 * table, user rules from numbered settings keys, one per slot. The remaining functions widen a
 * selection to whole lines, and list, find and check rules.
 */
#include "sqleditor/rmemoconvert.h"

#include "common/qzoption.h"
#include "common/qzreg.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct BuiltIn
{
    const char16_t* caption;
    const char16_t* rowStart;
    const char16_t* rowEnd;
    char16_t symbol;
    bool headSpace;
    // Which escape pairs: the backslash and double-quote pairs, or one doubling pair.
    enum Escapes { backslashAndQuote, doubleQuote, singleQuote } escapes;
};

// Indexed by the numeric value of TRuleType, so the rows must stay in the order of that
// enumeration.
constexpr BuiltIn kBuiltIns[kBuiltInRuleCount] = {
    {u"Java、C++", u"sql = sql + ", u";", u'"', true, BuiltIn::backslashAndQuote},
    {u"Java（StringBuilder）", u"sb.Append(", u");", u'"', false, BuiltIn::backslashAndQuote},
    {u"VB.net", u"sql = sql & ", u"", u'"', true, BuiltIn::doubleQuote},
    {u"VB.net（StringBuilder）", u"sb.Append(", u")", u'"', false, BuiltIn::doubleQuote},
    {u"C#", u"sql = sql + ", u";", u'"', true, BuiltIn::backslashAndQuote},
    {u"C#（StringBuilder）", u"sb.Append(", u");", u'"', false, BuiltIn::backslashAndQuote},
    {u"Delphi、Pascal", u"sql := sql + ", u";", u'\'', true, BuiltIn::singleQuote},
    {u"Delphi（TString）", u"sb.Add(", u");", u'\'', false, BuiltIn::singleQuote},
    {u"Ruby", u"sql = sql + ", u"", u'"', true, BuiltIn::backslashAndQuote},
    {u"Perl", u"$sql = $sql . ", u";", u'"', true, BuiltIn::backslashAndQuote},
    {u"PHP", u"$sql = $sql . ", u";", u'"', true, BuiltIn::backslashAndQuote},
};

// The pair only refers to the rule's texts, so the rule must outlive it.
struct EscapePair
{
    const QString& before;
    const QString& after;
};

std::array<EscapePair, 3> EscapePairs(const TRuleDetails& rule)
{
    return {EscapePair{rule.sBefore1, rule.sAfter1}, EscapePair{rule.sBefore2, rule.sAfter2},
            EscapePair{rule.sBefore3, rule.sAfter3}};
}

// Replacing an empty text would insert between every character; it changes nothing instead.
void ReplaceAll(QString& line, const QString& from, const QString& to)
{
    if (!from.isEmpty())
        line.replace(from, to);
}

// The head blank goes on only when some line does not already begin with one: the first
// line without a leading blank decides, by the rule's flag.
bool HeadSpaceWanted(const QStringList& lines, bool ruleFlag)
{
    for (const QString& line : lines) {
        if (!line.startsWith(u' '))
            return ruleFlag;
    }
    // Reached when every line already begins with a blank, or when there are no lines.
    return false;
}

// Slots count from 0, so slot 3 is stored under a key ending in USER_RULE3. Changing the name
// would cut off rules already saved.
QString SlotKey(int slot)
{
    return kSettingsRootKey.toString() + QStringLiteral("\\EDITOR\\USER_RULE") + QString::number(slot);
}

QString EditorKey()
{
    return kSettingsRootKey.toString() + QStringLiteral("\\EDITOR");
}

} // namespace

QString BuiltInRuleCaption(TRuleType type)
{
    return QString::fromUtf16(kBuiltIns[static_cast<int>(type)].caption);
}

TRuleDetails BuiltInRule(TRuleType type)
{
    const BuiltIn& b = kBuiltIns[static_cast<int>(type)];
    TRuleDetails rule;
    rule.sRuleNm = QString::fromUtf16(b.caption);
    rule.sRowSt = QString::fromUtf16(b.rowStart);
    rule.sRowEd = QString::fromUtf16(b.rowEnd);
    rule.sStrChar = QString(QChar(b.symbol));
    rule.bHdSpaceOn = b.headSpace;
    // Pairs not set here stay empty, and ReplaceAll skips a pair whose search text is empty.
    switch (b.escapes) {
    case BuiltIn::backslashAndQuote:
        rule.sBefore1 = QStringLiteral("\\");
        rule.sAfter1 = QStringLiteral("\\\\");
        rule.sBefore2 = QStringLiteral("\"");
        rule.sAfter2 = QStringLiteral("\\\"");
        break;
    case BuiltIn::doubleQuote:
        rule.sBefore1 = QStringLiteral("\"");
        rule.sAfter1 = QStringLiteral("\"\"");
        break;
    case BuiltIn::singleQuote:
        rule.sBefore1 = QStringLiteral("'");
        rule.sAfter1 = QStringLiteral("''");
        break;
    }
    return rule;
}

QString ConvertToSource(const QStringList& lines, const TRuleDetails& rule, bool finalLineBreak)
{
    // Decided once for the whole text and before any replacement, so either every line gets the
    // blank or none does, and the lines keep their indentation relative to each other.
    const bool headSpace = HeadSpaceWanted(lines, rule.bHdSpaceOn);
    QString out;
    for (QString line : lines) {
        if (!out.isEmpty())
            out += kCrLf;
        // Pair 1 (the backslash in the built-in rules) runs first, so the backslashes that
        // pair 2 adds are not doubled again.
        for (const EscapePair& pair : EscapePairs(rule))
            ReplaceAll(line, pair.before, pair.after);
        // With the first built-in rule the line a"b becomes sql = sql + " a\"b"; where the blank
        // after the opening quote is the head blank.
        out += rule.sRowSt + rule.sStrChar;
        if (headSpace)
            out += u' ';
        out += line + rule.sStrChar + rule.sRowEd;
    }
    if (finalLineBreak)
        out += kCrLf;
    return out;
}

QString ConvertToSql(const QStringList& lines, const TRuleDetails& rule, bool finalLineBreak)
{
    QString out;
    for (QString line : lines) {
        if (!out.isEmpty())
            out += kCrLf;
        // The pairs are undone before the delimiters are looked for, so an escaped quote inside
        // the text is a plain quote by then.
        for (const EscapePair& pair : EscapePairs(rule))
            ReplaceAll(line, pair.after, pair.before);
        // Cutting after the first delimiter and before the last keeps those in between: sql = sql
        // + " a"b"; gives a"b with its head blank still in front. A line with no delimiter is kept
        // whole, and one with a single delimiter keeps what follows it.
        if (!rule.sStrChar.isEmpty()) {
            const qsizetype first = line.indexOf(rule.sStrChar);
            if (first >= 0)
                line = line.mid(first + rule.sStrChar.size());
            const qsizetype last = line.lastIndexOf(rule.sStrChar);
            if (last >= 0)
                line.truncate(last);
        }
        out += line;
    }
    if (finalLineBreak)
        out += kCrLf;
    return out;
}

// In "ab\ncd\nef" a selection of start 4, length 1 widens to start 3, length 2, the whole of "cd".
// With length 2 it already ends behind the break, so the result is start 3, length 3 and the next
// line is not drawn in.
TTextRange WidenToWholeLines(const QString& text, TTextRange selection)
{
    const auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
    int start = qBound(0, selection.start, int(text.size()));
    int end = qBound(start, selection.start + selection.length, int(text.size()));
    while (start > 0 && !isBreak(text[start - 1]))
        --start;
    // The first test covers an empty selection: a caret at the start of a line takes that line
    // although a break stands before it, and at position 0 no character before the text is read.
    if (end == selection.start || !isBreak(text[end - 1])) {
        while (end < text.size() && !isBreak(text[end]))
            ++end;
    }
    return {start, end - start};
}

QStringList TextLines(const QString& text)
{
    return TqzRegistry::SplitLines(text);
}

bool EndsWithLineBreak(const QString& text)
{
    return text.endsWith(u'\n') || text.endsWith(u'\r');
}

// When the key cannot be opened the index in info stays as it was; a missing value reads as 0.
void L_prcLoadRuleIndex(TqzRegistry& reg, TRuleInf& info)
{
    if (!reg.OpenKey(EditorKey(), true))
        return;
    info.iItemIndex = reg.GetInteger(QStringLiteral("ItemIndex"), 0);
    reg.CloseKey();
}

void L_prcSaveRuleIndex(TqzRegistry& reg, const TRuleInf& info)
{
    if (!reg.OpenKey(EditorKey(), true))
        return;
    reg.WriteInteger(QStringLiteral("ItemIndex"), info.iItemIndex);
    reg.CloseKey();
}

// A slot whose key cannot be opened is passed over and keeps what info already held, while the
// other slots are still read. The value names must match those in L_prcSaveUserRules.
void L_prcLoadUserRules(TqzRegistry& reg, TRuleInf& info)
{
    for (int slot = 0; slot < kUserRuleCount; ++slot) {
        if (!reg.OpenKey(SlotKey(slot), true))
            continue;
        TRuleDetails& r = info.wRuleDtl[slot];
        // GetString gives the default for an empty stored text, which is empty here too.
        const auto text = [&](const char* name) {
            return reg.GetString(QString::fromLatin1(name), QString());
        };
        r.sRuleNm = text("RuleNm");
        r.sRowSt = text("RowSt");
        r.sRowEd = text("RowEd");
        r.sStrChar = text("StrChar");
        r.bHdSpaceOn = reg.GetBool(QStringLiteral("HdSpaceOn"), false);
        r.sBefore1 = text("Before1");
        r.sAfter1 = text("After1");
        r.sBefore2 = text("Before2");
        r.sAfter2 = text("After2");
        r.sBefore3 = text("Before3");
        r.sAfter3 = text("After3");
        reg.CloseKey();
    }
}

// Free slots are written too, so a rule cleared in info also overwrites its stored texts instead
// of coming back at the next load.
void L_prcSaveUserRules(TqzRegistry& reg, const TRuleInf& info)
{
    for (int slot = 0; slot < kUserRuleCount; ++slot) {
        if (!reg.OpenKey(SlotKey(slot), true))
            continue;
        const TRuleDetails& r = info.wRuleDtl[slot];
        reg.WriteString(QStringLiteral("RuleNm"), r.sRuleNm);
        reg.WriteString(QStringLiteral("RowSt"), r.sRowSt);
        reg.WriteString(QStringLiteral("RowEd"), r.sRowEd);
        reg.WriteString(QStringLiteral("StrChar"), r.sStrChar);
        reg.WriteBool(QStringLiteral("HdSpaceOn"), r.bHdSpaceOn);
        reg.WriteString(QStringLiteral("Before1"), r.sBefore1);
        reg.WriteString(QStringLiteral("After1"), r.sAfter1);
        reg.WriteString(QStringLiteral("Before2"), r.sBefore2);
        reg.WriteString(QStringLiteral("After2"), r.sAfter2);
        reg.WriteString(QStringLiteral("Before3"), r.sBefore3);
        reg.WriteString(QStringLiteral("After3"), r.sAfter3);
        reg.CloseKey();
    }
}

// Built-in captions come first, in enumeration order, then the user rules in slot order. Free
// slots are left out, so a position in the list does not give the slot: with slot 0 free and slot
// 1 used, the first user item is slot 1.
QStringList RuleBoxItems(const TRuleInf& info)
{
    QStringList items;
    for (int i = 0; i < kBuiltInRuleCount; ++i)
        items << BuiltInRuleCaption(static_cast<TRuleType>(i));
    for (const TRuleDetails& r : info.wRuleDtl) {
        if (!r.IsFree())
            items << r.sRuleNm;
    }
    return items;
}

TRuleAddRefusal CheckRuleCount(const TRuleInf& info)
{
    return FirstFreeUserRule(info) < 0 ? TRuleAddRefusal::full : TRuleAddRefusal::ok;
}

TRuleAddRefusal CheckRuleName(const TRuleInf& info, const QString& name)
{
    if (name.trimmed().isEmpty())
        return TRuleAddRefusal::blankName;
    // Only user rules are compared, so a name equal to a built-in caption is accepted.
    if (FindUserRule(info, name) >= 0)
        return TRuleAddRefusal::duplicateName;
    return TRuleAddRefusal::ok;
}

// Names are compared without outer blanks but with case, so " abc " finds "abc" and "ABC" does
// not. A blank name returns -1 at once, as it would otherwise match a slot whose own name is
// blank.
int FindUserRule(const TRuleInf& info, const QString& name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return -1;
    for (int slot = 0; slot < kUserRuleCount; ++slot) {
        if (info.wRuleDtl[slot].sRuleNm.trimmed() == wanted)
            return slot;
    }
    return -1;
}

// The lowest free slot is taken first, so a slot freed in the middle is filled before later ones;
// -1 means all are in use, which CheckRuleCount reports as full.
int FirstFreeUserRule(const TRuleInf& info)
{
    for (int slot = 0; slot < kUserRuleCount; ++slot) {
        if (info.wRuleDtl[slot].IsFree())
            return slot;
    }
    return -1;
}
