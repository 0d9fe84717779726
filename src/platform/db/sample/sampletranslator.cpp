#include "platform/db/sample/sampletranslator.h"

#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/samplesession.h"

#include <QSet>

#include <cmath>
#include <functional>

namespace sample {

namespace {

using qzdb::OraType;

struct Source
{
    QString alias;  // name that qualifies its columns
    QString schema; // owner, for SCHEMA.TABLE.COLUMN
    QString emitAlias;
    std::vector<ColumnDef> columns;
    QSet<QString> hidden; // USING columns of the right side of a join
};

struct Scope
{
    std::vector<Source> sources;
    Scope* parent = nullptr;
};

struct Out
{
    QString sql;
    SqlType type;
    bool isNullLiteral = false;
    bool isLiteral = false;
    bool isBind = false;
    int bindIndex = -1;
};

// Source kind of a value for ora_store: 0 text, 1 number, 2 date, 3 timestamp, 4 raw.
int sourceKind(const SqlType& t)
{
    if (t.isNumeric())
        return 1;
    if (t.type == OraType::Date)
        return 2;
    if (t.isDatetime())
        return 3;
    if (t.type == OraType::Raw || t.type == OraType::LongRaw || t.type == OraType::Blob)
        return 4;
    return 0;
}

QString quoteLiteral(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString quoteName(const QString& name)
{
    return SqliteQuote(name);
}

QString invalidIdentifier(const QStringList& parts)
{
    QStringList quoted;
    for (const QString& p : parts)
        quoted << QLatin1Char('"') + p + QLatin1Char('"');
    return quoted.join(QLatin1Char('.')) + QStringLiteral(": invalid identifier");
}

const QSet<QString>& aggregateNames()
{
    static const QSet<QString> names = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"),
                                        QStringLiteral("MIN"), QStringLiteral("MAX")};
    return names;
}

const QSet<QString>& laterAggregates()
{
    static const QSet<QString> names = {
        QStringLiteral("MEDIAN"),      QStringLiteral("STDDEV"),  QStringLiteral("STDDEV_POP"),
        QStringLiteral("STDDEV_SAMP"), QStringLiteral("VAR_POP"), QStringLiteral("VAR_SAMP"),
        QStringLiteral("VARIANCE"),    QStringLiteral("LISTAGG"), QStringLiteral("WM_CONCAT")};
    return names;
}

// Oracle functions the sample database knows of but does not take yet.
const QSet<QString>& knownUnsupported()
{
    static const QSet<QString> names = {QStringLiteral("REGEXP_LIKE"),
                                        QStringLiteral("REGEXP_SUBSTR"),
                                        QStringLiteral("REGEXP_REPLACE"),
                                        QStringLiteral("REGEXP_INSTR"),
                                        QStringLiteral("REGEXP_COUNT"),
                                        QStringLiteral("NEXT_DAY"),
                                        QStringLiteral("NUMTODSINTERVAL"),
                                        QStringLiteral("NUMTOYMINTERVAL"),
                                        QStringLiteral("TO_TIMESTAMP_TZ"),
                                        QStringLiteral("FROM_TZ"),
                                        QStringLiteral("SYS_EXTRACT_UTC"),
                                        QStringLiteral("EMPTY_CLOB"),
                                        QStringLiteral("EMPTY_BLOB"),
                                        QStringLiteral("TO_CLOB"),
                                        QStringLiteral("TO_LOB"),
                                        QStringLiteral("TO_NCHAR"),
                                        QStringLiteral("TO_MULTI_BYTE"),
                                        QStringLiteral("TO_SINGLE_BYTE"),
                                        QStringLiteral("ROW_NUMBER"),
                                        QStringLiteral("RANK"),
                                        QStringLiteral("DENSE_RANK"),
                                        QStringLiteral("LAG"),
                                        QStringLiteral("LEAD"),
                                        QStringLiteral("SYS_GUID"),
                                        QStringLiteral("USERENV"),
                                        QStringLiteral("DUMP"),
                                        QStringLiteral("ORA_HASH"),
                                        QStringLiteral("STANDARD_HASH"),
                                        QStringLiteral("XMLAGG"),
                                        QStringLiteral("XMLELEMENT"),
                                        QStringLiteral("BITAND"),
                                        QStringLiteral("POWER"),
                                        QStringLiteral("SQRT"),
                                        QStringLiteral("EXP"),
                                        QStringLiteral("LN"),
                                        QStringLiteral("LOG"),
                                        QStringLiteral("TRANSLATE"),
                                        QStringLiteral("SOUNDEX"),
                                        QStringLiteral("CONVERT"),
                                        QStringLiteral("UNISTR"),
                                        QStringLiteral("ASCIISTR"),
                                        QStringLiteral("NLS_UPPER"),
                                        QStringLiteral("NLS_LOWER"),
                                        QStringLiteral("NLSSORT"),
                                        QStringLiteral("TZ_OFFSET"),
                                        QStringLiteral("NEW_TIME"),
                                        QStringLiteral("ROWIDTOCHAR"),
                                        QStringLiteral("CHARTOROWID"),
                                        QStringLiteral("UTL_RAW"),
                                        QStringLiteral("DBMS_LOB"),
                                        QStringLiteral("LNNVL"),
                                        QStringLiteral("GROUPING"),
                                        QStringLiteral("FIRST_VALUE"),
                                        QStringLiteral("LAST_VALUE"),
                                        QStringLiteral("NTILE"),
                                        QStringLiteral("CUME_DIST"),
                                        QStringLiteral("PERCENT_RANK"),
                                        QStringLiteral("RATIO_TO_REPORT"),
                                        QStringLiteral("COLLECT"),
                                        QStringLiteral("CARDINALITY")};
    return names;
}

class Translator
{
public:
    Translator(SampleDatabase& db, const SessionContext& session)
        : m_db(db)
        , m_session(session)
    {
    }

    std::shared_ptr<Translation> run(const QString& sql);

private:
    // Queries
    QString query(const Select& sel, Scope* parent, std::vector<qzdb::ColumnInfo>* columns,
                  std::vector<SqlType>* types, bool positional);
    QString block(const Select& sel, Scope* parent, std::vector<qzdb::ColumnInfo>* columns,
                  std::vector<SqlType>* types, bool positional);
    QString fromItem(const TableRef& ref, Scope& scope, Scope* parent);
    std::shared_ptr<const TableDef> resolveTable(const QString& schema, const QString& name, int pos,
                                                 const QString& privilege, QString* body);
    std::shared_ptr<const TableDef> dictionaryView(const DictionaryView& view, int pos, QString* body);
    std::shared_ptr<const TableDef> userView(const UserViewDef& view, int pos, QString* body);

    // Expressions
    Out expr(const Expr& e, Scope& scope);
    Out column(const Expr& e, Scope& scope);
    Out function(const Expr& e, Scope& scope);
    Out compare(const QString& op, Out a, Out b);
    void coerce(Out& a, Out& b);
    Out convertTo(Out v, const SqlType& target);
    Out toText(Out v);
    Out toNumber(Out v);
    int bindSlot(const QString& name);
    void setBindContext(Out& v, const SqlType& type);
    QString storeCall(const Out& value, const ColumnDef& column, const TableDef& table);
    bool hasAggregate(const Expr& e) const;
    void checkGrouped(const Expr& e, Scope& scope, const QSet<QString>& groups, bool grouped);
    void checkIdentifier(const QString& name, int pos) const;

    std::shared_ptr<Translation> insert(const Statement& st);
    std::shared_ptr<Translation> update(const Statement& st);
    std::shared_ptr<Translation> remove(const Statement& st);
    std::shared_ptr<const TableDef> dmlTarget(const TableRef& ref, const QString& privilege);

