#pragma once

#include "base/DeploymentConfig.h"
#include "base/SerialWorker.h"
#include "cloud/Connection.h"
#include "cloud/LinkFigures.h"
#include "cloud/Statement.h"

#include <QMutex>
#include <QObject>
#include <QSqlError>
#include <QThread>
#include <QVariant>

#include <memory>
#include <unordered_map>

#include <optional>
#include <utility>
#include <vector>

// The tables of an account's rows. With own accounts they are views that hold only the rows of
// the connected account (db/accounts.sql); the columns are the same.
enum class AccountTable { Customers, Parameters, Data };

// The server undid a statement or transaction as a deadlock's victim (1213); in a Galera cluster
// also a commit that lost to a conflicting write on another node. Such a statement or transaction
// runs again up to deadlockRetries times, the n-th after n x deadlockPauseMs.
bool isDeadlock(const QSqlError& error);
inline constexpr int deadlockRetries = 3;
inline constexpr int deadlockPauseMs = 10;

// Whose identity a link's connections are (own accounts: the signed-in account's; otherwise the
// deployment's). Shared by the link's connections, each on its own thread: one signing in or out
// makes every one of them reopen as the new identity at its next exchange.
class AccountSlot
{
public:
    void set(std::optional<Connection::Identity> account);
    // The account signed in, and how many changes there have been so far.
    std::pair<std::optional<Connection::Identity>, int> current() const;

private:
    mutable QMutex m_mutex;
    std::optional<Connection::Identity> m_account;
    int m_changes = 0;
};

// A database connection of the program. It lives on a worker thread of the link and is used by
// one exchange at a time; it stays open between exchanges and is reopened when an exchange finds
// it broken (on the next server of a cluster).
class DbSession
{
public:
    explicit DbSession(DatabaseEndpoint endpoint, std::shared_ptr<LinkFiguresStore> figures = std::make_shared<LinkFiguresStore>(),
                       std::shared_ptr<AccountSlot> account = std::make_shared<AccountSlot>());
    ~DbSession();
    DbSession(const DbSession&) = delete;
    DbSession& operator=(const DbSession&) = delete;

    // True when the connection is open afterwards (opening it if needed).
    bool ensureConnected();
    // Closes the connection and opens it again with a new endpoint; a failure to open is
    // left for the next exchange to retry. An account signed in stays signed in.
    void reconfigure(const DatabaseEndpoint& endpoint);
    void close();

    // Own accounts: from now on the connection is the account's own identity (closed now, opened
    // by the next exchange). signOut() returns to the deployment's account.
    void signIn(const QString& login, const QString& password);
    void signOut();
    bool isSignedIn() const { return m_account->current().first.has_value(); }

    // The name of an account table for the endpoint's account mode.
    QString table(AccountTable table) const;

    enum class Retry { OnLostConnection, Never };
    using Binds = std::vector<std::pair<QString, QVariant>>;
    // Binds every value and executes `sql`, prepared once per connection and reused (one round
    // trip a statement). When the first attempt fails because the connection was
    // lost, reopens it once, prepares again and retries (for every statement),
    // unless `retry` says never: a statement that must not run twice. A statement the server
    // answered it did not apply (a deadlock's victim, a cluster node outside the primary
    // component) runs again in either case.
    // The query belongs to the session: read it before the same statement is executed again.
    // Null when it failed.
    Statement* exec(const QString& sql, const Binds& binds = {}, Retry retry = Retry::OnLostConnection);
    // The last statement failed after it was sent, with the connection lost before its answer:
    // it may or may not have been applied. (A statement that may not run twice finds out from the
    // row before anything is sent again.)
    bool lastOutcomeUnknown() const { return m_outcomeUnknown; }

    // While one lives, statements wait until the server has applied what the cluster committed
    // before them (Galera's causal reads and writes): for reads that decide a write, and writes
    // computed from the stored row. A standard server ignores it.
    class CausalScope
    {
    public:
        explicit CausalScope(DbSession& db) : m_db(db) { ++m_db.m_causal; }
        ~CausalScope() { --m_db.m_causal; }
        CausalScope(const CausalScope&) = delete;
        CausalScope& operator=(const CausalScope&) = delete;

    private:
        DbSession& m_db;
    };

    // Runs `work` inside a transaction; commits when it returns true, rolls back otherwise.
    // Statements inside it are not retried on a new connection (that would leave the transaction).
    // A transaction chosen as a deadlock's victim, or refused at commit because another node of a
    // cluster wrote the same rows first, applied nothing: `work` runs again from its start.
    template <typename Work>
    bool transaction(Work&& work)
    {
        for (int attempt = 0;; ++attempt) {
            if (!beginTransaction())
                return false;
            m_inTransaction = true;
            const bool ok = work();
            m_inTransaction = false;
            QSqlError error;
            countStatement();
            if (ok && m_connection.run("COMMIT", error))
                return true;
            if (ok)
                rememberError(error);
            QSqlError rollbackError;
            countStatement();
            m_connection.run("ROLLBACK", rollbackError);
            if (attempt == deadlockRetries || !isDeadlock(m_lastError))
                return false;
            QThread::msleep(deadlockPauseMs * (attempt + 1));
        }
    }

