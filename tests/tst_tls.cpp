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

// Something on the path that poses as the database server: its greeting offers no TLS (the bit a
// stripping proxy clears), and when the client answers, it asks the client to switch to the
// clear-text plugin, that is, to send the password as it is. It keeps every byte it is sent.
class StrippingServer : public QObject
{
public:
    StrippingServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                const QByteArray bytes = socket->readAll();
                received += bytes;
                if (++m_answers == 1 && bytes.size() > 4)
                    socket->write(packet(char(bytes.at(3) + 1), QByteArray("\xfe", 1) + "mysql_clear_password" + '\0'));
                else
                    socket->disconnectFromHost();
            });
            socket->write(packet(0, greeting()));
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QByteArray received;

private:
public:
    static QByteArray packet(char sequence, const QByteArray& payload)
    {
        QByteArray p;
        p += char(payload.size() & 0xff);
        p += char((payload.size() >> 8) & 0xff);
        p += char((payload.size() >> 16) & 0xff);
        p += sequence;
        return p + payload;
    }
public:
    // Protocol 10 greeting; capabilities: long password, connect with database, protocol 4.1,
    // transactions, secure connection, plugin auth; CLIENT_SSL (0x0800) only when asked.
    static QByteArray greeting(bool offerTls = false)
    {
        const quint32 caps = 0x00000001 | 0x00000008 | 0x00000200 | 0x00002000 | 0x00008000 | 0x00080000 | (offerTls ? 0x0800 : 0);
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
        return p;
    }
    QTcpServer m_server;
    int m_answers = 0;
};

// The TLS versions a ClientHello offers: its supported_versions extension, or the one version in
// its header when it has none (and then every version below it too).
QList<int> offeredTlsVersions(const QByteArray& hello)
{
    auto at = [&](qsizetype i) { return i < hello.size() ? int(quint8(hello.at(i))) : -1; };
    auto u16 = [&](qsizetype i) { return at(i) < 0 || at(i + 1) < 0 ? -1 : at(i) << 8 | at(i + 1); };
    if (at(0) != 0x16 || at(5) != 0x01) // a handshake record holding a ClientHello
        return {};
    qsizetype i = 9;                    // record header (5) and handshake header (4)
    const int legacy = u16(i);
    i += 2 + 32;                        // version, random
    i += 1 + at(i);                     // session id
    i += 2 + u16(i);                    // cipher suites
    i += 1 + at(i);                     // compression methods
    const qsizetype end = i + 2 + u16(i);
    for (i += 2; i + 4 <= end && i + 4 <= hello.size();) {
        const int type = u16(i), length = u16(i + 2);
        if (type == 0x002b) {
            QList<int> versions;
            for (qsizetype v = i + 5; v + 1 < i + 4 + length; v += 2)
                versions << u16(v);
            return versions;
        }
        i += 4 + length;
    }
    return {0x0300, legacy};
}

// A server that offers TLS and keeps the first bytes of it the client sends: its ClientHello.
class HelloCatcher : public QObject
{
public:
    explicit HelloCatcher(bool ftp)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this, ftp] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, ftp] {
                m_buffer += socket->readAll();
                if (ftp && !m_tls) {
                    if (m_buffer.contains("AUTH")) {
                        m_buffer.clear();
                        m_tls = true;
                        socket->write("234 Go ahead\r\n");
                    }
                    return;
                }
                if (!ftp && !m_tls && m_buffer.size() >= 36) { // the SSL request packet, then TLS
                    m_buffer.remove(0, 36);
                    m_tls = true;
                }
                if (m_tls && m_buffer.size() > 5 && m_buffer.size() >= 5 + (quint8(m_buffer.at(3)) << 8 | quint8(m_buffer.at(4)))) {
                    hello = m_buffer;
                    socket->abort();
                }
            });
            socket->write(ftp ? QByteArray("220 Catcher\r\n") : StrippingServer::packet(0, StrippingServer::greeting(true)));
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QByteArray hello;

