#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class DbSession;
class Statement;

// The reads of every poll. They run on the database worker.
namespace LiveReads {

struct Live
{
    bool ok = false;   // the read succeeded (a missing row is a successful read of nothing)
    QString record;    // empty when there is no row
    std::optional<QDateTime> reportUtc; // only for the row whose login matches exactly
    std::optional<QDateTime> serverNowUtc; // the server's clock at the read: the one report times are of
    QString error;
    bool unreachable = false; // failed because no connection could be had (not a refused statement)
};

// The columns of a live read of the live-data table (or view) as `alias` ("d." or empty): the
// record, the report time when the row's login is exactly `:exactLive`, and the server's clock;
// three columns, read by readColumns() from `first` on.
QString columns(const QString& alias);
void readColumns(const Statement& row, int first, Live& out);

// The live-data record, the time of the last report and the server's clock, in one statement.
Live readLive(DbSession& db, const QString& login);

// The two trace lines of a report-time check, around whatever statement reads it (the poll's, or
// the login's that is also the first poll).
class CheckTrace
{
public:
    CheckTrace();
    ~CheckTrace();
    CheckTrace(const CheckTrace&) = delete;
    CheckTrace& operator=(const CheckTrace&) = delete;
};

} // namespace LiveReads
