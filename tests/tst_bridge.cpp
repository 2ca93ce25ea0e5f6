// The bridge to home automation as it runs: the vantorel-bridge program, against the test
// database, unit-sim and the private mosquitto broker, watched by the broker's own clients.
#include "app/Settings.h"
#include "cloud/LiveData.h"
#include "support/MqttWatcher.h"
#include "support/TestDb.h"
#include "support/UnitSimProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One value serves as the account's password in the database, as the content of account.pw and as
// the text searched for afterwards in topics, payloads and diagnostics. It has to stay
// distinctive, since a common word could turn up there by chance and fail those searches.
const QString accountPassword = QStringLiteral("Bridge-Pa55word");

// Takes the connection from TestDb::config(), so the bridge process works on the same database the
// test looks into. The last arg() call fills %3 to %8 in one pass, so a name or password that
// itself contains something like %5 is not expanded again.
QString databaseSection()
{
    const DatabaseEndpoint db = TestDb::config().database;
    return QStringLiteral("[database]\nhost=%1\nport=%2\nname=%3\nuser=%4\npassword=\"%5\"\naccounts=%6\ntls=%7\nca=%8\n")
        .arg(db.host)
        .arg(db.port)
        .arg(db.name, db.user, db.password, TestDb::ownAccounts() ? QStringLiteral("own") : QStringLiteral("shared"),
             db.tls == TlsMode::Required ? QStringLiteral("required") : QStringLiteral("off"), db.ca);
}

// Gives an empty array when the variable is unset, and an empty array counts as contained in any
// text, so the checks that this password does not appear would then fail.
QByteArray brokerPassword()
{
    return qgetenv("VANTOREL_MQTT_PASSWORD");
}

