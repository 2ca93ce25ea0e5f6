#pragma once

#include <QHostAddress>
#include <QTcpServer>

#include <functional>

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
    // A server that stalls: connections are taken, but nothing passes either way until it
    // thaws, when everything held goes on as it came.
    void setFrozen(bool frozen);
    // The next thing a client sends reaches the server; the server's answer to it does not: the
    // connection drops instead, right after `beforeDrop` ran (what happens at the server meanwhile).
    void loseNextAnswer(std::function<void()> beforeDrop = {});
    // The path goes away (every connection, and new ones refused) when a client sends, after
    // `passing` more requests went through: the one after them never reaches the server.
    void goAwayAfter(int passing) { m_requestsBeforeGoingAway = passing; }

private:
    void pass(QTcpSocket* from, QTcpSocket* to);

    quint16 m_target;
    QHostAddress m_address;
    QHostAddress m_source;
    QTcpServer m_server;
    bool m_frozen = false;
    bool m_loseArmed = false;
    std::function<void()> m_beforeDrop;
    int m_requestsBeforeGoingAway = -1;
};
