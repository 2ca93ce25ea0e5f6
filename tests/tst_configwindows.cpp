/*
 * Drives the application's windows by clicks, field edits and list choices, and judges them by
 * recorded message boxes, label texts, saved settings and the text a simulated unit prints. A
 * temporary file names the network the host is on, so a test "moves" the host by rewriting that
 * file while the application runs. The configuration ties the parts together: it carries the
 * simulated unit's port and that file's path into the application. Most outcomes arrive through
 * the event loop, so tests wait with the QTRY macros and empty the list of recorded boxes before
 * they compare the next step.
 */
#include "app/PollCycle.h"
#include "device/DeviceLink.h"
#include "support/AppFixture.h"
#include "support/UnitSimProcess.h"
#include "app/JoinWatch.h"
#include "ui/MessageBox.h"
#include "ui/TrayIcon.h"
#include "ui/NetworksWindow.h"
#include "ui/RegistrationWindow.h"
#include "ui/WifiHelp.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

// The host "is" on whatever network this file names.
struct Network
{
    // Starts off the configuration network, so a test that needs it must call set() first. The
    // body may use path because the default member initialisers have already run by then.
    Network() { set(QStringLiteral("Home")); }
    void set(const QString& ssid)
    {
        // Truncate replaces the old name instead of appending to it. The file is closed, and so
        // flushed, when f goes out of scope, which means the complete new name is on disk once
        // set() returns.
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(ssid.toUtf8() + '\n');
    }
    // Must stay declared above path: members are initialised in declaration order, and path is
    // built from this directory. The directory is deleted with the object, so a Network has to
    // outlive the application that reads its file.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("ssid.txt"));
};

// A keychain that answers a moment later, as a real one does.
class SlowSecretStore final : public SecretStore
{
public:
    void read(const QString& key, const QObject* context, ReadDone done) override
    {
        // The lookup in memory happens when the timer fires, not when read() is called. A write
        // made during those 100 ms is therefore what the reader gets, which is how a premature
        // save would show. The timer is dropped if context is destroyed first, but this is
        // captured bare, so the store has to outlive its readers.
        QTimer::singleShot(100, context, [this, key, done] { memory.read(key, nullptr, done); });
    }
    // Writing and removing take effect at once; only reading is delayed. That leaves a window in
    // which a save can overtake a read that is still pending.
    void write(const QString& key, const QString& value) override { memory.write(key, value); }
    void remove(const QString& key) override { memory.remove(key); }
    MemorySecretStore memory;
};

// The program started again after a style was saved.
void restartWithSavedStyle(AppFixture& h, int index, const QString& name)
{
    // Both the index and the name are stored before the new application is built, so that it finds
    // them at start-up as after a real restart.
    h.settings.set(Settings::Key::EStyle, index);
    h.settings.set(Settings::Key::EStyleName, name);
    // The old application goes first. Assigning the new one directly would construct it while the
    // old one was still alive, both working on the same settings and secrets.
    h.app.reset();
    h.app = std::make_unique<VantorelApp>(TestDb::config(), h.settings, h.secrets, h.clock, QStringLiteral(VANTOREL_STYLES_DIR "/"));
    // Installed before start(), so that an exit requested as early as start-up is counted in
    // h.exits.
    h.app->setExitProcess([&h] { ++h.exits; });
    h.app->start();
}

// Gives the shared test configuration the simulated unit's port and the network file's path. Only
// the path is handed over, so a later net.set() changes the host's network without a new
// configuration.
DeploymentConfig configFor(const UnitSimProcess& unit, const Network& net)
{
    DeploymentConfig c = TestDb::config();
    c.device.port = unit.devicePort();
    c.wifi.ssid.clear(); // the file decides
    c.wifi.ssidFile = net.path;
    return c;
}

} // namespace