    SampleDatabase& m_db;
    const SessionContext& m_session;
    std::shared_ptr<Translation> m_out;
    int m_subqueryCounter = 0;
    bool m_singleRow = false;     // the next query block is a scalar subquery
    bool m_rownumAllowed = false; // ROWNUM numbers the rows of a select list
    bool m_outerAllowed = false;  // translating the ON condition built from (+)
    void outerSources(const Expr& e, const Scope& scope, QSet<int>& marked, QSet<int>& unmarked) const;
};

bool isRownum(const Expr& e)
{
    return e.kind == ExprKind::Pseudo && e.text == QLatin1String("ROWNUM");
}

// "ROWNUM <= n", "ROWNUM < n", "ROWNUM = 1" (either side): the row limit, or -1.
qint64 rownumLimit(const Expr& e)
{
    if (e.kind != ExprKind::Compare)
        return -1;
    const Expr* a = e.args[0].get();
    const Expr* b = e.args[1].get();
    QString op = e.text;
    if (isRownum(*b) && !isRownum(*a)) {
        std::swap(a, b);
        if (op == QLatin1String("<"))
            op = QStringLiteral(">");
        else if (op == QLatin1String(">"))
            op = QStringLiteral("<");
        else if (op == QLatin1String("<="))
            op = QStringLiteral(">=");
        else if (op == QLatin1String(">="))
            op = QStringLiteral("<=");
    }
    if (!isRownum(*a) || b->kind != ExprKind::Number)
        return -1;
    bool ok = false;
    const double n = b->text.toDouble(&ok);
    if (!ok)
        return -1;
    if (op == QLatin1String("<="))
        return n < 1 ? 0 : static_cast<qint64>(std::floor(n));
    if (op == QLatin1String("<"))
        return n <= 1 ? 0 : static_cast<qint64>(std::ceil(n)) - 1;
    if (op == QLatin1String("="))
        return n == 1 ? 1 : 0; // no row is ever numbered 2 without a row 1
    return -1;
}

bool hasOuterMark(const Expr& e)
{
    if (e.kind == ExprKind::Column && e.outerMark)
        return true;
    if (e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists || e.kind == ExprKind::InSelect)
        return e.kind == ExprKind::InSelect && hasOuterMark(*e.args[0]);
    for (const auto& a : e.args)
        if (a && hasOuterMark(*a))
            return true;
    return false;
}

bool markedUnderOr(const Expr& e, bool under)
{
    if (e.kind == ExprKind::Column)
        return under && e.outerMark;
    const bool next =
        under || e.kind == ExprKind::Or || e.kind == ExprKind::InList || e.kind == ExprKind::InSelect;
    if (e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists)
        return false;
    for (const auto& a : e.args)
        if (a && markedUnderOr(*a, next))
            return true;
    return false;
}

bool mentionsRownum(const Expr& e)
{
    if (isRownum(e))
        return true;
    for (const auto& a : e.args)
        if (a && mentionsRownum(*a))
            return true;
    return false;
}

void Translator::checkIdentifier(const QString& name, int pos) const
{
    const QString version = m_db.knobs().version;
    const QStringList parts = version.split(QLatin1Char('.'));
    const int major = parts.value(0).toInt(), minor = parts.value(1).toInt();
    const int limit = (major > 12 || (major == 12 && minor >= 2)) ? 128 : 30;
    if (name.toUtf8().size() > limit)
        throw OraError(972, QStringLiteral("identifier is too long"), pos + 1);
}

int Translator::bindSlot(const QString& rawName)
{
    const QString name = rawName.toUpper();
    for (size_t i = 0; i < m_out->binds.size(); ++i)
        if (m_out->binds[i].name == name)
            return static_cast<int>(i);
    BindSlot slot;
    slot.name = name;
    m_out->binds.push_back(slot);
    return static_cast<int>(m_out->binds.size()) - 1;
}

void Translator::setBindContext(Out& v, const SqlType& type)
{
    if (!v.isBind)
        return;
    BindSlot& slot = m_out->binds[v.bindIndex];
    if (!slot.typed) {
        slot.typed = true;
        slot.context = type;
    }
    v.type = slot.context;
}

Out Translator::toText(Out v)
{
    if (v.isBind) {
        setBindContext(v, SqlType::varchar2(4000));
        return v;
    }
    if (v.type.isDatetime()) {
        v.sql = QStringLiteral("ora_to_char_date(%1)").arg(v.sql);
        v.type = SqlType::varchar2(v.type.type == OraType::Date ? 75 : 75);
    } else if (v.type.isNumeric()) {
        v.sql = QStringLiteral("ora_to_char_num(%1)").arg(v.sql);
        v.type = SqlType::varchar2(40);
    }
    return v;
}

Out Translator::toNumber(Out v)
{
    if (v.isBind) {
        setBindContext(v, SqlType::number());
        return v;
    }
    if (v.isNullLiteral || v.type.isNumeric())
        return v;
    if (v.type.isDatetime())
        throw OraError(932, QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"));
    v.sql = QStringLiteral("ora_to_number(%1)").arg(v.sql);
    v.type = SqlType::number();
    return v;
}

Out Translator::convertTo(Out v, const SqlType& target)
{
    if (v.isNullLiteral)
        return v;
    if (v.isBind) {
        setBindContext(v, target);
        return v;
    }
    if (target.isNumeric())
        return toNumber(v);
    if (target.isDatetime()) {
        if (v.type.isDatetime())
            return v;
        if (v.type.isNumeric())
            throw OraError(932, QStringLiteral("inconsistent datatypes: expected DATE got NUMBER"));
        v.sql = QStringLiteral("ora_implicit_date(%1)").arg(v.sql);
        v.type = SqlType::date();
        return v;
    }
    if (target.isCharacter())
        return toText(v);
    return v;
}

void Translator::coerce(Out& a, Out& b)
{
    if (a.isNullLiteral || b.isNullLiteral)
        return;
    if (a.isBind && !b.isBind) {
        setBindContext(a, b.type);
        return;
    }
    if (b.isBind && !a.isBind) {
        setBindContext(b, a.type);
        return;
    }
    const bool lob = a.type.type == OraType::Clob || a.type.type == OraType::NClob ||
                     a.type.type == OraType::Blob || b.type.type == OraType::Clob ||
                     b.type.type == OraType::NClob || b.type.type == OraType::Blob;
    if (lob)
        throw OraError(932, QStringLiteral("inconsistent datatypes: expected - got LOB"));
    if (a.type.type == OraType::Long || b.type.type == OraType::Long)
        throw OraError(997, QStringLiteral("illegal use of LONG datatype"));
    if (a.type.isNumeric() && !b.type.isNumeric())
        b = toNumber(b);
    else if (b.type.isNumeric() && !a.type.isNumeric())
        a = toNumber(a);
    else if (a.type.isDatetime() && !b.type.isDatetime())
        b = convertTo(b, a.type);
    else if (b.type.isDatetime() && !a.type.isDatetime())
        a = convertTo(a, b.type);
}

Out Translator::compare(const QString& op, Out a, Out b)
{
    coerce(a, b);
    Out r;
    r.sql = QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql);
    r.type = SqlType::number();
    return r;
}

bool Translator::hasAggregate(const Expr& e) const
{
    if (e.kind == ExprKind::Func && aggregateNames().contains(e.text))
        return true;
    for (const auto& a : e.args)
        if (a && hasAggregate(*a))
            return true;
    return false;
}

void Translator::checkGrouped(const Expr& e, Scope& scope, const QSet<QString>& groups, bool grouped)
{
    if (e.kind == ExprKind::Func && aggregateNames().contains(e.text))
        return;
    if (e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists || e.kind == ExprKind::InSelect) {
        if (e.kind == ExprKind::InSelect)
            checkGrouped(*e.args[0], scope, groups, grouped);
        return;
    }
    if (grouped && e.kind != ExprKind::Number && e.kind != ExprKind::String && e.kind != ExprKind::Null &&
        e.kind != ExprKind::Bind) {
        const Out o = expr(e, scope);
        if (groups.contains(o.sql))
            return;
    }
    if (e.kind == ExprKind::Column) {
        // Only columns of this query block count; outer references are constants here.
        bool local = false;
        const QString name = e.parts.last();
        for (const Source& s : scope.sources) {
            if (e.parts.size() >= 2 && s.alias != e.parts.at(e.parts.size() - 2))
                continue;
            for (const ColumnDef& c : s.columns)
                if (c.name == name)
                    local = true;
        }
        if (local) {
            if (grouped)
                throw OraError(979, QStringLiteral("not a GROUP BY expression"), e.pos + 1);
            throw OraError(937, QStringLiteral("not a single-group group function"), e.pos + 1);
        }
        return;
    }
    for (const auto& a : e.args)
        if (a)
            checkGrouped(*a, scope, groups, grouped);
}

// A dictionary view as the server of the knob's version has it: newer views do not exist,
// newer columns are left out.
std::shared_ptr<const TableDef> Translator::dictionaryView(const DictionaryView& view, int pos, QString* body)
{
    const QString version = m_db.knobs().version;
    if ((view.privileged && !m_session.dictionary) || !VersionAtLeast(version, view.since))
        throw OraError(942, QStringLiteral("table or view does not exist"), pos + 1);
    auto def = std::make_shared<TableDef>();
    def->owner = QStringLiteral("SYS");
    def->name = view.name;
    for (const ColumnDef& c : view.columns)
        if (VersionAtLeast(version, c.since))
            def->columns.push_back(c);
    *body = view.bodyFor ? view.bodyFor(m_db, m_session) : view.body;
    return def;
}

// A user view is read as a subquery: its stored text resolved in its owner's schema with the
// owner's rights, its columns renamed to the view's column names.
std::shared_ptr<const TableDef> Translator::userView(const UserViewDef& view, int pos, QString* body)
{
    auto broken = [&] {
        return OraError(4063, QStringLiteral("view \"%1.%2\" has errors").arg(view.owner, view.name),
                        pos + 1);
    };
    if (!view.valid)
        throw broken();
    // Views over views nest; a view reaching itself again (replaced after creation) loops.
    static thread_local int depth = 0;
    if (depth >= 32)
        throw OraError(1731, QStringLiteral("circular view definition encountered"), pos + 1);
    SessionContext owner = m_session;
    if (view.owner != m_session.userName) {
        owner.userName = view.owner;
        owner.isDba = false;
        owner.dictionary = false;
        owner.sysdba = false;
    }
    owner.schema = view.owner;
    std::shared_ptr<Translation> inner;
    ++depth;
    try {
        inner = Translate(view.text, m_db, owner);
    } catch (const EDatabaseError& e) {
        --depth;
        if (e.errorCode() == 1731 || e.errorCode() == 3095)
            throw;
        throw broken();
    }
    --depth;
    if (inner->type != StatementType::Select || !inner->binds.empty() ||
        inner->columns.size() != static_cast<size_t>(view.columnNames.size()))
        throw broken();
    auto def = std::make_shared<TableDef>();
    def->objectId = view.objectId;
    def->owner = view.owner;
    def->name = view.name;
    QStringList names;
    for (size_t i = 0; i < inner->columns.size(); ++i) {
        const qzdb::ColumnInfo& info = inner->columns[i];
        ColumnDef c;
        c.name = view.columnNames[static_cast<int>(i)];
        c.type.type = info.type;
        c.type.byteSize = info.byteSize;
        c.type.charLength = info.charLength;
        c.type.charSemantics = info.charSemantics;
        c.type.precision = info.precision;
        c.type.scale = info.scale;
        c.type.nullable = info.nullable;
        def->columns.push_back(c);
        names << quoteName(c.name);
    }
    *body = QStringLiteral("WITH \"$V\"(%1) AS (%2) SELECT * FROM \"$V\"")
                .arg(names.join(QStringLiteral(", ")), inner->sql);
    return def;
}

std::shared_ptr<const TableDef> Translator::resolveTable(const QString& schema, const QString& name, int pos,
                                                         const QString& privilege, QString* body)
{
    checkIdentifier(name, pos);
    auto notFound = [&] { return OraError(942, QStringLiteral("table or view does not exist"), pos + 1); };
    std::shared_ptr<const TableDef> table;
    std::optional<UserViewDef> view;
    const bool sys = m_session.userName == QLatin1String("SYS");
    // An unqualified name: the current schema, its private synonyms, then public synonyms
    // (which also cover the dictionary views and DUAL). A qualified one: that schema's
    // objects and private synonyms. Synonyms lead on to their targets, as named there.
    QString owner = schema.isEmpty() ? m_session.schema : schema;
    QString target = name;
    bool qualified = !schema.isEmpty();
    bool viaSynonym = false;
    for (int links = 0;; ++links) {
        table = m_db.findTable(owner, target);
        if (!table)
            view = m_db.findView(owner, target);
        if (table || view)
            break;
        std::optional<SynonymDef> synonym = m_db.findSynonym(owner, target);
        if (!synonym && !qualified)
            synonym = m_db.findSynonym(QStringLiteral("PUBLIC"), target);
        if (!synonym) {
            if (!qualified || owner == QLatin1String("SYS")) {
                // V$X is the public synonym of SYS.V_$X.
                QString viewName = target;
                if (owner == QLatin1String("SYS") && viewName.startsWith(QLatin1String("V_$")))
                    viewName = QStringLiteral("V$") + viewName.mid(3);
                if (const auto dictionary = DictionaryRegistry::instance().find(viewName))
                    return dictionaryView(*dictionary, pos, body);
            }
            if (!qualified && target == QLatin1String("DUAL")) {
                table = m_db.findTable(QStringLiteral("SYS"), target);
                if (table)
                    break;
            }
            // A synonym whose object is gone.
            if (viaSynonym)
                throw OraError(980, QStringLiteral("synonym translation is no longer valid"), pos + 1);
            throw notFound();
        }
        if (links >= 10)
            throw OraError(1775, QStringLiteral("looping chain of synonyms"), pos + 1);
        if (!synonym->dbLink.isEmpty()) {
            // Nothing remote is reachable from here.
            if (m_db.linkExists(m_session.userName, synonym->dbLink))
                throw OraError(
                    12154, QStringLiteral("TNS:could not resolve the connect identifier specified"), pos + 1);
            throw OraError(2019, QStringLiteral("connection description for remote database not found"),
                           pos + 1);
        }
        owner = synonym->tableOwner.isEmpty() ? synonym->owner : synonym->tableOwner;
        target = synonym->tableName;
        qualified = true;
        viaSynonym = true;
    }
    const QString objectOwner = table ? table->owner : view->owner;
    const qint64 objectId = table ? table->objectId : view->objectId;
    if (objectOwner != m_session.userName && !sys) {
        if (!m_db.hasTablePrivilege(m_session.userName, objectId, privilege)) {
            // Some other privilege on the object shows it exists.
            for (const char* other : {"SELECT", "INSERT", "UPDATE", "DELETE"})
                if (QLatin1String(other) != privilege &&
                    m_db.hasTablePrivilege(m_session.userName, objectId, QString::fromLatin1(other)))
                    throw OraError(1031, QStringLiteral("insufficient privileges"), pos + 1);
            throw notFound();
        }
    }
    if (view) {
        if (privilege != QLatin1String("SELECT"))
            throw OraError(3001, QStringLiteral("unimplemented feature"), pos + 1);
        return userView(*view, pos, body);
    }
    return table;
}

QString Translator::fromItem(const TableRef& ref, Scope& scope, Scope* parent)
{
    switch (ref.kind) {
    case TableRef::Kind::Table: {
        if (!ref.dbLink.isEmpty()) {
            // Nothing remote is reachable: a known link fails on its connect identifier.
            if (m_db.linkExists(m_session.userName, ref.dbLink))
                throw OraError(12154,
                               QStringLiteral("TNS:could not resolve the connect identifier specified"),
                               ref.pos + 1);
            throw OraError(2019, QStringLiteral("connection description for remote database not found"),
                           ref.pos + 1);
        }
        QString body;
        auto table = resolveTable(ref.schema, ref.name, ref.pos, QStringLiteral("SELECT"), &body);
        Source s;
        s.alias = ref.alias.isEmpty() ? ref.name : ref.alias;
        s.schema = ref.alias.isEmpty() ? table->owner : QString();
        s.emitAlias = quoteName(s.alias);
        s.columns = table->columns;
        scope.sources.push_back(s);
        if (!body.isEmpty())
            return QStringLiteral("(%1) AS %2").arg(body, s.emitAlias);
        return QStringLiteral("%1 AS %2").arg(quoteName(table->sqliteName), s.emitAlias);
    }
    case TableRef::Kind::Subquery: {
        std::vector<qzdb::ColumnInfo> cols;
        std::vector<SqlType> types;
        const QString sub = query(*ref.sub, parent, &cols, &types, false);
        Source s;
        s.alias = ref.alias.isEmpty() ? QStringLiteral("$SQ%1").arg(++m_subqueryCounter) : ref.alias;
        s.emitAlias = quoteName(s.alias);
        for (size_t i = 0; i < cols.size(); ++i) {
            ColumnDef c;
            c.name = cols[i].name;
            c.type = types[i];
            s.columns.push_back(c);
        }
        scope.sources.push_back(s);
        return QStringLiteral("(%1) AS %2").arg(sub, s.emitAlias);
    }
    case TableRef::Kind::Join: {
        const QString left = fromItem(*ref.left, scope, parent);
        const size_t leftEnd = scope.sources.size();
        const QString right = fromItem(*ref.right, scope, parent);
        QString condition;
        if (ref.on) {
            Out on = expr(*ref.on, scope);
            condition = QStringLiteral(" ON ") + on.sql;
        } else if (!ref.usingColumns.isEmpty()) {
            QStringList parts;
            Source& rightSource = scope.sources.back();
            for (const QString& col : ref.usingColumns) {
                const Source* leftSource = nullptr;
                for (size_t i = 0; i < leftEnd; ++i)
                    for (const ColumnDef& c : scope.sources[i].columns)
                        if (c.name == col && !scope.sources[i].hidden.contains(col))
                            leftSource = &scope.sources[i];
                bool inRight = false;
                for (const ColumnDef& c : rightSource.columns)
                    inRight = inRight || c.name == col;
                if (!leftSource || !inRight)
                    throw OraError(904, invalidIdentifier({col}), ref.pos + 1);
                parts << QStringLiteral("%1.%2 = %3.%2")
                             .arg(leftSource->emitAlias, quoteName(col), rightSource.emitAlias);
                rightSource.hidden.insert(col);
            }
            condition = QStringLiteral(" ON ") + parts.join(QStringLiteral(" AND "));
        }
        const QString type = ref.joinType == QLatin1String("INNER") ? QStringLiteral("JOIN")
                                                                    : ref.joinType + QStringLiteral(" JOIN");
        return QStringLiteral("%1 %2 %3%4").arg(left, type, right, condition);
    }
    }
    return QString();
}

void Translator::outerSources(const Expr& e, const Scope& scope, QSet<int>& marked, QSet<int>& unmarked) const
{
    if (e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists)
        return;
    if (e.kind == ExprKind::Column) {
        const QString name = e.parts.last();
        for (int i = 0; i < static_cast<int>(scope.sources.size()); ++i) {
            const Source& src = scope.sources[i];
            if (e.parts.size() >= 2 && src.alias != e.parts.at(e.parts.size() - 2))
                continue;
            for (const ColumnDef& c : src.columns)
                if (c.name == name)
                    (e.outerMark ? marked : unmarked).insert(i);
        }
        return;
    }
    for (const auto& a : e.args)
        if (a)
            outerSources(*a, scope, marked, unmarked);
}

QString Translator::query(const Select& sel, Scope* parent, std::vector<qzdb::ColumnInfo>* columns,
                          std::vector<SqlType>* types, bool positional)
{
    if (sel.setOp.isEmpty())
        return block(sel, parent, columns, types, positional);
    if (sel.setOp == QLatin1String("ORDER")) {
        // ORDER BY over a compound (or parenthesized) query: by position or by label.
        std::vector<qzdb::ColumnInfo> cols;
        std::vector<SqlType> tys;
        const QString inner = query(*sel.left, parent, &cols, &tys, positional);
        QStringList order;
        for (const OrderItem& item : sel.orderBy) {
            int position = 0;
            if (item.expr->kind == ExprKind::Number) {
                position = item.expr->text.toInt();
            } else if (item.expr->kind == ExprKind::Column && item.expr->parts.size() == 1) {
                for (size_t i = 0; i < cols.size(); ++i)
                    if (cols[i].name == item.expr->parts.first()) {
                        position = static_cast<int>(i) + 1;
                        break;
                    }
            }
            if (position < 1 || position > static_cast<int>(cols.size()))
                throw OraError(1785,
                               QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"),
                               item.expr->pos + 1);
            const bool nullsFirst = item.nulls == 1 || (item.nulls == 0 && item.desc);
            order << QStringLiteral("%1%2 NULLS %3")
                         .arg(position)
                         .arg(item.desc ? QStringLiteral(" DESC") : QString(),
                              nullsFirst ? QStringLiteral("FIRST") : QStringLiteral("LAST"));
        }
        if (columns)
            *columns = cols;
        if (types)
            *types = tys;
        return QStringLiteral("SELECT * FROM (%1) ORDER BY %2").arg(inner, order.join(QStringLiteral(", ")));
    }
    std::vector<qzdb::ColumnInfo> leftCols, rightCols;
    std::vector<SqlType> leftTypes, rightTypes;
    QString left = query(*sel.left, parent, &leftCols, &leftTypes, positional);
    QString right = query(*sel.right, parent, &rightCols, &rightTypes, positional);
    if (leftCols.size() != rightCols.size())
        throw OraError(1789, QStringLiteral("query block has incorrect number of result columns"),
                       sel.pos + 1);
    for (size_t i = 0; i < leftTypes.size(); ++i) {
        const SqlType& a = leftTypes[i];
        const SqlType& b = rightTypes[i];
        const bool aNull = leftCols[i].typeName.isEmpty(), bNull = rightCols[i].typeName.isEmpty();
        if (aNull || bNull)
            continue;
        const bool mismatch = (a.isNumeric() != b.isNumeric()) || (a.isDatetime() != b.isDatetime());
        if (mismatch)
            throw OraError(1790,
                           QStringLiteral("expression must have same datatype as corresponding expression"),
                           sel.pos + 1);
        if (a.isCharacter()) {
            leftCols[i].byteSize = std::max(leftCols[i].byteSize, rightCols[i].byteSize);
            leftCols[i].charLength = std::max(leftCols[i].charLength, rightCols[i].charLength);
            leftTypes[i].byteSize = leftCols[i].byteSize;
            leftTypes[i].charLength = leftCols[i].charLength;
        }
    }
    for (size_t i = 0; i < leftCols.size(); ++i) {
        if (leftCols[i].typeName.isEmpty() && !rightCols[i].typeName.isEmpty()) {
            const QString name = leftCols[i].name;
            leftCols[i] = rightCols[i];
            leftCols[i].name = name;
            leftTypes[i] = rightTypes[i];
        }
    }
    auto wrap = [](const Select& s, const QString& sql) {
        if (!s.setOp.isEmpty() || !s.orderBy.empty())
            return QStringLiteral("SELECT * FROM (%1)").arg(sql);
        return sql;
    };
    const QString op = sel.setOp == QLatin1String("MINUS") ? QStringLiteral("EXCEPT") : sel.setOp;
    if (columns)
        *columns = leftCols;
    if (types)
        *types = leftTypes;
    return QStringLiteral("%1 %2 %3").arg(wrap(*sel.left, left), op, wrap(*sel.right, right));
}

qzdb::ColumnInfo describe(const QString& name, const Out& o)
{
    qzdb::ColumnInfo c;
    c.name = name;
    c.type = o.type.type;
    c.typeName = o.isNullLiteral ? QString() : o.type.name();
    c.byteSize = o.type.byteSize;
    c.charLength = o.type.isCharacter() ? o.type.charLength : 0;
    c.charSemantics = o.type.charSemantics;
    c.precision = o.type.precision;
    c.scale = o.type.scale;
    c.nullable = o.type.nullable;
    if (o.isNullLiteral) {
        c.type = OraType::Varchar2;
        c.byteSize = 0;
    }
    return c;
}

QString Translator::block(const Select& sel, Scope* parent, std::vector<qzdb::ColumnInfo>* columns,
                          std::vector<SqlType>* types, bool positional)
{
    const bool singleRow = m_singleRow;
    m_singleRow = false;
    Scope scope;
    scope.parent = parent;
    QStringList fromItems;
    bool ansiJoins = false;
    for (const auto& ref : sel.from) {
        fromItems << fromItem(*ref, scope, parent);
        ansiJoins = ansiJoins || ref->kind == TableRef::Kind::Join;
    }

    if (sel.where && hasAggregate(*sel.where))
        throw OraError(934, QStringLiteral("group function is not allowed here"), sel.where->pos + 1);
    // Top-level ROWNUM limits become LIMIT; they count rows before grouping and sorting,
    // which SQLite's LIMIT does not, so those combinations are refused.
    qint64 limit = -1;
    QStringList conditions;
    std::vector<const Expr*> conjuncts;
    std::function<void(const Expr&)> split = [&](const Expr& x) {
        if (x.kind == ExprKind::And) {
            split(*x.args[0]);
            split(*x.args[1]);
        } else {
            conjuncts.push_back(&x);
        }
    };
    if (sel.where)
        split(*sel.where);
    // Oracle's (+): each condition marking a table moves into that table's LEFT JOIN.
    QHash<int, QStringList> outerConditions;
    QHash<int, QSet<int>> preserved;
    for (const Expr* c : conjuncts) {
        const qint64 n = rownumLimit(*c);
        if (n >= 0) {
            limit = limit < 0 ? n : std::min(limit, n);
            continue;
        }
        if (mentionsRownum(*c))
            throw Unimplemented(QStringLiteral("ROWNUM in this condition"), c->pos + 1);
        if (hasOuterMark(*c)) {
            if (ansiJoins)
                throw OraError(25156,
                               QStringLiteral("old style outer join (+) cannot be used with ANSI joins"),
                               c->pos + 1);
            if (markedUnderOr(*c, false))
                throw OraError(1719,
                               QStringLiteral("outer join operator (+) not allowed in operand of OR or IN"),
                               c->pos + 1);
            QSet<int> marked, unmarked;
            outerSources(*c, scope, marked, unmarked);
            if (marked.size() != 1)
                throw OraError(1468, QStringLiteral("a predicate may reference only one outer-joined table"),
                               c->pos + 1);
            const int t = *marked.begin();
            unmarked.remove(t);
            m_outerAllowed = true;
            const QString sql = expr(*c, scope).sql;
            m_outerAllowed = false;
            outerConditions[t] << sql;
            preserved[t].unite(unmarked);
            continue;
        }
        conditions << expr(*c, scope).sql;
    }
    QString from;
    {
        const int count = static_cast<int>(fromItems.size());
        std::vector<int> order;
        std::vector<bool> placed(count, false);
        for (int i = 0; i < count; ++i) {
            if (!outerConditions.contains(i)) {
                order.push_back(i);
                placed[i] = true;
            }
        }
        for (auto it = preserved.constBegin(); it != preserved.constEnd(); ++it)
            if (it.value().size() > 1)
                throw OraError(1417, QStringLiteral("a table may be outer joined to at most one other table"),
                               sel.pos + 1);
        bool progress = true;
        while (order.size() < static_cast<size_t>(count) && progress) {
            progress = false;
            for (int i = 0; i < count; ++i) {
                if (placed[i])
                    continue;
                const QSet<int>& needs = preserved.value(i);
                bool ready = true;
                for (int n : needs)
                    ready = ready && placed[n];
                if (ready) {
                    order.push_back(i);
                    placed[i] = true;
                    progress = true;
                }
            }
        }
        if (order.size() < static_cast<size_t>(count))
            throw OraError(1416, QStringLiteral("two tables cannot be outer-joined to each other"),
                           sel.pos + 1);
        for (size_t k = 0; k < order.size(); ++k) {
            const int i = order[k];
            if (k == 0) {
                from = fromItems[i];
                // A first table only outer joined to constants is filtered as usual.
                conditions << outerConditions.value(i);
            } else if (outerConditions.contains(i)) {
                from += QStringLiteral(" LEFT JOIN %1 ON %2")
                            .arg(fromItems[i], outerConditions.value(i).join(QStringLiteral(" AND ")));
            } else {
                from += QStringLiteral(", ") + fromItems[i];
            }
        }
    }
    if (limit >= 0) {
        bool aggregate = !sel.groupBy.empty() || sel.distinct || sel.having;
        for (const SelectItem& item : sel.items)
            aggregate = aggregate || (item.expr && hasAggregate(*item.expr));
        if (aggregate || !sel.orderBy.empty())
            throw Unimplemented(
                QStringLiteral("ROWNUM with ORDER BY, DISTINCT or grouping in the same query block"),
                sel.pos + 1);
    }
    const QString where = conditions.join(QStringLiteral(" AND "));

    QSet<QString> groups;
    QStringList groupSql;
    for (const auto& g : sel.groupBy) {
        if (hasAggregate(*g))
            throw OraError(934, QStringLiteral("group function is not allowed here"), g->pos + 1);
        const Out o = expr(*g, scope);
        if (o.type.type == OraType::Long || o.type.type == OraType::Clob || o.type.type == OraType::Blob)
            throw OraError(o.type.type == OraType::Long ? 997 : 932,
                           o.type.type == OraType::Long
                               ? QStringLiteral("illegal use of LONG datatype")
                               : QStringLiteral("inconsistent datatypes: expected - got LOB"),
                           g->pos + 1);
        groups.insert(o.sql);
        groupSql << o.sql;
    }

    QStringList items;
    QStringList itemSql;
    std::vector<qzdb::ColumnInfo> cols;
    std::vector<SqlType> tys;
    QStringList labels;
    bool anyAggregate = false;
    for (const SelectItem& item : sel.items) {
        if (item.star) {
            bool matched = false;
            for (const Source& s : scope.sources) {
                if (!item.starQualifier.isEmpty()) {
                    const QString q = item.starQualifier.last();
                    if (s.alias != q)
                        continue;
                    if (item.starQualifier.size() == 2 && s.schema != item.starQualifier.first())
                        continue;
                }
                matched = true;
                for (const ColumnDef& c : s.columns) {
                    if (item.starQualifier.isEmpty() && s.hidden.contains(c.name))
                        continue;
                    Out o;
                    o.sql = s.emitAlias + QLatin1Char('.') + quoteName(c.name);
                    o.type = c.type;
                    const QString alias = positional ? QStringLiteral("$%1").arg(items.size() + 1) : c.name;
                    items << o.sql + QStringLiteral(" AS ") + quoteName(alias);
                    itemSql << o.sql;
                    cols.push_back(describe(c.name, o));
                    tys.push_back(c.type);
                    labels << c.name;
                }
            }
            if (!matched)
                throw OraError(904, invalidIdentifier(item.starQualifier), item.pos + 1);
            continue;
        }
        m_rownumAllowed = true;
        Out o = expr(*item.expr, scope);
        m_rownumAllowed = false;
        if (singleRow)
            o.sql = QStringLiteral("ora_single(%1)").arg(o.sql);
        anyAggregate = anyAggregate || hasAggregate(*item.expr);
        const QString label = item.alias.isEmpty() ? item.label : item.alias;
        checkIdentifier(label.size() > 30 && item.alias.isEmpty() ? label.left(30) : label, item.pos);
        const QString alias = positional ? QStringLiteral("$%1").arg(items.size() + 1) : label;
        items << o.sql + QStringLiteral(" AS ") + quoteName(alias);
        itemSql << o.sql;
        cols.push_back(describe(label, o));
        tys.push_back(o.type);
        labels << label;
    }
    const bool grouped = !sel.groupBy.empty();
    QString having;
    if (sel.having) {
        having = expr(*sel.having, scope).sql;
        anyAggregate = anyAggregate || hasAggregate(*sel.having);
    }
    if (grouped || anyAggregate) {
        for (const SelectItem& item : sel.items) {
            if (item.star) {
                if (!scope.sources.empty())
                    throw OraError(grouped ? 979 : 937,
                                   grouped ? QStringLiteral("not a GROUP BY expression")
                                           : QStringLiteral("not a single-group group function"),
                                   item.pos + 1);
                continue;
            }
            checkGrouped(*item.expr, scope, groups, grouped);
        }
        if (sel.having)
            checkGrouped(*sel.having, scope, groups, grouped);
    }
    if (sel.distinct)
        for (const SqlType& t : tys)
            if (t.type == OraType::Long || t.type == OraType::Clob || t.type == OraType::Blob ||
                t.type == OraType::NClob)
                throw OraError(t.type == OraType::Long ? 997 : 932,
                               t.type == OraType::Long
                                   ? QStringLiteral("illegal use of LONG datatype")
                                   : QStringLiteral("inconsistent datatypes: expected - got LOB"),
                               sel.pos + 1);

    QStringList order;
    for (const OrderItem& item : sel.orderBy) {
        QString sql;
        if (item.expr->kind == ExprKind::Number) {
            const int position = item.expr->text.toInt();
            if (position < 1 || position > static_cast<int>(items.size()))
                throw OraError(1785,
                               QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"),
                               item.expr->pos + 1);
            sql = QString::number(position);
        } else {
            int aliasPosition = 0;
            if (item.expr->kind == ExprKind::Column && item.expr->parts.size() == 1) {
                for (int i = 0; i < static_cast<int>(sel.items.size()) && i < labels.size(); ++i)
                    if (!sel.items[i].alias.isEmpty() && sel.items[i].alias == item.expr->parts.first())
                        aliasPosition = i + 1;
            }
            if (aliasPosition > 0) {
                sql = QString::number(aliasPosition);
                const SqlType& t = tys[aliasPosition - 1];
                if (t.type == OraType::Long)
                    throw OraError(997, QStringLiteral("illegal use of LONG datatype"), item.expr->pos + 1);
            } else {
                const Out o = expr(*item.expr, scope);
                if (o.type.type == OraType::Long)
                    throw OraError(997, QStringLiteral("illegal use of LONG datatype"), item.expr->pos + 1);
                if (o.type.type == OraType::Clob || o.type.type == OraType::Blob ||
                    o.type.type == OraType::NClob)
                    throw OraError(932, QStringLiteral("inconsistent datatypes: expected - got LOB"),
                                   item.expr->pos + 1);
                if (grouped || anyAggregate)
                    checkGrouped(*item.expr, scope, groups, grouped);
                if (sel.distinct && !itemSql.contains(o.sql))
                    throw OraError(1791, QStringLiteral("not a SELECTed expression"), item.expr->pos + 1);
                sql = o.sql;
            }
        }
        const bool nullsFirst = item.nulls == 1 || (item.nulls == 0 && item.desc);
        order << sql + (item.desc ? QStringLiteral(" DESC") : QString()) +
                     (nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
    }

    QString out = QStringLiteral("SELECT ");
    if (sel.distinct)
        out += QStringLiteral("DISTINCT ");
    out += items.join(QStringLiteral(", "));
    out += QStringLiteral(" FROM ") + from;
    if (!where.isEmpty())
        out += QStringLiteral(" WHERE ") + where;
    if (!groupSql.isEmpty())
        out += QStringLiteral(" GROUP BY ") + groupSql.join(QStringLiteral(", "));
    if (!having.isEmpty())
        out += QStringLiteral(" HAVING ") + having;
    if (!order.isEmpty())
        out += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    if (limit >= 0)
        out += QStringLiteral(" LIMIT %1").arg(limit);
    if (columns)
        *columns = cols;
    if (types)
        *types = tys;
    return out;
}

Out Translator::column(const Expr& e, Scope& scope)
{
    const QStringList& parts = e.parts;
    if (parts.size() > 3)
        throw OraError(904, invalidIdentifier(parts), e.pos + 1);
    const QString name = parts.last();
    if (name == QLatin1String("NEXTVAL") || name == QLatin1String("CURRVAL"))
        throw Unimplemented(QStringLiteral("sequence ") + name, e.pos + 1);
    checkIdentifier(name, e.pos);
    if (e.outerMark && !m_outerAllowed)
        throw OraError(1705, QStringLiteral("cannot specify an outer join on a correlation column"),
                       e.pos + 1);
    for (Scope* s = &scope; s; s = s->parent) {
        const Source* found = nullptr;
        const ColumnDef* foundColumn = nullptr;
        for (const Source& src : s->sources) {
            if (parts.size() >= 2) {
                if (src.alias != parts.at(parts.size() - 2))
                    continue;
                if (parts.size() == 3 && src.schema != parts.first())
                    continue;
            } else if (src.hidden.contains(name)) {
                continue;
            }
            for (const ColumnDef& c : src.columns) {
                if (c.name == name) {
                    if (found)
                        throw OraError(918, QStringLiteral("column ambiguously defined"), e.pos + 1);
                    found = &src;
                    foundColumn = &c;
                }
            }
        }
        if (found) {
            Out o;
            o.sql = found->emitAlias + QLatin1Char('.') + quoteName(name);
            o.type = foundColumn->type;
            return o;
        }
    }
    throw OraError(904, invalidIdentifier(parts), e.pos + 1);
}

Out Translator::expr(const Expr& e, Scope& scope)
{
    Out o;
    switch (e.kind) {
    case ExprKind::Null:
        o.sql = QStringLiteral("NULL");
        o.isNullLiteral = true;
        o.type = SqlType::varchar2(0);
        return o;
    case ExprKind::String: {
        if (e.text.isEmpty()) {
            o.sql = QStringLiteral("NULL");
            o.isNullLiteral = true;
            o.type = SqlType::charType(0);
            return o;
        }
        o.sql = quoteLiteral(e.text);
        o.isLiteral = true;
        o.type = SqlType::charType(static_cast<int>(e.text.toUtf8().size()));
        o.type.charLength = static_cast<int>(e.text.toUcs4().size());
        o.type.nullable = false;
        return o;
    }
    case ExprKind::Number: {
        bool isInt = false;
        const qint64 i = e.text.toLongLong(&isInt);
        o.sql = isInt ? QString::number(i) : OraNumberText(e.text.toDouble());
        if (!isInt) {
            o.sql = QString::number(e.text.toDouble(), 'g', 17);
            if (!o.sql.contains(QLatin1Char('.')) && !o.sql.contains(QLatin1Char('e')))
                o.sql += QStringLiteral(".0");
        }
        o.isLiteral = true;
        o.type = SqlType::number();
        o.type.nullable = false;
        return o;
    }
    case ExprKind::Bind: {
        o.bindIndex = bindSlot(e.text);
        o.sql = QStringLiteral("?%1").arg(o.bindIndex + 1);
        o.isBind = true;
        const BindSlot& slot = m_out->binds[o.bindIndex];
        o.type = slot.typed ? slot.context : SqlType::varchar2(4000);
        return o;
    }
    case ExprKind::Column:
        return column(e, scope);
    case ExprKind::Paren: {
        o = expr(*e.args[0], scope);
        o.sql = QLatin1Char('(') + o.sql + QLatin1Char(')');
        o.isLiteral = false;
        return o;
    }
    case ExprKind::Star:
        throw OraError(936, QStringLiteral("missing expression"), e.pos + 1);
    case ExprKind::DateLiteral: {
        const QString kind = e.parts.value(0);
        if (kind == QLatin1String("DATE")) {
            const QDateTime dt = ParseDateTime(e.text, QStringLiteral("YYYY-MM-DD"), m_session.statementTime);
            o.sql = quoteLiteral(CanonicalDate(dt));
            o.type = SqlType::date();
        } else {
            const QDateTime dt =
                ParseDateTime(e.text, QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF"), m_session.statementTime);
            o.sql = quoteLiteral(CanonicalTimestamp(dt));
            o.type = SqlType::date();
            o.type.type = OraType::Timestamp;
            o.type.byteSize = 11;
            o.type.scale = 9;
        }
        return o;
    }
    case ExprKind::Pseudo: {
        const QString& p = e.text;
        if (p == QLatin1String("SYSDATE") || p == QLatin1String("CURRENT_DATE")) {
            o.sql = QStringLiteral("ora_sysdate()");
            o.type = SqlType::date();
        } else if (p == QLatin1String("SYSTIMESTAMP") || p == QLatin1String("CURRENT_TIMESTAMP")) {
            o.sql = QStringLiteral("ora_systimestamp()");
            o.type = SqlType::date();
            o.type.type = OraType::TimestampTz;
            o.type.byteSize = 13;
            o.type.scale = 6;
        } else if (p == QLatin1String("LOCALTIMESTAMP")) {
            o.sql = QStringLiteral("ora_systimestamp()");
            o.type = SqlType::date();
            o.type.type = OraType::Timestamp;
            o.type.byteSize = 11;
            o.type.scale = 6;
        } else if (p == QLatin1String("USER")) {
            o.sql = QStringLiteral("ora_user()");
            o.type = SqlType::varchar2(128);
        } else if (p == QLatin1String("UID")) {
            o.sql = QStringLiteral("ora_uid()");
            o.type = SqlType::number();
        } else if (p == QLatin1String("ROWNUM")) {
            if (!m_rownumAllowed)
                throw Unimplemented(QStringLiteral("ROWNUM in this position"), e.pos + 1);
            o.sql = QStringLiteral("row_number() OVER ()");
            o.type = SqlType::number();
        } else if (p == QLatin1String("SESSIONTIMEZONE") || p == QLatin1String("DBTIMEZONE")) {
            o.sql = QStringLiteral("ora_sessiontimezone()");
            o.type = SqlType::varchar2(75);
        } else {
            throw Unimplemented(p, e.pos + 1);
        }
        return o;
    }
    case ExprKind::Unary: {
        o = toNumber(expr(*e.args[0], scope));
        if (e.text == QLatin1String("-"))
            o.sql = QStringLiteral("(-%1)").arg(o.sql);
        o.isLiteral = false;
        return o;
    }
    case ExprKind::Binary: {
        Out a = expr(*e.args[0], scope);
        Out b = expr(*e.args[1], scope);
        const QString& op = e.text;
        if ((op == QLatin1String("+") || op == QLatin1String("-")) &&
            (a.type.isDatetime() || b.type.isDatetime())) {
            if (a.type.isDatetime() && b.type.isDatetime() && !a.isBind && !b.isBind) {
                if (op == QLatin1String("+"))
                    throw OraError(975, QStringLiteral("date + date not allowed"), e.pos + 1);
                o.sql = QStringLiteral("ora_date_diff(%1, %2)").arg(a.sql, b.sql);
                o.type = SqlType::number();
                return o;
            }
            if (b.type.isDatetime() && !a.type.isDatetime()) {
                if (op == QLatin1String("-"))
                    throw OraError(932, QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"),
                                   e.pos + 1);
                std::swap(a, b);
            }
            b = toNumber(b);
            o.sql = op == QLatin1String("+") ? QStringLiteral("ora_date_add(%1, %2)").arg(a.sql, b.sql)
                                             : QStringLiteral("ora_date_add(%1, -(%2))").arg(a.sql, b.sql);
            o.type = SqlType::date();
            return o;
        }
        a = toNumber(a);
        b = toNumber(b);
        if (op == QLatin1String("/"))
            o.sql = QStringLiteral("ora_div(%1, %2)").arg(a.sql, b.sql);
        else
            o.sql = QStringLiteral("ora_num(%1 %2 %3)").arg(a.sql, op, b.sql);
        o.type = SqlType::number();
        return o;
    }
    case ExprKind::Concat: {
        QStringList parts;
        int size = 0;
        std::function<void(const Expr&)> flatten = [&](const Expr& x) {
            if (x.kind == ExprKind::Concat) {
                flatten(*x.args[0]);
                flatten(*x.args[1]);
                return;
            }
            Out v = toText(expr(x, scope));
            if (v.type.type == OraType::Long)
                throw OraError(997, QStringLiteral("illegal use of LONG datatype"), x.pos + 1);
            size += v.isBind ? 4000 : std::max(v.type.byteSize, v.type.isCharacter() ? 0 : 40);
            parts << v.sql;
        };
        flatten(e);
        o.sql = QStringLiteral("ora_concat(%1)").arg(parts.join(QStringLiteral(", ")));
        o.type = SqlType::varchar2(std::min(size, 4000));
        return o;
    }
    case ExprKind::Compare:
        return compare(e.text, expr(*e.args[0], scope), expr(*e.args[1], scope));
    case ExprKind::And:
    case ExprKind::Or: {
        const Out a = expr(*e.args[0], scope);
        const Out b = expr(*e.args[1], scope);
        o.sql =
            QStringLiteral("(%1 %2 %3)")
                .arg(a.sql, e.kind == ExprKind::And ? QStringLiteral("AND") : QStringLiteral("OR"), b.sql);
        o.type = SqlType::number();
        return o;
    }
    case ExprKind::Not:
        o.sql = QStringLiteral("(NOT %1)").arg(expr(*e.args[0], scope).sql);
        o.type = SqlType::number();
        return o;
    case ExprKind::IsNull: {
        const Out a = expr(*e.args[0], scope);
        o.sql = QStringLiteral("(%1 IS %2NULL)").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString());
        o.type = SqlType::number();
        return o;
    }
    case ExprKind::Like: {
        Out a = toText(expr(*e.args[0], scope));
        Out p = toText(expr(*e.args[1], scope));
        if (a.type.type == OraType::Long)
            throw OraError(997, QStringLiteral("illegal use of LONG datatype"), e.pos + 1);
        QString call = QStringLiteral("ora_like(%1, %2").arg(a.sql, p.sql);
        if (e.args.size() > 2)
            call += QStringLiteral(", ") + toText(expr(*e.args[2], scope)).sql;
        call += QLatin1Char(')');
        o.sql = e.negated ? QStringLiteral("(NOT %1)").arg(call) : call;
        o.type = SqlType::number();
        return o;
    }
    case ExprKind::Between: {
        Out a = expr(*e.args[0], scope);
        Out lo = expr(*e.args[1], scope);
        Out hi = expr(*e.args[2], scope);
        Out a2 = a;
        coerce(a, lo);
        coerce(a2, hi);
        o.sql = QStringLiteral("(%1 %2BETWEEN %3 AND %4)")
                    .arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(), lo.sql, hi.sql);
        o.type = SqlType::number();
        return o;
    }
    case ExprKind::InList: {
        Out a = expr(*e.args[0], scope);
        QStringList values;
        for (size_t i = 1; i < e.args.size(); ++i) {
            Out left = a;
            Out v = expr(*e.args[i], scope);
            coerce(left, v);
            if (i == 1)
                a = left;
            values << v.sql;
        }
        o.sql = QStringLiteral("(%1 %2IN (%3))")
                    .arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(),
                         values.join(QStringLiteral(", ")));
        o.type = SqlType::number();
        return o;
    }
    case ExprKind::InSelect: {
        Out a = expr(*e.args[0], scope);
        std::vector<qzdb::ColumnInfo> cols;
        std::vector<SqlType> tys;
        const QString sub = query(*e.sub, &scope, &cols, &tys, false);
        if (cols.size() > 1)
            throw OraError(913, QStringLiteral("too many values"), e.pos + 1);
        if (!tys.empty() && !cols[0].typeName.isEmpty()) {
            Out probe;
            probe.type = tys[0];
            probe.sql = QStringLiteral("x");
            Out left = a;
            coerce(left, probe);
            a = left;
        }
        o.sql =
            QStringLiteral("(%1 %2IN (%3))").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(), sub);
        o.type = SqlType::number();
        return o;
    }
    case ExprKind::Exists: {
        const QString sub = query(*e.sub, &scope, nullptr, nullptr, false);
        o.sql = QStringLiteral("(%1EXISTS (%2))").arg(e.negated ? QStringLiteral("NOT ") : QString(), sub);
        o.type = SqlType::number();
        return o;
    }
    case ExprKind::Subquery: {
        std::vector<qzdb::ColumnInfo> cols;
        std::vector<SqlType> tys;
        const Select& s = *e.sub;
        const bool plainBlock = s.setOp.isEmpty() && s.groupBy.empty() && !s.distinct &&
                                s.items.size() == 1 && !s.items[0].star && !hasAggregate(*s.items[0].expr) &&
                                !s.having;
        // One row at most, as Oracle requires of a scalar subquery. Translated once: a second
        // pass per level doubled the work at every level of nested subqueries.
        m_singleRow = plainBlock;
        const QString sub = query(*e.sub, &scope, &cols, &tys, false);
        if (cols.size() != 1)
            throw OraError(913, QStringLiteral("too many values"), e.pos + 1);
        o.sql = QStringLiteral("(%1)").arg(sub);
        o.type = tys[0];
        return o;
    }
    case ExprKind::Case: {
        QStringList parts;
        size_t i = 0;
        Out operand;
        if (e.simpleCase)
            operand = expr(*e.args[i++], scope);
        const size_t whenEnd = e.hasElse ? e.args.size() - 1 : e.args.size();
        SqlType resultType;
        bool haveType = false;
        std::vector<Out> results;
        QStringList conditions;
        for (; i + 1 < whenEnd + 1 && i < whenEnd; i += 2) {
            if (e.simpleCase) {
                Out left = operand;
                Out v = expr(*e.args[i], scope);
                coerce(left, v);
                conditions << QStringLiteral("%1 = %2").arg(left.sql, v.sql);
            } else {
                conditions << expr(*e.args[i], scope).sql;
            }
            results.push_back(expr(*e.args[i + 1], scope));
        }
        if (e.hasElse)
            results.push_back(expr(*e.args.back(), scope));
        for (const Out& r : results)
            if (!r.isNullLiteral && !haveType) {
                resultType = r.type;
                haveType = true;
            }
        QString sql = QStringLiteral("CASE");
        for (int k = 0; k < conditions.size(); ++k) {
            Out r = results[k];
            if (haveType && !r.isNullLiteral && (r.type.isNumeric() != resultType.isNumeric()))
                throw OraError(932,
                               QStringLiteral("inconsistent datatypes: expected %1 got %2")
                                   .arg(resultType.name(), r.type.name()),
                               e.pos + 1);
            if (r.type.isCharacter())
                resultType.byteSize = std::max(resultType.byteSize, r.type.byteSize);
            sql += QStringLiteral(" WHEN %1 THEN %2").arg(conditions[k], r.sql);
        }
        if (e.hasElse)
            sql += QStringLiteral(" ELSE ") + results.back().sql;
        sql += QStringLiteral(" END");
        o.sql = sql;
        o.type = haveType ? resultType : SqlType::varchar2(0);
        if (o.type.type == OraType::Char)
            o.type.type = OraType::Varchar2;
        return o;
    }
    case ExprKind::Func:
        return function(e, scope);
    }
    return o;
}

