#pragma once

#include <QString>
#include <QStringList>

#include <array>

class TqzRegistry;

// Turning SQL into lines of program source that build the same text in a string variable,
// and back. A rule says how each line is wrapped: row start, string symbol, the SQL line
// with its escapes applied, the symbol again, row end.

// The built-in rules, in the order of the rule box's first entries.
enum class TRuleType {
    rtJAVA,
    rtJAVA_BUILDER,
    rtVB,
    rtVB_BUILDER,
    rtC,
    rtC_BUILDER,
    rtDELPHI,
    rtDELPHI_BUILDER,
    rtRUBY,
    rtPERL,
    rtPHP,
};
inline constexpr int kBuiltInRuleCount = 11;
inline constexpr int kUserRuleCount = 30;

// One rule; a user slot is free when its name is blank after trimming.
struct TRuleDetails
{
    QString sRuleNm;
    QString sRowSt;
    QString sRowEd;
    QString sStrChar;
    bool bHdSpaceOn = false;
    QString sBefore1;
    QString sAfter1;
    QString sBefore2;
    QString sAfter2;
    QString sBefore3;
    QString sAfter3;

    bool IsFree() const { return sRuleNm.trimmed().isEmpty(); }
    bool operator==(const TRuleDetails&) const = default;
};

// The selected entry of the rule box (-1 for none) and the user rules.
struct TRuleInf
{
    int iItemIndex = -1;
    std::array<TRuleDetails, kUserRuleCount> wRuleDtl;
};

QString BuiltInRuleCaption(TRuleType type);
// The control values of a built-in rule; its name is its caption.
TRuleDetails BuiltInRule(TRuleType type);

// The lines as program source, one output line per line, joined by CR LF; a CR LF ends the
// output when finalLineBreak.
QString ConvertToSource(const QStringList& lines, const TRuleDetails& rule, bool finalLineBreak);
// Program source lines back to SQL: escapes undone over the whole line, then the text
// between the first and the last string symbol.
QString ConvertToSql(const QStringList& lines, const TRuleDetails& rule, bool finalLineBreak);

// A selection of a text (lines joined by CR LF) widened to whole lines: the start goes back
// to its line's start; an end that is not a line break goes on to its line's end, before the
// line break.
struct TTextRange
{
    int start = 0;
    int length = 0;
};
TTextRange WidenToWholeLines(const QString& text, TTextRange selection);
// The lines of a text as a list holds them: a final line break ends the last line rather
// than starting an empty one.
QStringList TextLines(const QString& text);
bool EndsWithLineBreak(const QString& text);

// The rules as the settings keep them under EDITOR: the selected entry and thirty slots.
void L_prcLoadRuleIndex(TqzRegistry& reg, TRuleInf& info);
void L_prcSaveRuleIndex(TqzRegistry& reg, const TRuleInf& info);
void L_prcLoadUserRules(TqzRegistry& reg, TRuleInf& info);
void L_prcSaveUserRules(TqzRegistry& reg, const TRuleInf& info);

// The rule box's entries: the built-in captions, then the names of the used slots in order.
QStringList RuleBoxItems(const TRuleInf& info);

// Why a new user rule is refused; ok when it is not.
enum class TRuleAddRefusal { ok, full, blankName, duplicateName };
// Checks before asking a name (full) and after (blank, duplicate by trimmed name; built-in
// captions are not compared).
TRuleAddRefusal CheckRuleCount(const TRuleInf& info);
TRuleAddRefusal CheckRuleName(const TRuleInf& info, const QString& name);
// The first slot whose trimmed name equals the trimmed name; -1 when none.
int FindUserRule(const TRuleInf& info, const QString& name);
// The first free slot; -1 when none.
int FirstFreeUserRule(const TRuleInf& info);
