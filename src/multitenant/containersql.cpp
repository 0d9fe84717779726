#include "multitenant/containersql.h"

#include "common/qzsub.h"

namespace {

constexpr int kPdbListVer12102 = 12010002;
constexpr int kPdbListVer12201 = 12020001;

const QString kPdbReadWrite = QStringLiteral("READ WRITE");
const QString kPdbReadOnly = QStringLiteral("READ ONLY");

QString PdbStatement(const QStringList& parts)
{
    return parts.join(QString());
}

} // namespace

int PdbImage(const QString& openMode)
{
    if (openMode == kPdbReadWrite || openMode == kPdbReadOnly)
        return ciPdbOpen;
    if (openMode == QLatin1String("MIGRATE"))
        return ciPdbMigrate;
    return ciPdbClosed;
}

QString PdbTreeSQL()
{
    return QStringLiteral("SELECT NAME, OPEN_MODE FROM V$PDBS ORDER BY CON_ID");
}

QString PdbListSQL(int dbVerEx)
{
    QStringList s{
        QStringLiteral("SELECT VP.CON_ID , VP.DBID , VP.CON_UID , VP.GUID , VP.NAME , VP.OPEN_MODE , "
                       "VP.RESTRICTED , VP.OPEN_TIME , VP.CREATE_SCN , VP.TOTAL_SIZE , DP.LOGGING")};
    if (dbVerEx >= kPdbListVer12102)
        s << QStringLiteral(" , VP.BLOCK_SIZE") << QStringLiteral(" , VP.RECOVERY_STATUS")
          << QStringLiteral(" , VP.SNAPSHOT_PARENT_CON_ID");
    if (dbVerEx >= kPdbListVer12201)
        s << QStringLiteral(" , DP.FORCE_LOGGING") << QStringLiteral(" , DP.FORCE_NOLOGGING")
          << QStringLiteral(" , DP.APPLICATION_ROOT") << QStringLiteral(" , DP.APPLICATION_PDB")
          << QStringLiteral(" , DP.APPLICATION_SEED") << QStringLiteral(" , DP.IS_PROXY_PDB");
    s << QStringLiteral(" FROM") << QStringLiteral(" V$PDBS VP") << QStringLiteral(" , DBA_PDBS DP")
      << QStringLiteral(" WHERE") << QStringLiteral(" VP.DBID = DP.DBID") << QStringLiteral(" AND")
      << QStringLiteral(" VP.CON_UID = DP.CON_UID") << QStringLiteral(" ORDER BY")
      << QStringLiteral(" VP.CON_ID");
    return PdbStatement(s);
}

QString PdbInfoSQL(int dbVerEx)
{
    QStringList s{QStringLiteral("SELECT CON_ID , DBID , CON_UID , GUID , NAME , OPEN_MODE , RESTRICTED , "
                                 "OPEN_TIME , CREATE_SCN , TOTAL_SIZE")};
    if (dbVerEx >= kPdbListVer12102)
        s << QStringLiteral(" , BLOCK_SIZE") << QStringLiteral(" , RECOVERY_STATUS")
          << QStringLiteral(" , SNAPSHOT_PARENT_CON_ID");
    s << QStringLiteral(" FROM") << QStringLiteral(" V$PDBS") << QStringLiteral(" WHERE 0 = 0")
      << QStringLiteral(" AND NAME = :DB_NAME");
    return PdbStatement(s);
}

