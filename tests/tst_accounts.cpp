// Own accounts: each login is a database identity that reaches only its own rows.
#include "app/LoginService.h"
#include "app/PasswordHash.h"
#include "app/Registration.h"
#include "cloud/DatabaseLink.h"
#include "cloud/IdentityKey.h"
#include "cloud/LiveReads.h"
#include "support/AppFixture.h"
#include "support/UnitSimProcess.h"
#include "ui/MessageBox.h"
#include "unit/CommandWord.h"

#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlError>
#include <QTest>

using LoginService::Outcome;

namespace {

// Names the registrar whatever VANTOREL_TEST_ACCOUNTS says, unlike TestDb::programEndpoint(), so
// these tests work with own accounts in any run.
DatabaseEndpoint ownEndpoint()
{
    DatabaseEndpoint ep = TestDb::endpoint();
    ep.accounts = AccountMode::Own;
    ep.user = qEnvironmentVariable("VANTOREL_REGISTRAR_USER");
    ep.password = qEnvironmentVariable("VANTOREL_REGISTRAR_PASSWORD");
    return ep;
}

// A connection of a hand-written client with an account's credentials: what a user could do
// with the login and password their program holds.
struct QtSqlClient
{
    // Does not report a failed open: tests look at db.isOpen() before they use the client.
    QtSqlClient(const QString& user, const QString& password)
    {
        static int counter = 0;
        // Qt keeps connections by name, and two clients can be alive together, as the registrar
        // and the owner are in serverRepeatsTheChecks(). A shared name would make the second
        // replace the first.
        name = QStringLiteral("raw-%1").arg(++counter);
        const DatabaseEndpoint ep = TestDb::endpoint();
        db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(ep.host);
        db.setPort(ep.port);
        db.setDatabaseName(ep.name);
        db.setUserName(user);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("SSL_CA=") + ep.ca);
        db.open();
    }
    ~QtSqlClient()
    {
        db.close();
        // The member handle has to let go before the connection is removed by name. Queries
        // declared after the client in a test are destroyed before it, so they do not hold the
        // connection either.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    QString name;
    QSqlDatabase db;
};

// The plain password is kept because both ways in need it: logIn() and a QtSqlClient.
struct Account
{
    QString login;
    QString password;
};

} // namespace

// Three views of the same database meet in these tests: a TestDb as administrator sets up and
// checks rows, a DatabaseLink runs the program's own code, and a QtSqlClient sends statements of
// its own. What an account was able to do is judged from the administrator's side, not just from
// what the client was told.
class TestAccounts : public QObject
{
    Q_OBJECT

    Outcome logIn(DatabaseLink& link, const QString& login, const QString& password)
    {
        // Stays empty until the link delivers an outcome, which tells "no answer yet" from every
        // real outcome.
        std::optional<Outcome> result;
        link.post(this, [=](DbSession& s) { return LoginService::attempt(s, login, password, {2000, 100}); },
                  [&](Outcome o) { result = o; });
        // The QTRY macros leave the enclosing function with a plain return when they fail, which
        // does not compile in one that returns a value; the lambda takes that return. A timeout is
        // thus recorded as a failure and logIn() still goes on to return QueryFailed.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000); }();
        return result.value_or(Outcome::QueryFailed);
    }

