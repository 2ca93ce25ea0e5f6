#pragma once

#include "history/HistorySample.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <vector>

// The local history of one account: an SQLite file. Recent samples are kept as polled; older ones
// become hourly averages, kept for two years. Blocking: used on the history worker only.
class HistoryDb
{
public:
    static constexpr qint64 fullResolutionSeconds = 7 * 24 * 3600;
    static constexpr qint64 keepSeconds = 2 * 366 * 24 * 3600;

    explicit HistoryDb(const QString& path);
    ~HistoryDb();
    HistoryDb(const HistoryDb&) = delete;
    HistoryDb& operator=(const HistoryDb&) = delete;

    bool isOpen() const { return m_db.isOpen(); }
    QString error() const { return m_error; }
    QString path() const { return m_path; }

    // Stores the samples; one already stored for the same report time is kept as it was.
    // The number of samples new to the file, -1 when it could not be written.
    int append(const std::vector<HistorySample>& samples);
    // Turns samples older than a week (whole hours) into hourly averages and forgets what is older
    // than two years.
    bool compact(const QDateTime& nowUtc);

    // The samples in [from, to], oldest first, averaged into at most about `maxPoints` buckets
    // (every sample when they are fewer). `bucketSeconds` tells the width used (0: none).
    std::vector<HistorySample> range(const QDateTime& fromUtc, const QDateTime& toUtc, int maxPoints, qint64* bucketSeconds = nullptr);
    // Every stored sample in [from, to], oldest first.
    std::vector<HistorySample> all(const QDateTime& fromUtc, const QDateTime& toUtc);
    // The same, one at a time as they are read, none kept: a year of reports every 2 s is over a
    // hundred megabytes as a list. False when the read failed (error()).
    bool forEach(const QDateTime& fromUtc, const QDateTime& toUtc, const std::function<void(const HistorySample&)>& each);
    qint64 sampleCount();
    // The oldest and the newest sample's time; invalid when there is none.
    std::pair<QDateTime, QDateTime> span();

private:
    bool run(const QString& sql);
    std::vector<HistorySample> read(const QString& sql, qint64 from, qint64 to, qint64 bucket);
    bool read(const QString& sql, qint64 from, qint64 to, qint64 bucket, const std::function<void(const HistorySample&)>& each);

    QString m_path;
    QString m_connection;
    QSqlDatabase m_db;
    QString m_error;
};
