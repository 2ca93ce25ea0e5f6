#include "app/SecretStore.h"
#include "app/Settings.h"
#include "support/TestDb.h"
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
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::number(silent.serverPort())});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        QTRY_VERIFY2_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains("closing"),
                                  qPrintable(QString::fromUtf8(output + child.readAllStandardError())), 10000);
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 10000);
        QVERIFY(!held.isEmpty()); // the link was waiting on the silent server
        qInfo("the program ended %lld ms after its window closed", clock.elapsed());
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(child.exitCode(), 0);
    }
};

int main(int argc, char* argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestShutdown test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shutdown.moc"
