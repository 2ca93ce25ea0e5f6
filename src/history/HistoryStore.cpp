/*
 * Gives the application access to one account's HistoryDb without blocking on it: each request is
 * posted to m_worker and its result handed to a callback. The jobs share m_db, a holder whose
 * content openAccount() swaps on the worker, so a job uses the database that is open when it runs,
 * and has to cope with none. openAccount() comes first; before it, samples are dropped and queries
 * give empty results. Jobs capture copies of their arguments and the shared holder, not the
 * members of this object.
 */
#include "history/HistoryStore.h"

#include "base/FileNames.h"
#include "history/HistoryDb.h"
#include "history/HistoryExport.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

HistoryStore::HistoryStore(const QString& folder, QObject* parent)
    : QObject(parent),
      m_folder(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/history") : folder),
      m_db(std::make_shared<std::unique_ptr<HistoryDb>>())
{
    m_daily.setInterval(24 * 3600 * 1000);
    connect(&m_daily, &QTimer::timeout, this, [this] { compact(QDateTime::currentDateTimeUtc()); });
}

HistoryStore::~HistoryStore()
{
    // A Qt database connection belongs to the thread that opened it, so the HistoryDb is destroyed
    // on the worker. Waiting makes sure the file is closed before this object goes.
    m_worker.runAndWait([db = m_db] { db->reset(); });
}

QString HistoryStore::fileFor(const QString& folder, const QString& login)
{
    return QDir(folder).filePath(FileNames::accountFileName(login) + QStringLiteral(".sqlite"));
}

// Switches to another account's file; an empty login closes the current one and stops the daily
// run. The same login again changes nothing.
void HistoryStore::openAccount(const QString& login)
{
    if (login == m_login)
        return;
    m_login = login;
    const QString path = login.isEmpty() ? QString() : fileFor(m_folder, login);
    // A short login named like a Windows device had its file under the plain name before.
    const QString earlier =
        login.isEmpty() ? QString() : QDir(m_folder).filePath(FileNames::accountFileNameBefore(login) + QStringLiteral(".sqlite"));
    m_worker.post(this, [db = m_db, path, earlier] {
        // Closes the former account's file before another is opened.
        db->reset();
        // The old file is moved only when nothing exists under the new name, so existing history
        // is not replaced.
        if (!earlier.isEmpty() && earlier != path && QFile::exists(earlier) && !QFile::exists(path))
            QFile::rename(earlier, path);
        if (!path.isEmpty())
            *db = std::make_unique<HistoryDb>(path);
        return true;
    }, [](bool) {});
    if (login.isEmpty()) {
        m_daily.stop();
        return;
    }
    // Compacts at once as well, since the timer first fires after 24 hours and a shorter session
    // would not reach it.
    compact(QDateTime::currentDateTimeUtc());
    m_daily.start();
}

void HistoryStore::append(const HistorySample& sample)
{
    if (m_login.isEmpty())
        return;
    m_worker.post(this, [db = m_db, sample] { return *db ? (*db)->append({sample}) : -1; },
                  [this, sample](int added) {
                      // A repeated report time adds 0 rows and a failure gives -1; neither is
                      // announced.
                      if (added > 0)
                          emit appended(sample);
                  });
}

void HistoryStore::range(const QDateTime& fromUtc, const QDateTime& toUtc, int maxPoints, const QObject* context,
                         std::function<void(const Samples&, qint64)> done)
{
    m_worker.post(context, [db = m_db, fromUtc, toUtc, maxPoints] {
        qint64 bucket = 0;
        // With no database open, the callback gets an empty list and a width of 0.
        Samples samples = *db ? (*db)->range(fromUtc, toUtc, maxPoints, &bucket) : Samples{};
        return std::pair{samples, bucket};
    }, [done = std::move(done)](const std::pair<Samples, qint64>& r) { done(r.first, r.second); });
}

void HistoryStore::exportCsv(const QDateTime& fromUtc, const QDateTime& toUtc, const QString& path, const QObject* context,
                             std::function<void(qint64, const QString&)> done)
{
    m_worker.post(context, [db = m_db, fromUtc, toUtc, path] {
        if (!*db || !(*db)->isOpen())
            return std::pair<qint64, QString>{-1, QStringLiteral("no history is open")};
        const Samples samples = (*db)->all(fromUtc, toUtc);
        // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed
        // export leaves an earlier file at that path as it was. The callback gets the number of
        // samples, or -1 and the error text.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return std::pair<qint64, QString>{-1, file.errorString()};
        file.write(HistoryExport::csv(samples));
        if (!file.commit())
            return std::pair<qint64, QString>{-1, file.errorString()};
        return std::pair<qint64, QString>{static_cast<qint64>(samples.size()), QString()};
    }, [done = std::move(done)](const std::pair<qint64, QString>& r) { done(r.first, r.second); });
}

void HistoryStore::forecastFilter(const QDateTime& nowUtc, const QDateTime& sinceUtc, const QObject* context,
                                  std::function<void(const FilterForecast::Estimate&)> done)
{
    m_worker.post(context, [db = m_db, nowUtc, sinceUtc] {
        if (!*db)
            return FilterForecast::Estimate{};
        // Hourly points of the last 60 days are plenty for a straight line.
        const QDateTime from = sinceUtc.isValid() && sinceUtc > nowUtc.addDays(-60) ? sinceUtc : nowUtc.addDays(-60);
        // 1440 points over 60 days make buckets of 3600 s. A later sinceUtc narrows them: 10 days
        // give 600 s.
        const Samples samples = (*db)->range(from, nowUtc, 60 * 24);
        return FilterForecast::estimate(samples, nowUtc);
    }, std::move(done));
}

void HistoryStore::compact(const QDateTime& nowUtc)
{
    m_worker.post(this, [db = m_db, nowUtc] { return *db && (*db)->compact(nowUtc); }, [](bool) {});
}

void HistoryStore::flush()
{
    // An empty job that is waited for: jobs posted earlier are done on return, as long as the
    // worker runs them in order.
    m_worker.runAndWait([] {});
}