// Each test builds its own application. Where a network, a unit and an application are all needed
// they are declared in that order: locals are destroyed in reverse, so the application goes first,
// while the unit and the network file it uses still exist.
class TestConfigWindows : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so recording is
    // on even when a single test or row is run by itself.
    void init()
    {
        MessageBox::setRecording(true);
    }

    void styleList_data()
    {
        QTest::addColumn<QStringList>("files"); // empty list: an empty folder; "-": no folder
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("no folder") << QStringList{"-"} << QStringList{"Air", "Dark", "Light"};
        // The expected entries carry two rules: a file that matches a built-in name adds no second
        // "Dark", and the upper-case suffix of "Ocean.STYLE" is still recognised and left out of
        // the shown name.
        QTest::newRow("Dark and Ocean") << QStringList{"Dark.style", "Ocean.STYLE"} << QStringList{"Air", "Dark", "Light", "Ocean"};
        // An existing but empty folder differs from a missing one: it adds "Default" after the
        // three built-in names.
        QTest::newRow("empty folder") << QStringList{} << QStringList{"Air", "Dark", "Light", "Default"};
    }
    void styleList()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, entries);
        QTemporaryDir root;
        QString folder = root.filePath(QStringLiteral("Styles/"));
        // Without a folder only the parent directory exists. With an empty list the folder is made
        // and the loop writes nothing, which keeps those two rows apart.
        if (files != QStringList{QStringLiteral("-")}) {
            QDir().mkpath(folder);
            for (const QString& f : files) {
                QFile file(folder + f);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("QWidget { color: #123456; }");
            }
        }
        AppFixture f(TestDb::config(), folder);
        auto* styles = f.main<QComboBox>("ComboStyles");
        QStringList shown;
        for (int i = 0; i < styles->count(); ++i)
            shown << styles->itemText(i);
        QCOMPARE(shown, entries);
        // Without the saved style's file every window says so when it is shown.
        QTRY_VERIFY(!MessageBox::recorded().isEmpty() || files.contains(QStringLiteral("Dark.style")));
        // The wait above guarantees a recorded box for the rows that get here, so first() is not
        // called on an empty list. For the row with "Dark.style" that wait is met at once.
        if (!files.contains(QStringLiteral("Dark.style")))
            QCOMPARE(MessageBox::recorded().first(), QStringLiteral("Nie znaleziono pliku stylu: Dark"));
    }

    // The start-up change applies silently; the user's change is saved and ends the program.
    void styleChange()
    {
        AppFixture h;
        // Index 2 is "Light" in the order Air, Dark, Light that the list test establishes; index
        // and name have to agree.
        restartWithSavedStyle(h, 2, QStringLiteral("Light"));
        QCOMPARE(h.app->windowStyle().name, QStringLiteral("Light"));
        QTRY_VERIFY(h.loginWindow()->styleSheet().contains(QLatin1String("Light")));
        QTest::mouseClick(h.login<QPushButton>("Button2"), Qt::LeftButton);
        auto* styles = h.main<QComboBox>("ComboStyles");
        QCOMPARE(styles->currentText(), QStringLiteral("Light"));
        QVERIFY(h.mainWindow()->styleSheet().contains(QLatin1String("Light")));
        QCOMPARE(h.exits, 0);
        // Checked before the list is touched: a box here would mean that applying the saved style
        // had been taken for a change made by the user.
        QVERIFY(MessageBox::takeRecorded().isEmpty());

        styles->setCurrentIndex(0);
        QCOMPARE(MessageBox::recorded(), QStringList{QStringLiteral("Po zmianie stylu nastąpi zamknięcie aplikacji. Uruchom aplikację ponownie.")});
        // The exit is waited for, while the box is compared straight after the change: the box is
        // recorded within setCurrentIndex(), the exit may follow from the event loop.
        QTRY_COMPARE(h.exits, 1);
        h.settings.store().sync();
        QCOMPARE(h.settings.number(Settings::Key::EStyle), 0);
        QCOMPARE(h.settings.text(Settings::Key::EStyleName), QStringLiteral("Air"));
    }

    // "Air" is the first item, already selected when the list is filled: it is applied all the same,
    // and the user's first change after that is the one that ends the program.
    void savedFirstStyleIsApplied()
    {
        AppFixture h;
        restartWithSavedStyle(h, 0, QStringLiteral("Air"));
        QTest::mouseClick(h.login<QPushButton>("Button2"), Qt::LeftButton);
        QVERIFY(h.mainWindow()->styleSheet().contains(QLatin1String("Air")));
        QCOMPARE(h.exits, 0);
        // Has to be another index than the current one: QComboBox emits no change signal when
        // index 0 is chosen again. For the same reason, a saved first item cannot rely on that
        // signal to be applied at start-up.
        h.main<QComboBox>("ComboStyles")->setCurrentIndex(1);
        QTRY_COMPARE(h.exits, 1);
    }

    // Takes one unit through a series of attempts in a fixed order: off the configuration network,
    // accepted, two malformed gateways, then refused. The recorded boxes are emptied between
    // attempts because the comparisons are against the whole list, so a box left over from one
    // step would fail the next.
    void provisioning()
    {
        Network net;
        UnitSimProcess unit(QStringList{});
        AppFixture f(configFor(unit, net));
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        f.main<QLineEdit>("EditSSID")->setText(QStringLiteral("HomeNet"));
        f.main<QLineEdit>("EditPassword")->setText(QStringLiteral("secret pass"));
        f.main<QLineEdit>("EditRouterIP")->setText(QStringLiteral("192.168.1.50"));
        auto* configure = f.main<QPushButton>("Button7");

        // Not on the configuration network: the settings are saved, nothing is sent.
        QTest::mouseClick(configure, Qt::LeftButton);
        QTRY_COMPARE(MessageBox::recorded().size(), 1);
        QCOMPARE(MessageBox::takeRecorded().first(), QStringLiteral("Brak polaczenia z urzadzeniem , uruchom centrale w trybie "
                                                                    "konfiguracji i polacz z siecia Vantorel_Config.."));
        QTRY_COMPARE(f.text("Info_Label"), QStringLiteral("Brak polaczenia z urzadzeniem.")); // after the "working" text has been readable
        QCOMPARE(f.settings.text(Settings::Key::RouterSsid), QStringLiteral("HomeNet"));
        // The password has to reach the secret store and, as the next check shows, must not appear
        // in the settings under the same key.
        QCOMPARE(f.secrets.values().value(QStringLiteral("ROUTER_PASSWORD")), QStringLiteral("secret pass"));
        QVERIFY(!f.settings.store().contains(QStringLiteral("ROUTER_PASSWORD")));
        QVERIFY(configure->isEnabled());
        QVERIFY(!unit.output().contains(QLatin1String("provisioning frame")));

        // On it: the unit takes the credentials.
        net.set(QStringLiteral("Vantorel_Config"));
        // Switches the window to its second language, which is why the messages expected from here
        // on are English while the first attempt was answered in Polish.
        f.main<QComboBox>("ComboBoxLanguage")->setCurrentIndex(1);
        QTest::mouseClick(configure, Qt::LeftButton);
        // Checked before the event loop runs again: the button is disabled within the click
        // itself, so a second press cannot start an overlapping attempt. Each way out of the
        // attempt has to enable it again.
        QVERIFY(!configure->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(MessageBox::recorded(),
                                  QStringList{QStringLiteral("Configured OK to Wi-Fi Network  HomeNet  Please Restart Device !!!")}, 10000);
        QTRY_COMPARE(f.text("Info_Label"), QStringLiteral("Configured OK to Wi-Fi Network  HomeNet")); // after the "working" text has been readable
        QVERIFY(configure->isEnabled());
        QVERIFY(unit.waitForOutput(QStringLiteral("provisioning frame 5345434f486f6d654e6574")));
        MessageBox::takeRecorded();

        // A bad address stops the attempt before anything is sent; the unit refusing is said.
        f.main<QLineEdit>("EditGateway")->setText(QStringLiteral("10..0.1"));
        QTest::mouseClick(configure, Qt::LeftButton);
        QTRY_COMPARE(MessageBox::recorded(), QStringList{QStringLiteral("Gateway: '' is not a valid integer value")});
        QVERIFY(configure->isEnabled());
        QTRY_COMPARE(f.text("Info_Label"), QStringLiteral("Gateway: '' is not a valid integer value")); // after the "working" text has been readable
        MessageBox::takeRecorded();
        f.main<QLineEdit>("EditGateway")->setText(QStringLiteral("10.0.0.300"));
        QTest::mouseClick(configure, Qt::LeftButton);
        QTRY_COMPARE(MessageBox::recorded(), QStringList{QStringLiteral("Gateway: The IP address holds values out of range")});
        MessageBox::takeRecorded();
        f.main<QLineEdit>("EditGateway")->setText(QStringLiteral("192.168.1.1"));
        unit.command(QStringLiteral("provision refuse"));
        // The acknowledgement is awaited before the click; otherwise the credentials could reach
        // the unit before it had switched to refusing them.
        QVERIFY(unit.waitForOutput(QStringLiteral("ok provision")));
        QTest::mouseClick(configure, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(MessageBox::recorded(), QStringList{QStringLiteral("Router Wi-Fi Configuration Failed !!!!")}, 10000);
    }

    // The unit that took the home network is seen joining it by its next reports, and that is
    // said once; one that never reports again gets the checklist once the host has been back
    // online for the wait, and Yes leads back to the configuration.
    void joinConfirmedByTheCloud_data()
    {
        QTest::addColumn<bool>("joins");
        QTest::newRow("joins") << true;
        QTest::newRow("never joins") << false;
    }
    void joinConfirmedByTheCloud()
    {
        QFETCH(bool, joins);
        TestDb db;
        const QString user = TestDb::uniqueLogin(QStringLiteral("join"));
        db.createLoginAccount(user, QStringLiteral("pw"));
        Network net;
        UnitSimProcess unit(user, 300,
                            {QStringLiteral("--device-port"), QStringLiteral("any"), QStringLiteral("--after-provision"),
                             joins ? QStringLiteral("join") : QStringLiteral("never"), QStringLiteral("--join-after"), QStringLiteral("1500")});
        // The unit has reported at least once before it is configured, so an earlier report exists
        // that must not pass for proof of joining the home network.
        QVERIFY(unit.waitForReports(1));
        AppFixture f(configFor(unit, net));
        f.services().poll().setTiming({200, 3000, 4000});
        // In the joining case 20000 ms outlasts the 10000 ms allowed below for the confirmation.
        // In the other case 2500 ms lets the checklist appear well within its own 10000 ms limit.
        f.app->joinWatch().setTiming({joins ? 20000 : 2500}); // a late report must not race the checklist
        QVERIFY(f.logInAndWait(user, QStringLiteral("pw")));
        f.main<QLineEdit>("EditSSID")->setText(QStringLiteral("HomeNet"));
        f.main<QLineEdit>("EditPassword")->setText(QStringLiteral("secret pass"));
        net.set(QStringLiteral("Vantorel_Config"));
        QTest::mouseClick(f.main<QPushButton>("Button7"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(MessageBox::recorded().size(), 1, 10000);
        QVERIFY(MessageBox::takeRecorded().first().startsWith(QLatin1String("Konfiguracja Wi-Fi OK  HomeNet")));
        QVERIFY(f.app->joinWatch().isWaiting());
        // The host returns to "Home" only after the unit has left configuration mode, so the order
        // of events is the same in each run.
        QVERIFY(unit.waitForOutput(QStringLiteral("unit: restarting onto the home network")));
        net.set(QStringLiteral("Home"));

        if (joins) {
            const QString said = QStringLiteral("Centrala połączyła się z siecią „HomeNet” i wysyła dane.");
            QTRY_COMPARE_WITH_TIMEOUT(f.text("Info_Label"), said, 10000);
            QCOMPARE(f.app->tray().lastNotification(), said);
            QVERIFY(unit.output().contains(QLatin1String("unit: joined the home network")));
            QVERIFY(!f.app->joinWatch().isWaiting()); // nothing more to wait for: no checklist will follow
            QVERIFY(MessageBox::recorded().isEmpty());
            return;
        }
        // Set before the wait below, because the checklist opens while that wait is running the
        // event loop and needs its answer at that moment.
        MessageBox::setNextAnswer(true);
        QTRY_COMPARE_WITH_TIMEOUT(MessageBox::recorded().size(), 1, 10000);
        QVERIFY2(MessageBox::recorded().first().startsWith(QStringLiteral("Od konfiguracji sieci „HomeNet” centrala nie wysłała danych. "
                                                                          "Sprawdź po kolei:\n1. hasło sieci domowej")),
                 qPrintable(MessageBox::recorded().first()));
        auto* tabs = f.main<QTabWidget>("TabControl1");
        QTRY_COMPARE(tabs->currentWidget(), f.main<QWidget>("TabItem2"));
        QVERIFY2(f.text("Info_Label").startsWith(QStringLiteral("Uruchom centralę w trybie konfiguracji")), qPrintable(f.text("Info_Label")));
        // A repeated checklist would need time to show up; comparing the count at once would pass
        // even if a second one were on its way.
        QTest::qWait(1000);
        QCOMPARE(MessageBox::recorded().size(), 1); // once
        // Logging out stops the wait; the moment stays for the account's next login.
        f.mainWindow()->logOut();
        QTRY_VERIFY(!f.app->joinWatch().isWaiting());
        QVERIFY(f.settings.store().childGroups().contains(QStringLiteral("PendingWifiJoin")));
    }

    // Showing the main window saves the settings before the keychain has answered: the stored
    // Wi-Fi password must survive that.
    void slowKeychainKeepsTheWifiPassword()
    {
        // The directory, settings and secrets are declared before the application, which uses them
        // until it is destroyed.
        QTemporaryDir dir;
        Settings settings(std::make_unique<QSettings>(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat));
        SlowSecretStore secrets;
        // Goes straight into the inner store, so the password is there before the application
        // starts and only the application's own reads are slow.
        secrets.memory.write(QStringLiteral("ROUTER_PASSWORD"), QStringLiteral("real one"));
        VantorelApp app(TestDb::config(), settings, secrets, Clock::system(), QStringLiteral(VANTOREL_STYLES_DIR "/"));
        app.start();
        QTest::mouseClick(app.loginWindow().findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
        auto* password = app.mainWindow().findChild<QLineEdit*>(QStringLiteral("EditPassword"));
        // Both places are checked. If the early save had written the field's content of that
        // moment, the delayed read would have returned it and the stored value would be lost as
        // well.
        QTRY_COMPARE(password->text(), QStringLiteral("real one"));
        QCOMPARE(secrets.memory.values().value(QStringLiteral("ROUTER_PASSWORD")), QStringLiteral("real one"));
    }

    // The password field's placeholder is never sent as the password.
    void placeholderPasswordIsRefused()
    {
        Network net;
        net.set(QStringLiteral("Vantorel_Config"));
        UnitSimProcess unit(QStringList{});
        AppFixture f(configFor(unit, net));
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        // The click must come after the placeholder has been filled in; before that the field
        // would hold something else and another rule would be tested.
        QTRY_COMPARE(f.main<QLineEdit>("EditPassword")->text(), QStringLiteral("********"));
        f.main<QLineEdit>("EditSSID")->setText(QStringLiteral("HomeNet"));
        QTest::mouseClick(f.main<QPushButton>("Button7"), Qt::LeftButton);
        QCOMPARE(MessageBox::takeRecorded(), QStringList{QStringLiteral("Wpisz hasło sieci Wi-Fi: pole zawiera tylko znaki zastępcze.")});
        // Leaves time for a frame sent by mistake to appear in the unit's output, since an absence
        // checked immediately would prove little.
        QTest::qWait(300);
        QVERIFY(!unit.output().contains(QLatin1String("provisioning frame")));
    }

    void tooLongPasswordIsRefusedBeforeAnythingHappens()
    {
        AppFixture f;
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        // One character over the limit of 29 that the message names, so this is the shortest
        // password that has to be refused.
        f.main<QLineEdit>("EditPassword")->setText(QString(30, u'x'));
        QTest::mouseClick(f.main<QPushButton>("Button7"), Qt::LeftButton);
        QCOMPARE(MessageBox::takeRecorded(), QStringList{QStringLiteral("Hasło do sieci Wi-Fi max 29 znaków. Prosze wprowadzic inne hasło.")});
        QCOMPARE(f.settings.text(Settings::Key::RouterSsid), QStringLiteral("SSID")); // nothing saved
    }

    void scanAndChoose()
    {
        Network net;
        UnitSimProcess unit(QStringList{});
        AppFixture f(configFor(unit, net));
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        // Gives the field something to lose: the last check of this test shows that choosing an
        // open network clears it.
        f.main<QLineEdit>("EditPassword")->setText(QStringLiteral("old"));
        QTest::mouseClick(f.main<QPushButton>("Button1"), Qt::LeftButton);
        NetworksWindow& w = *f.networksWindow();
        QVERIFY(w.isVisible());
        // Opened over the main window, not at the screen's edge.
        const QPoint apart = w.frameGeometry().center() - f.mainWindow()->frameGeometry().center();
        // The sum of both offsets may reach 4 pixels: 2 across and 2 down passes, 3 across and 2
        // down does not.
        QVERIFY2(apart.manhattanLength() <= 4, qPrintable(QStringLiteral("%1,%2").arg(apart.x()).arg(apart.y())));
        auto* grid = w.findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
        auto* label = w.findChild<QLabel*>(QStringLiteral("LabelNet"));
        auto* choose = w.findChild<QPushButton*>(QStringLiteral("ButtonConnect"));
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("ButtonScan")), Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("Wyszukiwanie Sieci.. Prosze Czekac ....."));
        QTRY_COMPARE(label->text(), QStringLiteral("Wyszukiwanie Zakonczone."));
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("Café Góra"));
        // The two grids run in parallel: row 1 here holds the signal level of the network named in
        // row 1 of StringGrid1.
        QCOMPARE(w.findChild<QTableWidget*>(QStringLiteral("StringGrid3"))->item(1, 0)->text(), QStringLiteral("-7 dBm"));
        QCOMPARE(f.text("Info_Label"), QStringLiteral("Host Połączony"));
        QVERIFY(!choose->isEnabled());
        // Saves a picture only when the environment variable names a directory; an ordinary run
        // writes none.
        if (const QString dir = qEnvironmentVariable("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty())
            w.grab().save(dir + QStringLiteral("/networks.png"));

        grid->setCurrentCell(2, 0);
        QCOMPARE(label->text(), QStringLiteral("Open Guest"));
        QVERIFY(choose->isEnabled());
        QTest::mouseClick(choose, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(f.main<QLineEdit>("EditSSID")->text(), QStringLiteral("Open Guest"));
        QCOMPARE(f.main<QLineEdit>("EditPassword")->text(), QString()); // an open network has none
    }

    // A scan whose connection drops after a good one: the old list goes, nothing can be chosen.
    void failedScanEmptiesTheList()
    {
        Network net;
        UnitSimProcess unit(QStringList{});
        AppFixture f(configFor(unit, net));
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        QTest::mouseClick(f.main<QPushButton>("Button1"), Qt::LeftButton);
        NetworksWindow& w = *f.networksWindow();
        auto* grid = w.findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
        auto* label = w.findChild<QLabel*>(QStringLiteral("LabelNet"));
        auto* scan = w.findChild<QPushButton*>(QStringLiteral("ButtonScan"));
        QTest::mouseClick(scan, Qt::LeftButton);
        QTRY_COMPARE(label->text(), QStringLiteral("Wyszukiwanie Zakonczone."));
        QCOMPARE(grid->rowCount(), 3);
        // Selects a network from the good list, so that the failed scan has an old choice to
        // discard.
        grid->setCurrentCell(1, 0);
        unit.command(QStringLiteral("device-fault drop"));
        QTest::mouseClick(scan, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), QStringLiteral("Brak Danych.. Prosze sprawdzic polaczenie."), 15000);
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(w.findChild<QTableWidget*>(QStringLiteral("StringGrid3"))->rowCount(), 0);
        auto* choose = w.findChild<QPushButton*>(QStringLiteral("ButtonConnect"));
        // A click on a disabled button does nothing, so the button is enabled by force to reach
        // the handler itself. It has to refuse an empty list without relying on the button's
        // state; a successful choice would have hidden the window.
        choose->setEnabled(true);
        QTest::mouseClick(choose, Qt::LeftButton);
        QVERIFY(w.isVisible()); // nothing to choose
    }

    // A reply with a wrong marker or cut short lists nothing, and nothing can be chosen from it.
    void damagedScanReply_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("bad marker") << QStringLiteral("badsum");
        QTest::newRow("cut short") << QStringLiteral("short");
    }
    void damagedScanReply()
    {
        QFETCH(QString, fault);
        Network net;
        // The fault is set when the unit starts, so even the first scan is damaged and no earlier
        // list could be left on show.
        UnitSimProcess unit({QStringLiteral("--device-fault"), fault});
        AppFixture f(configFor(unit, net));
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        f.main<QLineEdit>("EditSSID")->setText(QStringLiteral("HomeNet"));
        QTest::mouseClick(f.main<QPushButton>("Button1"), Qt::LeftButton);
        NetworksWindow& w = *f.networksWindow();
        auto* grid = w.findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
        auto* label = w.findChild<QLabel*>(QStringLiteral("LabelNet"));
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("ButtonScan")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), QStringLiteral("Odpowiedź centrali jest uszkodzona. Spróbuj ponownie."), 15000);
        QCOMPARE(grid->rowCount(), 0);
        auto* choose = w.findChild<QPushButton*>(QStringLiteral("ButtonConnect"));
        QVERIFY(!choose->isEnabled());
        choose->setEnabled(true); // even if it could be pressed, no label text becomes a network
        QTest::mouseClick(choose, Qt::LeftButton);
        QCOMPARE(f.main<QLineEdit>("EditSSID")->text(), QStringLiteral("HomeNet"));
    }

    void registration()
    {
        Network net;
        net.set(QStringLiteral("Vantorel_Config"));
        // Gives values from 0x80000000 to 0xBFFFFFFF, so the top bit is set in each and none fits
        // a positive qint32. The random part makes it unlikely that two runs register the same
        // identifier.
        const quint32 eid = 0x80000000u + QRandomGenerator::global()->bounded(1u << 30);
        UnitSimProcess unit({QStringLiteral("--eid"), QString::number(eid)});
        AppFixture f(configFor(unit, net));
        QTest::mouseClick(f.login<QPushButton>("Button4"), Qt::LeftButton);
        RegistrationWindow& w = *f.registrationWindow();
        QVERIFY(w.isVisible());
        QVERIFY(!f.loginWindow()->isVisible());
        auto* reg = w.findChild<QPushButton*>(QStringLiteral("ButtonRegister"));
        QVERIFY(!reg->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(w.findChild<QLabel*>(QStringLiteral("LabelEID"))->text(),
                                  QStringLiteral("EID: ") + QString::number(eid), 5000);
        QVERIFY(reg->isEnabled());
        // The window keeps the same 32 bits as a signed number while its label prints them
        // unsigned: 2147483648 on the label is -2147483648 here.
        QCOMPARE(w.unitEid(), qint32(eid));
        if (const QString dir = qEnvironmentVariable("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty())
            w.grab().save(dir + QStringLiteral("/registration.png"));
        QCOMPARE(f.text("Info_Label"), QStringLiteral("Host Connected"));

        const QString login = TestDb::uniqueLogin(QStringLiteral("owner"));
        // The name must be the object name of a line edit in this window; findChild() returns null
        // for one that does not exist, and the call would crash.
        auto set = [&](const char* name, const QString& text) { w.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(text); };
        set("EditLogin", login);
        set("EditPassword", QStringLiteral("password1"));
        set("EditRepeatPassword", QStringLiteral("password1"));
        set("Editemail", TestDb::uniqueLogin(QStringLiteral("me")) + QStringLiteral("@example.invalid")); // one address, one account
        set("EditDevice_model", QStringLiteral("VR-350"));
        QTest::mouseClick(reg, Qt::LeftButton);
        QTRY_COMPARE(MessageBox::recorded(), QStringList{QStringLiteral("Rozłącz się z siecią Vantorel_Config i połącz z siecią z "
                                                                        "dostępem do internetu w celu rejestracji.")});
        MessageBox::takeRecorded();
        // The unit is read on the configuration network but the account is made from another one.
        // The window therefore has to keep the identifier and the typed fields across the change,
        // since the second press enters nothing again.
        net.set(QStringLiteral("Home"));
        QTest::mouseClick(reg, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(MessageBox::recorded(), QStringList{QStringLiteral("Rejestracja konta OK !!! Mozna sie zalogowac "
                                                                                     "przy pomocy Loginu i hasla podanego podczas rejestracji")}, 10000);
        QTRY_VERIFY(f.loginWindow()->isVisible());
        QVERIFY(!w.isVisible());
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("EditLogin"))->text(), QString());
        MessageBox::takeRecorded();
        // The login window offers the account just made, with the password to type.
        QCOMPARE(f.login<QLineEdit>("EditULogin")->text(), login);
        QVERIFY(f.login<QLineEdit>("EditUPassword")->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), f.login<QLineEdit>("EditUPassword"));

        // The new account logs in.
        QVERIFY(f.logInAndWait(login, QStringLiteral("password1")));
        QVERIFY(f.session().isLoginOk);
    }

    void locationHelpAndNoNetwork()
    {
        // Only the first line of the text is compared. value(0) yields an empty string when
        // nothing was recorded, so a missing box fails the comparison instead of reading past the
        // list.
        QVERIFY(!WifiHelp::showLocationHelp(nullptr, Language::English));
        QCOMPARE(MessageBox::takeRecorded().value(0).section(u'\n', 0, 0),
                 QStringLiteral("To detect the Vantorel_Config network, enable Location in Windows:"));
        WifiHelp::showNoConfigNetwork(nullptr, Language::Polish);
        QCOMPARE(MessageBox::takeRecorded(), QStringList{QStringLiteral("Brak połączenia z siecią Vantorel_Config. Włącz Lokalizację, "
                                                                        "połącz się z siecią i spróbuj ponownie.")});
    }

    // Identity queries to a silent unit run on the device thread: the window keeps responding.
    void silentUnitFreezesNothing()
    {
        Network net;
        UnitSimProcess unit({QStringLiteral("--device-fault"), QStringLiteral("silent")});
        AppFixture f(configFor(unit, net));
        // Shortened before the window opens, so that several queries fall within the six seconds
        // measured below.
        f.registrationWindow()->identityTimer().setInterval(100);
        QTest::mouseClick(f.login<QPushButton>("Button4"), Qt::LeftButton);
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, worst = 0;
        QTimer beat;
        // Measures the longest gap between two beats on the window's thread. With a free event
        // loop the gaps stay near 20 ms; a query that blocked this thread for 2 seconds would
        // delay the next beat and give a gap of about 2000, above the limit of 750.
        connect(&beat, &QTimer::timeout, this, [&] {
            worst = qMax(worst, clock.elapsed() - last);
            last = clock.elapsed();
        });
        beat.start(20);
        QTest::qWait(6000);
        QVERIFY2(worst < 750, qPrintable(QString::number(worst)));
        QVERIFY(unit.output().contains(QLatin1String("device: identity"))); // asked, never answered
        QCOMPARE(f.registrationWindow()->findChild<QLabel*>(QStringLiteral("LabelEID"))->text(), QStringLiteral("EID: "));
        QVERIFY(!f.registrationWindow()->findChild<QPushButton*>(QStringLiteral("ButtonRegister"))->isEnabled());
        // Either a query is under way or the timer for the next one is running; if neither held,
        // asking would have stopped.
        QVERIFY(f.services().device().isBusy() || f.registrationWindow()->identityTimer().isActive());
        // After a few unanswered queries the window says so, and goes on asking.
        QTRY_VERIFY_WITH_TIMEOUT(f.registrationWindow()->findChild<QLabel*>(QStringLiteral("LabelUnitAnswer"))->text().startsWith(
                                     QLatin1String("Centrala nie odpowiada.")),
                                 10000);
        // The count is taken after the notice has appeared, so only a query made later can satisfy
        // the wait that follows.
        const int asked = unit.output().count(QLatin1String("device: identity"));
        QTRY_VERIFY_WITH_TIMEOUT(unit.output().count(QLatin1String("device: identity")) > asked, 6000);
    }
};

// Creates the QApplication that widgets need before running the tests. The moc file is included
// below because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestConfigWindows)
#include "tst_configwindows.moc"
