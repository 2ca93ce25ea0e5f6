#include "app/AlertMonitor.h"
#include "app/JoinWatch.h"
#include "app/PasswordHash.h"
#include "app/PollCycle.h"
#include "app/SessionState.h"
#include "support/AppFixture.h"
#include "ui/AlertSettingsBox.h"
#include "ui/TrayIcon.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QSpinBox>

namespace {

const QDateTime noon = QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);

// A live record of the demo unit with the supply air and the filter as given.
QString record(int supplyTenths, int filterPercent)
{
    // intake;exhaust;supply;extract;... as unit-sim writes it; filter in the 10th field.
    return QStringLiteral("052;078;%1;217;00000000000;030;035;5;0000000000000000000000000;%2;215;1012;045;00000770;104;060;")
        .arg(supplyTenths, 3, 10, QLatin1Char('0'))
        .arg(filterPercent, 3, 10, QLatin1Char('0'));
}

PollResult reported(const QDateTime& at, int supply = 191, int filter = 87)
{
    return PollResult{record(supply, filter), at, true, {}, false, std::nullopt};
}

PollResult failed()
{
    return PollResult{{}, std::nullopt, false, QStringLiteral("no answer"), true, std::nullopt};
}

} // namespace

class TestAlerts : public QObject
{
    Q_OBJECT
private slots:
    // After the unit took the home Wi-Fi: joined when the report time moves past that moment
    // (and past what was already there); the checklist once, when the cloud has been reachable
    // for the whole wait without such a report; across a restart of the program per account.
    void unitJoiningItsNetwork()
    {
        QTemporaryDir dir;
        Settings settings(std::make_unique<QSettings>(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat));
        FixedClock clock(noon);
        auto watch = std::make_unique<JoinWatch>(settings, clock);
        watch->setTiming({5 * 60 * 1000});
        QSignalSpy joined(watch.get(), &JoinWatch::joined);
        QSignalSpy notJoined(watch.get(), &JoinWatch::notJoined);

        watch->provisioned(QString(), QStringLiteral("Home")); // nobody logged in: no account to watch
        QVERIFY(!watch->isWaiting());

        watch->loggedIn(QStringLiteral("anna/kowalska"));
        // The server's clock runs 3 s ahead: its last report, read before, lies after the moment.
        watch->pollFinished(reported(noon.addSecs(3)));
        watch->provisioned(QStringLiteral("anna/kowalska"), QStringLiteral("Home"));
        QVERIFY(watch->isWaiting());
        QVERIFY(watch->hostOnConfigNetwork());
        clock.set(noon.addSecs(60)); // the host on the configuration network: no poll gets through,
        watch->pollFinished(failed());
        watch->pollFinished(reported(noon.addSecs(50))); // and one that does says nothing
        QCOMPARE(joined.size(), 0);
        clock.set(noon.addSecs(120)); // back home; the same old report is no join
        watch->setHostOnConfigNetwork(false);
        watch->pollFinished(reported(noon.addSecs(3)));
        clock.set(noon.addSecs(120 + 299));
        watch->pollFinished(reported(noon.addSecs(3)));
        QCOMPARE(notJoined.size(), 0); // the wait counts from being back, not from the moment
        clock.set(noon.addSecs(120 + 300));
        watch->pollFinished(reported(noon.addSecs(3)));
        watch->pollFinished(reported(noon.addSecs(3)));
        QCOMPARE(notJoined.size(), 1);
        QCOMPARE(notJoined.first().first().toString(), QStringLiteral("Home"));

        // The program ends; the next run, logged in again, still waits and sees the late join.
        watch->stop();
        QVERIFY(!watch->isWaiting());
        watch = std::make_unique<JoinWatch>(settings, clock);
        QSignalSpy lateJoin(watch.get(), &JoinWatch::joined);
        watch->loggedIn(QStringLiteral("anna"));
        QVERIFY(!watch->isWaiting()); // another account's
        watch->loggedIn(QStringLiteral("anna/kowalska"));
        QVERIFY(watch->isWaiting());
        watch->pollFinished(reported(clock.nowUtc().addSecs(-1)));
        QCOMPARE(lateJoin.size(), 1);
        QVERIFY(!watch->isWaiting());
        watch->loggedIn(QStringLiteral("anna/kowalska"));
        QVERIFY(!watch->isWaiting()); // said once: forgotten

        // A provisioning never confirmed is forgotten after a day.
        watch->provisioned(QStringLiteral("anna/kowalska"), QStringLiteral("Home"));
        clock.set(clock.nowUtc().addDays(1).addSecs(1));
        watch->loggedIn(QStringLiteral("anna/kowalska"));
        QVERIFY(!watch->isWaiting());
        QCOMPARE(joined.size(), 0);
    }

