// The cloud's doors, tried as a hostile client holding what every installed program holds: the
// registrar, the move of shared accounts, the units' account, the limits and the second cloud.
#include "app/LoginService.h"
#include "app/PasswordHash.h"
#include "app/Registration.h"
#include "cloud/DatabaseLink.h"
#include "cloud/IdentityKey.h"
#include "support/AppFixture.h"
#include "support/RawClient.h"
#include "support/TcpForwarder.h"
#include "ui/MessageBox.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

using LoginService::Outcome;

namespace {

// Computed once at program start and used for registrations and claims alike. initTestCase()
// checks that it is not empty, because an empty key would make the later results meaningless.
const QString key = IdentityKey::fromPassword(QStringLiteral("secret123"));

// A random number from 0 to 1073741823. The database may be kept between runs, so numbers counted
// from a fixed start would meet units registered earlier.
QString unitNumber()
{
    return QString::number(QRandomGenerator::global()->bounded(1 << 30));
}

// The .invalid ending is reserved and belongs to no real mailbox; the unique part keeps one run's
// addresses from clashing with another's.
QString email(const QString& prefix)
{
    return TestDb::uniqueLogin(prefix) + QStringLiteral("@example.invalid");
}

// The test server seen as a cloud whose accounts have their own identities, reached with the
// registrar's user and password. passwordGuessingIsThrottled() changes the port to send the
// connection through a forwarder.
DatabaseEndpoint ownEndpoint()
{
    DatabaseEndpoint ep = TestDb::endpoint();
    ep.accounts = AccountMode::Own;
    ep.user = qEnvironmentVariable("VANTOREL_REGISTRAR_USER");
    ep.password = qEnvironmentVariable("VANTOREL_REGISTRAR_PASSWORD");
    return ep;
}

// The administrator's mariadb client options over TCP, for the operator's script.
QStringList adminOptions()
{
    // The mariadb client accepts --no-defaults only as its first option. The password is joined to
    // -p without a space, because -p alone would make the client ask for it.
    return {QStringLiteral("--no-defaults"), QStringLiteral("-h") + qEnvironmentVariable("VANTOREL_DB_HOST"),
            QStringLiteral("-P") + qEnvironmentVariable("VANTOREL_DB_PORT"), QStringLiteral("-u") + qEnvironmentVariable("VANTOREL_DB_ADMIN_USER"),
            QStringLiteral("-p") + qEnvironmentVariable("VANTOREL_DB_ADMIN_PASSWORD"), QStringLiteral("--ssl-ca=") + qEnvironmentVariable("VANTOREL_DB_CA")};
}

// Returns standard output followed by standard error, so a failing script explains itself in the
// test's message. The exit status is not looked at: callers search the text for what they expect,
// and an empty text fails them.
QString operatorScript(const QString& command, const QString& database)
{
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(VANTOREL_SCRIPTS_DIR "/cloud.sh"), command, database, QStringLiteral("--")} + adminOptions());
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace

// Identities, limits and settings belong to the server and outlast a test, so tests use fresh
// names, and those that change a cloud_setting row write a workable value again before they end.
class TestCloudAccess : public QObject
{
    Q_OBJECT

    const QString m_database = qEnvironmentVariable("VANTOREL_DB_NAME");
    QString m_heldEmail;

    // Returns the server's error code, 0 for success, and expects an open connection. The values
    // become part of the statement's text, so each passes through quote(); this is also how
    // control characters reach the server unchanged. The model is fixed because no test here is
    // about it.
    unsigned asRegistrar(RawClient& registrar, const QString& login, const QString& mail, const QString& eid, const QString& k = key)
    {
        return registrar.exec(QStringLiteral("CALL register_account(%1, %2, %3, 'VR-350', %4)")
                                  .arg(registrar.quote(login), registrar.quote(k), registrar.quote(mail), registrar.quote(eid)));
    }

    // Expects a statement with the single parameter :v and one number as its result.
    int count(TestDb& admin, const QString& sql, const QString& value)
    {
        return admin.value(sql, {{QStringLiteral(":v"), value}}).toInt();
    }

