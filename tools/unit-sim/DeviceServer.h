#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// The unit's side of the device link on a loopback port: the identity query, the network scan,
// Wi-Fi provisioning and the acknowledged start of a firmware transfer, with switchable faults.
class DeviceServer : public QObject
{
    Q_OBJECT
public:
    enum class Fault {
        None,
        Silent,   // read requests, answer nothing
        Short,    // send only the first half of each reply
        Drop,     // close the connection when a request arrives
        Slow,     // answer after slowMs
        BadSum,   // acknowledge with a wrong checksum, and a wrong scan marker
        BadHeader, // acknowledge with 0x55 where 0xAA belongs
    };
    enum class Provision { Accept, Refuse, Silent };

    explicit DeviceServer(QObject* parent = nullptr);
    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }

    quint32 eid = 123456;
    Fault fault = Fault::None;
    int slowMs = 3000;
    Provision provisionAnswer = Provision::Accept;
    // Networks the unit "sees": name (Latin-1), security digit, signal (3 bytes, may hold 0x10).
    struct Network
    {
        QByteArray name;
        char security;
        QByteArray signal;
    };
    QList<Network> networks;
    bool nameEndsWith10 = false; // the first network's name ends with 0x10 instead of 0x00

    static Fault faultFromName(const QString& name, bool* ok = nullptr);

    // The firmware side: after the start request, 256-byte blocks until the end request, then
    // programming reports at `reportMs`.
    enum class FirmwareFault {
        None,
        NakBlock,   // block number `nakBlock` (from 1) is answered with a wrong checksum
        BadReport,  // the second programming report begins A0 78
        SilentEnd,  // no programming report after the end
    };
    FirmwareFault firmwareFault = FirmwareFault::None;
    int nakBlock = 1;
    int blockDelayMs = 0;           // before each block's acknowledgement
    int reportMs = 100;             // between programming reports
    QString firmwareOut;            // where the received image is written, when set
    static FirmwareFault firmwareFaultFromName(const QString& name, bool* ok = nullptr);

signals:
    // The unit accepted home Wi-Fi credentials (it would now restart and try that network).
    void provisioned();

private:
    struct Session
    {
        bool firmware = false;  // between the start and the end request
        QByteArray image;       // the blocks received, in order
        int blocks = 0;
        bool endTimerArmed = false;
    };

    void onData(QTcpSocket* socket);
    void onFirmwareData(QTcpSocket* socket, Session& session);
    void finishUpload(QTcpSocket* socket);
    void sendReports(QTcpSocket* socket);
    void reply(QTcpSocket* socket, QByteArray bytes);
    QByteArray acknowledgement(const QByteArray& request) const;
    QByteArray scanReply() const;

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QHash<QTcpSocket*, Session> m_sessions;
};
