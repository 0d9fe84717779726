#include "transfer/toolparams.h"

#include "common/qzencoding.h"
#include "common/qzsub.h"
#include "sqltext/lexer/sqllexer.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kArrow = QStringLiteral(" → ");
const QString kPair = QStringLiteral("\\\"");

// Letters of any script, digits, "_", "$" and "#": a name the tools read bare in upper case.
bool IsPlainName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'$' && c != u'#')
            return false;
    return true;
}

bool IsUpper(const QString& text)
{
    return text == text.toUpper();
}

QString Paired(const QString& name)
{
    return kPair + name + kPair;
}

QString YesNo(const char* keyword, bool on)
{
    return QString::fromLatin1(keyword) + (on ? QStringLiteral("=Y") : QStringLiteral("=N"));
}

// BUFFER and RECORDLENGTH: a box that cannot be read ends the two lines there.
void AddLengths(QStringList& lines, const QString& bufSize, const QString& recSize)
{
    const std::pair<const char*, const QString*> lengths[] = {{"BUFFER=", &bufSize},
                                                              {"RECORDLENGTH=", &recSize}};
    for (const auto& [keyword, text] : lengths) {
        bool ok = false;
        const int value = text->trimmed().toInt(&ok);
        if (!ok)
            return;
        if (value != 0)
            lines << QString::fromLatin1(keyword) + QString::number(value);
    }
}

// "KEYWORD=(", the items with "," after each but the last, ")".
void AddCommaBlock(QStringList& lines, const char* keyword, const QStringList& items)
{
    lines << QString::fromLatin1(keyword) + QStringLiteral("=(");
    for (qsizetype i = 0; i < items.size(); ++i)
        lines << items[i] + (i + 1 < items.size() ? QStringLiteral(",") : QString());
    lines << QStringLiteral(")");
}

} // namespace

QString ParamQuoted(const QString& text)
{
    // The tools end a quoted value at the next quote and have no way to hold one inside it.
    if (text.contains(QLatin1Char('"')))
        throw ETextFileError(
            QStringLiteral("「%1」は \" を含むため、ツールのパラメータファイルに一つの値として"
                           "書けません。\" を含まないフォルダ名とファイル名を指定して下さい。")
                .arg(text));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool IsPlainUpperName(const QString& name)
{
    return IsUpper(name) && IsPlainName(name);
}

QString ParamName(const QString& name)
{
    const QString n = name.trimmed();
    return IsPlainUpperName(n) ? ParamQuoted(n) : Paired(n);
}

QString ParamBareName(const QString& name)
{
    const QString n = name.trimmed();
    return IsPlainUpperName(n) ? n : Paired(n);
}

void AddSeparatedBlock(QStringList& lines, const char* keyword, const QStringList& items)
{
    lines << QString::fromLatin1(keyword) + QStringLiteral("=(");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            lines << QStringLiteral(",");
        lines << items[i];
    }
    lines << QStringLiteral(")");
}

QString ToolFilePath(const QString& text)
{
    const QString path = QDir::fromNativeSeparators(text.trimmed());
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    const QString folder = AddTrailingBackslash(slash == 0 ? QStringLiteral("/") : path.left(slash));
    const QString name = path.mid(slash + 1);
    if (folder.isEmpty() || name.isEmpty())
        return {};
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(folder).absoluteFilePath(name)));
}

QString ExpTableLine(const QString& owner, const QString& table)
{
    const QString o = owner.trimmed();
    const QString t = table.trimmed();
    if (IsUpper(owner + QLatin1Char('.') + table) && IsPlainName(o) && IsPlainName(t))
        return ParamQuoted(o + QLatin1Char('.') + t);
    return o.isEmpty() ? Paired(t) : Paired(o) + QLatin1Char('.') + Paired(t);
}

QString ImpTableLine(const QString& entry)
{
    const qsizetype dot = entry.indexOf(QLatin1Char('.'));
    const QString owner = dot < 0 ? QString() : entry.left(dot).trimmed();
    const QString table = (dot < 0 ? entry : entry.mid(dot + 1)).trimmed();
    if (IsUpper(entry) && (dot < 0 || IsPlainName(owner)) && IsPlainName(table))
        return ParamQuoted(entry.trimmed());
    return owner.isEmpty() ? Paired(table) : Paired(owner) + QLatin1Char('.') + Paired(table);
}