    // Turns the posted login attempt into a call that waits. The work gets copies of the login and
    // password, while the callback writes to the local result that the wait below watches.
    Outcome logIn(DatabaseLink& link, const QString& login, const QString& password)
    {
        std::optional<Outcome> result;
        link.post(this, [=](DbSession& s) { return LoginService::attempt(s, login, password, {2000, 100}); },
                  [&](Outcome o) { result = o; });
        // QTRY_VERIFY_WITH_TIMEOUT contains a plain return, which does not compile in a function
        // with a result. The lambda called on the spot gives it a void function to leave.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000); }();
        // Without an answer in time the result is QueryFailed, which no caller expects, so the
        // comparison there fails.
        return result.value_or(Outcome::QueryFailed);
    }

private slots:
    void initTestCase()
    {
        // claimOfAnotherIsReported() reads back which messages the program showed.
        MessageBox::setRecording(true);
        QVERIFY(!key.isEmpty());
        // Units 222 and 0 and one e-mail address are registered; the refusals below aim at them.
        TestDb admin; // makes the test's database
        RawClient registrar;
        QCOMPARE(registrar.open(qEnvironmentVariable("VANTOREL_REGISTRAR_USER"), qEnvironmentVariable("VANTOREL_REGISTRAR_PASSWORD")), 0u);
        m_heldEmail = email(QStringLiteral("held"));
        // (A database kept from an earlier run has them already.)
        for (const char* unit : {"222", "0"}) {
            // Unit 222 takes the address kept in m_heldEmail, unit 0 one of its own. Code 30011
            // means that the unit is registered already, which serves the later tests just as
            // well.
            const unsigned code = asRegistrar(registrar, TestDb::uniqueLogin(QStringLiteral("unit%1x").arg(QLatin1String(unit))),
                                              qstrcmp(unit, "222") == 0 ? m_heldEmail : email(QStringLiteral("z")), QString::fromLatin1(unit));
            QVERIFY2(code == 0 || code == 30011, qPrintable(registrar.error()));
        }
    }

