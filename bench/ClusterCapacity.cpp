/*
 * Puts a steady load of polls and live-row writes on the database and works out latency,
 * throughput and server CPU from it. The rows are expected to exist, so prepareHomes runs first,
 * for at least as many homes as measureLoad will use. measureLoad shares the homes out over worker
 * threads, which open their sessions, wait at a common flag and then follow a fixed timetable.
 * Each worker fills a latency list of its own, and the lists are merged only after the join.
 */
#include "ClusterCapacity.h"

#include "ClusterControl.h"

#include "cloud/DatabaseLink.h"
#include "cloud/LiveReads.h"
#include "support/TestDb.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int workers = 8;
constexpr int periodMs = 2000;

QString home(int i)
{
    return QStringLiteral("home%1").arg(i);
}

} // namespace

void prepareHomes(int homes)
{
    TestDb admin;
    // Clears an earlier run's rows. The MariaDB sequence table used next includes both ends, so
    // 4000 homes read seq_0_to_3999 and become home0 to home3999, the names home() builds.
    admin.exec(QStringLiteral("DELETE FROM re_data WHERE R_login LIKE 'home%'"));
    admin.exec(QStringLiteral("INSERT INTO re_data (EID, R_login, R_data, ttim) SELECT seq, CONCAT('home', seq), "
                              "'052;078;191;217;030;035;021;044;1010;086;1;302;060;', NOW() FROM seq_0_to_%1")
                   .arg(homes - 1));
}

LoadFigures measureLoad(const QList<DatabaseNode>& servers, int clients, int seconds)
{
    LoadFigures out;
    out.clients = clients;
    std::vector<std::vector<double>> latencies(workers);
    std::atomic<int> errors{0};
    std::atomic<int> connected{0};
    std::atomic<bool> go{false};
    QElapsedTimer connecting;
    connecting.start();

    auto work = [&](int w) {
        // This worker's homes: each a client session of its own; one unit session per worker
        // writes their live rows (the statement rate of a unit each).
        std::vector<std::unique_ptr<DbSession>> sessions;
        std::vector<int> mine;
        // Strides of 8 keep the shares even: of 250 homes, workers 0 and 1 take 32 each and the
        // others 31.
        for (int i = w; i < clients; i += workers) {
            sessions.push_back(std::make_unique<DbSession>(ClusterControl::endpoint({servers.at(i % servers.size())})));
            LiveReads::readLive(*sessions.back(), home(i)); // connects and prepares
            mine.push_back(i);
        }
        DbSession unit(ClusterControl::endpoint({servers.at(w % servers.size())}, true));
        connected += int(mine.size());
        while (!go)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::seconds(seconds);
        for (int round = 0;; ++round) {
            for (size_t k = 0; k < mine.size(); ++k) {
                // Spread over the period, as homes poll at their own moments.
                const auto due = start + std::chrono::milliseconds(round * periodMs + int(k * periodMs / mine.size()));
                // Due times only grow, so the first one at or past the end finishes this worker.
                // With 32 homes, k = 1 is due 62 ms into each round; an 8 s window holds rounds 0
                // to 3, four polls a home.
                if (due >= end)
                    return;
                std::this_thread::sleep_until(due);
                const LiveReads::Live live = LiveReads::readLive(*sessions[k], home(mine[k]));
                // From when the poll was due: a poll that starts late because the machine cannot keep
                // up counts its wait too.
                latencies[w].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - due).count());
                if (!live.ok)
                    ++errors;
                if (!unit.exec(QStringLiteral("UPDATE re_data SET R_data = :d, ttim = NOW() WHERE R_login = :l"),
                               {{QStringLiteral(":d"), QStringLiteral("052;078;191;217;030;035;021;044;1010;086;1;302;%1;").arg(round % 100)},
                                {QStringLiteral(":l"), home(mine[k])}}))
                    ++errors;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back(work, w);
    while (connected < clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    out.connectSeconds = connecting.elapsed() / 1000.0;

    // Read after the connecting, so that its CPU stays out of the figure. All three nodes count
    // even when the homes use one, since the others apply the writes too; an unknown reading (-1)
    // counts as 0.
    double cpuBefore = 0;
    for (int n = 1; n <= 3; ++n)
        cpuBefore += std::max(0.0, ClusterControl::cpuSeconds(n));
    QElapsedTimer window;
    window.start();
    go = true;
    for (auto& t : threads)
        t.join();
    const double elapsed = window.elapsed() / 1000.0;
    double cpuAfter = 0;
    for (int n = 1; n <= 3; ++n)
        cpuAfter += std::max(0.0, ClusterControl::cpuSeconds(n));

    std::vector<double> all;
    for (const auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    if (!all.empty()) {
        // Of 1,000 sorted samples these are indexes 500 and 990; failed polls are among the
        // samples.
        out.p50Ms = all[all.size() / 2];
        out.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    out.pollsPerSecond = all.size() / elapsed;
    // Cores in use, scaled to 1,000 homes: 8 CPU seconds in 8 s with 500 homes is 1 core, so 2 per
    // 1,000.
    out.cpuPer1000 = (cpuAfter - cpuBefore) / elapsed / (clients / 1000.0);
    out.errors = errors;
    return out;
}
