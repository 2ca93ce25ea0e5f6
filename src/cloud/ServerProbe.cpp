/*
 * Races a TCP connect against a single-shot timer: success, socket error and time-out all meet in
 * finish(), which reports the first of them and closes the socket.
 */
#include "cloud/ServerProbe.h"

ServerProbe::ServerProbe(QObject* parent) : QObject(parent)
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { finish(false); });
    connect(&m_socket, &QTcpSocket::connected, this, [this] { finish(true); });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] { finish(false); });
}

void ServerProbe::probe(const QString& host, int port, int timeoutMs)
{
    m_socket.abort();
    m_probing = true;
    m_timeout.start(timeoutMs);
    m_socket.connectToHost(host, static_cast<quint16>(port));
}

void ServerProbe::finish(bool reachable)
{
    // The first outcome clears m_probing, so a late time-out or socket error cannot answer twice.
    if (!m_probing)
        return;
    m_probing = false;
    m_timeout.stop();
    m_socket.abort();
    emit answered(reachable);
}