QString ImpUserEntry(const QString& fromUser, const QString& toUser)
{
    return fromUser.leftJustified(30) + kArrow + toUser;
}

QString ImpFromUser(const QString& entry)
{
    const qsizetype arrow = entry.indexOf(u'→');
    return (arrow < 0 ? entry : entry.left(arrow)).trimmed();
}

QString ImpToUser(const QString& entry)
{
    const qsizetype arrow = entry.indexOf(u'→');
    return arrow < 0 ? QString() : entry.mid(arrow + 2).trimmed();
}

QString ExportQuestion(int mode, const QList<QPair<QString, QString>>& entries)
{
    const QString question = QStringLiteral("エクスポートを開始します。よろしいですか？");
    if (mode == emFull)
        return question + QStringLiteral("\r\n対象: データベース全体");
    // A long list is cut, so that the question fits the screen; the count stays whole.
    constexpr qsizetype kShown = 20;
    QStringList names;
    for (qsizetype i = 0; i < qMin(entries.size(), kShown); ++i)
        names << (mode == emTable ? entries[i].first + QLatin1Char('.') + entries[i].second
                                  : entries[i].first);
    if (entries.size() > kShown)
        names << QStringLiteral("ほか %1 件").arg(entries.size() - kShown);
    const QString what = mode == emUser    ? QStringLiteral("ユーザー")
                         : mode == emTable ? QStringLiteral("テーブル")
                                           : QStringLiteral("表領域");
    return question + QStringLiteral("\r\n対象%1 (%2 件): %3")
                          .arg(what)
                          .arg(entries.size())
                          .arg(names.join(QStringLiteral(", ")));
}

QStringList ExpParameterLines(const TExpParameters& p)
{
    QStringList lines{QStringLiteral("FILE=") + ParamQuoted(p.File)};
    if (!p.Log.isEmpty())
        lines << QStringLiteral("LOG=") + ParamQuoted(p.Log);
    AddLengths(lines, p.BufSize, p.RecSize);
    lines << YesNo("COMPRESS", p.Compress) << YesNo("GRANTS", p.Grants) << YesNo("INDEXES", p.Indexes)
          << YesNo("ROWS", p.Rows) << YesNo("CONSTRAINTS", p.Constraints);
    static const char* const incTypes[] = {nullptr, "INCTYPE=COMPLETE", "INCTYPE=CUMULATIVE",
                                           "INCTYPE=INCREMENTAL"};
    if (p.IncType >= 1 && p.IncType <= 3)
        lines << QString::fromLatin1(incTypes[p.IncType]);
    lines << YesNo("RECORD", p.Record) << YesNo("CONSISTENT", p.Consistent);
    static const char* const statistics[] = {"STATISTICS=NONE", "STATISTICS=ESTIMATE", "STATISTICS=COMPUTE"};
    lines << QString::fromLatin1(statistics[qBound(0, p.Statistics, 2)]);

    QStringList items;
    for (const auto& [name, table] : p.Entries)
        items << (p.Mode == emTable ? ExpTableLine(name, table) : ParamName(name));
    switch (p.Mode) {
    case emUser:
        AddSeparatedBlock(lines, "OWNER", items);
        break;
    case emTable:
        AddSeparatedBlock(lines, "TABLES", items);
        break;
    case emTablespace:
        AddSeparatedBlock(lines, "TABLESPACES", items);
        break;
    default:
        lines << QStringLiteral("FULL=Y");
        break;
    }
    return lines;
}

QStringList ImpParameterLines(const TImpParameters& p)
{
    QStringList lines{QStringLiteral("FILE=") + ParamQuoted(p.File)};
    if (!p.Log.isEmpty())
        lines << QStringLiteral("LOG=") + ParamQuoted(p.Log);
    AddLengths(lines, p.BufSize, p.RecSize);
    lines << YesNo("GRANTS", p.Grants) << YesNo("INDEXES", p.Indexes) << YesNo("ROWS", p.Rows)
          << YesNo("CONSTRAINTS", p.Constraints);
    if (p.IncType == 1)
        lines << QStringLiteral("INCTYPE=RESTORE");
    else if (p.IncType == 2)
        lines << QStringLiteral("INCTYPE=SYSTEM");
    if (!p.IndexFile.trimmed().isEmpty())
        lines << QStringLiteral("INDEXFILE=") + ParamQuoted(p.IndexFile);
    lines << YesNo("IGNORE", p.Ignore) << YesNo("COMMIT", p.Commit) << YesNo("DESTROY", p.Destroy);

    if (p.Mode != imUser && p.Mode != imTable) {
        lines << QStringLiteral("FULL=Y");
        return lines;
    }
    QStringList from;
    QStringList to;
    for (const QString& entry : p.Users) {
        from << ParamName(ImpFromUser(entry));
        to << ParamName(ImpToUser(entry));
    }
    AddCommaBlock(lines, "FROMUSER", from);
    AddCommaBlock(lines, "TOUSER", to);
    if (p.Mode == imTable) {
        QStringList tables;
        for (const QString& entry : p.Tables)
            tables << ImpTableLine(entry);
        AddCommaBlock(lines, "TABLES", tables);
    }
    return lines;
}

