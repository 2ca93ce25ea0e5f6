// What the bridge to home automation costs and how fast it is: a report's way to its MQTT state,
// and the bridge's memory and CPU beside the window program's, each a process of its own against
// the private database and broker (scripts/bridge-bench.sh starts them).
#include "cloud/LiveData.h"
#include "support/MqttWatcher.h"
#include "support/TestDb.h"
#include "support/UnitSimProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <numeric>
#include <cstdio>
#include <unistd.h>

namespace {

const QString password = QStringLiteral("Bench-Pa55word");

// 100 percent is one core fully used, so a process with several busy threads can exceed it.
struct ProcessFigures
{
    double rssMiB = 0;
    double cpuPercent = 0;
};

// User plus system time in clock ticks, counted since the process started; 0 when its stat file
// cannot be opened. Callers use the difference of two readings.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may itself contain spaces, so splitting starts
    // after the last ')'. Index 0 is then the state, the third field of the line, which puts utime
    // (field 14) at 11 and stime (field 15) at 12.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLongLong() + fields.value(12).toLongLong(); // utime, stime
}

double rssMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The kernel gives the value in kB: "VmRSS: 51200 kB" becomes 50.0 MiB.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Resident memory at the end and CPU over `seconds` of a process left to itself.
ProcessFigures measure(qint64 pid, int seconds)
{
    // Ticks become seconds, then a share of the window: 40 ticks at 100 a second are 0.4 s, which
    // over 20 s is 2 %.
    const qint64 before = cpuTicks(pid);
    QTest::qWait(seconds * 1000);
    const qint64 after = cpuTicks(pid);
    return {rssMiB(pid), 100.0 * double(after - before) / double(sysconf(_SC_CLK_TCK)) / seconds};
}

// Replaces the file's content, then sets access for the owner alone, since the files written here
// hold passwords. QFile flushes and closes when `f` goes out of scope, so a process started
// afterwards reads the full content.
void writePrivate(const QString& path, const QByteArray& content)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

