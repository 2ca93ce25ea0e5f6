/*
 * Judges a report's age and formats its time, using only the times passed in.
 */
#include "cloud/LastReport.h"

#include <cstdlib>

namespace LastReport {

bool isRecent(const QDateTime& reportUtc, const QDateTime& nowUtc)
{
    // The distance counts both ways, so a report ahead of now can be recent; 60999 ms still passes
    // as 60.
    const qint64 ms = std::llabs(reportUtc.msecsTo(nowUtc));
    return ms / 1000 <= maxAgeSeconds;
}

QString displayText(const QDateTime& reportUtc)
{
    return reportUtc.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

} // namespace LastReport
