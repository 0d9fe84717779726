#include "platform/db/qzsqlrunner.h"

#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"

#include <QRegularExpression>
#include <QTextStream>

#include <cmath>

namespace {

bool isPlsqlStart(const QString& upperText)
{
    static const QRegularExpression unit(
        QStringLiteral("^\\s*(DECLARE|BEGIN|CREATE\\s+(OR\\s+REPLACE\\s+)?((NON)?EDITIONABLE\\s+)?(PROCEDURE|"
                       "FUNCTION|PACKAGE|TRIGGER|TYPE|LIBRARY|JAVA))\\b"));
    return unit.match(upperText).hasMatch();
}

bool isCommand(const QString& line, QString* word)
{
    const QString w = line.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    static const QStringList commands = {QStringLiteral("EXIT"), QStringLiteral("QUIT"),
                                         QStringLiteral("PROMPT"), QStringLiteral("REM"),
                                         QStringLiteral("REMARK")};
    if (word)
        *word = w;
    return commands.contains(w);
}

QString valueText(const TqzField& field)
{
    const QVariant v = field.value();
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (field.oracleType() == qzdb::OraType::Date)
            return dt.toString(QStringLiteral("yy-MM-dd"));
        return dt.toString(QStringLiteral("yy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("000");
    }
    case QMetaType::Double: {
        QString s = QString::number(v.toDouble(), 'g', 15);
        if (s.startsWith(QLatin1String("0.")))
            s.remove(0, 1);
        else if (s.startsWith(QLatin1String("-0.")))
            s.remove(1, 1);
        return s;
    }
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex().toUpper());
    default:
        return v.toString();
    }
}

bool isNumeric(const TqzField& field)
{
    const qzdb::OraType t = field.oracleType();
    return t == qzdb::OraType::Number || t == qzdb::OraType::Float || t == qzdb::OraType::BinaryDouble ||
           t == qzdb::OraType::BinaryFloat;
}

int displayWidth(const QString& text)
{
    int w = 0;
    for (const uint cp : text.toUcs4())
        w += (cp >= 0x1100 && (cp <= 0x115F || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                               (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                               (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6)))
                 ? 2
                 : 1;
    return w;
}

QString padRight(const QString& text, int width)
{
    return text + QString(std::max(0, width - displayWidth(text)), QLatin1Char(' '));
}

QString padLeft(const QString& text, int width)
{
    return QString(std::max(0, width - displayWidth(text)), QLatin1Char(' ')) + text;
}

QString plural(qint64 n, const char* verb)
{
    return QStringLiteral("%1 %2 %3.")
        .arg(n)
        .arg(n == 1 ? QStringLiteral("row") : QStringLiteral("rows"), QString::fromLatin1(verb));
}

} // namespace

std::vector<TqzSqlRunner::Piece> TqzSqlRunner::split(const QString& script)
{
    std::vector<Piece> pieces;
    QStringList lines = script.split(QLatin1Char('\n'));
    QStringList buffer;
    int startLine = 0;
    bool plsql = false;
    auto flush = [&] {
        const QString text = buffer.join(QLatin1Char('\n'));
        if (!text.trimmed().isEmpty())
            pieces.push_back({text, startLine, false});
        buffer.clear();
        plsql = false;
    };
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (buffer.isEmpty()) {
            if (line.trimmed().isEmpty())
                continue;
            QString word;
            if (isCommand(line, &word)) {
                pieces.push_back({line.trimmed(), i + 1, true});
                continue;
            }
            startLine = i + 1;
        }
        if (line.trimmed() == QLatin1String("/")) {
            flush();
            continue;
        }
        buffer << line;
        if (buffer.size() == 1 || !plsql)
            plsql = isPlsqlStart(buffer.join(QLatin1Char('\n')).toUpper());
        const QString trimmed = line.trimmed();
        if (!plsql && trimmed.endsWith(QLatin1Char(';'))) {
            buffer.last() = line.left(line.lastIndexOf(QLatin1Char(';')));
            flush();
        }
    }
    flush();
    return pieces;
}

int TqzSqlRunner::run(const QString& script, QTextStream& out)
{
    int failures = 0;
    for (const Piece& piece : split(script)) {
        if (piece.command) {
            const QString word = piece.text.section(QLatin1Char(' '), 0, 0).toUpper();
            if (word == QLatin1String("EXIT") || word == QLatin1String("QUIT"))
                break;
            if (word == QLatin1String("PROMPT"))
                out << piece.text.section(QLatin1Char(' '), 1) << '\n';
            continue;
        }
        if (!runOne(piece, out))
            ++failures;
        out.flush();
    }
    return failures;
}

