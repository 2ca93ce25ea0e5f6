/*
 * Drives a poll, a save every second and a simulated unit from one event loop, kills node 1 just
 * after a good poll, revives it and turns what was recorded into figures. The callbacks share
 * local state: `recordOf` and `outcomeOf` are keyed by save id, `taken` by record text, and the
 * closing loops join them. Timers and results advance while a wait loop processes events, so the
 * waits pump the loop instead of sleeping.
 */
#include "ClusterFailover.h"

#include "ClusterControl.h"

#include "cloud/DatabaseLink.h"
#include "app/PollCycle.h"
#include "app/SessionState.h"
#include "cloud/LiveReads.h"
#include "support/GaleraCluster.h"
#include "support/TestDb.h"
#include "unit/ParameterSaver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QTimer>

namespace {

const QString login = QStringLiteral("failover.owner");

void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

FailoverFigures measureFailover()
{
    FailoverFigures f;
    // At least three nodes are required, because the unit connects to `nodes.at(2)`.
    const QList<DatabaseNode> nodes = GaleraCluster::nodes();
    TestDb admin;
    // The login is fixed, so rows of an earlier run are cleared before the account is created
    // again.
    admin.exec(QStringLiteral("DELETE FROM re_parameters WHERE R_login = :l"), {{QStringLiteral(":l"), login}});
    admin.exec(QStringLiteral("DELETE FROM re_data WHERE R_login = :l"), {{QStringLiteral(":l"), login}});
    admin.exec(QStringLiteral("DELETE FROM re_customers WHERE R_login = :l"), {{QStringLiteral(":l"), login}});
    admin.createAccount(login, QStringLiteral("unused"));
    // A poll counts as good when its record is not empty, so the account needs a live row from the
    // start.
    admin.setLiveRecord(login, QStringLiteral("052;078;191;217;030;035;021;044;1010;086;1;302;060;"));

    // The program: node 1 first, as configured.
    DatabaseLink link(ClusterControl::endpoint(nodes));
    ParameterSaver saver(link);
    saver.setTiming({0, 20, 100, 10000, 60000, 200});
    // The unit, on node 3: takes a stored record and clears the flag.
    DatabaseLink unit(ClusterControl::endpoint({nodes.at(2)}, true));

    QElapsedTimer clock;
    clock.start();
    QHash<int, QString> recordOf;
    QHash<int, SaveOutcome> outcomeOf;
    QHash<QString, int> taken;
    QObject::connect(&saver, &ParameterSaver::saveFinished, &saver, [&](int id, SaveOutcome o) { outcomeOf[id] = o; });

    qint64 killedAt = -1;
    qint64 lastGoodPoll = -1;
    // The program's own poll, every two seconds on the link's poll connection.
    SessionState session;
    session.isLoginOk = true;
    session.login = login;
    PollCycle poll(link, session);
    f.intervalMs = poll.timer().interval();
    qint64 pollStartedAt = -1;
    QObject::connect(&poll, &PollCycle::pollStarted, &link, [&] { pollStartedAt = clock.elapsed(); });
    QObject::connect(&poll, &PollCycle::polled, &link, [&](const PollResult& result) {
        if (!result.ok || result.record.isEmpty())
            return;
        lastGoodPoll = clock.elapsed();
        // -1 marks "not yet measured", so the first good poll after the kill sets both figures and
        // later ones leave them alone. With the kill at 7000, the poll started at 9000 and its
        // result at 9150, they become 2150 and 150.
        if (killedAt >= 0 && f.killToGoodPollMs < 0) {
            f.killToGoodPollMs = lastGoodPoll - killedAt;
            f.pollAfterKillMs = lastGoodPoll - pollStartedAt;
        }
    });
    int saveNumber = 0;
    QTimer save;
    save.setInterval(1000);
    QObject::connect(&save, &QTimer::timeout, &saver, [&] {
        ++f.saves;
        // The number makes each record text unique, so a count above 1 in `taken` means the same
        // save was received twice.
        const QString record = QStringLiteral("REC%1").arg(++saveNumber);
        recordOf[saver.save(login, record)] = record;
    });
    QTimer take;
    take.setInterval(200);
    QObject::connect(&take, &QTimer::timeout, &unit, [&] {
        unit.post(&unit, [](DbSession& s) {
            Statement* q = s.exec(QStringLiteral("SELECT R_command, Write_Param FROM re_parameters WHERE R_login = :l"),
                                  {{QStringLiteral(":l"), login}});
            if (!q || !q->next() || !q->value(0).toString().startsWith(u'1'))
                return QString();
            const QString record = q->value(1).toString();
            // The WHERE repeats the record and the flag: if a newer save came in since the SELECT,
            // no row matches, nothing is reported as taken and the newer record keeps its '1' for
            // the next beat. INSERT overwrites just the first character, so '1abc' becomes '0abc'.
            Statement* clear = s.exec(QStringLiteral("UPDATE re_parameters SET R_command = INSERT(R_command, 1, 1, '0') "
                                                     "WHERE R_login = :l AND Write_Param = :r AND R_command LIKE '1%'"),
                                      {{QStringLiteral(":l"), login}, {QStringLiteral(":r"), record}});
            return clear && clear->numRowsAffected() == 1 ? record : QString();
        }, [&](const QString& record) {
            if (!record.isEmpty())
                ++taken[record];
        });
    });
    poll.setEnabled(true);
    poll.pollNow();
    save.start();
    take.start();

    runFor(6000);
    const qint64 goodBefore = lastGoodPoll;
    // Waits for a fresh good poll, in short 5 ms turns so that the kill follows it closely.
    while (lastGoodPoll == goodBefore)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Taken before the kill command runs, so the command's own duration counts in the client's
    // outage.
    killedAt = clock.elapsed();
    GaleraCluster::run({QStringLiteral("kill"), QStringLiteral("1")});
    runFor(14000);

    // The node comes back while the client goes on.
    const int incrementalBefore = ClusterControl::incrementalJoins(1);
    QProcess revive;
    revive.start(QStringLiteral("bash"), {QStringLiteral(VANTOREL_SCRIPTS_DIR "/cluster.sh"), QStringLiteral("revive"),
                                          QStringLiteral("1"), qEnvironmentVariable("VANTOREL_CLUSTER_RUN")});
    QElapsedTimer rejoin;
    rejoin.start();
    // The script runs as a separate process while events are pumped, so polls, saves and takes go
    // on during the rejoin, for up to 300 s.
    while (revive.state() != QProcess::NotRunning && rejoin.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (revive.exitStatus() == QProcess::NormalExit && revive.exitCode() == 0)
        f.rejoinMs = rejoin.elapsed();
    // The log may already hold earlier incremental joins, so a rise in the count is what matters.
    f.rejoinedByIst = ClusterControl::incrementalJoins(1) > incrementalBefore;
    const qint64 rejoinedAt = clock.elapsed();
    runFor(5000);
    f.clientFollowed = lastGoodPoll > rejoinedAt;

    // Saving stops first so that `f.saves` is final; the unit keeps taking while the last outcomes
    // arrive.
    save.stop();
    QElapsedTimer settle;
    settle.start();
    while (outcomeOf.size() < f.saves && settle.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    runFor(2000); // the unit takes the last one
    poll.setEnabled(false);
    take.stop();

    // Save ids are expected to run 1, 2, 3 and so on from a new saver. An id without an outcome
    // counts as timed out, hence as not stored.
    for (int id = 1; id <= f.saves; ++id) {
        const auto outcome = outcomeOf.value(id, SaveOutcome::TimedOut);
        if (outcome == SaveOutcome::Replaced)
            ++f.replaced;
        else if (outcome == SaveOutcome::Matched) {
            ++f.stored;
            if (!taken.contains(recordOf.value(id)))
                ++f.falseStored;
        } else
            ++f.notStored;
    }
    for (const int times : std::as_const(taken))
        if (times > 1)
            ++f.duplicated;
    return f;
}
