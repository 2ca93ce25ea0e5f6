/*
 * Acts as a unit that talks to its user only through database rows. One timer calls report, which
 * steps the model and writes its records; a faster one calls watchCommandWord, which polls the
 * command word, hands a written parameter record to the model and answers the flags as the chosen
 * acknowledgement mode says. Both share one connection and one model, and m_faults, switched by
 * command, bends or stops what they do. open must succeed before start.
 */
#include "UnitSim.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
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
    // The timers are only set up here; they run from start, once the connection exists.
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &UnitSim::report);
    m_commandTimer.setInterval(100);
    connect(&m_commandTimer, &QTimer::timeout, this, &UnitSim::watchCommandWord);
}

UnitSim::~UnitSim()
{
    // The trigger lives in the database and would outlast this process, so it is dropped while the
    // connection is still open.
    removeInstantAck();
    const QString name = m_db.connectionName();
    m_db.close();
    // removeDatabase expects no handle to the connection to remain, so the member is emptied first
    // and the name is copied before that.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

bool UnitSim::open()
{
    // A named connection, so the application's default one is left alone.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("unit-sim"));
    m_db.setHostName(m_endpoint.host);
    m_db.setPort(m_endpoint.port);
    m_db.setDatabaseName(m_endpoint.name);
    m_db.setUserName(m_endpoint.user);
    m_db.setPassword(m_endpoint.password);
    // Encrypted as the deployment says; with a CA the server's certificate is checked against it.
    if (m_endpoint.tls != TlsMode::Off && !m_endpoint.ca.isEmpty())
        m_db.setConnectOptions(QStringLiteral("SSL_CA=") + m_endpoint.ca);
    // Host, login and TLS options take effect only when the connection opens, so they are all set
    // before this.
    if (!m_db.open()) {
        qWarning("unit-sim: cannot open the database: %s", qPrintable(m_db.lastError().text()));
        return false;
    }
    QSqlQuery id(m_db);
    // The number identifies this session on the server; failing to read it does not make open
    // fail.
    if (id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next())
        out() << "database connection " << id.value(0).toLongLong() << Qt::endl;
    return true;
}

void UnitSim::start()
{
    // Installed before the first report so that it already covers updates made from then on; on
    // failure the simulation continues with a warning.
    if (m_ack == Ack::Instant && !installInstantAck())
        qWarning("unit-sim: could not install the instant acknowledgement");
    // The first report goes out at once instead of after a whole interval.
    report();
    m_timer.start();
    m_commandTimer.start();
}

bool UnitSim::dropParameterRow()
{
    QSqlQuery q(m_db);
    // The plain comparison follows the column's collation, which may ignore case; the BINARY one
    // keeps only the login that matches byte for byte. The other statements here select their row
    // in the same way.
    q.prepare(QStringLiteral("DELETE FROM re_parameters WHERE R_login = :login AND BINARY R_login = :exact"));
    q.bindValue(QStringLiteral(":login"), m_login);
    q.bindValue(QStringLiteral(":exact"), m_login);
    // True means the statement ran, even if there was no row to delete.
    return q.exec();
}

bool UnitSim::installInstantAck()
{
    // A trigger only for this login: position 1 goes back to "0" as the word is stored.
    m_trigger = QStringLiteral("unit_sim_ack_%1").arg(QCoreApplication::applicationPid());
    // CREATE TRIGGER takes no bound values, so the login has to go into the text as a literal,
    // quoted and escaped by the driver.
    QSqlField field(QStringLiteral("login"), QMetaType(QMetaType::QString));
    field.setValue(m_login);
    const QString literal = m_db.driver()->formatValue(field); // escaped by the client library
    QSqlQuery q(m_db);
    // BEFORE UPDATE changes the row before it is stored: "1010000" is saved as "0010000". An
    // update therefore never leaves a 1 in the first position for watchCommandWord to find.
    return q.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE ON re_parameters FOR EACH ROW "
                                 "IF BINARY NEW.R_login = %2 AND LEFT(NEW.R_command, 1) = '1' THEN "
                                 "SET NEW.R_command = INSERT(NEW.R_command, 1, 1, '0'); END IF")
                      .arg(m_trigger, literal));
}

void UnitSim::removeInstantAck()
{
    // An empty name means nothing was installed or it is already removed, so a repeated call does
    // nothing.
    if (m_trigger.isEmpty() || !m_db.isOpen())
        return;
    QSqlQuery q(m_db);
    // The name is set before the trigger is created, so IF EXISTS covers a creation that failed.
    q.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(m_trigger));
    m_trigger.clear();
}

