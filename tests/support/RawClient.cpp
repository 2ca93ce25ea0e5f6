/*
 * Wraps a single MariaDB connection and splits a statement into two steps: send() passes the text
 * to the server, finish() collects the outcome, and exec() does both in turn. Results are error
 * numbers, 0 for success, with rows and error text kept in the object. After a send(), finish()
 * has to run before the next statement on the same connection.
 */
#include "support/RawClient.h"

#include <QByteArray>

#include <errmsg.h>
#include <mysql.h>

RawClient::~RawClient()
{
    close();
}

void RawClient::close()
{
    if (m_mysql)
        mysql_close(m_mysql);
    // Nulling the handle makes a second close harmless and is what isOpen() tests.
    m_mysql = nullptr;
}

unsigned RawClient::open(const QString& user, const QString& password, const QString& sourceAddress, const QString& database)
{
    close();
    m_mysql = mysql_init(nullptr);
    const QByteArray ca = qgetenv("VANTOREL_DB_CA");
    const QByteArray source = sourceAddress.toLatin1();
    const unsigned timeout = 10;
    // Options take effect only when set between mysql_init() and mysql_real_connect(). The
    // timeouts are in seconds.
    mysql_optionsv(m_mysql, MYSQL_OPT_SSL_CA, ca.constData());
    mysql_optionsv(m_mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(m_mysql, MYSQL_OPT_READ_TIMEOUT, &timeout);
    mysql_optionsv(m_mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!source.isEmpty())
        mysql_optionsv(m_mysql, MYSQL_OPT_BIND, source.constData());
    const QByteArray host = qgetenv("VANTOREL_DB_HOST");
    const QByteArray db = database.isEmpty() ? qgetenv("VANTOREL_DB_NAME") : database.toUtf8();
    if (!mysql_real_connect(m_mysql, host.constData(), user.toUtf8().constData(), password.toUtf8().constData(), db.constData(),
                            static_cast<unsigned>(qEnvironmentVariableIntValue("VANTOREL_DB_PORT")), nullptr, CLIENT_MULTI_RESULTS)) {
        // Number and text are copied first, because close() frees the handle they are read from.
        const unsigned code = mysql_errno(m_mysql);
        m_error = QString::fromUtf8(mysql_error(m_mysql));
        close();
        return code;
    }
    return 0;
}

bool RawClient::send(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    return m_mysql && mysql_send_query(m_mysql, text.constData(), static_cast<unsigned long>(text.size())) == 0;
}

unsigned RawClient::finish()
{
    // Without a connection there is no handle to ask, so the client library's own error number
    // stands in.
    if (!m_mysql)
        return CR_SERVER_GONE_ERROR;
    mysql_read_query_result(m_mysql); // its error, if any, is read below
    return readResult();
}

unsigned RawClient::exec(const QString& sql)
{
    if (!send(sql))
        return m_mysql ? mysql_errno(m_mysql) : unsigned(CR_SERVER_GONE_ERROR);
    return finish();
}

// The rows of every result of the statement (a CALL answers with several), or its error.
unsigned RawClient::readResult()
{
    m_rows.clear();
    if (mysql_errno(m_mysql) != 0) {
        m_error = QString::fromUtf8(mysql_error(m_mysql));
        return mysql_errno(m_mysql);
    }
    // Results are read to the last one, since the connection refuses a new statement while any are
    // pending. A null result without an error is a statement that returns no rows.
    // mysql_next_result() gives 0 for another result, -1 for none and a positive number for a
    // failure; rows gathered before a late failure stay in m_rows.
    for (;;) {
        if (MYSQL_RES* result = mysql_store_result(m_mysql)) {
            // An SQL NULL and the string "NULL" look the same in rows().
            while (MYSQL_ROW row = mysql_fetch_row(result))
                m_rows << (row[0] ? QString::fromUtf8(row[0]) : QStringLiteral("NULL"));
            mysql_free_result(result);
        } else if (mysql_errno(m_mysql) != 0) { // failed while its rows came (a statement stopped)
            m_error = QString::fromUtf8(mysql_error(m_mysql));
            return mysql_errno(m_mysql);
        }
        const int more = mysql_next_result(m_mysql);
        if (more > 0) {
            m_error = QString::fromUtf8(mysql_error(m_mysql));
            return mysql_errno(m_mysql);
        }
        if (more < 0)
            return 0;
    }
}

QString RawClient::quote(const QString& value) const
{
    const QByteArray in = value.toUtf8();
    // In the worst case each byte is escaped, plus a terminator: "it's" has 4 bytes, gets 9, and
    // uses 5 once the quote has its backslash. The connection must be open, as escaping depends on
    // its character set.
    QByteArray out(in.size() * 2 + 1, '\0');
    const unsigned long n = mysql_real_escape_string(m_mysql, out.data(), in.constData(), static_cast<unsigned long>(in.size()));
    out.truncate(static_cast<qsizetype>(n));
    return u'\'' + QString::fromUtf8(out) + u'\'';
}
