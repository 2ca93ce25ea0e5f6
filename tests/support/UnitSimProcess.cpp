/*
 * Runs the simulator as a child process and turns its standard output into things a test can wait
 * for. Both constructors go through start(), which blocks until the process is up and, when a
 * device port was asked for, until the simulator has announced it. readOutput() gathers the text,
 * called from the ready-read signal and from the wait loops. The text, the report count and the
 * unfinished line are shared state, so they advance only while a wait or an event loop runs.
 */
#include "support/UnitSimProcess.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QTcpServer>

UnitSimProcess::UnitSimProcess(const QString& login, int intervalMs, const QStringList& extraArgs)
{
    start(QStringList{QStringLiteral("--login"), login, QStringLiteral("--interval"), QString::number(intervalMs)} + extraArgs);
}

UnitSimProcess::UnitSimProcess(const QStringList& deviceArgs)
{
    start(QStringList{QStringLiteral("--device-port"), QStringLiteral("any")} + deviceArgs);
}

int UnitSimProcess::freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The number is read while the probe still listens; its end on return gives the port back, so
    // nothing reserves it for the caller.
    return probe.serverPort();
}

void UnitSimProcess::start(const QStringList& args)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { readOutput(); });
    // A test that dies closes the simulator's input, and the simulator ends with it.
    // The unit reaches the database with the units' account, as a real one does.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the child's copy of the environment changes; the test process keeps its own database
    // user.
    if (env.contains(QStringLiteral("VANTOREL_UNIT_DB_USER"))) {
        env.insert(QStringLiteral("VANTOREL_DB_USER"), env.value(QStringLiteral("VANTOREL_UNIT_DB_USER")));
        env.insert(QStringLiteral("VANTOREL_DB_PASSWORD"), env.value(QStringLiteral("VANTOREL_UNIT_DB_PASSWORD")));
    }
    m_process.setProcessEnvironment(env);
    m_process.start(QStringLiteral(UNIT_SIM_PATH), QStringList{QStringLiteral("--exit-on-eof")} + args);
    m_process.waitForStarted();
    // "--device-port any": the simulator picks a free port and says which, so parallel tests
    // never race for one.
    const qsizetype port = args.indexOf(QStringLiteral("--device-port"));
    if (port >= 0 && port + 1 < args.size()) {
        const QString marker = QStringLiteral("device link on 127.0.0.1:");
        if (waitForOutput(marker)) {
            const qsizetype at = m_output.indexOf(marker) + marker.size();
            QDeadlineTimer deadline(5000);
            while (m_output.indexOf(u'\n', at) < 0 && !deadline.hasExpired() && m_process.waitForReadyRead(200))
                readOutput();
            qsizetype end = at;
            while (end < m_output.size() && m_output.at(end).isDigit())
                ++end;
            m_devicePort = m_output.mid(at, end - at).toInt();
        }
    }
}

bool UnitSimProcess::waitForOutput(const QString& text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!m_output.contains(text) && !deadline.hasExpired()) {
        // Waits in slices of at most 200 ms. A slice without output ends the loop only if the
        // process has stopped; a quiet but running one is given until the deadline.
        if (!m_process.waitForReadyRead(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 200))))
            if (m_process.state() == QProcess::NotRunning)
                break;
        readOutput();
    }
    return m_output.contains(text);
}

UnitSimProcess::~UnitSimProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
}

void UnitSimProcess::readOutput()
{
    // A read can end in mid-line, so the rest stays in m_pending until its line end comes. "report
    // 1" followed by "2" and a line end counts as one report.
    m_pending += QString::fromUtf8(m_process.readAllStandardOutput());
    qsizetype nl;
    while ((nl = m_pending.indexOf(u'\n')) >= 0) {
        const QString line = m_pending.left(nl);
        m_pending.remove(0, nl + 1);
        m_output += line + u'\n';
        if (line.size() > 7 && line.startsWith(QLatin1String("report ")) && line.at(7).isDigit())
            ++m_reports;
    }
}

bool UnitSimProcess::waitForReports(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The count runs from the start of the process, not from this call: after three reports,
    // waiting for 3 returns at once.
    while (m_reports < count && !deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 200))))
            if (m_process.state() == QProcess::NotRunning)
                break;
        readOutput();
    }
    return m_reports >= count;
}

void UnitSimProcess::command(const QString& line)
{
    m_process.write((line + u'\n').toUtf8());
    m_process.waitForBytesWritten(1000);
}
