/*
 * Relays TCP connections to a target server, counting bytes and round trips, with an optional
 * delay on the way to the server. ProxyServer accepts on the proxy's thread and makes a
 * ProxyConnection per client, which pairs the client's socket with one to the target. Client bytes
 * pass through a timed queue, while answers are written straight back. The connections share the
 * counters of one CountingProxy, which are atomic because its owner uses them from another thread.
 */
#include "CountingProxy.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <deque>

// One proxied connection. Client packets wait in a queue until their time has come; the server's
// answers pass at once (the delay stands for the whole round trip).
class ProxyConnection : public QObject
{
public:
    ProxyConnection(QTcpSocket* client, const QHostAddress& target, quint16 port, CountingProxy& proxy, QObject* parent)
        : QObject(parent), m_client(client), m_proxy(proxy)
    {
        m_client->setParent(this);
        m_server.setParent(this);
        // Otherwise small packets could be held back to be joined, adding time beyond the set
        // delay.
        m_client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_server.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_release.setSingleShot(true);
        m_release.setTimerType(Qt::PreciseTimer);
        m_clock.start();
        connect(&m_release, &QTimer::timeout, this, [this] { releaseDue(); });
        connect(m_client, &QTcpSocket::readyRead, this, [this] { fromClient(); });
        connect(&m_server, &QTcpSocket::readyRead, this, [this] { fromServer(); });
        // Client bytes that arrive before the target has accepted wait in the queue for this
        // signal.
        connect(&m_server, &QTcpSocket::connected, this, [this] { releaseDue(); });
        connect(m_client, &QTcpSocket::disconnected, this, [this] { m_server.disconnectFromHost(); deleteLater(); });
        connect(&m_server, &QTcpSocket::disconnected, this, [this] { m_client->disconnectFromHost(); });
        m_server.connectToHost(target, port);
    }

private:
    void fromClient()
    {
        const QByteArray bytes = m_client->readAll();
        if (bytes.isEmpty())
            return;
        // Only a change of speaker counts: several client packets in a row are one round trip.
        if (m_serverSpokeLast) {
            ++m_proxy.m_roundTrips;
            m_serverSpokeLast = false;
        }
        m_proxy.m_toServer += bytes.size();
        // Stamped on arrival: bytes read at 120 ms with a delay of 50 are due at 170, even if the
        // delay is changed meanwhile.
        m_queue.push_back({m_clock.elapsed() + m_proxy.m_delayMs.load(), bytes});
        releaseDue();
    }

    void fromServer()
    {
        const QByteArray bytes = m_server.readAll();
        m_proxy.m_toClient += bytes.size();
        m_serverSpokeLast = true;
        m_client->write(bytes);
    }

    void releaseDue()
    {
        if (m_server.state() != QAbstractSocket::ConnectedState)
            return;
        const qint64 now = m_clock.elapsed();
        while (!m_queue.empty() && m_queue.front().due <= now) {
            m_server.write(m_queue.front().bytes);
            m_queue.pop_front();
        }
        // One timer is enough: it waits for the front packet, and later ones never overtake it.
        if (!m_queue.empty())
            m_release.start(static_cast<int>(m_queue.front().due - now));
    }

    struct Packet
    {
        qint64 due;
        QByteArray bytes;
    };
    QTcpSocket* m_client;
    QTcpSocket m_server;
    CountingProxy& m_proxy;
    std::deque<Packet> m_queue;
    QTimer m_release;
    QElapsedTimer m_clock;
    bool m_serverSpokeLast = true; // the server's greeting comes first; the client's answer is a round trip
};

class ProxyServer : public QTcpServer
{
public:
    ProxyServer(QHostAddress target, quint16 port, CountingProxy& proxy) : m_target(target), m_port(port), m_proxy(proxy) {}

protected:
    void incomingConnection(qintptr handle) override
    {
        auto* client = new QTcpSocket;
        client->setSocketDescriptor(handle);
        // No pointer is kept: it deletes itself when the client disconnects, or goes with the
        // server, its parent.
        new ProxyConnection(client, m_target, m_port, m_proxy, this);
    }

private:
    QHostAddress m_target;
    quint16 m_port;
    CountingProxy& m_proxy;
};

CountingProxy::CountingProxy(QHostAddress target, quint16 targetPort)
{
    m_thread.setObjectName(QStringLiteral("proxy"));
    m_thread.start();
    // Made without a parent, since Qt does not move a child object to another thread.
    auto* server = new ProxyServer(target, targetPort, *this);
    server->moveToThread(&m_thread);
    // The server has to listen on its own thread. The blocking call has m_port set before the
    // constructor returns; port 0 lets the system pick a free one.
    QMetaObject::invokeMethod(
        server, [this, server] {
            server->listen(QHostAddress::LocalHost, 0);
            m_port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    QObject::connect(&m_thread, &QThread::finished, server, &QObject::deleteLater);
}

CountingProxy::~CountingProxy()
{
    // The connections refer to this object's counters, so their thread must end before the members
    // go.
    m_thread.quit();
    m_thread.wait();
}

void CountingProxy::resetCounts()
{
    m_roundTrips = 0;
    m_toServer = 0;
    m_toClient = 0;
}