Out Translator::function(const Expr& e, Scope& scope)
{
    const QString name = e.text;
    const int argc = static_cast<int>(e.args.size());
    auto argCount = [&](int min, int max) {
        if (argc < min || argc > max)
            throw OraError(909, QStringLiteral("invalid number of arguments"), e.pos + 1);
    };
    auto arg = [&](int i) { return expr(*e.args[i], scope); };
    Out o;
    if (e.parts.size() > 1)
        throw Unimplemented(QStringLiteral("function ") + name, e.pos + 1);
    if (aggregateNames().contains(name)) {
        argCount(1, 1);
        const QString distinct = e.distinct ? QStringLiteral("DISTINCT ") : QString();
        if (e.args[0]->kind == ExprKind::Star) {
            if (name != QLatin1String("COUNT"))
                throw OraError(936, QStringLiteral("missing expression"), e.pos + 1);
            o.sql = QStringLiteral("count(*)");
            o.type = SqlType::number();
            o.type.nullable = false;
            return o;
        }
        if (hasAggregate(*e.args[0]))
            throw OraError(935, QStringLiteral("group function is nested too deeply"), e.pos + 1);
        Out a = arg(0);
        if (a.type.type == OraType::Long || a.type.type == OraType::Clob || a.type.type == OraType::Blob)
            throw OraError(a.type.type == OraType::Long ? 997 : 932,
                           a.type.type == OraType::Long
                               ? QStringLiteral("illegal use of LONG datatype")
                               : QStringLiteral("inconsistent datatypes: expected - got LOB"),
                           e.pos + 1);
        if (name == QLatin1String("COUNT")) {
            o.sql = QStringLiteral("count(%1%2)").arg(distinct, a.sql);
            o.type = SqlType::number();
            o.type.nullable = false;
        } else if (name == QLatin1String("SUM") || name == QLatin1String("AVG")) {
            a = toNumber(a);
            o.sql = QStringLiteral("ora_num(%1(%2%3))")
                        .arg(name == QLatin1String("SUM") ? QStringLiteral("sum") : QStringLiteral("avg"),
                             distinct, a.sql);
            o.type = SqlType::number();
        } else {
            o.sql = QStringLiteral("%1(%2%3)").arg(name.toLower(), distinct, a.sql);
            o.type = a.type;
            o.type.nullable = true;
        }
        return o;
    }
    if (laterAggregates().contains(name))
        throw Unimplemented(QStringLiteral("aggregate ") + name, e.pos + 1);
    if (name == QLatin1String("NVL")) {
        argCount(2, 2);
        Out a = arg(0), b = arg(1);
        if (a.isNullLiteral) {
            o = b;
        } else {
            b = convertTo(b, a.type);
            o.type = a.type;
            if (o.type.isCharacter())
                o.type.byteSize = std::max(a.type.byteSize, b.type.byteSize);
        }
        if (o.type.type == OraType::Char)
            o.type.type = OraType::Varchar2;
        o.sql = QStringLiteral("coalesce(%1, %2)").arg(a.sql, b.sql);
        return o;
    }
    if (name == QLatin1String("NVL2")) {
        argCount(3, 3);
        const Out a = arg(0);
        Out b = arg(1), c = arg(2);
        if (!b.isNullLiteral)
            c = convertTo(c, b.type);
        o.sql = QStringLiteral("CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END").arg(a.sql, b.sql, c.sql);
        o.type = b.isNullLiteral ? c.type : b.type;
        return o;
    }
    if (name == QLatin1String("NULLIF")) {
        argCount(2, 2);
        Out a = arg(0), b = arg(1);
        coerce(a, b);
        o.sql = QStringLiteral("nullif(%1, %2)").arg(a.sql, b.sql);
        o.type = a.type;
        return o;
    }
    if (name == QLatin1String("COALESCE")) {
        if (argc < 1)
            throw OraError(938, QStringLiteral("not enough arguments for function"), e.pos + 1);
        QStringList parts;
        SqlType type;
        bool haveType = false;
        for (int i = 0; i < argc; ++i) {
            Out v = arg(i);
            if (haveType)
                v = convertTo(v, type);
            else if (!v.isNullLiteral) {
                type = v.type;
                haveType = true;
            }
            parts << v.sql;
        }
        o.sql =
            argc == 1 ? parts.first() : QStringLiteral("coalesce(%1)").arg(parts.join(QStringLiteral(", ")));
        o.type = haveType ? type : SqlType::varchar2(0);
        return o;
    }
    if (name == QLatin1String("DECODE")) {
        if (argc < 3)
            throw OraError(938, QStringLiteral("not enough arguments for function"), e.pos + 1);
        Out x = arg(0);
        QString sql = QStringLiteral("CASE");
        SqlType resultType;
        bool haveType = false;
        int i = 1;
        for (; i + 1 < argc; i += 2) {
            Out s = arg(i);
            Out left = x;
            if (!s.isNullLiteral) {
                // Compared in the type of the first search value.
                if (s.type.isNumeric() && !left.type.isNumeric())
                    left = toNumber(left);
                else if (!s.type.isNumeric() && left.type.isNumeric())
                    s = toNumber(s);
                else
                    coerce(left, s);
            }
            Out r = arg(i + 1);
            if (!haveType && !r.isNullLiteral) {
                resultType = r.type;
                haveType = true;
            } else if (haveType && !r.isNullLiteral) {
                r = convertTo(r, resultType);
                if (resultType.isCharacter())
                    resultType.byteSize = std::max(resultType.byteSize, r.type.byteSize);
            }
            sql += QStringLiteral(" WHEN %1 IS %2 THEN %3").arg(left.sql, s.sql, r.sql);
        }
        if (i < argc) {
            Out d = arg(i);
            if (haveType && !d.isNullLiteral) {
                d = convertTo(d, resultType);
                if (resultType.isCharacter())
                    resultType.byteSize = std::max(resultType.byteSize, d.type.byteSize);
            } else if (!haveType && !d.isNullLiteral) {
                resultType = d.type;
                haveType = true;
            }
            sql += QStringLiteral(" ELSE ") + d.sql;
        }
        sql += QStringLiteral(" END");
        o.sql = sql;
        o.type = haveType ? resultType : SqlType::varchar2(0);
        if (o.type.type == OraType::Char) {
            o.type.type = OraType::Varchar2;
        }
        return o;
    }
    if (name == QLatin1String("GREATEST") || name == QLatin1String("LEAST")) {
        if (argc < 1)
            throw OraError(938, QStringLiteral("not enough arguments for function"), e.pos + 1);
        Out first = arg(0);
        QStringList parts{first.sql};
        SqlType type = first.type;
        for (int i = 1; i < argc; ++i) {
            Out v = convertTo(arg(i), first.type);
            if (type.isCharacter())
                type.byteSize = std::max(type.byteSize, v.type.byteSize);
            parts << v.sql;
        }
        if (type.type == OraType::Char)
            type.type = OraType::Varchar2;
        o.sql = QStringLiteral("ora_%1(%2)").arg(name.toLower(), parts.join(QStringLiteral(", ")));
        o.type = type;
        return o;
    }
    if (name == QLatin1String("TO_CHAR") || name == QLatin1String("TO_NCHAR")) {
        argCount(1, 3);
        Out a = arg(0);
        QString fmt;
        if (argc > 1)
            fmt = QStringLiteral(", ") + toText(arg(1)).sql;
        if (a.type.isDatetime() && !a.isBind) {
            o.sql = QStringLiteral("ora_to_char_date(%1%2)").arg(a.sql, fmt);
            o.type = SqlType::varchar2(argc > 1 && e.args[1]->kind == ExprKind::String
                                           ? std::max(1, static_cast<int>(e.args[1]->text.size()) * 2)
                                           : 75);
        } else if (a.type.isNumeric()) {
            o.sql = QStringLiteral("ora_to_char_num(%1%2)").arg(a.sql, fmt);
            o.type = SqlType::varchar2(argc > 1 && e.args[1]->kind == ExprKind::String
                                           ? static_cast<int>(e.args[1]->text.size()) + 1
                                           : 40);
        } else {
            if (argc > 1 && !a.isBind)
                throw OraError(1722, QStringLiteral("invalid number"), e.pos + 1);
            o.sql = a.sql;
            o.type = a.type.isCharacter() ? a.type : SqlType::varchar2(4000);
            if (o.type.type == OraType::Clob || o.type.type == OraType::NClob || o.type.type == OraType::Long)
                o.type = SqlType::varchar2(4000);
            if (a.isBind)
                o.type = SqlType::varchar2(4000);
        }
        return o;
    }
    if (name == QLatin1String("TO_DATE") || name == QLatin1String("TO_TIMESTAMP")) {
        argCount(1, 3);
        Out a = toText(arg(0));
        QString fmt;
        if (argc > 1)
            fmt = QStringLiteral(", ") + toText(arg(1)).sql;
        const bool date = name == QLatin1String("TO_DATE");
        o.sql =
            QStringLiteral("%1(%2%3)")
                .arg(date ? QStringLiteral("ora_to_date") : QStringLiteral("ora_to_timestamp"), a.sql, fmt);
        o.type = SqlType::date();
        if (!date) {
            o.type.type = OraType::Timestamp;
            o.type.byteSize = 11;
            o.type.scale = 9;
        }
        return o;
    }
    if (name == QLatin1String("TO_NUMBER")) {
        argCount(1, 3);
        Out a = arg(0);
        if (a.isBind)
            setBindContext(a, SqlType::varchar2(4000));
        QString fmt;
        if (argc > 1)
            fmt = QStringLiteral(", ") + toText(arg(1)).sql;
        o.sql = QStringLiteral("ora_to_number(%1%2)").arg(a.sql, fmt);
        o.type = SqlType::number();
        return o;
    }
    if (name == QLatin1String("SUBSTR") || name == QLatin1String("SUBSTRB")) {
        argCount(2, 3);
        Out s = toText(arg(0));
        QStringList parts{s.sql, toNumber(arg(1)).sql};
        int size = s.type.byteSize > 0 ? s.type.byteSize : 4000;
        if (argc > 2) {
            parts << toNumber(arg(2)).sql;
            if (e.args[2]->kind == ExprKind::Number && name == QLatin1String("SUBSTRB"))
                size = std::min(size, e.args[2]->text.toInt());
            else if (e.args[2]->kind == ExprKind::Number)
                size = std::min(size, e.args[2]->text.toInt() * 4);
        }
        o.sql = QStringLiteral("ora_%1(%2)").arg(name.toLower(), parts.join(QStringLiteral(", ")));
        o.type = SqlType::varchar2(std::max(0, size));
        return o;
    }
    if (name == QLatin1String("INSTR") || name == QLatin1String("INSTRB")) {
        argCount(2, 4);
        QStringList parts{toText(arg(0)).sql, toText(arg(1)).sql};
        for (int i = 2; i < argc; ++i)
            parts << toNumber(arg(i)).sql;
        o.sql = QStringLiteral("ora_instr(%1)").arg(parts.join(QStringLiteral(", ")));
        o.type = SqlType::number();
        return o;
    }
    if (name == QLatin1String("LENGTH") || name == QLatin1String("LENGTHB")) {
        argCount(1, 1);
        o.sql = QStringLiteral("ora_%1(%2)").arg(name.toLower(), toText(arg(0)).sql);
        o.type = SqlType::number();
        return o;
    }
    if (name == QLatin1String("VSIZE")) {
        argCount(1, 1);
        const Out a = arg(0);
        o.sql = QStringLiteral("ora_vsize(%1, %2)").arg(a.sql, QString::number(sourceKind(a.type)));
        o.type = SqlType::number();
        return o;
    }
    if (name == QLatin1String("RPAD") || name == QLatin1String("LPAD")) {
        argCount(2, 3);
        QStringList parts{toText(arg(0)).sql, toNumber(arg(1)).sql};
        if (argc > 2)
            parts << toText(arg(2)).sql;
        o.sql = QStringLiteral("ora_%1(%2)").arg(name.toLower(), parts.join(QStringLiteral(", ")));
        o.type = SqlType::varchar2(
            e.args[1]->kind == ExprKind::Number ? std::min(4000, e.args[1]->text.toInt()) : 4000);
        return o;
    }
    if (name == QLatin1String("RTRIM") || name == QLatin1String("LTRIM")) {
        argCount(1, 2);
        const Out s = toText(arg(0));
        QStringList parts{s.sql};
        if (argc > 1)
            parts << toText(arg(1)).sql;
        o.sql = QStringLiteral("ora_%1(%2)").arg(name.toLower(), parts.join(QStringLiteral(", ")));
        o.type = SqlType::varchar2(s.type.byteSize > 0 ? s.type.byteSize : 4000);
        return o;
    }
    if (name == QLatin1String("TRIM")) {
        const Out s = toText(arg(0));
        QString mode = QStringLiteral("BOTH");
        QString set = QStringLiteral("' '");
        if (argc >= 2)
            mode = e.args[1]->text;
        if (argc >= 3)
            set = QStringLiteral("ora_trim_check(%1)").arg(toText(arg(2)).sql);
        const QString fn = mode == QLatin1String("LEADING")    ? QStringLiteral("ora_ltrim")
                           : mode == QLatin1String("TRAILING") ? QStringLiteral("ora_rtrim")
                                                               : QStringLiteral("ora_btrim");
        o.sql = QStringLiteral("%1(%2, %3)").arg(fn, s.sql, set);
        o.type = SqlType::varchar2(s.type.byteSize > 0 ? s.type.byteSize : 4000);
        return o;
    }
    if (name == QLatin1String("UPPER") || name == QLatin1String("LOWER") ||
        name == QLatin1String("INITCAP")) {
        argCount(1, 1);
        const Out s = toText(arg(0));
        o.sql = QStringLiteral("ora_%1(%2)").arg(name.toLower(), s.sql);
        o.type = s.type.isCharacter() ? s.type : SqlType::varchar2(4000);
        if (o.type.type == OraType::Char)
            o.type.type = OraType::Char;
        return o;
    }
    if (name == QLatin1String("REPLACE")) {
        argCount(2, 3);
        QStringList parts{toText(arg(0)).sql, toText(arg(1)).sql};
        if (argc > 2)
            parts << toText(arg(2)).sql;
        o.sql = QStringLiteral("ora_replace(%1)").arg(parts.join(QStringLiteral(", ")));
        o.type = SqlType::varchar2(4000);
        return o;
    }
    if (name == QLatin1String("ROUND") || name == QLatin1String("TRUNC")) {
        argCount(1, 2);
        Out a = arg(0);
        if (a.type.isDatetime() && !a.isBind) {
            QString fmt = argc > 1 ? QStringLiteral(", ") + toText(arg(1)).sql : QString();
            o.sql = QStringLiteral("ora_%1_date(%2%3)").arg(name.toLower(), a.sql, fmt);
            o.type = SqlType::date();
            return o;
        }
        a = toNumber(a);
        QString places = argc > 1 ? QStringLiteral(", ") + toNumber(arg(1)).sql : QString();
        o.sql = QStringLiteral("ora_%1(%2%3)").arg(name.toLower(), a.sql, places);
        o.type = SqlType::number();
        return o;
    }
    if (name == QLatin1String("MOD")) {
        argCount(2, 2);
        o.sql = QStringLiteral("ora_mod(%1, %2)").arg(toNumber(arg(0)).sql, toNumber(arg(1)).sql);
        o.type = SqlType::number();
        return o;
    }
    if (name == QLatin1String("ABS") || name == QLatin1String("SIGN") || name == QLatin1String("FLOOR") ||
        name == QLatin1String("CEIL")) {
        argCount(1, 1);
        o.sql = QStringLiteral("ora_%1(%2)").arg(name.toLower(), toNumber(arg(0)).sql);
        o.type = SqlType::number();
        return o;
    }
    if (name == QLatin1String("SYS_CONTEXT")) {
        argCount(2, 3);
        o.sql = QStringLiteral("ora_sys_context(%1, %2)").arg(toText(arg(0)).sql, toText(arg(1)).sql);
        o.type = SqlType::varchar2(256);
        return o;
    }
    if (name == QLatin1String("ADD_MONTHS")) {
        argCount(2, 2);
        o.sql = QStringLiteral("ora_add_months(%1, %2)")
                    .arg(convertTo(arg(0), SqlType::date()).sql, toNumber(arg(1)).sql);
        o.type = SqlType::date();
        return o;
    }
    if (name == QLatin1String("LAST_DAY")) {
        argCount(1, 1);
        o.sql = QStringLiteral("ora_last_day(%1)").arg(convertTo(arg(0), SqlType::date()).sql);
        o.type = SqlType::date();
        return o;
    }
    if (name == QLatin1String("MONTHS_BETWEEN")) {
        argCount(2, 2);
        o.sql = QStringLiteral("ora_months_between(%1, %2)")
                    .arg(convertTo(arg(0), SqlType::date()).sql, convertTo(arg(1), SqlType::date()).sql);
        o.type = SqlType::number();
        return o;
    }
    if (name == QLatin1String("RAWTOHEX")) {
        argCount(1, 1);
        o.sql = QStringLiteral("ora_rawtohex(%1)").arg(arg(0).sql);
        o.type = SqlType::varchar2(4000);
        return o;
    }
    if (name == QLatin1String("HEXTORAW")) {
        argCount(1, 1);
        o.sql = QStringLiteral("ora_hextoraw(%1)").arg(toText(arg(0)).sql);
        o.type = SqlType::varchar2(2000);
        o.type.type = OraType::Raw;
        o.type.charLength = 0;
        return o;
    }
    if (name == QLatin1String("CHR")) {
        argCount(1, 1);
        o.sql = QStringLiteral("ora_chr(%1)").arg(toNumber(arg(0)).sql);
        o.type = SqlType::varchar2(1);
        return o;
    }
    if (name == QLatin1String("ASCII")) {
        argCount(1, 1);
        o.sql = QStringLiteral("ora_ascii(%1)").arg(toText(arg(0)).sql);
        o.type = SqlType::number();
        return o;
    }
    if (knownUnsupported().contains(name))
        throw Unimplemented(QStringLiteral("function ") + name, e.pos + 1);
    throw OraError(904, invalidIdentifier({name}), e.pos + 1);
}

