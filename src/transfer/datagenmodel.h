#pragma once

// The column records of the test-data generator and what follows from them alone: the rule
// names, the rules a column's rule box offers, the default rules, the parameter summary of
// the column list and the checks of a rule before a run.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Rule kinds, as stored in the settings file.
enum TDataGenRule : int {
    dgNone = 0,
    dgSequence = 1,
    dgDateSequence = 2,
    dgRandomNumber = 3,
    dgRandomString = 4,
    dgRandomDate = 5,
    dgChoice = 6,
    dgFixed = 7,
    dgTemplate = 8,
    dgLinkTable = 9,
    dgParent = 10,
};

// The name the user sees for a rule kind; -1 for an unknown name.
QString DataGenRuleName(int rule);
int DataGenRuleOfName(const QString& name);

// The names of the random string kinds, in StrType order.
const QStringList& DataGenStringKinds();
// The two entries of the date kind box, in DateType order.
const QStringList& DataGenDateKinds();

struct TDataGenColumn
{
    QString ColumnName;
    QString DataType; // "VIRTUAL" for a virtual column
    int Length = 0;
    bool CharUsed = false;
    int Scale = 0;
    bool NotNull = false;
    QString DataDefault;

    int SetType = dgNone;
    int NullPar = 0;
    double NumFrom = 0;
    double NumTo = 0;
    double Marume = 0;
    int StrType = 0;
    bool StrFull = false;
    QString StrDigit;
    QString StrPrefix;
    bool FlgPrefix = false;
    int DateType = 0;
    QDateTime DateFrom; // null: none
    QDateTime DateTo;
    QStringList Variable;
    QString Temp1;
    QStringList Temp1Words;
    QString Temp2;
    QStringList Temp2Words;
    QString TempSep;
    QString LinkOwner;
    QString LinkTable;
    QString LinkColumn;
    int LinkQueryIndex = 0;
    int LinkFieldIndex = 0;

    bool IsVirtual() const { return DataType == QLatin1String("VIRTUAL"); }
    // DATE or a TIMESTAMP type.
    bool IsDateType() const;
    // NUMBER or FLOAT.
    bool IsNumberType() const;
    // CHAR, NCHAR, VARCHAR2 or NVARCHAR2.
    bool IsCharType() const;
    // Back to no rule, keeping the column's description.
    void ClearRule();
};

// The keys and the parent link the constraints give a table.
struct TDataGenKeys
{
    QStringList Primary;
    QStringList Unique;   // of several unique constraints, the last by name
    QStringList Foreign1; // the column of the one-column foreign key taken as the parent link
    QStringList Foreign2; // the parent column it refers to
    bool IsKey(const QString& column) const { return Primary.contains(column) || Unique.contains(column); }
};

// The rule names the rule box offers a column, in order.
QStringList OfferedRules(const TDataGenColumn& column, const TDataGenKeys& keys, bool parentMode);

// Gives every column its default rule. parentColumns: the columns of the parent table.
void SetDefaultRules(QList<TDataGenColumn>& columns, const TDataGenKeys& keys, bool parentMode,
                     const QStringList& parentColumns, const QDateTime& now);

// A number as the rule panel and the summaries show it: general format, up to 18
// significant digits, "." as the decimal mark; empty for 0.
QString DataGenNumberText(double value);

// The "パラメータ" text of a column's rule.
QString RuleParameterText(const TDataGenColumn& column);

// The expression a fixed-value rule writes into the statements: the lines joined by blanks,
// trimmed, one trailing "," removed.
QString FixedValueText(const QStringList& lines);

// Whether the column may take a NULL share under its rule.
bool AllowsNullShare(const TDataGenColumn& column);

// The first problem of a column's rule that the input check finds without the database
// (the fixed-value expression is tried by the caller); empty when none. focusDigits tells
// that the focus goes to the maximum-length field.
QString CheckColumnRule(const TDataGenColumn& column, bool* focusDigits = nullptr);
