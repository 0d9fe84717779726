#include "browser/usercommand.h"

#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "shell/qzdocfile.h"
#include "sqltext/lexer/sqllexer.h"

#include <QRegularExpression>

namespace {

TqzSqlWindowRunner& SqlWindowRunner()
{
    static TqzSqlWindowRunner runner;
    return runner;
}

// Where a placeholder stands in the statement.
enum class TqzPlace { Code, Literal, QQuoteLiteral, QuotedName, LineComment, BlockComment };

// What a placeholder's value is, which decides how it goes into code.
enum class TqzValueKind { Name, Type, Detail };

struct TqzPlaceholder
{
    QString Text; // "&NAME", "&12" ...
    QString Value;
    TqzValueKind Kind = TqzValueKind::Detail;
};

// In the order they are tried at each position: the names, then the numbers downward.
QList<TqzPlaceholder> Placeholders(const QString& name, const QStringList& subItems)
{
    const auto sub = [&subItems](int index) {
        return index < subItems.size() ? subItems.at(index) : QString();
    };
    QList<TqzPlaceholder> list = {{QStringLiteral("&NAME"), name, TqzValueKind::Name},
                                  {QStringLiteral("&OWNER"), sub(0), TqzValueKind::Name},
                                  {QStringLiteral("&TYPE"), sub(1), TqzValueKind::Type},
                                  {QStringLiteral("&0"), name, TqzValueKind::Name}};
    // "&1" is the owner and "&2" the type again.
    for (int k = int(subItems.size()) - 1; k >= 1; --k) {
        TqzValueKind kind = TqzValueKind::Detail;
        if (k == 1)
            kind = TqzValueKind::Name;
        else if (k == 2)
            kind = TqzValueKind::Type;
        list.append({QLatin1Char('&') + QString::number(k), subItems.at(k - 1), kind});
    }
    return list;
}

bool IsPlainNumber(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return number.match(value).hasMatch();
}

// Whether a value goes into code as it stands: a type word in the type's place, a number
// among the details. A name always goes in as a name, even one spelt like a type word
// ("PROFILE") or a number.
bool GoesInBare(const TqzPlaceholder& placeholder)
{
    switch (placeholder.Kind) {
    case TqzValueKind::Type:
        return GetObjectTypeCode(placeholder.Value) >= 0;
    case TqzValueKind::Detail:
        return IsPlainNumber(placeholder.Value);
    case TqzValueKind::Name:
        break;
    }
    return false;
}

// The closing text of a q-quoted literal: its closing delimiter and the quote.
QString QQuoteCloser(QStringView token)
{
    const qsizetype quote = token.indexOf(QLatin1Char('\''));
    if (quote < 0 || quote + 1 >= token.size())
        return QStringLiteral("'");
    const QChar open = token.at(quote + 1);
    QChar close = open;
    if (open == u'[')
        close = u']';
    else if (open == u'{')
        close = u'}';
    else if (open == u'<')
        close = u'>';
    else if (open == u'(')
        close = u')';
    return QString(close) + QLatin1Char('\'');
}

QString ValueAt(TqzPlace place, const TqzPlaceholder& placeholder, const QString& qQuoteCloser)
{
    QString value = placeholder.Value;
    switch (place) {
    case TqzPlace::Code:
        return GoesInBare(placeholder) ? value : QuoteIdentifier(value);
    case TqzPlace::Literal:
        return value.replace(QLatin1Char('\''), QStringLiteral("''"));
    case TqzPlace::QQuoteLiteral:
        // The literal knows no escape: a value holding its end cannot go in.
        if (value.contains(qQuoteCloser))
            throw EUserCommandValue(QStringLiteral("%1 の値「%2」は文字列に入れられません。")
                                        .arg(placeholder.Text, value)
                                        .toStdString());
        return value;
    case TqzPlace::QuotedName:
        return value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    case TqzPlace::LineComment:
        return value.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    case TqzPlace::BlockComment:
        return value.replace(QStringLiteral("*/"), QStringLiteral("* /"));
    }
    return value;
}

// Replaces the placeholders of one stretch of the statement, all standing at one kind of
// place, reading the stretch once from left to right.
QString ExpandStretch(QStringView text, TqzPlace place, const QList<TqzPlaceholder>& placeholders,
                      const QString& qQuoteCloser)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) == u'&') {
            const TqzPlaceholder* found = nullptr;
            for (const TqzPlaceholder& p : placeholders) {
                if (text.mid(i).startsWith(p.Text, Qt::CaseInsensitive)) {
                    found = &p;
                    break;
                }
            }
            if (found) {
                out += ValueAt(place, *found, qQuoteCloser);
                i += found->Text.size();
                continue;
            }
        }
        out += text.at(i);
        ++i;
    }
    return out;
}

TqzPlace PlaceOf(const SqlToken& token, QStringView tokenText)
{
    switch (token.kind) {
    case SqlTokenKind::String:
        return SqlStringPrefix(tokenText).endsWith(u'q', Qt::CaseInsensitive) ? TqzPlace::QQuoteLiteral
                                                                              : TqzPlace::Literal;
    case SqlTokenKind::QuotedIdentifier:
        return TqzPlace::QuotedName;
    case SqlTokenKind::LineComment:
    case SqlTokenKind::Remark:
        return TqzPlace::LineComment;
    case SqlTokenKind::BlockComment:
        return TqzPlace::BlockComment;
    default:
        return TqzPlace::Code;
    }
}

} // namespace

TqzUserCommand GetCommandValue(const QString& name)
{
    const QString path = UserCommandPath(name);
    const TqzUserCommandRead read = ReadUserCommandFile(path);
    if (!read.Accepted())
        throw QzDocError(QzDocRefusalText(read.DocStatus), path);
    if (!read.Runnable)
        throw QzDocError(QzDocRefusalText(TqzDocRead::Status::Malformed), path);
    TqzUserCommand command;
    command.Dialog = read.Command.Dialog;
    command.SQLWindow = read.Command.SQLWindow;
    command.Error = read.Command.Error;
    command.SQL = read.Command.SQL;
    return command;
}

QString ExpandUserCommand(const QString& sql, const QString& name, const QStringList& subItems)
{
    const QList<TqzPlaceholder> placeholders = Placeholders(name, subItems);
    QString out;
    out.reserve(sql.size());
    // Tokens of one kind of place are joined into one stretch, so that a placeholder the
    // lexer cuts into pieces ("&" and "NAME") is still found whole.
    qsizetype stretchStart = 0;
    TqzPlace stretchPlace = TqzPlace::Code;
    QString closer;
    const auto flush = [&](qsizetype end) {
        out += ExpandStretch(QStringView(sql).mid(stretchStart, end - stretchStart), stretchPlace,
                             placeholders, closer);
        stretchStart = end;
    };
    for (const SqlToken& token : LexSql(sql)) {
        const QStringView text = QStringView(sql).mid(token.start, token.length);
        const TqzPlace place = PlaceOf(token, text);
        if (place == TqzPlace::Code)
            continue;
        // A literal, quoted name or comment is a stretch of its own.
        flush(token.start);
        stretchPlace = place;
        closer = place == TqzPlace::QQuoteLiteral ? QQuoteCloser(text) : QString();
        flush(token.end());
        stretchPlace = TqzPlace::Code;
    }
    flush(sql.size());
    return out;
}

void SetUserCommandSqlWindow(TqzSqlWindowRunner runner)
{
    SqlWindowRunner() = std::move(runner);
}

const TqzSqlWindowRunner& UserCommandSqlWindow()
{
    return SqlWindowRunner();
}
