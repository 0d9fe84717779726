#include "transfer/datagenmodel.h"

#include "common/qzsub.h"

#include <QLocale>

#include <cmath>

namespace {

const QStringList kRuleNames = {
    QStringLiteral("未指定"),           QStringLiteral("連番"),         QStringLiteral("連番(日付)"),
    QStringLiteral("乱数値(数値)"),     QStringLiteral("乱数値(文字)"), QStringLiteral("乱数値(日時)"),
    QStringLiteral("選択値"),           QStringLiteral("固定値"),       QStringLiteral("テンプレート"),
    QStringLiteral("リンクテーブル値"), QStringLiteral("親テーブル値"),
};

} // namespace

QString DataGenRuleName(int rule)
{
    return rule >= 0 && rule < kRuleNames.size() ? kRuleNames.at(rule) : QString();
}

int DataGenRuleOfName(const QString& name)
{
    return static_cast<int>(kRuleNames.indexOf(name));
}

const QStringList& DataGenStringKinds()
{
    static const QStringList kinds = {QStringLiteral("英字のみ"), QStringLiteral("数字のみ"),
                                      QStringLiteral("英数字"),   QStringLiteral("全角文字"),
                                      QStringLiteral("URL"),      QStringLiteral("メールアドレス"),
                                      QStringLiteral("電話番号"), QStringLiteral("郵便番号")};
    return kinds;
}

const QStringList& DataGenDateKinds()
{
    static const QStringList kinds = {QStringLiteral("日時 ( 時刻はランダムにセット )"),
                                      QStringLiteral("日付のみ ( 時刻は 0 時固定 )")};
    return kinds;
}

bool TDataGenColumn::IsDateType() const
{
    return DataType == QLatin1String("DATE") || DataType.startsWith(QLatin1String("TIMESTAMP"));
}

bool TDataGenColumn::IsNumberType() const
{
    return DataType == QLatin1String("NUMBER") || DataType == QLatin1String("FLOAT");
}

bool TDataGenColumn::IsCharType() const
{
    return DataType == QLatin1String("CHAR") || DataType == QLatin1String("NCHAR") ||
           DataType == QLatin1String("VARCHAR2") || DataType == QLatin1String("NVARCHAR2");
}

void TDataGenColumn::ClearRule()
{
    TDataGenColumn fresh;
    fresh.ColumnName = ColumnName;
    fresh.DataType = DataType;
    fresh.Length = Length;
    fresh.CharUsed = CharUsed;
    fresh.Scale = Scale;
    fresh.NotNull = NotNull;
    fresh.DataDefault = DataDefault;
    *this = fresh;
}

QStringList OfferedRules(const TDataGenColumn& column, const TDataGenKeys& keys, bool parentMode)
{
    if (column.IsVirtual())
        return {DataGenRuleName(dgNone)};
    QStringList rules;
    if (!column.NotNull)
        rules << DataGenRuleName(dgNone);
    rules << DataGenRuleName(column.IsDateType() ? dgDateSequence : dgSequence);
    rules << DataGenRuleName(dgFixed);
    if (!keys.IsKey(column.ColumnName)) {
        if (column.IsNumberType())
            rules << DataGenRuleName(dgRandomNumber);
        else if (!column.IsDateType())
            rules << DataGenRuleName(dgRandomString);
        if (column.IsDateType())
            rules << DataGenRuleName(dgRandomDate);
        rules << DataGenRuleName(dgChoice) << DataGenRuleName(dgTemplate);
    }
    rules << DataGenRuleName(dgLinkTable);
    if (parentMode)
        rules << DataGenRuleName(dgParent);
    return rules;
}

void SetDefaultRules(QList<TDataGenColumn>& columns, const TDataGenKeys& keys, bool parentMode,
                     const QStringList& parentColumns, const QDateTime& now)
{
    for (TDataGenColumn& c : columns) {
        c.ClearRule();
        const qsizetype foreign = keys.Foreign1.indexOf(c.ColumnName);
        if (parentMode && foreign >= 0 && foreign < keys.Foreign2.size()) {
            c.SetType = dgParent;
            c.LinkColumn = keys.Foreign2.at(foreign);
        } else if (parentMode && parentColumns.contains(c.ColumnName)) {
            c.SetType = dgParent;
            c.LinkColumn = c.ColumnName;
        } else if (!TrimWhiteSpace(c.DataDefault).isEmpty()) {
            c.SetType = dgFixed;
            c.Variable = QStringList{c.DataDefault};
        } else if (keys.IsKey(c.ColumnName)) {
            if (c.IsDateType()) {
                c.SetType = dgDateSequence;
                c.DateType = 1;
                c.DateFrom = now;
            } else {
                c.SetType = dgSequence;
                c.NumFrom = 1;
                c.Marume = 1;
                c.StrFull = !c.IsNumberType();
            }
        } else if (!c.NotNull) {
            if (c.IsCharType())
                c.SetType = dgRandomString;
        } else if (c.IsNumberType()) {
            c.SetType = dgRandomNumber;
        } else if (c.IsDateType()) {
            // The panel's pickers start on today.
            c.SetType = dgRandomDate;
            c.DateFrom = now;
            c.DateTo = now;
        } else {
            c.SetType = dgRandomString;
        }
    }
}

