#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>

#include <functional>

// The test's view of the private broker (scripts/mqtt.sh, VANTOREL_MQTT_*), through the broker
// project's own command-line clients as the home-automation user: what a real subscriber gets.
class MqttWatcher
{
public:
    struct Message
    {
        bool retained = false;
        QString topic;
        QByteArray payload;
        qint64 atMs = 0; // since the watcher started
    };

    // Subscribes to `pattern` ("test/abc/#").
    explicit MqttWatcher(const QStringList& patterns);
    ~MqttWatcher();

    // Waits until a message (received so far or later) satisfies `match`; returns its index, -1
    // after `timeoutMs`.
    int waitFor(const std::function<bool(const Message&)>& match, int timeoutMs, int from = 0);
    const QList<Message>& messages();
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    // Publishes once, as the home-automation user; true when the client said it was sent.
    static bool publish(const QString& topic, const QByteArray& payload, bool retain = false);
    static bool available(); // the broker's endpoint is in the environment

private:
    void read();
    QProcess m_process;
    QByteArray m_buffer;
    QList<Message> m_messages;
    QElapsedTimer m_clock;
};
