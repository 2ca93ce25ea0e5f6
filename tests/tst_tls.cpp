// The links to the servers are encrypted and the servers' certificates checked, or they are refused.
#include "app/LoginService.h"
#include "cloud/DatabaseLink.h"
#include "firmware/FtpSession.h"
#include "support/AppFixture.h"
#include "support/TcpForwarder.h"
#include "ui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTcpSocket>
#include <QTest>

using LoginService::Outcome;
Q_DECLARE_METATYPE(LoginService::Outcome)

namespace {

// A server that greets like MariaDB but offers no TLS, and keeps what a client sends it.
class PlainGreeter : public QObject
{
public:
    PlainGreeter()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            // Whatever the client answers ends the conversation: nothing more is needed of it.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                received += socket->readAll();
                socket->disconnectFromHost();
            });
            socket->write(greeting());
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QByteArray received;

private:
    // Protocol 10 greeting; capabilities: long password, connect with database, protocol 4.1,
    // transactions, secure connection, plugin auth; not CLIENT_SSL (0x0800).
    static QByteArray greeting()
    {
        const quint32 caps = 0x00000001 | 0x00000008 | 0x00000200 | 0x00002000 | 0x00008000 | 0x00080000;
        QByteArray p;
        p += char(10);
        p += QByteArray("5.5.5-10.11.0-fake") + '\0';
        p += QByteArray("\x01\x00\x00\x00", 4);              // connection id
        p += QByteArray("abcdefgh") + '\0';                  // scramble, first part
        p += char(caps & 0xff);
        p += char((caps >> 8) & 0xff);
        p += char(45);                                       // utf8mb4
        p += QByteArray("\x02\x00", 2);                      // status
        p += char((caps >> 16) & 0xff);
        p += char((caps >> 24) & 0xff);
        p += char(21);                                       // scramble length
        p += QByteArray(10, '\0');
        p += QByteArray("ijklmnopqrst") + '\0';              // scramble, second part
        p += QByteArray("mysql_native_password") + '\0';
        QByteArray packet;
        packet += char(p.size() & 0xff);
        packet += char((p.size() >> 8) & 0xff);
        packet += char((p.size() >> 16) & 0xff);
        packet += char(0);
        return packet + p;
    }
    QTcpServer m_server;
};

// An FTP server that knows nothing of TLS: it answers AUTH with 500 and keeps what it is sent.
class PlainFtp : public QObject
{
public:
    PlainFtp()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine();
                    received += line;
                    socket->write(line.startsWith("USER") ? "331 Password please\r\n"
                                  : line.startsWith("PASS") ? "230 In\r\n"
                                                            : "500 Not understood\r\n");
                }
            });
            socket->write("220 Plain FTP here\r\n");
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QByteArray received;

private:
    QTcpServer m_server;
};

// A file in the folder the test FTP server serves.
void publish(const QString& name, const QByteArray& content)
{
    QFile f(QDir(TestDb::ftpFolder()).filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup);
}

} // namespace

class TestTls : public QObject
{
    Q_OBJECT

    template <typename Job>
    auto run(DatabaseLink& link, Job job)
    {
        using R = std::invoke_result_t<Job&, DbSession&>;
        std::optional<R> out;
        link.post(this, job, [&](R r) { out = std::move(r); });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(out.has_value(), 20000); }();
        return out.value_or(R{});
    }

    Outcome logIn(const DatabaseEndpoint& endpoint)
    {
        DatabaseLink link(endpoint);
        return run(link, [](DbSession& s) { return LoginService::attempt(s, QStringLiteral("nobody1234"), QStringLiteral("pw"), {1000, 100}); });
    }

