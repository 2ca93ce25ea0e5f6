#pragma once

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

// Whether a database server answers at all: a connection opened, the server's greeting awaited,
// and closed; no login, nothing written. A server that takes the connection but sends no greeting
// (stalled, or something in front of it that accepts for it) does not count. Cheap enough to ask
// often while the real exchanges back off. Runs on the thread it lives on without blocking it.
class ServerProbe : public QObject
{
    Q_OBJECT
public:
    explicit ServerProbe(QObject* parent = nullptr);

    // Starts a probe (ending one still under way); answered by `answered`.
    void probe(const QString& host, int port, int timeoutMs);
    bool isProbing() const { return m_probing; }

signals:
    void answered(bool reachable);

private:
    void finish(bool reachable);

    QTcpSocket m_socket;
    QTimer m_timeout;
    bool m_probing = false;
};