QString PdbDataFileSQL(bool root)
{
    const auto condition = [root](const char* alias) {
        return QStringLiteral(" WHERE NVL( %1.NAME , '' ) ").arg(QLatin1String(alias)) +
               (root ? QStringLiteral("IS NOT NULL") : QStringLiteral("= :DB_NAME"));
    };
    return QStringLiteral("SELECT VDH.FILE# \"F_FILE_NO\" , VDH.NAME \"F_FILE_NAME\" , PDB1.CON_ID , "
                          "PDB1.NAME \"F_PDB_NAME\" , VDH.TABLESPACE_NAME \"F_TBS_NAME\" , VDF.STATUS , "
                          "VDF.ENABLED , VDF.BYTES \"F_FILE_SIZE\" , VDH.CREATION_TIME"
                          " FROM V$DATAFILE_HEADER VDH"
                          " INNER JOIN V$DATAFILE VDF ON VDH.CON_ID = VDF.CON_ID AND VDH.FILE# = VDF.FILE#"
                          " LEFT JOIN V$PDBS PDB1 ON VDH.CON_ID  = PDB1.CON_ID") +
           condition("PDB1") +
           QStringLiteral(" UNION ALL"
                          " SELECT VTF.FILE# \"F_FILE_NO\" , VTF.NAME \"F_FILE_NAME\" , PDB2.CON_ID , "
                          "PDB2.NAME \"F_PDB_NAME\" , VTS.NAME \"F_TBS_NAME\" , VTF.STATUS , VTF.ENABLED , "
                          "VTF.BYTES \"F_FILE_SIZE\" , VTF.CREATION_TIME"
                          " FROM V$TEMPFILE VTF"
                          " LEFT JOIN V$PDBS PDB2 ON VTF.CON_ID  = PDB2.CON_ID"
                          " INNER JOIN V$TABLESPACE VTS ON VTF.CON_ID  = VTS.CON_ID AND VTF.TS#  = VTS.TS#") +
           condition("PDB2") + QStringLiteral(" ORDER BY CON_ID , \"F_FILE_NO\"");
}

QString PdbOpenModeSQL()
{
    return QStringLiteral("SELECT OPEN_MODE , RESTRICTED FROM V$PDBS WHERE 0 = 0 AND NAME = :DB_NAME");
}

QString PdbSizeText(const QString& totalSize)
{
    bool ok = false;
    const qint64 bytes = totalSize.trimmed().toLongLong(&ok);
    // Hundredths of a GB, half a hundredth rounded away from zero.
    const qint64 gb = qint64(1) << 30;
    const qint64 magnitude = ok ? (bytes < 0 ? -bytes : bytes) : 0;
    const qint64 hundredths = (magnitude / gb) * 100 + ((magnitude % gb) * 200 + gb) / (2 * gb);
    const QString text =
        QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    return (bytes < 0 && hundredths > 0 ? QStringLiteral("-") : QString()) + text + QStringLiteral(" GB");
}

bool PdbSizeIsZero(const QString& sizeText)
{
    return sizeText == QLatin1String("0.00 GB");
}

QString PdbGuidText(const QByteArray& raw)
{
    return QString::fromLatin1(raw.toHex()).toUpper();
}

QString PdbOpenSQL(const QString& name, const QString& openMode, bool restricted, bool force)
{
    return QStringLiteral("ALTER PLUGGABLE DATABASE ") + QuoteIdentifier(name) + QStringLiteral(" OPEN") +
           QLatin1Char(' ') + openMode + QLatin1Char(' ') +
           (restricted ? QStringLiteral("RESTRICTED") : QString()) +
           (force ? QStringLiteral(" FORCE") : QString());
}

QString PdbCloseSQL(const QString& name, bool immediate)
{
    return QStringLiteral("ALTER PLUGGABLE DATABASE ") + QuoteIdentifier(name) + QStringLiteral(" CLOSE") +
           (immediate ? QStringLiteral(" IMMEDIATE") : QString());
}

QString PdbDropSQL(const QString& name, bool includingDatafiles)
{
    return QStringLiteral("DROP PLUGGABLE DATABASE ") + QuoteIdentifier(name) +
           (includingDatafiles ? QStringLiteral(" INCLUDING DATAFILES") : QStringLiteral(" KEEP DATAFILES"));
}

QStringList PdbUnplugSQL(const QString& name, const QString& xmlFile, bool dropPdb)
{
    QStringList s{QStringLiteral("ALTER PLUGGABLE DATABASE ") + QuoteIdentifier(name) +
                  QStringLiteral(" UNPLUG INTO") + QLatin1Char(' ') + QuoteLiteral(xmlFile)};
    if (dropPdb)
        s << PdbDropSQL(name, false);
    return s;
}