QString ToolUserName(const QString& user)
{
    const QString name = user.trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')) &&
        !name.mid(1, name.size() - 2).contains(QLatin1Char('"')))
        return name;
    bool plain = !name.isEmpty() && IsSqlIdentifierStart(name.front()) && !IsSqlReservedWord(name.toUpper());
    for (const QChar c : name)
        plain = plain && IsSqlIdentifierChar(c);
    if (plain)
        return name;
    QString inner = name;
    return QLatin1Char('"') + inner.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString ToolLogon(const QString& user, const QString& password, const QString& database,
                  const QString& authMode)
{
    // A password holding "/", "@" or a blank goes in double quotes, as the tools take it whole;
    // one holding a double quote cannot be given at all.
    if (password.contains(QLatin1Char('"')))
        throw ETextFileError(
            QStringLiteral("パスワードに \" が含まれているため、ツールのログオンに渡せません。"));
    const bool split = std::any_of(password.begin(), password.end(),
                                   [](QChar c) { return c == u'/' || c == u'@' || c.isSpace(); });
    QString text = ToolUserName(user) + QLatin1Char('/') +
                   (split ? QLatin1Char('"') + password + QLatin1Char('"') : password);
    if (database.compare(QLatin1String("<LOCAL>"), Qt::CaseInsensitive) != 0)
        text += QLatin1Char('@') + database;
    const QString mode = authMode.trimmed().toUpper();
    if (mode == QLatin1String("SYSDBA") || mode == QLatin1String("SYSOPER"))
        text += QStringLiteral(" AS ") + mode;
    return text;
}

QString FindOracleTool(const QString& oracleHome, const QStringList& names)
{
    if (oracleHome.isEmpty())
        return {};
    const QDir bin(QDir(oracleHome).filePath(QStringLiteral("bin")));
    for (const QString& name : names) {
        const QFileInfo program(bin.filePath(name));
        if (program.isFile() && program.isExecutable())
            return QDir::toNativeSeparators(program.absoluteFilePath());
    }
    return {};
}

QStringList ExpToolNames()
{
    return {QStringLiteral("exp"), QStringLiteral("exp.exe"), QStringLiteral("exp80.exe"),
            QStringLiteral("exp73.exe")};
}

QStringList ImpToolNames()
{
    return {QStringLiteral("imp"), QStringLiteral("imp.exe"), QStringLiteral("imp80.exe"),
            QStringLiteral("imp73.exe")};
}

QString LoadFilePath(const QString& text)
{
    const QString path = QDir::fromNativeSeparators(text.trimmed());
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    if (slash < 0)
        return name;
    const QString folder = AddTrailingBackslash(slash == 0 ? QStringLiteral("/") : path.left(slash));
    if (folder.isEmpty())
        return name;
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(folder).absoluteFilePath(name)));
}

QStringList LoadParameterLines(const TLoadParameters& p)
{
    QStringList lines{QStringLiteral("CONTROL=") + ParamQuoted(LoadFilePath(p.Control))};
    const std::pair<const char*, const QString*> files[] = {
        {"DATA=", &p.Data}, {"LOG=", &p.Log}, {"BAD=", &p.Bad}, {"DISCARD=", &p.Discard}};
    for (const auto& [keyword, text] : files)
        if (!text->trimmed().isEmpty())
            lines << QString::fromLatin1(keyword) + ParamQuoted(LoadFilePath(*text));
    const std::pair<const char*, const QString*> numbers[] = {
        {"DISCARDMAX=", &p.DiscardMax}, {"SKIP=", &p.Skip}, {"LOAD=", &p.Load},
        {"ERRORS=", &p.Errors},         {"ROWS=", &p.Rows}, {"BINDSIZE=", &p.BindSize}};
    for (const auto& [keyword, text] : numbers)
        if (!text->trimmed().isEmpty())
            lines << QString::fromLatin1(keyword) + *text;
    if (p.Direct)
        lines << QStringLiteral("DIRECT=TRUE");
    return lines;
}