// The order matters: the account and the unit come first, then the files the bridge reads, then
// the watcher, then the bridge. The latency part silences the unit and resumes it before memory
// and CPU are measured. A missing state ends the run with 1; the measured figures do not affect
// the exit code.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Child processes receive this too, because the environments built below start as copies of
    // this process's own.
    qputenv("VANTOREL_DB_NAME", "vantorel_bridge_bench");
    TestDb::prepareDatabase(QStringLiteral("vantorel_bridge_bench"));
    TestDb db;
    const QString login = TestDb::uniqueLogin(QStringLiteral("bench"));
    const QString eid = QStringLiteral("246810");
    db.createLoginAccount(login, password, eid);
    UnitSimProcess unit(login, 1000);
    unit.waitForReports(1);

    QTemporaryDir dir;
    const DatabaseEndpoint cloud = TestDb::config().database;
    writePrivate(dir.filePath(QStringLiteral("account.pw")), password.toUtf8());
    writePrivate(dir.filePath(QStringLiteral("broker.pw")), qgetenv("VANTOREL_MQTT_PASSWORD"));
    // A random prefix keeps this run's topics apart from those of other runs on the same broker.
    const QString base = QStringLiteral("bench/") + QString::number(QRandomGenerator::global()->generate(), 36);
    // QString::arg fills the lowest-numbered marker left, so the values must follow the order of
    // the numbers. %13 occurs twice and both places receive `base`, the second followed by "-ha".
    writePrivate(dir.filePath(QStringLiteral("vantorel.ini")),
                 QStringLiteral("[database]\nhost=%1\nport=%2\nname=%3\nuser=%4\npassword=\"%5\"\ntls=required\nca=%6\n"
                                "[bridge]\nlogin=%7\npassword_file=%8\n"
                                "[mqtt]\nhost=127.0.0.1\nport=%9\nca=%10\nuser=%11\npassword_file=%12\ntopic_prefix=%13\ndiscovery_prefix=%13-ha\n")
                     .arg(cloud.host).arg(cloud.port).arg(cloud.name, cloud.user, cloud.password, cloud.ca, login,
                                                          dir.filePath(QStringLiteral("account.pw")))
                     .arg(qEnvironmentVariable("VANTOREL_MQTT_PORT"), qEnvironmentVariable("VANTOREL_MQTT_CA"),
                          qEnvironmentVariable("VANTOREL_MQTT_USER"), dir.filePath(QStringLiteral("broker.pw")), base)
                     .toUtf8());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTOREL_CONFIG"), dir.filePath(QStringLiteral("vantorel.ini")));
    // Settings and data go to the temporary directory, away from the user's own; it is removed
    // when `dir` is destroyed.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("VANTOREL_NO_KEYCHAIN"), QStringLiteral("1"));

    const QString stateTopic = base + u'/' + eid + QStringLiteral("/state");
    // Created before the bridge starts, so that its first state is not missed.
    MqttWatcher watcher({stateTopic});
    QProcess bridge;
    bridge.setProcessEnvironment(env);
    bridge.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bridge.start(QStringLiteral(VANTOREL_BRIDGE_PATH));
    if (watcher.waitFor([](const MqttWatcher::Message&) { return true; }, 20000) < 0) {
        std::fprintf(stderr, "bridge-bench: the bridge published no state\n");
        return 1;
    }

    // A report's way to its state: the unit falls silent and reports of the bench's own go in at
    // random moments of the poll's 2-second round. The poll cannot see a report before its next
    // read, so the wait is spread over one interval whatever the program does: the floor of the
    // worst case is the interval itself, and its mean half of it.
    unit.command(QStringLiteral("silent"));
    QTest::qWait(1500);
    // Unset, non-numeric, zero and negative values all fall back to 12 samples.
    const int samples = qEnvironmentVariableIntValue("BRIDGE_BENCH_SAMPLES") > 0 ? qEnvironmentVariableIntValue("BRIDGE_BENCH_SAMPLES") : 12;
    QList<qint64> latencies;
    for (int i = 0; i < samples; ++i) {
        // Waits 500 to 2499 ms, a span of one whole poll interval, so reports land at varying
        // points of it.
        QTest::qWait(500 + QRandomGenerator::global()->bounded(2000));
        // Gives each report its own temperature, by which its state is recognised: 100, 107, 114
        // stand for 10.0, 10.7, 11.4. The value keeps to three digits for up to 129 samples (100 +
        // 128 * 7 = 996).
        const int tenths = 100 + i * 7;
        const QString record = QStringLiteral("%1985605601155510101100000000000000000").arg(tenths, 3, 10, QLatin1Char('0'));
        // States received before the write lie below this index and are skipped by the search.
        const int from = int(watcher.messages().size());
        // Read before the write, so the database write is part of the latency; arrival times are
        // compared against this same watcher clock.
        const qint64 written = watcher.elapsedMs();
        db.setLiveRecord(login, record);
        // Exact comparison works because 107 / 10.0 is the same double as a parsed 10.7. A payload
        // without the key reads as 0 and does not match.
        const int shown = watcher.waitFor([&](const MqttWatcher::Message& m) {
            return QJsonDocument::fromJson(m.payload).object().value(QLatin1String("intake_temperature")).toDouble() == tenths / 10.0;
        }, 6000, from);
        if (shown < 0) {
            std::fprintf(stderr, "bridge-bench: report %d never reached its state\n", i);
            return 1;
        }
        latencies << watcher.messages().at(shown).atMs - written;
    }
    // The first, middle and last entries below rely on this order. With 12 samples, index 6 is the
    // upper of the two middle values.
    std::sort(latencies.begin(), latencies.end());
    const double mean = std::accumulate(latencies.begin(), latencies.end(), 0.0) / double(latencies.size());
    unit.command(QStringLiteral("resume"));

    std::printf("report to MQTT state, %d reports at random moments of the 2 s poll\n", samples);
    std::printf("  fastest %6lld ms, median %6lld ms, mean %6.0f ms, slowest %6lld ms\n", latencies.first(),
                latencies.at(latencies.size() / 2), mean, latencies.last());
    // A slowest report of 2050 ms prints 1.00 and a mean of 1100 ms prints 1.10.
    std::printf("  slowest = %.2f x (one poll + 50 ms = 2050 ms); mean = %.2f x the mean wait for the next poll (1000 ms)\n",
                double(latencies.last()) / 2050.0, mean / 1000.0);

    // Twenty seconds cover about ten polls, so the CPU figure averages over several rounds.
    const int seconds = 20;
    QTest::qWait(2000);
    const ProcessFigures bridgeFigures = measure(bridge.processId(), seconds);

    // The window program, logged in and polling the same way (the windows built from the same
    // libraries, driven as the accessibility test drives them; its unit-sim is a process apart).
    QProcess window;
    QProcessEnvironment windowEnv = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the windows run without a display.
    windowEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    windowEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("window-config")));
    windowEnv.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("window-data")));
    windowEnv.insert(QStringLiteral("VANTOREL_NO_KEYCHAIN"), QStringLiteral("1"));
    window.setProcessEnvironment(windowEnv);
    window.start(QStringLiteral(WINDOW_HOST_PATH));
    window.waitForStarted();
    window.write("login\n");
    QDeadlineTimer loggedIn(20000);
    QByteArray said;
    // The answer may arrive in pieces, so output is collected until "ok" appears or 20 s have
    // passed.
    while (!said.contains("ok") && !loggedIn.hasExpired()) {
        window.waitForReadyRead(200);
        said += window.readAllStandardOutput();
    }
    QTest::qWait(4000);
    const ProcessFigures windowFigures = measure(window.processId(), seconds);
    // The window host is ended before the next program starts, so the two do not compete for CPU
    // while measured.
    window.write("quit\n");
    window.waitForFinished(10000);

    // The window program itself at its login window (what it costs before any session).
    QProcess program;
    program.setProcessEnvironment(windowEnv);
    QProcessEnvironment programEnv = windowEnv;
    programEnv.insert(QStringLiteral("VANTOREL_CONFIG"), dir.filePath(QStringLiteral("vantorel.ini")));
    program.setProcessEnvironment(programEnv);
    program.start(QStringLiteral(VANTOREL_PROGRAM));
    program.waitForStarted();
    QTest::qWait(4000);
    // A shorter window gives a coarser figure: at 100 ticks a second, one tick is 0.2 % over 5 s
    // but 0.05 % over 20 s.
    const ProcessFigures loginWindow = measure(program.processId(), 5);
    program.kill();
    program.waitForFinished();

    std::printf("resident memory and CPU, logged in and polling, %d s left alone\n", seconds);
    std::printf("  bridge (vantorel-bridge)            %6.1f MiB  %5.2f %% CPU\n", bridgeFigures.rssMiB, bridgeFigures.cpuPercent);
    std::printf("  window program                      %6.1f MiB  %5.2f %% CPU\n", windowFigures.rssMiB, windowFigures.cpuPercent);
    std::printf("  window program at its login window  %6.1f MiB  %5.2f %% CPU\n", loginWindow.rssMiB, loginWindow.cpuPercent);
    // A window program that used no measurable CPU would make the divisor zero; the CPU ratio is
    // then printed as 0.
    std::printf("  bridge / window program: memory %.2f x, CPU %.2f x (goal: under 0.5 x)\n",
                bridgeFigures.rssMiB / windowFigures.rssMiB,
                windowFigures.cpuPercent > 0 ? bridgeFigures.cpuPercent / windowFigures.cpuPercent : 0.0);

    // On Unix terminate sends SIGTERM, which lets the bridge shut down by itself within the 5 s
    // wait.
    bridge.terminate();
    bridge.waitForFinished(5000);
    return 0;
}
