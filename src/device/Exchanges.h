#pragma once

#include "device/DeviceLink.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The exchanges with the unit over the device link. Each runs on the device worker with the
// shared client, opens the connection, does its one request and reply, and disconnects.
namespace Exchanges {

// --- identity query (registration window) ---
struct Identity
{
    bool connected = false;
    std::optional<quint32> eid;
};
Identity queryIdentity(DeviceClient& client, const DeviceStatus& status);
// A 7-byte reply "C1 B2 e e e e x": the identifier, big-endian.
std::optional<quint32> parseIdentity(const QByteArray& reply);

// --- Wi-Fi provisioning ---
struct Provision
{
    bool connected = false;
    QByteArray reply; // always 2 bytes; missing bytes are 0
    bool accepted() const { return reply.size() == 2 && quint8(reply[0]) == 0xAA && quint8(reply[1]) == 0x01; }
};
Provision provision(DeviceClient& client, const QByteArray& frame, const DeviceStatus& status);

// --- network scan ---
struct Network
{
    QString name;
    QString security;
    QString signal;
};
struct Scan
{
    bool connected = false;
    bool headerArrived = false; // 6 bytes came back
    bool headerValid = false;   // and began A1 A2
    bool complete = false;      // and the whole list it announced arrived
    QList<Network> networks;
};
Scan scanNetworks(DeviceClient& client, const DeviceStatus& status);
QList<Network> parseScanPayload(const QByteArray& payload);
QString securityText(char code);

// --- acknowledged send (firmware transfer) ---
// Opens the link: 4 attempts with 200 ms after each failure. The error text when it fails.
std::optional<QString> openDeviceLink(DeviceClient& client, const DeviceStatus& status);
struct Ack
{
    bool ok = false;
    QString message; // why not, in English
};
// Sends one request and checks the unit's answer AA + XOR of the request.
Ack sendAcknowledged(DeviceClient& client, const QByteArray& request, int responseBytes = 2);
// The answer to a request whose XOR is `checksum`: AA and that XOR. (A one-byte answer, where one
// byte is all that is asked for, is not judged.)
Ack judgeAcknowledgement(quint8 checksum, const QByteArray& reply);
quint8 xorChecksum(const QByteArray& bytes);

} // namespace Exchanges
