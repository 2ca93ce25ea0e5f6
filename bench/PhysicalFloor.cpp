/*
 * Measures login and reading costs with direct calls to the MariaDB client library and libsodium.
 * The three functions share no state: one times connection and query together, one times a
 * password check, and one times a trivial statement on a connection already open. Failures to
 * connect or verify come back as -1.
 */
#include "PhysicalFloor.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

#include <mysql.h>
#include <sodium.h>

FloorRun loginAndReadFloor(const DatabaseEndpoint& endpoint, const QString& user, const QString& password, const QString& login,
                           const std::function<void()>& done)
{
    FloorRun out;
    QElapsedTimer clock;
    clock.start();
    MYSQL* mysql = mysql_init(nullptr);
    const my_bool on = 1;
    const QByteArray ca = endpoint.ca.toLocal8Bit();
    // TLS and character set options take effect at connection time, so they must be set before
    // mysql_real_connect.
    mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
    mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    mysql_optionsv(mysql, MYSQL_OPT_SSL_CA, ca.constData());
    mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // An account of its own reads through `my_customer` and `my_data` and leaves out `R_pass`, as
    // the server has already checked the password at connection.
    const bool own = endpoint.accounts == AccountMode::Own;
    if (!mysql_real_connect(mysql, endpoint.host.toUtf8().constData(), user.toUtf8().constData(), password.toUtf8().constData(),
                            endpoint.name.toUtf8().constData(), static_cast<unsigned>(endpoint.port), nullptr, 0)) {
        out.error = QString::fromUtf8(mysql_error(mysql));
        mysql_close(mysql);
        return out;
    }
    // The login checked and the live row read, in one statement, as text (no prepare to pay).
    char escaped[512];
    const QByteArray l = login.toUtf8();
    // Escaping can double each byte and adds a terminator: 200 bytes need at most 401, which fits
    // the 512. Raising the limit means enlarging the buffer too.
    mysql_real_escape_string(mysql, escaped, l.constData(), static_cast<unsigned long>(qMin<qsizetype>(l.size(), 200)));
    const QByteArray sql = QByteArray("SELECT c.R_login, ") + (own ? "" : "c.R_pass, ") + "d.R_data, d.ttim FROM "
                           + (own ? "my_customer c LEFT JOIN my_data d" : "re_customers c LEFT JOIN re_data d")
                           + " ON d.R_login = c.R_login WHERE c.R_login = '" + escaped + "'";
    if (mysql_query(mysql, sql.constData()) != 0) {
        out.error = QString::fromUtf8(mysql_error(mysql));
        mysql_close(mysql);
        return out;
    }
    // Storing the result fetches all its rows, so their transfer falls within the measured time.
    if (MYSQL_RES* result = mysql_store_result(mysql))
        mysql_free_result(result);
    out.ms = clock.nsecsElapsed() / 1e6;
    if (done)
        done();
    mysql_close(mysql);
    return out;
}

double passwordCheckMs(const QString& hash, const QString& password)
{
    // sodium_init returns 1 when it was already initialised, so just a negative result is a
    // failure.
    if (sodium_init() < 0)
        return -1;
    // The verify call takes the hash as a C string but the password with its length.
    const QByteArray h = hash.toUtf8() + '\0';
    const QByteArray p = password.toUtf8();
    QElapsedTimer clock;
    clock.start();
    const bool matches = crypto_pwhash_str_verify(h.constData(), p.constData(), static_cast<unsigned long long>(p.size())) == 0;
    const double ms = clock.nsecsElapsed() / 1e6;
    return matches ? ms : -1;
}

double statementRoundTripMs(const DatabaseEndpoint& endpoint, const QString& user, const QString& password)
{
    MYSQL* mysql = mysql_init(nullptr);
    const my_bool on = 1;
    const QByteArray ca = endpoint.ca.toLocal8Bit();
    mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
    mysql_optionsv(mysql, MYSQL_OPT_SSL_CA, ca.constData());
    if (!mysql_real_connect(mysql, endpoint.host.toUtf8().constData(), user.toUtf8().constData(), password.toUtf8().constData(),
                            endpoint.name.toUtf8().constData(), static_cast<unsigned>(endpoint.port), nullptr, 0)) {
        mysql_close(mysql);
        return -1;
    }
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (mysql_query(mysql, "SELECT 1") == 0)
            if (MYSQL_RES* r = mysql_store_result(mysql))
                mysql_free_result(r);
        // Connecting is outside this clock. Five times such as 0.9, 0.3, 0.4, 0.3 and 0.5 sort to
        // 0.3, 0.3, 0.4, 0.5 and 0.9, and index 5 / 2 = 2 gives 0.4; the median keeps one slow
        // trip from distorting the figure.
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    mysql_close(mysql);
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}
