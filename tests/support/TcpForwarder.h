#pragma once

#include <QHostAddress>
#include <QTcpServer>

// A TCP forwarder on loopback in front of a server: a stand-in for the path to it. It listens on
// `listenAddress` (any 127.x address) and passes bytes both ways to 127.0.0.1:`target`; close()
// stops listening and drops every connection, as a network that goes away.
class TcpForwarder : public QObject
{
public:
    explicit TcpForwarder(quint16 target, const QHostAddress& listenAddress = QHostAddress::LocalHost, quint16 port = 0);
    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    bool listen(quint16 port);
    void close();
    // The address the forwarded connections come from (127.0.0.1 unless set): what the server
    // sees as the client's.
    void setSourceAddress(const QHostAddress& address) { m_source = address; }

private:
    quint16 m_target;
    QHostAddress m_address;
    QHostAddress m_source;
    QTcpServer m_server;
};