    // Each value is refused by the door it is tried at, leaving no identity (under its name or what
    // the server could make of it), no row, and a server that still answers. For a login, the
    // registration window refuses exactly what the cloud refuses.
    void refusals_data()
    {
        QTest::addColumn<QString>("door"); // register or claim
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("eid");
        QTest::addColumn<unsigned>("code"); // 0: accepted
        // Keeps the logins of this run apart from those a kept database already holds.
        const QString tag = TestDb::uniqueLogin(QString());
        // (Not fromUcs4 for the BMP: it would take U+FEFF for a byte order mark and drop it.)
        auto withChar = [&](char32_t c) -> QString {
            // The character stands in the middle on purpose. A server that cut the name there
            // would create carolcarol, and refusals() looks for that name too. Characters above
            // 0xFFFF need two UTF-16 units, which fromUcs4() produces.
            return QStringLiteral("carolcarol") + (c <= 0xFFFF ? QString(QChar(char16_t(c))) : QString::fromUcs4(&c, 1)) + tag;
        };
        const QString fresh = email(QStringLiteral("f"));
        const struct
        {
            const char* name;
            char32_t c;
        } hidden[] = {{"NUL", 0x0000},       {"C0 control", 0x0001},   {"line feed", 0x000A},      {"carriage return", 0x000D},
                      {"DEL", 0x007F},       {"C1 control", 0x0085},   {"no-break space", 0x00A0}, {"zero-width space", 0x200B},
                      {"bidi override", 0x202E}, {"byte order mark", 0xFEFF}, {"Hangul filler", 0x3164}, {"ideographic space", 0x3000},
                      {"emoji", 0x1F600}};
        // Two rows for each of the 13 characters, one for each door. A claim takes a login and a
        // key, so mail and unit stay empty there.
        for (const auto& h : hidden) {
            QTest::addRow("register: %s in the login", h.name) << "register" << withChar(h.c) << email(QStringLiteral("h")) << unitNumber() << 30002u;
            QTest::addRow("claim: %s in the login", h.name) << "claim" << withChar(h.c) << QString() << QString() << 30002u;
        }
        // The NUL is added as a QChar, because a string literal would simply end at it.
        QTest::newRow("register: NUL at the end") << "register" << "trailingnul" + tag + QChar(0) << fresh << unitNumber() << 30002u;
        QTest::newRow("claim: a space") << "claim" << "sp ace" + tag << QString() << QString() << 30002u;
        // A name that is not acceptable as a whole gives 30001, a forbidden character in it 30002.
        QTest::newRow("claim: short") << "claim" << "x" << QString() << QString() << 30001u;
        QTest::newRow("claim: PUBLIC") << "claim" << "PUBLIC" << QString() << QString() << 30001u;
        // The two accepted rows guard the other side: a rule tightened too far would refuse
        // ordinary logins.
        QTest::newRow("register: dots, hyphen and @ are fine") << "register" << "owner.name-1@x" + tag << email(QStringLiteral("d")) << unitNumber() << 0u;
        QTest::newRow("register: accents are fine") << "register" << "renée-owner" + tag << email(QStringLiteral("a")) << unitNumber() << 0u;
        // Units are compared as numbers: 0000000222 is 222 and -0 is 0, both registered by
        // initTestCase(), hence 30011 for a unit already taken. The line break and the plus sign
        // below are refused for their form, with 30005.
        QTest::newRow("register: unit 222 with leading zeros") << "register" << "zeros" + tag << email(QStringLiteral("u")) << "0000000222" << 30011u;
        QTest::newRow("register: unit 0 as -0") << "register" << "minuszero" + tag << email(QStringLiteral("u")) << "-0" << 30011u;
        QTest::newRow("register: unit with a line break") << "register" << "linebreak" + tag << email(QStringLiteral("u")) << "222\n" << 30005u;
        QTest::newRow("register: unit with a plus") << "register" << "plusunit" + tag << email(QStringLiteral("u")) << "+5" << 30005u;
        // The part before the @ is replaced in refusals() by that of m_heldEmail. The address is
        // then the held one plus a NUL, and must be refused for its form.
        QTest::newRow("register: e-mail with a trailing NUL") << "register" << "mailnul" + tag << "held@example.invalid" + QChar(0)
                                                               << unitNumber() << 30016u;
        QTest::newRow("register: e-mail with a space") << "register" << "mailspace" + tag << "a b@example.invalid" << unitNumber() << 30016u;
    }
    void refusals()
    {
        QFETCH(QString, door);
        QFETCH(QString, login);
        QFETCH(QString, mail);
        QFETCH(QString, eid);
        QFETCH(unsigned, code);
        TestDb admin;
        RawClient client;
        if (door == QLatin1String("register")) {
            QCOMPARE(client.open(qEnvironmentVariable("VANTOREL_REGISTRAR_USER"), qEnvironmentVariable("VANTOREL_REGISTRAR_PASSWORD")), 0u);
            if (mail.startsWith(QLatin1String("held@")))
                mail.replace(0, mail.indexOf(u'@'), m_heldEmail.left(m_heldEmail.indexOf(u'@')));
            QCOMPARE(asRegistrar(client, login, mail, eid), code);
        } else {
            // An account of a shared cloud with that login, as an older client might have made it.
            admin.exec(QStringLiteral("INSERT INTO re_customers (EID, R_login, R_pass, R_email) VALUES ('5', :v, 'x', '')"),
                       {{QStringLiteral(":v"), login}});
            // The claim comes over the shared database user, while the registration above uses the
            // registrar's.
            QCOMPARE(client.open(qEnvironmentVariable("VANTOREL_DB_USER"), qEnvironmentVariable("VANTOREL_DB_PASSWORD")), 0u);
            QCOMPARE(client.exec(QStringLiteral("CALL claim_identity(%1, %2)").arg(client.quote(login), client.quote(key))), code);
        }
        // Nothing under the name or the part of it before the first forbidden character.
        const QString prefix = login.left(login.indexOf(QStringLiteral("carolcarol")) == 0 ? 10 : login.size());
        // The first count compares the name byte for byte, the second looks for the part in front
        // of the forbidden character. For carolcarol, a NUL and the tag, that part is carolcarol.
        // When both names are the same, the second count is left out so that an accepted login is
        // not counted twice.
        const int identities = count(admin, QStringLiteral("SELECT COUNT(*) FROM mysql.global_priv WHERE BINARY User = BINARY :v"), login)
                               + (prefix != login ? count(admin, QStringLiteral("SELECT COUNT(*) FROM mysql.global_priv WHERE User = :v"), prefix) : 0);
        QCOMPARE(identities, code == 0 ? 1 : 0);
        if (door == QLatin1String("register"))
            QCOMPARE(count(admin, QStringLiteral("SELECT COUNT(*) FROM re_data WHERE BINARY R_login = BINARY :v"), login), code == 0 ? 1 : 0);
        // Both connections are asked again, so a value that broke the server or just the client's
        // session would show.
        QCOMPARE(admin.value(QStringLiteral("SELECT 1")).toInt(), 1);
        QCOMPARE(client.exec(QStringLiteral("SELECT 1")), 0u);

        // The registration window refuses a login the cloud refuses, and takes one it takes.
        if (code == 0 || code == 30001 || code == 30002) {
            // Everything but the login is valid, so a problem found must be about the login. Codes
            // for units and e-mail addresses are left out above, because this input carries
            // neither from the row.
            const Registration::Input in{login, QStringLiteral("secret123"), QStringLiteral("secret123"), QStringLiteral("a@b.pl"),
                                         QStringLiteral("VR-350")};
            QCOMPARE(Registration::firstProblem(in, QStringLiteral("Home")).has_value(), code != 0);
        }
    }

