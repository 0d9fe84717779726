#include "monitor/perfsnapshot.h"

#include "common/qzencoding.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "monitor/monitortext.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Where a page's rows keep the parts of their key and their current value.
struct KindLayout
{
    const char* Kind;
    std::vector<int> KeyColumns;
    int ValueColumn;
};

const std::vector<KindLayout>& Layouts()
{
    static const std::vector<KindLayout> layouts{
        {"SYSSTAT", {0, 2}, 3},       {"SGASTAT", {0, 1}, 2},       {"PGASTAT", {1}, 2},
        {"SEGSTAL", {0, 1, 2, 3}, 4}, {"SEGSTSP", {0, 1, 2, 3}, 4}, {"SEGSTOB", {0, 1, 2, 3}, 4},
    };
    return layouts;
}

const KindLayout& LayoutOf(const QString& kind)
{
    for (const KindLayout& layout : Layouts())
        if (kind == QLatin1String(layout.Kind))
            return layout;
    return Layouts().front();
}

QString Cell(const TStatRow& row, int column)
{
    return column < row.size() ? row.at(column) : QString();
}

// What follows kind and database in a snapshot's name: the time, an optional counter, ".log".
const QRegularExpression& TailPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{12})(0[1-9]|[1-9][0-9]|[1-9][0-9]{2,})?\\.log$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

bool IsTimePart(const QString& text)
{
    return QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd")).isValid() &&
           QTime::fromString(text.mid(8, 4), QStringLiteral("HHmm")).isValid();
}

// The difference without overflow trouble: huge counters wrap instead of being undefined.
qint64 Difference(qint64 a, qint64 b)
{
    return static_cast<qint64>(static_cast<quint64>(a) - static_cast<quint64>(b));
}

} // namespace

QString SnapshotKind(TPerfPage page, int grouping)
{
    switch (page) {
    case TPerfPage::SysStat:
        return QStringLiteral("SYSSTAT");
    case TPerfPage::SGAStat:
        return QStringLiteral("SGASTAT");
    case TPerfPage::PGAStat:
        return QStringLiteral("PGASTAT");
    case TPerfPage::SegStat:
        break;
    }
    if (grouping == 1)
        return QStringLiteral("SEGSTSP");
    if (grouping == 2)
        return QStringLiteral("SEGSTOB");
    return QStringLiteral("SEGSTAL");
}

int FirstHistoryColumn(TPerfPage page)
{
    switch (page) {
    case TPerfPage::SysStat:
        return 4;
    case TPerfPage::SGAStat:
    case TPerfPage::PGAStat:
        return 3;
    case TPerfPage::SegStat:
        break;
    }
    return 5;
}

QString SnapshotFolder()
{
    return DataDir + QStringLiteral("stat/");
}

QString SnapshotDatabasePart(const QString& database)
{
    const QString part = CleanFileName(database);
    return part.isEmpty() ? QStringLiteral("_") : part;
}

QString SnapshotFileName(const QString& kind, const QString& databasePart, const QDateTime& time)
{
    return kind + databasePart + time.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".log");
}

bool IsSnapshotFileName(const QString& name, const QString& kind, const QString& databasePart)
{
    const QString prefix = kind + databasePart;
    if (!name.startsWith(prefix))
        return false;
    const QRegularExpressionMatch match = TailPattern().match(name.mid(prefix.size()));
    return match.hasMatch() && IsTimePart(match.captured(1));
}

QStringList ListSnapshots(const QString& folder, const QString& kind, const QString& databasePart)
{
    struct Entry
    {
        QString Name;
        QString Time;
        qint64 Counter;
    };
    std::vector<Entry> entries;
    const qsizetype prefix = kind.size() + databasePart.size();
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!IsSnapshotFileName(name, kind, databasePart))
            continue;
        const QRegularExpressionMatch match = TailPattern().match(name.mid(prefix));
        entries.push_back({name, match.captured(1), match.captured(2).toLongLong()});
    }
    // The order of saving: by time, and within a minute by counter (none first).
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.Time != b.Time ? a.Time < b.Time : a.Counter < b.Counter;
    });
    QStringList sorted;
    for (const Entry& entry : entries)
        sorted << entry.Name;
    return sorted;
}

