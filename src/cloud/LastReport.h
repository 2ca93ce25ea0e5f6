#pragma once

#include <QDateTime>
#include <QString>

// Whether the unit counts as connected, judged from the time of its last report.
namespace LastReport {

constexpr int maxAgeSeconds = 60;

// Recent when the report lies at most 60 whole seconds from now, in full UTC time.
bool isRecent(const QDateTime& reportUtc, const QDateTime& nowUtc);

// The report time in the host's local time, "dd.MM.yyyy HH:mm:ss".
QString displayText(const QDateTime& reportUtc);

} // namespace LastReport