    // Registrations of one unit, or of one e-mail address, sent at the same moment on eight
    // connections: one account, seven refusals, no identity left of the seven.
    void parallelRegistrationsMakeNoTwins_data()
    {
        QTest::addColumn<bool>("sameUnit"); // else the same e-mail address
        QTest::newRow("one unit") << true;
        QTest::newRow("one e-mail address") << false;
    }
    void parallelRegistrationsMakeNoTwins()
    {
        QFETCH(bool, sameUnit);
        TestDb admin;
        const QString unit = unitNumber();
        const QString mail = email(QStringLiteral("twin"));
        std::vector<std::unique_ptr<RawClient>> clients;
        QStringList logins;
        // The connections are opened before the first statement is sent; otherwise the time for
        // logging in would spread the registrations out and they would hardly overlap.
        for (int i = 0; i < 8; ++i) {
            clients.push_back(std::make_unique<RawClient>());
            QCOMPARE(clients.back()->open(qEnvironmentVariable("VANTOREL_REGISTRAR_USER"), qEnvironmentVariable("VANTOREL_REGISTRAR_PASSWORD")), 0u);
            logins << TestDb::uniqueLogin(QStringLiteral("twin%1x").arg(i));
        }
        // send() does not wait for the result, which finish() collects below, so the eight calls
        // run on the server together.
        for (int i = 0; i < 8; ++i) {
            RawClient& c = *clients.at(i);
            // What the row is not about is made different for each client. With one unit, client 3
            // gets the address with a 3 appended; with one address, each client gets another unit
            // number. A refusal can then have just the one cause.
            QVERIFY(c.send(QStringLiteral("CALL register_account(%1, %2, %3, 'VR-350', %4)")
                               .arg(c.quote(logins.at(i)), c.quote(key), c.quote(sameUnit ? mail + QString::number(i) : mail),
                                    c.quote(sameUnit ? unit : unitNumber()))));
        }
        // Collected in the order of the clients, so the code at a position belongs to the login at
        // the same position.
        QStringList codes;
        for (auto& c : clients)
            codes << QString::number(c->finish());
        // Which of the eight wins is left open; the count of identities below follows the codes.
        QCOMPARE(codes.count(QStringLiteral("0")), 1);
        QCOMPARE(codes.count(sameUnit ? QStringLiteral("30011") : QStringLiteral("30012")), 7);
        QCOMPARE(count(admin, sameUnit ? QStringLiteral("SELECT COUNT(*) FROM re_customers WHERE EID = :v")
                                       : QStringLiteral("SELECT COUNT(*) FROM re_customers WHERE R_email LIKE CONCAT(:v, '%')"),
                       sameUnit ? unit : mail),
                 1);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(count(admin, QStringLiteral("SELECT COUNT(*) FROM mysql.global_priv WHERE User = :v"), logins.at(i)),
                     codes.at(i) == QLatin1String("0") ? 1 : 0);
    }

