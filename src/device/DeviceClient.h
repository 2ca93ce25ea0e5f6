#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

// The one TCP client of the device link. Lives on the device link's worker thread; every call
// blocks there, bounded by the client's time-outs. The time-outs are properties of the client:
// an exchange that changes them leaves them for the exchanges that follow.
class DeviceClient
{
public:
    DeviceClient();
    ~DeviceClient();
    DeviceClient(const DeviceClient&) = delete;
    DeviceClient& operator=(const DeviceClient&) = delete;

    void setEndpoint(const QString& host, int port);
    QString host() const { return m_host; }
    int port() const { return m_port; }

    int connectTimeoutMs = 500;
    int readTimeoutMs = 200;

    // How long the exchanges wait for the unit's answers. Tests shorten them.
    struct Timing
    {
        int identityReplyMs = 2000;
        int provisionReplyMs = 10000;
        int scanReplyMs = 9000;
        int acknowledgementMs = 5000;
    };
    Timing timing;
    static constexpr int retryWaitMs = 200;

    // One connection attempt, bounded by the connect time-out.
    bool connectOnce();
    // Up to `attempts` tries with 200 ms after each failure but the last (or after every failure
    // when `waitAfterLast`); `afterAttempt(ok)` runs after each try. True when connected.
    bool connectWithRetries(int attempts, const std::function<void(bool)>& afterAttempt, bool waitAfterLast = false);
    bool isConnected() const;

    // One write of all bytes.
    bool write(const QByteArray& bytes);
    // Waits until exactly `count` bytes have arrived, at most the read time-out; nullopt otherwise.
    std::optional<QByteArray> readExactly(int count);
    // Waits up to `timeoutMs` for any data; returns how many bytes are waiting.
    qint64 waitForData(int timeoutMs);
    void disconnect();
    // Disconnects and frees the socket (on the thread that made it).
    void release();

    QString lastError() const { return m_lastError; }

private:
    QString m_host;
    int m_port = 0;
    std::unique_ptr<QTcpSocket> m_socket;
    QString m_lastError;
};
