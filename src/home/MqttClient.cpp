/*
 * Runs a libmosquitto client behind a QObject: start() configures it and starts the library's
 * network thread, and the static callbacks post what that thread reports to the thread owning the
 * object. The posted work alone changes m_connected, so the flag needs no lock but trails the real
 * connection by one pass of the event loop. The session is a clean one, which makes the broker
 * forget subscriptions when it ends, so subscribe() has to be called again after each connected().
 */
#include "home/MqttClient.h"

#include "base/Handoff.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <mosquitto.h>

#include <mutex>

Q_LOGGING_CATEGORY(lcMqtt, "vantorel.mqtt")

namespace {

// The library's set-up is global and not thread-safe, so the first client made does it for all
// later ones.
void initialiseLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QString connackText(int rc)
{
    // The numbers are the return codes of MQTT 3.1.1, the protocol start() fixes. A code outside 1
    // to 5 gets the library's own wording.
    switch (rc) {
    case 1: return QStringLiteral("the broker does not speak this MQTT version");
    case 2: return QStringLiteral("the broker refused the client id");
    case 3: return QStringLiteral("the broker is unavailable");
    case 4: return QStringLiteral("the broker refused the user name or password");
    case 5: return QStringLiteral("the broker does not allow this user");
    default: return QString::fromUtf8(mosquitto_connack_string(rc));
    }
}

} // namespace

MqttClient::MqttClient(MqttEndpoint endpoint, Will will, QObject* parent)
    : QObject(parent), m_endpoint(std::move(endpoint)), m_will(std::move(will))
{
    initialiseLibraryOnce();
}

MqttClient::~MqttClient()
{
    // Without a start() that got as far as making a client there is nothing to say goodbye with or
    // to free.
    if (!m_client)
        return;
    // The broker discards the will on a deliberate disconnect, so subscribers learn of this ending
    // only from the farewell. It has to be handed over before the disconnect below.
    if (m_connected && !m_farewell.topic.isEmpty()) {
        int mid = 0;
        const QByteArray topic = m_farewell.topic.toUtf8();
        mosquitto_publish(m_client, &mid, topic.constData(), int(m_farewell.payload.size()), m_farewell.payload.constData(), 1, true);
    }
    // A deliberate disconnect sends no will; the network thread then ends on its own.
    mosquitto_disconnect(m_client);
    // Waits for the network thread to end, which the disconnect above brings about. Only then may
    // the client be destroyed, as a callback could still be using it.
    mosquitto_loop_stop(m_client, false);
    mosquitto_destroy(m_client);
}

void MqttClient::setFarewell(const QString& topic, const QByteArray& payload)
{
    // Only stored here: the destructor sends it, so a later call replaces an earlier one, and an
    // empty topic means no farewell.
    m_farewell = {topic, payload};
}

bool MqttClient::start(QString* error)
{
    if (m_started)
        return true;
    const QByteArray id = m_endpoint.clientId.toUtf8();
    // A null id makes the library choose a random one, which it allows only with a clean session
    // (the true). The last argument comes back to each callback as `self`.
    m_client = mosquitto_new(id.isEmpty() ? nullptr : id.constData(), true, this);
    if (!m_client) {
        *error = QStringLiteral("the MQTT library could not make a client");
        return false;
    }
    mosquitto_int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // Set before the network thread starts, so that not even the first connection goes unreported.
    mosquitto_connect_callback_set(m_client, &MqttClient::onConnect);
    mosquitto_disconnect_callback_set(m_client, &MqttClient::onDisconnect);
    mosquitto_message_callback_set(m_client, &MqttClient::onMessage);
    mosquitto_log_callback_set(m_client, &MqttClient::onLog);
    // An empty user connects without credentials, and the password is then ignored. A user with an
    // empty password is sent with no password at all.
    if (!m_endpoint.user.isEmpty()) {
        const QByteArray user = m_endpoint.user.toUtf8();
        const QByteArray password = m_endpoint.password.toUtf8();
        mosquitto_username_pw_set(m_client, user.constData(), password.isEmpty() ? nullptr : password.constData());
    }
    if (m_endpoint.tls) {
        const QByteArray ca = m_endpoint.ca.toLocal8Bit();
        // The library wants a CA file or a directory of certificates; with no file configured it
        // gets the directory.
        const int rc = ca.isEmpty() ? mosquitto_tls_set(m_client, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr)
                                    : mosquitto_tls_set(m_client, ca.constData(), nullptr, nullptr, nullptr, nullptr);
        // Verify the peer, nothing older than TLS 1.2, and the host name (insecure = false).
        if (rc != MOSQ_ERR_SUCCESS || mosquitto_tls_opts_set(m_client, 1, "tlsv1.2", nullptr) != MOSQ_ERR_SUCCESS
            || mosquitto_tls_insecure_set(m_client, false) != MOSQ_ERR_SUCCESS) {
            *error = QStringLiteral("the broker's CA file cannot be used: %1").arg(m_endpoint.ca.isEmpty() ? QStringLiteral("/etc/ssl/certs") : m_endpoint.ca);
            return false;
        }
    }
    // The will travels in the connect packet, so it must be set before connecting. Being retained,
    // it also reaches those who subscribe after the connection was lost.
    if (!m_will.topic.isEmpty()) {
        const QByteArray topic = m_will.topic.toUtf8();
        mosquitto_will_set(m_client, topic.constData(), int(m_will.payload.size()), m_will.payload.constData(), 1, true);
    }
    mosquitto_reconnect_delay_set(m_client, unsigned(m_endpoint.minReconnectSeconds), unsigned(m_endpoint.maxReconnectSeconds), true);
    const QByteArray host = m_endpoint.host.toUtf8();
    // Not reached yet is no error: the network thread keeps trying.
    const int rc = mosquitto_connect_async(m_client, host.constData(), m_endpoint.port, m_endpoint.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS)
        qCWarning(lcMqtt).noquote() << QStringLiteral("broker %1:%2 not reached yet: %3").arg(m_endpoint.host).arg(m_endpoint.port).arg(QString::fromUtf8(mosquitto_strerror(rc)));
    if (mosquitto_loop_start(m_client) != MOSQ_ERR_SUCCESS) {
        *error = QStringLiteral("the MQTT library could not start its network thread");
        return false;
    }
    m_started = true;
    return true;
}