    QString lastError() const { return m_lastError.text(); }
    const QSqlError& lastSqlError() const { return m_lastError; }
    // The connection is open and encrypted.
    bool isEncrypted() const { return m_connection.isEncrypted(); }
    // The server's or the client library's number of the last error ("1045"), empty when none.
    QString lastErrorCode() const { return m_lastError.nativeErrorCode(); }
    const DatabaseEndpoint& endpoint() const { return m_endpoint; }
    // The command word as just read, for the diagnostics.
    void noteCommandWord(const QString& word);

private:
    bool beginTransaction();
    void countStatement();
    void connectionLost();
    void rememberError(const QSqlError& error);
    Statement* execOnce(const QString& sql, const Binds& binds, QSqlError& error, bool& executed);
    void closeConnection();

    DatabaseEndpoint m_endpoint;
    Connection m_connection;
    std::shared_ptr<AccountSlot> m_account; // own accounts: the signed-in account
    int m_accountChanges = 0;                // the slot's changes when the connection was opened
    QSqlError m_lastError;
    bool m_inTransaction = false;
    bool m_outcomeUnknown = false;
    int m_causal = 0;              // CausalScopes alive
    bool m_causalUnknown = false;  // the server knows no wsrep_sync_wait: statements go as they are
    std::unordered_map<QString, std::unique_ptr<Statement>> m_prepared; // by statement text, this connection's
    std::shared_ptr<LinkFiguresStore> m_figures;
};

// The link to the cloud database: every exchange is posted to the worker thread that owns the
// connection, runs there alone, and its result is handed back on the GUI thread. The caller never
// waits for the database. The poll has a connection and a thread of its own: a write that a
// cluster holds back (a node that died is not yet evicted) does not hold back what is shown.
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
    // The same, with started() here when the job begins on the worker (after the jobs before it).
    template <typename Job, typename Done>
    void post(const QObject* context, Job job, Done done, std::function<void()> started)
    {
        m_worker.post(context, [this, job = std::move(job)]() mutable { return job(session()); }, std::move(done), std::move(started));
    }

    // The same on the poll's own connection, for reads that nothing else waits behind.
    template <typename Job, typename Done>
    void postRead(const QObject* context, Job job, Done done, std::function<void()> started)
    {
        m_readWorker.post(context, [this, job = std::move(job)]() mutable { return job(readSession()); }, std::move(done),
                          std::move(started));
    }

    // Number of posted jobs whose result has not come back yet (the poll's reads aside).
    int pending() const { return m_worker.pending(); }

    // Closes, configures and reopens the connection on the worker.
    void reconfigure(const DatabaseEndpoint& endpoint);
    // The endpoint the link uses (as last configured from here).
    const DatabaseEndpoint& endpoint() const { return m_current; }
    // Own accounts: after logging out, the connection is no longer the account's.
    void signOut();
    // What the link has done so far; any thread, also while an exchange hangs.
    LinkFigures figures() const { return m_figures->snapshot(); }
    // A session ended: its errors and command word are no longer what the link reports.
    void forgetSessionFigures()
    {
        m_figures->update([](LinkFigures& f) {
            f.lastErrors.clear();
            f.commandWord.clear();
            f.commandWordReadUtc = {};
        });
    }

private:
    DbSession& session();     // worker thread only
    DbSession& readSession(); // read worker thread only
    // Runs step(session) on both connections' threads, in order with what was posted before.
    template <typename Step>
    void onBoth(Step step)
    {
        post(this, [step](DbSession& s) { step(s); return true; }, [](bool) {});
        postRead(this, [step](DbSession& s) { step(s); return true; }, [](bool) {}, {});
    }

    const DatabaseEndpoint m_endpoint; // for the first open; later changes go through reconfigure()
    DatabaseEndpoint m_current;        // the GUI thread's copy of what the sessions use
    std::shared_ptr<LinkFiguresStore> m_figures = std::make_shared<LinkFiguresStore>();
    std::shared_ptr<AccountSlot> m_account = std::make_shared<AccountSlot>();
    std::unique_ptr<DbSession> m_session;     // created and destroyed on the worker thread
    std::unique_ptr<DbSession> m_readSession; // created and destroyed on the read worker thread
    SerialWorker m_worker{QStringLiteral("database")};
    SerialWorker m_readWorker{QStringLiteral("database-poll")};
};