QStringList HistoryColumnNames(const QStringList& oldestFirst, int count)
{
    QStringList newestFirst;
    for (qsizetype i = oldestFirst.size() - 1; i >= 0 && newestFirst.size() < count; --i)
        newestFirst << oldestFirst.at(i);
    return newestFirst;
}

QString FileNameToDate(const QString& name, int databasePartLength)
{
    const QString tail = name.mid(databasePartLength + 7);
    const QString d = tail.left(12);
    QString caption = d.mid(2, 2) + QLatin1Char('/') + d.mid(4, 2) + QLatin1Char('/') + d.mid(6, 2) +
                      QLatin1Char(' ') + d.mid(8, 2) + QLatin1Char(':') + d.mid(10, 2);
    const QRegularExpressionMatch m = TailPattern().match(tail);
    if (m.hasMatch() && !m.captured(2).isEmpty())
        caption += QStringLiteral(" (%1)").arg(m.captured(2).toLongLong() + 1);
    return caption;
}

QString SnapshotRowKey(const QString& kind, const TStatRow& row)
{
    QString key;
    for (int column : LayoutOf(kind).KeyColumns)
        key += Cell(row, column);
    return key;
}

QStringList SnapshotLines(const QString& kind, const TStatRows& rows)
{
    const int valueColumn = LayoutOf(kind).ValueColumn;
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(rows.size()));
    for (const TStatRow& row : rows)
        lines << SnapshotRowKey(kind, row) + QLatin1Char('\t') + Cell(row, valueColumn);
    return lines;
}

std::pair<QString, QString> SplitSnapshotLine(const QString& line)
{
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return {QString(), line};
    return {line.left(tab), line.mid(tab + 1)};
}

void WriteSnapshotFile(const QString& path, const QStringList& lines)
{
    SaveLinesToFile(lines, path, TqzTextEncoding(TextEncodingKind::Ansi), false, SavedFileAccess::OwnerOnly);
}

QStringList ReadSnapshotFile(const QString& path)
{
    return LoadLinesFromFile(path, TqzTextEncoding(TextEncodingKind::Ansi));
}

void PlaceSnapshotValues(TStatRows& rows, const QString& kind, int column, const QStringList& lines)
{
    QHash<QString, std::vector<size_t>> rowsOfKey;
    for (size_t i = 0; i < rows.size(); ++i)
        rowsOfKey[SnapshotRowKey(kind, rows[i])].push_back(i);
    QHash<QString, size_t> used;
    for (const QString& line : lines) {
        const auto [key, value] = SplitSnapshotLine(line);
        const auto found = rowsOfKey.constFind(key);
        if (found == rowsOfKey.constEnd())
            continue;
        size_t& next = used[key];
        if (next >= found->size())
            continue;
        TStatRow& row = rows[(*found)[next++]];
        while (row.size() <= column)
            row << QString();
        row[column] = value;
    }
}

void ShowIncrements(TStatRows& rows, int valueColumn, int columnCount)
{
    for (TStatRow& row : rows) {
        for (int c = valueColumn; c + 1 < columnCount; ++c) {
            while (row.size() <= c + 1)
                row << QString();
            row[c] = QString::number(Difference(StatisticValue(row.at(c)), StatisticValue(row.at(c + 1))));
        }
    }
}

TAutoSaveDecision DecideAutoSave(const TAutoSaveState& state)
{
    if (!state.SaveOn || !state.HasConnection || !state.DBA)
        return {};
    if (!(state.Now > state.LastAutoSave + state.PerformDay))
        return {};
    if (!state.PerformDialog)
        return {TAutoSaveStep::Save, QString()};
    const QString question = QStringLiteral("現在のパフォーマンス情報を保存しますか？");
    if (state.LastAutoSave == 0 || state.PerformDay == 0)
        return {TAutoSaveStep::Ask,
                QStringLiteral("パフォーマンス情報の自動保存設定が有効になっています。\r\n") + question};
    return {TAutoSaveStep::Ask, QStringLiteral("前回の自動保存から") + QString::number(state.PerformDay) +
                                    QStringLiteral("日以上が経過しています。\r\n") + question};
}

TAutoSaveAnswer AutoSaveAnswer(int buttonId)
{
    if (buttonId == IDYES)
        return TAutoSaveAnswer::Save;
    if (buttonId == IDNO)
        return TAutoSaveAnswer::Later;
    return TAutoSaveAnswer::StopClose;
}