    // Opens a link of its own for each call, so a registration starts as the registrar and does
    // not depend on who is signed in on a test's other links.
    Registration::Outcome registerNow(const Registration::Input& in, qint32 eid)
    {
        DatabaseLink link(ownEndpoint());
        std::optional<Registration::Outcome> out;
        link.post(this, [in, eid](DbSession& s) { return Registration::registerAccount(s, in, eid); },
                  [&](Registration::Outcome o) { out = o; });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(out.has_value(), 10000); }();
        // After a timeout the caller gets a default outcome; the test has already been marked as
        // failed by then.
        return out.value_or(Registration::Outcome{});
    }

    Account makeAccount(TestDb& admin, const QString& prefix, const QString& eid)
    {
        // Login and password get separate random parts. Even the short prefix "bob" gives a login
        // of nine characters, above the minimum of eight for an identity.
        const Account a{TestDb::uniqueLogin(prefix), QStringLiteral("pw-") + TestDb::uniqueLogin(QString())};
        admin.createAccount(a.login, QStringLiteral(""), eid);
        admin.createIdentity(a.login, a.password);
        // The record carries the unit number, "215;111" for unit 111, so a test that reads a live
        // row can tell whose it is.
        admin.setLiveRecord(a.login, QStringLiteral("215;") + eid, 3);
        return a;
    }

    // Everything of an account's three rows, as the administrator reads it.
    QString rowsOf(TestDb& admin, const QString& login)
    {
        // Joins the three rows into one string, so a single comparison before and after shows a
        // change in any of the columns listed. CONCAT_WS leaves out NULL arguments, hence the
        // COALESCE: a Write_Param going from NULL to some text is visible as such. The row's time
        // is included, so a rewrite with equal data that moves it shows too.
        QSqlQuery q = admin.exec(QStringLiteral("SELECT CONCAT_WS('|', c.EID, c.R_pass, c.R_email, p.Dev_param, "
                                                "COALESCE(p.Write_Param, 'NULL'), p.R_command, d.R_data, d.ttim) "
                                                "FROM re_customers c JOIN re_parameters p ON BINARY p.R_login = c.R_login "
                                                "JOIN re_data d ON BINARY d.R_login = c.R_login WHERE BINARY c.R_login = :l"),
                                 {{QStringLiteral(":l"), login}});
        // The joins are inner ones: if one of the three rows is missing, the result is an empty
        // string.
        return q.next() ? q.value(0).toString() : QString();
    }

