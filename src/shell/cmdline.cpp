#include "shell/cmdline.h"

int ForcedDBVersion = 0;
bool ForceDebug = false;

namespace {

// "/U=" user "/" password "@" database. The database is what follows the last "@", so a
// password that holds "@" stays whole.
void ParseLogon(const QString& value, TqzCommandLine& line)
{
    line.User.clear();
    line.Password.clear();
    line.Database.clear();

    const qsizetype lastAt = value.lastIndexOf(QLatin1Char('@'));
    const qsizetype slash = value.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        line.User = value.left(slash);
        QString password = value.mid(slash + 1);
        const qsizetype at = password.lastIndexOf(QLatin1Char('@'));
        if (at >= 0)
            password.truncate(at);
        line.Password = password;
    } else if (lastAt >= 0) {
        line.User = value.left(lastAt);
    } else {
        line.User = value;
    }
    if (lastAt >= 0)
        line.Database = value.mid(lastAt + 1);
}

} // namespace

TqzCommandLine ParseCommandLine(const QStringList& arguments)
{
    TqzCommandLine line;
    for (const QString& argument : arguments) {
        const QString test = argument.toUpper();
        if (test.startsWith(QLatin1String("/U="))) {
            const QString value = argument.mid(3);
            ParseLogon(value, line);
            continue; // the logon value is never read as another switch
        }
        if (test == QLatin1String("/SYSDBA"))
            line.Mode = 1;
        if (test == QLatin1String("/SYSOPER"))
            line.Mode = 2;
        if (test.startsWith(QLatin1String("/CHARSET=")))
            line.CharSet = test.mid(9);
        if (test.startsWith(QLatin1String("/RDS")))
            line.AcsPoint = 1;
        if (test.startsWith(QLatin1String("/V="))) {
            bool ok = false;
            const int version = test.mid(3).toInt(&ok);
            line.ForcedDBVersion = ok ? version : 0;
        }
        if (test == QLatin1String("/D"))
            line.ForceDebug = true;
    }
    return line;
}
