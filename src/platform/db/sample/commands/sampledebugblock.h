#pragma once

// The DBMS_DEBUG blocks a debugger sends, as fixed shapes (matched after blanks and case are
// normalised): INITIALIZE, DEBUG_ON/OFF, DEFAULT_TIMEOUT, PROBE_VERSION, ATTACH_/DETACH_SESSION,
// SYNCHRONIZE, CONTINUE with RUNTIME_INFO's fields into binds, SET_/DELETE_BREAKPOINT,
// SHOW_BREAKPOINTS, GET_VALUE and SET_VALUE by frame and by program handle.

#include "platform/db/sample/samplesession.h"

namespace sample {

bool IsDebugBlock(const QString& sql);
void RunDebugBlock(SampleSession& session, const QString& sql, const std::vector<qzdb::BindVariable>& binds,
                   int row, SampleSession::Result& result);

} // namespace sample
