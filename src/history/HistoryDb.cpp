/*
 * Keeps history in two SQLite tables of the same layout: append() fills samples, compact() folds
 * old rows into hourly, and the reading methods join both and mark which table a row came from.
 * The column order is shared by the columns string, valueField() and the fixed indexes in read(),
 * so a new column has to be added to each of them and to the table definitions. The constructor
 * opens the file and creates the tables; if that fails, isOpen() stays false and append(),
 * compact() and the methods that return samples give up early.
 */
#include "history/HistoryDb.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString columns = QStringLiteral("intake, exhaust, supply, extract, recovery, fan_in, fan_out, room, humidity, pressure, filter, mode, signal");
constexpr int valueColumns = 11; // the doubles; then mode and signal

// An empty value becomes an invalid QVariant, which is stored as NULL. AVG skips NULL, so an
// unknown reading does not pull an average towards 0.
QVariant bindable(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}
QVariant bindable(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// Maps an index to a field in the order of the columns string: 0 is intake, 10 is filter. The
// index must stay below valueColumns, and the pointer is good only as long as the sample lives.
std::optional<double>* valueField(HistorySample& s, int i)
{
    std::optional<double>* fields[valueColumns] = {&s.intake, &s.exhaust, &s.supply,   &s.extract,  &s.recovery, &s.fanIn,
                                                   &s.fanOut, &s.room,    &s.humidity, &s.pressure, &s.filter};
    return fields[i];
}

} // namespace

HistoryDb::HistoryDb(const QString& path) : m_path(path)
{
    static QAtomicInt counter;
    // Each object needs a connection name of its own, because addDatabase() replaces a connection
    // whose name is already in use.
    m_connection = QStringLiteral("vantorel-history-%1").arg(counter.fetchAndAddRelaxed(1));
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    if (!m_db.open()) {
        m_error = m_db.lastError().text();
        return;
    }
    // WAL: a write never waits for a reader; NORMAL: a power cut may lose the last samples, never
    // the file.
    const bool ready = run(QStringLiteral("PRAGMA journal_mode=WAL")) && run(QStringLiteral("PRAGMA synchronous=NORMAL"))
                    && run(QStringLiteral("CREATE TABLE IF NOT EXISTS samples (t INTEGER PRIMARY KEY, intake REAL, exhaust REAL, "
                                          "supply REAL, extract REAL, recovery REAL, fan_in REAL, fan_out REAL, room REAL, "
                                          "humidity REAL, pressure REAL, filter REAL, mode INTEGER, signal INTEGER) WITHOUT ROWID"))
                    && run(QStringLiteral("CREATE TABLE IF NOT EXISTS hourly (t INTEGER PRIMARY KEY, intake REAL, exhaust REAL, "
                                          "supply REAL, extract REAL, recovery REAL, fan_in REAL, fan_out REAL, room REAL, "
                                          "humidity REAL, pressure REAL, filter REAL, mode INTEGER, signal INTEGER) WITHOUT ROWID"));
    // A file without its tables counts as not open; m_error keeps the message of the statement
    // that failed.
    if (!ready)
        m_db.close();
}

