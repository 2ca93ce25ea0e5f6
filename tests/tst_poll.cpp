#include "app/PollCycle.h"
#include "app/SessionState.h"
#include "cloud/DatabaseLink.h"
#include "support/TcpForwarder.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <optional>

class TestPoll : public QObject
{
    Q_OBJECT
private slots:
    // Switching tabs enables the timer while nobody is logged in: one tick turns it off again.
    void withoutLoginOneTickDisables()
    {
        DatabaseLink link(TestDb::endpoint());
        SessionState session;
        PollCycle poll(link, session);
        QSignalSpy started(&poll, &PollCycle::pollStarted);
        poll.setEnabled(true);
        QVERIFY(poll.isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!poll.isEnabled(), 3000);
        QTest::qWait(2500);
        QCOMPARE(started.count(), 0);
        QCOMPARE(link.pending(), 0);
    }

    void readsTheAccountsRecord()
    {
        TestDb db;
        QVERIFY2(db.isOpen(), qPrintable(db.error()));
        SessionState session;
        session.login = TestDb::uniqueLogin(QStringLiteral("poll"));
        session.isLoginOk = true;
        db.createAccount(session.login, QStringLiteral("x"));
        db.setLiveRecord(session.login, QStringLiteral("215;605;180;"), 5);
        DatabaseLink link(TestDb::accountEndpoint(session.login, QStringLiteral("x")));
        PollCycle poll(link, session);
        QSignalSpy polled(&poll, &PollCycle::polled);
        poll.pollNow();
        QTRY_COMPARE(polled.count(), 1);
        const auto result = polled.at(0).at(0).value<PollResult>();
        QCOMPARE(result.record, QStringLiteral("215;605;180;"));
        QVERIFY(result.reportUtc);
    }

    // The database holds every read for 5 s. Polls must not pile up, the next must start 2 s
    // after the slow one ended, and the event loop must keep running meanwhile.
    void slowDatabaseNeitherOverlapsNorFreezes()
    {
        TestDb db;
        QVERIFY2(db.isOpen(), qPrintable(db.error()));
        SessionState session;
        session.login = TestDb::uniqueLogin(QStringLiteral("slow"));
        session.isLoginOk = true;
        db.createAccount(session.login, QStringLiteral("x"));
        db.setLiveRecord(session.login, QStringLiteral("215;605;180;"), 0);

        DatabaseLink link(TestDb::accountEndpoint(session.login, QStringLiteral("x")));
        PollCycle poll(link, session);
        QElapsedTimer clock;
        clock.start();
        QList<qint64> starts, ends;
        int inFlight = 0, maxInFlight = 0;
        connect(&poll, &PollCycle::pollStarted, this, [&] {
            starts << clock.elapsed();
            maxInFlight = qMax(maxInFlight, ++inFlight);
        });
        connect(&poll, &PollCycle::pollFinished, this, [&] {
            ends << clock.elapsed();
            --inFlight;
        });
        qint64 lastBeat = 0, maxGap = 0;
        QTimer heartbeat;
        heartbeat.setInterval(20);
        connect(&heartbeat, &QTimer::timeout, this, [&] {
            maxGap = qMax(maxGap, clock.elapsed() - lastBeat);
            lastBeat = clock.elapsed();
        });

        QVERIFY(db.exec(QStringLiteral("LOCK TABLES re_data WRITE")).isActive());
        heartbeat.start();
        lastBeat = clock.elapsed();
        poll.setEnabled(true);
        poll.pollNow();
        QTest::qWait(5000);
        QCOMPARE(starts.size(), 1);
        QVERIFY(ends.isEmpty());
        QVERIFY2(maxGap < 750, qPrintable(QStringLiteral("event loop stalled %1 ms").arg(maxGap)));
        db.exec(QStringLiteral("UNLOCK TABLES"));

        QTRY_VERIFY_WITH_TIMEOUT(ends.size() >= 3, 15000);
        heartbeat.stop();
        QCOMPARE(maxInFlight, 1);
        QVERIFY(ends.first() >= 4900);
        for (int i = 1; i < starts.size(); ++i) {
            const qint64 gap = starts.at(i) - ends.at(i - 1);
            QVERIFY2(gap >= 1950 && gap < 3000, qPrintable(QStringLiteral("gap %1 ms").arg(gap)));
        }
    }

    // A write the server holds back (here a row lock; in a cluster, a node that died and is not
    // yet evicted) does not hold back the poll: it reads on a connection of its own, and the
    // watchdog does not count the write's wait as the poll's.
    void aHeldWriteDoesNotHoldThePoll()
    {
        TestDb db;
        SessionState session;
        session.login = TestDb::uniqueLogin(QStringLiteral("queue"));
        session.isLoginOk = true;
        db.createAccount(session.login, QStringLiteral("x"));
        db.setLiveRecord(session.login, QStringLiteral("215;605;180;"), 0);
        DatabaseLink link(TestDb::accountEndpoint(session.login, QStringLiteral("x")));
        PollCycle poll(link, session);
        poll.setTiming({2000, 800, 30000});
        QSignalSpy polled(&poll, &PollCycle::polled);
        const TestDb::Binds who{{QStringLiteral(":l"), session.login}};
        db.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 10"));
        db.exec(QStringLiteral("BEGIN"));
        db.exec(QStringLiteral("SELECT Write_Param FROM re_parameters WHERE R_login = :l FOR UPDATE"), who);
        std::optional<bool> written;
        const QString login = session.login;
        link.post(this, [login](DbSession& s) {
            return s.exec(QStringLiteral("UPDATE %1 SET Write_Param = 'HELD' WHERE R_login = :l").arg(s.table(AccountTable::Parameters)),
                          {{QStringLiteral(":l"), login}}) != nullptr;
        }, [&](bool ok) { written = ok; });
        QTest::qWait(200); // the write waits for the lock
        QElapsedTimer clock;
        clock.start();
        poll.pollNow();
        QTRY_COMPARE_WITH_TIMEOUT(polled.count(), 1, 5000);
        QVERIFY2(clock.elapsed() < 800, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        QVERIFY(!written); // still held
        const auto result = polled.at(0).at(0).value<PollResult>();
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.record, QStringLiteral("215;605;180;"));
        db.exec(QStringLiteral("COMMIT"));
        QTRY_VERIFY_WITH_TIMEOUT(written.has_value(), 5000);
        QVERIFY(*written);
        QCOMPARE(polled.count(), 1); // no false "no answer" meanwhile
    }