QString DataGenNumberText(double value)
{
    if (value == 0)
        return QString();
    QString text = QString::number(value, 'g', 18);
    // Up to 18 digits a double is not exact: the shortest text that reads back the same.
    const QString shortest = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (shortest.size() < text.size())
        text = shortest;
    return text;
}

QString FixedValueText(const QStringList& lines)
{
    QString text = TrimWhiteSpace(lines.join(QLatin1Char(' ')));
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return text;
}

bool AllowsNullShare(const TDataGenColumn& column)
{
    return !column.NotNull && column.SetType != dgNone && column.SetType != dgFixed;
}

QString RuleParameterText(const TDataGenColumn& c)
{
    QString text;
    switch (c.SetType) {
    case dgSequence:
    case dgRandomNumber:
        if (c.FlgPrefix && !c.StrPrefix.isEmpty())
            text += c.StrPrefix + QStringLiteral(" + ");
        if (c.NumFrom != 0 || c.NumTo != 0)
            text += DataGenNumberText(c.NumFrom) + QStringLiteral("～") + DataGenNumberText(c.NumTo);
        if (c.Marume != 0)
            text += QLatin1Char('(') + DataGenNumberText(c.Marume) + QLatin1Char(')');
        break;
    case dgRandomString:
        text = DataGenStringKinds().value(c.StrType);
        break;
    case dgDateSequence:
    case dgRandomDate:
        text = DataGenDateKinds().value(c.DateType);
        break;
    case dgChoice: {
        text = TrimWhiteSpace(c.Variable.join(QLatin1Char(',')));
        while (text.endsWith(QLatin1Char(',')))
            text.chop(1);
        break;
    }
    case dgFixed:
        text = FixedValueText(c.Variable);
        break;
    case dgTemplate:
        text = c.Temp1 + QLatin1Char(' ') + c.Temp2;
        break;
    case dgLinkTable:
        text = c.LinkColumn;
        if (!c.LinkTable.isEmpty())
            text = c.LinkTable + QLatin1Char('.') + text;
        if (!c.LinkOwner.isEmpty())
            text = c.LinkOwner + QLatin1Char('.') + text;
        break;
    case dgParent:
        text = c.LinkColumn;
        break;
    default:
        break;
    }
    if (c.NullPar != 0)
        text += QStringLiteral(" NULL") + QString::number(c.NullPar) + QLatin1Char('%');
    return text;
}

QString CheckColumnRule(const TDataGenColumn& c, bool* focusDigits)
{
    if (focusDigits)
        *focusDigits = false;
    switch (c.SetType) {
    case dgSequence:
    case dgRandomNumber: {
        if (c.Length > 0) {
            // NUMBER(p, s) holds values below 10^(p - s): the bound itself does not fit.
            const double limit = std::pow(10.0, c.Length - c.Scale);
            if (c.NumFrom >= limit)
                return QStringLiteral("開始値の値が大きすぎます。");
            if (c.SetType == dgRandomNumber && c.NumTo >= limit)
                return QStringLiteral("終了値の値が大きすぎます。");
        }
        if (c.SetType == dgSequence && c.Marume == 0)
            return QStringLiteral("増分値が指定されていません。");
        if (c.FlgPrefix && c.StrPrefix.isEmpty())
            return QStringLiteral("接頭句が指定されていません。");
        break;
    }
    case dgRandomString: {
        if (c.StrType < 0 || c.StrType >= DataGenStringKinds().size())
            return QStringLiteral("設定内容が指定されていません。");
        bool ok = false;
        const int digits = c.StrDigit.toInt(&ok);
        if (ok && digits > c.Length) {
            if (focusDigits)
                *focusDigits = true;
            return QStringLiteral("指定した長さが列の長さを超えています。");
        }
        break;
    }
    case dgRandomDate:
        if (c.DateFrom.isValid() && c.DateTo.isValid() && c.DateFrom > c.DateTo)
            return QStringLiteral("From ＞ To の指定はできません。");
        break;
    case dgChoice:
        if (c.Variable.isEmpty())
            return QStringLiteral("選択値が指定されていません。");
        break;
    case dgFixed:
        if (c.Variable.isEmpty())
            return QStringLiteral("固定値が指定されていません。");
        break;
    case dgTemplate:
        if (c.Temp1.isEmpty() && c.Temp2.isEmpty())
            return QStringLiteral("テンプレートファイルが指定されていません。");
        break;
    case dgLinkTable:
        if (c.LinkTable.isEmpty())
            return QStringLiteral("リンクテーブルが指定されていません。");
        if (c.LinkColumn.isEmpty())
            return QStringLiteral("リンクテーブル列が指定されていません。");
        break;
    case dgParent:
        if (c.LinkColumn.isEmpty())
            return QStringLiteral("マスターテーブル列が指定されていません。");
        break;
    default:
        break;
    }
    return QString();
}
