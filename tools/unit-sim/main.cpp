// unit-sim: a simulated Vantorel unit for the demo and the tests.
#include "DeviceServer.h"
#include "UnitSim.h"

#include "base/DeploymentConfig.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <memory>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// A signal handler may call only async-signal-safe functions, which rules out Qt. It writes a byte
// to end 1 of this pipe instead, and a notifier on end 0 in main turns that into an ordinary
// event. The array is global because a handler receives nothing but the signal number.
int g_stopPipe[2] = {-1, -1};
void onStopSignal(int)
{
    const char c = 0;
    // What the byte holds is irrelevant, since its arrival is the message. The result is taken
    // only to satisfy compilers that warn about an ignored write; a handler could do nothing
    // useful with a failure.
    [[maybe_unused]] const auto n = ::write(g_stopPipe[1], &c, 1);
}
} // namespace

// Builds up to two parts that share one event loop: the device link and the database-side UnitSim.
// Either can run without the other. Returns 2 when the arguments select neither, 1 when a part
// fails to start, otherwise the event loop's exit code.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("unit-sim"));

    QCommandLineParser parser;
    // This text is the only place where --help lists the standard input commands, so it has to
    // follow changes in the command lambda below and in UnitSim::command.
    parser.setApplicationDescription(QStringLiteral(
        "Simulated Vantorel unit. Reads the database endpoint from --config (the app's INI file) or "
        "VANTOREL_DB_HOST/PORT/NAME/USER/PASSWORD. Commands on standard input, one per line: "
        "silent, resume, malformed on|off, late N, short N, mode N, report, quit; with --device-port also "
        "device-fault F, eid N, provision A, after-provision W, firmware-fault F, block-delay MS. "
        "The unit answers the command word: it takes Write_Param when position 1 is set and clears "
        "the flag after --ack-delay; it clears position 3 and resets its filter."));
    parser.addHelpOption();
    // A fourth argument is the default text, which value() returns when the option is absent; that
    // is why the numeric options can be converted below without a check. Options without a value
    // name are plain switches, read with isSet(). Where a help text quotes its default in
    // brackets, change both together.
    const QCommandLineOption configOpt(QStringLiteral("config"), QStringLiteral("INI file with [database]."), QStringLiteral("file"));
    const QCommandLineOption loginOpt(QStringLiteral("login"), QStringLiteral("Account the unit belongs to."), QStringLiteral("login"));
    const QCommandLineOption intervalOpt(QStringLiteral("interval"), QStringLiteral("Milliseconds between reports (3000)."), QStringLiteral("ms"), QStringLiteral("3000"));
    const QCommandLineOption reportsOpt(QStringLiteral("reports"), QStringLiteral("Exit after this many reports."), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption malformedOpt(QStringLiteral("malformed"), QStringLiteral("Write records whose intake temperature is not a number."));
    const QCommandLineOption silentOpt(QStringLiteral("silent"), QStringLiteral("Start without reporting."));
    const QCommandLineOption lateOpt(QStringLiteral("late"), QStringLiteral("Stamp reports this many seconds in the past."), QStringLiteral("s"), QStringLiteral("0"));
    const QCommandLineOption shortOpt(QStringLiteral("short"), QStringLiteral("Cut live records to this length."), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption ackDelayOpt(QStringLiteral("ack-delay"), QStringLiteral("Milliseconds before the unit clears the parameters-written flag (1000)."), QStringLiteral("ms"), QStringLiteral("1000"));
    const QCommandLineOption ackNeverOpt(QStringLiteral("ack-never"), QStringLiteral("Never clear command-word flags."));
    const QCommandLineOption ackInstantOpt(QStringLiteral("ack-instant"), QStringLiteral("Clear the parameters-written flag before the app can read it back."));
    const QCommandLineOption noRowOpt(QStringLiteral("no-param-row"), QStringLiteral("Delete the account's parameter row at start."));
    const QCommandLineOption exitOnEofOpt(QStringLiteral("exit-on-eof"), QStringLiteral("Exit when standard input closes (when the program that started it is gone)."));
    const QCommandLineOption devicePortOpt(QStringLiteral("device-port"), QStringLiteral("Serve the device link on this loopback port (any: a free one, printed)."), QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption eidOpt(QStringLiteral("eid"), QStringLiteral("Identifier the unit reports (123456)."), QStringLiteral("n"), QStringLiteral("123456"));
    const QCommandLineOption provisionOpt(QStringLiteral("provision"), QStringLiteral("Answer to Wi-Fi provisioning: accept, refuse, silent."), QStringLiteral("answer"), QStringLiteral("accept"));
    const QCommandLineOption deviceFaultOpt(QStringLiteral("device-fault"), QStringLiteral("none, silent, short, drop, slow, badsum."), QStringLiteral("fault"), QStringLiteral("none"));
    const QCommandLineOption slowOpt(QStringLiteral("slow-ms"), QStringLiteral("Delay of slow device replies (3000)."), QStringLiteral("ms"), QStringLiteral("3000"));
    const QCommandLineOption firmwareOutOpt(QStringLiteral("firmware-out"), QStringLiteral("Write the received firmware image to this file."), QStringLiteral("file"));
    const QCommandLineOption firmwareFaultOpt(QStringLiteral("firmware-fault"), QStringLiteral("none, nak, bad-report, silent-end."), QStringLiteral("fault"), QStringLiteral("none"));
    const QCommandLineOption nakBlockOpt(QStringLiteral("nak-block"), QStringLiteral("Block (from 1) answered wrongly with --firmware-fault nak (1)."), QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption blockDelayOpt(QStringLiteral("block-delay"), QStringLiteral("Milliseconds before each block is acknowledged (0)."), QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption reportMsOpt(QStringLiteral("report-ms"), QStringLiteral("Milliseconds between programming reports (100)."), QStringLiteral("ms"), QStringLiteral("100"));
    const QCommandLineOption badListIndexOpt(QStringLiteral("bad-list-index"), QStringLiteral("Report a summer mode outside its list."));
    const QCommandLineOption scanName10Opt(QStringLiteral("scan-name-0x10"), QStringLiteral("End the first scanned name with 0x10."));
    const QCommandLineOption wifiUpdateOpt(QStringLiteral("wifi-update"), QStringLiteral("Answer to a Wi-Fi module update: ok, fail, never."), QStringLiteral("answer"), QStringLiteral("ok"));
    const QCommandLineOption afterProvisionOpt(QStringLiteral("after-provision"), QStringLiteral("What accepted Wi-Fi credentials do to the reports: keep (they go on), join (they stop, then resume after --join-after, as a unit that restarts and reaches the home network), never (they stop: the unit never reaches it)."), QStringLiteral("what"), QStringLiteral("keep"));
    const QCommandLineOption joinAfterOpt(QStringLiteral("join-after"), QStringLiteral("Milliseconds from accepted credentials to the first report over the home network (3000)."), QStringLiteral("ms"), QStringLiteral("3000"));
    const QCommandLineOption wifiUpdateDelayOpt(QStringLiteral("wifi-update-delay"), QStringLiteral("Milliseconds before that answer (2000)."), QStringLiteral("ms"), QStringLiteral("2000"));
    // An option left out of this list is unknown to the parser: process() would reject it on the
    // command line, and value() would return an empty string.
    parser.addOptions({configOpt, loginOpt, intervalOpt, reportsOpt, malformedOpt, silentOpt, lateOpt, shortOpt,
                       ackDelayOpt, ackNeverOpt, ackInstantOpt, noRowOpt, devicePortOpt, eidOpt, provisionOpt,
                       deviceFaultOpt, slowOpt, exitOnEofOpt, firmwareOutOpt, firmwareFaultOpt, nakBlockOpt,
                       blockDelayOpt, reportMsOpt, wifiUpdateOpt, wifiUpdateDelayOpt, badListIndexOpt, scanName10Opt,
                       afterProvisionOpt, joinAfterOpt});
    // Handles --help and parse errors by itself: it prints the text and exits the process, so the
    // code below sees only well-formed options.
    parser.process(app);

    DatabaseEndpoint db;
    // The two sources are not merged. With --config the environment is not consulted, even for
    // fields the file leaves out.
    if (parser.isSet(configOpt)) {
        db = DeploymentConfig::load(parser.value(configOpt)).database;
    } else {
        db.host = qEnvironmentVariable("VANTOREL_DB_HOST");
        // Gives 0 when the variable is unset or not a number, which the default port below then
        // replaces.
        db.port = qEnvironmentVariableIntValue("VANTOREL_DB_PORT");
        db.name = qEnvironmentVariable("VANTOREL_DB_NAME");
        db.user = qEnvironmentVariable("VANTOREL_DB_USER");
        db.password = qEnvironmentVariable("VANTOREL_DB_PASSWORD");
        db.ca = qEnvironmentVariable("VANTOREL_DB_CA");
    }
    if (db.port == 0)
        db.port = 3306;
    const QString login = parser.value(loginOpt);
    // "any" needs its own flag because it becomes port 0 for listen(), while a plain 0, the
    // option's default, means no device link. So "any" gives devicePort 0 with serveDevice true,
    // and leaving the option out gives 0 with serveDevice false.
    const bool anyDevicePort = parser.value(devicePortOpt) == QLatin1String("any");
    const int devicePort = anyDevicePort ? 0 : parser.value(devicePortOpt).toInt();
    const bool serveDevice = anyDevicePort || devicePort != 0;
    // The database side needs both a login and a host; the device link is enough alone. For
    // example, --login with no host but --device-port 7000 passes, and sim then stays null.
    if ((login.isEmpty() || db.host.isEmpty()) && !serveDevice) {
        std::fputs("unit-sim: give --login with a database endpoint, or --device-port (see --help)\n", stderr);
        return 2;
    }

    // The device link, when asked for. A unit that is not registered yet has only this.
    DeviceServer device;
    // Used for both the --provision option and the "provision" command. Words other than "refuse"
    // and "silent" select Accept.
    auto setProvision = [&](const QString& answer) {
        device.provisionAnswer = answer == QLatin1String("refuse") ? DeviceServer::Provision::Refuse
                                 : answer == QLatin1String("silent") ? DeviceServer::Provision::Silent
                                                                      : DeviceServer::Provision::Accept;
    };
    device.eid = parser.value(eidOpt).toUInt();
    device.fault = DeviceServer::faultFromName(parser.value(deviceFaultOpt));
    device.slowMs = parser.value(slowOpt).toInt();
    setProvision(parser.value(provisionOpt));
    device.firmwareOut = parser.value(firmwareOutOpt);
    device.nameEndsWith10 = parser.isSet(scanName10Opt);
    device.firmwareFault = DeviceServer::firmwareFaultFromName(parser.value(firmwareFaultOpt));
    device.nakBlock = parser.value(nakBlockOpt).toInt();
    device.blockDelayMs = parser.value(blockDelayOpt).toInt();
    device.reportMs = parser.value(reportMsOpt).toInt();
    if (serveDevice && !device.listen(static_cast<quint16>(devicePort))) {
        std::fprintf(stderr, "unit-sim: cannot listen on 127.0.0.1:%d\n", devicePort);
        return 1;
    }

    // Null when only the device link runs, so later uses must test it first. Being declared after
    // app and device, it is destroyed before them, while the application object still exists.
    std::unique_ptr<UnitSim> sim;
    if (!login.isEmpty() && !db.host.isEmpty()) {
        sim = std::make_unique<UnitSim>(db, login, parser.value(intervalOpt).toInt());
        sim->setMaxReports(parser.value(reportsOpt).toInt());
        sim->faults().malformed = parser.isSet(malformedOpt);
        sim->faults().silent = parser.isSet(silentOpt);
        sim->faults().lateSeconds = parser.value(lateOpt).toInt();
        sim->faults().shortLength = parser.value(shortOpt).toInt();
        sim->model().badListIndex = parser.isSet(badListIndexOpt);
        // Queued because quit() has no effect before exec() is running. If finished is emitted as
        // early as start(), the call waits in the event queue and still ends the program.
        QObject::connect(sim.get(), &UnitSim::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        // If both switches are given, --ack-instant wins over --ack-never.
        sim->setAck(parser.isSet(ackInstantOpt) ? UnitSim::Ack::Instant
                    : parser.isSet(ackNeverOpt) ? UnitSim::Ack::Never
                                                : UnitSim::Ack::Normal,
                    parser.value(ackDelayOpt).toInt());
        UnitSim::WifiUpdate wifiUpdate = UnitSim::WifiUpdate::Ok;
        UnitSim::wifiUpdateFromName(parser.value(wifiUpdateOpt), wifiUpdate);
        sim->setWifiUpdate(wifiUpdate, parser.value(wifiUpdateDelayOpt).toInt());
        if (!sim->open())
            return 1;
        // Comes after open() because deleting the row needs the database connection.
        if (parser.isSet(noRowOpt) && !sim->dropParameterRow())
            return 1;
    }

    // A unit given its home network restarts: its reports stop, and resume once it has joined.
    QString afterProvision = parser.value(afterProvisionOpt);
    // Fixed at start, unlike afterProvision, which the "after-provision" command can change. The
    // handler below captures afterProvision by reference and so acts on its value at the moment
    // the credentials are accepted.
    const int joinAfterMs = parser.value(joinAfterOpt).toInt();
    // "keep" leaves the reports alone, "join" stops them and restarts them later, and other words,
    // "never" among them, stop them with no restart scheduled. The references captured here stay
    // valid because main's locals outlive exec().
    QObject::connect(&device, &DeviceServer::provisioned, &app, [&] {
        if (!sim || afterProvision == QLatin1String("keep"))
            return;
        // The same flag that --silent sets, so a later join also ends a silence that was asked for
        // at start.
        sim->faults().silent = true;
        QTextStream(stdout) << "unit: restarting onto the home network" << Qt::endl;
        if (afterProvision != QLatin1String("join"))
            return;
        // Passing sim as context drops the timer if the simulator is destroyed first. The mode is
        // not looked at again when it fires: with --join-after 3000, switching to "never" one
        // second after provisioning does not cancel the pending join.
        QTimer::singleShot(joinAfterMs, sim.get(), [&] {
            sim->faults().silent = false;
            // Asks for a report at once, after the silence is lifted, so that the first one does
            // not have to wait for the next interval.
            sim->command(QStringLiteral("report"));
            QTextStream(stdout) << "unit: joined the home network" << Qt::endl;
        });
    });

    // Runs one input line. Words for the device link are handled here; with a simulator present,
    // the remaining lines go to it whole, and the early return skips the "ok" below, leaving the
    // reply to UnitSim. "quit" is handled here only when there is no simulator.
    auto command = [&](const QString& line) {
        // simplified() trims the ends and collapses inner white space, including a carriage
        // return: "  eid   42\r" becomes "eid" and "42". value() returns an empty string for a
        // missing word where operator[] would be out of range, so a blank line or a command
        // without argument can be looked up.
        const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
        const QString arg = words.value(1);
        if (words.value(0) == QLatin1String("device-fault"))
            device.fault = DeviceServer::faultFromName(arg);
        else if (words.value(0) == QLatin1String("eid"))
            device.eid = arg.toUInt();
        else if (words.value(0) == QLatin1String("provision"))
            setProvision(arg);
        else if (words.value(0) == QLatin1String("firmware-fault"))
            device.firmwareFault = DeviceServer::firmwareFaultFromName(arg);
        else if (words.value(0) == QLatin1String("after-provision"))
            afterProvision = arg;
        else if (words.value(0) == QLatin1String("block-delay"))
            device.blockDelayMs = arg.toInt();
        else if (sim)
            return void(sim->command(line));
        else if (words.value(0) == QLatin1String("quit"))
            QCoreApplication::quit();
        // Qt::endl also flushes, so a program driving the simulator through a pipe gets the answer
        // immediately.
        QTextStream(stdout) << "ok " << words.value(0) << Qt::endl;
    };

    // Reading through a notifier keeps commands on the event loop's thread, in turn with the
    // timers and the device link, so they need no locking.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[256];
        // Called only once data or end of input is ready, so it does not stall the loop. It takes
        // whatever is there, up to 256 bytes, which may be part of a line or several lines.
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        // A closed descriptor stays readable, so without disabling the notifier it would fire
        // again and again and keep the processor busy.
        if (n <= 0) { // end of input: keep running and stop listening, unless told to end with it
            input.setEnabled(false);
            if (parser.isSet(exitOnEofOpt))
                QCoreApplication::quit();
            return;
        }
        // Static so that an unfinished line survives until the next read. If "la" arrives first
        // and "te 5\nqu" second, "late 5" runs and "qu" stays for later.
        static QByteArray pending;
        pending.append(buf, n);
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            command(QString::fromUtf8(pending.left(nl)));
            // The extra one removes the newline too; otherwise indexOf would find it again at
            // position 0 and the loop would not end.
            pending.remove(0, nl + 1);
        }
    });

    // SIGTERM and SIGINT end the event loop, so the simulator cleans up what it installed.
    if (::pipe(g_stopPipe) == 0) {
        // Installed only once the pipe exists, since the handler writes to it. If pipe() fails,
        // both signals keep their default action.
        std::signal(SIGTERM, onStopSignal);
        std::signal(SIGINT, onStopSignal);
    }
    QSocketNotifier stop(g_stopPipe[0], QSocketNotifier::Read);
    // The byte is left unread, because one wake-up is enough to leave the loop. Quitting this way
    // lets main return and run its destructors, which the default signal action would skip.
    QObject::connect(&stop, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    // Started last, when the signals, commands and stop notifier are already connected.
    if (sim)
        sim->start();
    // Prints device.port() rather than the requested number, because with "any" the request was 0.
    // listen() has already succeeded, so a program waiting for this line can connect as soon as it
    // reads it.
    if (serveDevice)
        QTextStream(stdout) << "device link on 127.0.0.1:" << device.port() << Qt::endl;
    return QCoreApplication::exec();
}