    // The server is away long enough for the polls to back off far; when it comes back, the
    // probes between the polls see it and the view is current again within one normal interval,
    // not at the end of the back-off. Away as a closed path, and as a stalled one that takes the
    // connection and answers nothing (the probe waits for the server's greeting, not the TCP
    // connection alone).
    void serverBackWithinOneInterval_data()
    {
        QTest::addColumn<bool>("stalled");
        QTest::newRow("path closed") << false;
        QTest::newRow("half-alive: connections taken, nothing answered") << true;
    }
    void serverBackWithinOneInterval()
    {
        QFETCH(bool, stalled);
        TestDb db;
        SessionState session;
        session.login = TestDb::uniqueLogin(QStringLiteral("back"));
        session.isLoginOk = true;
        db.createAccount(session.login, QStringLiteral("x"));
        DatabaseEndpoint ep = TestDb::accountEndpoint(session.login, QStringLiteral("x"));
        ep.connectTimeoutSeconds = 1;
        TcpForwarder path(quint16(ep.port)); // the way to the server, closed (or stalled) while it is away
        const quint16 port = path.port();
        if (stalled)
            path.setFrozen(true);
        else
            path.close();
        ep.port = port;
        DatabaseLink link(ep);
        PollCycle poll(link, session);
        poll.setTiming({200, 5000, 12800, 500});
        QSignalSpy polled(&poll, &PollCycle::polled);
        poll.setEnabled(true);
        poll.pollNow();
        QTRY_VERIFY_WITH_TIMEOUT(poll.currentIntervalMs() >= (stalled ? 3200 : 6400), 30000);
        QVERIFY(polled.count() >= 4);
        QVERIFY(!polled.last().at(0).value<PollResult>().ok);
        QVERIFY(polled.last().at(0).value<PollResult>().unreachable);
        // Back right after a failed poll: the next regular one is a whole back-off away.
        QVERIFY(polled.wait(15000));
        const int failures = polled.count();
        QElapsedTimer back;
        if (stalled)
            path.setFrozen(false);
        else
            QVERIFY(path.listen(port));
        back.start();
        QTRY_VERIFY_WITH_TIMEOUT(polled.count() > failures && polled.last().at(0).value<PollResult>().ok, 5000);
        QVERIFY2(back.elapsed() < 1500, qPrintable(QStringLiteral("%1 ms").arg(back.elapsed())));
        QCOMPARE(poll.currentIntervalMs(), 200);
        poll.setEnabled(false);
    }

    // Pausing while a poll is under way lets it finish but does not re-arm.
    void pauseDuringAPoll()
    {
        TestDb db;
        SessionState session;
        session.login = TestDb::uniqueLogin(QStringLiteral("pause"));
        session.isLoginOk = true;
        db.createAccount(session.login, QStringLiteral("x"));
        DatabaseLink link(TestDb::accountEndpoint(session.login, QStringLiteral("x")));
        PollCycle poll(link, session);
        QSignalSpy finished(&poll, &PollCycle::pollFinished);
        poll.setEnabled(true);
        poll.pollNow();
        poll.setEnabled(false);
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!poll.timer().isActive());
        poll.setEnabled(true); // resume: next poll in 2 s
        QVERIFY(poll.timer().isActive());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 4000);
    }

    // A database that cannot be reached: each poll says so, and the polls space out (doubling up
    // to the limit); the first good read brings the interval back.
    void failedReadsBackOff()
    {
        SessionState session;
        session.login = TestDb::uniqueLogin(QStringLiteral("off"));
        session.isLoginOk = true;
        DatabaseEndpoint nowhere = TestDb::accountEndpoint(session.login, QStringLiteral("x"));
        nowhere.port = 1; // nothing listens there
        DatabaseLink db(nowhere);
        PollCycle poll(db, session);
        poll.setTiming({50, 5000, 300});
        QSignalSpy polled(&poll, &PollCycle::polled);
        QList<int> intervals;
        connect(&poll, &PollCycle::pollFinished, this, [&] { intervals << poll.currentIntervalMs(); });
        poll.setEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(intervals.size() >= 4, 10000);
        QCOMPARE(intervals.mid(0, 4), (QList<int>{100, 200, 300, 300}));
        QVERIFY(!polled.at(0).at(0).value<PollResult>().ok);
        db.reconfigure(TestDb::accountEndpoint(session.login, QStringLiteral("x")));
        TestDb real;
        real.createAccount(session.login, QStringLiteral("x"));
        QTRY_VERIFY_WITH_TIMEOUT(polled.last().at(0).value<PollResult>().ok, 10000);
        QCOMPARE(poll.currentIntervalMs(), 50);
        poll.setEnabled(false);
    }
};

QTEST_GUILESS_MAIN(TestPoll)
#include "tst_poll.moc"
