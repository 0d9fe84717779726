#include "monitor/pdbstatus.h"

QString TclsPdbStatusBase::fncGetLoggingStatusQuery() const
{
    return QStringLiteral("SELECT PDB_NAME, STATUS, LOGGING, FORCE_LOGGING, FORCE_NOLOGGING   FROM DBA_PDBS "
                          "WHERE PDB_ID = ") +
           QString::number(PDBCID);
}

void TclsPdbStatusBase::prcSetCurrentValue(const QString& name, const QString& openMode, int cid,
                                           bool restricted)
{
    PDBName = name;
    PDBOpenMode = openMode;
    PDBCID = cid;
    IsPDBModeRestricted = restricted;
}

void TclsPdbStatusBase::prcSetLastValue(bool logging, bool forceLogging, bool forceNoLogging)
{
    IsEnabledLoggingLastValue = logging;
    IsEnabledForceLoggingLastValue = forceLogging;
    IsEnabledForceNoLoggingLastValue = forceNoLogging;
}
