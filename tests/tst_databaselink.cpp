#include "cloud/DatabaseLink.h"
#include "app/LoginService.h"
#include "app/PasswordHash.h"
#include "cloud/LiveReads.h"
#include "support/TcpForwarder.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>

class TestDatabaseLink : public QObject
{
    Q_OBJECT

    template <typename Job>
    auto run(DatabaseLink& link, Job job)
    {
        using R = std::invoke_result_t<Job&, DbSession&>;
        // Empty means no result yet, which keeps a job that returned R{} apart from one still
        // running.
        std::optional<R> out;
        link.post(this, job, [&](R r) { out = std::move(r); });
        // On failure the macro returns without a value, which does not fit a function that returns
        // R; the void lambda takes that return. After a timeout the failure is recorded, execution
        // goes on and the caller gets R{}.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(out.has_value(), 20000); }();
        return out.value_or(R{});
    }

private slots:
    void jobsRunInOrderOffTheCallingThread()
    {
        DatabaseLink link(TestDb::endpoint());
        QList<int> order;
        QThread* worker = nullptr;
        // The 20 ms sleep keeps the first job busy while the other four are posted, so all five
        // are still outstanding when pending() is read.
        for (int i = 0; i < 5; ++i)
            link.post(this, [i, &worker](DbSession&) { worker = QThread::currentThread(); QThread::msleep(20); return i; },
                      [&](int v) { order << v; });
        QCOMPARE(link.pending(), 5);
        QTRY_COMPARE(order, (QList<int>{0, 1, 2, 3, 4}));
        // Read only after the fifth result has arrived, when no job can still be writing worker.
        QVERIFY(worker != QThread::currentThread());
        QCOMPARE(link.pending(), 0);
    }

    void resultForAGoneReceiverIsDropped()
    {
        DatabaseLink link(TestDb::endpoint());
        auto* receiver = new QObject;
        bool called = false;
        // The job sleeps 100 ms so that the receiver is deleted while the job is still
        // outstanding.
        link.post(receiver, [](DbSession&) { QThread::msleep(100); return 1; }, [&](int) { called = true; });
        delete receiver;
        // Waiting for zero shows that a job whose result has nowhere to go is still counted down,
        // and that called is not false merely because the job had not ended.
        QTRY_COMPARE(link.pending(), 0);
        QVERIFY(!called);
    }

