#include "cloud/Connection.h"

#include <mysql.h>

namespace {

// Client errors (2000-2999) are about the connection itself; the rest are the server's answers.
QSqlError makeError(const QString& what, unsigned code, const char* text)
{
    const auto type = code >= 2000 && code < 3000 ? QSqlError::ConnectionError : QSqlError::StatementError;
    return QSqlError(what, QString::fromUtf8(text), type, QString::number(code));
}

} // namespace

namespace {

MYSQL* connectOnce(const DatabaseEndpoint& endpoint, const Connection::Identity& identity, QSqlError& error)
{
    MYSQL* mysql = mysql_init(nullptr);
    if (!mysql) {
        error = QSqlError(QStringLiteral("Unable to connect"), QStringLiteral("out of memory"), QSqlError::ConnectionError);
        return nullptr;
    }
    const auto connectTimeout = static_cast<unsigned>(endpoint.connectTimeoutSeconds);
    const auto ioTimeout = static_cast<unsigned>(endpoint.readTimeoutSeconds);
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &ioTimeout);
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &ioTimeout);
    // Named in the handshake, so no statement is needed afterwards to set it.
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // The password is proven, never sent: by the native scramble or an ed25519 signature, both
    // inside TLS. A server, or something in between, that asks for it in clear (the clear-text or
    // dialog plugins) is refused before anything of it leaves.
    mysql_optionsv(mysql, MARIADB_OPT_RESTRICTED_AUTH, "mysql_native_password,client_ed25519");
    // "localhost" is a host like any other: TCP to the configured port. Only a socket named in
    // the configuration is used.
    const bool local = !endpoint.socket.isEmpty();
    const unsigned protocol = local ? MYSQL_PROTOCOL_SOCKET : MYSQL_PROTOCOL_TCP;
    mysql_options(mysql, MYSQL_OPT_PROTOCOL, &protocol);

    const QByteArray ca = endpoint.ca.toLocal8Bit();
    // Over a socket nothing crosses a network; elsewhere TLS 1.2 or later with the chain and the
    // host name verified, and a server that offers no TLS refused before the login.
    if (endpoint.tls == TlsMode::Required && !local) {
        const my_bool on = 1;
        mysql_options(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
        mysql_options(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        mysql_optionsv(mysql, MARIADB_OPT_TLS_VERSION, "TLSv1.2,TLSv1.3");
        if (!ca.isEmpty())
            mysql_options(mysql, MYSQL_OPT_SSL_CA, ca.constData());
    }
    const QByteArray host = endpoint.host.toUtf8();
    const QByteArray socket = endpoint.socket.toLocal8Bit();
    const QByteArray user = identity.user.toUtf8();
    const QByteArray password = identity.password.toUtf8();
    const QByteArray database = endpoint.name.toUtf8();
    if (!mysql_real_connect(mysql, local ? nullptr : host.constData(), user.constData(), password.constData(),
                            database.isEmpty() ? nullptr : database.constData(), static_cast<unsigned>(endpoint.port),
                            local ? socket.constData() : nullptr, 0)) {
        error = makeError(QStringLiteral("Unable to connect"), mysql_errno(mysql), mysql_error(mysql));
        mysql_close(mysql);
        return nullptr;
    }
    return mysql;
}

} // namespace

bool Connection::open(const DatabaseEndpoint& endpoint, const Identity& identity, QSqlError& error)
{
    close();
    const QList<DatabaseNode> servers = endpoint.servers();
    if (servers.size() != m_serverCount) {
        m_serverCount = servers.size();
        m_firstToTry = 0;
    }
    for (qsizetype i = 0; i < servers.size(); ++i) {
        const qsizetype at = (m_firstToTry + i) % servers.size();
        DatabaseEndpoint one = endpoint;
        one.host = servers.at(at).host;
        one.port = servers.at(at).port;
        if (!openServer(one, identity, error)) {
            // Every server of the cluster gives the same answer to a wrong login, and a blocked
            // login is not offered more guesses elsewhere.
            if (isAccessDenied(error) || isLoginBlocked(error) || isUnsafeLoginAsked(error))
                return false;
            continue;
        }
        // A Galera node outside the primary component takes the connection but refuses the first
        // statement (1047), which then moves on to the next server: no round trip is spent here
        // asking every new connection, nor on a server that is not a cluster's node at all.
        m_server = at;
        m_firstToTry = at;
        return true;
    }
    return false;
}

void Connection::avoidCurrentServer()
{
    m_firstToTry = (m_server + 1) % m_serverCount;
}

bool Connection::openServer(const DatabaseEndpoint& endpoint, const Identity& identity, QSqlError& error)
{
    m_mysql = connectOnce(endpoint, identity, error);
    return m_mysql != nullptr;
}

bool Connection::isEncrypted() const
{
    return m_mysql && mysql_get_ssl_cipher(m_mysql) != nullptr;
}

void Connection::close()
{
    if (m_mysql) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }
}

bool Connection::run(const char* sql, QSqlError& error)
{
    if (!m_mysql) {
        error = QSqlError(QStringLiteral("Unable to execute statement"), QStringLiteral("no database connection"),
                          QSqlError::ConnectionError);
        return false;
    }
    if (mysql_query(m_mysql, sql) != 0) {
        error = lastError(QStringLiteral("Unable to execute statement"));
        return false;
    }
    return true;
}

QSqlError Connection::lastError(const QString& what) const
{
    if (!m_mysql)
        return QSqlError(what, QStringLiteral("no database connection"), QSqlError::ConnectionError);
    return makeError(what, mysql_errno(m_mysql), mysql_error(m_mysql));
}

TlsProblem tlsProblem(const QSqlError& error)
{
    // 2026: the client library's TLS error; its text says which.
    if (error.nativeErrorCode() != QLatin1String("2026"))
        return TlsProblem::None;
    const QString text = error.databaseText();
    if (text.contains(QLatin1String("does not support"), Qt::CaseInsensitive) || text.contains(QLatin1String("not support SSL"), Qt::CaseInsensitive))
        return TlsProblem::NotOffered;
    return TlsProblem::NotTrusted;
}

bool isAccessDenied(const QSqlError& error)
{
    // 1045: wrong user name or password; 1698: no password login for this user.
    return error.nativeErrorCode() == QLatin1String("1045") || error.nativeErrorCode() == QLatin1String("1698");
}

bool isLoginBlocked(const QSqlError& error)
{
    return error.nativeErrorCode() == QLatin1String("4150");
}

bool isUnsafeLoginAsked(const QSqlError& error)
{
    // 5010: a plugin this connection does not allow; 2059: one the client does not load.
    return error.nativeErrorCode() == QLatin1String("5010") || error.nativeErrorCode() == QLatin1String("2059");
}
