#include "admin/profileddl.h"

#include "common/qzsub.h"

const QString kPrivateSga = QStringLiteral("PRIVATE_SGA");

namespace {

const QString kDefaultLimit = QStringLiteral("DEFAULT");

// A text that reads as a whole number of at least `min`.
bool WholeNumber(const QString& text, qint64 min, qint64* value = nullptr)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (value)
        *value = n;
    return ok && n >= min;
}

QStringList LimitLines(const QList<TqzProfileLimit>& limits, bool sgaInBytes, bool changedOnly)
{
    QStringList lines;
    for (const TqzProfileLimit& limit : limits) {
        if (changedOnly ? !limit.Changed : limit.Text.trimmed().isEmpty())
            continue;
        // A box emptied since the load puts the limit back to the profile default.
        const QString value = limit.Text.trimmed().isEmpty() ? kDefaultLimit
                              : limit.Resource == kPrivateSga
                                  ? ProfileSgaValue(limit.Text, sgaInBytes && !limit.Changed)
                                  : limit.Text;
        lines << limit.Resource + QLatin1Char(' ') + value;
    }
    return lines;
}

} // namespace

QString ProfileSgaText(const QString& bytes, bool* inBytes)
{
    *inBytes = false;
    qint64 n = 0;
    if (!WholeNumber(bytes, 1, &n))
        return bytes;
    if (n % 1024 != 0) {
        *inBytes = true;
        return bytes.trimmed();
    }
    return QString::number(n / 1024);
}

QString ProfileSgaValue(const QString& text, bool inBytes)
{
    return !inBytes && WholeNumber(text, 1) ? text + QLatin1Char('K') : text;
}

QStringList ProfileCreateLines(const QString& name, const QList<TqzProfileLimit>& limits, bool sgaInBytes)
{
    QStringList s{QStringLiteral("CREATE PROFILE ") + QuoteIdentifier(name) + QStringLiteral(" LIMIT")};
    s += LimitLines(limits, sgaInBytes, false);
    s << QStringLiteral("/");
    return s;
}

QStringList ProfileAlterLines(const QString& name, const QList<TqzProfileLimit>& limits, bool sgaInBytes)
{
    const QStringList lines = LimitLines(limits, sgaInBytes, true);
    if (lines.isEmpty())
        return {};
    QStringList s{QStringLiteral("ALTER PROFILE ") + QuoteIdentifier(name) + QStringLiteral(" LIMIT")};
    s += lines;
    s << QStringLiteral("/");
    return s;
}
