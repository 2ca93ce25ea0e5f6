#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

struct mosquitto;

// Where the bridge's broker is and who the bridge is to it.
struct MqttEndpoint
{
    QString host;
    int port = 8883;
    bool tls = true;  // TLS 1.2 or later, the broker's certificate and host name checked
    QString ca;       // the CA file the broker's certificate must chain to; empty: the system's
    QString user;
    QString password;
    QString clientId;
    int keepAliveSeconds = 30;
    int minReconnectSeconds = 1;
    int maxReconnectSeconds = 60;
};

// A connection to an MQTT broker through libmosquitto. The library's network thread keeps it up
// (reconnecting with a delay that doubles up to maxReconnectSeconds); what it reports comes back
// on the thread that owns the client. A last will marks the bridge offline when the connection
// goes without a goodbye.
class MqttClient : public QObject
{
    Q_OBJECT
public:
    struct Will
    {
        QString topic;
        QByteArray payload;
    };

    explicit MqttClient(MqttEndpoint endpoint, Will will, QObject* parent = nullptr);
    // Says goodbye (what `farewell` was given), then disconnects.
    ~MqttClient() override;

    // Starts connecting; false (with `error`) when the set-up itself is refused (a CA file that
    // cannot be read, a client id the library refuses).
    bool start(QString* error);
    bool isConnected() const { return m_connected; }
    // QoS 1. False when the library did not take it (not connected: it is said again on connect).
    bool publish(const QString& topic, const QByteArray& payload, bool retain);
    void subscribe(const QString& pattern);
    // Published, retained, just before a deliberate disconnect.
    void setFarewell(const QString& topic, const QByteArray& payload);

signals:
    void connected();
    void disconnected(const QString& reason);
    void messageReceived(const QString& topic, const QByteArray& payload);

protected:
    void customEvent(QEvent* event) override;

private:
    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onMessage(mosquitto*, void* self, const struct mosquitto_message* message);
    static void onLog(mosquitto*, void* self, int level, const char* text);

    MqttEndpoint m_endpoint;
    Will m_will;
    Will m_farewell;
    mosquitto* m_client = nullptr;
    bool m_started = false;
    bool m_connected = false;
};
