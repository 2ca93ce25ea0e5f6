/*
 * Plays the server side of an FTP session over explicit TLS on loopback, in a thread of its own.
 * Two listeners turn incoming connections into TLS-capable sockets; control lines go to answer(),
 * which looks names up in the served files and replies. A download needs both a RETR and an
 * encrypted data channel, so sendPendingFile() is tried from either side and sends when the later
 * one arrives. Tests reach the file table, the drop name and the command log through blocking
 * queued calls, which keeps that state in one thread without a lock but would deadlock if made
 * from the server's own thread.
 */
#include "support/FakeFtpsServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QSslSocket>
#include <QThread>

// A listener that hands each connection over as a TLS-capable socket, still in clear.
class FakeFtpsServer::Listener : public QTcpServer
{
public:
    std::function<void(qintptr)> accepted;

protected:
    // Overridden so that QTcpServer doesn't build a plain QTcpSocket around the descriptor.
    // `accepted` must be set before listen(), since it is called unchecked.
    void incomingConnection(qintptr descriptor) override { accepted(descriptor); }
};

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The run's server certificate and key, beside the CA the clients pin.
QString tlsFile(const char* name)
{
    // With VANTOREL_FTP_CA at /run/x/ca.pem, "server.key" becomes /run/x/server.key.
    return QDir(QFileInfo(qEnvironmentVariable("VANTOREL_FTP_CA")).absolutePath()).filePath(QString::fromLatin1(name));
}

} // namespace

FakeFtpsServer::FakeFtpsServer()
    : m_control(new Listener), m_data(new Listener), m_thread(new QThread),
      m_certificate(readFile(tlsFile("server.pem"))), m_key(readFile(tlsFile("server.key")), QSsl::Rsa)
{
    // As children, the listeners follow this object in moveToThread() and are deleted with it.
    m_control->setParent(this);
    m_data->setParent(this);
    auto tlsSocket = [this](qintptr descriptor) {
        // Runs in the server's thread once that has started; the parent lets the destructor find
        // the socket.
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->setProtocol(QSsl::TlsV1_2OrLater);
        return socket;
    };
    m_control->accepted = [this, tlsSocket](qintptr descriptor) {
        m_client = tlsSocket(descriptor);
        connect(m_client, &QSslSocket::readyRead, this, [this] {
            // One readyRead can carry several lines, and answer() may null m_client on a drop, so
            // both are tested again before each line.
            while (m_client && m_client->canReadLine())
                answer(m_client->readLine().trimmed());
        });
        reply("220 Fake FTPS here");
    };
    m_data->accepted = [this, tlsSocket](qintptr descriptor) {
        m_dataSocket = tlsSocket(descriptor);
        // A new data connection starts unencrypted; a flag left over from the previous transfer
        // would let the file go out before the handshake.
        m_dataReady = false;
        connect(m_dataSocket, &QSslSocket::encrypted, this, [this] {
            m_dataReady = true;
            sendPendingFile();
        });
        // The handler keeps its own pointer because m_dataSocket may already be a newer connection
        // when this one disconnects; that newer one must not be cleared.
        QSslSocket* data = m_dataSocket;
        connect(data, &QSslSocket::disconnected, this, [this, data] {
            data->deleteLater();
            if (m_dataSocket == data)
                m_dataSocket = nullptr;
        });
        // Unlike the control channel, the data channel starts TLS at once, with no command before
        // it.
        m_dataSocket->startServerEncryption();
    };
    // Port 0 lets the system pick a free port, and listening before the constructor returns makes
    // port() usable right away.
    m_control->listen(QHostAddress::LocalHost, 0);
    m_data->listen(QHostAddress::LocalHost, 0);
    moveToThread(m_thread);
    m_thread->start();
}

FakeFtpsServer::~FakeFtpsServer()
{
    // Its sockets go in its own thread, then the thread.
    QMetaObject::invokeMethod(this, [this] {
        // Order matters: sockets are deleted in the thread they live in, and moveToThread() can
        // only push an object away from its current thread, so the handover to the application's
        // thread happens here, before the event loop is told to quit.
        qDeleteAll(findChildren<QSslSocket*>());
        m_control->close();
        m_data->close();
        moveToThread(QCoreApplication::instance()->thread());
        m_thread->quit();
    }, Qt::BlockingQueuedConnection);
    m_thread->wait();
    delete m_thread;
}

quint16 FakeFtpsServer::port() const
{
    return m_control->serverPort();
}