// vantorel-bridge with a configuration, settings and data folder of its own.
class BridgeProcess
{
public:
    // `mqtt`: the [mqtt] section's lines after the ones every run has; `language`: 0 Polish, 1 English.
    BridgeProcess(const QString& login, const QString& mqtt, int language = 1)
    {
        const QString config = m_dir.filePath(QStringLiteral("vantorel.ini"));
        writePrivate(m_dir.filePath(QStringLiteral("account.pw")), accountPassword.toUtf8() + "\n");
        // Written for each object, even one whose [mqtt] lines do not name it, because
        // brokerLines() of a bridge that is never started can hand this path to another one. It
        // goes through writePrivate() because the bridge refuses a broker password file that other
        // users can read.
        writePrivate(m_dir.filePath(QStringLiteral("broker.pw")), brokerPassword() + "\n");
        // The [mqtt] header comes last so that the caller's lines fall into that section. They are
        // appended after arg() has run, so a percent sign in them is not taken for a placeholder.
        writePrivate(config, (databaseSection() + QStringLiteral("[bridge]\nlogin=%1\npassword_file=%2\n[mqtt]\n")
                                                     .arg(login, m_dir.filePath(QStringLiteral("account.pw"))) + mqtt)
                                 .toUtf8());
        // The folder has to agree with XDG_CONFIG_HOME below, or the started program would look
        // for its settings elsewhere.
        QSettings settings(m_dir.filePath(QStringLiteral("config/Vantorel.conf")), QSettings::NativeFormat);
        settings.setValue(Settings::name(Settings::Key::InterfaceLanguage), language);
        settings.sync();
        // Starts from the test's own environment and then replaces the variables that would
        // otherwise lead the bridge to the configuration, settings or data of whoever runs the
        // test.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTOREL_CONFIG"), config);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("VANTOREL_NO_KEYCHAIN"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vantorel.bridge.info=true;vantorel.mqtt.info=true"));
        m_process.setProcessEnvironment(env);
        // Qt logs to standard error by default, and output() reads one channel, so both are merged
        // to have log lines and plain output searched together.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
    }
    // Asks the process to end, kills it after five seconds, and then waits again so that it is
    // gone before its folder is removed. After stop() or a normal exit there is nothing left to
    // wait for and this returns at once.
    ~BridgeProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
        }
        m_process.waitForFinished(2000);
    }
    // Works on an object that was never started. A bridge needs its [mqtt] lines in the
    // constructor, before it has a folder of its own, so tests take them from a second object.
    // That object must outlive the bridge, because the password file named here disappears with
    // its folder.
    QString brokerLines(const QString& extra = {}) const
    {
        return QStringLiteral("host=127.0.0.1\nport=%1\nca=%2\nuser=%3\npassword_file=%4\n")
                   .arg(qEnvironmentVariable("VANTOREL_MQTT_PORT"), qEnvironmentVariable("VANTOREL_MQTT_CA"),
                        qEnvironmentVariable("VANTOREL_MQTT_USER"), m_dir.filePath(QStringLiteral("broker.pw")))
               + extra;
    }
    // Returns without waiting. A program that cannot be started shows up later, as -1 from
    // waitForExit() or as text that does not arrive.
    void start(const QStringList& args = {}) { m_process.start(QStringLiteral(VANTOREL_BRIDGE_PATH), args); }
    // The window program, with the bridge's configuration, settings and data folder.
    int runProgram(const QStringList& args)
    {
        // A process of its own keeps this program's output and exit code apart from the bridge's.
        // The result is -1 when it does not start or takes longer than 30 seconds.
        QProcess program;
        program.setProcessEnvironment(m_process.processEnvironment());
        program.start(QStringLiteral(VANTOREL_PROGRAM), args);
        return program.waitForFinished(30000) ? program.exitCode() : -1;
    }
    // readAll() empties the process buffer, so the text is collected in m_output and each call
    // returns everything since the start. A search therefore also finds lines from long before; a
    // test that needs to know how often something was said has to count.
    QString output()
    {
        m_output += QString::fromUtf8(m_process.readAll());
        return m_output;
    }
    // qWait() keeps the event loop running, so the process output and the watchers' messages go on
    // arriving meanwhile. The last look after the loop catches text that came in during the final
    // 50 ms.
    bool waitForOutput(const QString& text, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!output().contains(text) && !deadline.hasExpired())
            QTest::qWait(50);
        return output().contains(text);
    }
    // Call it while the process still counts as running: waitForFinished() returns false for one
    // already seen to end, which gives -1 here just like a timeout. The output is collected before
    // returning, so the last lines are there for the caller's check.
    int waitForExit(int timeoutMs)
    {
        if (!m_process.waitForFinished(timeoutMs))
            return -1;
        output();
        return m_process.exitCode();
    }
    // Unlike the destructor this does not kill, so an exit code of 0 afterwards comes from the
    // bridge's own orderly end.
    void stop()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
        output();
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QProcess& process() { return m_process; }

    // Creates the missing parent folders and leaves the file readable and writable by its owner
    // alone. setPermissions() replaces the earlier rights as a whole.
    static void writePrivate(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // A failure here marks the running test as failed but leaves just this function; the
        // caller carries on without the file.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

private:
    // Declared before m_process and so destroyed after it: the folder is still there as long as
    // the process object exists.
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_output;
};

// Invalid JSON, or JSON that is not an object, gives an empty object. Message predicates can
// therefore look up a key in any payload without checking it first.
QJsonObject json(const QByteArray& payload)
{
    return QJsonDocument::fromJson(payload).object();
}

} // namespace

// The tests share the database and the broker; each builds its own BridgeProcess objects, so
// files, settings and collected output start afresh for each data row.
class BridgeTest : public QObject
{
    Q_OBJECT
private slots:
    // A missing broker is a failure and not a skip, so a run without it cannot pass unnoticed.
    // When this function fails, Qt Test does not run the tests.
    void initTestCase()
    {
        if (!MqttWatcher::available())
            QFAIL("no test broker: run through scripts/test.sh (VANTOREL_MQTT_* are not set)");
        TestDb::prepareDatabase(qEnvironmentVariable("VANTOREL_DB_NAME"));
    }

