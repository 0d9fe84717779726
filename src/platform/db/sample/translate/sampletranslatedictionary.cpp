#include "platform/db/sample/translate/sampletranslator_p.h"

#include "platform/db/sample/samplesession.h"

namespace sample::translator {

void Translator::checkIdentifier(const QString& name, int pos) const
{
    const QString version = m_db.knobs().version;
    const QStringList parts = version.split(QLatin1Char('.'));
    const int major = parts.value(0).toInt(), minor = parts.value(1).toInt();
    const int limit = (major > 12 || (major == 12 && minor >= 2)) ? 128 : 30;
    if (name.toUtf8().size() > limit)
        throw OraError(972, QStringLiteral("identifier is too long"), pos + 1);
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
    // An INVALID view is compiled again when read: it is VALID once its query resolves.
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
        if (e.errorCode() == 1731 || e.errorCode() == 3095 || e.errorCode() == 376)
            throw;
        throw broken();
    }
    --depth;
    if (inner->type != StatementType::Select || !inner->binds.empty() ||
        inner->columns.size() != static_cast<size_t>(view.columnNames.size()))
        throw broken();
    m_out->recompiledViews.insert(m_out->recompiledViews.end(), inner->recompiledViews.begin(),
                                  inner->recompiledViews.end());
    m_out->temporaryTables.insert(m_out->temporaryTables.end(), inner->temporaryTables.begin(),
                                  inner->temporaryTables.end());
    if (!view.valid)
        m_out->recompiledViews.push_back(view.objectId);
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
        if (i < inner->columnObjects.size())
            c.type.object = inner->columnObjects[i];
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
            // DUAL before the dictionary views, which hold no DUAL: a first query of DUAL does
            // not wait for them to be made.
            if (!qualified && target == QLatin1String("DUAL")) {
                table = m_db.findTable(QStringLiteral("SYS"), target);
                if (table)
                    break;
            }
            if (!qualified || owner == QLatin1String("SYS")) {
                // V$X is the public synonym of SYS.V_$X.
                QString viewName = target;
                if (owner == QLatin1String("SYS") && viewName.startsWith(QLatin1String("V_$")))
                    viewName = QStringLiteral("V$") + viewName.mid(3);
                if (const auto dictionary = DictionaryRegistry::instance().find(viewName))
                    return dictionaryView(*dictionary, pos, body);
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
        if (!m_db.hasTablePrivilege(m_session, objectId, privilege)) {
            // Some other privilege on the object shows it exists.
            for (const char* other : {"SELECT", "INSERT", "UPDATE", "DELETE"})
                if (QLatin1String(other) != privilege &&
                    m_db.hasTablePrivilege(m_session, objectId, QString::fromLatin1(other)))
                    throw OraError(1031, QStringLiteral("insufficient privileges"), pos + 1);
            throw notFound();
        }
    }
    if (view) {
        if (privilege != QLatin1String("SELECT") && !m_db.hasInsteadOfTriggers(view->objectId))
            throw OraError(3001, QStringLiteral("unimplemented feature"), pos + 1);
        return userView(*view, pos, body);
    }
    if (table->offlineFile.id != 0)
        throw FileCannotBeRead(table->offlineFile.id, table->offlineFile.name);
    if (table->temporary)
        m_out->temporaryTables.push_back(table->objectId);
    return table;
}

} // namespace sample::translator