HistoryDb::~HistoryDb()
{
    m_db.close();
    // The member has to let go of the connection before removeDatabase(), which expects that
    // nothing uses it any more.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

bool HistoryDb::run(const QString& sql)
{
    QSqlQuery q(m_db);
    if (q.exec(sql))
        return true;
    m_error = q.lastError().text();
    return false;
}

int HistoryDb::append(const std::vector<HistorySample>& samples)
{
    if (!isOpen())
        return -1;
    // One transaction for the whole batch: if one sample fails, those before it are rolled back
    // too.
    if (!m_db.transaction()) {
        m_error = m_db.lastError().text();
        return -1;
    }
    int added = 0;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO samples (t, ") + columns
              + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const HistorySample& s : samples) {
        // valueField() needs a sample it may change, hence the copy.
        HistorySample copy = s;
        q.addBindValue(s.timeUtc.toSecsSinceEpoch());
        for (int i = 0; i < valueColumns; ++i)
            q.addBindValue(bindable(*valueField(copy, i)));
        q.addBindValue(bindable(s.mode));
        q.addBindValue(bindable(s.signalDbm));
        if (!q.exec()) {
            m_error = q.lastError().text();
            m_db.rollback();
            return -1;
        }
        // An insert ignored because its time is already stored affects 0 rows and is not counted.
        added += q.numRowsAffected() > 0 ? 1 : 0;
    }
    return m_db.commit() ? added : -1;
}

bool HistoryDb::compact(const QDateTime& nowUtc)
{
    if (!isOpen())
        return false;
    const qint64 now = nowUtc.toSecsSinceEpoch();
    // Rounding down keeps an hour from being averaged while part of it is still within the week.
    // With now at 1000000000, a week earlier is 999395200 and the cutoff becomes 999392400, the
    // start of that hour.
    const qint64 cutoff = (now - fullResolutionSeconds) / 3600 * 3600; // whole hours only
    const qint64 forget = now - keepSeconds;
    // The averages and both deletions stand or fall together, so samples are not removed unless
    // the insert succeeded.
    if (!m_db.transaction())
        return false;
    QSqlQuery q(m_db);
    // An hour's averages; its mode and signal are those of its last report.
    q.prepare(QStringLiteral(
        "INSERT OR IGNORE INTO hourly (t, intake, exhaust, supply, extract, recovery, fan_in, fan_out, room, humidity, "
        "pressure, filter, mode, signal) "
        "SELECT h, AVG(intake), AVG(exhaust), AVG(supply), AVG(extract), AVG(recovery), AVG(fan_in), AVG(fan_out), "
        "AVG(room), AVG(humidity), AVG(pressure), AVG(filter), "
        "(SELECT mode FROM samples l WHERE l.t >= h AND l.t < h + 3600 AND l.mode IS NOT NULL ORDER BY l.t DESC LIMIT 1), "
        "(SELECT signal FROM samples l WHERE l.t >= h AND l.t < h + 3600 AND l.signal IS NOT NULL ORDER BY l.t DESC LIMIT 1) "
        "FROM (SELECT t / 3600 * 3600 AS h, * FROM samples WHERE t < ?) GROUP BY h"));
    q.addBindValue(cutoff);
    bool ok = q.exec();
    QSqlQuery del(m_db);
    ok = ok && del.prepare(QStringLiteral("DELETE FROM samples WHERE t < ?"));
    del.addBindValue(cutoff);
    ok = ok && del.exec();
    QSqlQuery old(m_db);
    ok = ok && old.prepare(QStringLiteral("DELETE FROM hourly WHERE t < ?"));
    old.addBindValue(forget);
    ok = ok && old.exec();
    if (!ok) {
        m_error = (q.lastError().isValid() ? q.lastError() : del.lastError()).text();
        m_db.rollback();
        return false;
    }
    return m_db.commit();
}

std::vector<HistorySample> HistoryDb::read(const QString& sql, qint64 from, qint64 to, qint64 bucket)
{
    std::vector<HistorySample> out;
    read(sql, from, to, bucket, [&out](const HistorySample& s) { out.push_back(s); });
    return out;
}

// The statement must take from and to twice, first for samples and then for hourly, and a fifth
// placeholder for the width exactly when bucket is above 0. Rows go to the callback as they are
// fetched.
bool HistoryDb::read(const QString& sql, qint64 from, qint64 to, qint64 bucket, const std::function<void(const HistorySample&)>& each)
{
    QSqlQuery q(m_db);
    // Lets Qt drop rows already passed instead of caching them, which keeps memory flat in
    // forEach().
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        m_error = q.lastError().text();
        return false;
    }
    q.addBindValue(from);
    q.addBindValue(to);
    q.addBindValue(from);
    q.addBindValue(to);
    if (bucket > 0)
        q.addBindValue(bucket);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        HistorySample s;
        s.timeUtc = QDateTime::fromSecsSinceEpoch(q.value(0).toLongLong(), Qt::UTC);
        for (int i = 0; i < valueColumns; ++i) {
            // Column 0 is the time, 1 to 11 the values, 12 the mode, 13 the signal and 14 the
            // hourly mark. NULL leaves the field empty.
            const QVariant v = q.value(1 + i);
            if (!v.isNull())
                *valueField(s, i) = v.toDouble();
        }
        if (!q.value(12).isNull())
            s.mode = q.value(12).toInt();
        if (!q.value(13).isNull())
            s.signalDbm = q.value(13).toInt();
        s.hourly = q.value(14).toInt() != 0;
        each(s);
    }
    return true;
}

