// Database link benchmark: what a logged-in client costs the cloud database, on the program's own
// code paths (the poll, the login, the save), through a counting proxy that can also delay every
// round trip. Prints a table and exits non-zero when a bound is broken:
//   - poll and login time with 1,000,000 live rows and 100,000 accounts / with 1 row:  < 2
//   - poll time under an added round-trip delay d / d:                                  <= 1.5
//   - longest stall of the GUI thread while polling a server 2 s away:                  < 50 ms
//   - own accounts: poll through the account's view / through the table, full cloud:    < 1.2
//   - login click to the first live value, through the windows, round trip + d
//     / the physical floor: MariaDB's own client, TLS, the login, one statement (and for a
//       shared account libsodium's check of the password hash):                          <= 1.3
//   - the GUI thread's longest turn from that click to the first value:                 < 16 ms
// Run it with scripts/bench.sh (a private MariaDB, like the tests).
//   db-bench [--rows N] [--accounts N] [--delay-ms D]
#include "CountingProxy.h"
#include "FirstValue.h"
#include "PhysicalFloor.h"

#include "app/LoginService.h"
#include "app/PasswordHash.h"
#include "app/PollCycle.h"
#include "app/SessionState.h"
#include "cloud/DatabaseLink.h"
#include "cloud/LiveReads.h"
#include "support/TestDb.h"
#include "unit/ParameterSaver.h"

#include <QCommandLineParser>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QString benchLogin = QStringLiteral("bench.owner");
const QString benchPassword = QStringLiteral("bench-password");
// As the unit writes it: intake;exhaust;supply;extract;...; filter in the 10th field.
const QString liveRecord = QStringLiteral("052;078;191;217;00000000000;030;035;5;0000000000000000000000000;087;215;1012;045;00000770;104;060;");

