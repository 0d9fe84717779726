#include "platform/db/sample/commands/samplecursorloopblock.h"

#include <QRegularExpression>

namespace sample {

namespace {

const QRegularExpression& loopBlockPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*DECLARE\s+CURSOR\s+(\w+)\s+IS\s+(SELECT\s.+?)\s*;)"
                       R"(\s*BEGIN\s+FOR\s+(\w+)\s+IN\s+\1\s+LOOP)"
                       R"(\s+(?:BEGIN\s+)?(INSERT\s+INTO\s.+?)\s+VALUES\s*\((.*)\)\s*;)"
                       R"(\s*(?:END\s*;\s*)?END\s+LOOP\s*;\s*END\s*;\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

// The values with "record." taken off the names of the cursor's columns; text in quotes is
// left as it is.
QString columnsOfRecord(const QString& values, const QString& record)
{
    static const QRegularExpression name(QStringLiteral(R"(\w+)"));
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < values.size();) {
        const QChar c = values.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (quoted || !(c.isLetter() || c == QLatin1Char('_'))) {
            out += c;
            ++i;
            continue;
        }
        const QRegularExpressionMatch word = name.match(values, i, QRegularExpression::NormalMatch,
                                                        QRegularExpression::AnchorAtOffsetMatchOption);
        qsizetype end = i + word.capturedLength();
        qsizetype next = end;
        while (next < values.size() && values.at(next).isSpace())
            ++next;
        if (word.captured().compare(record, Qt::CaseInsensitive) == 0 && next < values.size() &&
            values.at(next) == QLatin1Char('.')) {
            i = next + 1;
            while (i < values.size() && values.at(i).isSpace())
                ++i;
            continue;
        }
        out += values.mid(i, end - i);
        i = end;
    }
    return out;
}

} // namespace

bool IsCursorInsertLoopBlock(const QString& sql)
{
    return loopBlockPattern().match(sql).hasMatch();
}

void RunCursorInsertLoopBlock(SampleSession& session, const QString& sql,
                              const std::vector<qzdb::BindVariable>& binds, int row)
{
    const QRegularExpressionMatch m = loopBlockPattern().match(sql);
    const QString query = m.captured(2), record = m.captured(3), insert = m.captured(4);
    const QString statement = insert + QStringLiteral(" SELECT ") + columnsOfRecord(m.captured(5), record) +
                              QStringLiteral(" FROM (") + query + QLatin1Char(')');
    SampleSession::Result result;
    session.execute(statement, *session.translate(statement), binds, row, result);
}

} // namespace sample
