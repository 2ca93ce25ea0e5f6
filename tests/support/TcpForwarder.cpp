/*
 * Relays TCP bytes between clients and a local server, and can stall, cut or close that path on
 * request. An accepted client socket becomes a child of the forwarder and owns the socket that
 * goes to the server; pass() tells the direction of the data from this parentage. Both readyRead
 * signals end in pass(), where the fault settings are applied before anything is written on.
 */
#include "support/TcpForwarder.h"

#include <QTcpSocket>

TcpForwarder::TcpForwarder(quint16 target, const QHostAddress& listenAddress, quint16 port)
    : m_target(target), m_address(listenAddress)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* in = m_server.nextPendingConnection()) {
            in->setParent(this);
            // Deleting `in` deletes `out` too, and setFrozen() finds the pair again through this
            // parent.
            auto* out = new QTcpSocket(in);
            if (!m_source.isNull())
                out->bind(m_source);
            out->connectToHost(QHostAddress::LocalHost, m_target);
            connect(in, &QTcpSocket::readyRead, out, [this, in, out] { pass(in, out); });
            connect(out, &QTcpSocket::readyRead, in, [this, in, out] { pass(out, in); });
            connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
            connect(in, &QTcpSocket::disconnected, in, &QObject::deleteLater);
        }
    });
    listen(port);
}

void TcpForwarder::pass(QTcpSocket* from, QTcpSocket* to)
{
    if (m_frozen)
        return; // held in the socket until the path thaws
    const bool toServer = from->parent() == this;
    QTcpSocket* in = toServer ? from : to;
    if (!toServer && in->property("losing").toBool()) {
        // The answer the client waits for: gone with the connection.
        if (m_beforeDrop)
            std::exchange(m_beforeDrop, {})();
        to->abort();
        from->abort();
        return;
    }
    if (toServer && m_loseArmed) {
        m_loseArmed = false;
        in->setProperty("losing", true);
    }
    // goAwayAfter(2) counts 2, 1, 0 over two forwarded reads; the third finds 0 and closes. Back
    // at -1, the count is off for connections made after a new listen().
    if (toServer && m_requestsBeforeGoingAway == 0) {
        m_requestsBeforeGoingAway = -1;
        close();
        return;
    }
    if (toServer && m_requestsBeforeGoingAway > 0)
        --m_requestsBeforeGoingAway;
    to->write(from->readAll());
}

void TcpForwarder::setFrozen(bool frozen)
{
    m_frozen = frozen;
    if (frozen)
        return;
    // Bytes that arrived while frozen have already had their readyRead, so they are passed on here
    // without waiting for another.
    for (QTcpSocket* in : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        auto* out = in->findChild<QTcpSocket*>();
        if (!out)
            continue;
        if (in->bytesAvailable() > 0)
            pass(in, out);
        if (out->bytesAvailable() > 0)
            pass(out, in);
    }
}

void TcpForwarder::loseNextAnswer(std::function<void()> beforeDrop)
{
    m_loseArmed = true;
    m_beforeDrop = std::move(beforeDrop);
}

bool TcpForwarder::listen(quint16 port)
{
    return m_server.listen(m_address, port);
}

void TcpForwarder::close()
{
    m_server.close();
    for (QTcpSocket* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly))
        socket->abort();
}
