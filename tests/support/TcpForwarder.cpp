#include "support/TcpForwarder.h"

#include <QTcpSocket>

TcpForwarder::TcpForwarder(quint16 target, const QHostAddress& listenAddress, quint16 port)
    : m_target(target), m_address(listenAddress)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* in = m_server.nextPendingConnection()) {
            in->setParent(this);
            auto* out = new QTcpSocket(in);
            if (!m_source.isNull())
                out->bind(m_source);
            out->connectToHost(QHostAddress::LocalHost, m_target);
            connect(in, &QTcpSocket::readyRead, out, [in, out] { out->write(in->readAll()); });
            connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
            connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
            connect(in, &QTcpSocket::disconnected, in, &QObject::deleteLater);
        }
    });
    listen(port);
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
