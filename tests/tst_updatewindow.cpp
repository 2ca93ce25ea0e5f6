#include "app/PollCycle.h"
#include "firmware/UpdateService.h"
#include "firmware/WifiModuleWatch.h"
#include "support/AppFixture.h"
#include "support/PublisherKey.h"
#include "support/UnitSimProcess.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/UpdateWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

namespace {

void publish(const QString& name, const QByteArray& bytes)
{
    QFile f(QDir(TestDb::ftpFolder()).filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.setPermissions(f.permissions() | QFileDevice::ReadOther);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The longest time the event loop went without running a 20 ms beat.
// Armed where the measured work starts, after the first showing of the windows, whose building
// and polishing is the GUI thread's own work and takes longest on a busy machine.
struct StallMeter
{
    void start()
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

// What every test here starts from: a catalogue offering application 2.10 and the unit's image
// 3.03 (signed, like the installer), an account whose unit (3.02) reports and serves its device
// link, and the program's configuration with the network stand-in on "Home".
struct UpdateScene
{
    UpdateScene()
        : unit(login, 500, {QStringLiteral("--device-port"), QStringLiteral("any"), QStringLiteral("--firmware-out"),
                            out.filePath(QStringLiteral("received.bin")), QStringLiteral("--report-ms"), QStringLiteral("20"),
                            QStringLiteral("--wifi-update-delay"), QStringLiteral("500")})
    {
        for (char& c : image)
            c = char(QRandomGenerator::global()->bounded(256));
        publish(tag + QStringLiteral("-303.bin"), image);
        publish(tag + QStringLiteral("-303.bin.manifest"), publisher.manifest(image, tag + QStringLiteral("-303.bin"), ReleaseSignature::Kind::UnitImage, 303));
        publish(tag + QStringLiteral("-setup.sh"), installer);
        publish(tag + QStringLiteral("-setup.sh.manifest"),
                publisher.manifest(installer, tag + QStringLiteral("-setup.sh"), ReleaseSignature::Kind::Installer, 210));
        db.exec(QStringLiteral("DELETE FROM sx_version"));
        db.exec(QStringLiteral("INSERT INTO sx_version (ID, last_ver, ver_name, file_name, new_functions, Firm_ver4, Firm_File4, ESP_ver, "
                               "ESP_details) VALUES (1, 210, '2.10', :inst, 'Quieter fans', '303', :img, '1.0.5', 'Wi-Fi fixes'), "
                               "(2, 0, '', '', '', '', '', '', ''), (3, 0, '', '', '', '', '', '', '')"),
                {{QStringLiteral(":inst"), QString(tag + QStringLiteral("-setup.sh"))}, {QStringLiteral(":img"), QString(tag + QStringLiteral("-303.bin"))}});
        setNetwork("Home");
        cfg.update.folder = folder.filePath(QStringLiteral("updates"));
        cfg.update.publisherKey = publisher.publicBase64();
        cfg.wifi.ssid.clear();
        cfg.wifi.ssidFile = folder.filePath(QStringLiteral("ssid.txt"));
    }
    // Waits for the unit's first report; the account, the catalogue and the files are there.
    bool ready()
    {
        cfg.device.port = unit.devicePort();
        return unit.waitForReports(1);
    }
    void setNetwork(const char* ssid)
    {
        QFile file(folder.filePath(QStringLiteral("ssid.txt")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray(ssid) + '\n');
    }
    // Logged in, the update window opened and its check finished.
    bool openLoggedIn(AppFixture& f, StallMeter* fromClick = nullptr)
    {
        if (!f.logInAndWait(login, QStringLiteral("pw")))
            return false;
        if (!QTest::qWaitFor([&] { return f.text("LabelFirmware") == QLatin1String("Firmware ver 3.02"); }, 10000))
            return false;
        QSignalSpy loaded(&f.services().updates(), &UpdateService::cacheLoaded); // read once the check is over
        if (fromClick)
            fromClick->start();
        QTest::mouseClick(f.main<QPushButton>("Button2"), Qt::LeftButton);      // "Update.."
        return loaded.wait(15000) && f.app->updateWindow().isVisible();
    }
    QString settings() const { return folder.filePath(QStringLiteral("settings.ini")); }
    static QLabel* label(AppFixture& f, const char* name) { return f.app->updateWindow().findChild<QLabel*>(QString::fromLatin1(name)); }
    static QPushButton* button(AppFixture& f, const char* name)
    {
        return f.app->updateWindow().findChild<QPushButton*>(QString::fromLatin1(name));
    }

    const PublisherKey publisher;
    const QString tag = TestDb::uniqueLogin(QStringLiteral("w"));
    const QString login = TestDb::uniqueLogin(QStringLiteral("upd"));
    QByteArray image = QByteArray(1000, '\0');
    const QByteArray installer = "#!/bin/sh\nexit 0\n";
    TestDb db;
    QTemporaryDir folder;
    QTemporaryDir out;
    bool accountMade = [this] { db.createLoginAccount(login, QStringLiteral("pw")); return true; }();
    UnitSimProcess unit;
    DeploymentConfig cfg = TestDb::config();
};

} // namespace

// The update window end to end, one behaviour a test: the catalogue, the downloads and the cache
// while logged in, the configuration-mode and Wi-Fi module requests, the installer's signature;
// offline on the configuration network, the list from the cache and the image's transfer.
class TestUpdateWindow : public QObject
{
    Q_OBJECT
private slots:
    void init() { MessageBox::setRecording(true); }

    void checkShowsTheCatalogueAndDownloads()
    {
        UpdateScene s;
        QVERIFY(s.ready());
        AppFixture f(s.cfg);
        StallMeter stalls;
        QVERIFY(s.openLoggedIn(f, &stalls));
        UpdateWindow& w = f.app->updateWindow();
        QVERIFY(!f.services().poll().isEnabled()); // the window pauses the poll
        QCOMPARE(UpdateScene::label(f, "Label1")->text(), QStringLiteral("Nowa Wersja 2.10 dostepna. Zaktualizowac ?"));
        QVERIFY(UpdateScene::button(f, "Button1")->isEnabled());
        QCOMPARE(w.findChild<QTableWidget*>(QStringLiteral("StringGrid1"))->item(0, 0)->text(), QStringLiteral("3.03"));
        QCOMPARE(UpdateScene::label(f, "Label2")->text(), QStringLiteral("Quieter fans\r\n"));
        QCOMPARE(UpdateScene::label(f, "Label3")->text(), QStringLiteral("Aktualnie.\r\nFirmware ver 3.02"));
        QCOMPARE(UpdateScene::label(f, "Label3")->property("upToDate").toBool(), false);
        QCOMPARE(UpdateScene::label(f, "LabelWiFiFirmwareVersion")->text(), QStringLiteral("Wi-Fi Firmware ver. nr. 1.0.4"));
        QCOMPARE(fileBytes(QDir(s.cfg.update.folder).filePath(s.tag + QStringLiteral("-303.bin"))), s.image);
        // The account's own list, written once its images are on disk.
        QVERIFY(fileBytes(f.services().updates().cachePath(s.login)).startsWith("302\r\n210\r\n2.10\r\n"));
        QTRY_VERIFY(UpdateScene::button(f, "Button_ConfigON")->isEnabled() && !UpdateScene::button(f, "Button_ConfigOFF")->isEnabled());
        QVERIFY(UpdateScene::button(f, "Button_ConfigON")->isVisible());
        qInfo("longest stall of the event loop while the window read and downloaded: %lld ms", stalls.worst);
        QVERIFY2(stalls.worst < 250, qPrintable(QString::number(stalls.worst)));
        w.close();
        QVERIFY(f.services().poll().isEnabled()); // and gives it back when it closes
    }

    // Configuration mode on: stored, the notice, the program ends; off again from the same window.
    void configurationModeRequests()
    {
        UpdateScene s;
        QVERIFY(s.ready());
        AppFixture f(s.cfg);
        QVERIFY(s.openLoggedIn(f));
        QTRY_VERIFY(UpdateScene::button(f, "Button_ConfigON")->isEnabled());
        // Asked first: "no" sends nothing and the program stays.
        MessageBox::setNextAnswer(false);
        QTest::mouseClick(UpdateScene::button(f, "Button_ConfigON"), Qt::LeftButton);
        QCOMPARE(MessageBox::takeRecorded().value(0).left(30), QStringLiteral("Włączyć tryb konfiguracji? Cen"));
        QTest::qWait(300);
        QCOMPARE(f.exits, 0);
        QVERIFY(!s.unit.output().contains(QLatin1String("configuration mode on")));
        MessageBox::setNextAnswer(true);
        QTest::mouseClick(UpdateScene::button(f, "Button_ConfigON"), Qt::LeftButton);
        QTRY_COMPARE(f.exits, 1);
        QCOMPARE(MessageBox::takeRecorded().value(1).left(44), QStringLiteral("Właczono zdalnie tryb konfiguracji. Nastąpi "));
        QVERIFY(UpdateScene::button(f, "Button_ConfigOFF")->isEnabled());
        QVERIFY(s.unit.waitForOutput(QStringLiteral("configuration mode on")));
        QTest::mouseClick(UpdateScene::button(f, "Button_ConfigOFF"), Qt::LeftButton);
        QVERIFY(s.unit.waitForOutput(QStringLiteral("configuration mode off")));
    }

    // The Wi-Fi module: chosen, requested, answered by the unit.
    void wifiModuleRequest()
    {
        UpdateScene s;
        QVERIFY(s.ready());
        AppFixture f(s.cfg);
        QVERIFY(s.openLoggedIn(f));
        auto* module = f.app->updateWindow().findChild<QTableWidget*>(QStringLiteral("StringGrid2"));
        QCOMPARE(module->item(0, 0)->text(), QStringLiteral("ESP32 version 1.0.5"));
        module->setCurrentCell(0, 0);
        QVERIFY(UpdateScene::button(f, "ButtonEF")->isEnabled());
        QStringList countdown; // what the label shows at each tick
        connect(&f.services().wifiModuleWatch(), &WifiModuleWatch::secondsLeft, this,
                [&] { countdown << UpdateScene::label(f, "LabelESPFirmware")->text(); });
        QTest::mouseClick(UpdateScene::button(f, "ButtonEF"), Qt::LeftButton);
        QVERIFY(!UpdateScene::button(f, "ButtonEF")->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(UpdateScene::label(f, "LabelESPFirmware")->text(), QStringLiteral("Aktualizacja zakończona OK!"), 10000);
        QCOMPARE(countdown.value(0), QStringLiteral("Aktualizowanie... Proszę czekać: 70 s"));
        QVERIFY(UpdateScene::button(f, "ButtonEF")->isEnabled());
    }

    // The application: downloaded, its signature checked, started; the program ends. What starts
    // is the copy that was checked: the downloaded file swapped between the check and the start
    // (by anyone who may write the update folder) changes nothing.
    void applicationInstallerIsStarted()
    {
        UpdateScene s;
        QVERIFY(s.ready());
        AppFixture f(s.cfg);
        QStringList launched;
        QByteArray started;
        const QString downloaded = QDir(s.cfg.update.folder).filePath(s.tag + QStringLiteral("-setup.sh"));
        f.app->updateWindow().setLauncher([&](const QString& path) {
            QFile swap(downloaded);
            if (swap.open(QIODevice::WriteOnly | QIODevice::Truncate))
                swap.write("#!/bin/sh\necho swapped\n");
            swap.close();
            launched << path;
            started = fileBytes(path);
            return true;
        });
        QVERIFY(s.openLoggedIn(f));
        QTest::mouseClick(UpdateScene::button(f, "Button1"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(launched.size(), 1, 10000);
        QCOMPARE(fileBytes(downloaded), QByteArray("#!/bin/sh\necho swapped\n"));
        QVERIFY(launched.first() != downloaded);
        QCOMPARE(started, s.installer);
        QCOMPARE(f.exits, 1);
        QVERIFY(MessageBox::takeRecorded().isEmpty());
    }

    // Later, without logging in, on the unit's configuration network: the list from the account's
    // cache, and the image goes to the unit.
    void offlineUploadFromTheCache()
    {
        UpdateScene s;
        QVERIFY(s.ready());
        {
            AppFixture online(s.cfg, QStringLiteral(VANTOREL_STYLES_DIR "/"), s.settings()); // the check that leaves the cache and the image
            QVERIFY(s.openLoggedIn(online));
        }
        s.setNetwork("Vantorel_Config");
        AppFixture f(s.cfg, QStringLiteral(VANTOREL_STYLES_DIR "/"), s.settings()); // the same user's settings
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        UpdateWindow& w = f.app->updateWindow();
        auto* install = w.findChild<QPushButton*>(QStringLiteral("ButtonDF"));
        auto* images = w.findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
        QTest::mouseClick(f.main<QPushButton>("Button2"), Qt::LeftButton);
        QTRY_COMPARE(f.text("LabelFirmware"), QStringLiteral("Firmware ver 3.02"));
        QVERIFY(!UpdateScene::button(f, "Button_ConfigON")->isVisible());
        QTRY_COMPARE(images->item(0, 0)->text(), QStringLiteral("3.03"));
        QVERIFY(!install->isEnabled());
        images->setCurrentCell(0, 0);
        QVERIFY(install->isEnabled());
        QCOMPARE(UpdateScene::label(f, "LabelFirmware")->text(), QStringLiteral("Wybrano 3.03 Czy napewno pobrac i wgrac Firmware ?"));
        StallMeter stalls;
        stalls.start();
        QTest::mouseClick(install, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(MessageBox::recorded(), QStringList{QStringLiteral("Aktualizacja zakończona pomyślnie. Zrestartowano urządzenie.")}, 15000);
        QTRY_VERIFY(install->isEnabled());
        QCOMPARE(UpdateScene::label(f, "Labelproc")->text(), QStringLiteral("Wysłano: 100%"));
        QCOMPARE(UpdateScene::label(f, "Labelproc2")->text(), QStringLiteral("Programowanie: 100%"));
        QCOMPARE(UpdateScene::label(f, "LabelFirmware")->text(), QStringLiteral("Aktualizacja zakończona."));
        QCOMPARE(w.findChild<QProgressBar*>(QStringLiteral("ProgressBarFirmware"))->value(), 4);
        QTRY_COMPARE(fileBytes(s.out.filePath(QStringLiteral("received.bin"))), s.image + QByteArray(24, '\0'));
        qInfo("longest stall of the event loop during the upload: %lld ms", stalls.worst);
        QVERIFY2(stalls.worst < 250, qPrintable(QString::number(stalls.worst)));
        if (const QString dir = qEnvironmentVariable("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty())
            w.grab().save(dir + QStringLiteral("/update.png"));
    }

    // An image older than the unit's firmware (3.01 on a unit at 3.02): "YES" asks, naming both
    // versions; only "Yes" sends it.
    void olderImageIsAskedAbout_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void olderImageIsAskedAbout()
    {
        QFETCH(bool, yes);
        UpdateScene s;
        QVERIFY(s.ready());
        {
            AppFixture online(s.cfg, QStringLiteral(VANTOREL_STYLES_DIR "/"), s.settings()); // the cache knows the unit's 3.02
            QVERIFY(s.openLoggedIn(online));
        }
        const QString older = s.out.filePath(QStringLiteral("fw-301.bin"));
        QFile file(older);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(s.image);
        file.close();
        QVERIFY(s.publisher.signFile(older, ReleaseSignature::Kind::UnitImage, 301));
        s.setNetwork("Vantorel_Config");
        AppFixture f(s.cfg, QStringLiteral(VANTOREL_STYLES_DIR "/"), s.settings());
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        QTest::mouseClick(f.main<QPushButton>("Button2"), Qt::LeftButton);
        QTRY_COMPARE(f.text("LabelFirmware"), QStringLiteral("Firmware ver 3.02"));
        auto* install = UpdateScene::button(f, "ButtonDF");
        FileDialog::setNextFileName(older);
        QTest::mouseClick(UpdateScene::button(f, "Button3"), Qt::LeftButton);
        MessageBox::takeRecorded();
        MessageBox::setNextAnswer(yes);
        QTest::mouseClick(install, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!MessageBox::recorded().isEmpty(), 10000);
        QCOMPARE(MessageBox::recorded().value(0), ReleaseSignature::olderImageQuestion(QStringLiteral("fw-301.bin"), 301, 302).pl);
        if (yes) {
            QTRY_COMPARE_WITH_TIMEOUT(MessageBox::recorded().value(1), QStringLiteral("Aktualizacja zakończona pomyślnie. Zrestartowano urządzenie."),
                                      15000);
            QTRY_COMPARE(fileBytes(s.out.filePath(QStringLiteral("received.bin"))), s.image + QByteArray(24, '\0'));
        } else {
            QTRY_VERIFY(install->isEnabled());
            QTest::qWait(300);
            QVERIFY(!s.unit.output().contains(QLatin1String("firmware start")));
            QCOMPARE(MessageBox::recorded().size(), 1);
        }
    }

    // A chosen file that is gone by "YES": nothing starts, and the window says so.
    // The figure by the download bar is the bar's own, whatever the server says of the size.
    void downloadBarAndLabelAgree_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("beside");
        QTest::newRow("half") << qint64(100) << qint64(200) << 100 << 50 << QStringLiteral("Pobrano: 50%");
        QTest::newRow("done") << qint64(200) << qint64(200) << 100 << 100 << QStringLiteral("Pobrano: 100%");
        QTest::newRow("more than announced") << qint64(300) << qint64(200) << 100 << 100 << QStringLiteral("Pobrano: 100%");
        QTest::newRow("size unknown") << qint64(5000) << qint64(0) << 0 << -1 << QStringLiteral("Pobrano: 4 KiB");
    }
    void downloadBarAndLabelAgree()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(QString, beside);
        AppFixture f;
        UpdateWindow& w = f.app->updateWindow();
        emit f.services().updates().downloadProgress(QStringLiteral("image.bin"), received, total);
        auto* bar = w.findChild<QProgressBar*>(QStringLiteral("ProgressBarFirmware"));
        QCOMPARE(bar->maximum(), maximum);
        if (value >= 0)
            QCOMPARE(bar->value(), value);
        QCOMPARE(UpdateScene::label(f, "Labelproc")->text(), beside);
        QVERIFY(!UpdateScene::label(f, "LabelFirmware")->text().contains(QStringLiteral(" 0 %")));
    }

    void chosenFileGoneBeforeYes()
    {
        UpdateScene s;
        QVERIFY(s.ready());
        s.setNetwork("Vantorel_Config");
        AppFixture f(s.cfg);
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        QTest::mouseClick(f.main<QPushButton>("Button2"), Qt::LeftButton);
        UpdateWindow& w = f.app->updateWindow();
        auto* install = w.findChild<QPushButton*>(QStringLiteral("ButtonDF"));
        FileDialog::setNextFileName(s.out.filePath(QStringLiteral("gone.hex")));
        QTest::mouseClick(UpdateScene::button(f, "Button3"), Qt::LeftButton);
        QVERIFY(install->isEnabled());
        QTest::mouseClick(install, Qt::LeftButton);
        QTRY_VERIFY(!MessageBox::recorded().isEmpty());
        QVERIFY2(MessageBox::recorded().value(0).contains(QLatin1String("gone.hex")), qPrintable(MessageBox::recorded().join(u'|')));
        QTest::qWait(300);
        QVERIFY(!s.unit.output().contains(QLatin1String("firmware start")));
    }
};

QTEST_MAIN(TestUpdateWindow)
#include "tst_updatewindow.moc"