    // The server drops the connection between two exchanges; the next exchange reopens it.
    // Two sessions lock two rows in opposite order: the server picks the lighter one, the link's
    // statement, as the deadlock's victim; it was not applied, so the link runs it again once the
    // other has gone on, and it is applied once. (The other session is made heavier by rows it
    // wrote first, so the victim is the same every time.)
    void aDeadlockVictimRunsAgain()
    {
        TestDb fixture;
        TestDb watch;
        const QString first = TestDb::uniqueLogin(QStringLiteral("dla"));
        const QString second = TestDb::uniqueLogin(QStringLiteral("dlb"));
        fixture.createAccount(first, QStringLiteral("pw"));
        fixture.createAccount(second, QStringLiteral("pw"));
        const auto deadlocks = [&watch] { return watch.value(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                                                                    "WHERE VARIABLE_NAME = 'INNODB_DEADLOCKS'")).toLongLong(); };
        const auto waiting = [&watch] { return watch.value(QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE trx_state = 'LOCK WAIT'")).toInt(); };
        fixture.exec(QStringLiteral("CREATE TEMPORARY TABLE weight (id INT PRIMARY KEY) ENGINE=InnoDB"));
        const qlonglong before = deadlocks();

        QVERIFY(fixture.exec(QStringLiteral("START TRANSACTION")).isActive());
        fixture.exec(QStringLiteral("INSERT INTO weight SELECT seq FROM seq_1_to_200"));
        fixture.exec(QStringLiteral("UPDATE re_parameters SET R_command = CONCAT(R_command, '') WHERE R_login = :l"), {{QStringLiteral(":l"), second}});
        DatabaseLink link(TestDb::endpoint());
        std::optional<bool> applied;
        link.post(
            this,
            [first, second](DbSession& s) {
                // The first row, then the second (held by the fixture): this statement waits.
                return s.exec(QStringLiteral("UPDATE re_parameters SET R_command = CONCAT('1', SUBSTRING(R_command, 2)) "
                                             "WHERE R_login IN (:a, :b) ORDER BY R_login"),
                              {{QStringLiteral(":a"), first}, {QStringLiteral(":b"), second}}, DbSession::Retry::Never)
                       != nullptr;
            },
            [&applied](bool ok) { applied = ok; });
        // (The server refreshes its list of transactions only for a reader that waits 100 ms between reads.)
        QVERIFY(QTest::qWaitFor([&] { QTest::qWait(150); return waiting() > 0; }, 10000));
        // Now the fixture wants the first row: a circle, which the server breaks at once.
        QVERIFY(fixture.exec(QStringLiteral("UPDATE re_parameters SET R_command = CONCAT(R_command, '') WHERE R_login = :l"),
                             {{QStringLiteral(":l"), first}}).isActive());
        QVERIFY(fixture.exec(QStringLiteral("COMMIT")).isActive());
        QTRY_VERIFY_WITH_TIMEOUT(applied.has_value(), 20000);
        QVERIFY(*applied);
        QCOMPARE(deadlocks(), before + 1);
        for (const QString& login : {first, second})
            QVERIFY(watch.value(QStringLiteral("SELECT R_command FROM re_parameters WHERE R_login = :l"), {{QStringLiteral(":l"), login}})
                        .toString()
                        .startsWith(u'1'));
    }

    // The server drops the connection between two exchanges; the next exchange reopens it.
    void reopensABrokenConnection()
    {
        TestDb admin;
        QVERIFY2(admin.isOpen(), qPrintable(admin.error()));
        DatabaseLink link(TestDb::endpoint());
        const qlonglong id = run(link, [](DbSession& s) {
            auto q = s.exec(QStringLiteral("SELECT CONNECTION_ID()"));
            // A failed statement gives -1 and a timed-out run() gives 0; the checks for an id
            // above zero reject both.
            return q && q->next() ? q->value(0).toLongLong() : -1LL;
        });
        QVERIFY(id > 0);
        admin.exec(QStringLiteral("KILL CONNECTION %1").arg(id));
        // The job does not retry, so its single exec() must succeed on a connection reopened
        // beneath it.
        const qlonglong again = run(link, [](DbSession& s) {
            auto q = s.exec(QStringLiteral("SELECT CONNECTION_ID()"));
            return q && q->next() ? q->value(0).toLongLong() : -1LL;
        });
        QVERIFY(again > 0);
        QVERIFY(again != id);
    }

    // The connection stays open between exchanges, and when asked again for the server it is on
    // (opening the main window does so right after logging in); another server setting reconnects.
    void keepsTheConnection()
    {
        DatabaseLink link(TestDb::endpoint());
        auto connectionId = [](DbSession& s) {
            auto q = s.exec(QStringLiteral("SELECT CONNECTION_ID()"));
            return q && q->next() ? q->value(0).toLongLong() : -1LL;
        };
        const qlonglong first = run(link, connectionId);
        QCOMPARE(run(link, connectionId), first);
        link.reconfigure(TestDb::endpoint());
        QCOMPARE(run(link, connectionId), first);
        DatabaseEndpoint other = TestDb::endpoint();
        other.nodes = other.servers(); // the same server, as a list of one
        link.reconfigure(other);
        const qlonglong second = run(link, connectionId);
        QVERIFY(second > 0);
        QVERIFY(second != first);
    }

    void failedStatementIsReported()
    {
        DatabaseLink link(TestDb::endpoint());
        const auto [ok, error] = run(link, [](DbSession& s) {
            // exec() returns null for a failed statement. The error text is read inside the same
            // job, where the session is at hand, and both values come back as a pair.
            const bool ok = s.exec(QStringLiteral("SELECT no_such_column FROM re_data")) != nullptr;
            return std::make_pair(ok, s.lastError());
        });
        QVERIFY(!ok);
        QVERIFY(error.contains(QLatin1String("no_such_column")));
    }

    // A steady poll prepares its statement once on the connection and then only executes it; after
    // the server dropped the connection, it is prepared again without anyone noticing.
    void statementsArePreparedOncePerConnection()
    {
        TestDb db;
        const QString login = TestDb::uniqueLogin(QStringLiteral("prep"));
        db.createAccount(login, QStringLiteral("x"));
        DatabaseLink link(TestDb::endpoint());
        auto prepares = [](DbSession& s) {
            // The session counter covers this connection alone, so other clients cannot shift it.
            // The row is name and value, hence column 1.
            auto* q = s.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_stmt_prepare'"));
            return q && q->next() ? q->value(1).toInt() : -1;
        };
        const int before = run(link, prepares);
        const bool allRead = run(link, [login](DbSession& s) {
            bool ok = true;
            // readLive() stands left of &&, so all five polls run even after one fails; the other
            // way round, the first failure would skip the rest.
            for (int i = 0; i < 5; ++i)
                ok = LiveReads::readLive(s, login).ok && ok;
            return ok;
        });
        QVERIFY(allRead);
        QCOMPARE(run(link, prepares) - before, 1); // five polls, one prepare
        const int id = run(link, [](DbSession& s) {
            auto* q = s.exec(QStringLiteral("SELECT CONNECTION_ID()"));
            return q && q->next() ? q->value(0).toInt() : -1;
        });
        // The server discards prepared statements together with their connection, so the read
        // below cannot rely on the one prepared earlier.
        db.exec(QStringLiteral("KILL CONNECTION %1").arg(id));
        QVERIFY(run(link, [login](DbSession& s) { return LiveReads::readLive(s, login).ok; }));
    }

    // A host list of standard servers (no cluster: replicas behind a failover, a proxy pair), here
    // two paths to the one private server after one that refuses: the login works on the first
    // that answers, and when its path goes, the next statement runs on the other.
    void standardServersInAList()
    {
        TestDb db;
        const QString login = TestDb::uniqueLogin(QStringLiteral("list"));
        db.createLoginAccount(login, QStringLiteral("pw-list"));
        db.setLiveRecord(login, QStringLiteral("215;605;"));
        DatabaseEndpoint ep = TestDb::programEndpoint();
        TcpForwarder first(quint16(ep.port)), second(quint16(ep.port));
        ep.nodes = {{QStringLiteral("127.0.0.1"), 1}, {QStringLiteral("127.0.0.1"), first.port()}, {QStringLiteral("127.0.0.1"), second.port()}};
        DatabaseLink link(ep);
        QCOMPARE(run(link, [login](DbSession& s) { return LoginService::attempt(s, login, QStringLiteral("pw-list"), {5000, 100}); }),
                 LoginService::Outcome::Success);
        QCOMPARE(link.figures().server, QStringLiteral("127.0.0.1:%1").arg(first.port()));
        first.close();
        QCOMPARE(run(link, [login](DbSession& s) { return LiveReads::readLive(s, login).record; }), QStringLiteral("215;605;"));
        QCOMPARE(link.figures().server, QStringLiteral("127.0.0.1:%1").arg(second.port()));
    }

    // Every desktop client holds the application's account: it may change the three columns the
    // program writes and nothing else, and may delete nothing.
    void applicationAccountHoldsOnlyWhatTheProgramUses_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("allowed");
        // The server checks rights before it looks for rows, so a WHERE that matches nothing still
        // tells a permitted statement from a refused one, without changing data.
        QTest::newRow("command word") << "UPDATE re_parameters SET R_command = R_command WHERE R_login = 'nobody'" << true;
        QTest::newRow("written record") << "UPDATE re_parameters SET Write_Param = NULL WHERE R_login = 'nobody'" << true;
        QTest::newRow("password") << "UPDATE re_customers SET R_pass = R_pass WHERE R_login = 'nobody'" << true;
        QTest::newRow("live record") << "UPDATE re_data SET R_data = '' WHERE R_login = 'nobody'" << false;
        QTest::newRow("reported record") << "UPDATE re_parameters SET Dev_param = '' WHERE R_login = 'nobody'" << false;
        QTest::newRow("identifier") << "UPDATE re_customers SET EID = '1' WHERE R_login = 'nobody'" << false;
        QTest::newRow("delete") << "DELETE FROM re_customers WHERE R_login = 'nobody'" << false;
        QTest::newRow("catalogue") << "UPDATE sx_version SET last_ver = 0 WHERE ID = -1" << false;
        QTest::newRow("table") << "CREATE TABLE intruder (a INT)" << false;
    }
    void applicationAccountHoldsOnlyWhatTheProgramUses()
    {
        QFETCH(QString, sql);
        QFETCH(bool, allowed);
        DatabaseLink link(TestDb::endpoint());
        QCOMPARE(run(link, [sql](DbSession& s) { return s.exec(sql) != nullptr; }), allowed);
    }

