#include "cloud/DatabaseLink.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QDateTime>
#include <QThread>

// Warnings and errors are printed; trace and information only when asked (QT_LOGGING_RULES).
Q_LOGGING_CATEGORY(lcDb, "vantorel.db", QtWarningMsg)

namespace {

// Client errors that mean the connection itself is gone (server gone away, lost connection,
// lost connection while reading the initial packet, server shut down), or that its server no
// longer serves (1047: a Galera node that left the primary component).
bool isConnectionLost(const QSqlError& error)
{
    if (error.type() == QSqlError::ConnectionError)
        return true;
    static const QStringList lost = {QStringLiteral("2006"), QStringLiteral("2013"), QStringLiteral("2055"),
                                     QStringLiteral("1053"), QStringLiteral("4031"), QStringLiteral("1047")};
    return lost.contains(error.nativeErrorCode());
}

} // namespace

bool isDeadlock(const QSqlError& error)
{
    return error.nativeErrorCode() == QLatin1String("1213");
}

void AccountSlot::set(std::optional<Connection::Identity> account)
{
    const QMutexLocker lock(&m_mutex);
    m_account = std::move(account);
    ++m_changes;
}

std::pair<std::optional<Connection::Identity>, int> AccountSlot::current() const
{
    const QMutexLocker lock(&m_mutex);
    return {m_account, m_changes};
}

DbSession::DbSession(DatabaseEndpoint endpoint, std::shared_ptr<LinkFiguresStore> figures, std::shared_ptr<AccountSlot> account)
    : m_endpoint(std::move(endpoint)), m_account(std::move(account)), m_figures(std::move(figures))
{
}

DbSession::~DbSession()
{
    closeConnection();
}

bool DbSession::ensureConnected()
{
    const auto [account, changes] = m_account->current();
    if (m_connection.isOpen() && changes == m_accountChanges)
        return true;
    closeConnection(); // another identity signed in or out meanwhile, on another connection of the link
    if (m_endpoint.host.isEmpty()) {
        m_lastError = QSqlError(QStringLiteral("no database is configured"), {}, QSqlError::ConnectionError);
        return false;
    }
    m_accountChanges = changes;
    const Connection::Identity identity = account.value_or(Connection::Identity{m_endpoint.user, m_endpoint.password});
    QSqlError error;
    if (!m_connection.open(m_endpoint, identity, error)) {
        m_figures->update([](LinkFigures& f) { ++f.failedOpens; });
        rememberError(error);
        return false;
    }
    const DatabaseNode server = m_endpoint.servers().value(m_connection.currentServer());
    const bool encrypted = m_connection.isEncrypted();
    m_figures->update([&](LinkFigures& f) {
        ++f.opens;
        f.server = server.host + u':' + QString::number(server.port);
        f.encrypted = encrypted;
    });
    if (m_endpoint.socket.isEmpty())
        qCInfo(lcDb) << "connected to" << server.host << server.port << (encrypted ? "encrypted" : "in clear");
    else
        qCInfo(lcDb) << "connected through the socket" << m_endpoint.socket;
    return true;
}

void DbSession::reconfigure(const DatabaseEndpoint& endpoint)
{
    // Asked again for the server it is already on (opening the main window does so right after
    // logging in): the open connection and its prepared statements serve as they are.
    if (endpoint == m_endpoint && m_connection.isOpen())
        return;
    closeConnection();
    m_endpoint = endpoint;
    ensureConnected();
}

void DbSession::close()
{
    closeConnection();
}

void DbSession::signIn(const QString& login, const QString& password)
{
    closeConnection();
    m_account->set(Connection::Identity{login, password});
}

void DbSession::signOut()
{
    closeConnection();
    if (m_account->current().first)
        m_account->set(std::nullopt);
}

QString DbSession::table(AccountTable table) const
{
    const bool own = m_endpoint.accounts == AccountMode::Own;
    switch (table) {
    case AccountTable::Customers:
        return own ? QStringLiteral("my_customer") : QStringLiteral("re_customers");
    case AccountTable::Parameters:
        return own ? QStringLiteral("my_parameters") : QStringLiteral("re_parameters");
    case AccountTable::Data:
        return own ? QStringLiteral("my_data") : QStringLiteral("re_data");
    }
    return {};
}

bool DbSession::beginTransaction()
{
    if (!ensureConnected())
        return false;
    QSqlError error;
    countStatement();
    if (m_connection.run("START TRANSACTION", error))
        return true;
    if (isConnectionLost(error)) {
        connectionLost();
        countStatement();
        if (ensureConnected() && m_connection.run("START TRANSACTION", error))
            return true;
    }
    rememberError(error);
    return false;
}

void DbSession::countStatement()
{
    m_figures->update([](LinkFigures& f) { ++f.statements; });
}

// The connection is of no more use: the next one goes to the next server of a cluster.
void DbSession::connectionLost()
{
    m_figures->update([](LinkFigures& f) { ++f.lostConnections; });
    m_connection.avoidCurrentServer();
    closeConnection();
}

void DbSession::noteCommandWord(const QString& word)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_figures->update([&](LinkFigures& f) {
        f.commandWord = word;
        f.commandWordReadUtc = now;
    });
}