QString Translator::storeCall(const Out& value, const ColumnDef& column, const TableDef& table)
{
    const QString qualified =
        QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(table.owner, table.name, column.name);
    const SqlType& t = column.type;
    // One pass: the value's text may hold "%2" (a string literal) and must stay as it is.
    const QString numbers = QStringLiteral("%1, %2, %3, %4, %5, %6, %7")
                                .arg(sourceKind(value.type))
                                .arg(static_cast<int>(t.type))
                                .arg(t.byteSize)
                                .arg(t.charLength)
                                .arg(t.charSemantics ? 1 : 0)
                                .arg(t.precision)
                                .arg(t.scale);
    return QStringLiteral("ora_store(%1, %2, %3)").arg(value.sql, numbers, quoteLiteral(qualified));
}

std::shared_ptr<const TableDef> Translator::dmlTarget(const TableRef& ref, const QString& privilege)
{
    QString body;
    auto table = resolveTable(ref.schema, ref.name, ref.pos, privilege, &body);
    if (!body.isEmpty() || table->sqliteName.isEmpty())
        throw OraError(1031, QStringLiteral("insufficient privileges"), ref.pos + 1);
    if (table->owner == QLatin1String("SYS") && table->name == QLatin1String("DUAL") &&
        m_session.userName != QLatin1String("SYS"))
        throw OraError(1031, QStringLiteral("insufficient privileges"), ref.pos + 1);
    return table;
}