bool UnitSim::clearPosition(int position)
{
    // One statement, so a request the app sets meanwhile is not lost.
    QSqlQuery q(m_db);
    // INSERT overwrites one character, counted from 1: position 3 turns "0010000" into "0000000".
    // The WHERE clause leaves a position alone unless it still holds '1'.
    q.prepare(QStringLiteral("UPDATE re_parameters SET R_command = INSERT(R_command, :pos, 1, '0') "
                             "WHERE R_login = :login AND BINARY R_login = :exact AND SUBSTRING(R_command, :pos2, 1) = '1'"));
    q.bindValue(QStringLiteral(":pos"), position);
    q.bindValue(QStringLiteral(":login"), m_login);
    q.bindValue(QStringLiteral(":exact"), m_login);
    q.bindValue(QStringLiteral(":pos2"), position);
    return q.exec();
}

bool UnitSim::acknowledge(const QString& record)
{
    QSqlQuery q(m_db);
    // Comparing Write_Param in the same statement leaves no gap in which a newer record could be
    // stored and have its flag cleared unread.
    q.prepare(QStringLiteral("UPDATE re_parameters SET R_command = INSERT(R_command, 1, 1, '0') "
                             "WHERE R_login = :login AND BINARY R_login = :exact AND SUBSTRING(R_command, 1, 1) = '1' AND Write_Param = :record"));
    q.bindValue(QStringLiteral(":login"), m_login);
    q.bindValue(QStringLiteral(":exact"), m_login);
    q.bindValue(QStringLiteral(":record"), record);
    // No affected row means that the flag was already gone or the record has changed; the caller
    // reports it as not acknowledged.
    return q.exec() && q.numRowsAffected() > 0;
}

bool UnitSim::answerPosition(int position, QChar answer)
{
    QSqlQuery q(m_db);
    // Like clearPosition but with a chosen character. A request withdrawn in the meantime is not
    // answered, because the position must still be '1'.
    q.prepare(QStringLiteral("UPDATE re_parameters SET R_command = INSERT(R_command, :pos, 1, :answer) "
                             "WHERE R_login = :login AND BINARY R_login = :exact AND SUBSTRING(R_command, :pos2, 1) = '1'"));
    q.bindValue(QStringLiteral(":pos"), position);
    q.bindValue(QStringLiteral(":answer"), QString(answer));
    q.bindValue(QStringLiteral(":login"), m_login);
    q.bindValue(QStringLiteral(":exact"), m_login);
    q.bindValue(QStringLiteral(":pos2"), position);
    return q.exec();
}

bool UnitSim::wifiUpdateFromName(const QString& name, WifiUpdate& answer)
{
    if (name == QLatin1String("ok"))
        answer = WifiUpdate::Ok;
    else if (name == QLatin1String("fail"))
        answer = WifiUpdate::Fail;
    else if (name == QLatin1String("never"))
        answer = WifiUpdate::Never;
    else
        return false;
    return true;
}

void UnitSim::watchRemoteRequests(const QString& word)
{
    // Position 6 of the word is index 5; the size check lets a short or empty word pass as "off".
    const bool configMode = word.size() >= 6 && word.at(5) == u'1';
    // The word is polled ten times a second, so only a change is printed.
    if (configMode != m_configMode) {
        m_configMode = configMode;
        out() << "configuration mode " << (configMode ? "on" : "off") << Qt::endl;
    }
    if (word.size() >= 7 && word.at(6) == u'1' && !m_wifiUpdatePending) {
        out() << "wifi module update requested" << Qt::endl;
        if (m_wifiUpdate == WifiUpdate::Never)
            return;
        // The flag stays '1' until the answer is written, so without this each poll would start
        // another timer.
        m_wifiUpdatePending = true;
        QTimer::singleShot(m_wifiUpdateDelayMs, this, [this] {
            // '0' reports success and '2' failure; the setting is read when the timer fires, not
            // when the request was seen.
            const QChar answer = m_wifiUpdate == WifiUpdate::Ok ? u'0' : u'2';
            answerPosition(7, answer);
            m_wifiUpdatePending = false;
            out() << "wifi module update " << (answer == u'0' ? "done" : "failed") << Qt::endl;
        });
    }
}