// Runs `start` and spins the event loop until `finished` is called (or 60 s pass).
double timedMs(const std::function<void(std::function<void()>)>& start)
{
    QEventLoop loop;
    bool done = false;
    QElapsedTimer clock;
    clock.start();
    start([&] {
        done = true;
        loop.quit();
    });
    if (!done) {
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Paths
{
    DatabaseLink& link;
    PollCycle& poll;
    ParameterSaver& saver;
    TestDb& admin;

    double pollOnce()
    {
        return timedMs([&](auto finished) {
            auto c = std::make_shared<QMetaObject::Connection>();
            *c = QObject::connect(&poll, &PollCycle::pollFinished, [c, finished] {
                QObject::disconnect(*c);
                finished();
            });
            poll.pollNow();
        });
    }

    double loginOnce()
    {
        return timedMs([&](auto finished) {
            link.post(&poll, [](DbSession& s) { return LoginService::attempt(s, benchLogin, benchPassword); },
                      [finished](LoginService::Outcome) { finished(); });
        });
    }

    double saveOnce()
    {
        // The unit has taken the previous record: the flag is clear.
        admin.exec(QStringLiteral("UPDATE re_parameters SET R_command = '0000000000000000' WHERE R_login = :l"),
                   {{QStringLiteral(":l"), benchLogin}});
        return timedMs([&](auto finished) {
            auto c = std::make_shared<QMetaObject::Connection>();
            *c = QObject::connect(&saver, &ParameterSaver::saveFinished, [c, finished](int, SaveOutcome) {
                QObject::disconnect(*c);
                finished();
            });
            saver.save(benchLogin, QStringLiteral("0T000L0_"));
        });
    }
};

struct Cost
{
    double roundTrips = 0;
    double bytes = 0;
};

Cost counted(CountingProxy& proxy, int times, const std::function<void()>& action)
{
    proxy.resetCounts();
    for (int i = 0; i < times; ++i)
        action();
    const auto c = proxy.counts();
    return {double(c.roundTrips) / times, double(c.bytesToServer + c.bytesToClient) / times};
}

void fill(TestDb& admin, int rows, int accounts, const QString& hash)
{
    // Others' rows, as a full cloud holds them; the bench account stays the one being read.
    admin.exec(QStringLiteral("INSERT INTO re_data (EID, R_login, R_data, ttim) "
                              "SELECT seq, CONCAT('unit', seq), :rec, NOW() FROM seq_1_to_%1").arg(rows),
               {{QStringLiteral(":rec"), liveRecord}});
    admin.exec(QStringLiteral("INSERT INTO re_customers (EID, R_login, R_pass) "
                              "SELECT seq, CONCAT('unit', seq), :pass FROM seq_1_to_%1").arg(accounts),
               {{QStringLiteral(":pass"), hash}});
    admin.exec(QStringLiteral("INSERT INTO re_parameters (EID, R_login) SELECT seq, CONCAT('unit', seq) FROM seq_1_to_%1").arg(accounts));
    admin.exec(QStringLiteral("ANALYZE TABLE re_data, re_customers, re_parameters"));
}

// A link that has never connected, its login, then its first poll: what a user waits for after
// pressing "Login" (the password hash of shared accounts is checked by the program, the ed25519
// signature of own accounts by the server).
struct FirstPoll
{
    double ms = 0;
    Cost cost;
};

FirstPoll loginAndFirstPoll(const DatabaseEndpoint& endpoint, CountingProxy& proxy, const SessionState&)
{
    DatabaseLink link(endpoint);
    QObject context;
    proxy.resetCounts();
    FirstPoll out;
    // As the program does it: the login's statement reads the first live values too.
    out.ms = timedMs([&](auto finished) {
        link.post(&context, [](DbSession& s) {
            LiveReads::Live first;
            LoginService::attempt(s, benchLogin, benchPassword, {}, &first);
            return first.ok;
        }, [finished](bool) { finished(); });
    });
    const auto c = proxy.counts();
    out.cost = {double(c.roundTrips), double(c.bytesToServer + c.bytesToClient)};
    return out;
}

// The floor of the same, by MariaDB's own client (nothing of this program), through the proxy.
// For a shared account the floor holds one check of the password against its Argon2id hash, which
// the client must make (libsodium's, timed on its own).
FirstPoll floorOf(const DatabaseEndpoint& endpoint, CountingProxy& proxy, const QString& hash)
{
    const bool own = endpoint.accounts == AccountMode::Own;
    proxy.resetCounts();
    CountingProxy::Counts c;
    const FloorRun run = loginAndReadFloor(endpoint, own ? benchLogin : endpoint.user, own ? benchPassword : endpoint.password, benchLogin,
                                           [&] { c = proxy.counts(); });
    if (run.ms < 0)
        std::fprintf(stderr, "db-bench: the floor's own client failed: %s\n", qPrintable(run.error));
    const double check = own ? 0 : passwordCheckMs(hash, benchPassword);
    return {run.ms + check, {double(c.roundTrips), double(c.bytesToServer + c.bytesToClient)}};
}

// The first save on a connection that has done nothing else: its statements are new to it too.
double firstSaveMs(const DatabaseEndpoint& endpoint, TestDb& admin)
{
    DatabaseLink link(endpoint);
    ParameterSaver saver(link);
    PollCycle poll(link, SessionState{});
    Paths paths{link, poll, saver, admin};
    QObject context;
    timedMs([&](auto finished) { link.post(&context, [](DbSession& s) { return s.ensureConnected(); }, [finished](bool) { finished(); }); });
    return paths.saveOnce();
}

// A new connection, nothing else: TCP, the TLS handshake with the server's certificate checked,
// the login. The program pays it once per start (and after a server comes back).
FirstPoll connectOnly(const DatabaseEndpoint& endpoint, CountingProxy& proxy)
{
    DatabaseLink link(endpoint);
    QObject context;
    proxy.resetCounts();
    FirstPoll out;
    out.ms = timedMs([&](auto finished) {
        link.post(&context, [](DbSession& s) { return s.ensureConnected() && s.isEncrypted(); },
                  [finished](bool) { finished(); });
    });
    const auto c = proxy.counts();
    out.cost = {double(c.roundTrips), double(c.bytesToServer + c.bytesToClient)};
    return out;
}

// How the view's poll reads the table, as the account sees it: the plan (the account may explain
// it once it can read the table; granted for this line only) and the handler counters of one poll.
void showViewPlan(TestDb& fullAdmin, const DatabaseEndpoint& full)
{
    fullAdmin.exec(QStringLiteral("GRANT SELECT ON re_data TO '%1'@'%'").arg(benchLogin));
    fullAdmin.exec(QStringLiteral("GRANT SHOW VIEW ON my_data TO '%1'@'%'").arg(benchLogin));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("bench-explain"));
        db.setHostName(full.host);
        db.setPort(full.port);
        db.setDatabaseName(full.name);
        db.setUserName(benchLogin);
        db.setPassword(benchPassword);
        db.setConnectOptions(QStringLiteral("SSL_CA=") + full.ca);
        if (db.open()) {
            QSqlQuery q(db);
            auto handlerReads = [&] {
                q.exec(QStringLiteral("SHOW SESSION STATUS WHERE Variable_name IN ('Handler_read_key', 'Handler_read_next', 'Handler_read_rnd_next')"));
                QStringList out;
                while (q.next())
                    out << q.value(1).toString();
                return out;
            };
            const QStringList before = handlerReads();
            q.exec(QStringLiteral("SELECT R_data FROM my_data WHERE R_login = 'bench.owner'"));
            const QStringList after = handlerReads();
            std::printf("  the view's poll, handler reads (key, next, scan): ");
            for (int i = 0; i < qMin(before.size(), after.size()); ++i)
                std::printf("%lld ", after.at(i).toLongLong() - before.at(i).toLongLong());
            std::printf("\n  EXPLAIN SELECT R_data FROM my_data (as the account):\n");
            q.exec(QStringLiteral("EXPLAIN SELECT R_data FROM my_data WHERE R_login = 'bench.owner'"));
            while (q.next())
                std::printf("    table %s, type %s, key %s, rows %s, %s\n", qPrintable(q.value(2).toString()),
                            qPrintable(q.value(3).toString()), qPrintable(q.value(5).toString()),
                            qPrintable(q.value(8).toString()), qPrintable(q.value(9).toString()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-explain"));
    fullAdmin.exec(QStringLiteral("REVOKE SELECT ON re_data FROM '%1'@'%'").arg(benchLogin));
    fullAdmin.exec(QStringLiteral("REVOKE SHOW VIEW ON my_data FROM '%1'@'%'").arg(benchLogin));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // the windows are measured, not shown
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vantorel.*.debug=false\nvantorel.db.warning=false"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Costs of the database link on the program's code paths."));
    parser.addHelpOption();
    const QCommandLineOption rowsOpt(QStringLiteral("rows"), QStringLiteral("Live rows of other units (1000000)."), QStringLiteral("n"), QStringLiteral("1000000"));
    const QCommandLineOption accountsOpt(QStringLiteral("accounts"), QStringLiteral("Other accounts (100000)."), QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption delayOpt(QStringLiteral("delay-ms"), QStringLiteral("Added round-trip delay (50)."), QStringLiteral("ms"), QStringLiteral("50"));
    parser.addOptions({rowsOpt, accountsOpt, delayOpt});
    parser.process(app);
    const int rows = parser.value(rowsOpt).toInt();
    const int accounts = parser.value(accountsOpt).toInt();
    const int delayMs = parser.value(delayOpt).toInt();

    // Two databases made fresh with the schema and grants the program runs with: one holding only
    // the bench account, one a full cloud around it. Their timings are taken in turns, so a
    // passing disturbance of the machine falls on both alike.
    qputenv("VANTOREL_DB_NAME", "vantorel_bench");
    TestDb::prepareDatabase(QStringLiteral("vantorel_bench_full"));
    TestDb admin;
    TestDb fullAdmin(QStringLiteral("vantorel_bench_full"));
    if (!admin.isOpen() || !fullAdmin.isOpen()) {
        std::fprintf(stderr, "db-bench: no database (run it through scripts/bench.sh): %s\n", qPrintable(admin.error()));
        return 2;
    }
    const QString hash = PasswordHash::hash(benchPassword);
    // A full cloud left by an earlier run of the same size is used again (filling takes minutes).
    const bool filled = fullAdmin.value(QStringLiteral("SELECT COUNT(*) FROM re_data")).toInt() == rows + 1
                        && fullAdmin.value(QStringLiteral("SELECT COUNT(*) FROM re_customers")).toInt() == accounts + 1;
    for (TestDb* db : {&admin, &fullAdmin}) {
        if (db == &fullAdmin && filled)
            continue;
        for (const char* table : {"re_data", "re_parameters", "re_customers"})
            db->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        db->createAccount(benchLogin, hash);
        db->setLiveRecord(benchLogin, liveRecord);
    }
    // The bench account's identity is made below, after the shared logins (own accounts).
    fullAdmin.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(benchLogin));
    if (!filled) {
        std::fprintf(stderr, "filling %d live rows and %d accounts...\n", rows, accounts);
        fill(fullAdmin, rows, accounts, hash);
    }

    DatabaseEndpoint direct = TestDb::endpoint();
    CountingProxy proxy(QHostAddress(direct.host), static_cast<quint16>(direct.port));
    DatabaseEndpoint viaProxy = direct;
    viaProxy.port = proxy.port();
    CountingProxy fullProxy(QHostAddress(direct.host), static_cast<quint16>(direct.port)); // the same path
    DatabaseEndpoint full = viaProxy;
    full.port = fullProxy.port();
    full.name = QStringLiteral("vantorel_bench_full");

    SessionState session;
    session.isLoginOk = true;
    session.login = benchLogin;
    PollCycle::Timing pollTiming;
    pollTiming.timeoutMs = 30000; // a 2 s server must not count as failed here

    DatabaseLink link(viaProxy);
    PollCycle poll(link, session);
    poll.setTiming(pollTiming);
    ParameterSaver saver(link);
    Paths paths{link, poll, saver, admin};

    DatabaseLink fullLink(full);
    PollCycle fullPoll(fullLink, session);
    fullPoll.setTiming(pollTiming);
    ParameterSaver fullSaver(fullLink);
    Paths fullPaths{fullLink, fullPoll, fullSaver, fullAdmin};

    // Warm up: the connection is open and each statement prepared, as in a running program.
    for (Paths* p : {&paths, &fullPaths}) {
        for (int i = 0; i < 20; ++i)
            p->pollOnce();
        p->loginOnce();
    }
    paths.saveOnce();

    const Cost pollCost = counted(proxy, 20, [&] { paths.pollOnce(); });
    const Cost loginCost = counted(proxy, 3, [&] { paths.loginOnce(); });
    const Cost saveCost = counted(proxy, 3, [&] { paths.saveOnce(); });

    auto inTurns = [](int times, const std::function<double()>& small, const std::function<double()>& big) {
        std::vector<double> a, b;
        for (int i = 0; i < times; ++i) {
            a.push_back(small());
            b.push_back(big());
        }
        return std::pair{median(a), median(b)};
    };
    const auto [pollSmall, pollBig] = inTurns(201, [&] { return paths.pollOnce(); }, [&] { return fullPaths.pollOnce(); });
    const auto [loginSmall, loginBig] = inTurns(11, [&] { return paths.loginOnce(); }, [&] { return fullPaths.loginOnce(); });
    const double saveSmall = median({paths.saveOnce(), paths.saveOnce(), paths.saveOnce()});

    proxy.setDelayMs(delayMs);
    const double pollDelayed = median({paths.pollOnce(), paths.pollOnce(), paths.pollOnce(), paths.pollOnce(), paths.pollOnce()});
    const double saveDelayed = median({paths.saveOnce(), paths.saveOnce(), paths.saveOnce()});

    // The GUI thread beats every 5 ms while the poll runs against a server 2 s away.
    proxy.setDelayMs(2000);
    qint64 longestStallMs = 0;
    {
        QElapsedTimer beat;
        beat.start();
        QTimer heart;
        heart.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heart, &QTimer::timeout, [&] {
            longestStallMs = std::max(longestStallMs, beat.restart());
        });
        heart.start(5);
        for (int i = 0; i < 3; ++i)
            paths.pollOnce();
        longestStallMs = std::max(longestStallMs, beat.elapsed());
    }
    proxy.setDelayMs(0);

    // Own accounts: the same account as its own database identity, reading through the views.
    fullAdmin.createIdentity(benchLogin, benchPassword);
    DatabaseEndpoint own = viaProxy;
    own.accounts = AccountMode::Own;
    own.user = qEnvironmentVariable("VANTOREL_REGISTRAR_USER");
    own.password = qEnvironmentVariable("VANTOREL_REGISTRAR_PASSWORD");
    DatabaseEndpoint ownFull = own;
    ownFull.port = fullProxy.port();
    ownFull.name = full.name;
    DatabaseLink ownLink(ownFull);
    PollCycle ownPoll(ownLink, session);
    ownPoll.setTiming(pollTiming);
    ParameterSaver ownSaver(ownLink);
    Paths ownPaths{ownLink, ownPoll, ownSaver, fullAdmin};
    ownPaths.loginOnce();
    for (int i = 0; i < 20; ++i)
        ownPaths.pollOnce();
    const Cost ownPollCost = counted(fullProxy, 20, [&] { ownPaths.pollOnce(); });
    const auto [pollTable, pollView] = inTurns(1001, [&] { return fullPaths.pollOnce(); }, [&] { return ownPaths.pollOnce(); });
    const double scaleView = pollView / pollTable;

    std::vector<FirstPoll> sharedFirst, ownFirst;
    for (int i = 0; i < 5; ++i) {
        sharedFirst.push_back(loginAndFirstPoll(viaProxy, proxy, session));
        ownFirst.push_back(loginAndFirstPoll(ownFull, fullProxy, session));
    }
    auto firstMedian = [](const std::vector<FirstPoll>& v) {
        std::vector<double> ms;
        for (const auto& f : v)
            ms.push_back(f.ms);
        return median(ms);
    };
    const FirstPoll connectCost = connectOnly(viaProxy, proxy);
    proxy.setDelayMs(delayMs);
    fullProxy.setDelayMs(delayMs);
    const FirstPoll connectDelayed = connectOnly(viaProxy, proxy);
    const FirstPoll sharedFirstDelayed = loginAndFirstPoll(viaProxy, proxy, session);
    const FirstPoll ownFirstDelayed = loginAndFirstPoll(ownFull, fullProxy, session);
    // The same through the windows, against the physical floor, taken in turns.
    DeploymentConfig program = TestDb::config();
    program.database = viaProxy;
    DeploymentConfig ownProgram = program;
    ownProgram.database = ownFull;
    std::vector<double> floorMs, clickMs, turnMs, ownFloorMs, ownClickMs;
    for (int i = 0; i < 5; ++i) {
        floorMs.push_back(floorOf(viaProxy, proxy, hash).ms);
        const FirstValue shown = clickToFirstValue(program, benchLogin, benchPassword);
        clickMs.push_back(shown.ms);
        turnMs.push_back(shown.longestTurnMs);
        ownFloorMs.push_back(floorOf(ownFull, fullProxy, hash).ms);
        const FirstValue ownShown = clickToFirstValue(ownProgram, benchLogin, benchPassword);
        ownClickMs.push_back(ownShown.ms);
        turnMs.push_back(ownShown.longestTurnMs);
    }
    const FirstPoll sharedFloor = floorOf(viaProxy, proxy, hash);
    const FirstPoll ownFloor = floorOf(ownFull, fullProxy, hash);
    // The first save on a new connection: the unit's start delay and two statements (the store
    // and its read-back) are all it must take.
    const double saveRoundTrip = statementRoundTripMs(viaProxy, viaProxy.user, viaProxy.password);
    const double firstSave = firstSaveMs(viaProxy, admin);
    const double saveFloor = ParameterSaver::Timing{}.startDelayMs + 2 * saveRoundTrip;
    proxy.setDelayMs(0);
    fullProxy.setDelayMs(0);
    const double clickFloor = median(floorMs);
    const double clickShown = median(clickMs);
    const double clickRatio = clickShown > 0 ? clickShown / clickFloor : 99;
    const double ownClickFloor = median(ownFloorMs);
    const double ownClickShown = median(ownClickMs);
    const double ownClickRatio = ownClickShown > 0 ? ownClickShown / ownClickFloor : 99;
    const double longestTurn = *std::max_element(turnMs.begin(), turnMs.end());

    const double scalePoll = pollBig / pollSmall;
    const double scaleLogin = loginBig / loginSmall;
    const double delayRatio = pollDelayed / delayMs;
    const bool ok = scalePoll < 2 && scaleLogin < 2 && delayRatio <= 1.5 && longestStallMs < 50 && scaleView < 1.2 && clickRatio <= 1.3
                    && ownClickRatio <= 1.3 && longestTurn < 16;

    std::printf("%-46s %12s %12s\n", "", "round trips", "bytes");
    std::printf("%-46s %12.1f %12.0f\n", "steady poll", pollCost.roundTrips, pollCost.bytes);
    std::printf("%-46s %12.1f %12.0f\n", "login", loginCost.roundTrips, loginCost.bytes);
    std::printf("%-46s %12.1f %12.0f\n", "save (store + read-back)", saveCost.roundTrips, saveCost.bytes);
    std::printf("\n%-46s %12s %12s %8s\n", "median ms", "1 row", "full cloud", "ratio");
    std::printf("%-46s %12.2f %12.2f %8.2f%s\n", "poll", pollSmall, pollBig, scalePoll, scalePoll < 2 ? "" : "  OUT OF BOUNDS (< 2)");
    std::printf("%-46s %12.2f %12.2f %8.2f%s\n", "login", loginSmall, loginBig, scaleLogin, scaleLogin < 2 ? "" : "  OUT OF BOUNDS (< 2)");
    std::printf("  (full cloud: %d live rows, %d accounts)\n", rows, accounts);
    std::printf("\n%-46s %12.1f ms  = %.2f x d%s\n", QStringLiteral("poll, round trip + %1 ms").arg(delayMs).toUtf8().constData(),
                pollDelayed, delayRatio, delayRatio <= 1.5 ? "" : "  OUT OF BOUNDS (<= 1.5)");
    std::printf("%-46s %12.1f ms  (of which 500 ms the unit's start delay)\n",
                QStringLiteral("save, round trip + %1 ms").arg(delayMs).toUtf8().constData(), saveDelayed);
    std::printf("%-46s %12.1f ms  (no added delay)\n", "save", saveSmall);
    std::printf("%-46s %12.1f %12.0f\n", "new TLS connection: round trips, bytes", connectCost.cost.roundTrips, connectCost.cost.bytes);
    std::printf("%-46s %12.1f ms  (%.1f ms with no added delay)\n",
                QStringLiteral("new TLS connection, round trip + %1 ms").arg(delayMs).toUtf8().constData(), connectDelayed.ms, connectCost.ms);
    std::printf("%-46s %12.1f ms  = %.2f x the physical floor (%.1f ms)%s\n",
                QStringLiteral("login click to first value, round trip + %1 ms").arg(delayMs).toUtf8().constData(), clickShown,
                clickRatio, clickFloor, clickRatio <= 1.3 ? "" : "  OUT OF BOUNDS (<= 1.3)");
    std::printf("%-46s %12.1f ms  = %.2f x the physical floor (%.1f ms)%s\n",
                "  the same, own accounts", ownClickShown, ownClickRatio, ownClickFloor, ownClickRatio <= 1.3 ? "" : "  OUT OF BOUNDS (<= 1.3)");
    std::printf("%-46s %12.1f ms%s\n", "  GUI thread's longest turn meanwhile", longestTurn, longestTurn < 16 ? "" : "  OUT OF BOUNDS (< 16)");
    std::printf("%-46s %12.1f ms  = %.2f x the floor (%.0f ms start delay + 2 x %.1f ms)\n",
                QStringLiteral("first save on a connection, round trip + %1 ms").arg(delayMs).toUtf8().constData(), firstSave,
                firstSave / saveFloor, double(ParameterSaver::Timing{}.startDelayMs), saveRoundTrip);
    std::printf("%-46s %12lld ms%s\n", "GUI thread's longest stall, server 2 s away", static_cast<long long>(longestStallMs),
                longestStallMs < 50 ? "" : "  OUT OF BOUNDS (< 50)");

    std::printf("\nOwn accounts (each login its own database identity, rows through views)\n");
    std::printf("%-46s %12.1f %12.0f\n", "steady poll through the view: round trips, bytes", ownPollCost.roundTrips, ownPollCost.bytes);
    std::printf("%-46s %12s %12s %8s\n", "median ms, full cloud", "table", "view", "ratio");
    std::printf("%-46s %12.2f %12.2f %8.2f%s\n", "poll", pollTable, pollView, scaleView,
                scaleView < 1.2 ? "" : "  OUT OF BOUNDS (< 1.2)");
    showViewPlan(fullAdmin, full);
    std::printf("%-46s %12s %12s\n", "login + first poll, new connection", "shared", "own");
    std::printf("%-46s %12.1f %12.1f\n", "  round trips", sharedFirst.front().cost.roundTrips, ownFirst.front().cost.roundTrips);
    std::printf("%-46s %12.1f %12.1f\n", "  round trips, the physical floor", sharedFloor.cost.roundTrips, ownFloor.cost.roundTrips);
    std::printf("%-46s %12.0f %12.0f\n", "  bytes", sharedFirst.front().cost.bytes, ownFirst.front().cost.bytes);
    std::printf("%-46s %12.1f %12.1f\n", "  median ms", firstMedian(sharedFirst), firstMedian(ownFirst));
    std::printf("%-46s %12.1f %12.1f\n", QStringLiteral("  ms, round trip + %1 ms").arg(delayMs).toUtf8().constData(),
                sharedFirstDelayed.ms, ownFirstDelayed.ms);
    std::printf("\n%s\n", ok ? "all within bounds" : "OUT OF BOUNDS");
    return ok ? 0 : 1;
}