std::shared_ptr<Translation> Translator::insert(const Statement& st)
{
    auto table = dmlTarget(*st.target, QStringLiteral("INSERT"));
    m_out->target = table;
    std::vector<int> targetColumns;
    if (st.insertColumns.isEmpty()) {
        for (size_t i = 0; i < table->columns.size(); ++i)
            targetColumns.push_back(static_cast<int>(i));
    } else {
        for (int i = 0; i < st.insertColumns.size(); ++i) {
            const int index = table->columnIndex(st.insertColumns[i]);
            if (index < 0)
                throw OraError(904, invalidIdentifier({st.insertColumns[i]}),
                               st.insertColumnPositions[i] + 1);
            if (std::find(targetColumns.begin(), targetColumns.end(), index) != targetColumns.end())
                throw OraError(957, QStringLiteral("duplicate column name"), st.insertColumnPositions[i] + 1);
            targetColumns.push_back(index);
        }
    }
    // Columns left out take their defaults.
    std::vector<std::pair<int, QString>> defaults;
    Scope empty;
    for (size_t i = 0; i < table->columns.size(); ++i) {
        const ColumnDef& c = table->columns[i];
        if (c.defaultText.trimmed().isEmpty())
            continue;
        if (std::find(targetColumns.begin(), targetColumns.end(), static_cast<int>(i)) != targetColumns.end())
            continue;
        ExprPtr d = ParseExpression(c.defaultText);
        defaults.emplace_back(static_cast<int>(i), storeCall(expr(*d, empty), c, *table));
    }
    QStringList names;
    for (int index : targetColumns)
        names << quoteName(table->columns[index].name);
    for (const auto& d : defaults)
        names << quoteName(table->columns[d.first].name);
    QString sql = QStringLiteral("INSERT INTO %1 (%2) ")
                      .arg(quoteName(table->sqliteName), names.join(QStringLiteral(", ")));
    if (!st.values.empty()) {
        const auto& row = st.values.front();
        if (row.size() > targetColumns.size())
            throw OraError(913, QStringLiteral("too many values"), row[targetColumns.size()]->pos + 1);
        if (row.size() < targetColumns.size())
            throw OraError(947, QStringLiteral("not enough values"), st.target->pos + 1);
        QStringList values;
        for (size_t i = 0; i < row.size(); ++i) {
            const ColumnDef& c = table->columns[targetColumns[i]];
            Out v = expr(*row[i], empty);
            if (v.isBind)
                setBindContext(v, c.type);
            values << storeCall(v, c, *table);
        }
        for (const auto& d : defaults)
            values << d.second;
        sql += QStringLiteral("VALUES (%1)").arg(values.join(QStringLiteral(", ")));
    } else {
        std::vector<qzdb::ColumnInfo> cols;
        std::vector<SqlType> types;
        const QString sub = query(*st.select, nullptr, &cols, &types, true);
        if (cols.size() > targetColumns.size())
            throw OraError(913, QStringLiteral("too many values"), st.select->pos + 1);
        if (cols.size() < targetColumns.size())
            throw OraError(947, QStringLiteral("not enough values"), st.select->pos + 1);
        QStringList values;
        for (size_t i = 0; i < cols.size(); ++i) {
            Out v;
            v.sql = QStringLiteral("\"$Q\".\"$%1\"").arg(i + 1);
            v.type = types[i];
            values << storeCall(v, table->columns[targetColumns[i]], *table);
        }
        for (const auto& d : defaults)
            values << d.second;
        sql += QStringLiteral("SELECT %1 FROM (%2) AS \"$Q\"").arg(values.join(QStringLiteral(", ")), sub);
    }
    m_out->sql = sql;
    return m_out;
}

