#include "common/qzdatetime.h"

#include <cmath>

namespace {

const QDate kEpoch(1899, 12, 30);

} // namespace

TDateTime ToTDateTime(const QDateTime& time)
{
    return double(kEpoch.daysTo(time.date())) + time.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime FromTDateTime(TDateTime value)
{
    const double days = std::floor(value);
    const qint64 msecs = std::llround((value - days) * 86400000.0);
    return QDateTime(kEpoch.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(int(msecs % 86400000)));
}
