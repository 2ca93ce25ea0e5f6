#pragma once

#include <QString>
#include <QStringList>

struct st_mysql;

// A client of the test server written by hand with MariaDB's client library: what anyone holding
// credentials could do, beside the program. It can connect from another loopback address (the
// server counts wrong passwords only from addresses other than 127.0.0.1), and send a statement
// now and read its answer later, so that several connections run their statements at once.
class RawClient
{
public:
    RawClient() = default;
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // The server's error number when refused (0: connected); `database` empty: the test's own.
    unsigned open(const QString& user, const QString& password, const QString& sourceAddress = {}, const QString& database = {});
    bool isOpen() const { return m_mysql != nullptr; }
    // Runs `sql`: 0, or the server's error number. The first column of each row goes to rows().
    unsigned exec(const QString& sql);
    // Sends `sql` without waiting; finish() reads its answer (0 or the error number).
    bool send(const QString& sql);
    unsigned finish();
    const QStringList& rows() const { return m_rows; }
    QString error() const { return m_error; }
    // `value` as an SQL string literal of this connection.
    QString quote(const QString& value) const;
    void close();

private:
    unsigned readResult();

    st_mysql* m_mysql = nullptr;
    QStringList m_rows;
    QString m_error;
};