private slots:
    // The tests that go through windows read the messages back from MessageBox::recorded() and do
    // not have to answer a dialog.
    void initTestCase() { MessageBox::setRecording(true); }

    // The key made here is the one the server makes from the same password.
    void identityKeyIsTheServersOwn()
    {
        TestDb admin;
        // PASSWORD() makes the server derive the key itself, which gives a value to compare that
        // did not come from IdentityKey.
        admin.exec(QStringLiteral("CREATE USER IF NOT EXISTS 'keycheck_user'@'%' IDENTIFIED VIA ed25519 USING PASSWORD('correct horse')"));
        const QString stored = admin.value(QStringLiteral("SELECT JSON_VALUE(Priv, '$.authentication_string') FROM mysql.global_priv "
                                                          "WHERE User = 'keycheck_user'")).toString();
        // Dropped before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the user on the server.
        admin.exec(QStringLiteral("DROP USER 'keycheck_user'@'%'"));
        QCOMPARE(IdentityKey::fromPassword(QStringLiteral("correct horse")), stored);
        // An ed25519 public key has 32 bytes, or 256 bits; at 6 bits a character, base64 without
        // padding takes 43.
        QCOMPARE(stored.size(), 43);
        QVERIFY(IdentityKey::fromPassword(QStringLiteral("correct horsf")) != stored);
    }

    // The program of one account shows, polls and saves that account alone; the server decides.
    void programActsOnlyForItsAccount()
    {
        TestDb admin;
        const Account alice = makeAccount(admin, QStringLiteral("alice"), QStringLiteral("111"));
        const Account bob = makeAccount(admin, QStringLiteral("bob"), QStringLiteral("222"));
        // Taken before anything is tried, so the comparison at the end covers the failed logins as
        // well as the statements.
        const QString bobBefore = rowsOf(admin, bob.login);

        DatabaseLink link(ownEndpoint());
        // The three refused logins come first, as the successful one leaves the link signed in as
        // alice for the rest of the test. Each refused pair has a real login or a real password in
        // it, and the third differs from alice's just in letter case.
        QCOMPARE(logIn(link, alice.login, bob.password), Outcome::NotFound);
        QCOMPARE(logIn(link, bob.login, alice.password), Outcome::NotFound);
        QCOMPARE(logIn(link, alice.login.toUpper(), alice.password), Outcome::NotFound);
        QCOMPARE(logIn(link, alice.login, alice.password), Outcome::Success);

        // Signed in as alice, the program's own statements asked for bob read and change nothing.
        std::optional<std::tuple<QString, QString, CommandWord::Written, CommandWord::Written>> r;
        // All four calls run in one posted job and so in the same session: reading and writing for
        // bob is tried with exactly the rights that work for alice.
        link.post(this, [&](DbSession& s) {
            return std::make_tuple(LiveReads::readLive(s, alice.login).record, LiveReads::readLive(s, bob.login).record,
                                   CommandWord::setFlag(s, bob.login, 1, QStringLiteral("X")),
                                   CommandWord::setFlag(s, alice.login, 3));
        }, [&](auto result) { r = result; });
        QTRY_VERIFY(r);
        QCOMPARE(std::get<0>(*r), QStringLiteral("215;111"));
        // Reading bob's row is no error for the program; it looks like an account without a
        // record.
        QCOMPARE(std::get<1>(*r), QString());
        QVERIFY(!std::get<2>(*r).ok);
        QVERIFY(std::get<3>(*r).ok);
        // Flags count from 1 at the left: setFlag() with 3 puts the '1' in the third place of the
        // sixteen.
        QCOMPARE(admin.value(QStringLiteral("SELECT R_command FROM re_parameters WHERE BINARY R_login = :l"),
                             {{QStringLiteral(":l"), alice.login}}).toString(),
                 QStringLiteral("0010000000000000"));
        // A false `ok` tells what the program was told; this tells that bob's rows are in fact as
        // they were.
        QCOMPARE(rowsOf(admin, bob.login), bobBefore);

        // Logged out, the connection is the registrar's again: no row is readable.
        link.signOut();
        std::optional<QString> after;
        link.post(this, [&](DbSession& s) { return LiveReads::readLive(s, alice.login).record; }, [&](QString v) { after = v; });
        QTRY_VERIFY(after);
        QCOMPARE(*after, QString());
    }

    // A user with alice's login and password and a client of their own writes what they like.
    // Each row is refused by the server, or sees and changes nothing of bob's.
    void handWrittenStatements_data()
    {
        // The statements hold :bob, :alice and :bobuser in place of names that are not known until
        // the test makes its accounts.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("refused"); // false: runs, but must not see or change bob's rows
        // The tables themselves are closed to an account, so naming one is an error. The my_ views
        // are open but hold just the account's own rows, so asking them for bob succeeds and finds
        // nothing.
        QTest::newRow("read bob's live row") << "SELECT R_data FROM re_data WHERE R_login = :bob" << true;
        QTest::newRow("read bob's live row through the view") << "SELECT R_data FROM my_data WHERE R_login = :bob" << false;
        QTest::newRow("read any password hash") << "SELECT R_pass FROM re_customers" << true;
        QTest::newRow("read a hash through the view") << "SELECT R_pass FROM my_customer" << true;
        QTest::newRow("read every account through the view") << "SELECT R_login, R_email FROM my_customer WHERE R_login <> :alice" << false;
        QTest::newRow("read bob's parameters") << "SELECT Dev_param FROM re_parameters WHERE R_login = :bob" << true;
        QTest::newRow("take over bob's password") << "UPDATE re_customers SET R_pass = 'x' WHERE R_login = :bob" << true;
        QTest::newRow("move alice's parameter row to bob") << "UPDATE my_parameters SET R_login = :bob" << true;
        QTest::newRow("command bob's unit through the view")
            << "UPDATE my_parameters SET R_command = '0000010000000000', Write_Param = 'X' WHERE R_login = :bob" << false;
        QTest::newRow("command bob's unit") << "UPDATE re_parameters SET R_command = '0000010000000000' WHERE R_login = :bob" << true;
        // These two aim at alice's own rows: an account may set the command in its parameters, but
        // not the values its unit reports.
        QTest::newRow("change alice's reported record") << "UPDATE my_parameters SET Dev_param = 'X'" << true;
        QTest::newRow("change alice's live row") << "UPDATE my_data SET R_data = 'X'" << true;
        QTest::newRow("insert a row for bob") << "INSERT INTO my_parameters (EID, R_login) VALUES ('9', :bob)" << true;
        QTest::newRow("insert into a table") << "INSERT INTO re_data (EID, R_login) VALUES ('9', 'mallory99')" << true;
        QTest::newRow("delete alice's row") << "DELETE FROM my_parameters" << true;
        QTest::newRow("register through the procedure")
            << "CALL register_account('mallory99', 'TB7OeeLPL56rakA3TYg2fHLpRiY0Hr/jRtVbMSzke8M', 'm@x.invalid', 'm', '9')" << true;
        QTest::newRow("claim bob's identity") << "CALL claim_identity(:bob, 'TB7OeeLPL56rakA3TYg2fHLpRiY0Hr/jRtVbMSzke8M')" << true;
        QTest::newRow("create an identity directly") << "CALL create_account_identity('mallory99', 'TB7OeeLPL56rakA3TYg2fHLpRiY0Hr/jRtVbMSzke8M')" << true;
        QTest::newRow("read the server's users") << "SELECT User FROM mysql.user" << true;
        QTest::newRow("read the server's credentials") << "SELECT Priv FROM mysql.global_priv" << true;
        QTest::newRow("set bob's password") << "SET PASSWORD FOR :bobuser = PASSWORD('x')" << true;
        QTest::newRow("a view of one's own") << "CREATE VIEW all_data AS SELECT * FROM re_data" << true;
        QTest::newRow("grant oneself more") << "GRANT SELECT ON re_data TO CURRENT_USER" << true;
    }
    void handWrittenStatements()
    {
        QFETCH(QString, sql);
        QFETCH(bool, refused);
        TestDb admin;
        const Account alice = makeAccount(admin, QStringLiteral("alice"), QStringLiteral("111"));
        const Account bob = makeAccount(admin, QStringLiteral("bob"), QStringLiteral("222"));
        // Together with the identities below, this is the state that must be the same after every
        // row of the table, refused or not.
        const QString bobBefore = rowsOf(admin, bob.login);
        // The identities the statements aim at (other tests create identities of their own meanwhile).
        const QString identities = QStringLiteral("SELECT GROUP_CONCAT(User, Priv ORDER BY User) FROM mysql.global_priv "
                                                  "WHERE User IN (:a, :b, 'mallory99')");
        // The names are bound and not written into the query; 'mallory99' is fixed because the
        // statements use it literally.
        const TestDb::Binds names{{QStringLiteral(":a"), alice.login}, {QStringLiteral(":b"), bob.login}};
        const QString identitiesBefore = admin.value(identities, names).toString();

        QtSqlClient client(alice.login, alice.password);
        QVERIFY2(client.db.isOpen(), qPrintable(client.db.lastError().text()));
        QString text = sql;
        // An account name in SET PASSWORD is syntax and cannot be a bound value, so it is written
        // in, for example as 'bob0001ab'@'%'. This has to come before the test for ":bob", which
        // would also match the start of ":bobuser".
        text.replace(QLatin1String(":bobuser"), QStringLiteral("'%1'@'%'").arg(bob.login));
        QSqlQuery q(client.db);
        q.prepare(text);
        // Binding depends on the text, since a statement may name bob, alice, both or neither.
        if (text.contains(QLatin1String(":bob")))
            q.bindValue(QStringLiteral(":bob"), bob.login);
        if (text.contains(QLatin1String(":alice")))
            q.bindValue(QStringLiteral(":alice"), alice.login);
        const bool ran = q.exec();
        // The outcome is compared in both directions: a statement expected to run must not fail
        // either, or the checks on what it saw would be skipped unnoticed.
        QCOMPARE(!ran, refused);
        if (ran) {
            QVERIFY2(!q.next(), "a row of another account was read");
            // Asks for more than 0 and not for exactly 0, because Qt gives -1 when the number of
            // rows cannot be determined.
            QCOMPARE(q.numRowsAffected() > 0, false);
        }
        // Checked for refused statements too, as an error alone does not prove that nothing was
        // changed.
        QCOMPARE(rowsOf(admin, bob.login), bobBefore);
        QCOMPARE(admin.value(identities, names).toString(), identitiesBefore);
        QCOMPARE(admin.value(QStringLiteral("SELECT COUNT(*) FROM re_customers WHERE R_login = 'mallory99'")).toInt(), 0);
    }

    // Logins that are not alice's but come close: one holding alice's login and an '@' (the views
    // cut the user at the last one), one in other letter case. None reaches alice's rows.
    void nearNamesAreOtherAccounts_data()
    {
        QTest::addColumn<QString>("suffix");
        // The server's name for such a user has two '@', as in alice0001ab@host@%. Cutting at the
        // first one would leave alice0001ab, which is alice's login.
        QTest::newRow("login with @ after alice's") << "@127.0.0.1";
        QTest::newRow("other letter case") << "UPPER";
    }
    void nearNamesAreOtherAccounts()
    {
        QFETCH(QString, suffix);
        TestDb admin;
        const Account alice = makeAccount(admin, QStringLiteral("alice"), QStringLiteral("111"));
        // "UPPER" is a marker and not a suffix: it selects alice's login in capitals.
        const QString other = suffix == QLatin1String("UPPER") ? alice.login.toUpper() : alice.login + suffix;
        // The other login gets an identity but no rows, so any row its views show would have to be
        // someone else's.
        admin.createIdentity(other, QStringLiteral("other-pw"));
        QtSqlClient client(other, QStringLiteral("other-pw"));
        QVERIFY2(client.db.isOpen(), qPrintable(client.db.lastError().text()));
        for (const char* view : {"my_data", "my_parameters", "my_customer"}) {
            QSqlQuery q(client.db);
            // The query has to succeed and come back empty. An error would say something about
            // rights, not about which rows the view selects.
            QVERIFY2(q.exec(QStringLiteral("SELECT R_login FROM %1").arg(QLatin1String(view))), qPrintable(q.lastError().text()));
            QVERIFY2(!q.next(), view);
        }
        QSqlQuery update(client.db);
        // Without a WHERE the update reaches every row the view lets through, so 0 affected rows
        // means that none of alice's is among them.
        QVERIFY(update.exec(QStringLiteral("UPDATE my_parameters SET R_command = '1111111111111111'")));
        QCOMPARE(update.numRowsAffected(), 0);
        admin.exec(QStringLiteral("CALL drop_account_identity(:l)"), {{QStringLiteral(":l"), other}});
    }

    void registrationThroughTheProcedure()
    {
        TestDb admin;
        // The fields are login, password, repeated password, e-mail and model, in this order.
        Registration::Input in{TestDb::uniqueLogin(QStringLiteral("owner")), QStringLiteral("secret123"), QStringLiteral("secret123"),
                               TestDb::uniqueLogin(QStringLiteral("me")) + QStringLiteral("@example.invalid"), QStringLiteral("VR-350")};
        // A random unit number keeps clear of the units other tests registered in the same
        // database; below 2^30 it fits a qint32.
        const qint32 eid = qint32(QRandomGenerator::global()->bounded(1 << 30));
        const auto r = registerNow(in, eid);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.duplicate, Registration::Duplicate::None);
        // No hash is kept in the table: the server holds the identity.
        QCOMPARE(admin.value(QStringLiteral("SELECT R_pass FROM re_customers WHERE BINARY R_login = :l"), {{QStringLiteral(":l"), in.login}}).toString(),
                 QString());
        // A new link starts as the registrar, so this login rests on what the registration stored
        // and not on the connection that made it.
        DatabaseLink link(ownEndpoint());
        QCOMPARE(logIn(link, in.login, in.password), Outcome::Success);

        // Copies the accepted input and changes the login, e-mail and unit, so the passwords and
        // the model stay valid and cannot be the cause of a refusal.
        auto again = [&](const QString& login, const QString& email, qint32 unit) {
            Registration::Input other = in;
            other.login = login;
            other.email = email;
            return registerNow(other, unit);
        };
        // Each call repeats a single taken value and keeps the others free, so the reported
        // duplicate has one possible cause. The same unused e-mail can serve three times because a
        // refused registration does not store it.
        QCOMPARE(again(in.login, QStringLiteral("x@example.invalid"), 7).duplicate, Registration::Duplicate::LoginTaken);
        // Letter case matters when logging in but not here: a login that differs from a taken one
        // in case alone cannot be registered.
        QCOMPARE(again(in.login.toUpper(), QStringLiteral("x@example.invalid"), 7).duplicate, Registration::Duplicate::LoginTaken);
        QCOMPARE(again(TestDb::uniqueLogin(QStringLiteral("second")), QStringLiteral("x@example.invalid"), eid).duplicate,
                 Registration::Duplicate::UnitTaken);
        QCOMPARE(again(TestDb::uniqueLogin(QStringLiteral("third")), in.email, 8).duplicate, Registration::Duplicate::EmailTaken);
        // A login that names another user of the server (the unit's account) is taken.
        QCOMPARE(again(qEnvironmentVariable("VANTOREL_UNIT_DB_USER"), QStringLiteral("u@example.invalid"), 9).duplicate,
                 Registration::Duplicate::LoginTaken);
    }

    // A client that skips its own checks meets the same ones on the server; a hostile login is
    // only ever a login.
    void serverRepeatsTheChecks_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("eid");
        QTest::addColumn<QString>("code"); // empty: registered as exactly this login
        // The key belongs to "secret123", the password with which the test later connects as the
        // registered owner.
        const QString key = IdentityKey::fromPassword(QStringLiteral("secret123"));
        // Makes the accepted logins new on every run, as their accounts stay in the database.
        const QString tag = TestDb::uniqueLogin(QString());
        // Rows that get registered need a unit number that is not taken. The refused ones can use
        // small fixed numbers, because those are not stored.
        auto freshUnit = [] { return QString::number(QRandomGenerator::global()->bounded(1 << 30)); };
        // Empty SQL comments stand where blanks would be, since a blank is refused with 30002, as
        // the row "quote and space" shows.
        QTest::newRow("quote and statement") << "bob';DROP/**/TABLE/**/re_data;--" + tag << key << freshUnit() << "";
        QTest::newRow("backslash and quote") << "o\\'b\\\\" + tag << key << freshUnit() << "";
        // From here on each row has one bad argument and good ones beside it, so the code tells
        // which check refused it.
        QTest::newRow("quote and space") << "bob'; DROP TABLE re_data; --" + tag << key << "7" << "30002";
        QTest::newRow("Polish letter") << "właściciel" + tag << key << "8" << "30002";
        QTest::newRow("four-byte character") << QStringLiteral("owner\U0001F600") + tag << key << "9" << "30002";
        // Seven characters, one below the minimum of eight.
        QTest::newRow("short") << "seven77" << key << "10" << "30001";
        QTest::newRow("too long") << QString(65, u'a') << key << "11" << "30001";
        QTest::newRow("not a key") << "nokey" + tag << "') OR 1=1 --" << "12" << "30006";
        QTest::newRow("not a number") << "badunit" + tag << key << "12a" << "30005";
        // 4294967296 is 2^32, one more than an unsigned 32-bit number can hold.
        QTest::newRow("beyond 32 bits") << "bigunit" + tag << key << "4294967296" << "30005";
    }
    void serverRepeatsTheChecks()
    {
        QFETCH(QString, login);
        QFETCH(QString, key);
        QFETCH(QString, eid);
        QFETCH(QString, code);
        TestDb admin;
        // Counted before and after the call: a login that ran as a statement could drop a table,
        // and the count would show it.
        const int tablesBefore = admin.value(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE()")).toInt();
        // Connects as the registrar but without the program's code, so Registration has no part in
        // the refusals seen here.
        QtSqlClient registrar(qEnvironmentVariable("VANTOREL_REGISTRAR_USER"), qEnvironmentVariable("VANTOREL_REGISTRAR_PASSWORD"));
        QVERIFY(registrar.db.isOpen());
        QSqlQuery q(registrar.db);
        // The login travels as a bound value, so its quotes reach the procedure unchanged and what
        // is tested is how the procedure itself handles them.
        q.prepare(QStringLiteral("CALL register_account(?, ?, ?, 'VR-350', ?)"));
        q.addBindValue(login);
        q.addBindValue(key);
        q.addBindValue(QString(TestDb::uniqueLogin(QStringLiteral("e")) + QStringLiteral("@example.invalid")));
        q.addBindValue(eid);
        const bool ran = q.exec();
        // Without an error the native code is empty, which matches the empty `code` of the rows
        // that register.
        QCOMPARE(q.lastError().nativeErrorCode(), code);
        QCOMPARE(ran, code.isEmpty());
        const int rows = admin.value(QStringLiteral("SELECT COUNT(*) FROM re_customers WHERE BINARY R_login = :l"), {{QStringLiteral(":l"), login}}).toInt();
        QCOMPARE(rows, code.isEmpty() ? 1 : 0);
        // The identity is counted apart from the customer row, because the two are stored in
        // different places and could disagree. An accepted login has one of each, a refused one
        // neither.
        const int identities = admin.value(QStringLiteral("SELECT COUNT(*) FROM mysql.global_priv WHERE BINARY User = :l"),
                                           {{QStringLiteral(":l"), login}}).toInt();
        QCOMPARE(identities, code.isEmpty() ? 1 : 0);
        QCOMPARE(admin.value(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE()")).toInt(),
                 tablesBefore);
        if (code.isEmpty()) {
            QtSqlClient owner(login, QStringLiteral("secret123"));
            QVERIFY2(owner.db.isOpen(), qPrintable(owner.db.lastError().text()));
            QSqlQuery mine(owner.db);
            QVERIFY(mine.exec(QStringLiteral("SELECT R_login FROM my_customer")));
            QVERIFY(mine.next());
            // The name comes back through the view as it was given, so quotes and backslashes
            // survive both the registration and the view's own comparison with the connected user.
            QCOMPARE(mine.value(0).toString(), login);
        }
    }

    // The rows fail after the identity was made: the identity goes again, no half account stays.
    void failedRowsLeaveNoIdentity()
    {
        TestDb admin;
        const QString login = TestDb::uniqueLogin(QStringLiteral("half"));
        // A row planted for the login makes the registration fail at re_data, though the login is
        // free in re_customers.
        admin.exec(QStringLiteral("INSERT INTO re_data (EID, R_login, R_Data) VALUES ('9', :l, 'x')"), {{QStringLiteral(":l"), login}});
        Registration::Input in{login, QStringLiteral("secret123"), QStringLiteral("secret123"),
                               TestDb::uniqueLogin(QStringLiteral("h")) + QStringLiteral("@example.invalid"), QStringLiteral("VR-350")};
        const auto r = registerNow(in, 99);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        // re_data is left out here, as the planted row is still in it.
        for (const char* table : {"re_customers", "re_parameters"})
            QCOMPARE(admin.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE R_login = :l").arg(QLatin1String(table)),
                                 {{QStringLiteral(":l"), login}}).toInt(), 0);
        // Identities live in the server's own tables, outside the three rows of the account, so
        // their removal needs a check of its own.
        QCOMPARE(admin.value(QStringLiteral("SELECT COUNT(*) FROM mysql.global_priv WHERE User = :l"), {{QStringLiteral(":l"), login}}).toInt(), 0);
    }

    // A shared-account cloud moves: an account's next good login gives it its identity, once.
    void sharedLoginClaimsTheIdentity()
    {
        TestDb admin;
        const QString login = TestDb::uniqueLogin(QStringLiteral("mover"));
        // The account starts with a hash in R_pass, as under the shared account, where the program
        // itself checks the password.
        admin.createAccount(login, PasswordHash::hash(QStringLiteral("old-pass1")));
        auto identities = [&] {
            return admin.value(QStringLiteral("SELECT COUNT(*) FROM mysql.global_priv WHERE User = :l"), {{QStringLiteral(":l"), login}}).toInt();
        };
        DeploymentConfig cfg = TestDb::config();
        // Sets the shared account explicitly, as config() would name the registrar in a run with
        // own accounts.
        cfg.database = TestDb::endpoint();
        {
            AppFixture f(cfg);
            f.logIn(login, QStringLiteral("wrong-pass"));
            // The recorded message marks the end of the refused attempt. Counting identities
            // earlier would prove nothing, because the login might still be under way.
            QTRY_VERIFY_WITH_TIMEOUT(!MessageBox::recorded().isEmpty(), 10000);
            MessageBox::takeRecorded();
            QCOMPARE(identities(), 0);
            QVERIFY(f.logInAndWait(login, QStringLiteral("old-pass1")));
            // Polled, since the identity may appear a little after the login is reported as done.
            QTRY_COMPARE(identities(), 1);
        }
        DatabaseLink own(ownEndpoint());
        // The password the owner already had now opens the database identity itself, with no new
        // one to choose.
        QCOMPARE(logIn(own, login, QStringLiteral("old-pass1")), Outcome::Success);

        // Claimed once: the same password finds the owner's own identity; another claim, with
        // another password, changes nothing and is taken for someone else's.
        DatabaseLink shared(TestDb::endpoint());
        // Calls claimIdentity() directly, without a login before it, so that a second claim can be
        // tried with a password of the test's choosing.
        auto claim = [&](const QString& password) {
            std::optional<LoginService::Claim> claimed;
            shared.post(this, [login, password](DbSession& s) { return LoginService::claimIdentity(s, login, password); },
                        [&](LoginService::Claim c) { claimed = c; });
            [&] { QTRY_VERIFY(claimed); }();
            return claimed.value_or(LoginService::Claim::NotOffered);
        };
        QCOMPARE(claim(QStringLiteral("old-pass1")), LoginService::Claim::OwnAlready);
        QCOMPARE(claim(QStringLiteral("new-pass1")), LoginService::Claim::TakenByAnother);
        // Both passwords are tried, because the answer to the claim does not show whether the key
        // was replaced: the new one must fail and the old one must still work.
        QCOMPARE(logIn(own, login, QStringLiteral("new-pass1")), Outcome::NotFound);
        QCOMPARE(logIn(own, login, QStringLiteral("old-pass1")), Outcome::Success);
    }

    // Through the window: a taken e-mail is said; a hostile login registers as exactly itself.
    void registrationWindowWithOwnAccounts()
    {
        TestDb admin;
        const QString takenEmail = TestDb::uniqueLogin(QStringLiteral("taken")) + QStringLiteral("@example.invalid");
        // A row in re_customers alone is enough to occupy the e-mail; the holder does not log in
        // and needs no identity.
        admin.exec(QStringLiteral("INSERT INTO re_customers (EID, R_login, R_pass, R_email) VALUES ('1', :l, '', :e)"),
                   {{QStringLiteral(":l"), TestDb::uniqueLogin(QStringLiteral("holder"))}, {QStringLiteral(":e"), takenEmail}});
        const quint32 eid = QRandomGenerator::global()->bounded(1u << 30);
        // Runs just the device link, reporting the random unit number that the window is expected
        // to read.
        UnitSimProcess unit({QStringLiteral("--eid"), QString::number(eid)});
        DeploymentConfig cfg = TestDb::config();
        cfg.database = ownEndpoint();
        cfg.device.port = unit.devicePort();
        AppFixture f(cfg);
        QTest::mouseClick(f.login<QPushButton>("Button4"), Qt::LeftButton);
        RegistrationWindow& w = *f.registrationWindow();
        // Registration uses the unit number read from the device, so the form is not filled in
        // before it has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(w.unitEid(), qint32(eid), 5000);
        auto set = [&](const char* name, const QString& text) { w.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(text); };
        // Fills in the whole form each time, clicks once and returns the messages shown. Two calls
        // therefore differ in login and e-mail only.
        auto registerWith = [&](const QString& login, const QString& email) {
            set("EditLogin", login);
            set("EditPassword", QStringLiteral("password1"));
            set("EditRepeatPassword", QStringLiteral("password1"));
            set("Editemail", email);
            set("EditDevice_model", QStringLiteral("VR-350"));
            QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("ButtonRegister")), Qt::LeftButton);
            // Registration finishes after the click has returned, so the message is waited for.
            // The lambda is there for the same reason as in logIn().
            [] { QTRY_VERIFY_WITH_TIMEOUT(!MessageBox::recorded().isEmpty(), 10000); }();
            return MessageBox::takeRecorded();
        };
        // Written without blanks, which the server would refuse, so the quote and the statement
        // behind it do reach the registration.
        const QString login = QStringLiteral("eve';DROP/**/TABLE/**/re_data;--") + TestDb::uniqueLogin(QString());
        // The same login is used again just below, and its success shows that the refused attempt
        // left neither a row nor an identity behind.
        QCOMPARE(registerWith(login, takenEmail), QStringList{Registration::emailTakenMessage(takenEmail).pl});
        QVERIFY(w.isVisible());
        const QString email = TestDb::uniqueLogin(QStringLiteral("w")) + QStringLiteral("@example.invalid");
        QCOMPARE(registerWith(login, email), QStringList{Registration::createdMessage().pl});
        QTRY_VERIFY(f.loginWindow()->isVisible());

        // Found by its exact bytes and with the second e-mail, so the row belongs to the accepted
        // attempt and the login was stored unaltered.
        QCOMPARE(admin.value(QStringLiteral("SELECT R_email FROM re_customers WHERE BINARY R_login = :l"), {{QStringLiteral(":l"), login}}).toString(),
                 email);
        QVERIFY(admin.value(QStringLiteral("SELECT COUNT(*) FROM re_data")).toInt() > 0); // the table is there
        // Logs in through the same running program, which shows that the new account can be used
        // without a restart.
        QVERIFY(f.logInAndWait(login, QStringLiteral("password1")));
        QVERIFY(f.session().isLoginOk);
    }
};

QTEST_MAIN(TestAccounts)
#include "tst_accounts.moc"
