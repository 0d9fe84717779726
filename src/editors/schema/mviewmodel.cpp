#include "editors/schema/mviewmodel.h"

#include "browser/fobject.h"
#include "common/qzdbquery.h"
#include "platform/db/qzquery.h"

namespace {

const QStringList kMethods{QStringLiteral("COMPLETE"), QStringLiteral("FAST"), QStringLiteral("FORCE")};

constexpr int kOn122 = 12020001;

} // namespace

QString MViewMethodWord(int method)
{
    return method >= 0 && method < kMethods.size() ? kMethods.at(method) : QString();
}

int MViewMethodOfWord(const QString& word)
{
    return static_cast<int>(kMethods.indexOf(word.trimmed()));
}

TMViewMode MViewModeOfWord(const QString& word)
{
    const QString mode = word.trimmed();
    if (mode == QLatin1String("COMMIT"))
        return TMViewMode::Commit;
    if (mode == QLatin1String("DEMAND"))
        return TMViewMode::Demand;
    if (mode == QLatin1String("STATEMENT"))
        return TMViewMode::Statement;
    return TMViewMode::None;
}

QString MViewDateText(const QDateTime& value, const QString& dateFormat, const QString& timeFormat)
{
    if (!value.isValid())
        return QString();
    const QString date =
        value.date().toString(dateFormat.isEmpty() ? QStringLiteral("yyyy/MM/dd") : dateFormat);
    if (value.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') +
           value.time().toString(timeFormat.isEmpty() ? QStringLiteral("HH:mm:ss") : timeFormat);
}

QString MViewQuery(const TfrmObject& owner)
{
    return QStringLiteral("SELECT A.REFRESH_METHOD, A.REFRESH_MODE, A.UPDATABLE, ") +
           owner.VerStr(80000, QStringLiteral("A.REFRESH_METHOD, "), QStringLiteral("' ' REFRESH_METHOD, ")) +
           QStringLiteral("A.QUERY, B.CLUSTER_NAME, ") +
           QStringLiteral("B.PCT_FREE, B.PCT_USED, B.INI_TRANS, B.MAX_TRANS, B.TABLESPACE_NAME, "
                          "B.INITIAL_EXTENT, B.NEXT_EXTENT, ") +
           QStringLiteral("B.MIN_EXTENTS, B.MAX_EXTENTS, B.PCT_INCREASE, ") +
           owner.VerStr(80000, QStringLiteral("B.LOGGING, B.CACHE "),
                        QStringLiteral("' ' LOGGING, ' ' CACHE ")) +
           owner.VerStr(9020003, QStringLiteral(", B.COMPRESSION "), QStringLiteral(", '' ")) +
           owner.VerStr(kOn122, QStringLiteral(", A.ON_QUERY_COMPUTATION, A.REWRITE_ENABLED "),
                        QStringLiteral(", '', '' ")) +
           QStringLiteral("FROM ALL_MVIEWS A, ALL_TABLES B WHERE A.OWNER = :OWNER AND A.MVIEW_NAME = :NAME "
                          "AND A.OWNER = B.OWNER AND A.MVIEW_NAME = B.TABLE_NAME");
}

std::optional<TqzMViewLoad> LoadMView(TfrmObject& owner, const QString& schema, const QString& name)
{
    TqzQuery* query = owner.OpenSQLWithParams(MViewQuery(owner), {schema, name});
    if (query->eof()) {
        query->close();
        return std::nullopt;
    }
    const auto text = [query](int i) { return query->fields(i).asString().trimmed(); };
    TqzMViewLoad load;
    TqzMViewDef& def = load.Def;
    def.Method = MViewMethodOfWord(text(0));
    def.Mode = MViewModeOfWord(text(1));
    def.Updatable = text(2) == QLatin1String("Y");
    if (owner.DBVerEx() >= kOn122)
        def.QueryComputation = text(19) == QLatin1String("Y");
    def.Query = ClientLongText(query->fields(4));
    load.Storage.Cluster = text(5);
    load.Storage.Segment = SegmentFromRow(*query, 6);
    load.Storage.Logging = text(16) == QLatin1String("YES");
    load.Storage.Cache = text(17) == QLatin1String("Y");
    load.Storage.Compress = text(18) == QLatin1String("ENABLED");
    query->close();

    // The schedule is that of the refresh group the view belongs to (none for ON COMMIT).
    query = owner.OpenSQLWithParams(QStringLiteral("SELECT NEXT_DATE, INTERVAL FROM ALL_REFRESH_CHILDREN "
                                                   "WHERE OWNER = :OWNER AND NAME = :NAME"),
                                    {schema, name});
    if (!query->eof()) {
        load.HasSchedule = true;
        def.StartDate =
            MViewDateText(query->fields(0).asDateTime(), AppOption.DateFormat, AppOption.TimeFormat)
                .trimmed();
        def.NextDate = query->fields(1).asString().trimmed();
    }
    query->close();
    return load;
}
