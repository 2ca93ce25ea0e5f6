#include "device/Exchanges.h"

#include <QtEndian>

namespace {

const Bilingual hostConnected{QStringLiteral("Host Połączony"), QStringLiteral("Host Connected")};

} // namespace

namespace Exchanges {

// C1 B2 00 01 E2 40 xx gives 0x0001E240, which is 123456. The last byte is not checked.
std::optional<quint32> parseIdentity(const QByteArray& reply)
{
    if (reply.size() != 7 || quint8(reply[0]) != 0xC1 || quint8(reply[1]) != 0xB2)
        return std::nullopt;
    return qFromBigEndian<quint32>(reply.constData() + 2);
}

// connected and eid are separate results: a unit that was reached but gave no valid reply has
// connected true and eid empty.
Identity queryIdentity(DeviceClient& client, const DeviceStatus& status)
{
    Identity out;
    client.readTimeoutMs = 2000;
    client.connectTimeoutMs = 2000;
    // If all four tries time out, this takes 4 x 2000 ms plus 3 x 200 ms, 8.6 s in all.
    out.connected = client.connectWithRetries(4, {});
    if (!out.connected) {
        status({QStringLiteral("Host Not Connected"), QStringLiteral("Host Not Connected")});
        return out;
    }
    status({QStringLiteral("Host Connected"), QStringLiteral("Host Connected")});
    // Up to 2 s for the answer, then only what has arrived: a short reply is not waited for again.
    if (client.write(QByteArrayLiteral("EISE")) && client.waitForData(client.timing.identityReplyMs) >= 7) {
        if (auto reply = client.readExactly(7))
            out.eid = parseIdentity(*reply);
    }
    client.readTimeoutMs = 2000;
    client.disconnect();
    return out;
}

Provision provision(DeviceClient& client, const QByteArray& frame, const DeviceStatus& status)
{
    Provision out;
    out.connected = client.connectWithRetries(5, [&](bool ok) {
        if (!ok)
            status({QStringLiteral("Host Niepołączony."), QStringLiteral("Host Not Connected")});
    });
    if (out.connected) {
        // Set before the write, whose own deadline is taken from the same time-out.
        client.readTimeoutMs = client.timing.provisionReplyMs;
        if (client.write(frame)) {
            if (auto reply = client.readExactly(2))
                out.reply = *reply;
        }
    }
    client.readTimeoutMs = 600;
    if (out.connected)
        status(hostConnected);
    // readExactly() yields both bytes or none, so a missing reply becomes 00 00, which accepted()
    // turns down.
    out.reply = out.reply.leftJustified(2, '\0', true);
    client.disconnect();
    return out;
}

// The code is an ASCII digit used as an index: '3' gives "WPA2_PSK". Any other character gives an
// empty text.
QString securityText(char code)
{
    static const char* const names[] = {"OPEN",           "WEP",      "WPA-PSK",       "WPA2_PSK", "WPA_WPA2_PSK",
                                        "WPA2_ENTERPRICE", "WPA3_PSK", "WPA2_WPA3_PSK", "WAPI",     "OWE"};
    if (code < '0' || code > '9')
        return {};
    return QString::fromLatin1(names[code - '0']);
}

// A record is the name, a 00 or 10 byte, a security digit, a skipped byte, three signal bytes and
// another skipped byte. For "Home" 10 '3' 10 "-52" 10 the name ends at 4, the digit is at 5, the
// signal starts at 7 and the next record at 11. Each pass moves on by at least 7 bytes, so the
// loop ends on any payload.
QList<Network> parseScanPayload(const QByteArray& payload)
{
    QList<Network> out;
    const qsizetype n = payload.size();
    qsizetype pos = 0;
    auto byteAt = [&](qsizetype i) { return i < n ? payload[i] : '\0'; };
    while (pos < n) {
        Network net;
        qsizetype end = pos;
        while (end < n && payload[end] != '\0' && payload[end] != '\x10')
            ++end;
        net.name = QString::fromLatin1(payload.mid(pos, end - pos)); // one character per byte
        pos = end + 1;
        // A record cut short by the end of the payload keeps what it has; nothing past N is read.
        if (pos < n)
            net.security = securityText(byteAt(pos));
        pos += 2;
        QByteArray signal = pos < n ? payload.mid(pos, qMin<qsizetype>(3, n - pos)) : QByteArray();
        // A signal shorter than three characters may bring 10 bytes with it, which are removed;
        // the step to the next record stays fixed.
        signal.replace('\x10', QByteArray());
        net.signal = QString::fromLatin1(signal);
        pos += 4;
        out << net;
        // Four bytes or fewer after a record are taken as a remainder, not as another network.
        if (pos + 4 >= n)
            break;
    }
    return out;
}

// The flags in Scan are set one after another, so the caller can tell how far the scan got. The
// list is all or nothing: if the payload falls short, networks stays empty and complete stays
// false.
Scan scanNetworks(DeviceClient& client, const DeviceStatus& status)
{
    Scan out;
    out.connected = client.connectWithRetries(5, [&](bool ok) {
        if (!ok)
            status({QStringLiteral("Host Niepołączono"), QStringLiteral("Host Not Connected")});
    });
    QByteArray header;
    if (out.connected) {
        client.readTimeoutMs = 1000;
        if (client.write(QByteArrayLiteral("NETS"))) {
            // The write ran under the 1 s limit; the wait for the header needs the longer scan
            // time.
            client.readTimeoutMs = client.timing.scanReplyMs;
            if (auto h = client.readExactly(6))
                header = *h;
        }
    }
    client.readTimeoutMs = 600;
    if (out.connected)
        status(hostConnected);
    out.headerArrived = header.size() == 6;
    out.headerValid = out.headerArrived && quint8(header[0]) == 0xA1 && quint8(header[1]) == 0xA2;
    if (out.headerValid) {
        client.readTimeoutMs = 2000;
        // Bytes 2 and 3 hold the payload length: 00 2C announces 44 bytes. A length of 0 counts as
        // a complete scan with no networks. Bytes 4 and 5 are not looked at.
        const int length = qFromBigEndian<quint16>(header.constData() + 2);
        if (auto payload = client.readExactly(length)) {
            out.networks = parseScanPayload(*payload);
            out.complete = true;
        }
    }
    client.disconnect();
    return out;
}

// For "NETS" this is 4E ^ 45 ^ 54 ^ 53 = 0C, so its acknowledgement would be AA 0C. Empty input
// gives 0.
quint8 xorChecksum(const QByteArray& bytes)
{
    quint8 sum = 0;
    for (char b : bytes)
        sum ^= quint8(b);
    return sum;
}

std::optional<QString> openDeviceLink(DeviceClient& client, const DeviceStatus& status)
{
    const bool ok = client.connectWithRetries(
        4,
        [&](bool connected) {
            if (!connected)
                status({QStringLiteral("Host Niepołączony."), QStringLiteral("Host Not Connected")});
        },
        true);
    if (ok)
        return std::nullopt;
    return QStringLiteral("Unable to connect to host after multiple attempts.");
}

Ack sendAcknowledged(DeviceClient& client, const QByteArray& request, int responseBytes)
{
    const quint8 checksum = xorChecksum(request);
    client.readTimeoutMs = client.timing.acknowledgementMs;
    if (!client.write(request))
        return {false, QStringLiteral("Error writing to TCP client: ") + client.lastError()};
    const auto reply = client.readExactly(responseBytes);
    if (!reply)
        return {false, QStringLiteral("Error reading from TCP client: ") + client.lastError()};
    return judgeAcknowledgement(checksum, *reply);
}

Ack judgeAcknowledgement(quint8 checksum, const QByteArray& reply)
{
    // Only the first two bytes are judged, even when more were asked for.
    if (reply.size() >= 2) {
        if (quint8(reply[0]) != 0xAA)
            return {false, QStringLiteral("Invalid response header")};
        if (quint8(reply[1]) != checksum)
            return {false, QStringLiteral("Checksum mismatch! Expected: %1, Received: %2").arg(checksum).arg(quint8(reply[1]))};
    }
    return {true, {}};
}

} // namespace Exchanges
