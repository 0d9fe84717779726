#include "transfer/datagenvalues.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString kAlnum = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
// Fullwidth digits, hiragana, katakana and the ideographic space.
const QString kWide = QStringLiteral("０１２３４５６７８９"
                                     "あいうえおかきくけこさしすせそたちつてとなにぬねのはまやらわ"
                                     "アイウエオカキクケコサシスセソタチツテトナニヌネノハマヤラワ"
                                     "\u3000");
const QStringList kEndings = {QStringLiteral(".com"),   QStringLiteral(".co.jp"), QStringLiteral(".ne.jp"),
                              QStringLiteral(".ac.jp"), QStringLiteral(".jp"),    QStringLiteral(".net")};

// A bound given as a double, as a 64-bit count (clamped).
qint64 Bound(double value)
{
    if (!(value > 0))
        return 0;
    if (value >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(value);
}

double Power10(int exponent)
{
    return std::pow(10.0, exponent);
}

QString Padded(qint64 value, int digits)
{
    return QString::number(value).rightJustified(digits, QLatin1Char('0'));
}

QString Group(TDataGenRandom& random, int digits)
{
    return Padded(random.Random(static_cast<qint64>(Power10(digits)) - 1) + 1, digits);
}

QVariant SequenceValue(const TDataGenColumn& c, int rowNo, const TDataGenRowContext& context)
{
    const QString number = DataGenValueText(c.NumFrom + rowNo * c.Marume);
    QString zeros;
    if (c.StrFull) {
        int prefixSize = 0;
        if (c.FlgPrefix) {
            if (c.DataType == QLatin1String("CHAR") || c.DataType == QLatin1String("VARCHAR2"))
                prefixSize =
                    context.PrefixBytes.value(c.StrPrefix, static_cast<int>(c.StrPrefix.toUtf8().size()));
            else if (c.DataType == QLatin1String("NCHAR") || c.DataType == QLatin1String("NVARCHAR2"))
                prefixSize = static_cast<int>(c.StrPrefix.size());
        }
        const int count = c.Length - static_cast<int>(number.size()) - prefixSize;
        if (count > 0)
            zeros = QString(count, QLatin1Char('0'));
    }
    return (c.FlgPrefix ? c.StrPrefix : QString()) + zeros + number;
}

QVariant RandomNumberValue(const TDataGenColumn& c, TDataGenRandom& random)
{
    qint64 r = 0;
    if (c.NumTo != 0) {
        const double range = std::trunc(c.NumTo - c.NumFrom);
        r = random.Random(Bound(c.Scale >= 1 ? range * Power10(std::min(c.Scale, 18)) : range));
    } else if (c.Length >= 1) {
        r = random.Random(Bound(Power10(std::min(c.Length, 18))));
    } else {
        r = random.Random(2147483647);
    }
    double value = 0;
    if (c.Marume != 0) {
        const QString unitText = DataGenValueText(c.Marume);
        const qsizetype point = unitText.indexOf(QLatin1Char('.'));
        int d = point < 0 ? 0 : static_cast<int>(unitText.size() - point - 1);
        if (c.Scale > d)
            d = c.Scale;
        qint64 u = d == 0 ? Bound(std::trunc(c.Marume)) : Bound(std::trunc(c.Marume * Power10(d)));
        // A unit below 10^-d draws without rounding.
        if (u <= 0)
            u = 1;
        value = c.NumFrom + static_cast<double>((r / u) * u) / Power10(d);
    } else if (c.Scale >= 1) {
        value = static_cast<double>(r) / Power10(c.Scale) + c.NumFrom;
    } else if (c.DataType == QLatin1String("NUMBER")) {
        value = static_cast<double>(r) / Power10(static_cast<int>(random.Random(5))) + c.NumFrom;
    } else {
        value = static_cast<double>(r) + c.NumFrom;
    }
    return DataGenValueText(value);
}

QVariant RandomStringValue(const TDataGenColumn& c, const TDataGenRowContext& context, TDataGenRandom& random)
{
    const int kind = c.StrType;
    if (kind == 6) {
        switch (random.Random(5)) {
        case 0:
            return QStringLiteral("03-") + Group(random, 4) + QLatin1Char('-') + Group(random, 4);
        case 1:
            return QStringLiteral("04-") + Group(random, 4) + QLatin1Char('-') + Group(random, 4);
        case 2:
            return QStringLiteral("06-") + Group(random, 4) + QLatin1Char('-') + Group(random, 4);
        case 3:
            return QLatin1Char('0') + Group(random, 2) + QLatin1Char('-') + Group(random, 3) +
                   QLatin1Char('-') + Group(random, 4);
        default:
            return QLatin1Char('0') + Group(random, 3) + QLatin1Char('-') + Group(random, 2) +
                   QLatin1Char('-') + Group(random, 4);
        }
    }
    if (kind == 7)
        return Group(random, 3) + QLatin1Char('-') + Group(random, 4);
    bool ok = false;
    const int digits = c.StrDigit.toInt(&ok);
    qint64 n = 0;
    if (c.StrFull)
        n = c.Length;
    else if (ok && digits > 0 && kind <= 3)
        n = random.Random(digits) + 1;
    else
        n = random.Random(c.Length) + 1;
    if (kind == 3)
        n = std::max<qint64>(c.CharUsed ? n : (context.IsSJIS ? n / 2 : n / 3), 1);
    else if (kind == 4)
        n = std::max<qint64>(n - 10, 3);
    else if (kind == 5)
        n = std::max<qint64>(n - 10, 4);
    n = std::min<qint64>(n, 4096);
    QString text;
    text.reserve(n);
    for (qint64 i = 0; i < n; ++i) {
        switch (kind) {
        case 1:
            text += QChar(u'0' + static_cast<char16_t>(random.Random(10)));
            break;
        case 2:
            text += kAlnum.at(random.Random(kAlnum.size()));
            break;
        case 3:
            text += kWide.at(random.Random(kWide.size()));
            break;
        default:
            text += kLetters.at(random.Random(kLetters.size()));
            break;
        }
    }
    if (kind == 4) {
        text = QStringLiteral("www.") + text.toLower() + kEndings.at(random.Random(kEndings.size()));
    } else if (kind == 5) {
        const qsizetype letters = text.size();
        const qint64 h = random.Random(letters - 1);
        // 1-based: characters 1 to h + 2, "@", characters h + 2 to the end.
        text = (text.left(h + 2) + QLatin1Char('@') + text.mid(h + 1)).toLower() +
               kEndings.at(random.Random(kEndings.size()));
    }
    return text.left(kind == 3 && c.CharUsed ? 2 * c.Length : 1024);
}

QVariant RandomDateValue(const TDataGenColumn& c, TDataGenRandom& random)
{
    const QDate from = c.DateFrom.date();
    const qint64 days = c.DateFrom.isValid() && c.DateTo.isValid() ? from.daysTo(c.DateTo.date()) : 0;
    const QDate day = from.addDays(random.Random(days));
    // A DATE holds a wall clock, which the drivers bind field by field: made as UTC, no time
    // zone is consulted (a local time looks up the zone's file for every row, and adding the
    // time to midnight would shift it on a day the zone changes its offset).
    const int seconds = c.DateType == 0 ? std::min(static_cast<int>(random.Fraction() * 86400.0), 86399) : 0;
    return QDateTime(day, QTime::fromMSecsSinceStartOfDay(seconds * 1000), Qt::UTC);
}

QVariant TemplateValue(const TDataGenColumn& c, TDataGenRandom& random)
{
    QString text;
    if (!c.Temp1Words.isEmpty())
        text = c.Temp1Words.at(random.Random(c.Temp1Words.size()));
    if (!c.Temp2Words.isEmpty()) {
        if (!text.isEmpty())
            text += c.TempSep;
        text += c.Temp2Words.at(random.Random(c.Temp2Words.size()));
    }
    return c.Length > 0 ? text.left(c.Length) : text;
}

} // namespace