    // The server's clock 10 minutes behind this computer's: the unit's first report after the
    // provisioning is stamped by the server, before this computer's moment, and is still the join;
    // no checklist.
    void joinJudgedInTheServersClock()
    {
        QTemporaryDir dir;
        Settings settings(std::make_unique<QSettings>(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat));
        FixedClock clock(noon);
        JoinWatch watch(settings, clock);
        watch.setTiming({5 * 60 * 1000});
        QSignalSpy joined(&watch, &JoinWatch::joined);
        QSignalSpy notJoined(&watch, &JoinWatch::notJoined);
        const auto onServer = [&](qint64 secondsAfterNoon) { return noon.addSecs(secondsAfterNoon - 600); };
        auto polled = [&](qint64 reportSeconds) {
            PollResult r = reported(onServer(reportSeconds));
            r.serverNowUtc = onServer(clock.nowUtc().secsTo(noon) * -1);
            watch.pollFinished(r);
        };
        watch.loggedIn(QStringLiteral("anna"));
        polled(-2);
        watch.provisioned(QStringLiteral("anna"), QStringLiteral("Home"));
        watch.setHostOnConfigNetwork(false);
        clock.set(noon.addSecs(20));
        polled(-2); // the report from before
        QCOMPARE(joined.size(), 0);
        clock.set(noon.addSecs(40));
        polled(30); // the unit on the home network: stamped 30 s after the moment, by the server's clock
        QCOMPARE(joined.size(), 1);
        clock.set(noon.addSecs(400));
        polled(390);
        QCOMPARE(notJoined.size(), 0);
    }

    // Each alert is said once when its episode starts and cleared when it ends; the state follows.
    void episodes()
    {
        FixedClock clock(noon);
        AlertMonitor m(clock);
        QSignalSpy raised(&m, &AlertMonitor::raised);
        QSignalSpy cleared(&m, &AlertMonitor::cleared);
        QCOMPARE(m.state(), AlertMonitor::State::LoggedOut);

        m.pollFinished(reported(clock.nowUtc().addSecs(-5)));
        QCOMPARE(m.state(), AlertMonitor::State::Reporting);
        QCOMPARE(raised.count(), 0);

        // The unit stops: stale after a minute, an alert only after five.
        m.pollFinished(reported(clock.nowUtc().addSecs(-120)));
        QCOMPARE(m.state(), AlertMonitor::State::UnitSilent);
        QCOMPARE(raised.count(), 0);
        m.pollFinished(reported(clock.nowUtc().addSecs(-301)));
        m.pollFinished(reported(clock.nowUtc().addSecs(-400)));
        QCOMPARE(raised.count(), 1); // once for the episode
        QCOMPARE(raised.at(0).at(0).value<AlertMonitor::Alert>(), AlertMonitor::Alert::UnitSilent);
        QVERIFY(raised.at(0).at(2).toString().contains(QStringLiteral("5 min")));
        m.pollFinished(reported(clock.nowUtc().addSecs(-3)));
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(m.state(), AlertMonitor::State::Reporting);

        // The server goes away: red at once, an alert after five minutes of failures.
        m.pollFinished(failed());
        QCOMPARE(m.state(), AlertMonitor::State::ServerUnreachable);
        clock.set(clock.nowUtc().addSecs(200));
        m.pollFinished(failed());
        QCOMPARE(raised.count(), 1);
        clock.set(clock.nowUtc().addSecs(101));
        m.pollFinished(failed());
        m.pollFinished(failed());
        QCOMPARE(raised.count(), 2);
        QCOMPARE(raised.at(1).at(0).value<AlertMonitor::Alert>(), AlertMonitor::Alert::ServerUnreachable);
        m.pollFinished(reported(clock.nowUtc()));
        QCOMPARE(cleared.count(), 2);
        QVERIFY(!m.isRaised(AlertMonitor::Alert::ServerUnreachable));

        // Filter and frost, with a margin so a value at the limit does not flicker.
        m.pollFinished(reported(clock.nowUtc(), 45, 10));
        QVERIFY(m.isRaised(AlertMonitor::Alert::FilterLow));
        QVERIFY(m.isRaised(AlertMonitor::Alert::FrostRisk));
        QCOMPARE(raised.count(), 4);
        m.pollFinished(reported(clock.nowUtc(), 51, 12));
        QVERIFY(m.isRaised(AlertMonitor::Alert::FilterLow));
        QVERIFY(m.isRaised(AlertMonitor::Alert::FrostRisk));
        m.pollFinished(reported(clock.nowUtc(), 55, 100));
        QVERIFY(!m.isRaised(AlertMonitor::Alert::FilterLow));
        QVERIFY(!m.isRaised(AlertMonitor::Alert::FrostRisk));
        QCOMPARE(raised.count(), 4);

        // Logging out ends everything without a word.
        m.pollFinished(reported(clock.nowUtc(), 45, 5));
        const int clearedBefore = cleared.count();
        m.reset();
        QCOMPARE(m.state(), AlertMonitor::State::LoggedOut);
        QCOMPARE(cleared.count(), clearedBefore);
        QVERIFY(!m.isRaised(AlertMonitor::Alert::FilterLow));
    }

