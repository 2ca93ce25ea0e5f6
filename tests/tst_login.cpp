/*
 * Runs login attempts against the test database and checks the outcome for exact, mistyped and odd
 * logins, for passwords stored as plain text, and for a port where no server answers. A helper
 * posts each attempt to a database link and waits, so the tests can treat it as an ordinary call.
 * Tests that need an account first create one under a login of their own, then look at the outcome
 * and, where it matters, at the stored row.
 */
#include "app/LoginService.h"
#include "app/PasswordHash.h"
#include "cloud/DatabaseLink.h"
#include "cloud/LiveReads.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QTest>

using LoginService::Outcome;
// Makes Outcome known to Qt's meta-type system, through which addColumn and QFETCH pass the
// expected outcome.
Q_DECLARE_METATYPE(LoginService::Outcome)

class TestLogin : public QObject
{
    Q_OBJECT

    Outcome attempt(DatabaseLink& link, const QString& login, const QString& password, LoginService::Timing t = {})
    {
        std::optional<Outcome> result;
        // The work copies login, password and timing, while the answer is written to the local
        // result by reference.
        link.post(this, [=](DbSession& s) { return LoginService::attempt(s, login, password, t); },
                  [&](Outcome o) { result = o; });
        // QTRY_VERIFY_WITH_TIMEOUT leaves its function with a bare return on failure, which a
        // function returning Outcome does not allow; the lambda takes that return. The test is
        // already marked failed then, and QueryFailed below only gives the caller a value.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000); }();
        return result.value_or(Outcome::QueryFailed);
    }

private slots:
    void outcomes_data()
    {
        QTest::addColumn<QString>("stored");   // login as registered
        QTest::addColumn<QString>("typed");    // login as typed
        QTest::addColumn<QString>("password"); // password as typed
        QTest::addColumn<Outcome>("outcome");
        // The base is made once for the table, and outcomes() creates an account for each row, so
        // the added letters keep the stored logins apart.
        const QString base = TestDb::uniqueLogin(QStringLiteral("Ann"));
        QTest::newRow("exact") << base << base << "s3cret" << Outcome::Success;
        QTest::newRow("other letter case") << base + u'a' << (base + u'a').toUpper() << "s3cret" << Outcome::NotFound;
        // A wrong password gives the same outcome as a missing login, so the result does not tell
        // which of the two was wrong.
        QTest::newRow("wrong password") << base + u'b' << base + u'b' << "S3cret" << Outcome::NotFound;
        QTest::newRow("no such login") << base + u'c' << base + u'd' << "s3cret" << Outcome::NotFound;
        // Many MySQL collations ignore trailing spaces and letter case when comparing, so a plain
        // = could match this row and the upper-case one.
        QTest::newRow("trailing space") << base + u'e' << base + QStringLiteral("e ") << "s3cret" << Outcome::NotFound;
        QTest::newRow("quote and backslash") << base + QStringLiteral("o'b\\") << base + QStringLiteral("o'b\\") << "s3cret"
                                             << Outcome::Success;
        QTest::newRow("injection attempt") << base + u'f' << QStringLiteral("' OR '1'='1") << "s3cret" << Outcome::NotFound;
    }
    void outcomes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QFETCH(Outcome, outcome);
        TestDb db;
        QVERIFY2(db.isOpen(), qPrintable(db.error()));
        // The stored password is the same for each row, so the outcome depends only on what is
        // typed.
        db.createAccount(stored, PasswordHash::hash(QStringLiteral("s3cret")));
        DatabaseLink link(TestDb::endpoint());
        QCOMPARE(attempt(link, typed, password), outcome);
    }

    // The same odd login works in every statement that names it and changes none of them.
    void oddLoginInEveryStatement()
    {
        TestDb db;
        const QString login = TestDb::uniqueLogin(QStringLiteral("o'b\\"));
        db.createAccount(login, QStringLiteral("pw"));
        db.setLiveRecord(login, QStringLiteral("215;605;"));
        // Counts the whole table, not just this login's row, so a row added or removed under
        // another name would show too.
        const int before = db.value(QStringLiteral("SELECT COUNT(*) FROM re_data")).toInt();
        DatabaseLink link(TestDb::endpoint());
        QString record;
        std::optional<QDateTime> time;
        bool done = false;
        link.post(this, [login](DbSession& s) {
            const LiveReads::Live live = LiveReads::readLive(s, login);
            return std::make_pair(live.record, live.reportUtc);
        }, [&](std::pair<QString, std::optional<QDateTime>> r) { record = r.first; time = r.second; done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(record, QStringLiteral("215;605;"));
        QVERIFY(time);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM re_data")).toInt(), before);
    }

    // Rows from before hashing hold the password itself: accepted once, then stored as a hash.
    void plainPasswordIsUpgraded()
    {
        TestDb db;
        const QString login = TestDb::uniqueLogin(QStringLiteral("legacy"));
        db.createAccount(login, QStringLiteral("plain pw"));
        DatabaseLink link(TestDb::endpoint());
        // The wrong password is tried first: a failed attempt must leave the row as it was, which
        // the next check reads back.
        QCOMPARE(attempt(link, login, QStringLiteral("plain pwx")), Outcome::NotFound);
        QCOMPARE(db.value(QStringLiteral("SELECT R_pass FROM re_customers WHERE R_login = :l"), {{QStringLiteral(":l"), login}})
                     .toString(),
                 QStringLiteral("plain pw"));
        QCOMPARE(attempt(link, login, QStringLiteral("plain pw")), Outcome::Success);
        const QString stored =
            db.value(QStringLiteral("SELECT R_pass FROM re_customers WHERE R_login = :l"), {{QStringLiteral(":l"), login}})
                .toString();
        QVERIFY2(stored.startsWith(QLatin1String("$argon2id$")), qPrintable(stored));
        // The same password again, now checked against the hash instead of the plain text.
        QCOMPARE(attempt(link, login, QStringLiteral("plain pw")), Outcome::Success);
        // If the plain comparison were still made for hashed rows, typing the stored text would
        // log in.
        QCOMPARE(attempt(link, login, stored), Outcome::NotFound); // the hash is not a password
    }

    // Nothing listens on the port: about 10 s of retries, then a time-out.
    void timesOutWithoutDatabase()
    {
        DatabaseEndpoint dead = TestDb::endpoint();
        dead.port = 1;
        DatabaseLink link(dead);
        QElapsedTimer t;
        t.start();
        LoginService::Timing timing;
        // Shortens the limit to 1 s for this test; the other timing values keep their defaults.
        timing.limitMs = 1000;
        QCOMPARE(attempt(link, QStringLiteral("anyone"), QStringLiteral("pw"), timing), Outcome::TimedOut);
        // The lower bound shows that the attempt lasts until about the limit instead of ending at
        // the first refused connection. The upper one leaves room for a slow last try.
        QVERIFY2(t.elapsed() >= 950 && t.elapsed() < 7000, qPrintable(QString::number(t.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
