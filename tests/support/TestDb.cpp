/*
 * Prepares the database a test program works on and hands out the endpoints and the connection for
 * it. Asking for an endpoint or constructing a TestDb first runs ensureDatabase(), which creates
 * the database and runs the SQL scripts once per process. The environment supplies hosts, names
 * and credentials, and ownAccounts() decides whether the program side gets the shared account or
 * the registrar. Set-up statements go through exec(), which reports an SQL error as a warning and
 * carries on.
 */
#include "support/TestDb.h"

#include "app/PasswordHash.h"
#include "cloud/IdentityKey.h"

#include <QAtomicInt>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QTest>

namespace {

// Takes host, port, database name and CA from the application's endpoint and replaces just the
// user and password.
DatabaseEndpoint adminEndpoint()
{
    DatabaseEndpoint ep = TestDb::endpoint();
    ep.user = qEnvironmentVariable("VANTOREL_DB_ADMIN_USER");
    ep.password = qEnvironmentVariable("VANTOREL_DB_ADMIN_PASSWORD");
    return ep;
}

// Returns the handle even when it could not be opened; the failure shows as a warning and in
// isOpen(). `connection` must not be in use, since addDatabase() replaces a connection of the same
// name.
QSqlDatabase connectAs(const QString& connection, const DatabaseEndpoint& ep, const QString& database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connection);
    db.setHostName(ep.host);
    db.setPort(ep.port);
    db.setDatabaseName(database);
    db.setUserName(ep.user);
    db.setPassword(ep.password);
    db.setConnectOptions(QStringLiteral("SSL_CA=") + ep.ca); // the server takes TLS connections only
    if (ep.host.isEmpty())
        qWarning("VANTOREL_DB_HOST is not set: run the tests through scripts/test.sh");
    else if (!db.open())
        qWarning("cannot open the test database: %s", qPrintable(db.lastError().text()));
    return db;
}

// Runs an SQL file as the mariadb client would: statements end with the delimiter at the end of a
// line, "DELIMITER x" changes it (stored routines hold ';' in their bodies), "--" starts a comment.
bool runScript(QSqlDatabase& db, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot read %s", qPrintable(path));
        return false;
    }
    QString delimiter = QStringLiteral(";");
    QString statement;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Comment lines are dropped inside a statement as well; blank lines are skipped between
        // statements but kept within one, where they may belong to a routine's body.
        if (line.startsWith(QLatin1String("--")) || (statement.isEmpty() && line.isEmpty()))
            continue;
        if (line.startsWith(QLatin1String("DELIMITER "))) {
            delimiter = line.mid(10).trimmed();
            continue;
        }
        statement += raw + u'\n';
        // The delimiter counts at the end of the trimmed line only: with "//" set, a body line
        // ending in ';' keeps collecting and "END //" completes the statement, sent as "END ".
        if (!line.endsWith(delimiter))
            continue;
        statement = statement.trimmed();
        statement.chop(delimiter.size());
        QSqlQuery q(db);
        // The first failing statement ends the script; those before it have already taken effect.
        if (!q.exec(statement)) {
            qWarning("%s: %s", qPrintable(path), qPrintable(q.lastError().text()));
            return false;
        }
        statement.clear();
    }
    return true;
}

// Each test program has a database of its own (ctest names it, see tests/CMakeLists.txt), so test
// programs can run side by side. It is made once per process.
void ensureDatabase()
{
    static bool done = false;
    if (done)
        return;
    // Set before the call, because prepareDatabase() comes back here through adminEndpoint() and
    // endpoint(). Set afterwards, the two would call each other without end.
    done = true;
    TestDb::prepareDatabase(qEnvironmentVariable("VANTOREL_DB_NAME"));
}

} // namespace

