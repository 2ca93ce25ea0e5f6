#include "app/SecretStore.h"
#include "app/SessionServices.h"
#include "app/Settings.h"
#include "firmware/FirmwareInstaller.h"
#include "support/PublisherKey.h"
#include "support/TestDb.h"
#include "support/UnitSimProcess.h"
#include "ui/LoginWindow.h"
#include "ui/MainWindow.h"
#include "ui/MessageBox.h"
#include "ui/ProgramRun.h"
#include "ui/VantorelApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Starts this test program as a child with `arguments`; it says "closing" when its window closes
// (within `saysMs`). How long it then takes to end; -1 when it never said so or did not end.
qint64 msFromCloseToEnd(QProcess& child, const QStringList& arguments, int saysMs)
{
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted())
        return -1;
    QByteArray output;
    if (!QTest::qWaitFor([&] { return (output += child.readAllStandardOutput()).contains("closing"); }, saysMs)) {
        output += child.readAllStandardError();
        qWarning("%s", output.constData());
        return -1;
    }
    QElapsedTimer clock;
    clock.start();
    if (!QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 10000))
        return -1;
    return clock.elapsed();
}

// The program as it runs, with its database behind a server that accepts and never answers:
// the window is closed while the link waits for the server's greeting.
int runChild(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    MessageBox::setRecording(true);
    QTemporaryDir dir;
    Settings settings(std::make_unique<QSettings>(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat));
    MemorySecretStore secrets;
    DeploymentConfig config = TestDb::config();
    config.database.host = QStringLiteral("127.0.0.1");
    config.database.port = QString::fromLatin1(argv[2]).toInt();
    config.database.name = config.database.user = config.database.password = QStringLiteral("x");
    auto vantorel = std::make_unique<VantorelApp>(config, settings, secrets);
    VantorelApp* program = vantorel.get();
    QTimer::singleShot(0, &app, [program] {
        program->loginWindow().findChild<QPushButton*>(QStringLiteral("Button2"))->click(); // the database is asked now
        QTimer::singleShot(800, program->loginWindow().window(), [program] {
            std::puts("closing");
            std::fflush(stdout);
            program->mainWindow().close();
        });
    });
    return runProgram(std::move(vantorel), settings);
}

// The program during a firmware upload to a unit that acknowledges each block slowly: the window
// is closed while blocks are still going out. (Run in the sanitized build too: a step of the
// transfer that reached a part already gone would be caught there.)
int runUploadChild(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    MessageBox::setRecording(true);
    QTemporaryDir dir;
    Settings settings(std::make_unique<QSettings>(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat));
    MemorySecretStore secrets;
    const PublisherKey publisher;
    QFile image(dir.filePath(QStringLiteral("image.bin")));
    image.open(QIODevice::WriteOnly);
    image.write(QByteArray(256 * 200, '\x5a'));
    image.close();
    publisher.signFile(image.fileName());
    DeploymentConfig config = TestDb::config();
    config.device.port = QString::fromLatin1(argv[2]).toInt();
    config.wifi.ssid = QStringLiteral("Vantorel_Config");
    config.update.publisherKey = publisher.publicBase64();
    auto vantorel = std::make_unique<VantorelApp>(config, settings, secrets);
    VantorelApp* program = vantorel.get();
    QTimer::singleShot(0, &app, [program, path = image.fileName()] {
        program->loginWindow().findChild<QPushButton*>(QStringLiteral("Button2"))->click();
        FirmwareInstaller& installer = program->services().firmwareInstaller();
        QObject::connect(&installer, &FirmwareInstaller::step, program->loginWindow().window(), [program](const ImageTransfer::Event& e) {
            if (e.kind == ImageTransfer::Event::Kind::BlockSent && e.current == 3) {
                std::puts("closing");
                std::fflush(stdout);
                program->mainWindow().close();
            }
        });
        installer.install(path);
    });
    return runProgram(std::move(vantorel), settings);
}

} // namespace

class TestShutdown : public QObject
{
    Q_OBJECT
private slots:
    // Closing ends the program within 2 s, even while the database link waits on a server.
    void closingEndsTheProgramWhileTheLinkWaits()
    {
        QTcpServer silent;
        QList<QTcpSocket*> held;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* s = silent.nextPendingConnection())
                held << s; // accepted, never answered
        });
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QProcess child;
        const qint64 ended = msFromCloseToEnd(child, {QStringLiteral("--child"), QString::number(silent.serverPort())}, 10000);
        QVERIFY(ended >= 0);
        QVERIFY(!held.isEmpty()); // the link was waiting on the silent server
        qInfo("the program ended %lld ms after its window closed", ended);
        QVERIFY2(ended < 2000, qPrintable(QString::number(ended)));
        QCOMPARE(child.exitCode(), 0);
    }

    // Closing during an upload ends the program cleanly and promptly; the transfer's steps still
    // on their way reach nothing that is gone.
    void closingDuringAnUpload()
    {
        UnitSimProcess unit({QStringLiteral("--block-delay"), QStringLiteral("50")});
        QProcess child;
        const qint64 ended = msFromCloseToEnd(child, {QStringLiteral("--upload-child"), QString::number(unit.devicePort())}, 15000);
        QVERIFY(ended >= 0);
        qInfo("the program ended %lld ms after its window closed during an upload", ended);
        QVERIFY2(ended < 3000, qPrintable(QString::number(ended)));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
        QVERIFY(unit.output().contains(QLatin1String("firmware start")));
    }
};

int main(int argc, char* argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--upload-child") == 0)
        return runUploadChild(argc, argv);
    QApplication app(argc, argv);
    TestShutdown test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shutdown.moc"