// The scope of an UPDATE or DELETE: its target table under its alias, or under its own name
// (then also reachable as schema.name).
Scope targetScope(const TableRef& target, const TableDef& table)
{
    Scope scope;
    Source s;
    s.alias = target.alias.isEmpty() ? table.name : target.alias;
    s.schema = target.alias.isEmpty() ? table.owner : QString();
    s.emitAlias = quoteName(s.alias);
    s.columns = table.columns;
    scope.sources.push_back(s);
    return scope;
}

std::shared_ptr<Translation> Translator::update(const Statement& st)
{
    auto table = dmlTarget(*st.target, QStringLiteral("UPDATE"));
    m_out->target = table;
    Scope scope = targetScope(*st.target, *table);
    const Source& s = scope.sources.front();
    QStringList sets;
    QSet<int> seen;
    for (const SetClause& set : st.sets) {
        if (set.columns.size() != 1)
            throw Unimplemented(QStringLiteral("UPDATE SET (columns) = (subquery)"),
                                set.positions.front() + 1);
        const int index = table->columnIndex(set.columns.first());
        if (index < 0)
            throw OraError(904, invalidIdentifier({set.columns.first()}), set.positions.front() + 1);
        if (seen.contains(index))
            throw OraError(957, QStringLiteral("duplicate column name"), set.positions.front() + 1);
        seen.insert(index);
        const ColumnDef& c = table->columns[index];
        Out v = expr(*set.value, scope);
        if (v.isBind)
            setBindContext(v, c.type);
        sets << QStringLiteral("%1 = %2").arg(quoteName(c.name), storeCall(v, c, *table));
    }
    QString sql = QStringLiteral("UPDATE %1 AS %2 SET %3")
                      .arg(quoteName(table->sqliteName), s.emitAlias, sets.join(QStringLiteral(", ")));
    if (st.where)
        sql += QStringLiteral(" WHERE ") + expr(*st.where, scope).sql;
    m_out->sql = sql;
    return m_out;
}

