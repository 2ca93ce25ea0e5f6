#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class DbSession;

// The two reads of every poll. They run on the database worker.
namespace LiveReads {

// The account's live-data record; empty when there is no row or the database fails.
QString liveRecord(DbSession& db, const QString& login);

// Time of the unit's last report in UTC; nullopt for no row, NULL or a database error.
std::optional<QDateTime> lastReportUtc(DbSession& db, const QString& login);

} // namespace LiveReads
