#include "platform/sysinfo/sysinfo.h"

namespace SysInfo {

namespace {

QString unquote(const QByteArray& raw)
{
    const QByteArray value = raw.trimmed();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        const QByteArray inner = value.mid(1, value.size() - 2);
        if (value.front() == '\'')
            return QString::fromUtf8(inner);
        QByteArray out;
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner.at(i) == '\\' && i + 1 < inner.size())
                ++i;
            out.append(inner.at(i));
        }
        return QString::fromUtf8(out);
    }
    return QString::fromUtf8(value);
}

} // namespace

std::optional<OsRelease> parseOsRelease(const QByteArray& text)
{
    OsRelease release;
    bool any = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QString value = unquote(line.mid(eq + 1));
        if (key == "NAME")
            release.name = value;
        else if (key == "VERSION_ID")
            release.versionId = value;
        else if (key == "PRETTY_NAME")
            release.prettyName = value;
        else
            continue;
        any = true;
    }
    if (!any)
        return std::nullopt;
    return release;
}

} // namespace SysInfo