namespace {
// The constant 0 or 1 after the columns becomes the hourly mark. ORDER BY 1 sorts the joined rows
// of both tables by time.
QString everySample(const QString& columns)
{
    return QStringLiteral("SELECT t, ") + columns + QStringLiteral(", 0 FROM samples WHERE t BETWEEN ? AND ? UNION ALL SELECT t, ")
           + columns + QStringLiteral(", 1 FROM hourly WHERE t BETWEEN ? AND ? ORDER BY 1");
}
} // namespace

std::vector<HistorySample> HistoryDb::all(const QDateTime& fromUtc, const QDateTime& toUtc)
{
    if (!isOpen())
        return {};
    return read(everySample(columns), fromUtc.toSecsSinceEpoch(), toUtc.toSecsSinceEpoch(), 0);
}

bool HistoryDb::forEach(const QDateTime& fromUtc, const QDateTime& toUtc, const std::function<void(const HistorySample&)>& each)
{
    return isOpen() && read(everySample(columns), fromUtc.toSecsSinceEpoch(), toUtc.toSecsSinceEpoch(), 0, each);
}

std::vector<HistorySample> HistoryDb::range(const QDateTime& fromUtc, const QDateTime& toUtc, int maxPoints, qint64* bucketSeconds)
{
    if (!isOpen())
        return {};
    const qint64 from = fromUtc.toSecsSinceEpoch();
    const qint64 to = toUtc.toSecsSinceEpoch();
    // A day in 1000 points gives 86400 / 1000 = 86 s a bucket. Rounding down makes slightly more
    // buckets than asked for, here about 1005. A width of 2 s or less, or maxPoints of 0, returns
    // the stored rows unaveraged.
    const qint64 bucket = maxPoints > 0 ? (to - from) / maxPoints : 0;
    if (bucketSeconds)
        *bucketSeconds = bucket > 2 ? bucket : 0;
    if (bucket <= 2)
        return all(fromUtc, toUtc);
    // Buckets are counted from the epoch, not from the start of the range, so the first and last
    // may be partly filled. Each takes the time of its first row and the largest mode and signal
    // in it, and a single hourly row marks the whole bucket as hourly.
    return read(QStringLiteral("SELECT MIN(t), AVG(intake), AVG(exhaust), AVG(supply), AVG(extract), AVG(recovery), "
                               "AVG(fan_in), AVG(fan_out), AVG(room), AVG(humidity), AVG(pressure), AVG(filter), "
                               "MAX(mode), MAX(signal), MAX(hourly) FROM ("
                               "SELECT t, ") + columns + QStringLiteral(", 0 AS hourly FROM samples WHERE t BETWEEN ? AND ? "
                               "UNION ALL SELECT t, ") + columns + QStringLiteral(", 1 FROM hourly WHERE t BETWEEN ? AND ?) "
                               "GROUP BY t / ? ORDER BY 1"),
                from, to, bucket);
}

std::pair<QDateTime, QDateTime> HistoryDb::span()
{
    QSqlQuery q(m_db);
    // MIN over empty tables still returns one row, holding NULL, so the row alone does not prove
    // there is data.
    if (!q.exec(QStringLiteral("SELECT MIN(t), MAX(t) FROM (SELECT t FROM samples UNION ALL SELECT t FROM hourly)")) || !q.next()
        || q.value(0).isNull())
        return {};
    return {QDateTime::fromSecsSinceEpoch(q.value(0).toLongLong(), Qt::UTC),
            QDateTime::fromSecsSinceEpoch(q.value(1).toLongLong(), Qt::UTC)};
}

// An hourly row counts as one, so the number drops after compact(). A failed query gives 0.
qint64 HistoryDb::sampleCount()
{
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM samples) + (SELECT COUNT(*) FROM hourly)")) && q.next())
        return q.value(0).toLongLong();
    return 0;
}
