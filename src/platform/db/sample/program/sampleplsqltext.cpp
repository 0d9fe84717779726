#include "platform/db/sample/program/sampleplsqltext.h"

namespace sample {

// The SQL lexer refuses "%" and ";". In PL/SQL "%" only joins a name to TYPE or ROWTYPE:
// it becomes "@", which the type texts turn back. ";" ends a declaration: it becomes "/"
// (a division in a default value at most ends a declaration early, which the next one
// skips). Both keep the text's length, so positions hold.
QString LexablePlsql(const QString& sql)
{
    QString out = sql;
    enum class In { Code, String, Quoted, Line, Block } in = In::Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar ch = out[i];
        const QChar next = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (in) {
        case In::Code:
            if (ch == QLatin1Char('\''))
                in = In::String;
            else if (ch == QLatin1Char('"'))
                in = In::Quoted;
            else if (ch == QLatin1Char('-') && next == QLatin1Char('-'))
                in = In::Line;
            else if (ch == QLatin1Char('/') && next == QLatin1Char('*'))
                in = In::Block;
            else if (ch == QLatin1Char('%'))
                out[i] = QLatin1Char('@');
            else if (ch == QLatin1Char(';'))
                out[i] = QLatin1Char('/');
            break;
        case In::String:
            if (ch == QLatin1Char('\''))
                in = In::Code;
            break;
        case In::Quoted:
            if (ch == QLatin1Char('"'))
                in = In::Code;
            break;
        case In::Line:
            if (ch == QLatin1Char('\n'))
                in = In::Code;
            break;
        case In::Block:
            if (ch == QLatin1Char('*') && next == QLatin1Char('/')) {
                in = In::Code;
                ++i;
            }
            break;
        }
    }
    return out;
}

} // namespace sample