    // Placeholders become "?" in order; a colon inside quotes or before a digit is text.
    void placeholdersOutsideQuotesOnly_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("two") << "SELECT a FROM t WHERE x = :login AND BINARY x = :exact" << "SELECT a FROM t WHERE x = ? AND BINARY x = ?"
                             << QStringList{":login", ":exact"};
        QTest::newRow("quoted") << "SELECT DATE_FORMAT(t, '%H:%i:%s'), CONVERT_TZ(t, @@time_zone, '+00:00') WHERE a = :a"
                                << "SELECT DATE_FORMAT(t, '%H:%i:%s'), CONVERT_TZ(t, @@time_zone, '+00:00') WHERE a = ?" << QStringList{":a"};
        // In SQL this reads 'it\'s :not'. The backslash keeps the quote from ending the string; a
        // scan that ended it there would replace :not as well.
        QTest::newRow("escaped quote") << "SELECT 'it\\'s :not' , :yes" << "SELECT 'it\\'s :not' , ?" << QStringList{":yes"};
        // A name used twice is listed twice, once for each "?", so that values can be bound by
        // position.
        QTest::newRow("repeated") << "UPDATE t SET a = :v WHERE b = :v" << "UPDATE t SET a = ? WHERE b = ?" << QStringList{":v", ":v"};
    }
    void placeholdersOutsideQuotesOnly()
    {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        const auto [positional, found] = Statement::positional(sql);
        QCOMPARE(QString::fromUtf8(positional), text);
        QCOMPARE(found, names);
    }

    // Values travel as bound parameters and come back as they went: text of any script, quotes,
    // numbers, NULL, the empty string.
    void valuesRoundTrip()
    {
        DatabaseLink link(TestDb::endpoint());
        const QString tricky = QStringLiteral("Zażółć ' \" \\ ; -- 😀");
        const auto row = run(link, [tricky](DbSession& s) {
            QList<QVariant> out;
            // :missing is left out of the list, while :text2 is given an explicit null. :text2
            // also begins with :text: matching names by prefix would bind the string there, and
            // the last column would be 0 instead of 1.
            auto* q = s.exec(QStringLiteral("SELECT :text, :number + 1, :missing, '', :text2 IS NULL"),
                             {{QStringLiteral(":text"), tricky}, {QStringLiteral(":number"), 41}, {QStringLiteral(":text2"), QVariant()}});
            // A failed statement leaves the list empty, so the size check stops the test before
            // row[0] is touched.
            if (q && q->next())
                for (int i = 0; i < 5; ++i)
                    out << q->value(i);
            return out;
        });
        QCOMPARE(row.size(), 5);
        QCOMPARE(row[0].toString(), tricky);
        QCOMPARE(row[1].toInt(), 42);
        QVERIFY(row[2].isNull()); // a placeholder given no value is NULL
        // The empty string must stay distinct from NULL; a null here would mean the two had been
        // merged on the way back.
        QVERIFY(!row[3].isNull());
        QCOMPARE(row[3].toString(), QString());
        QCOMPARE(row[4].toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseLink)
#include "tst_databaselink.moc"
