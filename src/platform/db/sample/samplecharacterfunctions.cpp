#include "platform/db/sample/samplefunctions_p.h"

#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledatetime.h"

#include "platform/db/qzdbdriver.h"
#include "platform/db/sample/sampleerrors.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace sample {

using namespace sqlfunctions;

namespace sqlfunctions {

int displayWidth(uint cp)
{
    // East Asian wide and fullwidth characters take two columns.
    if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
        (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
        (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD))
        return 2;
    return 1;
}

} // namespace sqlfunctions

QString OraSubstr(const QString& text, double position, std::optional<double> length)
{
    const std::vector<uint> cps = codePoints(text);
    qint64 pos = OraWholeCount(position);
    const qint64 len = static_cast<qint64>(cps.size());
    if (pos == 0)
        pos = 1;
    if (pos < 0)
        pos = len + pos + 1;
    if (pos < 1 || pos > len)
        return QString();
    const qint64 count = length ? OraWholeCount(*length) : len;
    if (count < 1)
        return QString();
    return fromCodePoints(cps, static_cast<size_t>(pos - 1), static_cast<size_t>(std::min(count, len)));
}

qint64 OraInstr(const QString& text, const QString& part, qint64 pos, qint64 occurrence)
{
    if (pos == 0)
        return 0;
    if (occurrence < 1)
        throw OraError(1428, QStringLiteral("argument '%1' is out of range").arg(occurrence));
    const std::vector<uint> hay = codePoints(text);
    const std::vector<uint> needle = codePoints(part);
    const qint64 n = static_cast<qint64>(hay.size()), m = static_cast<qint64>(needle.size());
    auto matchAt = [&](qint64 i) {
        if (i < 0 || i + m > n)
            return false;
        for (qint64 k = 0; k < m; ++k)
            if (hay[i + k] != needle[k])
                return false;
        return true;
    };
    qint64 found = 0;
    if (pos > 0) {
        for (qint64 i = pos - 1; i < n; ++i)
            if (matchAt(i) && ++found == occurrence)
                return i + 1;
    } else {
        for (qint64 i = n + pos; i >= 0; --i)
            if (matchAt(i) && ++found == occurrence)
                return i + 1;
    }
    return 0;
}

namespace {

// Iterative, with one way back: on a mismatch after a "%", the "%" takes one more character
// and the rest of the pattern starts over. Later "%"s only need the latest one, so neither
// the stack nor the time grows with the number of "%"s in a pattern.
bool likeMatch(const std::vector<uint>& s, size_t si, const std::vector<uint>& p, size_t pi, uint escape)
{
    size_t resumePattern = 0, resumeText = 0;
    bool canResume = false;
    for (;;) {
        if (pi < p.size()) {
            uint c = p[pi];
            size_t width = 1;
            bool literal = false;
            if (escape && c == escape) {
                if (pi + 1 >= p.size())
                    throw OraError(
                        1424, QStringLiteral("missing or illegal character following the escape character"));
                c = p[pi + 1];
                width = 2;
                literal = true;
            }
            if (!literal && c == '%') {
                while (pi < p.size() && p[pi] == '%')
                    ++pi;
                resumePattern = pi;
                resumeText = si;
                canResume = true;
                continue;
            }
            if (si < s.size() && ((!literal && c == '_') || s[si] == c)) {
                pi += width;
                ++si;
                continue;
            }
        } else if (si == s.size()) {
            return true;
        }
        if (!canResume || resumeText >= s.size())
            return false;
        pi = resumePattern;
        si = ++resumeText;
    }
}

QString padText(const QString& s, qint64 width, const QString& padWith, bool left)
{
    if (width <= 0)
        return QString();
    const std::vector<uint> cps = codePoints(s);
    QString kept;
    qint64 used = 0;
    for (uint cp : cps) {
        const int w = displayWidth(cp);
        if (used + w > width)
            break;
        kept += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
        used += w;
    }
    if (used >= width || padWith.isEmpty())
        return kept;
    const std::vector<uint> padCps = codePoints(padWith);
    QString fill;
    size_t k = 0;
    while (used < width) {
        const uint cp = padCps[k++ % padCps.size()];
        const int w = displayWidth(cp);
        if (used + w > width)
            break;
        fill += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
        used += w;
    }
    return left ? fill + kept : kept + fill;
}

} // namespace