void TestDb::prepareDatabase(const QString& name, UnitFaults faults)
{
    DatabaseEndpoint ep = adminEndpoint();
    if (ep.host.isEmpty() || name.isEmpty())
        return;
    {
        // Connects without a database, as `name` may not exist yet; the USE below selects it for
        // the scripts. The inner block destroys `q` and `db` before removeDatabase(), which needs
        // a connection that no handle still uses.
        QSqlDatabase db = connectAs(QStringLiteral("testdb-setup"), ep, QString());
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(name))
            || !q.exec(QStringLiteral("USE `%1`").arg(name)))
            qWarning("cannot create the test database: %s", qPrintable(q.lastError().text()));
        runScript(db, QStringLiteral(VANTOREL_DB_DIR "/schema.sql"));
        runScript(db, QStringLiteral(VANTOREL_DB_DIR "/grants.sql"));
        runScript(db, QStringLiteral(VANTOREL_DB_DIR "/accounts.sql"));
        if (faults == UnitFaults::With)
            runScript(db, QStringLiteral(VANTOREL_TEST_SUPPORT_DIR "/unit-fault-grants.sql"));
        // Every test registers from 127.0.0.1; the test of the limit sets its own.
        if (!q.exec(QStringLiteral("UPDATE cloud_setting SET value = 1000000 WHERE name = 'registrations_per_host_hour'")))
            qWarning("cannot set the test database's limits: %s", qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("testdb-setup"));
}

// The counter gives each object a connection name of its own, so several TestDb can be open at
// once.
TestDb::TestDb(const QString& database)
{
    static QAtomicInt counter;
    m_name = QStringLiteral("testdb-%1").arg(counter.fetchAndAddRelaxed(1));
    ensureDatabase();
    // Set-up and checks need more than the application may do (deleting rows, locking tables).
    const DatabaseEndpoint ep = adminEndpoint();
    m_db = connectAs(m_name, ep, database.isEmpty() ? ep.name : database);
}

TestDb::~TestDb()
{
    m_db.close();
    // The member would outlive the call below, so it lets go of the connection here; Qt warns when
    // a connection is removed while in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

DatabaseEndpoint TestDb::endpoint()
{
    // Whoever receives an endpoint can count on the database having been prepared.
    ensureDatabase();
    DatabaseEndpoint ep;
    ep.host = qEnvironmentVariable("VANTOREL_DB_HOST");
    ep.port = qEnvironmentVariableIntValue("VANTOREL_DB_PORT");
    ep.name = qEnvironmentVariable("VANTOREL_DB_NAME");
    ep.user = qEnvironmentVariable("VANTOREL_DB_USER");
    ep.password = qEnvironmentVariable("VANTOREL_DB_PASSWORD");
    ep.tls = TlsMode::Required;
    ep.ca = qEnvironmentVariable("VANTOREL_DB_CA");
    return ep;
}

bool TestDb::ownAccounts()
{
    return qEnvironmentVariable("VANTOREL_TEST_ACCOUNTS") == QLatin1String("own");
}

// With own accounts the program starts as the registrar; otherwise this is the same as endpoint().
DatabaseEndpoint TestDb::programEndpoint()
{
    DatabaseEndpoint ep = endpoint();
    if (ownAccounts()) {
        ep.accounts = AccountMode::Own;
        ep.user = qEnvironmentVariable("VANTOREL_REGISTRAR_USER");
        ep.password = qEnvironmentVariable("VANTOREL_REGISTRAR_PASSWORD");
    }
    return ep;
}

// With the shared account `login` and `password` play no part: each login is served over the same
// database user.
DatabaseEndpoint TestDb::accountEndpoint(const QString& login, const QString& password)
{
    if (!ownAccounts())
        return endpoint();
    DatabaseEndpoint ep = programEndpoint();
    ep.user = login;
    ep.password = password;
    return ep;
}

DeploymentConfig TestDb::config()
{
    DeploymentConfig cfg;
    cfg.database = programEndpoint();
    cfg.device.host = QStringLiteral("127.0.0.1");
    cfg.device.port = 1; // nothing listens there
    cfg.wifi.ssid = QStringLiteral("Home"); // never the machine's own Wi-Fi
    cfg.ftp.host = qEnvironmentVariable("VANTOREL_FTP_HOST");
    cfg.ftp.port = qEnvironmentVariableIntValue("VANTOREL_FTP_PORT");
    cfg.ftp.user = qEnvironmentVariable("VANTOREL_FTP_USER");
    cfg.ftp.password = qEnvironmentVariable("VANTOREL_FTP_PASSWORD");
    cfg.ftp.tls = TlsMode::Required;
    cfg.ftp.ca = qEnvironmentVariable("VANTOREL_FTP_CA");
    cfg.path = QStringLiteral("(test)");
    return cfg;
}

QString TestDb::ftpFolder()
{
    return qEnvironmentVariable("VANTOREL_FTP_DIR");
}

// Numbers below 2^30 need at most six digits in base 36, and smaller ones are padded: 35 becomes
// "00000z".
QString TestDb::uniqueLogin(const QString& prefix)
{
    // Always six characters after the prefix: a short random number made a login too short to
    // be an identity (at least 8), now and then, in the own-accounts run.
    return prefix + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36).rightJustified(6, u'0');
}