    // Every wrong setting ends the bridge at once with a message that names it and the exit
    // status for wrong settings; nothing is published.
    void wrongSettingsAreRefused_data()
    {
        // The first column is the text placed under [mqtt], the second a part of the message that
        // must appear, the third the exit status. Each row aims at one setting; the first leaves
        // the section empty.
        QTest::addColumn<QString>("mqtt");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("status");
        QTest::newRow("no broker") << QString() << "[mqtt] host is not set" << 3;
        QTest::newRow("tls neither required nor off") << "host=127.0.0.1\ntls=maybe\n" << "[mqtt] tls must be \"required\" or \"off\"" << 3;
        // Port numbers end at 65535, so 88830 is a number but not a port.
        QTest::newRow("not a port") << "host=127.0.0.1\nport=88830\n" << "[mqtt] port \"88830\" is not a port number" << 3;
        QTest::newRow("password in the file") << "host=127.0.0.1\npassword=secret\n" << "the broker's password is not kept in the configuration file" << 3;
        QTest::newRow("wildcard in the prefix") << "host=127.0.0.1\ntopic_prefix=home/#\n" << "\"home/#\" is not a topic prefix" << 3;
        QTest::newRow("the two prefixes alike") << "host=127.0.0.1\ntopic_prefix=ha\ndiscovery_prefix=ha\n" << "must differ" << 3;
        QTest::newRow("CA not readable") << "host=127.0.0.1\nca=/nonexistent/ca.pem\n" << "[mqtt] ca names a file that cannot be read" << 3;
        // The file's path is known only at run time, so @open@ stands in its place until the test
        // replaces it.
        QTest::newRow("broker password file others may read") << "host=127.0.0.1\npassword_file=@open@\n" << "can be read or changed by other users" << 3;
        QTest::newRow("a broker user without a password") << "host=127.0.0.1\nuser=someone\n" << "No password for the broker's user someone" << 3;
    }
    void wrongSettingsAreRefused()
    {
        QFETCH(QString, mqtt);
        QFETCH(QString, said);
        QFETCH(int, status);
        // Never started: it lends its folder for the password file, whose path must be known
        // before the second object is constructed.
        BridgeProcess bridge(QStringLiteral("nobody000"), QString());
        const QString open = bridge.path(QStringLiteral("open.pw"));
        BridgeProcess::writePrivate(open, "x\n");
        // writePrivate() has just limited the file to its owner; reading by others is added back
        // to provoke the refusal. Rows without the @open@ marker do not use the file.
        QFile(open).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        BridgeProcess configured(QStringLiteral("nobody000"), QString(mqtt).replace(QStringLiteral("@open@"), open));
        configured.start();
        // No account is made for this login. Status 3, and not the 4 of a refused login in
        // aWrongPasswordEndsTheBridge(), shows that the settings ended the run. A bridge that kept
        // running would give -1.
        QCOMPARE(configured.waitForExit(10000), status);
        QVERIFY2(configured.output().contains(said), qPrintable(configured.output()));
    }

    void anUnknownOptionIsRefused()
    {
        // The section names a host, so the refusal for a missing broker cannot come in place of
        // the one for the option, which has a status of its own.
        BridgeProcess bridge(QStringLiteral("nobody000"), QStringLiteral("host=127.0.0.1\n"));
        bridge.start({QStringLiteral("--frobnicate")});
        QCOMPARE(bridge.waitForExit(10000), 2);
        QVERIFY(bridge.output().contains(QLatin1String("Unknown option of the bridge: --frobnicate")));
    }

    void aWrongPasswordEndsTheBridge()
    {
        TestDb db;
        const QString login = TestDb::uniqueLogin(QStringLiteral("brwrong"));
        // The account exists, but with a password other than the one the constructor writes to
        // account.pw. The broker settings are complete, so the login is what is left to fail.
        db.createLoginAccount(login, QStringLiteral("another-password"), QStringLiteral("4711"));
        BridgeProcess bridge(login, QString());
        BridgeProcess configured(login, bridge.brokerLines());
        configured.start();
        QCOMPARE(configured.waitForExit(30000), 4);
        QVERIFY2(configured.output().contains(QLatin1String("does not know this login or password")), qPrintable(configured.output()));
    }

