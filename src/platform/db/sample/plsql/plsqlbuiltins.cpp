#include "platform/db/sample/plsql/plsqlbuiltins.h"

#include <cmath>
#include <cstdlib>

namespace sample::plsql {

namespace {

bool isNumberValue(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::Int;
}

// A number argument as the SQL functions read it: NULL stays NULL, text is read as a number
// (ORA-01722). False for a kind the native form leaves to SQL.
bool numberArgument(const QVariant& v, QVariant& out)
{
    if (!v.isValid()) {
        out = QVariant();
        return true;
    }
    if (v.typeId() == QMetaType::Int) {
        out = QVariant::fromValue<qlonglong>(v.toLongLong());
        return true;
    }
    if (isNumberValue(v)) {
        out = v;
        return true;
    }
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        if (text.isEmpty()) {
            out = QVariant();
            return true;
        }
        out = ParseOraNumber(text);
        return true;
    }
    return false;
}

// A text argument: NULL is empty, numbers in Oracle's text form. False for other kinds.
bool textArgument(const QVariant& v, QString& out)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        out.clear();
        return true;
    case QMetaType::QString:
        out = v.toString();
        return true;
    case QMetaType::LongLong:
    case QMetaType::Int:
        out = OraNumberText(static_cast<qint64>(v.toLongLong()));
        return true;
    case QMetaType::Double:
        out = OraNumberText(v.toDouble());
        return true;
    default:
        return false;
    }
}

