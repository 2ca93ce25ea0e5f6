#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class DbSession;

// The reads of every poll. They run on the database worker.
namespace LiveReads {

// The account's live-data record; empty when there is no row or the database fails.
QString liveRecord(DbSession& db, const QString& login);

// Time of the unit's last report in UTC; nullopt for no row, NULL or a database error.
std::optional<QDateTime> lastReportUtc(DbSession& db, const QString& login);

struct Live
{
    bool ok = false;   // the read succeeded (a missing row is a successful read of nothing)
    QString record;    // empty when there is no row
    std::optional<QDateTime> reportUtc; // only for the row whose login matches exactly
    QString error;
    bool unreachable = false; // failed because no connection could be had (not a refused statement)
};
// Both in one statement: the live-data record and the time of the last report.
Live readLive(DbSession& db, const QString& login);

} // namespace LiveReads
