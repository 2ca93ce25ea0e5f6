#include "cloud/ServerProbe.h"

ServerProbe::ServerProbe(QObject* parent) : QObject(parent)
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { finish(false); });
    // The greeting's packet: a 4-byte header, then protocol version 10. An error packet (0xFF:
    // too many connections, a blocked host) is a server that would not take the poll either.
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
        if (m_socket.bytesAvailable() < 5)
            return;
        const QByteArray start = m_socket.peek(5);
        finish(quint8(start.at(4)) == 10);
    });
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
