#include "editors/schema/dblinkddl.h"

#include "common/qzsub.h"

namespace {

const QString kPublic = QStringLiteral("PUBLIC");
const QString kCurrentUser = QStringLiteral("CURRENT_USER");
const QString kIdentifiedBy = QStringLiteral("IDENTIFIED BY");

QString HeadLine(const TqzDBLinkDef& def)
{
    return (def.Public ? QStringLiteral("CREATE PUBLIC DATABASE LINK ")
                       : QStringLiteral("CREATE DATABASE LINK ")) +
           QuoteLinkName(def.Name);
}

// CONNECT TO, IDENTIFIED BY (its text given), USING: the lines after the head.
QStringList BodyLines(const TqzDBLinkDef& def, const QString& identifiedBy)
{
    QStringList lines;
    if (!TrimBlanksAndControls(def.User).isEmpty()) {
        lines << QStringLiteral("CONNECT TO ") + QuoteIdentifier(TrimBlanksAndControls(def.User));
        if (LinkNeedsPassword(def.User))
            lines << identifiedBy;
    }
    if (!TrimBlanksAndControls(def.Using).isEmpty())
        lines << QStringLiteral("USING ") + QuoteLiteral(def.Using);
    return lines;
}

} // namespace

bool LinkNeedsPassword(const QString& user)
{
    const QString trimmed = user.trimmed();
    return !TrimBlanksAndControls(user).isEmpty() && trimmed != kCurrentUser;
}

QStringList DBLinkCreateLines(const TqzDBLinkDef& def)
{
    const bool blank = IsBlankPassword(def.Password);
    const QString identifiedBy =
        blank ? kIdentifiedBy + QLatin1Char(' ') + def.Password
              : kIdentifiedBy + QStringLiteral(" \"") + def.Password + QLatin1Char('"');
    return QStringList() << HeadLine(def) << BodyLines(def, identifiedBy) << QStringLiteral("/");
}

QStringList DBLinkScriptLines(const TqzDBLinkDef& def)
{
    QStringList lines;
    if (LinkNeedsPassword(def.User))
        lines << QStringLiteral("-- 未完成: IDENTIFIED BY のパスワードはディクショナリから読めません。"
                                "補ってから実行して下さい。");
    lines << HeadLine(def) << BodyLines(def, kIdentifiedBy + QStringLiteral(" /* パスワード */"))
          << QStringLiteral("/");
    return lines;
}

QStringList DBLinkDropLines(const QString& owner, const QString& name)
{
    const QString statement = owner == kPublic
                                  ? QStringLiteral("DROP PUBLIC DATABASE LINK ") + QuoteLinkName(name)
                                  : QStringLiteral("DROP DATABASE LINK ") + QuoteLinkName(name);
    return {statement, QStringLiteral("/")};
}

bool HasBlankIdentifiedBy(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (!line.contains(kIdentifiedBy))
            continue;
        QString rest = line;
        rest.remove(kIdentifiedBy);
        if (rest.trimmed().isEmpty())
            return true;
    }
    return false;
}

QString DBLinkTestQuery(const QString& name)
{
    return QStringLiteral("SELECT COUNT(*) FROM DUAL@") + QuoteLinkName(name);
}
