#pragma once

#include <QString>
#include <QtGlobal>
#include <QStringList>

// The last lines the program's own logging categories ("vantorel.*") wrote in this run, trace
// included, kept in memory for a diagnostics file. Installing it lets every level of those
// categories through to the ring; what reaches the terminal stays what the logging rules
// (QT_LOGGING_RULES, qtlogging.ini) allow, as before. Trace lines (debug) and the rest (session
// events, warnings, errors) are kept apart, so hours of polling cannot push out the login or
// the warning that support needs.
namespace LogRing {

inline constexpr int traceCapacity = 1000;
inline constexpr int eventCapacity = 300;

// Once, early in main(); later calls do nothing.
void install();
// Oldest first, the two rings interleaved in time, each "time level category: message".
QStringList lines();
// Only for the tests: every line goes, as at the start of a run; what the ring passes on to the
// terminal goes to `terminal` instead (the one before is returned).
void clear();
QtMessageHandler replaceTerminal(QtMessageHandler terminal);

} // namespace LogRing
