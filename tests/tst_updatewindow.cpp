#include "app/PasswordHash.h"
#include "app/PollCycle.h"
#include "support/AppFixture.h"
#include "support/PublisherKey.h"
#include "support/UnitSimProcess.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "firmware/WifiModuleWatch.h"
#include "ui/UpdateWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTimer>


namespace {

void publish(const QString& name, const QByteArray& bytes)
{
    QFile f(QDir(TestDb::ftpFolder()).filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The longest time the event loop went without running a 20 ms beat.
struct StallMeter
{
    StallMeter()
    {
        clock.start();
        QObject::connect(&beat, &QTimer::timeout, &beat, [this] {
            worst = qMax(worst, clock.elapsed() - last);
            last = clock.elapsed();
        });
        beat.start(20);
    }
    QElapsedTimer clock;
    QTimer beat;
    qint64 last = 0;
    qint64 worst = 0;
};

} // namespace

// The update window end to end: the catalogue, the downloads and the cache while logged in, the
// Wi-Fi module and configuration-mode requests, the installer's signature; then, offline on the
// configuration network, the list from the cache and the image's transfer to the unit.
class TestUpdateWindow : public QObject
{
    Q_OBJECT
private slots:
    void init() { MessageBox::setRecording(true); }

    void loggedInThenOffline()
    {
        const PublisherKey publisher;
        const QString tag = TestDb::uniqueLogin(QStringLiteral("w"));
        QByteArray image(1000, '\0');
        for (char& c : image)
            c = char(QRandomGenerator::global()->bounded(256));
        const QByteArray installer = "#!/bin/sh\nexit 0\n";
        const QByteArray sig = publisher.sign(installer);
        publish(tag + QStringLiteral("-303.bin"), image);
        publish(tag + QStringLiteral("-303.bin.sig"), publisher.sign(image));
        publish(tag + QStringLiteral("-setup.sh"), installer);
        publish(tag + QStringLiteral("-setup.sh.sig"), sig);

        TestDb db;
        db.exec(QStringLiteral("DELETE FROM sx_version"));
        db.exec(QStringLiteral("INSERT INTO sx_version (ID, last_ver, ver_name, file_name, new_functions, Firm_ver4, Firm_File4, ESP_ver, "
                               "ESP_details) VALUES (1, 210, '2.10', :inst, 'Quieter fans', '303', :img, '1.0.5', 'Wi-Fi fixes'), "
                               "(2, 0, '', '', '', '', '', '', ''), (3, 0, '', '', '', '', '', '', '')"),
                {{QStringLiteral(":inst"), QString(tag + QStringLiteral("-setup.sh"))}, {QStringLiteral(":img"), QString(tag + QStringLiteral("-303.bin"))}});
        const QString login = TestDb::uniqueLogin(QStringLiteral("upd"));
        db.createLoginAccount(login, QStringLiteral("pw"));

        QTemporaryDir folder;
        QTemporaryDir out;
        UnitSimProcess unit(login, 500,
                            {QStringLiteral("--device-port"), QStringLiteral("any"), QStringLiteral("--firmware-out"),
                             out.filePath(QStringLiteral("received.bin")), QStringLiteral("--report-ms"), QStringLiteral("20"),
                             QStringLiteral("--wifi-update-delay"), QStringLiteral("500")});
        QVERIFY(unit.waitForReports(1));
        QFile ssidFile(folder.filePath(QStringLiteral("ssid.txt")));
        auto setNetwork = [&](const char* ssid) {
            QVERIFY(ssidFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ssidFile.write(QByteArray(ssid) + '\n');
            ssidFile.close();
        };
        setNetwork("Home");
        DeploymentConfig cfg = TestDb::config();
        cfg.update.folder = folder.filePath(QStringLiteral("updates"));
        cfg.update.publisherKey = publisher.publicBase64();
        cfg.device.port = unit.devicePort();
        cfg.wifi.ssid.clear();
        cfg.wifi.ssidFile = ssidFile.fileName();

        {
            AppFixture f(cfg);
            QStringList launched;
            f.app->updateWindow().setLauncher([&](const QString& path) {
                launched << path;
                return true;
            });
            QVERIFY(f.logInAndWait(login, QStringLiteral("pw")));
            QTRY_COMPARE(f.text("LabelFirmware"), QStringLiteral("Firmware ver 3.02"));
            UpdateWindow& w = f.app->updateWindow();
            auto label = [&](const char* name) { return w.findChild<QLabel*>(QString::fromLatin1(name)); };
            auto button = [&](const char* name) { return w.findChild<QPushButton*>(QString::fromLatin1(name)); };
            auto* images = w.findChild<QTableWidget*>(QStringLiteral("StringGrid1"));

            StallMeter stalls;
            QTest::mouseClick(f.main<QPushButton>("Button2"), Qt::LeftButton); // "Update.."
            QVERIFY(w.isVisible());
            QVERIFY(!f.services().poll().isEnabled());
            QTRY_COMPARE_WITH_TIMEOUT(label("Label1")->text(), QStringLiteral("Nowa Wersja 2.10 dostepna. Zaktualizowac ?"), 15000);
            QVERIFY(button("Button1")->isEnabled());
            QCOMPARE(images->item(0, 0)->text(), QStringLiteral("3.03"));
            QCOMPARE(label("Label2")->text(), QStringLiteral("Quieter fans\r\n"));
            QCOMPARE(label("Label3")->text(), QStringLiteral("Aktualnie.\r\nFirmware ver 3.02"));
            QCOMPARE(label("Label3")->property("upToDate").toBool(), false);
            QCOMPARE(label("LabelWiFiFirmwareVersion")->text(), QStringLiteral("Wi-Fi Firmware ver. nr. 1.0.4"));
            QTRY_COMPARE(fileBytes(QDir(cfg.update.folder).filePath(tag + QStringLiteral("-303.bin"))), image);
            QVERIFY(fileBytes(QDir(cfg.update.folder).filePath(QStringLiteral("FData.txt"))).startsWith("302\r\n210\r\n2.10\r\n"));
            QTRY_VERIFY(button("Button_ConfigON")->isEnabled() && !button("Button_ConfigOFF")->isEnabled()); // the word says off
            QVERIFY(button("Button_ConfigON")->isVisible());
            qInfo("longest stall of the event loop while the window read and downloaded: %lld ms", stalls.worst);
            QVERIFY2(stalls.worst < 250, qPrintable(QString::number(stalls.worst)));

            // Configuration mode on: stored, the notice, the program ends.
            QTest::mouseClick(button("Button_ConfigON"), Qt::LeftButton);
            QTRY_COMPARE(f.exits, 1);
            QCOMPARE(MessageBox::takeRecorded().value(0).left(44), QStringLiteral("Właczono zdalnie tryb konfiguracji. Nastąpi "));
            QVERIFY(button("Button_ConfigOFF")->isEnabled());
            QVERIFY(unit.waitForOutput(QStringLiteral("configuration mode on")));
            QTest::mouseClick(button("Button_ConfigOFF"), Qt::LeftButton);
            QVERIFY(unit.waitForOutput(QStringLiteral("configuration mode off")));
            // The Wi-Fi module: chosen, requested, answered by the unit.
            auto* module = w.findChild<QTableWidget*>(QStringLiteral("StringGrid2"));
            QCOMPARE(module->item(0, 0)->text(), QStringLiteral("ESP32 version 1.0.5"));
            module->setCurrentCell(0, 0);
            QVERIFY(button("ButtonEF")->isEnabled());
            QStringList countdown; // what the label shows at each tick
            connect(&f.services().wifiModuleWatch(), &WifiModuleWatch::secondsLeft, this,
                    [&] { countdown << label("LabelESPFirmware")->text(); });
            QTest::mouseClick(button("ButtonEF"), Qt::LeftButton);
            QVERIFY(!button("ButtonEF")->isEnabled());
            QTRY_COMPARE_WITH_TIMEOUT(label("LabelESPFirmware")->text(), QStringLiteral("Aktualizacja zakończona OK!"), 10000);
            QCOMPARE(countdown.value(0), QStringLiteral("Aktualizowanie... Proszę czekać: 70 s"));
            QVERIFY(button("ButtonEF")->isEnabled());

            // The application: downloaded, its signature checked, started; the program ends.
            QTest::mouseClick(button("Button1"), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(launched.size(), 1, 10000);
            QCOMPARE(fileBytes(launched.first()), installer);
            QCOMPARE(f.exits, 2);
            QVERIFY(MessageBox::takeRecorded().isEmpty());

            w.close();
            QVERIFY(f.services().poll().isEnabled() || f.services().poll().isPolling());
        }

        // Later, without logging in, on the unit's configuration network: the list from the cache.
        setNetwork("Vantorel_Config");
        AppFixture f(cfg);
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        UpdateWindow& w = f.app->updateWindow();
        auto label = [&](const char* name) { return w.findChild<QLabel*>(QString::fromLatin1(name)); };
        auto* install = w.findChild<QPushButton*>(QStringLiteral("ButtonDF"));
        auto* images = w.findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
        StallMeter stalls;
        QTest::mouseClick(f.main<QPushButton>("Button2"), Qt::LeftButton);
        QTRY_COMPARE(f.text("LabelFirmware"), QStringLiteral("Firmware ver 3.02"));
        QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("Button_ConfigON"))->isVisible());
        QTRY_COMPARE(images->item(0, 0)->text(), QStringLiteral("3.03"));
        QVERIFY(!install->isEnabled());
        images->setCurrentCell(0, 0);
        QVERIFY(install->isEnabled());
        QCOMPARE(label("LabelFirmware")->text(), QStringLiteral("Wybrano 3.03 Czy napewno pobrac i wgrac Firmware ?"));
        QTest::mouseClick(install, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(MessageBox::recorded(), QStringList{QStringLiteral("Aktualizacja zakończona pomyślnie. Zrestartowano urządzenie.")}, 15000);
        QTRY_VERIFY(install->isEnabled());
        QCOMPARE(label("Labelproc")->text(), QStringLiteral("Wysłano: 100%"));
        QCOMPARE(label("Labelproc2")->text(), QStringLiteral("Programowanie: 100%"));
        QCOMPARE(label("LabelFirmware")->text(), QStringLiteral("Aktualizacja zakończona."));
        QCOMPARE(w.findChild<QProgressBar*>(QStringLiteral("ProgressBarFirmware"))->value(), 4);
        QByteArray expected = image + QByteArray(24, '\0');
        QTRY_COMPARE(fileBytes(out.filePath(QStringLiteral("received.bin"))), expected);
        qInfo("longest stall of the event loop during the upload: %lld ms", stalls.worst);
        QVERIFY2(stalls.worst < 250, qPrintable(QString::number(stalls.worst)));
        MessageBox::takeRecorded();

        // A chosen file that is gone by "YES": nothing starts and the button stays off.
        FileDialog::setNextFileName(out.filePath(QStringLiteral("gone.hex")));
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton);
        QVERIFY(install->isEnabled());
        QTest::mouseClick(install, Qt::LeftButton);
        QTest::qWait(300);
        QVERIFY(!install->isEnabled());
        QVERIFY(MessageBox::recorded().isEmpty());
        if (const QString dir = qEnvironmentVariable("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty())
            w.grab().save(dir + QStringLiteral("/update.png"));
    }
};

QTEST_MAIN(TestUpdateWindow)
#include "tst_updatewindow.moc"