QVariant OraLobSubstr(const QVariant& lob, double amountIn, double offsetIn, qsizetype textBytes,
                      qsizetype rawBytes)
{
    const double amount = std::trunc(amountIn), offset = std::trunc(offsetIn);
    if (!lob.isValid() || amount < 1 || amount > 32767 || offset < 1)
        return QVariant();
    if (lob.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = lob.toByteArray();
        if (offset > bytes.size())
            return QVariant();
        const QByteArray piece =
            bytes.mid(static_cast<qsizetype>(offset) - 1, static_cast<qsizetype>(amount));
        if (piece.size() > rawBytes)
            throw OraError(6502,
                           QStringLiteral("PL/SQL: numeric or value error: raw variable length too long"));
        return piece;
    }
    const QString text = lob.toString();
    if (offset > text.size())
        return QVariant();
    const QString piece = text.mid(static_cast<qsizetype>(offset) - 1, static_cast<qsizetype>(amount));
    if (piece.toUtf8().size() > textBytes)
        throw OraError(6502,
                       QStringLiteral("PL/SQL: numeric or value error: character string buffer too small"));
    return piece;
}

QVariant OraLobInstr(const QVariant& lob, const QVariant& pattern, double offsetIn, double nthIn)
{
    const double offset = std::trunc(offsetIn), nth = std::trunc(nthIn);
    if (!lob.isValid() || !pattern.isValid() || offset < 1 || nth < 1)
        return QVariant();
    auto find = [&](const auto& whole, const auto& part) -> QVariant {
        if (part.isEmpty())
            return QVariant();
        qint64 from = static_cast<qint64>(std::min<double>(offset, whole.size() + 1.0)) - 1;
        for (qint64 found = 0;; ++from) {
            from = whole.indexOf(part, from);
            if (from < 0)
                return QVariant::fromValue<qlonglong>(0);
            if (++found == nth)
                return QVariant::fromValue<qlonglong>(from + 1);
        }
    };
    if (lob.typeId() == QMetaType::QByteArray)
        return find(lob.toByteArray(), pattern.typeId() == QMetaType::QByteArray
                                           ? pattern.toByteArray()
                                           : hexToRaw(pattern.toString()));
    return find(lob.toString(), pattern.toString());
}

namespace {

QVariant lobOf(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_BLOB)
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    return textOf(v);
}

void resultLob(sqlite3_context* ctx, const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray b = v.toByteArray();
        return sqlite3_result_blob(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    if (v.typeId() == QMetaType::LongLong)
        return sqlite3_result_int64(ctx, v.toLongLong());
    resultText(ctx, v.toString());
}

} // namespace

namespace {

// Oracle's regular expressions (POSIX with Perl's extensions) in PCRE, with the match
// parameters: i and c case, n "." matches a newline, m "^" and "$" at each line, x blanks
// ignored. Compiled patterns are kept per thread.
QRegularExpression oracleRegex(const QString& pattern, const QString& parameters)
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    bool caseless = false;
    for (const QChar c : parameters) {
        switch (c.unicode()) {
        case 'i':
            caseless = true;
            break;
        case 'c':
            caseless = false;
            break;
        case 'n':
            options |= QRegularExpression::DotMatchesEverythingOption;
            break;
        case 'm':
            options |= QRegularExpression::MultilineOption;
            break;
        case 'x':
            options |= QRegularExpression::ExtendedPatternSyntaxOption;
            break;
        default:
            throw OraError(1760, QStringLiteral("illegal argument for function"));
        }
    }
    if (caseless)
        options |= QRegularExpression::CaseInsensitiveOption;
    thread_local QHash<QString, QRegularExpression> compiled;
    const QString key = QString::number(options) + QLatin1Char(':') + pattern;
    auto it = compiled.constFind(key);
    if (it != compiled.constEnd())
        return it.value();
    QRegularExpression re(pattern, options);
    if (!re.isValid()) {
        const QString why = re.errorString();
        if (why.contains(QLatin1String("parenthes")))
            throw OraError(12725, QStringLiteral("unmatched parentheses in regular expression"));
        if (why.contains(QLatin1String("]")) || why.contains(QLatin1String("class")))
            throw OraError(12726, QStringLiteral("unmatched bracket in regular expression"));
        if (why.contains(QLatin1String("reference")))
            throw OraError(12727, QStringLiteral("invalid back reference in regular expression"));
        throw OraError(12728, QStringLiteral("invalid range in regular expression"));
    }
    if (compiled.size() > 200)
        compiled.clear();
    compiled.insert(key, re);
    return re;
}