TDataGenRandom::TDataGenRandom(quint64 seed)
    : m_engine(seed)
{
}

qint64 TDataGenRandom::Random(qint64 n)
{
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<qint64>(0, n - 1)(m_engine);
}

double TDataGenRandom::Fraction()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine);
}

TDataGenRandom& TDataGenRandom::Process()
{
    static TDataGenRandom source{std::random_device{}()};
    return source;
}

QString DataGenQuoted(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString DataGenTableText(const QString& schema, const QString& table)
{
    return DataGenQuoted(schema) + QLatin1Char('.') + DataGenQuoted(table);
}

QString DataGenValueText(double value)
{
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e')) && std::fabs(value) < 1e15 && std::fabs(value) >= 1e-5) {
        text = QString::number(value, 'f', 15);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

bool HasMarker(const TDataGenColumn& column, bool updateMode, const QStringList& primary)
{
    if (column.SetType == dgNone || column.SetType == dgFixed)
        return false;
    return !(updateMode && primary.contains(column.ColumnName));
}

QString BuildInsertSQL(const QList<TDataGenColumn>& columns, const QVector<int>& order, const QString& table)
{
    QStringList names;
    QStringList values;
    for (int pos = 0; pos < order.size(); ++pos) {
        const TDataGenColumn& c = columns.at(order.at(pos));
        if (c.SetType == dgNone)
            continue;
        names << DataGenQuoted(c.ColumnName);
        values << (c.SetType == dgFixed ? FixedValueText(c.Variable)
                                        : QStringLiteral(":COL") + QString::number(pos));
    }
    return QStringLiteral("INSERT INTO ") + table + QLatin1Char('(') + names.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString BuildUpdateSQL(const QList<TDataGenColumn>& columns, const QVector<int>& order, const QString& table,
                       const QStringList& primary)
{
    QStringList sets;
    for (int pos = 0; pos < order.size(); ++pos) {
        const TDataGenColumn& c = columns.at(order.at(pos));
        if (c.SetType == dgNone || primary.contains(c.ColumnName))
            continue;
        sets << DataGenQuoted(c.ColumnName) + (c.SetType == dgFixed
                                                   ? QStringLiteral(" = ") + FixedValueText(c.Variable)
                                                   : QStringLiteral(" = :COL") + QString::number(pos));
    }
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
}

QVariant RuleValue(const TDataGenColumn& c, int rowNo, const TDataGenRowContext& context,
                   TDataGenRandom& random)
{
    switch (c.SetType) {
    case dgSequence:
        return SequenceValue(c, rowNo, context);
    case dgDateSequence:
        return QDateTime(c.DateFrom.date().addDays(rowNo), QTime(0, 0), Qt::UTC);
    case dgRandomNumber:
        return RandomNumberValue(c, random);
    case dgRandomString:
        return RandomStringValue(c, context, random);
    case dgRandomDate:
        return RandomDateValue(c, random);
    case dgChoice:
        if (c.Variable.isEmpty())
            return QString();
        return c.Variable.at(random.Random(c.Variable.size()));
    case dgTemplate:
        return TemplateValue(c, random);
    case dgLinkTable: {
        const QVariant value =
            context.LinkValue ? context.LinkValue(c.LinkQueryIndex, c.LinkFieldIndex) : QVariant();
        return value.isNull() ? QVariant(QString()) : value;
    }
    case dgParent: {
        const QVariant value = context.ParentValue ? context.ParentValue(c.LinkColumn) : QVariant();
        return value.isNull() ? QVariant(QString()) : value;
    }
    default:
        return QVariant();
    }
}

QVector<QVariant> GenerateRowValues(const QList<TDataGenColumn>& columns, const QVector<int>& order,
                                    int rowNo, const TDataGenRowContext& context, TDataGenRandom& random)
{
    QVector<QVariant> values;
    values.reserve(order.size());
    for (int pos = 0; pos < order.size(); ++pos) {
        const TDataGenColumn& c = columns.at(order.at(pos));
        if (context.UpdateMode && context.Primary.contains(c.ColumnName))
            continue;
        const qint64 draw = random.Random(100);
        if (!HasMarker(c, context.UpdateMode, context.Primary))
            continue;
        if (draw < c.NullPar) {
            values << (c.IsDateType() ? QVariant(QDateTime()) : QVariant(QString()));
            continue;
        }
        values << RuleValue(c, rowNo, context, random);
    }
    return values;
}
