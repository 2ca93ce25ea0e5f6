#include "app/PasswordHash.h"
#include "app/PollCycle.h"
#include "app/SecretStore.h"
#include "app/SessionServices.h"
#include "app/Settings.h"
#include "support/AppFixture.h"
#include "ui/SettingsForm.h"
#include "support/TestDb.h"
#include "support/UnitSimProcess.h"
#include "ui/LoginWindow.h"
#include "ui/MainWindow.h"
#include "ui/MessageBox.h"
#include "ui/VantorelApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>


class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init() { MessageBox::setRecording(true); }

    void cancelOpensTheMainWindowWithoutPolling()
    {
        AppFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.loginWindow()));
        QCOMPARE(f.loginWindow()->windowTitle(), QStringLiteral("Solmirax Pin Access"));
        QCOMPARE(f.login<QLabel>("LogVersion")->text(), QStringLiteral("ver 2.09"));
        QCOMPARE(f.login<QLineEdit>("EditULogin")->echoMode(), QLineEdit::Password);
        QVERIFY(!f.mainWindow()->isVisible());

        PollCycle& poll = f.services().poll();
        QSignalSpy started(&poll, &PollCycle::pollStarted);
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(f.mainWindow()));
        QVERIFY(!f.loginWindow()->isVisible());
        QCOMPARE(f.mainWindow()->windowTitle(), QStringLiteral("Vantorel 2025 rev.2.09"));
        QCOMPARE(f.text("LabelSoftware"), QStringLiteral("Software ver: 2.09"));
        QCOMPARE(f.text("LabelFirmware"), QStringLiteral("Firmware ver: 0.00"));
        QCOMPARE(f.main<QGroupBox>("GroupBoxConnected")->title(), QStringLiteral("Nie Połaczono"));
        QCOMPARE(f.text("Info_Label"), QStringLiteral("Nie zalogowano: działają tylko funkcje lokalne."));
        QVERIFY(!poll.isEnabled());

        // Switching tabs arms the timer; its one tick finds nobody logged in and stops.
        f.main<QTabWidget>("TabControl1")->setCurrentIndex(1);
        QVERIFY(poll.isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!poll.isEnabled(), 3000);
        QTest::qWait(2200);
        QCOMPARE(started.count(), 0);

        // First start: every setting now holds its default.
        f.settings.store().sync();
        QSettings file(f.dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("ROUTER_SSID")).toString(), QStringLiteral("SSID"));
        QCOMPARE(file.value(QStringLiteral("ROUTER_IP")).toString(), QStringLiteral("192.168.1.100"));
        QCOMPARE(file.value(QStringLiteral("EStyle_Name")).toString(), QStringLiteral("Dark"));
        QCOMPARE(file.value(QStringLiteral("SERVER_NR")).toInt(), 0);
        QVERIFY(file.contains(QStringLiteral("RLogin")));
        QCOMPARE(f.main<QLineEdit>("EditPassword")->text(), QStringLiteral("********"));
    }

    void loginShowsTheLiveViewFromTheUnit()
    {
        TestDb db;
        QVERIFY2(db.isOpen(), qPrintable(db.error()));
        const QString user = TestDb::uniqueLogin(QStringLiteral("live"));
        db.createLoginAccount(user, QStringLiteral("pa ss"));
        UnitSimProcess unit(user, 400);
        QVERIFY(unit.waitForReports(1));

        AppFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.loginWindow()));
        f.logIn(user, QStringLiteral("pa ss"));
        QCOMPARE(f.login<QLabel>("Label1")->text(), QStringLiteral("Connecting... Please Wait..."));
        QVERIFY(!f.login<QPushButton>("Button1")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(f.mainWindow()->isVisible(), 10000);
        QCOMPARE(f.login<QLabel>("Label1")->text(), QStringLiteral("Vantorel Account User Login"));
        // "Connected" once the first report is read and recent: the line and the light agree.
        QTRY_COMPARE(f.text("Info_Label"), QStringLiteral("Vantorel Polaczono"));
        QVERIFY(f.main<QWidget>("RectCon")->property("connected").toBool());

        QTRY_COMPARE(f.text("LabelFirmware"), QStringLiteral("Firmware ver 3.02"));
        QCOMPARE(f.session().firmwareData1Ver, 302);
        QCOMPARE(f.session().wifiFirmwareVersion, QStringLiteral("1.0.4"));
        QTRY_COMPARE(f.main<QGroupBox>("GroupBoxConnected")->title(), QStringLiteral(" Połaczono"));
        QVERIFY(f.text("LabelTime").startsWith(QLatin1String("Ostatnie Dane: ")));
        QVERIFY(f.text("LabelCzerpnia").endsWith(QLatin1String(" `C")));
        QVERIFY(f.text("LabelRSSI1").endsWith(u'%'));
        QCOMPARE(f.main<QComboBox>("ComboRekuMode")->currentText(), QStringLiteral("1 Osoba"));

        // The view follows the unit: over a few polls the readings change.
        QSet<QString> seen;
        for (int i = 0; i < 4; ++i) {
            seen << f.text("LabelCzerpnia") + f.text("LabelNawiew") + f.text("LabelRSSI1") + f.text("LabelTime");
            QTest::qWait(2100);
        }
        QVERIFY2(seen.size() >= 3, qPrintable(QStringList(seen.values()).join(u'|')));
        if (const QString dir = qEnvironmentVariable("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty()) {
            f.mainWindow()->grab().save(dir + QStringLiteral("/main-live.png"));
            f.main<QTabWidget>("TabControl1")->setCurrentIndex(1);
            f.mainWindow()->grab().save(dir + QStringLiteral("/main-settings.png"));
            f.loginWindow()->grab().save(dir + QStringLiteral("/login.png"));
            f.main<QTabWidget>("TabControl1")->setCurrentIndex(0);
        }

        // The credentials are remembered; the password only in the keychain.
        f.settings.store().sync();
        QCOMPARE(f.settings.text(Settings::Key::RLogin), user);
        QCOMPARE(f.secrets.values().value(QStringLiteral("RPassword")), QStringLiteral("pa ss"));
        QVERIFY(!f.settings.store().contains(QStringLiteral("RPassword")));

        // The unit falls silent: a minute later it counts as not connected.
        unit.command(QStringLiteral("silent"));
        QTest::qWait(600);
        f.clock.offset = 61;
        QTRY_COMPARE_WITH_TIMEOUT(f.main<QGroupBox>("GroupBoxConnected")->title(), QStringLiteral("Nie Połaczono"), 5000);
        QCOMPARE(f.main<QWidget>("RectCon")->property("connected").toBool(), false);
        // The values do not look live: greyed, with the reason beside the time.
        QVERIFY(f.text("LabelStale").startsWith(QLatin1String("Centrala nie raportuje od ")));
        QVERIFY(f.main<QLabel>("LabelCzerpnia")->property("stale").toBool());
        QVERIFY(f.main<QLabel>("LabelRSSI1")->property("stale").toBool());
        // It reports again: everything clears by itself.
        unit.command(QStringLiteral("resume"));
        f.clock.offset = 0;
        QTRY_COMPARE_WITH_TIMEOUT(f.main<QGroupBox>("GroupBoxConnected")->title(), QStringLiteral(" Połaczono"), 8000);
        QCOMPARE(f.text("LabelStale"), QString());
        QVERIFY(!f.main<QLabel>("LabelCzerpnia")->property("stale").toBool());
    }

    // A database that does not answer: within one poll's time-out the light is red with the reason,
    // and when it answers again the view is current again without anyone doing anything.
    void hungServerMarksTheViewStale()
    {
        TestDb db;
        const QString user = TestDb::uniqueLogin(QStringLiteral("hung"));
        db.createLoginAccount(user, QStringLiteral("pw"));
        UnitSimProcess unit(user, 300);
        QVERIFY(unit.waitForReports(1));
        AppFixture f;
        f.services().poll().setTiming({200, 800, 1600});
        QVERIFY(f.logInAndWait(user, QStringLiteral("pw")));
        QTRY_COMPARE_WITH_TIMEOUT(f.main<QGroupBox>("GroupBoxConnected")->title(), QStringLiteral(" Połaczono"), 5000);
        unit.command(QStringLiteral("silent")); // the lock below would hold the simulator too
        TestDb holder;
        holder.exec(QStringLiteral("LOCK TABLES re_data WRITE"));
        QTRY_COMPARE_WITH_TIMEOUT(f.text("LabelStale"), QStringLiteral("Brak połączenia z serwerem"), 3000);
        QCOMPARE(f.main<QGroupBox>("GroupBoxConnected")->title(), QStringLiteral("Nie Połaczono"));
        QCOMPARE(f.text("Info_Label"), QStringLiteral("Brak połączenia z serwerem")); // not "connected" any more
        QVERIFY(f.main<QLabel>("LabelCzerpnia")->property("stale").toBool());
        QVERIFY(f.text("LabelTime").startsWith(QLatin1String("Ostatnie Dane: "))); // the age of what is shown
        holder.exec(QStringLiteral("UNLOCK TABLES"));
        unit.command(QStringLiteral("resume"));
        QTRY_COMPARE_WITH_TIMEOUT(f.text("LabelStale"), QString(), 12000);
        QCOMPARE(f.main<QGroupBox>("GroupBoxConnected")->title(), QStringLiteral(" Połaczono"));
        QCOMPARE(f.text("Info_Label"), QStringLiteral("Vantorel Polaczono"));
    }

    void beforeAnyRecordNothingIsShownAsKnown()
    {
        AppFixture f;
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        for (const char* name : {"LabelCzerpnia", "LabelNawiew", "LabelProcentOdzysk", "LabelAirIN", "LabelPressure", "LabelFilters",
                                 "LabelHumidity", "LabelRSSI1"})
            QCOMPARE(f.text(name), QStringLiteral("—"));
        // A record cut in the middle of the filter field shows no filter; a junk signal no signal.
        QString record = QStringLiteral("052;605;180;220;000;000;000;055;060;5;").leftJustified(65, u'0');
        f.mainWindow()->liveView().showPollResult(PollResult{record, std::nullopt, true, {}, false, std::nullopt});
        QCOMPARE(f.text("LabelCzerpnia"), QStringLiteral("5,2 `C"));
        QCOMPARE(f.text("LabelFilters"), QStringLiteral("—"));
        QCOMPARE(f.text("LabelPressure"), QStringLiteral("—"));
        QCOMPARE(f.text("LabelRSSI1"), QStringLiteral("—"));
        // A mode number no list item has leaves the list as it was, never empty.
        QCOMPARE(f.main<QComboBox>("ComboRekuMode")->currentIndex(), 4);
        record[36] = u'0';
        f.mainWindow()->liveView().showPollResult(PollResult{record, std::nullopt, true, {}, false, std::nullopt});
        QCOMPARE(f.main<QComboBox>("ComboRekuMode")->currentIndex(), 4);
    }

    void wrongPasswordIsRefused()
    {
        TestDb db;
        const QString user = TestDb::uniqueLogin(QStringLiteral("wrong"));
        db.createLoginAccount(user, QStringLiteral("right"));
        AppFixture f;
        f.logIn(user, QStringLiteral("Right"));
        QTRY_COMPARE_WITH_TIMEOUT(MessageBox::recorded(), QStringList{QStringLiteral("Login or password not found !!!! Please try again.")}, 10000);
        QVERIFY(f.login<QPushButton>("Button1")->isEnabled());
        QCOMPARE(f.login<QLabel>("Label1")->text(), QStringLiteral("Vantorel Account User Login"));
        QVERIFY(!f.mainWindow()->isVisible());
        QVERIFY(!f.session().isLoginOk);
    }

    // A live record whose intake temperature is not a number is reported and skipped; polling goes on.
    void malformedRecordKeepsPolling()
    {
        TestDb db;
        const QString user = TestDb::uniqueLogin(QStringLiteral("bad"));
        db.createLoginAccount(user, QStringLiteral("pw"));
        UnitSimProcess unit(user, 400, {QStringLiteral("--malformed")});
        QVERIFY(unit.waitForReports(1));
        AppFixture f;
        f.logIn(user, QStringLiteral("pw"));
        QTRY_VERIFY_WITH_TIMEOUT(f.text("Info_Label").contains(QLatin1String("T1 (positions 1-3) is not a number")), 10000);
        QCOMPARE(f.text("LabelCzerpnia"), QStringLiteral("—")); // nothing good has come yet
        QVERIFY(f.services().poll().isEnabled() || f.services().poll().isPolling());
        unit.command(QStringLiteral("malformed off"));
        QTRY_VERIFY_WITH_TIMEOUT(f.text("LabelCzerpnia") != QStringLiteral("—"), 8000);
        // The problem on the status line goes with the first good record.
        QTRY_COMPARE(f.text("Info_Label"), QStringLiteral("Vantorel Polaczono"));
    }

    // A record the program cannot read never leaves the last good one shown as current: the view is
    // marked stale with the reason, until a good record comes.
    void unreadableRecordMarksTheViewStale_data()
    {
        QTest::addColumn<QString>("record");
        const QString good = QStringLiteral("215;605;180;220;000;000;000;055;060;5;").leftJustified(98, u'0');
        auto with = [&](int position, const QString& text) { return QString(good).replace(position - 1, text.size(), text); };
        QTest::newRow("empty") << QString();
        QTest::newRow("no data marker") << QStringLiteral("____;000;");
        QTest::newRow("one character") << QStringLiteral("2");
        QTest::newRow("intake not a number") << with(1, QStringLiteral("2x5"));
        QTest::newRow("NUL bytes") << with(5, QString(3, QChar(0)));
        QTest::newRow("full-width digits") << with(1, QStringLiteral("２１５"));
        QTest::newRow("filter not a number") << with(65, QStringLiteral("a9b"));
    }
    void unreadableRecordMarksTheViewStale()
    {
        QFETCH(QString, record);
        AppFixture f;
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        LiveView& view = f.mainWindow()->liveView();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString good = QStringLiteral("215;605;180;220;000;000;000;055;060;5;").leftJustified(98, u'0');
        view.showPollResult(PollResult{good, now, true, {}, false, std::nullopt});
        QVERIFY(!view.isStale());
        QVERIFY(f.main<QWidget>("RectCon")->property("connected").toBool());
        view.showPollResult(PollResult{record, now, true, {}, false, std::nullopt});
        QVERIFY(view.isStale());
        QCOMPARE(f.text("LabelStale"), QStringLiteral("Ostatniego rekordu centrali nie można odczytać"));
        QVERIFY(!f.main<QWidget>("RectCon")->property("connected").toBool());
        QVERIFY(f.main<QLabel>("LabelCzerpnia")->property("stale").toBool());
        QCOMPARE(f.text("LabelCzerpnia"), QStringLiteral("21,5 `C")); // what was last read, greyed
        view.showPollResult(PollResult{good, now, true, {}, false, std::nullopt});
        QVERIFY(!view.isStale());
        QCOMPARE(f.text("LabelStale"), QString());
    }

    // A damaged field outside the record's backbone is shown as unknown alone: the temperatures,
    // the fans and the rest of the record are shown, current.
    void damagedFieldShowsOnlyThatField_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mode") << 37 << "x" << "LabelTryb1" << "—";
        QTest::newRow("firmware") << 85 << "0077?" << "LabelFirmware" << "Firmware ver —";
    }
    void damagedFieldShowsOnlyThatField()
    {
        QFETCH(int, position);
        QFETCH(QString, damage);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        AppFixture f;
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        LiveView& view = f.mainWindow()->liveView();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QString record = QStringLiteral("215;605;180;220;000;000;000;055;060;5;").leftJustified(98, u'0');
        record.replace(84, 5, QStringLiteral("00770")); // firmware 3.02 in a good record
        view.showPollResult(PollResult{record, now, true, {}, false, std::nullopt});
        QCOMPARE(f.text("LabelFirmware"), QStringLiteral("Firmware ver 3.02"));
        record.replace(position - 1, damage.size(), damage);
        view.showPollResult(PollResult{record, now, true, {}, false, std::nullopt});
        QVERIFY(!view.isStale());
        QCOMPARE(f.text(label.toLatin1().constData()), shown);
        QCOMPARE(f.text("LabelCzerpnia"), QStringLiteral("21,5 `C"));
        QCOMPARE(f.text("LabelAirIN"), QStringLiteral("55%"));
        QVERIFY(!f.main<QLabel>("LabelCzerpnia")->property("stale").toBool());
        if (position == 37)
            QCOMPARE(f.main<QComboBox>("ComboRekuMode")->currentIndex(), -1);
    }

    // What the GUI thread does at each poll and save stays small when nothing changes: a report
    // that says the same, a stale view that stays stale, a form filled with what it holds, a
    // choice held again re-style no widget (a style sheet set again costs a re-polish each; a
    // save used to spend tens of milliseconds on them).
    void unchangedStateRestylesNothing()
    {
        AppFixture f;
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        QFile style(QStringLiteral(VANTOREL_STYLES_DIR "/Dark.style")); // as the program runs: styled
        QVERIFY(style.open(QIODevice::ReadOnly));
        f.mainWindow()->setStyleSheet(QString::fromUtf8(style.readAll()));
        LiveView& view = f.mainWindow()->liveView();
        const QString good = QStringLiteral("215;605;180;220;000;000;000;055;060;5;").leftJustified(98, u'0');
        const PollResult unreachable{{}, std::nullopt, false, QStringLiteral("x"), true, std::nullopt};
        view.showPollResult(PollResult{good, QDateTime::currentDateTimeUtc(), true, {}, false, std::nullopt});
        view.showPollResult(unreachable);
        view.holdUserChoice(true);
        const UnitSettings settings = f.mainWindow()->settingsForm().readSettingsTab();
        f.mainWindow()->settingsForm().loadSettingsTab(settings);
        QCoreApplication::processEvents();

        struct StyleChanges : QObject
        {
            bool eventFilter(QObject* watched, QEvent* e) override
            {
                if (e->type() == QEvent::StyleChange)
                    names << watched->objectName();
                return false;
            }
            QStringList names;
        } changes;
        qApp->installEventFilter(&changes);
        view.showPollResult(unreachable);
        view.holdUserChoice(true);
        f.mainWindow()->settingsForm().loadSettingsTab(settings);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&changes);
        QVERIFY2(changes.names.isEmpty(), qPrintable(changes.names.join(u' ')));
    }

    // Logged out of an account whose unit reports, into one whose unit never did: nothing of the
    // first shows for the second, its placeholder record is no data, and the status line says what
    // the light shows. A language change redoes what is shown.
    void anotherAccountSeesNothingOfThePrevious()
    {
        TestDb db;
        const QString first = TestDb::uniqueLogin(QStringLiteral("first"));
        const QString second = TestDb::uniqueLogin(QStringLiteral("second"));
        db.createLoginAccount(first, QStringLiteral("pw"));
        db.createLoginAccount(second, QStringLiteral("pw"), QStringLiteral("222"));
        UnitSimProcess unit(first, 300);
        QVERIFY(unit.waitForReports(1));
        AppFixture f;
        QVERIFY(f.logInAndWait(first, QStringLiteral("pw")));
        QTRY_COMPARE(f.text("LabelFirmware"), QStringLiteral("Firmware ver 3.02"));
        QTRY_COMPARE(f.text("Info_Label"), QStringLiteral("Vantorel Polaczono"));
        QTest::mouseClick(f.main<QPushButton>("ButtonLogout"), Qt::LeftButton);
        QTRY_VERIFY(f.loginWindow()->isVisible());
        QVERIFY(f.logInAndWait(second, QStringLiteral("pw")));
        QTRY_COMPARE(f.text("LabelStale"), QStringLiteral("Centrala jeszcze nie przesłała danych"));
        QCOMPARE(f.text("Info_Label"), QStringLiteral("Centrala jeszcze nie przesłała danych"));
        QVERIFY(!f.main<QWidget>("RectCon")->property("connected").toBool());
        for (const char* name : {"LabelTime", "LabelCzerpnia", "LabelProcentOdzysk", "LabelFilters", "LabelTryb1"})
            QCOMPARE(f.text(name), QStringLiteral("—"));
        QCOMPARE(f.text("LabelFirmware"), QStringLiteral("Firmware ver —"));
        QCOMPARE(f.main<QComboBox>("ComboRekuMode")->currentIndex(), -1);
        f.main<QComboBox>("ComboBoxLanguage")->setCurrentIndex(1);
        QTRY_COMPARE(f.text("Info_Label"), QStringLiteral("The unit has not reported yet"));
        QCOMPARE(f.text("LabelStale"), QStringLiteral("The unit has not reported yet"));
        f.main<QComboBox>("ComboBoxLanguage")->setCurrentIndex(0);
    }

    // The account's row as registration made it (zeros, no report time): nothing is known yet.
    void placeholderRecordIsNoReport()
    {
        AppFixture f;
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        LiveView& view = f.mainWindow()->liveView();
        view.showPollResult(PollResult{QStringLiteral("0000000000000000"), std::nullopt, true, {}, false, std::nullopt});
        QCOMPARE(f.text("LabelCzerpnia"), QStringLiteral("—"));
        QCOMPARE(f.text("LabelProcentOdzysk"), QStringLiteral("—"));
        QCOMPARE(f.text("LabelTime"), QStringLiteral("—"));
        QCOMPARE(f.text("LabelStale"), QStringLiteral("Centrala jeszcze nie przesłała danych"));
        QVERIFY(!f.main<QWidget>("RectCon")->property("connected").toBool());
    }

    void incompleteConfigurationIsSaidOnceAndTheProgramOpens()
    {
        DeploymentConfig broken;
        broken.device.host = QStringLiteral("127.0.0.1"); // tests talk to loopback only
        broken.device.port = 1;
        broken.path = QStringLiteral("/nowhere/vantorel.ini");
        broken.problems << QStringLiteral("the file does not exist");
        AppFixture f(broken);
        QTRY_COMPARE(MessageBox::recorded().size(), 1);
        QVERIFY(MessageBox::recorded().first().contains(QLatin1String("/nowhere/vantorel.ini")));
        QVERIFY(f.loginWindow()->isVisible());
        MessageBox::takeRecorded();
        // A login says at once that there is no database to ask, and where the file belongs.
        QElapsedTimer clock;
        clock.start();
        f.logIn(QStringLiteral("someone"), QStringLiteral("pw"));
        QCOMPARE(MessageBox::takeRecorded(), QStringList{QStringLiteral("Baza danych nie jest skonfigurowana. Uzupełnij plik "
                                                                        "/nowhere/vantorel.ini (sekcja [database]).")});
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(f.login<QPushButton>("Button1")->isEnabled());
        QVERIFY(!f.loginWindow()->isAttempting());
        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        QVERIFY(f.mainWindow()->isVisible());
        // The status line says what the window is for now, not that it is still starting.
        QCOMPARE(f.text("Info_Label"), QStringLiteral("Nie zalogowano: działają tylko funkcje lokalne."));
    }

    void showButtonsToggleMasking()
    {
        AppFixture f;
        auto* show = f.login<QPushButton>("Button3");
        QTest::mouseClick(show, Qt::LeftButton);
        QCOMPARE(show->text(), QStringLiteral("Hide"));
        QCOMPARE(f.login<QLineEdit>("EditUPassword")->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(show, Qt::LeftButton);
        QCOMPARE(show->text(), QStringLiteral("Show"));
        QCOMPARE(f.login<QLineEdit>("EditULogin")->echoMode(), QLineEdit::Password);

        QTest::mouseClick(f.login<QPushButton>("Button2"), Qt::LeftButton);
        auto* wifi = f.main<QPushButton>("Button13");
        QCOMPARE(wifi->text(), QStringLiteral("Pokaz"));
        QTest::mouseClick(wifi, Qt::LeftButton);
        QCOMPARE(wifi->text(), QStringLiteral("Ukryj"));
        QCOMPARE(f.main<QLineEdit>("EditGateway")->echoMode(), QLineEdit::Normal);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
