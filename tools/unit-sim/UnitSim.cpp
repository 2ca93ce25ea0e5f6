#include "UnitSim.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {
QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}
} // namespace

UnitSim::UnitSim(DatabaseEndpoint db, QString login, int intervalMs, QObject* parent)
    : QObject(parent), m_endpoint(std::move(db)), m_login(std::move(login))
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &UnitSim::report);
}

UnitSim::~UnitSim()
{
    const QString name = m_db.connectionName();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

bool UnitSim::open()
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("unit-sim"));
    m_db.setHostName(m_endpoint.host);
    m_db.setPort(m_endpoint.port);
    m_db.setDatabaseName(m_endpoint.name);
    m_db.setUserName(m_endpoint.user);
    m_db.setPassword(m_endpoint.password);
    if (!m_db.open()) {
        qWarning("unit-sim: cannot open the database: %s", qPrintable(m_db.lastError().text()));
        return false;
    }
    return true;
}

void UnitSim::start()
{
    report();
    m_timer.start();
}

bool UnitSim::command(const QString& line)
{
    const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return true;
    const QString& verb = words.first();
    const int arg = words.size() > 1 ? words.at(1).toInt() : 0;
    const bool on = words.size() < 2 || words.at(1) == QLatin1String("on");
    if (verb == QLatin1String("silent"))
        m_faults.silent = true;
    else if (verb == QLatin1String("resume"))
        m_faults.silent = false;
    else if (verb == QLatin1String("malformed"))
        m_faults.malformed = on;
    else if (verb == QLatin1String("late"))
        m_faults.lateSeconds = arg;
    else if (verb == QLatin1String("short"))
        m_faults.shortLength = arg;
    else if (verb == QLatin1String("mode"))
        m_model.mode = arg;
    else if (verb == QLatin1String("report"))
        report();
    else if (verb == QLatin1String("quit"))
        emit finished();
    else {
        out() << "unknown command: " << line << Qt::endl;
        return false;
    }
    out() << "ok " << verb << Qt::endl;
    return true;
}

void UnitSim::report()
{
    if (m_faults.silent)
        return;
    m_model.step(m_rng);
    QString record = m_model.liveRecord();
    if (m_faults.malformed)
        record.replace(0, 3, QStringLiteral("x2y"));
    if (m_faults.shortLength > 0)
        record.truncate(m_faults.shortLength);

    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE re_data SET R_data = :data, ttim = NOW() - INTERVAL :late SECOND "
                             "WHERE BINARY R_login = :login"));
    q.bindValue(QStringLiteral(":data"), record);
    q.bindValue(QStringLiteral(":late"), m_faults.lateSeconds);
    q.bindValue(QStringLiteral(":login"), m_login);
    bool ok = q.exec();
    const int rows = q.numRowsAffected();
    QSqlQuery p(m_db);
    p.prepare(QStringLiteral("UPDATE re_parameters SET Dev_param = :param WHERE BINARY R_login = :login"));
    p.bindValue(QStringLiteral(":param"), m_model.reportedParameters());
    p.bindValue(QStringLiteral(":login"), m_login);
    ok = p.exec() && ok;
    if (!ok) {
        out() << "report failed: " << q.lastError().text() << ' ' << p.lastError().text() << Qt::endl;
    } else {
        out() << "report " << m_model.reports << (rows == 0 ? " (no row for this login)" : "") << ' ' << record
              << Qt::endl;
    }
    if (m_maxReports > 0 && m_model.reports >= m_maxReports)
        emit finished();
}