private:
    QTcpServer m_server;
    QByteArray m_buffer;
    bool m_tls = false;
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
            const QString error = run(link, [](DbSession& s) { s.ensureConnected(); return s.lastError(); });
            QVERIFY2(error.contains(QLatin1String("Validation of SSL server certificate failed")), qPrintable(error));
        }
    }

    // Something on the path strips TLS from the greeting and asks for the password in clear. For
    // every way the configuration can set the link and both kinds of account, nothing of the
    // login crosses in clear unless the file says tls=off, and the password itself never does.
    void strippingProxyLearnsNoPassword_data()
    {
        QTest::addColumn<QByteArray>("tlsLines"); // the INI's [database] tls= and ca= lines
        QTest::addColumn<bool>("ownAccount");
        QTest::addColumn<Outcome>("outcome");
        const QByteArray ca = "ca=" + qgetenv("VANTOREL_DB_CA") + '\n';
        const struct
        {
            const char* name;
            QByteArray lines;
            Outcome outcome;
        } modes[] = {{"required", "tls=required\n" + ca, Outcome::ServerNotEncrypted},
                     {"preferred with a CA", "tls=preferred\n" + ca, Outcome::ServerNotEncrypted},
                     {"preferred without a CA", "tls=preferred\n", Outcome::ServerNotEncrypted},
                     {"no tls key", "", Outcome::ServerNotEncrypted},
                     {"off", "tls=off\n", Outcome::UnsafeLogin}};
        for (const auto& m : modes) {
            QTest::addRow("%s, shared account", m.name) << m.lines << false << m.outcome;
            QTest::addRow("%s, own account", m.name) << m.lines << true << m.outcome;
        }
    }
    void strippingProxyLearnsNoPassword()
    {
        QFETCH(QByteArray, tlsLines);
        QFETCH(bool, ownAccount);
        QFETCH(Outcome, outcome);
        StrippingServer path;
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("vantorel.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[database]\nhost=127.0.0.1\nport=" + QByteArray::number(path.port()) + "\nname=cloud\n"
                  "user=deployment-user\npassword=deployment-secret\naccounts=" + (ownAccount ? "own" : "shared") + '\n' + tlsLines);
        ini.close();
        ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const DeploymentConfig cfg = DeploymentConfig::load(ini.fileName());
        QVERIFY2(cfg.isComplete(), qPrintable(cfg.problemMessage()));
        DatabaseLink link(cfg.database);
        const Outcome got = run(link, [](DbSession& s) {
            return LoginService::attempt(s, QStringLiteral("owner-login"), QStringLiteral("owner-secret"), {1000, 100});
        });
        QCOMPARE(got, outcome);
        for (const char* secret : {"owner-secret", "deployment-secret"})
            QVERIFY2(!path.received.contains(secret), path.received.toHex().constData());
        if (cfg.database.tls != TlsMode::Off) {
            for (const char* name : {"owner-login", "deployment-user"})
                QVERIFY2(!path.received.contains(name), path.received.constData());
        }
    }

    // Both clients offer TLS 1.2 and 1.3 and nothing older, as their ClientHello tells a server.
    void clientsOfferTls12AtLeast_data()
    {
        QTest::addColumn<bool>("ftp");
        QTest::newRow("database") << false;
        QTest::newRow("update server") << true;
    }
    void clientsOfferTls12AtLeast()
    {
        QFETCH(bool, ftp);
        HelloCatcher server(ftp);
        std::optional<bool> done;
        QThread worker; // both clients block: the catcher answers from this thread's event loop
        QObject onWorker;
        onWorker.moveToThread(&worker);
        worker.start();
        QMetaObject::invokeMethod(&onWorker, [&] {
            if (ftp) {
                FtpEndpoint ep = TestDb::config().ftp;
                ep.port = server.port();
                FtpSession session(ep);
                session.connectTimeoutMs = 3000;
                session.stallTimeoutMs = 2000;
                session.size(QStringLiteral("x.bin"));
            } else {
                DatabaseEndpoint ep = TestDb::endpoint();
                ep.port = server.port();
                DbSession session(ep);
                session.ensureConnected();
            }
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 20000);
        worker.quit();
        worker.wait();
        const QList<int> versions = offeredTlsVersions(server.hello);
        QVERIFY2(!versions.isEmpty(), server.hello.toHex().constData());
        for (int v : versions)
            QVERIFY2(v == 0x0303 || v == 0x0304 || (v & 0x0f0f) == 0x0a0a, qPrintable(QString::number(v, 16))); // 1.2, 1.3, GREASE
    }

    // "localhost" is a host name like another: TCP to the configured port, not the client
    // library's Unix socket; a socket is used only when the configuration names one.
    void localhostIsTcpAndASocketIsNamed()
    {
        DatabaseEndpoint ep = TestDb::endpoint();
        ep.host = QStringLiteral("localhost");
        DatabaseLink link(ep);
        QVERIFY(run(link, [](DbSession& s) { return s.ensureConnected() && s.isEncrypted(); }));
        ep.socket = qEnvironmentVariable("VANTOREL_DB_SOCKET");
        DatabaseLink local(ep);
        const QString error = run(local, [](DbSession& s) { s.ensureConnected(); return s.lastError(); });
        // Through the socket the server sees a client of 'localhost', whom the account does not name.
        QVERIFY2(error.contains(QLatin1String("@'localhost'")), qPrintable(error));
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