void DbSession::rememberError(const QSqlError& error)
{
    m_lastError = error;
    const QString line = QStringLiteral("%1 %2: %3")
                             .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate), error.nativeErrorCode(), error.text());
    m_figures->update([&](LinkFigures& f) {
        f.lastErrors << line;
        if (f.lastErrors.size() > LinkFigures::maxErrors)
            f.lastErrors.removeFirst();
    });
    // 30000 and up: the refusals of the cloud's own procedures (db/accounts.sql), answers rather than faults.
    if (error.nativeErrorCode().toInt() >= 30000)
        qCInfo(lcDb) << "refused:" << error.nativeErrorCode() << error.text();
    else
        qCWarning(lcDb) << "database error:" << error.nativeErrorCode() << error.text();
}

Statement* DbSession::execOnce(const QString& sql, const Binds& binds, QSqlError& error, bool& executed)
{
    executed = false;
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        if (!m_connection.isOpen()) {
            error = QSqlError(QStringLiteral("no database connection"), {}, QSqlError::ConnectionError);
            return nullptr;
        }
        // New on this connection: prepared and run in one round trip, then kept for the next time.
        countStatement();
        auto statement = Statement::prepareAndExec(m_connection.handle(), sql, binds, error, executed);
        if (!statement)
            return nullptr;
        return m_prepared.emplace(sql, std::move(statement)).first->second.get();
    }
    Statement& statement = *it->second;
    countStatement();
    executed = true;
    if (!statement.exec(binds, error))
        return nullptr;
    return &statement;
}

void DbSession::closeConnection()
{
    m_prepared.clear(); // prepared on the connection that goes
    m_connection.close();
    m_figures->update([](LinkFigures& f) {
        f.server.clear();
        f.encrypted = false;
    });
}

Statement* DbSession::exec(const QString& sql, const Binds& binds, Retry retry)
{
    m_outcomeUnknown = false;
    if (!ensureConnected())
        return nullptr;
    // Causal where asked: one statement of the server's own, no round trip of its own.
    const bool causal = m_causal > 0 && !m_causalUnknown;
    const QString text = causal ? QStringLiteral("SET STATEMENT wsrep_sync_wait = 3 FOR ") + sql : sql;
    QSqlError error;
    bool executed = false;
    if (auto* q = execOnce(text, binds, error, executed))
        return q;
    if (causal && error.nativeErrorCode() == QLatin1String("1193")) {
        // A server built without Galera has no such variable; the statement was refused as text.
        m_causalUnknown = true;
        return exec(sql, binds, retry);
    }
    if (isConnectionLost(error)) {
        // A statement that may run again runs on a new connection; one that may not, and that
        // was sent, is left for the caller to find out about. A node outside the primary
        // component answered that it ran nothing: the next server takes it in either case.
        connectionLost();
        const bool refusedUnrun = error.nativeErrorCode() == QLatin1String("1047");
        m_outcomeUnknown = executed && !refusedUnrun;
        if ((retry == Retry::OnLostConnection || refusedUnrun) && !m_inTransaction && ensureConnected()) {
            m_outcomeUnknown = false;
            if (auto* q = execOnce(text, binds, error, executed))
                return q;
            if (isConnectionLost(error))
                connectionLost();
        }
    }
    else if (isDeadlock(error) && !m_inTransaction) {
        // Chosen as a deadlock's victim, or a write that lost to another node's in a cluster:
        // nothing of it was applied (an answer, not a lost one), so it runs again, even a
        // statement that must not run twice, after the winner has had a moment to be applied
        // here (run at once, it can lose to the same write again).
        for (int attempt = 0; attempt < deadlockRetries && isDeadlock(error); ++attempt) {
            QThread::msleep(deadlockPauseMs * (attempt + 1));
            if (auto* q = execOnce(text, binds, error, executed))
                return q;
        }
    }
    rememberError(error);
    return nullptr;
}

DatabaseLink::DatabaseLink(DatabaseEndpoint endpoint, QObject* parent)
    : QObject(parent), m_endpoint(std::move(endpoint)), m_current(m_endpoint)
{
}

DatabaseLink::~DatabaseLink()
{
    m_worker.interrupt();
    m_readWorker.interrupt();
    // A session must die on the thread that opened it.
    m_worker.runAndWait([this] { m_session.reset(); });
    m_readWorker.runAndWait([this] { m_readSession.reset(); });
}

DbSession& DatabaseLink::session()
{
    Q_ASSERT(m_worker.isWorkerThread());
    if (!m_session)
        m_session = std::make_unique<DbSession>(m_endpoint, m_figures, m_account);
    return *m_session;
}

DbSession& DatabaseLink::readSession()
{
    Q_ASSERT(m_readWorker.isWorkerThread());
    if (!m_readSession)
        m_readSession = std::make_unique<DbSession>(m_endpoint, m_figures, m_account);
    return *m_readSession;
}

void DatabaseLink::reconfigure(const DatabaseEndpoint& endpoint)
{
    m_current = endpoint;
    onBoth([endpoint](DbSession& s) { s.reconfigure(endpoint); });
}

void DatabaseLink::signOut()
{
    onBoth([](DbSession& s) { s.signOut(); });
}
