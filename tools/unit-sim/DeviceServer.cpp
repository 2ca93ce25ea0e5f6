/*
 * Plays the unit's end of a TCP link on the loopback address. Bytes from each socket gather in
 * m_pending, and onData cuts them into four-letter requests, or hands them to onFirmwareData while
 * that socket's session is in a transfer. Request answers go out through reply, which applies the
 * faults that withhold, shorten or delay them; the programming reports bypass it. Buffers and
 * sessions are keyed by socket pointer and erased on disconnect, so delayed work holds a QPointer
 * and checks it before writing.
 */
#include "DeviceServer.h"

#include <QFile>
#include <QPointer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <QtEndian>

namespace {
QTextStream& out()
{
    // One stream shared by all callers; the Qt::endl they end with flushes it, so a line appears
    // at once even when stdout is a pipe.
    static QTextStream s(stdout);
    return s;
}
} // namespace

DeviceServer::DeviceServer(QObject* parent) : QObject(parent)
{
    // The last signal literal is split after \x10 because the hex escape would otherwise swallow
    // the following 1; left(3) then drops that 1 and leaves '-', '7', 0x10.
    networks = {
        {QByteArrayLiteral("HomeNet"), '3', QByteArrayLiteral("-45")},
        {QByteArray("Caf\xe9 G\xf3ra"), '4', QByteArray("-7\x10" "1", 4).left(3)}, // Latin-1 name, 0x10 in the signal
        {QByteArrayLiteral("Open Guest"), '0', QByteArrayLiteral("-80")},
    };
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting connections, so the queue is
        // emptied each time.
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                // The entries go before the socket does: a later socket may get the same address
                // and would otherwise inherit old bytes or a half-finished transfer.
                m_pending.remove(s);
                m_sessions.remove(s);
                // Deleted later because this runs inside a signal of the socket itself.
                s->deleteLater();
            });
        }
    });
}

bool DeviceServer::listen(quint16 port)
{
    // With port 0 the system picks a free port, which port() then reports.
    return m_server.listen(QHostAddress::LocalHost, port);
}

DeviceServer::Fault DeviceServer::faultFromName(const QString& name, bool* ok)
{
    static const QHash<QString, Fault> names = {{QStringLiteral("none"), Fault::None},   {QStringLiteral("silent"), Fault::Silent},
                                                {QStringLiteral("short"), Fault::Short}, {QStringLiteral("drop"), Fault::Drop},
                                                {QStringLiteral("slow"), Fault::Slow},   {QStringLiteral("badsum"), Fault::BadSum},
                                                {QStringLiteral("badheader"), Fault::BadHeader}};
    // An unknown name gives None just as "none" does, so only ok tells the two apart.
    if (ok)
        *ok = names.contains(name);
    return names.value(name, Fault::None);
}

DeviceServer::FirmwareFault DeviceServer::firmwareFaultFromName(const QString& name, bool* ok)
{
    static const QHash<QString, FirmwareFault> names = {{QStringLiteral("none"), FirmwareFault::None},
                                                        {QStringLiteral("nak"), FirmwareFault::NakBlock},
                                                        {QStringLiteral("bad-report"), FirmwareFault::BadReport},
                                                        {QStringLiteral("silent-end"), FirmwareFault::SilentEnd}};
    if (ok)
        *ok = names.contains(name);
    return names.value(name, FirmwareFault::None);
}

QByteArray DeviceServer::acknowledgement(const QByteArray& request) const
{
    // The answer is 0xAA and the XOR of all request bytes: "FUPD" is 46 55 50 44, which gives AA
    // 07, or AA 08 under BadSum.
    quint8 sum = 0;
    for (char b : request)
        sum ^= quint8(b);
    QByteArray r(2, char(fault == Fault::BadHeader ? 0x55 : 0xAA));
    r[1] = char(fault == Fault::BadSum ? quint8(sum + 1) : sum);
    return r;
}

