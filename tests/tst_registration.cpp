/*
 * Checks account registration at three levels: the form checks in firstProblem, the duplicate rule
 * in duplicateOutcome, and registerAccount against a real test database. The first two are plain
 * functions driven by data tables. The database tests send their work through registerNow, which
 * posts a job to a DatabaseLink and waits for the reply, then they read the tables back over a
 * separate TestDb connection. Logins are made unique for each test, so rows left by earlier runs
 * do not get in the way.
 */
#include "app/LoginService.h"
#include "app/Registration.h"
#include "cloud/DatabaseLink.h"
#include "support/TestDb.h"

#include <QRandomGenerator>
#include <QTest>

using Registration::Duplicate;
// Needed for the Duplicate column in duplicateRules_data, whose values are stored as QVariant.
Q_DECLARE_METATYPE(Duplicate)

namespace {

// Input that passes every check, filled by position: login, password, repeat, e-mail, model. The
// e-mail has exactly the minimum of 6 characters. Tests change one part of it, so the problem
// reported can only come from that part.
Registration::Input valid()
{
    return {QStringLiteral("newowner1"), QStringLiteral("secret123"), QStringLiteral("secret123"),
            QStringLiteral("a@b.pl"), QStringLiteral("VR-350")};
}

} // namespace

class TestRegistration : public QObject
{
    Q_OBJECT

    Registration::Outcome registerNow(const Registration::Input& in, qint32 eid)
    {
        DatabaseLink link(TestDb::endpoint());
        // Stays empty until the reply arrives, which tells "no answer yet" from an answer that
        // reports failure.
        std::optional<Registration::Outcome> out;
        // The job gets its own copies of the input and identifier, because it runs later than this
        // call. The reply fills the local variable that the wait below watches.
        link.post(this, [in, eid](DbSession& s) { return Registration::registerAccount(s, in, eid); },
                  [&](Registration::Outcome o) { out = o; });
        // On failure the QTRY macro executes a bare return, which does not compile in a function
        // that returns a value. The lambda gives it a void function to leave. After a timeout the
        // test is marked as failed, but execution goes on with the next line.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(out.has_value(), 10000); }();
        return out.value_or(Registration::Outcome{});
    }

    int rows(TestDb& db, const char* table, const QString& login)
    {
        // A table name cannot be a bound value, so it is put into the text; the login is bound.
        return db.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE R_login = :l").arg(QLatin1String(table)),
                        {{QStringLiteral(":l"), login}})
            .toInt();
    }