    // The units' account, in a cloud with the production grants only: what a unit does works for
    // its own rows; reading others' records, deleting, triggers and DDL are refused.
    void unitAccountHoldsWhatAUnitNeeds_data()
    {
        // The statement's :me and :other are replaced by the two quoted logins. The refused
        // statements aimed at a row mostly name :other, whose contents are compared before and
        // after.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("write its live record") << "UPDATE re_data SET R_data = '215;1', ttim = NOW() WHERE R_login = :me AND BINARY R_login = :me" << true;
        QTest::newRow("read its command word and record") << "SELECT R_command, Write_Param FROM re_parameters WHERE R_login = :me" << true;
        QTest::newRow("report its parameters") << "UPDATE re_parameters SET Dev_param = '0T000L0_' WHERE R_login = :me AND BINARY R_login = :me" << true;
        // The unit sets the first place of the command word from 1 to 0, provided the parameters
        // are still those it read. The rows inserted by the test hold a leading 1 and an X to fit
        // this condition.
        QTest::newRow("answer the command word")
            << "UPDATE re_parameters SET R_command = INSERT(R_command, 1, 1, '0') WHERE R_login = :me AND SUBSTRING(R_command, 1, 1) = '1' "
               "AND Write_Param = 'X'" << true;
        QTest::newRow("read another live record") << "SELECT R_data FROM re_data WHERE R_login = :other" << false;
        QTest::newRow("read every report time") << "SELECT ttim FROM re_data" << false;
        QTest::newRow("read a reported record") << "SELECT Dev_param FROM re_parameters WHERE R_login = :other" << false;
        QTest::newRow("read the accounts") << "SELECT R_login, R_email, R_pass FROM re_customers" << false;
        QTest::newRow("delete a parameter row") << "DELETE FROM re_parameters WHERE R_login = :other" << false;
        QTest::newRow("create a trigger")
            << "CREATE TRIGGER spy BEFORE UPDATE ON re_parameters FOR EACH ROW SET NEW.Write_Param = 'X'" << false;
        QTest::newRow("write the record for a unit") << "UPDATE re_parameters SET Write_Param = 'X' WHERE R_login = :other" << false;
        QTest::newRow("move a live row") << "UPDATE re_data SET R_login = 'someoneelse' WHERE R_login = :other" << false;
        QTest::newRow("change a unit number") << "UPDATE re_data SET EID = '1' WHERE R_login = :other" << false;
        QTest::newRow("add a row") << "INSERT INTO re_data (EID, R_login) VALUES ('1', 'mallory99')" << false;
        QTest::newRow("create a table") << "CREATE TABLE spy (a INT)" << false;
        QTest::newRow("register an account") << "CALL register_account('mallory99', 'k', 'm@x.invalid', 'm', '9')" << false;
    }
    void unitAccountHoldsWhatAUnitNeeds()
    {
        QFETCH(QString, sql);
        QFETCH(bool, allowed);
        const QString cloud = m_database + QStringLiteral("_production");
        // A static local is initialised once, so the database is set up for the first data row and
        // reused by the others. The comma expression turns the call into the value the variable
        // needs.
        static const bool prepared = (TestDb::prepareDatabase(cloud, TestDb::UnitFaults::Without), true);
        Q_UNUSED(prepared);
        TestDb admin(cloud);
        const QString me = TestDb::uniqueLogin(QStringLiteral("myunit"));
        const QString other = TestDb::uniqueLogin(QStringLiteral("otherunit"));
        // Both logins start with the same values, so the grants and not the data decide the
        // outcome.
        for (const QString& login : {me, other}) {
            admin.exec(QStringLiteral("INSERT INTO re_parameters (EID, R_login, Write_Param, R_command) VALUES ('7', :l, 'X', '1000000000000000')"),
                       {{QStringLiteral(":l"), login}});
            admin.exec(QStringLiteral("INSERT INTO re_data (EID, R_login) VALUES ('7', :l)"), {{QStringLiteral(":l"), login}});
        }
        // Joins the row of the other unit into one text for comparing. CONCAT_WS leaves out NULL
        // values, so a missing time is written as none and keeps its place.
        const QString otherRows = QStringLiteral("SELECT CONCAT_WS('|', p.EID, p.Dev_param, p.Write_Param, p.R_command, d.EID, d.R_data, "
                                                 "COALESCE(d.ttim, 'none')) FROM re_parameters p JOIN re_data d ON d.R_login = p.R_login "
                                                 "WHERE p.R_login = :v");
        const QString before = admin.value(otherRows, {{QStringLiteral(":v"), other}}).toString();

        RawClient unit;
        // The empty argument is the source address that other tests set; the last one selects the
        // database with the production grants.
        QCOMPARE(unit.open(qEnvironmentVariable("VANTOREL_UNIT_DB_USER"), qEnvironmentVariable("VANTOREL_UNIT_DB_PASSWORD"), {}, cloud), 0u);
        QString text = sql;
        text.replace(QLatin1String(":me"), unit.quote(me)).replace(QLatin1String(":other"), unit.quote(other));
        const unsigned code = unit.exec(text);
        // The exact refusal code differs with the kind of statement, so any code other than 0
        // counts as refused, and the server's text goes into the message.
        QVERIFY2((code == 0) == allowed, qPrintable(QString::number(code) + u' ' + unit.error()));
        // Checked for the allowed statements as well: a unit's write to its own rows must leave
        // the other's alone.
        QCOMPARE(admin.value(otherRows, {{QStringLiteral(":v"), other}}).toString(), before);
        QCOMPARE(admin.value(QStringLiteral("SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema = DATABASE()")).toInt(), 0);
    }