private slots:
    void initTestCase() { MessageBox::setRecording(true); }

    // The link the tests and the program use: encrypted, with the private CA pinned.
    void theLinkIsEncrypted()
    {
        DatabaseLink link(TestDb::endpoint());
        const auto [encrypted, cipher] = run(link, [](DbSession& s) {
            auto q = s.exec(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS WHERE VARIABLE_NAME = 'SSL_CIPHER'"));
            return std::make_pair(s.isEncrypted(), q && q->next() ? q->value(0).toString() : QString());
        });
        QVERIFY(encrypted);
        QVERIFY2(!cipher.isEmpty(), "the server sees no cipher");
    }

    // Never silently in clear: each of these is refused before anything of the login is sent.
    void refusedLinks_data()
    {
        QTest::addColumn<int>("tls");
        QTest::addColumn<QString>("ca");
        QTest::addColumn<bool>("otherName");
        QTest::addColumn<Outcome>("outcome");
        const QString right = qEnvironmentVariable("VANTOREL_DB_CA");
        const QString other = qEnvironmentVariable("VANTOREL_DB_OTHER_CA");
        QTest::newRow("a certificate another CA signed") << int(TlsMode::Required) << other << false << Outcome::ServerNotTrusted;
        QTest::newRow("preferred, a certificate another CA signed") << int(TlsMode::Preferred) << other << false
                                                                    << Outcome::ServerNotTrusted;
        QTest::newRow("another host name") << int(TlsMode::Required) << right << true << Outcome::ServerNotTrusted;
        QTest::newRow("no CA: the system's, which do not know it") << int(TlsMode::Required) << QString() << false
                                                                   << Outcome::ServerNotTrusted;
        // The server takes encrypted connections only: a client in clear gets nowhere.
        QTest::newRow("in clear") << int(TlsMode::Off) << QString() << false << Outcome::TimedOut;
    }
    void refusedLinks()
    {
        QFETCH(int, tls);
        QFETCH(QString, ca);
        QFETCH(bool, otherName);
        QFETCH(Outcome, outcome);
        DatabaseEndpoint ep = TestDb::endpoint();
        ep.tls = TlsMode(tls);
        ep.ca = ca;
        std::unique_ptr<TcpForwarder> forwarder;
        if (otherName) {
            // 127.0.0.2 in front of the database: the same server, by a name its certificate does not hold.
            forwarder = std::make_unique<TcpForwarder>(quint16(ep.port), QHostAddress(QStringLiteral("127.0.0.2")));
            QVERIFY(forwarder->isListening());
            ep.host = QStringLiteral("127.0.0.2");
            ep.port = forwarder->port();
        }
        QCOMPARE(logIn(ep), outcome);
        if (otherName) {
            // The chain verified (it is the right CA); the name is what failed.
            DatabaseLink link(ep);
            const QString error = run(link, [](DbSession& s) { s.EnsureMyConnection(); return s.lastError(); });
            QVERIFY2(error.contains(QLatin1String("Validation of SSL server certificate failed")), qPrintable(error));
        }
    }

    // A server (or something posing as one) that offers no encryption: with tls=required the
    // program stops before sending the login; "preferred" goes on in clear, which is why the
    // program says so at start when the configuration does not ask for TLS.
    void serverWithoutTls()
    {
        PlainGreeter greeter;
        DatabaseEndpoint ep = TestDb::endpoint();
        ep.port = greeter.port();
        ep.user = QStringLiteral("secret-user");
        ep.password = QStringLiteral("secret-password");
        QCOMPARE(logIn(ep), Outcome::ServerNotEncrypted);
        QVERIFY2(!greeter.received.contains("secret-user"), greeter.received.constData());

        ep.tls = TlsMode::Preferred;
        ep.ca.clear();
        logIn(ep);
        QVERIFY(greeter.received.contains("secret-user"));
    }

    // The login window says why, in the user's language.
    void loginWindowSaysTheCertificateIsNotTrusted()
    {
        DeploymentConfig cfg = TestDb::config();
        cfg.database.ca = qEnvironmentVariable("VANTOREL_DB_OTHER_CA");
        AppFixture f(cfg);
        f.logIn(QStringLiteral("someone1"), QStringLiteral("pw"));
        QTRY_VERIFY_WITH_TIMEOUT(!MessageBox::recorded().isEmpty(), 15000);
        QCOMPARE(MessageBox::takeRecorded(), QStringList{LoginService::refusal(Outcome::ServerNotTrusted).pl});
        QVERIFY(!f.session().isLoginOk);
    }

    // The update server: FTPS with its CA pinned works; another CA, or a server without TLS when
    // it is required, is refused, and the password never goes out in clear.
    void ftpLinks()
    {
        publish(QStringLiteral("tls-check.bin"), "signed bytes");
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("tls-check.bin"));
        const FtpEndpoint right = TestDb::config().ftp;
        {
            FtpSession ftp(right);
            QVERIFY2(ftp.download(QStringLiteral("tls-check.bin"), local), qPrintable(ftp.lastError()));
        }
        FtpEndpoint other = right;
        other.ca = qEnvironmentVariable("VANTOREL_DB_OTHER_CA");
        {
            FtpSession ftp(other);
            QVERIFY(!ftp.download(QStringLiteral("tls-check.bin"), local));
            QVERIFY2(ftp.lastError().contains(QLatin1String("certificate is not trusted")), qPrintable(ftp.lastError()));
        }
        PlainFtp plain;
        FtpEndpoint clear = right;
        clear.port = plain.port();
        clear.password = QStringLiteral("never-in-clear");
        std::optional<bool> ok;
        QString error;
        QThread worker; // libcurl blocks: the fake server answers from this thread's event loop
        QObject onWorker;
        onWorker.moveToThread(&worker);
        worker.start();
        QMetaObject::invokeMethod(&onWorker, [&] {
            FtpSession ftp(clear);
            ftp.connectTimeoutMs = 3000;
            ok = ftp.download(QStringLiteral("tls-check.bin"), local);
            error = ftp.lastError();
        });
        QTRY_VERIFY_WITH_TIMEOUT(ok.has_value(), 15000);
        worker.quit();
        worker.wait();
        QVERIFY(!*ok);
        QVERIFY2(error.contains(QLatin1String("offers no encryption")), qPrintable(error));
        QVERIFY2(!plain.received.contains("never-in-clear"), plain.received.constData());
        QVERIFY(plain.received.contains("AUTH"));
    }

    // The file changes between the size the server announced and the transfer: longer or shorter,
    // it is not the file that was announced, and the copy already there stays.
    void downloadIsCappedAtTheAnnouncedSize_data()
    {
        QTest::addColumn<QByteArray>("changedTo");
        QTest::newRow("grew") << QByteArray(4096, 'x');
        QTest::newRow("shrank") << QByteArray("ab");
    }
    void downloadIsCappedAtTheAnnouncedSize()
    {
        QFETCH(QByteArray, changedTo);
        publish(QStringLiteral("changing.bin"), "announced size");
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("changing.bin"));
        QFile previous(local);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("the previous image");
        previous.close();
        FtpSession ftp(TestDb::config().ftp);
        const std::optional<qint64> announced = ftp.size(QStringLiteral("changing.bin"));
        QCOMPARE(announced, std::optional<qint64>(14));
        publish(QStringLiteral("changing.bin"), changedTo);
        QVERIFY(!ftp.fetch(QStringLiteral("changing.bin"), local, *announced));
        QVERIFY2(ftp.lastError().contains(QLatin1String("announced")), qPrintable(ftp.lastError()));
        QVERIFY(previous.open(QIODevice::ReadOnly));
        QCOMPARE(previous.readAll(), QByteArray("the previous image"));
    }
};

QTEST_MAIN(TestTls)
#include "tst_tls.moc"