QByteArray DeviceServer::scanReply() const
{
    QByteArray payload;
    // An entry is the name, its end byte, the security digit, ';', exactly three signal bytes and
    // ';'. "HomeNet" takes 14 bytes and the three default networks 47. Comparing addresses picks
    // out the first element even if another has equal contents.
    for (const Network& n : networks)
        payload += n.name + (nameEndsWith10 && &n == &networks.first() ? '\x10' : '\0') + n.security + ';'
                   + n.signal.leftJustified(3, ' ', true) + ';';
    QByteArray header(6, '\0');
    header[0] = char(0xA1);
    header[1] = char(fault == Fault::BadSum ? 0xA3 : 0xA2); // a wrong marker goes with the wrong checksums
    // Big-endian payload length without the header: 47 bytes give 00 2F. The last two header bytes
    // stay zero.
    qToBigEndian<quint16>(quint16(payload.size()), header.data() + 2);
    return header + payload;
}

void DeviceServer::reply(QTcpSocket* socket, QByteArray bytes)
{
    switch (fault) {
    case Fault::Silent:
        return;
    case Fault::Short:
        // The 7-byte identity is cut to 3 bytes and a 2-byte acknowledgement to 1; at least one
        // byte is kept.
        bytes.truncate(qMax<qsizetype>(1, bytes.size() / 2));
        break;
    case Fault::Slow: {
        // The client may disconnect during the wait; the QPointer is then null and nothing is
        // written.
        QPointer<QTcpSocket> s(socket);
        QTimer::singleShot(slowMs, this, [s, bytes] {
            if (s)
                s->write(bytes);
        });
        return;
    }
    // The other faults act elsewhere: Drop in onData, before an answer exists, and the two bad
    // acknowledgements where the bytes are built.
    default:
        break;
    }
    socket->write(bytes);
}

void DeviceServer::onData(QTcpSocket* socket)
{
    // TCP may split or join requests, so whatever is incomplete stays here until the next
    // readyRead.
    QByteArray& buf = m_pending[socket];
    buf += socket->readAll();
    // During a transfer the bytes are image data, which could contain a request code by chance, so
    // no codes are looked for.
    if (Session& session = m_sessions[socket]; session.firmware) {
        onFirmwareData(socket, session);
        return;
    }
    while (buf.size() >= 4) {
        const QByteArray code = buf.left(4);
        if (fault == Fault::Drop) {
            out() << "device: dropped connection on " << code << Qt::endl;
            // abort() can run the disconnected handler at once, which erases the entry buf refers
            // to; hence the clear comes first and the return right after.
            buf.clear();
            socket->abort();
            return;
        }
        if (code == "EISE") {
            buf.remove(0, 4);
            // C1 B2, the number in big-endian and a zero byte: 123456 is sent as C1 B2 00 01 E2 40
            // 00.
            QByteArray r(7, '\0');
            r[0] = char(0xC1);
            r[1] = char(0xB2);
            qToBigEndian<quint32>(eid, r.data() + 2);
            out() << "device: identity " << eid << Qt::endl;
            reply(socket, r);
        } else if (code == "NETS") {
            buf.remove(0, 4);
            out() << "device: scan" << Qt::endl;
            reply(socket, scanReply());
        } else if (code == "FUPD") {
            // Start of a firmware transfer: acknowledged with the XOR of the request.
            buf.remove(0, 4);
            out() << "device: firmware start" << Qt::endl;
            reply(socket, acknowledgement(code));
            Session& session = m_sessions[socket];
            // A fresh session, so a second transfer on the same connection counts and stores from
            // zero.
            session = Session{};
            session.firmware = true;
            if (!buf.isEmpty())
                onFirmwareData(socket, session);
            return;
        } else if (code == "SECO") {
            // The frame is 80 bytes including the code; a shorter buffer is left whole until the
            // rest arrives.
            if (buf.size() < 80)
                return;
            const QByteArray frame = buf.left(80);
            buf.remove(0, 80);
            out() << "device: provisioning frame " << frame.toHex() << Qt::endl;
            if (provisionAnswer == Provision::Silent)
                continue;
            QByteArray r(2, char(0xAA));
            r[1] = provisionAnswer == Provision::Accept ? 0x01 : 0x00;
            reply(socket, r);
            if (provisionAnswer == Provision::Accept)
                emit provisioned();
        } else {
            out() << "device: unknown request " << buf.toHex() << Qt::endl;
            // An unknown request has no known length, so there is no next request to find and the
            // whole buffer goes.
            buf.clear();
        }
    }
}

