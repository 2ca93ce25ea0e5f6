#include "cloud/DatabaseLink.h"

#include <QAtomicInt>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>

#include <mysql.h>

Q_LOGGING_CATEGORY(lcDb, "vantorel.db")

namespace {

// Client errors that mean the connection itself is gone (server gone away, lost connection,
// lost connection while reading the initial packet, server shut down).
bool isConnectionLost(const QSqlError& error)
{
    if (error.type() == QSqlError::ConnectionError)
        return true;
    static const QStringList lost = {QStringLiteral("2006"), QStringLiteral("2013"), QStringLiteral("2055"),
                                     QStringLiteral("1053"), QStringLiteral("4031")};
    return lost.contains(error.nativeErrorCode());
}

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("vantorel-db-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

DbSession::DbSession(DatabaseEndpoint endpoint, QString connectionName)
    : m_endpoint(std::move(endpoint)), m_connectionName(std::move(connectionName))
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_connectionName);
    apply(m_endpoint);
}

DbSession::~DbSession()
{
    closeConnection();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void DbSession::apply(const DatabaseEndpoint& endpoint)
{
    m_endpoint = endpoint;
    m_db.setHostName(endpoint.host);
    m_db.setPort(endpoint.port);
    m_db.setDatabaseName(endpoint.name);
    m_db.setUserName(endpoint.user);
    m_db.setPassword(endpoint.password);
    // Bounded waits: a dead or stalled server gives an error instead of a worker stuck forever.
    m_db.setConnectOptions(QStringLiteral(
        "MYSQL_OPT_CONNECT_TIMEOUT=5;MYSQL_OPT_READ_TIMEOUT=10;MYSQL_OPT_WRITE_TIMEOUT=10"));
}

bool DbSession::EnsureMyConnection()
{
    if (m_db.isOpen())
        return true;
    if (m_endpoint.host.isEmpty()) {
        m_lastError = QStringLiteral("no database is configured");
        return false;
    }
    if (!m_db.open()) {
        rememberError(m_db.lastError());
        return false;
    }
    return true;
}

void DbSession::reconfigure(const DatabaseEndpoint& endpoint)
{
    closeConnection();
    apply(endpoint);
    EnsureMyConnection();
}

void DbSession::close()
{
    closeConnection();
}

bool DbSession::beginTransaction()
{
    if (!EnsureMyConnection())
        return false;
    if (m_db.transaction())
        return true;
    if (isConnectionLost(m_db.lastError())) {
        closeConnection();
        if (EnsureMyConnection() && m_db.transaction())
            return true;
    }
    rememberError(m_db.lastError());
    return false;
}

void DbSession::rememberError(const QSqlError& error)
{
    m_lastError = error.text();
    qCWarning(lcDb) << "database error:" << error.nativeErrorCode() << m_lastError;
}

Statement* DbSession::execOnce(const QString& sql, const Binds& binds, QSqlError& error)
{
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        // The driver's own connection: statements share its session (time zone, transaction).
        const QVariant handle = m_db.driver()->handle();
        const char* type = handle.typeName();
        if (!type || (qstrcmp(type, "MYSQL*") != 0 && qstrcmp(type, "st_mysql*") != 0)
            || !*static_cast<MYSQL* const*>(handle.constData())) {
            error = QSqlError(QStringLiteral("no database connection"), {}, QSqlError::ConnectionError);
            return nullptr;
        }
        auto statement = Statement::prepare(*static_cast<MYSQL* const*>(handle.constData()), sql, error);
        if (!statement)
            return nullptr;
        it = m_prepared.emplace(sql, std::move(statement)).first;
    }
    Statement& statement = *it->second;
    if (!statement.exec(binds, error))
        return nullptr;
    return &statement;
}

void DbSession::closeConnection()
{
    m_prepared.clear(); // prepared on the connection that goes
    m_db.close();
}

Statement* DbSession::exec(const QString& sql, const Binds& binds)
{
    if (!EnsureMyConnection())
        return nullptr;
    QSqlError error;
    if (auto* q = execOnce(sql, binds, error))
        return q;
    if (isConnectionLost(error) && !m_inTransaction) {
        // The server dropped us since the last exchange: reopen, prepare again and try once more.
        closeConnection();
        if (EnsureMyConnection()) {
            if (auto* q = execOnce(sql, binds, error))
                return q;
        }
    }
    rememberError(error);
    return nullptr;
}

DatabaseLink::DatabaseLink(DatabaseEndpoint endpoint, QObject* parent)
    : QObject(parent), m_endpoint(std::move(endpoint))
{
}

DatabaseLink::~DatabaseLink()
{
    m_worker.interrupt();
    // The session must die on the thread that opened it.
    m_worker.runAndWait([this] { m_session.reset(); });
}

DbSession& DatabaseLink::session()
{
    Q_ASSERT(m_worker.isWorkerThread());
    if (!m_session)
        m_session = std::make_unique<DbSession>(m_endpoint, nextConnectionName());
    return *m_session;
}

void DatabaseLink::reconfigure(const DatabaseEndpoint& endpoint)
{
    post(this, [endpoint](DbSession& s) { s.reconfigure(endpoint); return true; }, [](bool) {});
}