    // The whole way: discovery, state, a command through the unit, refused commands, the unit
    // going silent, Home Assistant starting, the broker restarting; and no secret anywhere.
    void theUnitInHomeAssistant_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 1;
        QTest::newRow("Polish") << 0;
    }
    void theUnitInHomeAssistant()
    {
        QFETCH(int, language);
        TestDb db;
        const QString login = TestDb::uniqueLogin(QStringLiteral("bridge"));
        // bounded() excludes its upper end, so the number has six digits, from 100000 to 999998.
        const QString eid = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        db.createLoginAccount(login, accountPassword, eid);
        UnitSimProcess unit(login, 1000);
        QVERIFY(unit.waitForReports(1));
        // Topics of this run alone (the login itself must not be in any topic).
        const QString base = QStringLiteral("test/") + QString::number(QRandomGenerator::global()->generate64(), 36);
        // A sibling of the base and not a topic below it: test/abc/# does not match
        // test/abc-ha/status, so the two subscriptions of the watcher do not overlap.
        const QString discovery = base + QStringLiteral("-ha");
        // Connected before the bridge starts, so the first messages are seen too. Later steps
        // remember the size of its list and search from there, which keeps old messages from
        // satisfying a new wait.
        MqttWatcher watcher({base + QStringLiteral("/#"), discovery + QStringLiteral("/#")});
        BridgeProcess probe(login, QString(), language);
        BridgeProcess bridge(login,
                             probe.brokerLines(QStringLiteral("topic_prefix=%1\ndiscovery_prefix=%2\n").arg(base, discovery)),
                             language);
        bridge.start();

        // Discovery: one retained configuration per entity, valid JSON, ids unique, one device.
        const QString stateTopic = base + u'/' + eid + QStringLiteral("/state");
        QVERIFY2(watcher.waitFor([&](const MqttWatcher::Message& m) { return m.topic == stateTopic; }, 15000) >= 0, qPrintable(bridge.output()));
        // The state shows that the bridge is up; the short wait lets configurations still under
        // way arrive before they are counted.
        QTest::qWait(300);
        // Keyed by topic, so a configuration published twice counts once.
        QHash<QString, QJsonObject> configs;
        for (const MqttWatcher::Message& m : watcher.messages()) {
            if (!m.topic.startsWith(discovery + u'/') || !m.topic.endsWith(QLatin1String("/config")))
                continue;
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(m.payload, &error);
            QVERIFY2(error.error == QJsonParseError::NoError && doc.isObject(), m.payload.constData());
            configs.insert(m.topic, doc.object());
        }
        QCOMPARE(configs.size(), 22);
        // Two entities with the same unique_id would leave this set smaller than 22.
        QSet<QString> ids;
        QHash<QString, QJsonObject> byKey;
        for (auto it = configs.cbegin(); it != configs.cend(); ++it) {
            const QJsonObject& c = it.value();
            ids.insert(c.value(QLatin1String("unique_id")).toString());
            QCOMPARE(c.value(QLatin1String("device")).toObject().value(QLatin1String("identifiers")).toArray().at(0).toString(),
                     QStringLiteral("vantorel_") + eid);
            QCOMPARE(c.value(QLatin1String("state_topic")).toString(), stateTopic);
            QCOMPARE(c.value(QLatin1String("availability")).toArray().size(), 2);
            // Takes the last part but one of the topic:
            // test/abc-ha/sensor/vantorel_123456/humidity/config gives humidity.
            byKey.insert(it.key().section(u'/', -2, -2), c);
        }
        QCOMPARE(ids.size(), 22);
        {
            // Retained: Home Assistant subscribing later gets every one.
            MqttWatcher late({discovery + QStringLiteral("/#")});
            QTRY_COMPARE_WITH_TIMEOUT(late.messages().size(), 22, 3000);
            // A broker sets the retain flag on stored messages it hands to a new subscriber, so
            // the flag tells them from ones published just now.
            for (const MqttWatcher::Message& m : late.messages())
                QVERIFY(m.retained);
        }
        // A sample with one entity or more of each component listed. A null unit skips the check
        // of unit and device class. The texts are UTF-8, so names and units go through fromUtf8();
        // Latin-1 would garble the degree sign and the Polish letters.
        const struct { const char* key; const char* component; const char* unit; const char* deviceClass; const char* english; const char* polish; } expected[] = {
            {"intake_temperature", "sensor", "°C", "temperature", "Intake temperature", "Temperatura czerpni"},
            {"humidity", "sensor", "%", "humidity", "Humidity", "Wilgotność"},
            {"pressure", "sensor", "hPa", "atmospheric_pressure", "Pressure", "Ciśnienie"},
            {"filter_days_left", "sensor", "d", "duration", "Days until filter change", "Dni do wymiany filtrów"},
            {"input_1", "binary_sensor", nullptr, nullptr, "Input 1", "Wejście 1"},
            {"mode", "select", nullptr, nullptr, "Mode", "Tryb pracy"},
            {"relay_2", "switch", nullptr, nullptr, "Relay 2", "Przekaźnik 2"},
        };
        for (const auto& e : expected) {
            const QString topic = discovery + u'/' + QLatin1String(e.component) + QStringLiteral("/vantorel_") + eid + u'/' + QLatin1String(e.key)
                                  + QStringLiteral("/config");
            QVERIFY2(configs.contains(topic), qPrintable(topic));
            const QJsonObject& c = configs.value(topic);
            QCOMPARE(c.value(QLatin1String("name")).toString(), QString::fromUtf8(language == 1 ? e.english : e.polish));
            if (e.unit) {
                QCOMPARE(c.value(QLatin1String("unit_of_measurement")).toString(), QString::fromUtf8(e.unit));
                QCOMPARE(c.value(QLatin1String("device_class")).toString(), QLatin1String(e.deviceClass));
            }
        }
        QCOMPARE(configs.value(discovery + QStringLiteral("/sensor/vantorel_") + eid + QStringLiteral("/recovery/config"))
                     .value(QLatin1String("state_class")).toString(), QStringLiteral("measurement"));
        const QJsonArray options = byKey.value(QStringLiteral("mode")).value(QLatin1String("options")).toArray();
        QCOMPARE(options.size(), 9);
        QCOMPARE(options.at(1).toString(), language == 1 ? QStringLiteral("Party") : QStringLiteral("Impreza"));

        // The state is the unit's report, and the unit is available.
        const QString availability = base + u'/' + eid + QStringLiteral("/availability");
        QVERIFY(watcher.waitFor([&](const MqttWatcher::Message& m) { return m.topic == availability && m.payload == "online"; }, 5000) >= 0);
        QVERIFY(watcher.waitFor([&](const MqttWatcher::Message& m) { return m.topic == base + QStringLiteral("/bridge/availability") && m.payload == "online"; }, 1000) >= 0);

        // A report reaches its state within one poll: the unit falls silent, a report of the
        // test's own goes in, and the state shows it.
        unit.command(QStringLiteral("silent"));
        // Lets a report already under way finish, since it could otherwise overwrite the record
        // the test is about to store.
        QTest::qWait(1500);
        const QString record = QStringLiteral("2151985605601155510101100000000000000000");
        // The expected values come from decoding the same record, not from numbers written by
        // hand. Temperatures are held in tenths: a t1 of 215 would have to appear as 21.5.
        const LiveDecode reported = LiveRecord::decode(record);
        QCOMPARE(reported.status, LiveDecode::Status::Ok);
        const int before = int(watcher.messages().size());
        // Taken before the write, so the measured time includes storing the record as well as the
        // bridge's part.
        const qint64 written = watcher.elapsedMs();
        db.setLiveRecord(login, record);
        const int shown = watcher.waitFor([&](const MqttWatcher::Message& m) {
            return m.topic == stateTopic && json(m.payload).value(QLatin1String("intake_temperature")).toDouble() == reported.data.t1 / 10.0;
        }, 5000, before);
        QVERIFY2(shown >= 0, qPrintable(bridge.output()));
        const qint64 latency = watcher.messages().at(shown).atMs - written;
        qInfo() << "report to state:" << latency << "ms";
        // The wait above allows 5000 ms, so a state that comes too late is still measured and
        // printed before the limit of 2500 ms fails it.
        QVERIFY2(latency <= 2000 + 500, qPrintable(QString::number(latency)));
        const QJsonObject state = json(watcher.messages().at(shown).payload);
        QCOMPARE(state.value(QLatin1String("exhaust_temperature")).toDouble(), reported.data.t2 / 10.0);

        // Silent: a report older than a minute makes the unit unavailable within a poll.
        const int beforeSilence = int(watcher.messages().size());
        db.setLiveRecord(login, record, 120);
        QVERIFY(watcher.waitFor([&](const MqttWatcher::Message& m) { return m.topic == availability && m.payload == "offline"; }, 5000, beforeSilence) >= 0);
        unit.command(QStringLiteral("resume"));
        // Searched from the same index as the offline message: the online from the start lies
        // before it and cannot count.
        QVERIFY(watcher.waitFor([&](const MqttWatcher::Message& m) { return m.topic == availability && m.payload == "online"; }, 6000, beforeSilence) >= 0);

        // Commands that are not a valid value are refused and nothing is sent.
        const QString wordBefore = db.value(QStringLiteral("SELECT R_command FROM re_parameters WHERE BINARY R_login = :l"), {{QStringLiteral(":l"), login}}).toString();
        const QVariant writtenBefore = db.value(QStringLiteral("SELECT Write_Param FROM re_parameters WHERE BINARY R_login = :l"), {{QStringLiteral(":l"), login}});
        const QString command = base + u'/' + eid + u'/';
        // In turn: a value the switch does not know, a mode that is not an option, a command to a
        // sensor, and an empty payload.
        for (const auto& [key, payload] : {std::pair{"bypass", "maybe"}, std::pair{"mode", "Turbo"}, std::pair{"intake_temperature", "5"},
                                           std::pair{"relay_1", ""}}) {
            QVERIFY(MqttWatcher::publish(command + QLatin1String(key) + QStringLiteral("/set"), payload));
            QVERIFY2(bridge.waitForOutput(QStringLiteral("refused"), 3000), qPrintable(bridge.output()));
        }
        // Gives a wrongly accepted command time to reach the database before the two columns are
        // compared with their earlier values.
        QTest::qWait(1000);
        QCOMPARE(db.value(QStringLiteral("SELECT R_command FROM re_parameters WHERE BINARY R_login = :l"), {{QStringLiteral(":l"), login}}).toString(), wordBefore);
        QCOMPARE(db.value(QStringLiteral("SELECT Write_Param FROM re_parameters WHERE BINARY R_login = :l"), {{QStringLiteral(":l"), login}}), writtenBefore);
        // The waits in the loop can be met by an earlier refusal, because output() keeps old text.
        // The exact count proves one refusal for each of the four commands.
        QCOMPARE(bridge.output().count(QLatin1String("refused")), 4);

        // A command goes to the unit through the saver; while the unit does not take it the state
        // stays what the unit reports, and follows once it does.
        const QString relay = QStringLiteral("relay_2");
        // Builds a predicate for waitFor(). The inner lambda copies value, because the parameter
        // is gone once the outer one has returned; the topic and the key are locals of the test
        // and can be captured by reference.
        const auto relayIs = [&](const char* value) {
            return [&, value](const MqttWatcher::Message& m) { return m.topic == stateTopic && json(m.payload).value(relay).toString() == QLatin1String(value); };
        };
        QVERIFY(watcher.waitFor(relayIs("OFF"), 5000) >= 0);
        unit.command(QStringLiteral("silent"));
        const int beforeCommand = int(watcher.messages().size());
        QVERIFY(MqttWatcher::publish(command + QStringLiteral("relay_2/set"), "ON"));
        QVERIFY2(bridge.waitForOutput(QStringLiteral("command stored for the unit"), 8000), qPrintable(bridge.output()));
        // A 1 in the first place of the command word marks parameters waiting for the unit, which
        // a silent unit has not yet answered.
        QCOMPARE(db.value(QStringLiteral("SELECT SUBSTRING(R_command, 1, 1) FROM re_parameters WHERE BINARY R_login = :l"), {{QStringLiteral(":l"), login}}).toString(),
                 QStringLiteral("1"));
        // The whole three seconds must pass without an ON. A bridge that echoed the command as
        // state would fail here.
        QCOMPARE(watcher.waitFor(relayIs("ON"), 3000, beforeCommand), -1); // asked is not done
        unit.command(QStringLiteral("resume"));
        const int followed = watcher.waitFor(relayIs("ON"), 8000, beforeCommand);
        QVERIFY2(followed >= 0, qPrintable(bridge.output() + unit.output()));
        // Shows that the ON came by way of the unit. The record it then wrote is decoded below to
        // confirm the relay.
        QVERIFY(unit.output().contains(QLatin1String("took parameters")));
        const LiveDecode now = LiveRecord::decode(db.value(QStringLiteral("SELECT R_data FROM re_data WHERE BINARY R_login = :l"), {{QStringLiteral(":l"), login}}).toString());
        QVERIFY(now.data.io && now.data.io->relay2);

        // Home Assistant starting asks for the configurations again.
        int configsSoFar = 0;
        for (const MqttWatcher::Message& m : watcher.messages())
            configsSoFar += m.topic.endsWith(QLatin1String("/config"));
        // The configurations from the start lie before this index, so one found after it was
        // published in answer to the status message.
        const int beforeStatus = int(watcher.messages().size());
        QVERIFY(MqttWatcher::publish(discovery + QStringLiteral("/status"), "online"));
        QVERIFY(watcher.waitFor([&](const MqttWatcher::Message& m) { return m.topic.endsWith(QLatin1String("/mode/config")); }, 5000, beforeStatus) >= 0);

        // A broker that restarts has forgotten everything: it is all said again.
        QCOMPARE(QProcess::execute(QStringLiteral("bash"), {QStringLiteral(VANTOREL_SCRIPTS_DIR "/mqtt.sh"), QStringLiteral("restart"),
                                                             qEnvironmentVariable("VANTOREL_MQTT_RUN")}), 0);
        // A fresh client, because the restart cut the earlier connections. What it receives was
        // published to the new broker.
        MqttWatcher afterRestart({base + QStringLiteral("/#"), discovery + QStringLiteral("/#")});
        QVERIFY2(afterRestart.waitFor([&](const MqttWatcher::Message& m) { return m.topic.endsWith(QLatin1String("/mode/config")); }, 15000) >= 0,
                 qPrintable(bridge.output()));
        QVERIFY(afterRestart.waitFor([&](const MqttWatcher::Message& m) { return m.topic == stateTopic; }, 5000) >= 0);
        QVERIFY(afterRestart.waitFor([&](const MqttWatcher::Message& m) { return m.topic == availability && m.payload == "online"; }, 5000) >= 0);

        // Stopped: the bridge says it is offline.
        bridge.stop();
        QCOMPARE(bridge.process().exitCode(), 0);
        QVERIFY(afterRestart.waitFor([&](const MqttWatcher::Message& m) { return m.topic == base + QStringLiteral("/bridge/availability") && m.payload == "offline"; }, 5000) >= 0);

        // A diagnostics file says what the bridge did, and holds none of its passwords.
        const QString diagnostics = bridge.path(QStringLiteral("diagnostics"));
        // Runs in the bridge's environment and so finds what the bridge left in its data folder.
        // It comes after stop(), as the file must also say that the bridge stopped.
        QCOMPARE(bridge.runProgram({QStringLiteral("--diagnostics"), diagnostics}), 0);
        QFile bridgeDiagnostics(diagnostics + QStringLiteral("/bridge.txt"));
        QVERIFY(bridgeDiagnostics.open(QIODevice::ReadOnly));
        const QByteArray told = bridgeDiagnostics.readAll();
        QVERIFY2(told.contains("broker: ") && told.contains("connected to 127.0.0.1") && told.contains("unit: ")
                     && told.contains("last command: ") && told.contains("bridge: ") && told.contains("stopped"),
                 told.constData());
        QVERIFY(!told.contains(brokerPassword()) && !told.contains(accountPassword.toUtf8()));

        // No secret in any topic or payload: the passwords, the cloud's account, the login.
        const DatabaseEndpoint cloud = TestDb::config().database;
        // Both watchers are searched, since the second one saw what was published after the
        // broker's restart.
        for (const QList<MqttWatcher::Message>& seen : {watcher.messages(), afterRestart.messages()})
            for (const MqttWatcher::Message& m : seen)
                for (const QString& secret : {accountPassword, QString::fromUtf8(brokerPassword()), cloud.password, login}) {
                    QVERIFY2(!m.topic.contains(secret), qPrintable(m.topic));
                    QVERIFY2(!m.payload.contains(secret.toUtf8()), m.payload.constData());
                }
        Q_UNUSED(configsSoFar);
    }

    // With tls=required the bridge's first bytes to a broker are a TLS handshake, never the
    // MQTT login with its password, even when the server on the port speaks no TLS; and a broker
    // whose certificate is of another CA is never logged in to.
    void theBrokerPasswordNeverGoesInClear()
    {
        // Listens on a free port chosen by the system and just collects bytes, without ever
        // answering.
        QTcpServer plain;
        QVERIFY(plain.listen(QHostAddress::LocalHost));
        QByteArray received;
        connect(&plain, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* s = plain.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [&received, s] { received += s->readAll(); });
        });
        // An account the cloud knows, so the bridge stays running whatever the broker does.
        TestDb db;
        const QString login = TestDb::uniqueLogin(QStringLiteral("brtls"));
        db.createLoginAccount(login, accountPassword, QStringLiteral("4712"));
        BridgeProcess probe(login, QString());
        // No tls line is given, so this also tests what the bridge does by default.
        BridgeProcess bridge(login,
                             QStringLiteral("host=127.0.0.1\nport=%1\nuser=vantorel-bridge\npassword_file=%2\n")
                                 .arg(plain.serverPort()).arg(probe.path(QStringLiteral("broker.pw"))));
        BridgeProcess::writePrivate(probe.path(QStringLiteral("broker.pw")), brokerPassword() + "\n");
        bridge.start();
        QTRY_VERIFY_WITH_TIMEOUT(received.size() >= 3, 10000);
        // An MQTT login would begin with 0x10, the CONNECT packet.
        QCOMPARE(received.at(0), char(0x16)); // a TLS record: handshake
        QVERIFY(!received.contains(brokerPassword()));

        // Port, user and password are the right ones; the CA file alone is exchanged, so nothing
        // but the certificate can prevent the login.
        BridgeProcess otherCa(login,
                              probe.brokerLines().replace(qEnvironmentVariable("VANTOREL_MQTT_CA"),
                                                          QFileInfo(qEnvironmentVariable("VANTOREL_MQTT_CA")).path() + QStringLiteral("/other-ca.pem")));
        MqttWatcher watcher({QStringLiteral("vantorel/bridge/#")});
        otherCa.start();
        QVERIFY(otherCa.waitForOutput(QStringLiteral("certificate verify failed"), 10000));
        QVERIFY(!otherCa.output().contains(QLatin1String("connected to the broker")));
        QCOMPARE(watcher.waitFor([](const MqttWatcher::Message& m) { return m.payload == "online"; }, 1000), -1);
    }
};

// Needs an event loop for processes and sockets but no display, so the application object is a
// plain QCoreApplication.
QTEST_GUILESS_MAIN(BridgeTest)
#include "tst_bridge.moc"
