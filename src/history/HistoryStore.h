#pragma once

#include "base/SerialWorker.h"
#include "history/FilterForecast.h"
#include "history/HistorySample.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class HistoryDb;

// The logged-in account's history, one SQLite file per account in the per-user data folder. All
// file work runs on a worker of its own; results come back on the GUI thread. It compacts when an
// account is opened and once a day.
class HistoryStore : public QObject
{
    Q_OBJECT
public:
    // `folder`: where the files go (the per-user data folder's "history" when empty).
    explicit HistoryStore(const QString& folder = {}, QObject* parent = nullptr);
    ~HistoryStore() override;

    // The file of an account: its login, lower case (logins compare without case), made safe for
    // a file name.
    static QString fileFor(const QString& folder, const QString& login);
    QString folder() const { return m_folder; }

    // Opens the account's file (closing the one before); an empty login closes it.
    void openAccount(const QString& login);
    QString account() const { return m_login; }
    void append(const HistorySample& sample);

    using Samples = std::vector<HistorySample>;
    void range(const QDateTime& fromUtc, const QDateTime& toUtc, int maxPoints, const QObject* context,
               std::function<void(const Samples&, qint64 bucketSeconds)> done);
    // Writes every stored sample in [from, to] to `path` as CSV; done(rows, error).
    void exportCsv(const QDateTime& fromUtc, const QDateTime& toUtc, const QString& path, const QObject* context,
                   std::function<void(qint64 rows, const QString& error)> done);
    // The filter's estimate from the readings since `sinceUtc` (invalid: all there are; after a
    // filter reset, the readings before it say nothing of the new filters).
    void forecastFilter(const QDateTime& nowUtc, const QDateTime& sinceUtc, const QObject* context,
                        std::function<void(const FilterForecast::Estimate&)> done);
    void compact(const QDateTime& nowUtc);

    // Waits until everything posted so far is on disk (tests, shutdown).
    void flush();

signals:
    // A sample new to the file (a report time polled again is not).
    void appended(const HistorySample& sample);

private:
    QString m_folder;
    QString m_login;
    std::shared_ptr<std::unique_ptr<HistoryDb>> m_db; // lives on the worker
    SerialWorker m_worker{QStringLiteral("history")};
    QTimer m_daily;
};