std::shared_ptr<Translation> Translator::remove(const Statement& st)
{
    auto table = dmlTarget(*st.target, QStringLiteral("DELETE"));
    m_out->target = table;
    Scope scope = targetScope(*st.target, *table);
    const Source& s = scope.sources.front();
    QString sql = QStringLiteral("DELETE FROM %1 AS %2").arg(quoteName(table->sqliteName), s.emitAlias);
    if (st.where)
        sql += QStringLiteral(" WHERE ") + expr(*st.where, scope).sql;
    m_out->sql = sql;
    return m_out;
}

std::shared_ptr<Translation> Translator::run(const QString& sql)
{
    m_out = std::make_shared<Translation>();
    if (IsInterpretedDdl(sql)) {
        auto st = std::make_shared<Statement>();
        st->type = StatementType::Other;
        st->kind = ClassifyStatement(sql);
        st->text = sql;
        m_out->type = st->type;
        m_out->kind = st->kind;
        m_out->statement = st;
        return m_out;
    }
    std::shared_ptr<Statement> st = ParseStatement(sql);
    const NestingInUse nesting(st->height);
    m_out->type = st->type;
    m_out->kind = st->kind;
    switch (st->type) {
    case StatementType::Select: {
        m_out->sql = query(*st->select, nullptr, &m_out->columns, nullptr, false);
        const Select* s = st->select.get();
        m_out->forUpdate = s->forUpdate;
        m_out->noWait = s->noWait;
        return m_out;
    }
    case StatementType::Insert:
        return insert(*st);
    case StatementType::Update:
        return update(*st);
    case StatementType::Delete:
        return remove(*st);
    default:
        m_out->statement = st;
        return m_out;
    }
}

} // namespace

std::shared_ptr<Translation> Translate(const QString& sql, SampleDatabase& database,
                                       const SessionContext& session)
{
    Translator translator(database, session);
    return translator.run(sql);
}

} // namespace sample