QString TestDb::error() const
{
    return m_db.lastError().text();
}

// Placeholder names in `binds` include the colon. After a failure the query is still returned, so
// a caller sees no rows rather than an error.
QSqlQuery TestDb::exec(const QString& sql, const Binds& binds)
{
    QSqlQuery q(m_db);
    if (!q.prepare(sql))
        qWarning("prepare failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    for (const auto& [name, value] : binds)
        q.bindValue(name, value);
    if (!q.exec())
        qWarning("exec failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}

// Gives the first column of the first row. Without a row, or after an error, the variant is
// invalid and reads as 0 or an empty string, so a missing row and an empty value look alike to the
// caller.
QVariant TestDb::value(const QString& sql, const Binds& binds)
{
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

// With own accounts the plain password goes on, as the identity's key is derived from it; with the
// shared account R_pass gets the hash.
void TestDb::createLoginAccount(const QString& login, const QString& password, const QString& eid)
{
    createAccount(login, ownAccounts() ? password : PasswordHash::hash(password), eid);
}

// The procedure receives the derived key, not the password itself.
void TestDb::createIdentity(const QString& login, const QString& password)
{
    exec(QStringLiteral("CALL create_account_identity(:l, :k)"), {{QStringLiteral(":l"), login}, {QStringLiteral(":k"), IdentityKey::fromPassword(password)}});
}

void TestDb::createAccount(const QString& login, const QString& password, const QString& eid)
{
    // With own accounts the identity is the account: `password` is its password as given.
    if (ownAccounts())
        createIdentity(login, password);
    exec(QStringLiteral("INSERT INTO re_customers (EID, R_login, R_pass, R_email, Central_model) "
                        "VALUES (:e, :l, :p, 'test@example.invalid', 'VR-350')"),
         {{QStringLiteral(":e"), eid}, {QStringLiteral(":l"), login}, {QStringLiteral(":p"), password}});
    exec(QStringLiteral("INSERT INTO re_parameters (EID, R_login, Dev_param, R_command) "
                        "VALUES (:e, :l, '0T000L0_', '0000000000000000')"),
         {{QStringLiteral(":e"), eid}, {QStringLiteral(":l"), login}});
    exec(QStringLiteral("INSERT INTO re_data (EID, R_login, R_Data) VALUES (:e, :l, '0000000000000000')"),
         {{QStringLiteral(":e"), eid}, {QStringLiteral(":l"), login}});
}

// The plain comparison follows the column's collation and can use an index on it; BINARY then
// narrows the match to the exact letter case. The age is counted back from the server's clock, so
// the test machine's clock does not matter.
void TestDb::setLiveRecord(const QString& login, const QString& record, int secondsAgo)
{
    exec(QStringLiteral("UPDATE re_data SET R_data = :d, ttim = NOW() - INTERVAL :s SECOND WHERE R_login = :l AND BINARY R_login = :x"),
         {{QStringLiteral(":d"), record}, {QStringLiteral(":s"), secondsAgo}, {QStringLiteral(":l"), login}, {QStringLiteral(":x"), login}});
}
