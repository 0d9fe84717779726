#include "platform/db/sample/plsql/plsqlobjecttypes.h"

#include <QRegularExpression>

namespace sample::plsql {

QString TypeBodyAsPackageBody(const QString& source)
{
    QString out = source;
    auto blank = [&](qsizetype from, qsizetype length) {
        for (qsizetype i = from; i < from + length; ++i)
            if (!out[i].isSpace())
                out[i] = QLatin1Char(' ');
    };
    static const QRegularExpression prefix(
        QStringLiteral(
            "\\b(MEMBER|STATIC|CONSTRUCTOR|MAP|ORDER|OVERRIDING|FINAL|INSTANTIABLE|NOT)\\s+(?=(MEMBER|STATIC|"
            "FUNCTION|PROCEDURE|OVERRIDING|FINAL|INSTANTIABLE|MAP|ORDER|CONSTRUCTOR)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = prefix.globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        blank(m.capturedStart(1), m.capturedLength(1));
    }
    static const QRegularExpression result(QStringLiteral("\\bRETURN\\s+SELF\\s+(AS\\s+RESULT)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (auto it = result.globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        blank(m.capturedStart(1), m.capturedLength(1));
    }
    return out;
}

std::shared_ptr<Unit> ParseTypeBody(const QString& source)
{
    std::shared_ptr<Unit> unit = ParseUnit(TypeBodyAsPackageBody(source), Unit::Kind::PackageBody);
    unit->source = source;
    // The last method word before FUNCTION or PROCEDURE says the kind.
    static const QRegularExpression word(QStringLiteral("(MEMBER|STATIC|CONSTRUCTOR)\\s+(?:[A-Z]+\\s+)*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (Declaration& d : unit->declarations) {
        if (d.kind != Declaration::Kind::Subprogram || !d.subprogram)
            continue;
        const qsizetype from = std::max<qsizetype>(0, d.subprogram->pos - 80);
        const auto m = word.match(source.mid(from, d.subprogram->pos - from));
        const QString kind = m.captured(1).toUpper();
        d.subprogram->method = kind == QLatin1String("STATIC")        ? Subprogram::Method::Static
                               : kind == QLatin1String("CONSTRUCTOR") ? Subprogram::Method::Constructor
                                                                      : Subprogram::Method::Member;
    }
    return unit;
}

} // namespace sample::plsql