bool MqttClient::publish(const QString& topic, const QByteArray& payload, bool retain)
{
    if (!m_client || !m_connected)
        return false;
    const QByteArray t = topic.toUtf8();
    // True means that the library took the message, not that the broker has acknowledged it: at
    // QoS 1 that comes later, on the network thread.
    const int rc = mosquitto_publish(m_client, nullptr, t.constData(), int(payload.size()), payload.constData(), 1, retain);
    if (rc != MOSQ_ERR_SUCCESS)
        qCWarning(lcMqtt) << "not published to" << topic << ":" << mosquitto_strerror(rc);
    return rc == MOSQ_ERR_SUCCESS;
}

void MqttClient::subscribe(const QString& pattern)
{
    // Before start() the request is dropped, not remembered.
    if (!m_client)
        return;
    const QByteArray p = pattern.toUtf8();
    mosquitto_subscribe(m_client, nullptr, p.constData(), 1);
}

void MqttClient::customEvent(QEvent* event)
{
    // The functions the callbacks post arrive here as events, in the owner's event loop. Without
    // this override none of them would run and no signal would be emitted.
    Handoff::run(event);
}

// The library calls these on its network thread: each hands on to the client's own thread.
void MqttClient::onConnect(mosquitto*, void* self, int rc)
{
    auto* client = static_cast<MqttClient*>(self);
    Handoff::post(client, [client, rc] {
        // A refusal is told through disconnected() with no connected() before it, so listeners
        // must not expect the two in pairs. m_connected needs no change.
        if (rc != 0) {
            qCWarning(lcMqtt) << "broker refused the connection:" << connackText(rc);
            emit client->disconnected(connackText(rc));
            return;
        }
        qCInfo(lcMqtt).noquote() << QStringLiteral("connected to the broker %1:%2").arg(client->m_endpoint.host).arg(client->m_endpoint.port);
        client->m_connected = true;
        emit client->connected();
    });
}

void MqttClient::onDisconnect(mosquitto*, void* self, int rc)
{
    auto* client = static_cast<MqttClient*>(self);
    Handoff::post(client, [client, rc] {
        const bool was = client->m_connected;
        client->m_connected = false;
        // Speaks only for a connection that was reported. After a refusal with code 5, for
        // example, onConnect has already given the reason and `was` is false, so listeners hear of
        // it once.
        if (was) {
            const QString reason = rc == 0 ? QStringLiteral("disconnected") : QString::fromUtf8(mosquitto_strerror(rc));
            qCWarning(lcMqtt) << "lost the broker:" << reason;
            emit client->disconnected(reason);
        }
    });
}

void MqttClient::onMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* client = static_cast<MqttClient*>(self);
    const QString topic = QString::fromUtf8(message->topic);
    // The message belongs to the library and is gone when the callback returns, so topic and
    // payload are copied before posting. The explicit length keeps zero bytes inside a payload.
    const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
    Handoff::post(client, [client, topic, payload] { emit client->messageReceived(topic, payload); });
}

// Runs on the network thread without a handoff: it touches no member, and Qt's logging may be used
// from any thread.
void MqttClient::onLog(mosquitto*, void*, int level, const char* text)
{
    // Errors and warnings (a TLS handshake that fails says why here); the rest is trace.
    if (level & (MOSQ_LOG_ERR | MOSQ_LOG_WARNING))
        qCWarning(lcMqtt).noquote() << text;
    else if (level & (MOSQ_LOG_NOTICE | MOSQ_LOG_INFO))
        qCDebug(lcMqtt).noquote() << text;
}