private slots:
    void checks_data()
    {
        // "field" selects what checks() changes, and an empty one leaves the valid input as it is.
        // "both" sets password and repeat alike.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<QString>("english"); // empty: passes
        QTest::newRow("all good") << "" << "" << "Home" << "";
        // The input is valid here, so the network name alone causes the message.
        QTest::newRow("on the configuration network") << "" << "" << "Vantorel_Config"
            << "Disconnect from the Vantorel_Config network and connect to a network with internet access to complete registration.";
        QTest::newRow("no login") << "login" << "" << "" << "Enter Login";
        QTest::newRow("7-character login") << "login" << "abcdefg" << "" << "Login min 8 sighns.";
        // The repeat is still filled, so the two also differ. The empty password has to be
        // reported before the mismatch.
        QTest::newRow("no password") << "password" << "" << "" << "Enter Password";
        QTest::newRow("no repeat") << "repeat" << "" << "" << "Enter Password";
        QTest::newRow("different") << "repeat" << "secret124" << "" << "Passwords Do Not The Same";
        // Set in both places; otherwise the mismatch would be a second problem and the row would
        // depend on the order of the checks.
        QTest::newRow("short password") << "both" << "short" << "" << "Password min 8 sighns.";
        QTest::newRow("no e-mail") << "email" << "" << "" << "Enter Email";
        QTest::newRow("short e-mail") << "email" << "a@b.c" << "" << "Email min 6 sighns.";
        QTest::newRow("no model") << "model" << "" << "" << "Enter Your Device Model";
        // The message names the first offending letter: the login also contains "ś", but "ł" comes
        // earlier.
        QTest::newRow("Polish letter in login") << "login" << "właściciel" << ""
                                                << "Login cannot contain Polish characters. Invalid character: \"ł\"";
        // Only Polish letters are refused, not everything outside ASCII: "é" passes.
        QTest::newRow("accent is not Polish") << "login" << "renée-owner" << "" << "";
        QTest::newRow("space in login") << "login" << "new owner" << "" << "Login cannot contain spaces. Invalid character";
        QTest::newRow("Polish letter in password") << "both" << "zażółć123" << ""
                                                   << "Password cannot contain Polish characters. Invalid character: \"ż\"";
        // A tab counts as a space. The text has 10 characters, so the length check does not get in
        // first.
        QTest::newRow("tab in password") << "both" << "secret\t123" << "" << "Password cannot contain spaces. Invalid character";
        // Two problems at once: the login is checked completely, length included, before the
        // password is looked at.
        QTest::newRow("7-character login before an empty password") << "login+nopass" << "abcdefg" << "" << "Login min 8 sighns.";
    }
    void checks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, ssid);
        QFETCH(QString, english);
        Registration::Input in = valid();
        if (field == QLatin1String("login"))
            in.login = value;
        if (field == QLatin1String("login+nopass")) {
            in.login = value;
            in.password.clear();
        }
        if (field == QLatin1String("password"))
            in.password = value;
        if (field == QLatin1String("repeat"))
            in.repeatPassword = value;
        if (field == QLatin1String("both"))
            in.password = in.repeatPassword = value;
        if (field == QLatin1String("email"))
            in.email = value;
        if (field == QLatin1String("model"))
            in.model = value;
        const auto problem = Registration::firstProblem(in, ssid);
        // No problem is compared as an empty string, so one column covers both outcomes.
        QCOMPARE(problem ? problem->en : QString(), english);
    }

    void duplicateRules_data()
    {
        QTest::addColumn<QStringList>("logins");
        QTest::addColumn<QStringList>("eids");
        QTest::addColumn<Duplicate>("outcome");
        QTest::newRow("none") << QStringList{"other"} << QStringList{"1"} << Duplicate::None;
        // Row by row: "me" matches the login, then "42" matches the unit, and the later match
        // wins. The next case has the rows swapped and gives LoginTaken.
        QTest::newRow("login, then the unit") << QStringList{"me", "other"} << QStringList{"1", "42"} << Duplicate::UnitTaken;
        QTest::newRow("unit, then the login") << QStringList{"other", "me"} << QStringList{"42", "1"} << Duplicate::LoginTaken;
        // Within one row the unit outranks the login.
        QTest::newRow("both in one row") << QStringList{"me"} << QStringList{"42"} << Duplicate::UnitTaken;
        QTest::newRow("other letter case") << QStringList{"ME"} << QStringList{"1"} << Duplicate::None;
    }
    void duplicateRules()
    {
        QFETCH(QStringList, logins);
        QFETCH(QStringList, eids);
        QFETCH(Duplicate, outcome);
        QList<QPair<QString, QString>> rows;
        // The two lists run in parallel: entry i of each forms one existing account.
        for (int i = 0; i < logins.size(); ++i)
            rows.append({logins[i], eids[i]});
        QCOMPARE(Registration::duplicateOutcome(rows, QStringLiteral("me"), QStringLiteral("42")), outcome);
    }

    void createsOneRowInEachTable()
    {
        TestDb db;
        QVERIFY2(db.isOpen(), qPrintable(db.error()));
        Registration::Input in = valid();
        in.login = TestDb::uniqueLogin(QStringLiteral("owner"));
        // An identifier of 2^31 or more: shown unsigned, stored as the signed text.
        const quint32 unsignedEid = 0x80000000u + QRandomGenerator::global()->bounded(1u << 30);
        // The cast keeps the 32 bits and changes the reading. With the top bit set the number is
        // negative: 2147483653 becomes -2147483643.
        const qint32 eid = qint32(unsignedEid);
        const auto r = registerNow(in, eid);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.duplicate, Duplicate::None);
        QCOMPARE(rows(db, "re_customers", in.login), 1);
        QCOMPARE(rows(db, "re_parameters", in.login), 1);
        QCOMPARE(rows(db, "re_data", in.login), 1);
        // The inner joins return a row only if all three tables hold this login, so a missing one
        // makes next() fail.
        QSqlQuery q = db.exec(QStringLiteral("SELECT c.EID, c.R_pass, c.R_email, c.Central_model, p.Dev_param, p.R_command, d.R_data "
                                             "FROM re_customers c JOIN re_parameters p ON p.R_login = c.R_login "
                                             "JOIN re_data d ON d.R_login = c.R_login WHERE c.R_login = :l"),
                              {{QStringLiteral(":l"), in.login}});
        QVERIFY(q.next());
        // Subtracts 2^32 in 64 bits, so the expected text does not depend on the cast above.
        QCOMPARE(q.value(0).toString(), QString::number(qint64(unsignedEid) - (qint64(1) << 32)));
        QVERIFY(q.value(0).toString().startsWith(u'-'));
        // The stored password is an Argon2id hash, so the login below has to verify the typed text
        // against it.
        QVERIFY(q.value(1).toString().startsWith(QLatin1String("$argon2id$")));
        QCOMPARE(q.value(2).toString(), in.email);
        QCOMPARE(q.value(3).toString(), in.model);
        QCOMPARE(q.value(4).toString(), QStringLiteral("0T000L0_"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("0000000000000000"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("0000000000000000"));

        // The new account logs in; a second registration of the same login or unit is refused.
        DatabaseLink link(TestDb::endpoint());
        std::optional<LoginService::Outcome> login;
        link.post(this, [in](DbSession& s) { return LoginService::attempt(s, in.login, in.password); },
                  [&](LoginService::Outcome o) { login = o; });
        QTRY_VERIFY(login);
        QCOMPARE(*login, LoginService::Outcome::Success);
        // Unit 7 differs from the registered one, so only the login can be the reason for refusal.
        QCOMPARE(registerNow(in, 7).duplicate, Duplicate::LoginTaken);
        Registration::Input other = valid();
        other.login = TestDb::uniqueLogin(QStringLiteral("second"));
        // The reverse case: a new login with the unit already registered.
        QCOMPARE(registerNow(other, eid).duplicate, Duplicate::UnitTaken);
        // A login that differs only in letter case cannot be a second account either.
        Registration::Input upper = valid();
        upper.login = in.login.toUpper();
        // duplicateOutcome alone gives None for "ME" against "me", so this refusal needs more than
        // that comparison. Unit 8 rules out the other reason.
        QCOMPARE(registerNow(upper, 8).duplicate, Duplicate::LoginTaken);
        QCOMPARE(rows(db, "re_customers", in.login), 1);
    }

    // The third insert fails: nothing of the account may stay behind.
    void failedInsertLeavesNoPartialAccount()
    {
        TestDb db;
        Registration::Input in = valid();
        in.login = TestDb::uniqueLogin(QStringLiteral("half"));
        // Occupies the login in re_data only. The duplicate lookup finds no customer, so
        // registration gets as far as its inserts. Unit 9 differs from the 99 used below, which
        // leaves the login as the clash.
        db.exec(QStringLiteral("INSERT INTO re_data (EID, R_login, R_Data) VALUES ('9', :l, 'x')"), {{QStringLiteral(":l"), in.login}});
        const auto r = registerNow(in, 99);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        // Rows written before the failure must be gone again; a customer row left behind would
        // block the login for the next try.
        QCOMPARE(rows(db, "re_customers", in.login), 0);
        QCOMPARE(rows(db, "re_parameters", in.login), 0);
        QCOMPARE(rows(db, "re_data", in.login), 1); // only the stray row from before
    }
};

// Creates an application object without a GUI. Replies from DatabaseLink arrive through its event
// loop, which the QTRY macros keep running while they wait.
QTEST_GUILESS_MAIN(TestRegistration)
#include "tst_registration.moc"
