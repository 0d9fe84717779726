#pragma once

#include "platform/db/qzdberror.h"

#include <new>

namespace sample {

// A server error of the sample database: "ORA-nnnnn: text", optionally with the 1-based
// position in the statement.
inline EDatabaseError OraError(int code, const QString& text, int offset = 0)
{
    EDatabaseError e = EDatabaseError::ora(code, text);
    e.setErrorOffset(offset);
    return e;
}

// An error whose text already begins "ORA-nnnnn:" (SQLite's message of a raised error, a key
// check's message).
inline EDatabaseError OraErrorOfText(const QString& text)
{
    return EDatabaseError(text.mid(4, 5).toInt(), text);
}

// What a statement that ran out of memory answers (std::bad_alloc): the session lives on.
inline EDatabaseError OutOfProcessMemory()
{
    return OraError(4030, QStringLiteral("out of process memory when trying to allocate memory"));
}

// What a statement answers that a C++ exception ended: a database error as it is, out of memory
// (ORA-04030), or a fault of the sample database (ORA-00600). Its session lives on.
inline EDatabaseError StatementFault(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return OutOfProcessMemory();
    return InternalError(QStringLiteral("sample statement"), e);
}

// What a call broken by its user (or by the end of its program) answers.
inline EDatabaseError UserCancel()
{
    return OraError(1013, QStringLiteral("user requested cancel of current operation"));
}

// A data file that cannot be read or written: offline, alone or with its tablespace.
inline EDatabaseError FileCannotBeRead(qint64 fileId, const QString& fileName)
{
    return OraError(376, QStringLiteral("file %1 cannot be read at this time\nORA-01110: data file %1: '%2'")
                             .arg(fileId)
                             .arg(fileName));
}

// A write of a process that lost its lock on the sample database file (which another process
// may have written to since): nothing it writes is kept until it opens the file afresh.
inline EDatabaseError WriteLockLost()
{
    return OraError(2091, QStringLiteral("transaction rolled back (this process lost its lock on the sample "
                                         "database file; another process may have written to it. Log off "
                                         "every session of the file and log on again to write)"));
}

// The one error of every construct the sample database does not take.
inline EDatabaseError Unimplemented(const QString& what, int offset = 0)
{
    return OraError(3001, QStringLiteral("unimplemented feature (sample database: %1)").arg(what), offset);
}

} // namespace sample
