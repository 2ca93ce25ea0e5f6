// Cluster benchmark: what a three-node Galera cluster buys the cloud database, on this machine.
//   failover  the program's poll (every 2 s) and saves (every second) on node 1, which is killed
//             and later revived; goals: the next good poll within one poll interval plus the
//             connect time-out (7 s), no save lost, no duplicated command, no false "stored",
//             the node back by incremental state transfer with the client going on.
//   capacity  simulated homes (a client polling every 2 s on a connection of its own, a unit
//             writing its live row every 2 s) against one node and against the three: polls per
//             second, p50/p99, server CPU per 1,000 homes, and the homes at which p99 passes
//             100 ms.
// Exits non-zero when a failover goal is missed. Run it with scripts/cluster-bench.sh.
//             The units write through one connection per worker thread (8), the clients each through
//             their own.
//   cluster-bench [--max-homes N] [--seconds S] [--skip-capacity]
#include "ClusterCapacity.h"
#include "ClusterControl.h"
#include "ClusterFailover.h"

#include "support/GaleraCluster.h"
#include "support/TestDb.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

#include <cstdio>

namespace {

const char* verdict(bool ok)
{
    return ok ? "ok" : "GOAL MISSED";
}

bool reportFailover(const FailoverFigures& f)
{
    // The next poll comes an interval after the last; it may take one reconnection to the
    // next node, never a wait for the dead node's eviction.
    const bool pollOk = f.killToGoodPollMs >= 0 && f.killToGoodPollMs <= f.intervalMs + 500;
    const bool savesOk = f.notStored == 0 && f.falseStored == 0 && f.duplicated == 0;
    const bool rejoinOk = f.rejoinMs >= 0 && f.clientFollowed;
    std::printf("failover (node 1 killed under the client, then revived)\n");
    std::printf("  kill -> next good poll          %6lld ms   (killed right after a poll; goal <= %d: the interval + 500)  %s\n",
                static_cast<long long>(f.killToGoodPollMs), f.intervalMs + 500, verdict(pollOk));
    std::printf("    that poll alone                %6lld ms   (the dead node's connection lost, the next node's opened)\n",
                static_cast<long long>(f.pollAfterKillMs));
    std::printf("  saves                            %6d      stored %d, collapsed into a newer save %d\n", f.saves, f.stored,
                f.replaced);
    std::printf("  saves not stored                 %6d      (goal 0)  %s\n", f.notStored, verdict(f.notStored == 0));
    std::printf("  false \"stored\"                   %6d      (goal 0)  %s\n", f.falseStored, verdict(f.falseStored == 0));
    std::printf("  commands the unit got twice      %6d      (goal 0)  %s\n", f.duplicated, verdict(f.duplicated == 0));
    std::printf("  node 1 ready again after         %6lld ms   by IST: %s; client polling after it: %s  %s\n",
                static_cast<long long>(f.rejoinMs), f.rejoinedByIst ? "yes" : "no", f.clientFollowed ? "yes" : "no",
                verdict(rejoinOk));
    return pollOk && savesOk && rejoinOk;
}

// Steps of homes until p99 passes 100 ms (a poll counted from when it was due); the homes at that
// step, or 0 when it never did. `cpuPer1000`: the last step below it.
int capacity(const char* name, const QList<DatabaseNode>& servers, int maxHomes, int seconds, double& cpuPer1000)
{
    std::printf("\ncapacity, %s\n  homes  polls/s  p50 ms  p99 ms  CPU s/s per 1000 homes (3 nodes)  errors  connect s\n", name);
    for (int homes = 250; homes <= maxHomes; homes *= 2) {
        const LoadFigures l = measureLoad(servers, homes, seconds);
        std::printf("  %5d  %7.0f  %6.2f  %6.2f  %32.3f  %6d  %9.1f\n", l.clients, l.pollsPerSecond, l.p50Ms, l.p99Ms,
                    l.cpuPer1000, l.errors, l.connectSeconds);
        std::fflush(stdout);
        if (l.p99Ms > 100)
            return homes;
        cpuPer1000 = l.cpuPer1000;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vantorel.db.warning=false"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption maxHomes(QStringLiteral("max-homes"), QStringLiteral("Largest step of homes (4000)."),
                                      QStringLiteral("N"), QStringLiteral("4000"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Length of each step's window (8)."),
                                     QStringLiteral("S"), QStringLiteral("8"));
    const QCommandLineOption skipCapacity(QStringLiteral("skip-capacity"), QStringLiteral("Only the failover."));
    parser.addOptions({maxHomes, seconds, skipCapacity});
    parser.process(app);

    const QList<DatabaseNode> nodes = GaleraCluster::nodes();
    if (nodes.size() != 3) {
        std::fprintf(stderr, "VANTOREL_DB_HOSTS must name the cluster's three nodes (scripts/cluster-bench.sh)\n");
        return 2;
    }
    TestDb::prepareDatabase(qEnvironmentVariable("VANTOREL_DB_NAME"));

    const bool goalsMet = reportFailover(measureFailover());

    if (!parser.isSet(skipCapacity)) {
        const int most = parser.value(maxHomes).toInt();
        prepareHomes(most);
        double cpuOne = 0;
        double cpuThree = 0;
        const int one = capacity("one node (all homes on node 1)", {nodes.at(0)}, most, parser.value(seconds).toInt(), cpuOne);
        const int three = capacity("the cluster (homes spread over the three nodes)", nodes, most, parser.value(seconds).toInt(), cpuThree);
        const auto said = [most](int at) {
            return at ? QStringLiteral("%1 homes").arg(at) : QStringLiteral("more than %1 homes").arg(most);
        };
        std::printf("\np99 passes 100 ms at: one node %s; the cluster %s (the three nodes and the simulated homes share "
                    "this machine's %d cores)\n",
                    qPrintable(said(one)), qPrintable(said(three)), QThread::idealThreadCount());
        // On paper: every node applies every write (the units' live rows), each node serves only
        // the polls sent to it; a poll is a read of one row by its unique key.
        const double cores = cpuOne * 100; // 100,000 homes = 100 x 1,000
        std::printf("100,000 homes: %.1f cores of database CPU at this machine's speed, the three nodes together (%.3f per\n"
                    "  1,000 homes, all on one node, below the p99 limit).\n"
                    "  In a cluster every node applies all the units' writes and serves the reads sent to it: add\n"
                    "  nodes for the reads (polls, 50,000 a second), not for the writes; send each home's polls\n"
                    "  and saves to one node (host list order per client, or a proxy), keep 3 nodes or more in\n"
                    "  odd numbers for quorum, and split homes across clusters when the write stream alone\n"
                    "  outgrows one node.\n",
                    cores, cpuOne);
    }
    return goalsMet ? 0 : 1;
}