// A position or occurrence argument: a whole number of at least `least` (ORA-01428).
qint64 regexCount(sqlite3_value* v, qint64 least)
{
    const qint64 n = OraWholeCount(std::floor(doubleOf(v)));
    if (n < least)
        throw OraError(1428, QStringLiteral("argument '%1' is out of range").arg(textOf(v)));
    return n;
}

// The occurrence-th match at or after the 1-based position, or an invalid match.
QRegularExpressionMatch nthMatch(const QRegularExpression& re, const QString& text, qint64 position,
                                 qint64 occurrence)
{
    if (position > text.size())
        return {};
    QRegularExpressionMatchIterator it = re.globalMatch(text, position - 1);
    QRegularExpressionMatch match;
    for (qint64 k = 0; k < occurrence; ++k) {
        if (!it.hasNext())
            return {};
        match = it.next();
    }
    return match;
}

// Oracle's replacement text: \1 .. \9 stand for the groups.
QString replacementFor(const QRegularExpressionMatch& m, const QString& replacement)
{
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        if (c == QLatin1Char('\\') && i + 1 < replacement.size()) {
            const QChar next = replacement.at(i + 1);
            if (next.isDigit()) {
                out += m.captured(next.digitValue());
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                out += next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

void sqlfunctions::registerCharacterFunctions(sqlite3* db, SessionContext* s)
{
    // String concatenation: NULL counts as empty; an empty result is NULL.
    add(db, s, "ora_concat", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        QString out;
        for (int i = 0; i < argc; ++i)
            out += textOf(argv[i]);
        resultText(ctx, out);
    });
    add(db, s, "ora_like", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2])))
            return sqlite3_result_null(ctx);
        uint escape = 0;
        if (argc > 2) {
            const std::vector<uint> e = codePoints(textOf(argv[2]));
            if (e.size() != 1)
                throw OraError(1425, QStringLiteral("escape character must be character string of length 1"));
            escape = e[0];
        }
        sqlite3_result_int(
            ctx, likeMatch(codePoints(textOf(argv[0])), 0, codePoints(textOf(argv[1])), 0, escape) ? 1 : 0);
    });
    add(db, s, "ora_substr", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i]))
                return sqlite3_result_null(ctx);
        resultText(ctx, OraSubstr(textOf(argv[0]), doubleOf(argv[1]),
                                  argc > 2 ? std::optional<double>(doubleOf(argv[2])) : std::nullopt));
    });
    add(db, s, "ora_substrb", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i]))
                return sqlite3_result_null(ctx);
        const QString text = textOf(argv[0]);
        const qint64 total = text.toUtf8().size();
        qint64 pos = OraWholeCount(doubleOf(argv[1]));
        if (pos == 0)
            pos = 1;
        if (pos < 0)
            pos = total + pos + 1;
        if (pos < 1 || pos > total)
            return sqlite3_result_null(ctx);
        qint64 count = argc > 2 ? OraWholeCount(doubleOf(argv[2])) : total;
        if (count < 1)
            return sqlite3_result_null(ctx);
        const qint64 from = pos - 1, to = std::min(total, from + count);
        QString out;
        qint64 at = 0;
        for (uint cp : codePoints(text)) {
            const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
            const qint64 size = ch.toUtf8().size();
            const qint64 start = at, end = at + size;
            at = end;
            if (end <= from || start >= to)
                continue;
            if (start >= from && end <= to)
                out += ch;
            else
                out += QLatin1Char(' '); // a character cut by the byte range
        }
        resultText(ctx, out);
    });
    add(db, s, "ora_instr", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i]))
                return sqlite3_result_null(ctx);
        sqlite3_result_int64(ctx, OraInstr(textOf(argv[0]), textOf(argv[1]),
                                           argc > 2 ? OraWholeCount(doubleOf(argv[2])) : 1,
                                           argc > 3 ? OraWholeCount(doubleOf(argv[3])) : 1));
    });
    add(db, s, "ora_length", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        sqlite3_result_int64(ctx, static_cast<qint64>(codePoints(textOf(argv[0])).size()));
    });
    add(db, s, "ora_lengthb", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        if (sqlite3_value_type(argv[0]) == SQLITE_BLOB)
            return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
        sqlite3_result_int64(ctx, textOf(argv[0]).toUtf8().size());
    });
    // LOBs: an empty LOB ('' or X'') has length 0 and is not NULL. Character LOBs count
    // UTF-16 units, as Oracle's CLOB does.
    add(db, s, "ora_lob_length", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        if (sqlite3_value_type(argv[0]) == SQLITE_BLOB)
            return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
        sqlite3_result_int64(ctx, textOf(argv[0]).size());
    });
    // DBMS_LOB.SUBSTR(lob, amount, offset): in SQL the piece must fit a VARCHAR2 (4000 bytes)
    // or a RAW (2000 bytes).
    add(db, s, "ora_lob_substr", 3, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        for (int i = 0; i < 3; ++i)
            if (isNull(argv[i]))
                return sqlite3_result_null(ctx);
        resultLob(ctx, OraLobSubstr(lobOf(argv[0]), doubleOf(argv[1]), doubleOf(argv[2]), 4000, 2000));
    });
    // DBMS_LOB.INSTR(lob, pattern, offset, nth): 0 when not found.
    add(db, s, "ora_lob_instr", 4, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        for (int i = 0; i < 4; ++i)
            if (isNull(argv[i]))
                return sqlite3_result_null(ctx);
        resultLob(ctx, OraLobInstr(lobOf(argv[0]), lobOf(argv[1]), doubleOf(argv[2]), doubleOf(argv[3])));
    });
    auto padFn = [](bool left) {
        return [left](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
            for (int i = 0; i < argc; ++i)
                if (isNull(argv[i]))
                    return sqlite3_result_null(ctx);
            const QString padWith = argc > 2 ? textOf(argv[2]) : QStringLiteral(" ");
            // No longer than Oracle's longest VARCHAR2: a width of 1e68 neither converts to
            // an integer nor fits in memory.
            const double width = std::clamp(std::trunc(doubleOf(argv[1])), 0.0, 32767.0);
            resultText(ctx, padText(textOf(argv[0]), static_cast<qint64>(width), padWith, left));
        };
    };
    add(db, s, "ora_rpad", -1, true, padFn(false));
    add(db, s, "ora_lpad", -1, true, padFn(true));
    auto trimFn = [](bool left, bool right) {
        return [left, right](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
            for (int i = 0; i < argc; ++i)
                if (isNull(argv[i]))
                    return sqlite3_result_null(ctx);
            const std::vector<uint> cps = codePoints(textOf(argv[0]));
            const std::vector<uint> set = codePoints(argc > 1 ? textOf(argv[1]) : QStringLiteral(" "));
            auto inSet = [&](uint c) { return std::find(set.begin(), set.end(), c) != set.end(); };
            size_t from = 0, to = cps.size();
            if (left)
                while (from < to && inSet(cps[from]))
                    ++from;
            if (right)
                while (to > from && inSet(cps[to - 1]))
                    --to;
            resultText(ctx, fromCodePoints(cps, from, to - from));
        };
    };
    add(db, s, "ora_rtrim", -1, true, trimFn(false, true));
    add(db, s, "ora_ltrim", -1, true, trimFn(true, false));
    add(db, s, "ora_btrim", -1, true, trimFn(true, true));
    add(db, s, "ora_trim_check", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (!isNull(argv[0]) && codePoints(textOf(argv[0])).size() != 1)
            throw OraError(30001, QStringLiteral("trim set should have only one character"));
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        sqlite3_result_value(ctx, argv[0]);
    });
    add(db, s, "ora_upper", 1, true,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) { resultText(ctx, textOf(argv[0]).toUpper()); });
    add(db, s, "ora_lower", 1, true,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) { resultText(ctx, textOf(argv[0]).toLower()); });
    add(db, s, "ora_initcap", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        QString t = textOf(argv[0]).toLower();
        bool start = true;
        for (QChar& c : t) {
            if (c.isLetterOrNumber()) {
                if (start)
                    c = c.toUpper();
                start = false;
            } else {
                start = true;
            }
        }
        resultText(ctx, t);
    });
    add(db, s, "ora_replace", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        QString t = textOf(argv[0]);
        const QString from = textOf(argv[1]);
        const QString to = argc > 2 ? textOf(argv[2]) : QString();
        if (!from.isEmpty())
            t.replace(from, to);
        resultText(ctx, t);
    });
    add(db, s, "ora_chr", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const uint cp = static_cast<uint>(doubleOf(argv[0]));
        resultText(ctx, QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1));
    });
    add(db, s, "ora_ascii", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const std::vector<uint> cps = codePoints(textOf(argv[0]));
        sqlite3_result_int64(ctx, cps.empty() ? 0 : cps[0]);
    });
    // REGEXP_LIKE(text, pattern[, parameters])
    add(db, s, "ora_regexp_like", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        const QRegularExpression re = oracleRegex(textOf(argv[1]), argc > 2 ? textOf(argv[2]) : QString());
        sqlite3_result_int(ctx, re.match(textOf(argv[0])).hasMatch() ? 1 : 0);
    });
    // REGEXP_SUBSTR(text, pattern[, position[, occurrence[, parameters[, group]]]])
    add(db, s, "ora_regexp_substr", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i]) && i != 4)
                return sqlite3_result_null(ctx);
        const QRegularExpression re = oracleRegex(textOf(argv[1]), argc > 4 ? textOf(argv[4]) : QString());
        const qint64 position = argc > 2 ? regexCount(argv[2], 1) : 1;
        const qint64 occurrence = argc > 3 ? regexCount(argv[3], 1) : 1;
        const qint64 group = argc > 5 ? regexCount(argv[5], 0) : 0;
        const QRegularExpressionMatch m = nthMatch(re, textOf(argv[0]), position, occurrence);
        if (!m.hasMatch() || group > re.captureCount())
            return sqlite3_result_null(ctx);
        resultText(ctx, m.captured(static_cast<int>(group)));
    });
    // REGEXP_INSTR(text, pattern[, position[, occurrence[, after[, parameters[, group]]]]])
    add(db, s, "ora_regexp_instr", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i]) && i != 5)
                return sqlite3_result_null(ctx);
        const QRegularExpression re = oracleRegex(textOf(argv[1]), argc > 5 ? textOf(argv[5]) : QString());
        const qint64 position = argc > 2 ? regexCount(argv[2], 1) : 1;
        const qint64 occurrence = argc > 3 ? regexCount(argv[3], 1) : 1;
        const qint64 after = argc > 4 ? regexCount(argv[4], 0) : 0;
        const qint64 group = argc > 6 ? regexCount(argv[6], 0) : 0;
        const QRegularExpressionMatch m = nthMatch(re, textOf(argv[0]), position, occurrence);
        if (!m.hasMatch() || group > re.captureCount() || m.capturedStart(static_cast<int>(group)) < 0)
            return sqlite3_result_int64(ctx, 0);
        const int g = static_cast<int>(group);
        sqlite3_result_int64(ctx, (after > 0 ? m.capturedEnd(g) : m.capturedStart(g)) + 1);
    });
    // REGEXP_REPLACE(text, pattern[, replacement[, position[, occurrence[, parameters]]]]);
    // occurrence 0 replaces every match.
    add(db, s, "ora_regexp_replace", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const QString text = textOf(argv[0]);
        if (isNull(argv[1]))
            return resultText(ctx, text);
        for (int i = 3; i < std::min(argc, 5); ++i)
            if (isNull(argv[i]))
                return sqlite3_result_null(ctx);
        const QRegularExpression re = oracleRegex(textOf(argv[1]), argc > 5 ? textOf(argv[5]) : QString());
        const QString replacement = argc > 2 ? textOf(argv[2]) : QString();
        const qint64 position = argc > 3 ? regexCount(argv[3], 1) : 1;
        const qint64 occurrence = argc > 4 ? regexCount(argv[4], 0) : 0;
        if (position > text.size())
            return resultText(ctx, text);
        QString out = text.left(position - 1);
        qsizetype done = position - 1;
        qint64 k = 0;
        QRegularExpressionMatchIterator it = re.globalMatch(text, position - 1);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            ++k;
            if (occurrence != 0 && k != occurrence)
                continue;
            out += text.mid(done, m.capturedStart() - done) + replacementFor(m, replacement);
            done = m.capturedEnd();
            if (occurrence != 0)
                break;
        }
        out += text.mid(done);
        resultText(ctx, out);
    });
    // REGEXP_COUNT(text, pattern[, position[, parameters]])
    add(db, s, "ora_regexp_count", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2])))
            return sqlite3_result_null(ctx);
        const QRegularExpression re = oracleRegex(textOf(argv[1]), argc > 3 ? textOf(argv[3]) : QString());
        const QString text = textOf(argv[0]);
        const qint64 position = argc > 2 ? regexCount(argv[2], 1) : 1;
        qint64 count = 0;
        if (position <= text.size()) {
            QRegularExpressionMatchIterator it = re.globalMatch(text, position - 1);
            while (it.hasNext()) {
                it.next();
                ++count;
            }
        }
        sqlite3_result_int64(ctx, count);
    });
}

} // namespace sample
