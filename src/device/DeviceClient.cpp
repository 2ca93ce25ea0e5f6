/*
 * Gives the exchanges blocking connect, write and read calls over one QTcpSocket, with time-outs
 * bounding the waits. connectOnce() creates the socket on first use, so it belongs to the calling
 * thread, and later attempts reuse it until release() frees it. A failed connect, write or read
 * leaves its reason in m_lastError.
 */
#include "device/DeviceClient.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>

DeviceClient::DeviceClient() = default;

DeviceClient::~DeviceClient()
{
    disconnect();
}

void DeviceClient::setEndpoint(const QString& host, int port)
{
    m_host = host;
    m_port = port;
}

bool DeviceClient::connectOnce()
{
    if (!m_socket)
        m_socket = std::make_unique<QTcpSocket>();
    // Drops an earlier connection together with its unread bytes, so an old reply cannot be taken
    // for the answer to a new request.
    m_socket->abort();
    // Small requests go out at once.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->connectToHost(m_host, static_cast<quint16>(m_port));
    if (m_socket->waitForConnected(connectTimeoutMs)) {
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    }
    // Read before abort(), which resets the socket's error text.
    m_lastError = m_socket->errorString();
    m_socket->abort();
    return false;
}

// Four failed tries pause three times, 600 ms in all, or 800 ms with waitAfterLast. An
// interruption is noticed only between tries and returns false without calling afterAttempt.
bool DeviceClient::connectWithRetries(int attempts, const std::function<void(bool)>& afterAttempt, bool waitAfterLast)
{
    for (int i = 1; i <= attempts; ++i) {
        if (QThread::currentThread()->isInterruptionRequested())
            return false;
        const bool ok = connectOnce();
        if (afterAttempt)
            afterAttempt(ok);
        if (ok)
            return true;
        if (i < attempts || waitAfterLast)
            QThread::msleep(retryWaitMs);
    }
    return false;
}

bool DeviceClient::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

// True means the bytes were handed to the operating system, not that the unit has received them.
bool DeviceClient::write(const QByteArray& bytes)
{
    if (!isConnected()) {
        m_lastError = QStringLiteral("not connected");
        return false;
    }
    if (m_socket->write(bytes) != bytes.size()) {
        m_lastError = m_socket->errorString();
        return false;
    }
    QDeadlineTimer deadline(qMax(readTimeoutMs, 1000)); // a write never waits less than a second
    // One wait may send only part of the bytes; the single deadline is shared by all the waits.
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(static_cast<int>(qMax<qint64>(deadline.remainingTime(), 1)))) {
            m_lastError = m_socket->errorString();
            return false;
        }
    }
    return true;
}

// Bytes that arrived before the connection closed still count if there are enough of them. On
// failure nothing is taken out: a partial reply stays buffered until it is read or the next
// connectOnce() drops it.
std::optional<QByteArray> DeviceClient::readExactly(int count)
{
    if (!m_socket) {
        m_lastError = QStringLiteral("not connected");
        return std::nullopt;
    }
    QDeadlineTimer deadline(readTimeoutMs);
    while (m_socket->bytesAvailable() < count) {
        if (deadline.hasExpired() || m_socket->state() != QAbstractSocket::ConnectedState) {
            m_lastError = m_socket->state() == QAbstractSocket::ConnectedState
                              ? QStringLiteral("Read timed out after %1 ms").arg(readTimeoutMs)
                              : QStringLiteral("Connection closed by the unit");
            return std::nullopt;
        }
        // Data may come in pieces, say 4 bytes and then 2 of 6, so each wait gets only the time
        // that is left, and at least 1 ms.
        m_socket->waitForReadyRead(static_cast<int>(qMax<qint64>(deadline.remainingTime(), 1)));
    }
    return m_socket->read(count);
}

// Returns at the first bytes to arrive, which may be only part of a reply, and leaves them in the
// buffer.
qint64 DeviceClient::waitForData(int timeoutMs)
{
    if (!m_socket)
        return 0;
    if (m_socket->bytesAvailable() == 0)
        m_socket->waitForReadyRead(timeoutMs);
    return m_socket->bytesAvailable();
}

void DeviceClient::disconnect()
{
    if (!m_socket)
        return;
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->disconnectFromHost();
        // With nothing left to send the socket may already be closed here; otherwise it gets 200
        // ms before abort() cuts it off.
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->waitForDisconnected(200);
    }
    m_socket->abort();
}

void DeviceClient::release()
{
    disconnect();
    m_socket.reset();
}
