#include "multitenant/pdbsql.h"

#include "common/qzsqlclause.h"
#include "common/qzsub.h"

QString PdbSizeUnitLetter(const QString& unit)
{
    return SizeClauseLetter(unit);
}

QStringList PdbCreateLines(const TPdbDefinition& def, int indent)
{
    const QString i1(std::max(indent, 0), QLatin1Char(' '));
    const QString i2 = i1 + i1;
    const QString create = QStringLiteral("CREATE PLUGGABLE DATABASE ") + QuoteIdentifier(def.Name);
    QStringList s;
    switch (def.Mode) {
    case TPdbProcMode::ppNomal:
        s << create
          << i1 + QStringLiteral("ADMIN USER ") + QuoteIdentifier(def.AdminUser)
          // The password keeps its case: always in double quotes.
          << i1 + QStringLiteral("IDENTIFIED BY \"") + def.Password + QLatin1Char('"');
        if (!def.DefaultTablespace.trimmed().isEmpty())
            s << i1 + QStringLiteral("DEFAULT TABLESPACE ") + QuoteIdentifier(def.DefaultTablespace);
        break;
    case TPdbProcMode::ppClone:
        s << create
          << i1 + QStringLiteral("FROM ") + QuoteIdentifier(def.SourcePdb) +
                 (def.DbLink.isEmpty() ? QString() : QLatin1Char('@') + def.DbLink);
        break;
    case TPdbProcMode::ppPlugin: {
        s << create << i1 + QStringLiteral("USING ") + QuoteLiteral(def.XmlFile);
        if (def.ConvertPaths) {
            s << i1 + QStringLiteral("SOURCE_FILE_NAME_CONVERT=(");
            bool first = true;
            for (const auto& pair : def.PathPairs) {
                if (pair.first.isEmpty() || pair.second.isEmpty())
                    continue;
                if (!first)
                    s << i2 + QLatin1Char(',');
                first = false;
                s << i2 + QuoteLiteral(pair.first) + QLatin1Char(',') << i2 + QuoteLiteral(pair.second);
            }
            s << i1 + QLatin1Char(')');
        }
        break;
    }
    case TPdbProcMode::ppProxy:
        s << create + QStringLiteral(" AS PROXY")
          << i1 + QStringLiteral("FROM ") + QuoteIdentifier(def.RefDbName) +
                 (def.ProxyDbLink.trimmed().isEmpty() ? QString()
                                                      : QLatin1Char('@') + QuoteIdentifier(def.ProxyDbLink)) +
                 (def.ProxyPort.isEmpty() ? QString() : QStringLiteral(" PORT=") + def.ProxyPort);
        break;
    }
    if (def.LimitTotal || def.LimitTemp) {
        s << i1 + QStringLiteral("STORAGE (")
          << i2 + QStringLiteral("MAXSIZE ") +
                 (def.LimitTotal ? def.TotalSize + PdbSizeUnitLetter(def.TotalUnit)
                                 : QStringLiteral("UNLIMITED"))
          << i2 + QStringLiteral("MAX_SHARED_TEMP_SIZE ") +
                 (def.LimitTemp ? def.TempSize + PdbSizeUnitLetter(def.TempUnit)
                                : QStringLiteral("UNLIMITED"))
          << i1 + QLatin1Char(')');
    }
    if (def.ConvertFiles && def.Mode != TPdbProcMode::ppPlugin) {
        s << i1 + QStringLiteral("FILE_NAME_CONVERT=(");
        bool first = true;
        for (const auto& pair : def.FilePairs) {
            if (!first)
                s << i2 + QLatin1Char(',');
            first = false;
            s << i2 + QuoteLiteral(pair.first) + QLatin1Char(',') << i2 + QuoteLiteral(pair.second);
        }
        s << i1 + QLatin1Char(')');
    }
    return s;
}

QString PdbCloneFileName(const QString& file)
{
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return file;
    const QString extension = file.mid(dot);
    // The first occurrence of the extension, as the old tool replaced it.
    QString renamed = file;
    renamed.replace(file.indexOf(extension), extension.size(), QStringLiteral("_CLONE") + extension);
    return renamed;
}

QStringList PdbOpenAfterCreateLines(const QString& name)
{
    return {QStringLiteral("/"),
            QStringLiteral("ALTER PLUGGABLE DATABASE ") + QuoteIdentifier(name) + QStringLiteral(" OPEN"),
            QStringLiteral("/")};
}

QString PdbCreateDirSQL()
{
    return QStringLiteral("SELECT NAME, VALUE FROM V$PARAMETER WHERE UPPER(NAME) = 'DB_CREATE_FILE_DEST'");
}

QString PdbSetCreateDirSQL(const QString& folder)
{
    return QStringLiteral("ALTER SESSION SET DB_CREATE_FILE_DEST = ") + QuoteLiteral(folder);
}

QString PdbSourcePdbSQL()
{
    return QStringLiteral(
        "SELECT NAME FROM V$PDBS WHERE OPEN_MODE = 'READ ONLY' AND NAME <> 'PDB$SEED' ORDER BY 1");
}

QString PdbDbLinkSQL()
{
    return QStringLiteral("SELECT DISTINCT DB_LINK FROM ALL_DB_LINKS ORDER BY 1");
}

QString PdbFilesSQL()
{
    return QStringLiteral(
        " SELECT VDF.NAME FILE_NAME FROM V$DATAFILE VDF LEFT JOIN V$PDBS PDB1 ON VDF.CON_ID = PDB1.CON_ID "
        "WHERE NVL(PDB1.NAME, '') = :PDB_NAME UNION ALL SELECT VTF.NAME FILE_NAME FROM V$TEMPFILE VTF LEFT "
        "JOIN V$PDBS PDB2 ON VTF.CON_ID = PDB2.CON_ID WHERE NVL(PDB2.NAME, '') = :PDB_NAME ORDER BY 1");
}
