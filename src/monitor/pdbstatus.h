#pragma once

// The state of the pluggable database a connection is on, as the database information window
// read it last: its name, open mode and container id, and the logging settings shown.

#include <QString>

class TclsPdbStatusBase
{
public:
    TclsPdbStatusBase() = default;
    virtual ~TclsPdbStatusBase() = default;

    // The query of the logging settings of the stored container.
    virtual QString fncGetLoggingStatusQuery() const;
    void prcSetCurrentValue(const QString& name, const QString& openMode, int cid, bool restricted);
    void prcSetLastValue(bool logging, bool forceLogging, bool forceNoLogging);

    int DBVersion = 12000000;
    bool IsEnabledStatus = true;
    bool IsEnabledLogging = true;
    bool IsEnabledForceLogging = true;
    bool IsEnabledForceNoLogging = true;
    bool IsEnabledLoggingLastValue = false;
    bool IsEnabledForceLoggingLastValue = false;
    bool IsEnabledForceNoLoggingLastValue = false;
    QString PDBName;
    QString PDBOpenMode;
    int PDBCID = 0;
    bool IsPDBModeRestricted = false;
};
