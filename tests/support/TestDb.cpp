#include "support/TestDb.h"

#include <QAtomicInt>
#include <QRandomGenerator>
#include <QSqlError>
#include <QTest>

TestDb::TestDb()
{
    static QAtomicInt counter;
    m_name = QStringLiteral("testdb-%1").arg(counter.fetchAndAddRelaxed(1));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
    const DatabaseEndpoint ep = endpoint();
    m_db.setHostName(ep.host);
    m_db.setPort(ep.port);
    m_db.setDatabaseName(ep.name);
    m_db.setUserName(ep.user);
    m_db.setPassword(ep.password);
    if (ep.host.isEmpty())
        qWarning("VANTOREL_DB_HOST is not set: run the tests through scripts/test.sh");
    else
        m_db.open();
}

TestDb::~TestDb()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

DatabaseEndpoint TestDb::endpoint()
{
    DatabaseEndpoint ep;
    ep.host = qEnvironmentVariable("VANTOREL_DB_HOST");
    ep.port = qEnvironmentVariableIntValue("VANTOREL_DB_PORT");
    ep.name = qEnvironmentVariable("VANTOREL_DB_NAME");
    ep.user = qEnvironmentVariable("VANTOREL_DB_USER");
    ep.password = qEnvironmentVariable("VANTOREL_DB_PASSWORD");
    return ep;
}

DeploymentConfig TestDb::config()
{
    DeploymentConfig cfg;
    cfg.database = endpoint();
    cfg.device.host = QStringLiteral("127.0.0.1");
    cfg.device.port = 1; // nothing listens there
    cfg.wifi.ssid = QStringLiteral("Home"); // never the machine's own Wi-Fi
    cfg.ftp.host = qEnvironmentVariable("VANTOREL_FTP_HOST");
    cfg.ftp.port = qEnvironmentVariableIntValue("VANTOREL_FTP_PORT");
    cfg.ftp.user = qEnvironmentVariable("VANTOREL_FTP_USER");
    cfg.ftp.password = qEnvironmentVariable("VANTOREL_FTP_PASSWORD");
    cfg.path = QStringLiteral("(test)");
    return cfg;
}

QString TestDb::ftpFolder()
{
    return qEnvironmentVariable("VANTOREL_FTP_DIR");
}

QString TestDb::uniqueLogin(const QString& prefix)
{
    return prefix + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36);
}

QString TestDb::error() const
{
    return m_db.lastError().text();
}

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

QVariant TestDb::value(const QString& sql, const Binds& binds)
{
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

void TestDb::createAccount(const QString& login, const QString& password, const QString& eid)
{
    exec(QStringLiteral("INSERT INTO re_customers (EID, R_login, R_pass, R_email, Central_model) "
                        "VALUES (:e, :l, :p, 'test@example.invalid', 'VR-350')"),
         {{QStringLiteral(":e"), eid}, {QStringLiteral(":l"), login}, {QStringLiteral(":p"), password}});
    exec(QStringLiteral("INSERT INTO re_parameters (EID, R_login, Dev_param, R_command) "
                        "VALUES (:e, :l, '0T000L0_', '0000000000000000')"),
         {{QStringLiteral(":e"), eid}, {QStringLiteral(":l"), login}});
    exec(QStringLiteral("INSERT INTO re_data (EID, R_login, R_Data) VALUES (:e, :l, '0000000000000000')"),
         {{QStringLiteral(":e"), eid}, {QStringLiteral(":l"), login}});
}

void TestDb::setLiveRecord(const QString& login, const QString& record, int secondsAgo)
{
    exec(QStringLiteral("UPDATE re_data SET R_data = :d, ttim = NOW() - INTERVAL :s SECOND WHERE BINARY R_login = :l"),
         {{QStringLiteral(":d"), record}, {QStringLiteral(":s"), secondsAgo}, {QStringLiteral(":l"), login}});
}