void UnitSim::watchCommandWord()
{
    // A silent unit does not look at the word either, so requests stay set until "resume".
    if (m_faults.silent)
        return;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT R_command, Write_Param FROM re_parameters WHERE R_login = :login AND BINARY R_login = :exact"));
    q.bindValue(QStringLiteral(":login"), m_login);
    q.bindValue(QStringLiteral(":exact"), m_login);
    if (!q.exec() || !q.next())
        return;
    const QString word = q.value(0).toString();
    const QString record = q.value(1).toString();
    watchRemoteRequests(word);

    // A unit that never acknowledges leaves every flag set, the filter request too.
    if (word.size() >= 3 && word.at(2) == u'1' && !(m_ack == Ack::Never && m_filterResetDone)) {
        // With Ack::Never the flag remains set, and m_filterResetDone keeps the reset from
        // repeating on every poll.
        m_model.resetFilter();
        m_filterResetDone = true;
        if (m_ack != Ack::Never)
            clearPosition(3);
        out() << "filter reset" << Qt::endl;
    }
    // A unit that never acknowledges still takes each new record once.
    if (!word.isEmpty() && word.at(0) == u'1' && !m_ackPending && !(m_ack == Ack::Never && record == m_lastTaken)) {
        // Remembered for Ack::Never, where the flag stays '1' and only a different record may be
        // taken again.
        m_lastTaken = record;
        const bool taken = m_model.takeWrittenParameters(record);
        out() << (taken ? "took parameters " : "could not read parameters ") << record << Qt::endl;
        // Reported before the flag is cleared, so whoever waits for the acknowledgement already
        // finds the new values in the row.
        if (taken)
            report();
        if (m_ack == Ack::Never)
            return;
        // Blocks the next polls from taking the same record again while its flag is still set.
        m_ackPending = true;
        // An unreadable record is acknowledged too; only the printed line tells the difference.
        // The record is captured by value because acknowledge must compare the text that was
        // handled here.
        QTimer::singleShot(m_ackDelayMs, this, [this, record] {
            m_ackPending = false;
            // Only the record that was applied is acknowledged: if a newer one was stored meanwhile,
            // the flag stays set and the next look takes it.
            if (acknowledge(record))
                out() << "acknowledged" << Qt::endl;
            else
                out() << "not acknowledged: a newer record is waiting" << Qt::endl;
        });
    }
}

bool UnitSim::command(const QString& line)
{
    const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
    // A blank line counts as accepted and does nothing.
    if (words.isEmpty())
        return true;
    const QString& verb = words.first();
    // A missing or non-numeric argument is 0, so "late" or "short" alone turns that fault off.
    const int arg = words.size() > 1 ? words.at(1).toInt() : 0;
    // "malformed" alone switches on, and any word other than "on" switches off.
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
    // The model stands still as well, so after "resume" the values go on from where they stopped.
    if (m_faults.silent)
        return;
    m_model.step(m_rng);
    QString record = m_model.liveRecord();
    // Replaces the first temperature with text that is no number while the record keeps its
    // length.
    if (m_faults.malformed)
        record.replace(0, 3, QStringLiteral("x2y"));
    // Cut last, so a short record may be malformed too; 0 means full length.
    if (m_faults.shortLength > 0)
        record.truncate(m_faults.shortLength);

    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE re_data SET R_data = :data, ttim = NOW() - INTERVAL :late SECOND "
                             "WHERE R_login = :login AND BINARY R_login = :exact"));
    q.bindValue(QStringLiteral(":data"), record);
    // Back-dates the row: with 90 it looks a minute and a half old as soon as it is written.
    q.bindValue(QStringLiteral(":late"), m_faults.lateSeconds);
    q.bindValue(QStringLiteral(":login"), m_login);
    q.bindValue(QStringLiteral(":exact"), m_login);
    bool ok = q.exec();
    const int rows = q.numRowsAffected();
    QSqlQuery p(m_db);
    p.prepare(QStringLiteral("UPDATE re_parameters SET Dev_param = :param WHERE R_login = :login AND BINARY R_login = :exact"));
    p.bindValue(QStringLiteral(":param"), m_model.reportedParameters());
    p.bindValue(QStringLiteral(":login"), m_login);
    p.bindValue(QStringLiteral(":exact"), m_login);
    // exec stands first so that the parameter row is written even when the data row failed.
    ok = p.exec() && ok;
    if (!ok) {
        out() << "report failed: " << q.lastError().text() << ' ' << p.lastError().text() << Qt::endl;
        // Like a unit, it connects again when the server is back: every failed report tries a fresh connection.
        m_db.close();
        // The connection keeps the settings given in open(), so they need not be set again; if
        // this fails, the next report tries once more.
        m_db.open();
    } else {
        out() << "report " << m_model.reports << (rows == 0 ? " (no row for this login)" : "") << ' ' << record
              << Qt::endl;
    }
    // A limit of 0 means no end. Every step of the model counts, including reports asked for by
    // command, made after taking parameters or failed at the database.
    if (m_maxReports > 0 && m_model.reports >= m_maxReports)
        emit finished();
}
