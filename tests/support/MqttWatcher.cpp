/*
 * Runs mosquitto_sub as a child process and turns its output lines into a growing list of
 * messages, which waitFor() searches by index. Publishing is a separate, blocking run of
 * mosquitto_pub with the same connection arguments from the environment. Output is picked up when
 * Qt's event loop turns, which is why messages() and waitFor() process events.
 */
#include "support/MqttWatcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

namespace {

QStringList connection()
{
    return {QStringLiteral("-h"), qEnvironmentVariable("VANTOREL_MQTT_HOST"),
            QStringLiteral("-p"), qEnvironmentVariable("VANTOREL_MQTT_PORT"),
            QStringLiteral("--cafile"), qEnvironmentVariable("VANTOREL_MQTT_CA"),
            QStringLiteral("-u"), qEnvironmentVariable("VANTOREL_MQTT_HOME_USER"),
            QStringLiteral("-P"), qEnvironmentVariable("VANTOREL_MQTT_HOME_PASSWORD")};
}

} // namespace

bool MqttWatcher::available()
{
    return !qEnvironmentVariable("VANTOREL_MQTT_PORT").isEmpty();
}

MqttWatcher::MqttWatcher(const QStringList& patterns)
{
    QStringList args = connection();
    for (const QString& p : patterns)
        args << QStringLiteral("-t") << p;
    // Retained flag, topic and payload, tab-separated, one message a line.
    args << QStringLiteral("-F") << QStringLiteral("%r\t%t\t%p");
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { read(); });
    // Started before the process, so read() has a running clock for the first message.
    m_clock.start();
    m_process.start(QStringLiteral("mosquitto_sub"), args);
    m_process.waitForStarted(5000);
    QTest::qWait(300); // subscribed before anything is published
}

MqttWatcher::~MqttWatcher()
{
    m_process.kill();
    m_process.waitForFinished(3000);
}

void MqttWatcher::read()
{
    // A chunk may end in the middle of a line; the remainder stays in the buffer until its newline
    // arrives.
    m_buffer += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() < 3)
            continue;
        // The payload is cut from the whole line because it may hold tabs itself: for
        // "1\ta/b\tx\ty" the cut is at 1 + 3 + 2 = 6, which leaves "x\ty".
        m_messages.append({parts[0] == "1", QString::fromUtf8(parts[1]), line.mid(parts[0].size() + parts[1].size() + 2), m_clock.elapsed()});
    }
}

const QList<MqttWatcher::Message>& MqttWatcher::messages()
{
    QCoreApplication::processEvents();
    return m_messages;
}

int MqttWatcher::waitFor(const std::function<bool(const Message&)>& match, int timeoutMs, int from)
{
    QDeadlineTimer deadline(timeoutMs);
    int checked = from;
    for (;;) {
        // The search comes before the deadline test, so a message already received matches even
        // with a timeout of 0. To find the next match, pass the returned index plus one as `from`.
        for (; checked < m_messages.size(); ++checked)
            if (match(m_messages.at(checked)))
                return checked;
        if (deadline.hasExpired())
            return -1;
        QTest::qWait(20);
    }
}

bool MqttWatcher::publish(const QString& topic, const QByteArray& payload, bool retain)
{
    QStringList args = connection();
    // With QoS 1 the client waits for the broker's acknowledgement before it exits, so exit code 0
    // means more than a write to the socket.
    args << QStringLiteral("-t") << topic << QStringLiteral("-m") << QString::fromUtf8(payload) << QStringLiteral("-q") << QStringLiteral("1");
    if (retain)
        args << QStringLiteral("-r");
    return QProcess::execute(QStringLiteral("mosquitto_pub"), args) == 0;
}
