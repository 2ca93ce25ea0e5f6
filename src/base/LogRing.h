#pragma once

#include <QString>
#include <QStringList>

// The last lines the program's own logging categories ("vantorel.*") wrote in this run, trace
// included, kept in memory for a diagnostics file. Installing it lets every level of those
// categories through to the ring; what reaches the terminal stays what the logging rules
// (QT_LOGGING_RULES, qtlogging.ini) allow, as before.
namespace LogRing {

inline constexpr int capacity = 1000;

// Once, early in main(); later calls do nothing.
void install();
// Oldest first, at most `capacity`, each "time level category: message".
QStringList lines();

} // namespace LogRing
