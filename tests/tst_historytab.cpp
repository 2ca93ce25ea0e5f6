#include "app/PasswordHash.h"
#include "app/PollCycle.h"
#include "history/HistoryDb.h"
#include "history/HistoryStore.h"
#include "support/AppFixture.h"
#include "support/TcpForwarder.h"
#include "support/UnitSimProcess.h"
#include "ui/FileDialog.h"
#include "ui/HistoryTab.h"
#include "ui/MessageBox.h"
#include "unit/ParameterSaver.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QValueAxis>

namespace {

// Two days of history, every minute, with nothing polled for three hours in the middle of the
// last day, and no extract temperature ever reported.
void fillHistory(const QString& path)
{
    HistoryDb db(path);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<HistorySample> samples;
    for (qint64 ago = 2 * 86400; ago > 0; ago -= 60) {
        if (ago > 10 * 3600 && ago < 13 * 3600)
            continue;
        HistorySample s;
        s.timeUtc = now.addSecs(-ago);
        s.intake = 5.0 + double(ago % 3600) / 1000;
        s.exhaust = 8.0;
        s.supply = 19.0;
        s.recovery = 80;
        s.fanIn = 40;
        s.fanOut = 45;
        s.humidity = 50;
        s.pressure = 1010;
        s.filter = 60 - double(ago) / 86400; // wears one point a day
        samples.push_back(s);
    }
    QVERIFY(db.append(samples) > 0);
}

} // namespace

class TestHistoryTab : public QObject
{
    Q_OBJECT
private slots:
    // The tab draws what was polled, breaks the lines where nothing was, and exports the range.
    void chartsBreakAtGapsAndExport()
    {
        QTemporaryDir dir;
        HistoryStore store(dir.path());
        fillHistory(HistoryStore::fileFor(dir.path(), QStringLiteral("owner")));
        store.openAccount(QStringLiteral("owner"));
        HistoryTab tab(store);
        tab.resize(800, 600);
        QSignalSpy refreshed(&tab, &HistoryTab::refreshed);
        tab.show();
        QTRY_VERIFY(refreshed.count() >= 1);
        QCOMPARE(tab.pieces(QStringLiteral("intake")), 2); // before and after the three hours
        QCOMPARE(tab.pieces(QStringLiteral("pressure")), 2);
        QCOMPARE(tab.pieces(QStringLiteral("extract")), 0); // never reported: no line at all
        QVERIFY(!tab.findChild<QLabel*>(QStringLiteral("LabelHistoryEmpty"))->isVisible());
        // Humidity and pressure share one grid: the right scale's ticks on the left one's lines,
        // and every line drawn heavier than the grid.
        QChart* moist = tab.findChild<QChartView*>(QStringLiteral("ChartHistory3"))->chart();
        const auto left = qobject_cast<QValueAxis*>(moist->axes(Qt::Vertical).value(0));
        const auto right = qobject_cast<QValueAxis*>(moist->axes(Qt::Vertical).value(1));
        QVERIFY(left && right);
        QCOMPARE(right->tickCount(), left->tickCount());
        QVERIFY(left->isGridLineVisible() && !right->isGridLineVisible());
        for (QAbstractSeries* s : moist->series())
            QVERIFY(static_cast<QLineSeries*>(s)->pen().widthF() > left->gridLinePen().widthF());

        // 7 days: the same data averaged, the gap still a gap.
        QElapsedTimer drawing;
        drawing.start();
        tab.findChild<QComboBox*>(QStringLiteral("ComboHistoryRange"))->setCurrentIndex(1);
        QTRY_VERIFY(refreshed.count() >= 2);
        qInfo("7 days read and drawn in %lld ms", drawing.elapsed());
        QCOMPARE(tab.pieces(QStringLiteral("intake")), 2);
        QVERIFY(qAbs(tab.drawnFromUtc().secsTo(QDateTime::currentDateTimeUtc()) - 7 * 86400) < 60);

        const QString csv = dir.filePath(QStringLiteral("export.csv"));
        FileDialog::setNextFileName(csv);
        QSignalSpy exported(&tab, &HistoryTab::exported);
        tab.findChild<QPushButton*>(QStringLiteral("ButtonHistoryExport"))->click();
        QTRY_COMPARE(exported.count(), 1);
        const qint64 rows = exported.at(0).at(0).toLongLong();
        QVERIFY2(rows > 2000 && rows < 2 * 24 * 60, qPrintable(QString::number(rows))); // every minute, less the gap
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY(content.startsWith("time_utc,"));
        QCOMPARE(content.count('\n'), rows + 1);
        if (const QString shots = qEnvironmentVariable("VANTOREL_SCREENSHOT_DIR"); !shots.isEmpty())
            tab.grab().save(shots + QStringLiteral("/history.png"));
    }

