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
    m_devicePort = freePort();
    start(QStringList{QStringLiteral("--device-port"), QString::number(m_devicePort)} + deviceArgs);
    waitForOutput(QStringLiteral("device link on"));
}

int UnitSimProcess::freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void UnitSimProcess::start(const QStringList& args)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { readOutput(); });
    // A test that dies closes the simulator's input, and the simulator ends with it.
    m_process.start(QStringLiteral(UNIT_SIM_PATH), QStringList{QStringLiteral("--exit-on-eof")} + args);
    m_process.waitForStarted();
}

bool UnitSimProcess::waitForOutput(const QString& text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!m_output.contains(text) && !deadline.hasExpired()) {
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
