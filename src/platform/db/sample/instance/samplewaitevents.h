#pragma once

// The wait events the instance knows (V$EVENT_NAME) and the waits its sessions have made so
// far (V$SYSTEM_EVENT), and the objects each session's statements used (V$ACCESS).

#include <QVariant>

#include <vector>

namespace sample {

class SampleSession;

namespace instance {

struct WaitEvent
{
    const char* name;
    const char* parameter1;
    const char* parameter2;
    const char* parameter3;
    const char* waitClass;
    const char* since; // first server version with the event
};

// In EVENT# order.
const std::vector<WaitEvent>& WaitEvents();
// A wait class's WAIT_CLASS# and WAIT_CLASS_ID, and an event's EVENT_ID.
int WaitClassNumber(const char* waitClass);
qint64 WaitClassId(const char* waitClass);
qint64 EventId(const char* name);

namespace views {

inline constexpr const char* systemEvent =
    "EVENT V64, TOTAL_WAITS N, TOTAL_TIMEOUTS N, TIME_WAITED N, AVERAGE_WAIT N, TIME_WAITED_MICRO N 9.0,"
    "EVENT_ID N 10.1, WAIT_CLASS_ID N 10.1, WAIT_CLASS# N 10.1, WAIT_CLASS V64 10.1, CON_ID N 12.1";

inline constexpr const char* access = "SID N, OBJ_ID N, CON_ID N";

} // namespace views

// Rows of the views' instance tables, in the columns above.
std::vector<std::vector<QVariant>> SystemEventRows(SampleSession& session);
std::vector<std::vector<QVariant>> AccessRows(SampleSession& session);

} // namespace instance
} // namespace sample
