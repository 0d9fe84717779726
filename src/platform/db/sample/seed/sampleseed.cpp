// The seed: Oracle SQL scripts run through the engine on a database of their own, kept as a
// serialized image that every new sample database copies.
//
// Built on first use rather than at build time: the scripts exercise the same DDL
// interpreter and SQL pipeline as the program, so the image always matches the engine it
// runs on, and copying the image (not running the scripts) is what each open costs. The
// image is kept on disk for the next process of the same engine build, so that only the
// first start after a build pays for the scripts.

#include "platform/db/sample/seed/sampleseed.h"
#include "platform/db/sample/dictionary/samplecatalog.h"
#include "platform/db/sample/instance/samplerdsfiles.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/scheduler/schedulerseed.h"
#include "platform/folders/folders.h"
#include "platform/folders/wholefilesave.h"

#include "sampleseedscripts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>

#include <bit>
#include <cstring>
#include <limits>

#include <sqlite3.h>

#if defined(Q_OS_LINUX)
#include <elf.h>
#include <link.h>
#endif

namespace sample {

QStringList SplitScript(const QString& script)
{
    // A program unit, a Java source or an anonymous block holds ";" of its own: it ends at a line holding
    // only "/", and keeps its comments.
    static const QRegularExpression plsqlStart(
        QStringLiteral(
            R"(\s*(CREATE\s+(OR\s+REPLACE\s+)?(PACKAGE|PROCEDURE|FUNCTION|TRIGGER|TYPE)\b|DECLARE\b|BEGIN\b|)"
            R"(CREATE\s+(OR\s+REPLACE\s+)?(AND\s+(RESOLVE|COMPILE)\s+)?(NOFORCE\s+)?JAVA\b))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression slashLine(QStringLiteral(R"(\n[ \t]*/[ \t]*(\n|$))"));
    QStringList out;
    QString current;
    bool quoted = false;
    for (int i = 0; i < script.size(); ++i) {
        if (!quoted && current.trimmed().isEmpty() &&
            plsqlStart
                .match(script, i, QRegularExpression::NormalMatch,
                       QRegularExpression::AnchorAtOffsetMatchOption)
                .hasMatch()) {
            const auto end = slashLine.match(script, i);
            const qsizetype stop = end.hasMatch() ? end.capturedStart() : script.size();
            out << script.mid(i, stop - i).trimmed();
            current.clear();
            i = static_cast<int>(end.hasMatch() ? end.capturedEnd() : script.size()) - 1;
            continue;
        }
        const QChar ch = script[i];
        if (!quoted && ch == QLatin1Char('-') && i + 1 < script.size() && script[i + 1] == QLatin1Char('-')) {
            while (i < script.size() && script[i] != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        }
        if (ch == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && ch == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
            continue;
        }
        current += ch;
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

namespace {

struct Script
{
    const char* name;
    const char* text;
};

const Script scripts[] = {
    {"users.sql", seedscripts::users},
    {"teashop.sql", seedscripts::teashop},
    {"teashop_data.sql", seedscripts::teashopData},
    {"teashop_after.sql", seedscripts::teashopAfter},
    {"teashop_code.sql", seedscripts::teashopCode},
    {"teashop_objects.sql", seedscripts::teashopObjects},
    {"teashop_scheduler.sql", seedscripts::teashopScheduler},
    {"teashop_units.sql", seedscripts::teashopUnits},
};

// Storage, undo and profiles are catalog rows: their DDL is not interpreted yet.
void insertStorage(sqlite3* db)
{
    ExecSqlite(db, QStringLiteral(R"(
INSERT INTO "SYS$TS"(TS_ID, NAME, CONTENTS, STATUS, ALLOCATION_TYPE, SEGMENT_SPACE_MANAGEMENT, DEF_INMEMORY) VALUES
 (0, 'SYSTEM', 'PERMANENT', 'ONLINE', 'SYSTEM', 'MANUAL', 'DISABLED'),
 (1, 'SYSAUX', 'PERMANENT', 'ONLINE', 'SYSTEM', 'AUTO', 'DISABLED'),
 (2, 'UNDOTBS1', 'UNDO', 'ONLINE', 'SYSTEM', 'MANUAL', 'DISABLED'),
 (3, 'TEMP', 'TEMPORARY', 'ONLINE', 'UNIFORM', 'MANUAL', 'DISABLED'),
 (4, 'USERS', 'PERMANENT', 'ONLINE', 'SYSTEM', 'AUTO', 'DISABLED'),
 (5, 'TEA_DATA', 'PERMANENT', 'ONLINE', 'SYSTEM', 'AUTO', 'DISABLED'),
 (6, 'TEA_INDEX', 'PERMANENT', 'ONLINE', 'UNIFORM', 'AUTO', 'DISABLED'),
 (7, 'TEA_ARCHIVE', 'PERMANENT', 'READ ONLY', 'SYSTEM', 'AUTO', 'ENABLED');
INSERT INTO "SYS$DATAFILE"(TEMPORARY, FILE_ID, FILE_NAME, TABLESPACE_NAME, BYTES, AUTOEXTENSIBLE, MAXBYTES,
    INCREMENT_BY, CREATED) VALUES
 (0, 1, '/u01/oradata/QSDEMO/system01.dbf', 'SYSTEM', 838860800, 'YES', 34359721984, 1280, '2024-01-01 00:00:00'),
 (0, 3, '/u01/oradata/QSDEMO/sysaux01.dbf', 'SYSAUX', 629145600, 'YES', 34359721984, 1280, '2024-01-01 00:00:00'),
 (0, 4, '/u01/oradata/QSDEMO/undotbs01.dbf', 'UNDOTBS1', 209715200, 'YES', 34359721984, 640, '2024-01-01 00:00:00'),
 (0, 7, '/u01/oradata/QSDEMO/users01.dbf', 'USERS', 5242880, 'YES', 34359721984, 160, '2024-01-01 00:00:00'),
 (0, 8, '/u01/oradata/QSDEMO/tea_data01.dbf', 'TEA_DATA', 104857600, 'YES', 2147483648, 1280, '2024-01-01 00:00:00'),
 (0, 9, '/u01/oradata/QSDEMO/tea_index01.dbf', 'TEA_INDEX', 52428800, 'NO', 0, 0, '2024-01-01 00:00:00'),
 (0, 10, '/u01/oradata/QSDEMO/tea_archive01.dbf', 'TEA_ARCHIVE', 20971520, 'NO', 0, 0, '2024-01-01 00:00:00'),
 (1, 1, '/u01/oradata/QSDEMO/temp01.dbf', 'TEMP', 104857600, 'YES', 34359721984, 80, '2024-01-01 00:00:00');
INSERT OR REPLACE INTO "SYS$USERX"(NAME, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE) VALUES
 ('SYS', 'SYSTEM', 'TEMP');
INSERT INTO "SYS$RBS"(SEGMENT_NAME, OWNER, TABLESPACE_NAME, SEGMENT_ID, FILE_ID, BLOCK_ID, INITIAL_EXTENT, NEXT_EXTENT,
    MIN_EXTENTS, STATUS) VALUES
 ('SYSTEM', 'SYS', 'SYSTEM', 0, 1, 128, 114688, 57344, 1, 'ONLINE'),
 ('RBS_OLD', 'SYS', 'SYSTEM', 11, 1, 6144, 1048576, 1048576, 2, 'OFFLINE');
WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 10)
INSERT INTO "SYS$RBS"(SEGMENT_NAME, OWNER, TABLESPACE_NAME, SEGMENT_ID, FILE_ID, BLOCK_ID)
 SELECT '_SYSSMU' || I || '_' || (1526104511 + I * 7919) || '$', 'PUBLIC', 'UNDOTBS1', I, 4, 128 + (I - 1) * 16 FROM N;
INSERT INTO "SYS$PROFILE"(PROFILE, RESOURCE_NAME, LIMIT_VALUE) VALUES
 ('TEA_STAFF', 'FAILED_LOGIN_ATTEMPTS', '5'), ('TEA_STAFF', 'PASSWORD_LIFE_TIME', '90'),
 ('TEA_STAFF', 'SESSIONS_PER_USER', '3'), ('TEA_STAFF', 'IDLE_TIME', '30');
)"));
}

// A virtual column and a function-based index on TEA_PRODUCT, as catalog rows: their DDL
// clauses are not interpreted yet. The virtual column is a generated column of the SQLite
// table; the index expression lives in a hidden SYS_NC column of the catalog only.
void addComputedColumns(sqlite3* db, SampleDatabase& database)
{
    const QString find = QStringLiteral(
        "SELECT OBJ_ID FROM \"SYS$OBJ\" WHERE OWNER = 'TEASHOP' AND NAME = 'TEA_PRODUCT' AND TYPE = 'TABLE'");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, find.toUtf8().constData(), -1, &stmt, nullptr);
    const qint64 table = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    const qint64 index = database.nextObjectId(db);
    ExecSqlite(db, QStringLiteral(R"(
INSERT INTO "SYS$COL"(OBJ_ID, COL_ID, NAME, DATA_TYPE, TYPE_CODE, DATA_LENGTH, NULLABLE)
  VALUES(%1, 11, 'PRICE_WITH_TAX', 'NUMBER', %3, 22, 'Y');
INSERT INTO "SYS$VIRTUALCOL"(OBJ_ID, NAME, EXPRESSION) VALUES(%1, 'PRICE_WITH_TAX', 'ROUND("UNIT_PRICE"*1.08)');
ALTER TABLE "O%1" ADD COLUMN "PRICE_WITH_TAX" NUMERIC AS (round("UNIT_PRICE" * 1.08)) VIRTUAL;
INSERT INTO "SYS$COMMENT"(OBJ_ID, COLUMN_NAME, COMMENTS) VALUES(%1, 'PRICE_WITH_TAX', '税込単価（円）');
INSERT INTO "SYS$OBJ"(OBJ_ID, OWNER, NAME, TYPE, NAMESPACE, CREATED, LAST_DDL_TIME)
  VALUES(%2, 'TEASHOP', 'TEA_PRODUCT_UPPER_NAME_IX', 'INDEX', 4, '2026-04-01 10:00:00', '2026-04-01 10:00:00');
INSERT INTO "SYS$HIDDENCOL"(OBJ_ID, NAME, INTERNAL_COLUMN_ID, DATA_TYPE, DATA_LENGTH, CHAR_LENGTH, CHAR_USED, EXPRESSION)
  VALUES(%1, 'SYS_NC00012$', 12, 'VARCHAR2', 240, 60, 'C', 'UPPER("NAME")');
INSERT INTO "SYS$IND"(OBJ_ID, TABLE_OBJ_ID, INDEX_TYPE, UNIQUENESS, COLUMNS, TABLESPACE_NAME, SQLITE_NAME)
  VALUES(%2, %1, 'FUNCTION-BASED NORMAL', 'NONUNIQUE', 'SYS_NC00012$', 'TEA_INDEX', 'I%2');
CREATE INDEX "I%2" ON "O%1"(upper("NAME"));
)")
                       .arg(table)
                       .arg(index)
                       .arg(static_cast<int>(qzdb::OraType::Number)));
}

class Builder
{
public:
    Builder()
    {
        m_database = SampleDatabase::open(QStringLiteral("sample:memory:$SEED$BUILD"));
        // A fixed clock makes the seed's dates the same in every process.
        m_database->setClock(QDateTime(QDate(2026, 4, 1), QTime(10, 0), Qt::UTC));
        // So are its salts and recycle-bin names: a build gives the same image every time.
        m_database->fixRandomness(20260401);
        LogonInfo sys;
        sys.userId = 0;
        sys.userName = QStringLiteral("SYS");
        sys.dba = true;
        sys.sysdba = true;
        m_sys = std::make_unique<SampleSession>(m_database, sys);
        m_current = m_sys.get();
        EnsureCatalogExtension(m_sys->connection());
        insertStorage(m_sys->connection());
        m_database->catalogChanged();
    }

    void run(const Script& script)
    {
        for (const QString& statement : SplitScript(QString::fromUtf8(script.text))) {
            if (statement.startsWith(QLatin1String("CONNECT "), Qt::CaseInsensitive)) {
                connect(statement.mid(8).trimmed());
                continue;
            }
            try {
                SampleSession::Result result;
                const auto translation = m_current->translate(statement);
                m_current->execute(statement, *translation, {}, 0, result);
            } catch (const EDatabaseError& e) {
                throw OraError(
                    600, QStringLiteral("internal error code, arguments: [sample seed], [%1], [%2], [%3]")
                             .arg(QString::fromLatin1(script.name), e.message(), statement.left(200)));
            }
        }
        m_current->commit();
    }

    QByteArray image()
    {
        m_current->commit();
        scheduler::SeedRunHistory(m_sys->connection());
        SeedRdsFiles(m_sys->connection());
        addComputedColumns(m_sys->connection(), *m_database);
        m_database->catalogChanged();
        sqlite3_exec(m_sys->connection(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_int64 size = 0;
        unsigned char* data = sqlite3_serialize(m_sys->connection(), "main", &size, 0);
        QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        sqlite3_free(data);
        // The image is opened in rollback mode first (the header's write and read versions);
        // each database turns WAL on again when it opens.
        if (bytes.size() > 19) {
            bytes[18] = 1;
            bytes[19] = 1;
        }
        return canonical(bytes);
    }

    // Builds in two processes hold the same rows but not always the same page layout (the
    // order of some internal work differs between processes); a VACUUM of the image gives the
    // one layout its rows determine, so a cached image equals any later build byte for byte.
    static QByteArray canonical(const QByteArray& image)
    {
        sqlite3* db = nullptr;
        const auto fail = [&](const char* step) {
            const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
            sqlite3_close(db);
            return OraError(600, QStringLiteral("internal error code, arguments: [sample seed], [%1], [%2]")
                                     .arg(QString::fromLatin1(step), message));
        };
        if (sqlite3_open(":memory:", &db) != SQLITE_OK)
            throw fail("open");
        auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(image.size())));
        if (!buffer)
            throw fail("copy");
        std::memcpy(buffer, image.constData(), size_t(image.size()));
        if (sqlite3_deserialize(db, "main", buffer, image.size(), image.size(),
                                SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK)
            throw fail("deserialize");
        if (sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw fail("vacuum");
        sqlite3_int64 size = 0;
        unsigned char* data = sqlite3_serialize(db, "main", &size, 0);
        if (!data)
            throw fail("serialize");
        QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        sqlite3_free(data);
        sqlite3_close(db);
        return bytes;
    }

private:
    // "CONNECT user/password" in a script: the following statements run as that user.
    void connect(const QString& credentials)
    {
        m_current->commit();
        const QString user = credentials.section(QLatin1Char('/'), 0, 0).toUpper();
        const QString password = credentials.section(QLatin1Char('/'), 1);
        m_user.reset();
        m_current = m_sys.get();
        if (user == QLatin1String("SYS"))
            return;
        m_user = std::make_unique<SampleSession>(m_database,
                                                 m_database->logon(user, password, qzdb::AuthMode::Normal));
        m_current = m_user.get();
    }

    std::shared_ptr<SampleDatabase> m_database;
    std::unique_ptr<SampleSession> m_sys;
    std::unique_ptr<SampleSession> m_user;
    SampleSession* m_current = nullptr;
};

} // namespace

QByteArray BuildSeedImage()
{
    ConfigureSqlite();
    Builder builder;
    for (const Script& script : scripts)
        builder.run(script);
    return builder.image();
}

// --- SeedImageCache -------------------------------------------------------------------------

namespace {

constexpr char cacheMagic[] = "QSSEED02";
constexpr qsizetype magicSize = sizeof(cacheMagic) - 1;
constexpr qsizetype digestSize = 8;
// Images of other builds are removed once this old: a build in use keeps its own fresh.
constexpr qint64 staleSeconds = 2 * 24 * 3600;

#if defined(Q_OS_LINUX)
// The GNU build id of the loaded object holding this code: it changes with every build
// whose code or compiled-in seed scripts differ.
QByteArray moduleBuildId()
{
    struct Search
    {
        ElfW(Addr) address;
        QByteArray id;
    } search{reinterpret_cast<ElfW(Addr)>(&moduleBuildId), {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            bool holds = false;
            for (int i = 0; i < info->dlpi_phnum && !holds; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                const ElfW(Addr) start = info->dlpi_addr + ph.p_vaddr;
                holds = ph.p_type == PT_LOAD && s->address >= start && s->address < start + ph.p_memsz;
            }
            if (!holds)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_NOTE)
                    continue;
                const char* note = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
                const char* end = note + ph.p_memsz;
                while (note + sizeof(ElfW(Nhdr)) <= end) {
                    const auto* header = reinterpret_cast<const ElfW(Nhdr)*>(note);
                    const char* name = note + sizeof(ElfW(Nhdr));
                    const char* desc = name + ((header->n_namesz + 3) & ~3u);
                    if (desc + header->n_descsz > end)
                        break;
                    if (header->n_type == NT_GNU_BUILD_ID && header->n_namesz == 4 &&
                        memcmp(name, "GNU", 4) == 0) {
                        s->id = QByteArray(desc, static_cast<qsizetype>(header->n_descsz));
                        return 1;
                    }
                    note = desc + ((header->n_descsz + 3) & ~3u);
                }
            }
            return 1;
        },
        &search);
    return search.id;
}
#else
QByteArray moduleBuildId()
{
    return {};
}
#endif

// The check of a kept image, read at every start: the file is the user's own and written
// whole, so it guards against a torn or damaged file, not against a forger. A word changed
// anywhere always changes it (each step is one-to-one), and it reads the image ten times as
// fast as a cryptographic hash.
QByteArray digest(QByteArrayView bytes)
{
    constexpr quint64 prime = 0x100000001b3ull;
    quint64 h = 0xcbf29ce484222325ull ^ static_cast<quint64>(bytes.size());
    const char* p = bytes.data();
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        h = std::rotl((h ^ word) * prime, 29);
    }
    for (; i < bytes.size(); ++i)
        h = std::rotl((h ^ static_cast<unsigned char>(p[i])) * prime, 29);
    char out[digestSize];
    qToLittleEndian<quint64>(h, out);
    return QByteArray(out, digestSize);
}

} // namespace

SeedImageCache::SeedImageCache(const QString& folder, const QByteArray& key)
    : m_folder(folder)
    , m_key(key)
{
}

QByteArray SeedImageCache::currentKey()
{
    static const QByteArray key = [] {
        const QByteArray id = moduleBuildId();
        if (id.isEmpty())
            return QByteArray();
        return id.toHex() + '-' + QByteArray::number(sqlite3_libversion_number());
    }();
    return key;
}

QString SeedImageCache::defaultFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/Harrowgate/DO14V");
}

QString SeedImageCache::path() const
{
    return QDir(m_folder).filePath(QStringLiteral("sample-seed-%1.img").arg(QString::fromLatin1(m_key)));
}

QByteArray SeedImageCache::load() const
{
    if (m_folder.isEmpty() || m_key.isEmpty())
        return {};
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    // The head first, then the image straight into its own buffer: read at every start, it
    // is not copied out of the whole file.
    const qsizetype head = magicSize + 4 + m_key.size() + digestSize;
    const QByteArray header = file.read(head);
    if (header.size() != head || !header.startsWith(cacheMagic))
        return {};
    const auto keySize = qFromLittleEndian<quint32>(header.constData() + magicSize);
    if (keySize != static_cast<quint32>(m_key.size()) ||
        QByteArrayView(header).sliced(magicSize + 4, m_key.size()) != m_key)
        return {};
    const qint64 size = file.size() - head;
    if (size <= 0 || size > std::numeric_limits<qsizetype>::max())
        return {};
    QByteArray image(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (file.read(image.data(), size) != size || !file.atEnd())
        return {};
    if (digest(image) != QByteArrayView(header).sliced(head - digestSize, digestSize))
        return {};
    return image;
}

bool SeedImageCache::store(const QByteArray& image) const
{
    if (m_folder.isEmpty() || m_key.isEmpty() || !Folders::ensurePrivateDir(m_folder))
        return false;
    QByteArray bytes(cacheMagic, magicSize);
    char size[4];
    qToLittleEndian<quint32>(static_cast<quint32>(m_key.size()), size);
    bytes.append(size, 4).append(m_key).append(digest(image)).append(image);
    QString error;
    if (!SaveWholeFile(path(), bytes, SavedFileAccess::OwnerOnly, &error))
        return false;
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-staleSeconds);
    const QString own = QFileInfo(path()).fileName();
    for (const QFileInfo& other :
         QDir(m_folder).entryInfoList({QStringLiteral("sample-seed-*.img")}, QDir::Files)) {
        if (other.fileName() != own && other.lastModified() < stale)
            QFile::remove(other.filePath());
    }
    return true;
}

const QByteArray& SeedImage()
{
    ConfigureSqlite();
    static const QByteArray image = [] {
        const SeedImageCache cache(SeedImageCache::defaultFolder(), SeedImageCache::currentKey());
        QByteArray kept = cache.load();
        if (!kept.isEmpty())
            return kept;
        QByteArray built = BuildSeedImage();
        // A cache that cannot be written costs the next start the build, nothing more.
        cache.store(built);
        return built;
    }();
    return image;
}

} // namespace sample