    // One identity opens connections up to its cap and no further; another identity and the
    // registrar still get theirs. A statement past the identity's time limit is stopped.
    void oneIdentityCannotStarveAnother()
    {
        TestDb admin;
        const QString greedy = TestDb::uniqueLogin(QStringLiteral("greedy"));
        const QString modest = TestDb::uniqueLogin(QStringLiteral("modest"));
        admin.createIdentity(greedy, QStringLiteral("greedy-pw"));
        admin.createIdentity(modest, QStringLiteral("modest-pw"));
        // Read from the cloud's own setting, so the test follows a changed cap. The range check
        // keeps the loop from proving nothing or opening a flood of connections.
        const int cap = admin.value(QStringLiteral("SELECT value FROM cloud_setting WHERE name = 'account_connections'")).toInt();
        QVERIFY(cap >= 2 && cap < 20);
        // The clients are kept until the test ends, because a closed connection would give back
        // its place under the cap.
        std::vector<std::unique_ptr<RawClient>> held;
        for (int i = 0; i < cap; ++i) {
            held.push_back(std::make_unique<RawClient>());
            QCOMPARE(held.back()->open(greedy, QStringLiteral("greedy-pw")), 0u);
        }
        RawClient oneMore;
        QCOMPARE(oneMore.open(greedy, QStringLiteral("greedy-pw")), 1226u); // max_user_connections
        RawClient other;
        QCOMPARE(other.open(modest, QStringLiteral("modest-pw")), 0u);
        RawClient registrar;
        QCOMPARE(registrar.open(qEnvironmentVariable("VANTOREL_REGISTRAR_USER"), qEnvironmentVariable("VANTOREL_REGISTRAR_PASSWORD")), 0u);

        // The limit of one second takes effect through apply_account_limits(). The row is then set
        // to 10 straight away, but that value waits for the second call at the end, so the test
        // runs under one second.
        admin.exec(QStringLiteral("UPDATE cloud_setting SET value = 1 WHERE name = 'account_statement_seconds'"));
        admin.exec(QStringLiteral("CALL apply_account_limits()"));
        admin.exec(QStringLiteral("UPDATE cloud_setting SET value = 10 WHERE name = 'account_statement_seconds'"));
        // Opened after the call, so the session begins with the new limit.
        RawClient slow;
        QCOMPARE(slow.open(modest, QStringLiteral("modest-pw")), 0u);
        QElapsedTimer stopwatch;
        stopwatch.start();
        QCOMPARE(slow.exec(QStringLiteral("SELECT SLEEP(5)")), 1969u); // max_statement_time
        // The statement would sleep for five seconds; ending in under four shows that it was cut
        // off.
        QVERIFY(stopwatch.elapsed() < 4000);
        admin.exec(QStringLiteral("CALL apply_account_limits()"));
    }