void DeviceServer::onFirmwareData(QTcpSocket* socket, Session& session)
{
    QByteArray& buf = m_pending[socket];
    while (buf.size() >= 256) {
        const QByteArray block = buf.left(256);
        buf.remove(0, 256);
        ++session.blocks;
        // The block is stored before the acknowledgement is decided, so a block answered with a
        // wrong sum is still part of the image.
        session.image += block;
        QByteArray ack = acknowledgement(block);
        if (firmwareFault == FirmwareFault::NakBlock && session.blocks == nakBlock) {
            ack[1] = char(quint8(ack[1]) ^ 0xFF);
            out() << "device: firmware block " << session.blocks << " not acknowledged" << Qt::endl;
        }
        if (blockDelayMs > 0) {
            QPointer<QTcpSocket> s(socket);
            // This delay comes before reply, so under the Slow fault slowMs is added to it.
            QTimer::singleShot(blockDelayMs, this, [this, s, ack] {
                if (s)
                    reply(s, ack);
            });
        } else {
            reply(socket, ack);
        }
    }
    // The end request is two bytes where a block would be 256: the sender waits for an answer
    // after each request, so two bytes that stay alone are the end.
    if (buf == QByteArray("\x1a\x5c", 2) && !session.endTimerArmed) {
        session.endTimerArmed = true;
        QPointer<QTcpSocket> s(socket);
        // An image block may itself begin with 1A 5C and arrive in pieces. If more bytes have come
        // after 20 ms, they are treated as block data; endTimerArmed keeps a second timer from
        // starting meanwhile.
        QTimer::singleShot(20, this, [this, s] {
            if (!s)
                return;
            // Looked up again instead of captured, since a reference into the hash may not survive
            // other sockets coming and going.
            Session& current = m_sessions[s];
            current.endTimerArmed = false;
            if (m_pending.value(s) == QByteArray("\x1a\x5c", 2))
                finishUpload(s);
            else
                onFirmwareData(s, current);
        });
    }
}

void DeviceServer::finishUpload(QTcpSocket* socket)
{
    Session& session = m_sessions[socket];
    // The two end bytes must not stay behind, because the next data on this socket is read as
    // four-letter requests again.
    m_pending[socket].clear();
    session.firmware = false;
    // 1A XOR 5C is 46, so the normal answer is AA 46.
    reply(socket, acknowledgement(QByteArray("\x1a\x5c", 2)));
    out() << "device: firmware end after " << session.blocks << " blocks, " << session.image.size() << " bytes" << Qt::endl;
    if (!firmwareOut.isEmpty()) {
        QFile file(firmwareOut);
        if (file.open(QIODevice::WriteOnly))
            file.write(session.image);
    }
    if (firmwareFault != FirmwareFault::SilentEnd)
        sendReports(socket);
}

void DeviceServer::sendReports(QTcpSocket* socket)
{
    // The reports of a unit programming itself: 16 %, 85 %, then 100 % and done.
    const QList<QByteArray> reports = {QByteArray("\xa0\x77\x10\x00", 4),
                                       firmwareFault == FirmwareFault::BadReport ? QByteArray("\xa0\x78\x55\x00", 4)
                                                                                 : QByteArray("\xa0\x77\x55\x00", 4),
                                       QByteArray("\xa0\x77\x64\x01", 4)};
    QPointer<QTcpSocket> s(socket);
    for (int i = 0; i < reports.size(); ++i) {
        // All timers are armed at once at growing delays: with reportMs 100 the reports leave
        // after 100, 200 and 300 ms. The report is copied into the lambda because the list is gone
        // by then.
        QTimer::singleShot(reportMs * (i + 1), this, [s, report = reports.at(i), last = i == reports.size() - 1] {
            if (!s)
                return;
            // Written directly, so the fault setting does not alter or hold back reports.
            s->write(report);
            if (last)
                out() << "device: firmware programmed, restarting" << Qt::endl;
        });
    }
}
