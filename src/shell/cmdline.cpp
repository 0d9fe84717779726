#include "shell/cmdline.h"

#include "common/qzsubdialogs.h"
#include "shell/qzwinreg.h"

#include <QByteArray>

#include <cstring>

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

// Sets what one switch asks for; false when the argument is no switch at all.
bool ParseSwitch(const QString& test, TqzCommandLine& line)
{
    bool known = false;
    if (test == QLatin1String("/SYSDBA")) {
        line.Mode = 1;
        known = true;
    }
    if (test == QLatin1String("/SYSOPER")) {
        line.Mode = 2;
        known = true;
    }
    if (test.startsWith(QLatin1String("/CHARSET="))) {
        line.CharSet = test.mid(9);
        known = true;
    }
    if (test.startsWith(QLatin1String("/RDS"))) {
        line.AcsPoint = 1;
        known = true;
    }
    if (test.startsWith(QLatin1String("/V="))) {
        bool ok = false;
        const int version = test.mid(3).toInt(&ok);
        line.ForcedDBVersion = ok ? version : 0;
        known = true;
    }
    if (test == QLatin1String("/D")) {
        line.ForceDebug = true;
        known = true;
    }
    return known;
}

// An argument typed as user/password[@database] (a logon without "/U=") is shown with its
// password masked: the text may end up in a log of the desktop session.
QString Displayed(const QString& argument)
{
    if (argument.startsWith(QLatin1Char('/')) || argument.startsWith(QLatin1Char('-')))
        return argument;
    const qsizetype slash = argument.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return argument;
    const qsizetype at = argument.lastIndexOf(QLatin1Char('@'));
    const QString tail = at > slash ? argument.mid(at) : QString();
    return argument.left(slash + 1) + QStringLiteral("****") + tail;
}

} // namespace

TqzLogonRequest TqzCommandLine::LogonRequest() const
{
    TqzLogonRequest request;
    request.DBName = Database;
    request.UserID = User;
    request.Password = Password;
    request.Mode = Mode;
    request.CharSet = CharSet;
    request.AcsPoint = AcsPoint;
    request.AutoPass = !Password.isEmpty();
    return request;
}

TqzCommandLine ParseCommandLine(const QStringList& arguments)
{
    TqzCommandLine line;
    for (const QString& argument : arguments) {
        const QString test = argument.toUpper();
        if (test.startsWith(QLatin1String("/U="))) {
            ParseLogon(argument.mid(3), line);
            continue; // the logon value is never read as another switch
        }
        if (!ParseSwitch(test, line))
            line.Unknown << argument;
    }
    return line;
}

void BlankLogonPasswords(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        char* argument = argv[i];
        if (!argument || qstrnicmp(argument, "/U=", 3) != 0)
            continue;
        // As ParseLogon reads it: from the first "/" to the last "@" after it, or the end.
        char* slash = std::strchr(argument + 3, '/');
        if (!slash)
            continue;
        char* password = slash + 1;
        const std::size_t length = std::strlen(password);
        char* at = std::strrchr(password, '@');
        char* end = at ? at : password + length;
        if (end == password)
            continue;
        const std::size_t tail = length - static_cast<std::size_t>(end - password);
        std::memmove(password, end, tail);
        std::memset(password + tail, 0, length - tail);
    }
}

bool AsksForUsage(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h") ||
            argument == QLatin1String("/?") || argument == QLatin1String("-?"))
            return true;
    }
    return false;
}

namespace {

const char kUsageJapanese[] =
    "使い方: quillstone [スイッチ...]\n"
    "  /U=ユーザー/パスワード@データベース\n"
    "      起動するとすぐにログオンします。パスワードを省くとログオン画面で尋ねます。\n"
    "      ここに書いたパスワードは、プログラムが読み取るまで他のユーザーにも見えます。\n"
    "      データベースは接続識別子、または内蔵のサンプルデータベース (sample:、\n"
    "      sample:ファイル、sample:memory) です。\n"
    "  /SYSDBA, /SYSOPER\n"
    "      SYSDBA または SYSOPER としてログオンします。\n"
    "  /CHARSET=文字セット\n"
    "      接続の文字セット (例: AL32UTF8)。\n"
    "  /RDS\n"
    "      Amazon RDS のデータベースとしてログオンします。\n"
    "  /V=番号\n"
    "      データベースのバージョンを問い合わせず、この番号とみなします (例: 190000)。\n"
    "  /D\n"
    "      ストアドプログラムのデバッグを、データベースのバージョンによらず許可します。\n"
    "  --help\n"
    "      この説明を表示して終了します。\n"
    "  スイッチは大文字でも小文字でもかまいません。/U= がなければログオン画面を開きます。\n";

const char kUsageEnglish[] =
    "Usage: quillstone [switches...]\n"
    "  /U=user/password@database\n"
    "      Log on at start. Without a password the logon dialog asks for it.\n"
    "      A password given here can be seen by other users until the program has read it.\n"
    "      The database is a connect identifier or the built-in sample database\n"
    "      (sample:, sample:file, sample:memory).\n"
    "  /SYSDBA, /SYSOPER\n"
    "      Log on as SYSDBA or SYSOPER.\n"
    "  /CHARSET=charset\n"
    "      Character set of the connection (e.g. AL32UTF8).\n"
    "  /RDS\n"
    "      Log on to the database as an Amazon RDS database.\n"
    "  /V=number\n"
    "      Take this number as the database version instead of asking (e.g. 190000).\n"
    "  /D\n"
    "      Allow debugging stored programs whatever the database version.\n"
    "  --help\n"
    "      Print this text and exit.\n"
    "  Switches may be written in either case. Without /U= the logon dialog opens.\n";

} // namespace

QString CommandLineUsage(TqzUsageLanguage language)
{
    switch (language) {
    case TqzUsageLanguage::Japanese:
        return QString::fromUtf8(kUsageJapanese);
    case TqzUsageLanguage::English:
        return QString::fromUtf8(kUsageEnglish);
    case TqzUsageLanguage::Both:
        break;
    }
    return QString::fromUtf8(kUsageJapanese) + QLatin1Char('\n') + QString::fromUtf8(kUsageEnglish);
}

QString UnknownArgumentsMessage(const QStringList& unknown, TqzUsageLanguage language)
{
    QString text;
    if (language != TqzUsageLanguage::English)
        text += QStringLiteral("次の引数は認識できないため無視しました。\n");
    if (language != TqzUsageLanguage::Japanese)
        text += QStringLiteral("These arguments were not recognised and are ignored:\n");
    for (const QString& argument : unknown)
        text += QStringLiteral("  ") + Displayed(argument) + QLatin1Char('\n');
    return text + QLatin1Char('\n') + CommandLineUsage(language);
}

QDialog* ShowUnknownArgumentsNotice(QWidget* window, const QStringList& unknown)
{
    if (unknown.isEmpty())
        return nullptr;
    auto* note = new TqzMessageDialog(UnknownArgumentsMessage(unknown, TqzUsageLanguage::Japanese),
                                      TqzMessageDialog::Icon::Warning, {IDOK}, IDOK, IDOK, {}, window);
    note->setObjectName(QStringLiteral("dlgUnknownArguments"));
    note->setAttribute(Qt::WA_DeleteOnClose);
    note->setModal(false);
    note->show();
    return note;
}
