#include "editors/schema/viewddl.h"

#include "common/qzsub.h"

#include <QRegularExpression>

namespace {

constexpr int kColumnLineWidth = 70;
const QString kSlash = QStringLiteral("/");

QString TableCommentLine(const TqzViewDDL& view)
{
    return QStringLiteral("COMMENT ON TABLE ") + view.Prefix + QuoteIdentifier(view.Name) +
           QStringLiteral(" IS ") + QuoteLiteral(view.Comment);
}

QString ColumnCommentLine(const TqzViewDDL& view, const TqzViewDDLColumn& column)
{
    return QStringLiteral("COMMENT ON COLUMN ") + view.Prefix + QuoteIdentifier(view.Name) +
           QLatin1Char('.') + QuoteIdentifier(column.Name) + QStringLiteral(" IS ") +
           QuoteLiteral(column.Comment);
}

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

QStringList ViewColumnListLines(const QStringList& names)
{
    QStringList lines;
    QString buffer = QStringLiteral("    (");
    for (qsizetype i = 0; i < names.size(); ++i) {
        buffer += QuoteIdentifier(names.at(i)) + QLatin1Char(',');
        if (buffer.size() > kColumnLineWidth && i + 1 < names.size()) {
            lines << buffer;
            buffer = QStringLiteral("    ");
        }
    }
    if (buffer.endsWith(QLatin1Char(',')))
        buffer.chop(1);
    lines << buffer + QLatin1Char(')');
    return lines;
}

QStringList ViewCreateHead(const TqzViewDDL& view)
{
    const QString head = QStringLiteral("CREATE OR REPLACE ") +
                         (view.Force ? QStringLiteral("FORCE ") : QString()) + QStringLiteral("VIEW ") +
                         view.Prefix + QuoteIdentifier(view.Name);
    if (!view.ColumnList)
        return {head + QStringLiteral(" AS")};
    QStringList names;
    for (const TqzViewDDLColumn& column : view.Columns)
        names << column.Name;
    return QStringList{head} + ViewColumnListLines(names) + QStringList{QStringLiteral("AS")};
}

QStringList ViewCreateLines(const TqzViewDDL& view, const QString& text)
{
    QStringList lines = ViewCreateHead(view);
    lines += text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    lines << kSlash;
    if (!IsBlank(view.Comment))
        lines << TableCommentLine(view) << kSlash;
    for (const TqzViewDDLColumn& column : view.Columns)
        if (!IsBlank(column.Name) && !IsBlank(column.Comment))
            lines << ColumnCommentLine(view, column) << kSlash;
    return lines;
}

QStringList ViewChangedCommentLines(const TqzViewDDL& view)
{
    QStringList lines;
    if (view.CommentChanged)
        lines << TableCommentLine(view) << kSlash;
    for (const TqzViewDDLColumn& column : view.Columns)
        if (!IsBlank(column.Name) && column.CommentChanged)
            lines << ColumnCommentLine(view, column) << kSlash;
    return lines;
}

QStringList NewViewTemplate(const QString& prefix, const QString& name)
{
    return {QStringLiteral("CREATE VIEW ") + prefix + QuoteIdentifier(name) + QStringLiteral(" AS"),
            QStringLiteral("SELECT")};
}

bool ReplaceFirstOccurrence(QStringList& lines, const QString& from, const QString& to)
{
    for (QString& line : lines) {
        const qsizetype at = line.indexOf(from, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            line.replace(at, from.size(), to);
            return true;
        }
    }
    return false;
}
