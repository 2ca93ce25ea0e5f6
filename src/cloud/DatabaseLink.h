#pragma once

#include "base/DeploymentConfig.h"
#include "base/SerialWorker.h"
#include "cloud/Statement.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <memory>
#include <unordered_map>
#include <optional>
#include <utility>
#include <vector>

// The one database connection of the program. It lives on the link's worker thread and is
// used by one exchange at a time; it stays open between exchanges and is reopened when an
// exchange finds it broken.
class DbSession
{
public:
    DbSession(DatabaseEndpoint endpoint, QString connectionName);
    ~DbSession();
    DbSession(const DbSession&) = delete;
    DbSession& operator=(const DbSession&) = delete;

    // True when the connection is open afterwards (opening it if needed).
    bool EnsureMyConnection();
    // Closes the connection and opens it again with a new endpoint; a failure to open is
    // left for the next exchange to retry.
    void reconfigure(const DatabaseEndpoint& endpoint);
    void close();

    using Binds = std::vector<std::pair<QString, QVariant>>;
    // Binds every value and executes `sql`, prepared once per connection and reused (one round
    // trip a statement). When the first attempt fails because the connection was
    // lost, reopens it once, prepares again and retries (Query_Open's rule, for every statement).
    // The query belongs to the session: read it before the same statement is executed again.
    // Null when it failed.
    Statement* exec(const QString& sql, const Binds& binds = {});
    // Statements prepared on the current connection.
    int preparedCount() const { return static_cast<int>(m_prepared.size()); }

    // Runs `work` inside a transaction; commits when it returns true, rolls back otherwise.
    // Statements inside it are not retried on a new connection (that would leave the transaction).
    template <typename Work>
    bool transaction(Work&& work)
    {
        if (!beginTransaction())
            return false;
        m_inTransaction = true;
        const bool ok = work();
        m_inTransaction = false;
        if (!ok) {
            m_db.rollback();
            return false;
        }
        if (!m_db.commit()) {
            rememberError(m_db.lastError());
            m_db.rollback();
            return false;
        }
        return true;
    }

    QString lastError() const { return m_lastError; }
    const DatabaseEndpoint& endpoint() const { return m_endpoint; }

private:
    void apply(const DatabaseEndpoint& endpoint);
    bool beginTransaction();
    void rememberError(const QSqlError& error);
    Statement* execOnce(const QString& sql, const Binds& binds, QSqlError& error);
    void closeConnection();

    DatabaseEndpoint m_endpoint;
    QString m_connectionName;
    QSqlDatabase m_db;
    QString m_lastError;
    bool m_inTransaction = false;
    std::unordered_map<QString, std::unique_ptr<Statement>> m_prepared; // by statement text, this connection's
};

// The link to the cloud database: every exchange is posted to the worker thread that owns the
// connection, runs there alone, and its result is handed back on the GUI thread. The caller never
// waits for the database.
class DatabaseLink : public QObject
{
    Q_OBJECT
public:
    explicit DatabaseLink(DatabaseEndpoint endpoint, QObject* parent = nullptr);
    ~DatabaseLink() override;

    // Runs job(DbSession&) on the worker; then done(result) here, unless `context` is gone.
    // Long jobs may check QThread::currentThread()->isInterruptionRequested(): it is set when
    // the link is being destroyed.
    template <typename Job, typename Done>
    void post(const QObject* context, Job job, Done done)
    {
        m_worker.post(context, [this, job = std::move(job)]() mutable { return job(session()); }, std::move(done));
    }

    // Number of posted jobs whose result has not come back yet.
    int pending() const { return m_worker.pending(); }

    // check_server_nr: close, configure and reopen the connection on the worker.
    void reconfigure(const DatabaseEndpoint& endpoint);

private:
    DbSession& session(); // worker thread only

    const DatabaseEndpoint m_endpoint; // for the first open; later changes go through reconfigure()
    std::unique_ptr<DbSession> m_session; // created and destroyed on the worker thread
    SerialWorker m_worker{QStringLiteral("database")};
};