QStringList LoaderToolNames()
{
    return {QStringLiteral("sqlldr"), QStringLiteral("sqlldr.exe"), QStringLiteral("sqlldr80.exe"),
            QStringLiteral("sqlldr73.exe")};
}

bool IsSampleDatabase(const QString& database)
{
    return database.trimmed().startsWith(QLatin1String("sample:"), Qt::CaseInsensitive);
}

TLoadOutcome ReadLoadLog(const QString& logText)
{
    static const QRegularExpression loaded(QStringLiteral("^\\s*(\\d+) Rows? successfully loaded\\."),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression rejected(
        QStringLiteral("^\\s*(\\d+) Rows? not loaded due to data errors\\."),
        QRegularExpression::MultilineOption);
    static const QRegularExpression discarded(QStringLiteral("^Total logical records discarded:\\s*(\\d+)"),
                                              QRegularExpression::MultilineOption);
    static const QRegularExpression bad(QStringLiteral("^\\s*Bad File:\\s*(.*\\S)\\s*$"),
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression stopped(QStringLiteral("^MAXIMUM (ERROR|DISCARD) COUNT EXCEEDED"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression read(QStringLiteral("^Total logical records read:\\s*(\\d+)"),
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression notRead(QStringLiteral("^Total logical records not read:\\s*(\\d+)"),
                                            QRegularExpression::MultilineOption);
    TLoadOutcome outcome;
    for (auto it = loaded.globalMatch(logText); it.hasNext();) {
        outcome.Loaded += it.next().captured(1).toLongLong();
        outcome.Read = true;
    }
    for (auto it = rejected.globalMatch(logText); it.hasNext();)
        outcome.Rejected += it.next().captured(1).toLongLong();
    if (const QRegularExpressionMatch m = discarded.match(logText); m.hasMatch())
        outcome.Discarded = m.captured(1).toLongLong();
    if (const QRegularExpressionMatch m = bad.match(logText); m.hasMatch())
        outcome.BadFile = m.captured(1);
    if (const QRegularExpressionMatch m = stopped.match(logText); m.hasMatch())
        outcome.StoppedAt =
            m.captured(1) == QLatin1String("ERROR") ? QStringLiteral("ERRORS") : QStringLiteral("DISCARDMAX");
    if (const QRegularExpressionMatch m = read.match(logText); m.hasMatch())
        outcome.RecordsRead = m.captured(1).toLongLong();
    if (const QRegularExpressionMatch m = notRead.match(logText); m.hasMatch())
        outcome.NotRead = m.captured(1).toLongLong();
    return outcome;
}

QString PartialLoadMessage(const TLoadOutcome& outcome, int exitCode)
{
    QString text = QStringLiteral("ロードを完了しましたが、読み込まれなかった行があります。");
    if (!outcome.StoppedAt.isEmpty()) {
        text = QStringLiteral(
                   "ロードを中断しました。%1 の上限を超えたため、残りのレコードは読み込まれていません。")
                   .arg(outcome.StoppedAt);
        text += outcome.NotRead >= 0
                    ? QStringLiteral("\r\n読み込まれなかったレコード: %1 件 (不良ファイルにもありません)")
                          .arg(outcome.NotRead)
                    : QStringLiteral("\r\n読み込んだレコード %1 件より後のレコードは読み込まれていません。")
                          .arg(outcome.RecordsRead);
    }
    if (!outcome.Read)
        return text +
               QStringLiteral("\r\n(終了コード: %1) 詳しくはログファイルを参照して下さい。").arg(exitCode);
    text += QStringLiteral("\r\n読み込んだ行: %1 件／拒否された行: %2 件／破棄された行: %3 件")
                .arg(outcome.Loaded)
                .arg(outcome.Rejected)
                .arg(outcome.Discarded);
    if (outcome.Rejected > 0)
        text += outcome.BadFile.isEmpty()
                    ? QStringLiteral("\r\n拒否された行は不良ファイルにあります。")
                    : QStringLiteral("\r\n拒否された行は不良ファイル %1 にあります。").arg(outcome.BadFile);
    return text;
}