bool TqzSqlRunner::runOne(const Piece& piece, QTextStream& out)
{
    TqzQuery query;
    query.setConnection(&m_connection);
    query.setParamCreate(false);
    query.setSQL(piece.text);
    try {
        const qzdb::StatementKind kind = query.commandKind();
        if (kind == qzdb::StatementKind::Select || kind == qzdb::StatementKind::SelectForLock) {
            query.open();
            query.fetchAll();
            if (query.recordCount() == 0) {
                out << "\nno rows selected\n\n";
                return true;
            }
            std::vector<int> widths;
            for (int c = 0; c < query.fieldCount(); ++c) {
                const TqzField& f = query.fields(c);
                int w;
                if (isNumeric(f))
                    w = std::max(10, static_cast<int>(f.fieldName().size()));
                else if (f.oracleType() == qzdb::OraType::Date)
                    w = std::max(8, static_cast<int>(f.fieldName().size()));
                else if (qzdb::isLobType(f.oracleType()) || f.oracleType() == qzdb::OraType::Long)
                    w = 80;
                else
                    w = std::max(1, f.columnInfo().byteSize);
                widths.push_back(w);
            }
            out << '\n';
            QStringList heads, rules;
            for (int c = 0; c < query.fieldCount(); ++c) {
                const TqzField& f = query.fields(c);
                const QString name = isNumeric(f) ? f.fieldName() : f.fieldName().left(widths[c]);
                heads << (isNumeric(f) ? padLeft(name, widths[c]) : padRight(name, widths[c]));
                rules << QString(widths[c], QLatin1Char('-'));
            }
            QString headLine = heads.join(QLatin1Char(' '));
            while (headLine.endsWith(QLatin1Char(' ')))
                headLine.chop(1);
            out << headLine << '\n' << rules.join(QLatin1Char(' ')) << '\n';
            query.first();
            while (!query.eof()) {
                QStringList cells;
                for (int c = 0; c < query.fieldCount(); ++c) {
                    const TqzField& f = query.fields(c);
                    const QString text = valueText(f);
                    cells << (isNumeric(f) ? padLeft(text, widths[c]) : padRight(text, widths[c]));
                }
                QString line = cells.join(QLatin1Char(' '));
                while (line.endsWith(QLatin1Char(' ')))
                    line.chop(1);
                out << line << '\n';
                query.next();
            }
            const int n = query.recordCount();
            if (n >= 6)
                out << '\n' << n << " rows selected.\n";
            out << '\n';
            return true;
        }
        query.execSQL();
        const qint64 n = query.rowsAffected();
        const QString upper = piece.text.trimmed().toUpper();
        const QString object = upper.section(QRegularExpression(QStringLiteral("\\s+")), 1, 1);
        QString objectWord = object.left(1) + object.mid(1).toLower();
        switch (kind) {
        case qzdb::StatementKind::Insert:
            out << '\n' << plural(n, "created") << "\n\n";
            break;
        case qzdb::StatementKind::Update:
            out << '\n' << plural(n, "updated") << "\n\n";
            break;
        case qzdb::StatementKind::Delete:
            out << '\n' << plural(n, "deleted") << "\n\n";
            break;
        case qzdb::StatementKind::Create:
            out << '\n' << objectWord << " created.\n\n";
            break;
        case qzdb::StatementKind::Drop:
            out << '\n' << objectWord << " dropped.\n\n";
            break;
        case qzdb::StatementKind::Alter:
            out << '\n' << objectWord << " altered.\n\n";
            break;
        case qzdb::StatementKind::Commit:
            out << "\nCommit complete.\n\n";
            break;
        case qzdb::StatementKind::Rollback:
            out << "\nRollback complete.\n\n";
            break;
        case qzdb::StatementKind::Execute:
            out << "\nPL/SQL procedure successfully completed.\n\n";
            break;
        default:
            out << "\nStatement processed.\n\n";
            break;
        }
        return true;
    } catch (const EDatabaseError& e) {
        const int offset = e.errorOffset();
        int errorLine = 1;
        if (offset > 0) {
            const QString before = piece.text.left(offset - 1);
            errorLine = static_cast<int>(before.count(QLatin1Char('\n'))) + 1;
            const int lineStart = before.lastIndexOf(QLatin1Char('\n')) + 1;
            const QString line = piece.text.section(QLatin1Char('\n'), errorLine - 1, errorLine - 1);
            out << line << '\n' << QString(offset - 1 - lineStart, QLatin1Char(' ')) << "*\n";
        }
        out << "ERROR at line " << errorLine << ":\n" << e.message() << "\n\n";
        return false;
    }
}
