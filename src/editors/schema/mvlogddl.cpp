#include "editors/schema/mvlogddl.h"

#include "common/qzsub.h"

namespace {

const QString kEnd = QStringLiteral("/");
constexpr int kOn122 = 12020001;
constexpr int kOn80 = 80000;

QString QualifiedName(const QString& schema, const QString& name)
{
    return QuoteIdentifier(schema) + QLatin1Char('.') + QuoteIdentifier(name);
}

} // namespace

bool MViewLogNeedsCreate(const TqzMViewLogDef& loaded, const TqzMViewLogDef& edited,
                         const TqzMViewLogVersion& v)
{
    if (loaded.Key != edited.Key)
        return true;
    if (v.DBVerEx < kOn122)
        return false;
    return loaded.Keys != edited.Keys || loaded.KeyColumns != edited.KeyColumns ||
           loaded.NewValues != edited.NewValues;
}

QStringList MViewLogCreateLines(const TqzMViewLogDef& def, const QString& qualifiedTable,
                                const QStringList& storage, const TqzMViewLogVersion& v)
{
    QStringList s{QStringLiteral("CREATE MATERIALIZED VIEW LOG ON ") + qualifiedTable};
    s += storage;
    if (v.DBVer >= kOn80) {
        if (v.DBVerEx < kOn122) {
            const QStringList choices = MViewLogKeyChoices();
            if (def.Key >= 0 && def.Key < choices.size())
                s << QStringLiteral("WITH ") + choices.at(def.Key);
        } else {
            QStringList marks;
            const QStringList captions = MViewLogKeyMarks();
            for (int i = 0; i < lkCount; ++i)
                if (def.Keys.value(i))
                    marks << captions.at(i);
            if (!marks.isEmpty())
                s << QStringLiteral("WITH ") + marks.join(QStringLiteral(", "));
            if (!def.KeyColumns.isEmpty())
                s << QStringLiteral("(") + def.KeyColumns + QStringLiteral(")");
            s << (def.NewValues ? QStringLiteral("INCLUDING NEW VALUES")
                                : QStringLiteral("EXCLUDING NEW VALUES"));
        }
    }
    s << kEnd;
    return s;
}

QStringList MViewLogAlterLines(const QString& owner, const QString& table, const QStringList& storageAlter)
{
    if (storageAlter.isEmpty())
        return {};
    return QStringList{QStringLiteral("ALTER MATERIALIZED VIEW LOG ON ") + QualifiedName(owner, table)} +
           storageAlter + QStringList{kEnd};
}

QStringList MViewLogDropLines(const QString& owner, const QString& table)
{
    return {QStringLiteral("DROP MATERIALIZED VIEW LOG ON ") + QualifiedName(owner, table), kEnd};
}

QString MViewLogRowsQuery(const QString& owner, const QString& logTable, const QString& table)
{
    return QStringLiteral("SELECT B.*, A.DMLTYPE$$, A.SNAPTIME$$, A.M_ROW$$ FROM ") +
           QualifiedName(owner, logTable) + QStringLiteral(" A, ") + QualifiedName(owner, table) +
           QStringLiteral(" B ") + QStringLiteral("WHERE A.M_ROW$$ = B.ROWID(+)");
}

QString MViewLogPlainQuery(const QString& owner, const QString& logTable)
{
    return QStringLiteral("SELECT * FROM ") + QualifiedName(owner, logTable);
}
