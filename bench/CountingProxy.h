#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QThread>

#include <atomic>
#include <memory>

// A TCP proxy on loopback between the program and its database server, on a thread of its own. It
// counts what crosses it and can hold every client-to-server packet back for a while, so the
// database is as far away as a real cloud server.
//   round trips: the times the client speaks after the server has answered (or first),
//   bytes:       both directions.
class CountingProxy
{
public:
    CountingProxy(QHostAddress target, quint16 targetPort);
    ~CountingProxy();
    CountingProxy(const CountingProxy&) = delete;
    CountingProxy& operator=(const CountingProxy&) = delete;

    quint16 port() const { return m_port; }
    void setDelayMs(int ms) { m_delayMs = ms; }

    struct Counts
    {
        qint64 roundTrips = 0;
        qint64 bytesToServer = 0;
        qint64 bytesToClient = 0;
    };
    Counts counts() const { return {m_roundTrips, m_toServer, m_toClient}; }
    void resetCounts();

private:
    friend class ProxyServer;
    friend class ProxyConnection;
    QThread m_thread;
    quint16 m_port = 0;
    std::atomic<int> m_delayMs{0};
    std::atomic<qint64> m_roundTrips{0};
    std::atomic<qint64> m_toServer{0};
    std::atomic<qint64> m_toClient{0};
};