QVariant textValue(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

bool isNull(const QVariant& v)
{
    return !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

Builtin NativeBuiltin(const QString& name, size_t arguments)
{
    struct Entry
    {
        const char* name;
        Builtin function;
        size_t least, most;
    };
    static const Entry entries[] = {
        {"MOD", Builtin::Mod, 2, 2},        {"ROUND", Builtin::Round, 1, 2},
        {"TRUNC", Builtin::Trunc, 1, 2},    {"ABS", Builtin::Abs, 1, 1},
        {"TO_CHAR", Builtin::ToChar, 1, 2}, {"NVL", Builtin::Nvl, 2, 2},
        {"SUBSTR", Builtin::Substr, 2, 3},  {"LENGTH", Builtin::Length, 1, 1},
        {"UPPER", Builtin::Upper, 1, 1},    {"LOWER", Builtin::Lower, 1, 1},
        {"INSTR", Builtin::Instr, 2, 4},    {"POWER", Builtin::Power, 2, 2},
        {"SQRT", Builtin::Sqrt, 1, 1},      {"EXP", Builtin::Exp, 1, 1},
        {"LN", Builtin::Ln, 1, 1},          {"LOG", Builtin::Log, 2, 2},
        {"BITAND", Builtin::Bitand, 2, 2},
    };
    for (const Entry& e : entries)
        if (name == QLatin1String(e.name))
            return arguments >= e.least && arguments <= e.most ? e.function : Builtin::None;
    return Builtin::None;
}

std::optional<QVariant> EvaluateBuiltin(Builtin function, const QVariant* args, size_t count,
                                        const SessionContext& context)
{
    QVariant n[4];
    QString t[2];
    switch (function) {
    case Builtin::None:
        return std::nullopt;
    case Builtin::Mod:
        if (!numberArgument(args[0], n[0]) || !numberArgument(args[1], n[1]))
            return std::nullopt;
        return OraMod(n[0], n[1]);
    case Builtin::Power:
    case Builtin::Log:
    case Builtin::Bitand:
        if (!numberArgument(args[0], n[0]) || !numberArgument(args[1], n[1]))
            return std::nullopt;
        return function == Builtin::Power ? OraPower(n[0], n[1])
               : function == Builtin::Log ? OraLog(n[0], n[1])
                                          : OraBitand(n[0], n[1]);
    case Builtin::Sqrt:
    case Builtin::Exp:
    case Builtin::Ln:
        if (!numberArgument(args[0], n[0]))
            return std::nullopt;
        return function == Builtin::Sqrt  ? OraSqrt(n[0])
               : function == Builtin::Exp ? OraExp(n[0])
                                          : OraLn(n[0]);
    case Builtin::Round:
    case Builtin::Trunc:
        if (!numberArgument(args[0], n[0]) || (count > 1 && !numberArgument(args[1], n[1])))
            return std::nullopt;
        if (count > 1 && !n[1].isValid())
            return QVariant();
        return OraRound(n[0], count > 1 ? OraRoundPlaces(n[1].toDouble()) : 0, function == Builtin::Trunc);
    case Builtin::Abs:
        if (!numberArgument(args[0], n[0]))
            return std::nullopt;
        if (!n[0].isValid())
            return QVariant();
        if (n[0].typeId() == QMetaType::LongLong && n[0].toLongLong() != std::numeric_limits<qint64>::min())
            return QVariant::fromValue<qlonglong>(std::llabs(n[0].toLongLong()));
        return OraNumberValue(std::fabs(n[0].toDouble()));
    case Builtin::ToChar: {
        const QVariant& v = args[0];
        if (count > 1 && isNull(args[1]))
            return isNumberValue(v) || v.typeId() == QMetaType::QDateTime || isNull(v)
                       ? std::optional<QVariant>(QVariant())
                       : std::nullopt;
        if (isNull(v))
            return QVariant();
        if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            const bool fraction = dt.time().msec() != 0;
            const QString format = count > 1  ? args[1].toString()
                                   : fraction ? context.nlsTimestampFormat
                                              : context.nlsDateFormat;
            return textValue(FormatDateTime(dt, format, fraction ? 6 : 0));
        }
        if (isNumberValue(v)) {
            if (count > 1)
                return textValue(FormatNumber(v.toDouble(), args[1].toString()));
            return textValue(v.typeId() == QMetaType::Double
                                 ? OraNumberText(v.toDouble())
                                 : OraNumberText(static_cast<qint64>(v.toLongLong())));
        }
        if (v.typeId() == QMetaType::QString && count == 1)
            return v;
        return std::nullopt;
    }
    case Builtin::Nvl:
        for (size_t i = 0; i < 2; ++i)
            if (args[i].typeId() == QMetaType::QByteArray || args[i].typeId() == QMetaType::Bool)
                return std::nullopt;
        return isNull(args[0]) ? (isNull(args[1]) ? QVariant() : args[1]) : args[0];
    case Builtin::Substr:
        if (!textArgument(args[0], t[0]) || !numberArgument(args[1], n[1]) ||
            (count > 2 && !numberArgument(args[2], n[2])))
            return std::nullopt;
        if (t[0].isEmpty() || !n[1].isValid() || (count > 2 && !n[2].isValid()))
            return QVariant();
        return textValue(OraSubstr(t[0], n[1].toDouble(),
                                   count > 2 ? std::optional<double>(n[2].toDouble()) : std::nullopt));
    case Builtin::Length:
        if (!textArgument(args[0], t[0]))
            return std::nullopt;
        if (t[0].isEmpty())
            return QVariant();
        return QVariant::fromValue<qlonglong>(t[0].toUcs4().size());
    case Builtin::Upper:
    case Builtin::Lower:
        if (!textArgument(args[0], t[0]))
            return std::nullopt;
        return textValue(function == Builtin::Upper ? t[0].toUpper() : t[0].toLower());
    case Builtin::Instr:
        if (!textArgument(args[0], t[0]) || !textArgument(args[1], t[1]))
            return std::nullopt;
        for (size_t i = 2; i < count; ++i)
            if (!numberArgument(args[i], n[i]))
                return std::nullopt;
        if (t[0].isEmpty() || t[1].isEmpty())
            return QVariant();
        for (size_t i = 2; i < count; ++i)
            if (!n[i].isValid())
                return QVariant();
        return QVariant::fromValue<qlonglong>(OraInstr(t[0], t[1],
                                                       count > 2 ? OraWholeCount(n[2].toDouble()) : 1,
                                                       count > 3 ? OraWholeCount(n[3].toDouble()) : 1));
    }
    return std::nullopt;
}

} // namespace sample::plsql
