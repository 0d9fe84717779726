#include "admin/tablespaceddl.h"

#include "common/qzobjtype.h"
#include "common/qzsqlclause.h"
#include "common/qzsub.h"

#include <cmath>

namespace {

const QString kIndent = QStringLiteral("         "); // file names line up under the first

bool Filled(const QString& text)
{
    return !text.trimmed().isEmpty();
}

// A grid cell as a whole number; 0 for anything that is not one ("UNLIMITED", empty).
qint64 CellNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

QString Sized(const TqzSizeText& size)
{
    return size.Text + SizeClauseLetter(size.Unit);
}

// "AUTOEXTEND ON NEXT nM MAXSIZE ..." of a row whose box is checked with an increment; the
// create builder ends the MAXSIZE of a number with a blank, the alter builder does not.
QString AutoExtendClause(const TqzTablespaceFile& file, bool create)
{
    if (!file.AutoExtend || CellNumber(file.Increment) <= 0)
        return {};
    QString clause = QStringLiteral("AUTOEXTEND ON NEXT ") + file.Increment.trimmed() + QStringLiteral("M");
    clause += create ? QStringLiteral(" ") : QString();
    const qint64 maximum = CellNumber(file.Maximum);
    if (create)
        clause += maximum < 1 ? QStringLiteral("MAXSIZE UNLIMITED")
                              : QStringLiteral("MAXSIZE ") + file.Maximum.trimmed() + QStringLiteral("M ");
    else
        clause += maximum != 0 ? QStringLiteral(" MAXSIZE ") + file.Maximum.trimmed() + QStringLiteral("M")
                               : QStringLiteral(" MAXSIZE UNLIMITED");
    return clause;
}

QString KindWord(const TqzTablespaceDef& def)
{
    return def.Type == ttTemporary ? QStringLiteral("TEMPFILE") : QStringLiteral("DATAFILE");
}

QString ExtentManagementLine(const TqzTablespaceDef& def)
{
    if (def.ExtentManagement == 0)
        return QStringLiteral("EXTENT MANAGEMENT DICTIONARY");
    if (def.ExtentManagement == 1)
        return QStringLiteral("EXTENT MANAGEMENT LOCAL") +
               (Filled(def.LocalSize.Text) ? QStringLiteral(" UNIFORM SIZE ") + Sized(def.LocalSize)
                                           : QStringLiteral(" AUTOALLOCATE"));
    return {};
}

QString SegmentManagementLine(const TqzTablespaceDef& def)
{
    if (def.SegmentManagement == 0)
        return QStringLiteral("SEGMENT SPACE MANAGEMENT AUTO");
    if (def.SegmentManagement == 1)
        return QStringLiteral("SEGMENT SPACE MANAGEMENT MANUAL");
    return {};
}

void AddLine(QStringList& s, const QString& line)
{
    if (!line.isEmpty())
        s << line;
}

// The DEFAULT STORAGE text of the given parts (INITIAL, NEXT, MINEXTENTS, MAXEXTENTS,
// PCTINCREASE), each only when filled.
QString StorageText(const TqzTablespaceDef& def, bool init, bool next, bool min, bool max, bool pct)
{
    QString text;
    if (init && Filled(def.Init.Text))
        text += QStringLiteral("INITIAL ") + Sized(def.Init);
    if (next && Filled(def.Next.Text))
        text += QStringLiteral(" NEXT ") + Sized(def.Next);
    if (min && Filled(def.MinExtents))
        text += QStringLiteral(" MINEXTENTS ") + def.MinExtents;
    if (max && Filled(def.MaxExtents))
        text += QStringLiteral(" MAXEXTENTS ") + def.MaxExtents;
    if (pct && Filled(def.PctIncrease))
        text += QStringLiteral(" PCTINCREASE ") + def.PctIncrease;
    return text;
}

double Number(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

// Rounded to the nearest whole number, halves to even.
QString Rounded(double value)
{
    return QString::number(static_cast<qint64>(std::nearbyint(value)));
}

} // namespace

QStringList TablespaceFileCells(const QStringList& values, double blockKB)
{
    const double freeKB = Number(values.value(1));
    const double sizeKB = Number(values.value(2));
    const bool autoExtend = values.value(7) == QLatin1String("YES");
    const double maxKB = Number(values.value(6));
    QString maximum;
    if (blockKB > 0 && maxKB >= 4 * 1048576.0 * blockKB - 4 * blockKB)
        maximum = QStringLiteral("UNLIMITED");
    else
        maximum = QString::number(static_cast<qint64>(maxKB / 1024));
    return {values.value(0),
            Rounded(sizeKB / 1024),
            autoExtend ? QStringLiteral("1") : QString(),
            autoExtend ? Rounded(Number(values.value(4)) / 1024) : QStringLiteral("0"),
            maximum,
            Rounded((sizeKB - freeKB) / 1024),
            sizeKB < 1 ? QStringLiteral("0") : Rounded((sizeKB - freeKB) / sizeKB * 1000),
            Rounded(freeKB / 1024),
            values.value(3)};
}

QStringList TablespaceCreateLines(const TqzTablespaceDef& def, const TqzTablespaceTarget& target,
                                  const QStringList& inMemory)
{
    QStringList s;
    const QString name = QuoteIdentifier(def.Name);
    if (def.Type == ttTemporary)
        s << QStringLiteral("CREATE TEMPORARY TABLESPACE ") + name;
    else if (def.Type == ttUndo)
        s << QStringLiteral("CREATE UNDO TABLESPACE ") + name;
    else
        s << QStringLiteral("CREATE TABLESPACE ") + name;

    const QString kind = KindWord(def);
    for (const TqzTablespaceFile& file : def.Files) {
        if (target.Rds ? file.Size.isEmpty() : file.Name.isEmpty())
            continue;
        const bool first = s.size() == 1;
        QString line;
        if (target.Rds)
            line = (first ? kind + QStringLiteral(" SIZE ") : kIndent + QStringLiteral("SIZE ")) + file.Size +
                   QStringLiteral("M ");
        else
            line = (first ? kind + QLatin1Char(' ') : kIndent) + QuoteLiteral(file.Name) +
                   QStringLiteral(" SIZE ") + file.Size + QStringLiteral("M REUSE ");
        s << line + AutoExtendClause(file, true);
    }
    for (int i = 1; i + 1 < s.size(); ++i)
        s[i] += QLatin1Char(',');

    const bool normal = !target.Script;
    if (def.Type == ttTemporary) {
        if (target.DBVer >= 80100 && Filled(def.LocalSize.Text))
            s << QStringLiteral("UNIFORM SIZE ") + Sized(def.LocalSize);
    } else if (def.Type == ttUndo) {
        if (target.DBVer >= 80100)
            AddLine(s, ExtentManagementLine(def));
        if (target.DBVer >= 90000 && !target.Rds)
            AddLine(s, SegmentManagementLine(def));
    } else {
        if ((normal || target.Storage) && def.ExtentManagement == 0) {
            const QString storage = StorageText(def, true, true, true, true, true);
            if (!storage.isEmpty())
                s << QStringLiteral("DEFAULT STORAGE(") + storage + QLatin1Char(')');
            if (target.DBVer >= 80000 && Filled(def.Minimum.Text))
                s << QStringLiteral("MINIMUM EXTENT ") + Sized(def.Minimum);
        }
        if (target.DBVer >= 80000 && (normal || target.CacheLog))
            s << (def.Logging ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"));
        s << (def.Online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE"));
        if (target.DBVer >= 90000 && Filled(def.BlockSize.Text))
            s << QStringLiteral("BLOCKSIZE ") + def.BlockSize.Text + SizeClauseLetter(def.BlockSize.Unit);
        if (target.DBVer >= 80100)
            AddLine(s, ExtentManagementLine(def));
        if (target.DBVer >= 80100)
            AddLine(s, SegmentManagementLine(def));
        if (def.Type == ttPermanent)
            s += inMemory;
    }
    s << QStringLiteral("/");
    return s;
}

QStringList TablespaceAlterLines(const TqzTablespaceDef& now, const TqzTablespaceDef& saved,
                                 const TqzTablespaceTarget& target)
{
    QStringList s;
    const QString name = QuoteIdentifier(now.Name);
    const QString alter = QStringLiteral("ALTER TABLESPACE ") + name;
    const QString kind = KindWord(now);
    const auto statement = [&s](const QString& text) { s << text << QStringLiteral("/"); };
    const bool gridChanged = now.Files != saved.Files;
    // The saved rows end with the empty row for a new file, unless the database names files.
    const qsizetype firstNew = saved.Files.size() - 1;

    if (now.Online && !saved.Online)
        statement(TablespaceStatusStatement(now.Name, true));
    if (!target.Rds && gridChanged)
        for (qsizetype i = std::max<qsizetype>(firstNew, 0); i < now.Files.size(); ++i) {
            const TqzTablespaceFile& file = now.Files.at(i);
            if (file.Name.isEmpty())
                continue;
            statement(alter + QStringLiteral(" ADD ") + kind + QLatin1Char(' ') + QuoteLiteral(file.Name) +
                      QStringLiteral(" SIZE ") + file.Size.trimmed() + QStringLiteral("M ") +
                      AutoExtendClause(file, false));
        }
    if (target.DBVer >= 80000 && now.Logging != saved.Logging)
        statement(alter + (now.Logging ? QStringLiteral(" LOGGING") : QStringLiteral(" NOLOGGING")));
    const QString storage =
        StorageText(now, now.Init != saved.Init, now.Next != saved.Next, now.MinExtents != saved.MinExtents,
                    now.MaxExtents != saved.MaxExtents, now.PctIncrease != saved.PctIncrease);
    if (!storage.isEmpty())
        statement(alter + QStringLiteral(" DEFAULT STORAGE(") + storage + QLatin1Char(')'));
    if (target.DBVer >= 80000 && now.Minimum != saved.Minimum && Filled(now.Minimum.Text))
        statement(alter + QStringLiteral(" MINIMUM EXTENT ") + Sized(now.Minimum));
    if (now.ReadOnly != saved.ReadOnly)
        statement(alter + (now.ReadOnly ? QStringLiteral(" READ ONLY") : QStringLiteral(" READ WRITE")));

    if (gridChanged) {
        const qsizetype existing = target.Rds ? saved.Files.size() : firstNew;
        for (qsizetype i = 0; i < existing && i < now.Files.size(); ++i) {
            const TqzTablespaceFile& file = now.Files.at(i);
            const TqzTablespaceFile& old = saved.Files.at(i);
            if (file.Name.isEmpty())
                continue;
            const QString head = target.Rds ? alter + QLatin1Char(' ')
                                            : QStringLiteral("ALTER DATABASE ") + kind + QLatin1Char(' ') +
                                                  QuoteLiteral(file.Name) + QLatin1Char(' ');
            if (file.Size != old.Size)
                statement(head + QStringLiteral("RESIZE ") + file.Size.trimmed() + QStringLiteral("M"));
            if (file.AutoExtend != old.AutoExtend || file.Increment != old.Increment ||
                file.Maximum != old.Maximum) {
                const QString clause = AutoExtendClause(file, false);
                statement(head + (clause.isEmpty() ? QStringLiteral("AUTOEXTEND OFF") : clause));
            }
        }
    }
    if (!now.Online && saved.Online)
        statement(TablespaceStatusStatement(now.Name, false));
    return s;
}

QString TablespaceStatusStatement(const QString& name, bool online)
{
    return QStringLiteral("ALTER TABLESPACE ") + QuoteIdentifier(name) +
           (online ? QStringLiteral(" ONLINE") : QStringLiteral(" OFFLINE"));
}

QStringList TablespaceDropLines(const QString& name)
{
    return {TablespaceStatusStatement(name, false), QStringLiteral("/"),
            QStringLiteral("DROP TABLESPACE ") + QuoteIdentifier(name), QStringLiteral("/")};
}

QString TablespaceDeleteStatement(const QString& name, bool includingContents, bool cascade)
{
    QString sql = QStringLiteral("DROP TABLESPACE ") + QuoteIdentifier(name);
    if (includingContents) {
        sql += QStringLiteral(" INCLUDING CONTENTS");
        if (cascade)
            sql += QStringLiteral(" CASCADE CONSTRAINTS");
    }
    return sql;
}

QString SegmentDropStatement(int objectType, const QString& owner, const QString& name,
                             const TqzSegmentDropOptions& options)
{
    const QString object = QuoteIdentifier(owner) + QLatin1Char('.') + QuoteIdentifier(name);
    switch (objectType) {
    case otTable:
        return QStringLiteral("DROP TABLE ") + object +
               (options.CascadeConstraints ? QStringLiteral(" CASCADE CONSTRAINTS") : QString()) +
               (options.Purge ? QStringLiteral(" PURGE") : QString());
    case otIndex:
        return QStringLiteral("DROP INDEX ") + object;
    case otCluster:
        if (!options.IncludingTables)
            return QStringLiteral("DROP CLUSTER ") + object;
        return QStringLiteral("DROP CLUSTER ") + object + QStringLiteral(" INCLUDING TABLES") +
               (options.CascadeConstraints ? QStringLiteral(" CASCADE CONSTRAINTS") : QString());
    case otMaterializedView:
        return QStringLiteral("DROP MATERIALIZED VIEW ") + object;
    case otRollbackSegment:
        return QStringLiteral("DROP ROLLBACK SEGMENT ") + QuoteIdentifier(name);
    default:
        return {};
    }
}

bool IsGoneObjectError(const QString& message)
{
    static const char* const codes[] = {"ORA-00942", "ORA-01418", "ORA-04043", "ORA-04080",
                                        "ORA-02289", "ORA-00943", "ORA-01432", "ORA-01434",
                                        "ORA-12003", "ORA-12002", "ORA-02024"};
    for (const char* code : codes)
        if (message.contains(QLatin1String(code)))
            return true;
    return false;
}