    // Thresholds come from the settings and every change is stored and applied at once.
    void thresholdsInTheSettings()
    {
        QTemporaryDir dir;
        Settings settings(std::make_unique<QSettings>(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat));
        FixedClock clock(noon);
        AlertMonitor m(clock);
        AlertSettingsBox box(settings, m);
        QCOMPARE(m.thresholds().unitSilentMinutes, 5);
        QVERIFY(!box.findChild<QCheckBox*>(QStringLiteral("CheckBoxCloseToTray"))->isChecked()); // off unless chosen
        box.findChild<QSpinBox*>(QStringLiteral("SpinAlertFilter"))->setValue(20);
        box.findChild<QCheckBox*>(QStringLiteral("CheckBoxCloseToTray"))->setChecked(true);
        QCOMPARE(m.thresholds().filterPercent, 20);
        QCOMPARE(settings.number(Settings::Key::AlertFilterPercent), 20);
        QVERIFY(AlertSettingsBox::closesToTray(settings));
        m.pollFinished(reported(clock.nowUtc(), 191, 18));
        QVERIFY(m.isRaised(AlertMonitor::Alert::FilterLow));
    }

    // The tray's colour is the state; its menu lists the modes and sends the one chosen; alerts
    // become notifications in the interface's language.
    void trayFollowsTheSession()
    {
        TestDb db;
        const QString login = TestDb::uniqueLogin(QStringLiteral("tray"));
        db.createLoginAccount(login, QStringLiteral("pw"));
        db.setLiveRecord(login, record(191, 87));
        AppFixture f;
        TrayIcon& tray = f.app->tray();
        QCOMPARE(tray.colour(), TrayIcon::colourOf(AlertMonitor::State::LoggedOut));
        QVERIFY(f.logInAndWait(login, QStringLiteral("pw")));
        QTRY_COMPARE(tray.colour(), TrayIcon::colourOf(AlertMonitor::State::Reporting));

        emit tray.menu().aboutToShow();
        QMenu* modes = tray.menu().actions().at(1)->menu();
        QCOMPARE(modes->actions().size(), f.mainWindow()->modeNames().size());
        const int target = f.mainWindow()->currentMode() == 2 ? 3 : 2;
        modes->actions().at(target)->trigger();
        QTRY_COMPARE(f.mainWindow()->currentMode(), target);
        // Sent as the list would send it: stored for the unit with the parameters-written flag.
        QTRY_COMPARE(db.value(QStringLiteral("SELECT LEFT(R_command, 1) FROM re_parameters WHERE R_login = :l"),
                              {{QStringLiteral(":l"), login}}).toString(), QStringLiteral("1"));

        f.session().language = Language::English;
        db.setLiveRecord(login, record(191, 87), 400);
        QTRY_VERIFY_WITH_TIMEOUT(f.app->alerts().isRaised(AlertMonitor::Alert::UnitSilent), 8000);
        QCOMPARE(tray.colour(), TrayIcon::colourOf(AlertMonitor::State::UnitSilent));
        QVERIFY2(tray.lastNotification().startsWith(QStringLiteral("The unit has not reported")), qPrintable(tray.lastNotification()));

        tray.menu().actions().at(2)->trigger(); // log out
        QTRY_VERIFY(f.loginWindow()->isVisible());
        QCOMPARE(tray.colour(), TrayIcon::colourOf(AlertMonitor::State::LoggedOut));
    }
};

QTEST_MAIN(TestAlerts)
#include "tst_alerts.moc"