    // Logging out stops the poll, shows nothing of the account any more and returns to the login
    // window with the login kept and no password; another account then logs in without a restart.
    void logOutAndSwitchAccount()
    {
        TestDb db;
        const QString first = TestDb::uniqueLogin(QStringLiteral("first"));
        const QString second = TestDb::uniqueLogin(QStringLiteral("second"));
        db.createLoginAccount(first, QStringLiteral("one"));
        db.createLoginAccount(second, QStringLiteral("two"), QStringLiteral("222222"));
        UnitSimProcess unit(first, 300);
        QVERIFY(unit.waitForReports(1));
        AppFixture f;
        f.secrets.write(Settings::name(Settings::Secret::RPassword), QStringLiteral("one"));
        QVERIFY(f.logInAndWait(first, QStringLiteral("one")));
        QTRY_VERIFY(f.text("LabelCzerpnia") != LiveView::none);

        f.main<QPushButton>("ButtonLogout")->click();
        QTRY_VERIFY(f.loginWindow()->isVisible());
        QVERIFY(!f.mainWindow()->isVisible());
        QVERIFY(!f.services().poll().isEnabled());
        QVERIFY(!f.session().isLoginOk);
        QCOMPARE(f.text("LabelCzerpnia"), LiveView::none);
        QCOMPARE(f.login<QLineEdit>("EditULogin")->text(), first);
        QTest::qWait(300); // a remembered password would have been filled in by now
        QCOMPARE(f.login<QLineEdit>("EditUPassword")->text(), QString());
        QTest::qWait(800); // no poll shows anything while logged out
        QCOMPARE(f.text("LabelCzerpnia"), LiveView::none);

        QVERIFY(f.logInAndWait(second, QStringLiteral("two")));
        QCOMPARE(f.session().login, second);
        QVERIFY(f.services().poll().isEnabled());
        QCOMPARE(f.services().history().account(), second);
    }

    // A save whose answer does not come (the path to the server stalls) holds the logout back a
    // moment, not for as long as the server takes; its outcome is said in a box once it is known.
    void logOutDoesNotWaitForALostAnswer()
    {
        MessageBox::setRecording(true);
        TestDb db;
        const QString login = TestDb::uniqueLogin(QStringLiteral("stall"));
        db.createLoginAccount(login, QStringLiteral("pw"));
        DeploymentConfig cfg = TestDb::config();
        TcpForwarder path(quint16(cfg.database.port));
        cfg.database.port = path.port();
        AppFixture f(cfg);
        QVERIFY(f.logInAndWait(login, QStringLiteral("pw")));
        f.services().poll().setEnabled(false);
        path.setFrozen(true);
        f.services().saver().setTiming({0, 20, 50});
        f.services().saver().save(login, QStringLiteral("0T000L0_"));
        QTest::qWait(100); // the store is on its way and held
        QElapsedTimer took;
        took.start();
        MessageBox::takeRecorded();
        f.main<QPushButton>("ButtonLogout")->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.loginWindow()->isVisible(), 3000);
        QVERIFY2(took.elapsed() < 1500, qPrintable(QString::number(took.elapsed())));
        QVERIFY(!f.session().isLoginOk);
        path.setFrozen(false);
        QTRY_VERIFY_WITH_TIMEOUT(!MessageBox::recorded().isEmpty(), 20000);
        QVERIFY2(MessageBox::recorded().last().contains(login), qPrintable(MessageBox::recorded().join(u'|')));
    }

    // A save under way is finished before the session ends.
    void logOutWaitsForASave()
    {
        TestDb db;
        const QString login = TestDb::uniqueLogin(QStringLiteral("saver"));
        db.createLoginAccount(login, QStringLiteral("pw"));
        AppFixture f;
        QVERIFY(f.logInAndWait(login, QStringLiteral("pw")));
        ParameterSaver& saver = f.services().saver();
        QSignalSpy finished(&saver, &ParameterSaver::saveFinished);
        saver.save(login, QStringLiteral("0T000L0_"));
        f.main<QPushButton>("ButtonLogout")->click();
        QVERIFY(f.mainWindow()->isVisible()); // still there while the save runs
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(1).value<SaveOutcome>(), SaveOutcome::Matched);
        QTRY_VERIFY(f.loginWindow()->isVisible());
        QVERIFY(!f.session().isLoginOk);
    }
};

QTEST_MAIN(TestHistoryTab)
#include "tst_historytab.moc"
