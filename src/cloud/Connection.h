#pragma once

#include "base/DeploymentConfig.h"

#include <QSqlError>
#include <QString>

struct st_mysql;

// One connection to the cloud database through MariaDB's client library: opened with bounded
// waits and the character set fixed in the handshake, closed with the object.
class Connection
{
public:
    // Who the connection logs in as: the deployment's account, or an account's own identity.
    struct Identity
    {
        QString user;
        QString password;
    };

    Connection() = default;
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // False with `error` set when no server can be reached or the login is refused. A cluster's
    // servers are tried in their order, from the one last used.
    bool open(const DatabaseEndpoint& endpoint, const Identity& identity, QSqlError& error);
    // The server of this connection was lost: the next open starts with the one after it.
    void avoidCurrentServer();
    void close();
    bool isOpen() const { return m_mysql != nullptr; }
    // Which of the endpoint's servers the open (or last) connection went to.
    qsizetype currentServer() const { return m_server; }
    // The connection is encrypted (TLS).
    bool isEncrypted() const;
    st_mysql* handle() const { return m_mysql; }

    // A statement without values or results (transaction control); false with `error` set.
    bool run(const char* sql, QSqlError& error);

    // The client library's last error on this connection, as the rest of the link reports errors.
    QSqlError lastError(const QString& what) const;

private:
    bool openServer(const DatabaseEndpoint& endpoint, const Identity& identity, QSqlError& error);

    st_mysql* m_mysql = nullptr;
    qsizetype m_server = 0;      // index of the server of the open (or last) connection
    qsizetype m_firstToTry = 0;  // where the next open starts
    qsizetype m_serverCount = 1;
};

// The server refused the user name or the password (not a network problem).
bool isAccessDenied(const QSqlError& error);
// The server blocks this login for now: too many wrong passwords in a row (4150).
bool isLoginBlocked(const QSqlError& error);
// The server asked for a way of logging in the connection does not allow (the password in clear).
bool isUnsafeLoginAsked(const QSqlError& error);

// Why a connection that had to be encrypted failed: the server offers no TLS, or its certificate
// does not verify (another CA, another host name, expired).
enum class TlsProblem { None, NotOffered, NotTrusted };
TlsProblem tlsProblem(const QSqlError& error);