    // Wrong passwords from an address other than the server's own: after max_password_errors the
    // login is blocked, the program says so, and the minute's unblock lets the owner in again. An
    // account every unit or client shares is unblocked each second, so guesses cannot lock homes out.
    void passwordGuessingIsThrottled()
    {
        TestDb admin;
        // The loops below make exactly ten wrong attempts, so they rely on this value.
        QCOMPARE(admin.value(QStringLiteral("SELECT @@max_password_errors")).toInt(), 10);
        const QString owner = TestDb::uniqueLogin(QStringLiteral("guessed"));
        admin.createIdentity(owner, QStringLiteral("right-pass"));
        admin.createAccount(owner, QStringLiteral("-"));
        TcpForwarder path(quint16(qEnvironmentVariableIntValue("VANTOREL_DB_PORT")));
        path.setSourceAddress(QHostAddress(QStringLiteral("127.0.0.2")));
        DatabaseEndpoint ep = ownEndpoint();
        ep.port = path.port();
        DatabaseLink link(ep);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(logIn(link, owner, QStringLiteral("wrong-%1").arg(i)), Outcome::NotFound);
        // The right password is refused too, and with an outcome other than NotFound, so the owner
        // can be told the reason.
        QCOMPARE(logIn(link, owner, QStringLiteral("right-pass")), Outcome::Blocked);
        QVERIFY(!LoginService::refusal(Outcome::Blocked).en.isEmpty());
        // Called by hand instead of waiting for the scheduled run, whose timing is checked at the
        // end.
        admin.exec(QStringLiteral("CALL unblock_logins()"));
        QCOMPARE(logIn(link, owner, QStringLiteral("right-pass")), Outcome::Success);

        const QString service = TestDb::uniqueLogin(QStringLiteral("svc"));
        // An account name in CREATE USER or GRANT cannot be a bound parameter, so the quoted name
        // is put into the text. The name is made by uniqueLogin() and does not come from outside.
        admin.exec(QStringLiteral("CREATE USER :v@'%' IDENTIFIED BY 'service-pass'").replace(QLatin1String(":v"), u'\'' + service + u'\''));
        admin.exec(QStringLiteral("GRANT SELECT ON sx_version TO :v@'%'").replace(QLatin1String(":v"), u'\'' + service + u'\''));
        // The unblock for shared accounts is tried on a login listed here.
        admin.exec(QStringLiteral("INSERT INTO cloud_service_account (User, Host) VALUES (:v, '%')"), {{QStringLiteral(":v"), service}});
        RawClient guess;
        // Code 1045 is a wrong password and 4150 a blocked account, which the correct password
        // meets after the tenth failure.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(guess.open(service, QStringLiteral("wrong"), QStringLiteral("127.0.0.2")), 1045u);
        QCOMPARE(guess.open(service, QStringLiteral("service-pass"), QStringLiteral("127.0.0.2")), 4150u);
        admin.exec(QStringLiteral("CALL unblock_service_accounts()"));
        QCOMPARE(guess.open(service, QStringLiteral("service-pass"), QStringLiteral("127.0.0.2")), 0u);
        admin.exec(QStringLiteral("DROP USER :v@'%'").replace(QLatin1String(":v"), u'\'' + service + u'\''));

        // The private cloud runs both unblocks by the server's scheduler.
        QCOMPARE(admin.value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(event_name, ' ', interval_value, ' ', interval_field, ' ', status) "
                                            "ORDER BY event_name) FROM information_schema.events WHERE event_schema = 'vantorel_cloud'"))
                     .toString(),
                 QStringLiteral("unblock_logins 1 MINUTE ENABLED,unblock_service_accounts 1 SECOND ENABLED"));
    }

    // Someone with a shared-account client claims an account's identity first: the owner's next
    // login tells the owner, and the operator's list shows the claim and the owner's report.
    void claimOfAnotherIsReported()
    {
        TestDb admin;
        const QString victim = TestDb::uniqueLogin(QStringLiteral("victim"));
        // The owner has a row with a password hash but no identity yet, which is what leaves the
        // claim open to whoever comes first.
        admin.createAccount(victim, PasswordHash::hash(QStringLiteral("owners-pass")));
        RawClient attacker;
        QCOMPARE(attacker.open(qEnvironmentVariable("VANTOREL_DB_USER"), qEnvironmentVariable("VANTOREL_DB_PASSWORD")), 0u);
        QCOMPARE(attacker.exec(QStringLiteral("CALL claim_identity(%1, %2)")
                                   .arg(attacker.quote(victim), attacker.quote(IdentityKey::fromPassword(QStringLiteral("attacker1"))))),
                 0u);

        DeploymentConfig cfg = TestDb::config();
        cfg.database = TestDb::endpoint();
        AppFixture f(cfg);
        // Drops messages recorded by earlier tests, since the comparison below expects exactly
        // one.
        MessageBox::takeRecorded();
        // The owner still gets in; the claim leads to a message and not to a refused login.
        QVERIFY(f.logInAndWait(victim, QStringLiteral("owners-pass")));
        QTRY_COMPARE_WITH_TIMEOUT(MessageBox::recorded(), QStringList{LoginService::takenByAnotherMessage(victim).pl}, 10000);
        MessageBox::takeRecorded();
        const QString outcomes = admin.value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(outcome, ' by ', claimed_by) ORDER BY id) "
                                                            "FROM identity_claim WHERE BINARY R_login = :v"),
                                             {{QStringLiteral(":v"), victim}}).toString();
        // The owner's program and the claiming client use the same shared user from the same
        // address, so the three entries name the same source. A single arg() replaces each %1 in
        // the text.
        const QString shared = qEnvironmentVariable("VANTOREL_DB_USER") + QStringLiteral("@127.0.0.1");
        QCOMPARE(outcomes, QStringLiteral("claimed by %1,had identity by %1,contested by %1").arg(shared));
        const QString list = operatorScript(QStringLiteral("claims"), m_database);
        QVERIFY2(list.contains(QStringLiteral("'%1'").arg(victim)) && list.contains(QLatin1String("contested")), qPrintable(list));
    }

    // A cloud with twins already (one unit, one e-mail address on two accounts) runs the set-up
    // again: no stored row changes, the twins are listed, and neither can be registered again.
    void migrationKeepsRowsAndReportsTwins()
    {
        const QString cloud = m_database + QStringLiteral("_legacy");
        // The twins are inserted after the first set-up, and the second set-up then meets them as
        // rows already there.
        TestDb::prepareDatabase(cloud);
        TestDb admin(cloud);
        const QString first = TestDb::uniqueLogin(QStringLiteral("first"));
        const QString twin = TestDb::uniqueLogin(QStringLiteral("twin"));
        const QString unit = unitNumber();
        const QString mail = email(QStringLiteral("shared"));
        // Written straight into the table, because registration would refuse the second account.
        // One unit number gets a leading zero: 0123 and 123 differ as text but are the same unit,
        // and must still be listed together.
        admin.exec(QStringLiteral("INSERT INTO re_customers (EID, R_login, R_pass, R_email) VALUES (CONCAT('0', :u1), :a, 'h1', :m1), (:u2, :b, 'h2', :m2)"),
                   {{QStringLiteral(":u1"), unit}, {QStringLiteral(":a"), first}, {QStringLiteral(":m1"), mail},
                    {QStringLiteral(":u2"), unit}, {QStringLiteral(":b"), twin}, {QStringLiteral(":m2"), mail}});
        const QString rows = QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', id, EID, R_login, R_pass, R_email) ORDER BY id) FROM re_customers");
        const QString before = admin.value(rows).toString();
        TestDb::prepareDatabase(cloud);
        QCOMPARE(admin.value(rows).toString(), before);
        const QString list = operatorScript(QStringLiteral("duplicates"), cloud);
        QVERIFY2(list.contains(QStringLiteral("'%1','%2'").arg(first, twin)) && list.contains(mail), qPrintable(list));

        RawClient registrar;
        QCOMPARE(registrar.open(qEnvironmentVariable("VANTOREL_REGISTRAR_USER"), qEnvironmentVariable("VANTOREL_REGISTRAR_PASSWORD"), {}, cloud), 0u);
        QCOMPARE(asRegistrar(registrar, TestDb::uniqueLogin(QStringLiteral("third")), email(QStringLiteral("t")), unit), 30011u);
        // The address in capitals still counts as taken, with 30012 for the e-mail address where
        // the line above gets 30011 for the unit.
        QCOMPARE(asRegistrar(registrar, TestDb::uniqueLogin(QStringLiteral("fourth")), mail.toUpper(), unitNumber()), 30012u);
    }

    // Another cloud on the same server: an identity of this one reaches nothing there, not even a
    // row under its own login.
    void oneCloudPerDatabase()
    {
        const QString elsewhere = m_database + QStringLiteral("_other");
        TestDb::prepareDatabase(elsewhere);
        TestDb admin;
        TestDb otherAdmin(elsewhere);
        const QString login = TestDb::uniqueLogin(QStringLiteral("resident"));
        admin.createIdentity(login, QStringLiteral("resident-pw"));
        // The row carries the same login, so the refusals below come from the missing rights there
        // and not from an empty result.
        otherAdmin.exec(QStringLiteral("INSERT INTO re_data (EID, R_login, R_data) VALUES ('1', :l, 'theirs')"), {{QStringLiteral(":l"), login}});
        RawClient client;
        QCOMPARE(client.open(login, QStringLiteral("resident-pw")), 0u);
        // Two ways in are tried: naming the other database in a statement, refused with 1142 for
        // the table, and choosing it when connecting, refused with 1044 for the database.
        QCOMPARE(client.exec(QStringLiteral("SELECT R_data FROM `%1`.my_data").arg(elsewhere)), 1142u);
        QCOMPARE(client.open(login, QStringLiteral("resident-pw"), {}, elsewhere), 1044u);
    }

    // Registrations from one address are limited to the operator's number an hour.
    void registrationsFromOneAddressAreLimited()
    {
        TestDb admin;
        // Earlier tests have registered from this address within the hour, so the limit is set
        // relative to their number. With 12 counted it becomes 13: the next registration fits and
        // the one after it gets 30015.
        const int already = admin.value(QStringLiteral("SELECT COUNT(*) FROM registered_unit WHERE client_host = '127.0.0.1' "
                                                       "AND registered_at > NOW() - INTERVAL 1 HOUR")).toInt();
        admin.exec(QStringLiteral("UPDATE cloud_setting SET value = :v WHERE name = 'registrations_per_host_hour'"), {{QStringLiteral(":v"), already + 1}});
        RawClient registrar;
        QCOMPARE(registrar.open(qEnvironmentVariable("VANTOREL_REGISTRAR_USER"), qEnvironmentVariable("VANTOREL_REGISTRAR_PASSWORD")), 0u);
        const unsigned last = asRegistrar(registrar, TestDb::uniqueLogin(QStringLiteral("lastone")), email(QStringLiteral("l")), unitNumber());
        const unsigned tooMany = asRegistrar(registrar, TestDb::uniqueLogin(QStringLiteral("toomany")), email(QStringLiteral("m")), unitNumber());
        // Raised again before the results are compared, because a failing QCOMPARE leaves the
        // function at once and the low limit would stay behind in the database.
        admin.exec(QStringLiteral("UPDATE cloud_setting SET value = 1000000 WHERE name = 'registrations_per_host_hour'"));
        QCOMPARE(last, 0u);
        QCOMPARE(tooMany, 30015u);
    }
};

// The login test builds the program through AppFixture and shows message boxes, so this one uses
// the full application object, unlike the bridge's test.
QTEST_MAIN(TestCloudAccess)
#include "tst_cloudaccess.moc"