void FakeFtpsServer::serve(const QString& name, const QByteArray& content, qint64 announced)
{
    // Ten bytes served with `announced` 4 make SIZE answer "213 4", while RETR still sends ten.
    // The blocking call means the file is in place on return; serving a name again replaces it.
    QMetaObject::invokeMethod(this, [=, this] { m_files.insert(name, File{content, announced < 0 ? content.size() : announced}); },
                              Qt::BlockingQueuedConnection);
}

void FakeFtpsServer::dropOn(const QString& name)
{
    QMetaObject::invokeMethod(this, [=, this] { m_dropOn = name; }, Qt::BlockingQueuedConnection);
}

QStringList FakeFtpsServer::commands() const
{
    QStringList out;
    // Capturing `out` by reference works because the call blocks until the copy is made. The cast
    // is there because invokeMethod() takes a non-const object.
    QMetaObject::invokeMethod(const_cast<FakeFtpsServer*>(this), [&] { out = m_commands; }, Qt::BlockingQueuedConnection);
    return out;
}

void FakeFtpsServer::reply(const QByteArray& text)
{
    if (m_client)
        m_client->write(text + "\r\n");
}

void FakeFtpsServer::answer(const QByteArray& line)
{
    const QString text = QString::fromUtf8(line);
    const QByteArray verb = text.section(u' ', 0, 0).toUpper().toLatin1();
    // "RETR /pub/a.bin" gives the verb RETR and the argument "a.bin": directories are ignored, so
    // files are matched by bare name.
    const QString argument = text.section(u' ', 1).section(u'/', -1);
    if (m_client->isEncrypted())
        m_commands << QString::fromUtf8(line);
    if (!m_dropOn.isEmpty() && argument == m_dropOn && (verb == "SIZE" || verb == "RETR")) {
        m_client->abort(); // the server, or the path to it, is gone
        // Nulling the pointer ends the read loop that called this method and turns later replies
        // into no-ops.
        m_client = nullptr;
        return;
    }
    if (verb == "AUTH") {
        reply("234 Proceed with TLS");
        // The 234 has to leave in clear before the handshake begins, because the client waits for
        // it before starting TLS.
        m_client->flush();
        m_client->startServerEncryption();
    } else if (verb == "USER") {
        reply("331 Password please");
    } else if (verb == "PASS") {
        reply("230 Logged in");
    } else if (verb == "PBSZ" || verb == "PROT" || verb == "TYPE") {
        reply("200 OK");
    } else if (verb == "PWD") {
        reply("257 \"/\"");
    } else if (verb == "REST") {
        reply("350 Restarting");
    } else if (verb == "EPSV") {
        reply("229 Entering Extended Passive Mode (|||" + QByteArray::number(m_data->serverPort()) + "|)");
    } else if (verb == "SIZE") {
        const auto it = m_files.constFind(argument);
        reply(it == m_files.cend() ? QByteArray("550 No such file") : "213 " + QByteArray::number(it->announced));
    } else if (verb == "RETR") {
        const auto it = m_files.constFind(argument);
        if (it == m_files.cend()) {
            reply("550 No such file");
            return;
        }
        // The content is parked first. If the data channel is already encrypted, the call below
        // sends it; otherwise the `encrypted` handler does.
        m_pending = it->content;
        m_retrieving = true;
        reply("150 Opening data connection (" + QByteArray::number(it->announced) + " bytes)");
        sendPendingFile();
    } else if (verb == "QUIT") {
        reply("221 Bye");
        m_client->disconnectFromHost();
    } else {
        reply("502 Not here");
    }
}

void FakeFtpsServer::sendPendingFile()
{
    if (!m_retrieving || !m_dataReady || !m_dataSocket)
        return;
    // Cleared before writing, so that the other caller can't send the same file twice.
    m_retrieving = false;
    QSslSocket* data = m_dataSocket;
    data->write(m_pending);
    // All of it sent, the data channel closes and the control channel says the transfer is over.
    connect(data, &QSslSocket::encryptedBytesWritten, this, [this, data] {
        // Both counters must reach zero: one is plain data still to be encrypted, the other
        // encrypted data not yet written out. The state test keeps a signal that arrives once
        // closing has begun from producing a second 226.
        if (data->bytesToWrite() == 0 && data->encryptedBytesToWrite() == 0 && data->state() == QAbstractSocket::ConnectedState) {
            data->disconnectFromHost();
            reply("226 Transfer complete");
        }
    });
}
