/*
 * Links one account's ventilation unit to an MQTT broker: reports read from the cloud database go
 * out as topics, and commands from the broker go back as stored parameter records. The broker
 * connection, the login, the device row and the first poll finish in no fixed order, so the
 * publishing methods return quietly until what they need is there, and are called again as each
 * piece arrives. m_live, the last decoded report, feeds both directions: it is published as the
 * state and also forms the base of the next command. m_asked holds commands until a poll shows
 * them done or they grow too old. Database work is posted in two steps, a query on copied values
 * and then a reply that may touch the members.
 */
#include "app/Bridge.h"

#include "app/LoginService.h"
#include "app/PollCycle.h"
#include "cloud/DatabaseLink.h"
#include "cloud/LastReport.h"
#include "history/HistorySample.h"
#include "history/HistoryStore.h"
#include "home/MqttClient.h"
#include "unit/Limits.h"
#include "unit/ParamRecord.h"
#include "unit/ParameterSaver.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcBridge, "vantorel.bridge")

namespace {

// Both words are used on the bridge's and the unit's availability topics; online is also the
// payload looked for on Home Assistant's status topic.
const QByteArray online = QByteArrayLiteral("online");
const QByteArray offline = QByteArrayLiteral("offline");

// "3.02", as the unit's firmware is known in Home Assistant's device block.
QString firmwareVersion(int code)
{
    // The high byte is the major number and the low byte the minor, padded to two decimal digits:
    // 0x0302 gives "3.02" and 0x030C gives "3.12".
    return QStringLiteral("%1.%2").arg((code >> 8) & 0xFF).arg(code & 0xFF, 2, 10, QLatin1Char('0'));
}

// What the first tab of the window shows from the unit's report: the mode and the outputs. A
// command is built on these, so an output it does not name stays as the unit has it.
void takeReportedStates(const LiveData& live, UnitSettings& s)
{
    // A negative index means the report names no known mode; the mode already loaded into the
    // settings then stays.
    if (live.modeIndex() >= 0)
        s.modeIndex = live.modeIndex();
    // A report without the outputs part leaves the outputs as the parameter record had them.
    if (!live.io)
        return;
    const LiveIo& io = *live.io;
    s.bypass = io.bypass;
    s.autoBypass = io.autoBypass;
    s.ozone = io.ozone;
    s.relay1 = io.relay1;
    s.relay2 = io.relay2;
    s.ssr1 = io.ssr1;
    s.ssr2 = io.ssr2;
}

} // namespace

// The member order in the class matters here: m_db is built from the m_config already moved into
// place, and the poll cycle and the saver refer to *m_db. Being declared before them, it is also
// destroyed after them.
Bridge::Bridge(DeploymentConfig config, BridgeConfig bridge, Language language, QString historyFolder, QString statusFile,
               QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_bridge(std::move(bridge)), m_language(language),
      m_db(std::make_unique<DatabaseLink>(m_config.database)), m_poll(std::make_unique<PollCycle>(*m_db, m_session)),
      m_saver(std::make_unique<ParameterSaver>(*m_db)), m_history(std::make_unique<HistoryStore>(historyFolder)),
      m_statusFile(std::move(statusFile))
{
    m_session.language = language;
    m_loginRetry.setSingleShot(true);
    connect(&m_loginRetry, &QTimer::timeout, this, &Bridge::attemptLogin);
    connect(&m_forecastTimer, &QTimer::timeout, this, &Bridge::forecastFilter);
    connect(m_poll.get(), &PollCycle::polled, this, &Bridge::polled);
    connect(m_saver.get(), &ParameterSaver::saveFinished, this, &Bridge::saveFinished);
    connect(m_saver.get(), &ParameterSaver::unitAnswered, this, [](int, bool took) {
        if (!took)
            qCWarning(lcBridge) << "the unit has not taken the stored settings yet; they stay stored for it";
    });
}

Bridge::~Bridge()
{
    // Polling ends first, so that no new report is asked for while the broker client is being
    // taken down.
    m_poll->setEnabled(false);
    // The bridge's farewell makes every entity unavailable; the unit's own availability stays what
    // was last known of it.
    m_mqtt.reset();
    noteStatus(QStringLiteral("bridge"), QStringLiteral("stopped"));
}

void Bridge::noteStatus(const QString& key, const QString& value)
{
    // One entry is kept for each key, so a new value replaces the old one. The time is stored with
    // the value, which gives lines such as "bridge: 2026-12-01T06:00:00Z stopped".
    m_status.insert(key, QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + u' ' + value);
    if (m_statusFile.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_statusFile).path());
    // The whole map is rewritten each time. QSaveFile writes to a temporary file and puts it in
    // place at commit, so a reader does not meet a half-written status. When the file cannot be
    // opened, the entry stays in the map and goes out with the next successful write.
    QSaveFile file(m_statusFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (auto it = m_status.cbegin(); it != m_status.cend(); ++it)
        file.write((it.key() + QStringLiteral(": ") + it.value() + u'\n').toUtf8());
    file.commit();
}

void Bridge::start(const QString& login, const QString& password)
{
    m_session.login = login;
    m_password = password;
    m_status.clear();
    noteStatus(QStringLiteral("bridge"), QStringLiteral("started, version %1").arg(SessionState::softwareVersion));
    noteStatus(QStringLiteral("broker"), QStringLiteral("connecting to %1:%2").arg(m_bridge.broker.host).arg(m_bridge.broker.port));
    // The same message is given twice because MQTT has two endings: the broker sends the will when
    // the connection breaks, but discards it after an orderly disconnect, where the farewell has
    // to say it.
    const QString availability = m_bridge.topics.bridgeAvailability();
    m_mqtt = std::make_unique<MqttClient>(m_bridge.broker, MqttClient::Will{availability, offline});
    m_mqtt->setFarewell(availability, offline);
    // The signals are connected before the client starts, so that its first connection cannot go
    // unnoticed.
    connect(m_mqtt.get(), &MqttClient::connected, this, &Bridge::brokerConnected);
    connect(m_mqtt.get(), &MqttClient::messageReceived, this, &Bridge::messageReceived);
    connect(m_mqtt.get(), &MqttClient::disconnected, this, [this](const QString& reason) {
        qCWarning(lcBridge).noquote() << QStringLiteral("broker connection lost (%1): reconnecting").arg(reason);
        noteStatus(QStringLiteral("broker"), QStringLiteral("not connected: %1").arg(reason));
    });
    QString error;
    if (!m_mqtt->start(&error)) {
        stop(BadSettings, {QStringLiteral("Most nie może połączyć się z brokerem: %1").arg(error),
                           QStringLiteral("The bridge cannot connect to the broker: %1").arg(error)});
        return;
    }
    // Login does not wait for the broker. Whatever is learned before the connection is up is
    // published by brokerConnected.
    attemptLogin();
}

void Bridge::attemptLogin()
{
    const QString login = m_session.login;
    const QString password = m_password;
    // The query function captures copies and no this; the bridge's members are used just in the
    // reply.
    m_db->post(
        this, [login, password](DbSession& db) { return LoginService::attempt(db, login, password); },
        [this](LoginService::Outcome outcome) {
            using O = LoginService::Outcome;
            switch (outcome) {
            case O::Success:
                loggedIn();
                return;
            case O::NotFound:
                stop(LoginRefused, {QStringLiteral("Chmura nie zna tego loginu albo hasła (%1).").arg(m_session.login),
                                    QStringLiteral("The cloud does not know this login or password (%1).").arg(m_session.login)});
                return;
            case O::ServerNotTrusted:
            case O::ServerNotEncrypted:
            case O::UnsafeLogin:
                stop(BadSettings, LoginService::refusal(outcome));
                return;
            // These outcomes leave the switch for the retry below. Blocked waits the longest time
            // at once, 60000 ms. The others double from zero within the bounds: 2000, 4000, 8000,
            // 16000, 32000, then 60000 ms from there on.
            case O::Blocked:
            case O::TimedOut:
            case O::QueryFailed:
                break;
            }
            // Not reached, or blocked for now: tried again later, each time a little later.
            m_loginRetryMs = outcome == O::Blocked ? m_timing.maxLoginRetryMs
                                                   : qBound(m_timing.firstLoginRetryMs, m_loginRetryMs * 2, m_timing.maxLoginRetryMs);
            qCWarning(lcBridge).noquote() << QStringLiteral("login not possible now: trying again in %1 s").arg(m_loginRetryMs / 1000);
            noteStatus(QStringLiteral("cloud"), QStringLiteral("login not possible now, trying again"));
            m_loginRetry.start(m_loginRetryMs);
        });
}

void Bridge::loggedIn()
{
    qCInfo(lcBridge) << "logged in; polling every" << PollCycle::intervalMs << "ms";
    noteStatus(QStringLiteral("cloud"), QStringLiteral("logged in"));
    m_loginRetryMs = 0;
    m_session.isLoginOk = true;
    m_session.lastLogin = m_session.login;
    // The account's history is opened before polling and forecasting begin, since polls append to
    // it and the forecast is made from it.
    m_history->openAccount(m_session.login);
    // The answer comes later, and polls may overtake it. Their reports are kept in m_live, and the
    // reply publishes them once the identifier is known.
    readDevice();
    m_poll->setEnabled(true);
    m_poll->pollNow();
    m_forecastTimer.start(m_timing.forecastEveryMs);
    // The timer first fires after a full period of ten minutes, so the first forecast is asked for
    // here.
    forecastFilter();
}

void Bridge::readDevice()
{
    const QString login = m_session.login;
    struct Row
    {
        bool ok = false;
        QString eid;
        QString model;
    };
    m_db->post(
        this,
        [login](DbSession& db) {
            Row row;
            // The plain comparison follows the column's collation, which may ignore case; BINARY
            // then demands the same bytes, so "Home" does not find the row of "home". The login is
            // bound as a value and does not become part of the SQL text.
            Statement* q = db.exec(QStringLiteral("SELECT EID, Central_model FROM ") + db.table(AccountTable::Customers)
                                       + QStringLiteral(" WHERE R_login = :login AND BINARY R_login = :exact"),
                                   {{QStringLiteral(":login"), login}, {QStringLiteral(":exact"), login}});
            // ok stays false both when the query fails and when no row matches; the reply treats
            // the two alike and asks again after a fixed 2000 ms.
            if (q && q->next()) {
                row.ok = true;
                row.eid = q->value(0).toString();
                row.model = q->value(1).toString();
            }
            return row;
        },
        [this](const Row& row) {
            if (!row.ok) {
                qCWarning(lcBridge) << "the account's unit could not be read; trying again";
                QTimer::singleShot(m_timing.firstLoginRetryMs, this, &Bridge::readDevice);
                return;
            }
            // The identifier makes topics: only what a topic level may hold.
            QString eid = row.eid;
            // In MQTT a '/' would open another topic level, and '+' and '#' are wildcards. "AB/12
            // 3" becomes "AB123".
            eid.remove(QRegularExpression(QStringLiteral("[^0-9A-Za-z_-]")));
            if (eid.isEmpty()) {
                // Nothing could name the device or its topics: said, not published under a made-up name.
                stop(BadSettings, {QStringLiteral("Konto %1 nie ma numeru centrali (EID), pod którym można ją opublikować.").arg(m_session.login),
                                   QStringLiteral("The account %1 has no unit number (EID) to publish the unit under.").arg(m_session.login)});
                return;
            }
            // From here on the guards on an empty identifier let messages through. Availability is
            // not sent at this point; the next poll that settles it does that.
            m_device.eid = eid;
            m_device.model = row.model;
            publishDiscovery();
            publishState();
        });
}

void Bridge::polled(const PollResult& result)
{
    if (!result.ok) {
        // One slow or failed poll is a cloud's hiccup; two in a row and the unit's state is not known.
        if (++m_failedPolls >= 2)
            setUnitAvailable(false);
        return;
    }
    // An answer from the cloud ends the run of failures, even if its record turns out to be
    // unusable.
    m_failedPolls = 0;
    const LiveDecode decoded = LiveRecord::decode(result.record);
    // Unlike a failed poll, an unusable record makes the unit unavailable at once. m_live keeps
    // the last good report.
    if (decoded.status != LiveDecode::Status::Ok || LiveRecord::isPlaceholder(result.record)) {
        setUnitAvailable(false);
        return;
    }
    m_live = decoded.data;
    if (result.reportUtc)
        m_history->append(HistorySample::fromLive(decoded.data, *result.reportUtc));
    // This has to follow the update of m_live, or commands would be judged by the previous report.
    // A command not shown done is dropped after 120000 ms, so that it no longer overrides what the
    // unit reports.
    m_asked.removeIf([this](const Asked& a) { return a.command.isShownIn(*m_live) || a.since.hasExpired(m_timing.commandKeptMs); });
    // The firmware is part of the discovery messages, so they are sent again when it changes. It
    // is empty when the report carries no code.
    const QString firmware = m_live->io && m_live->io->firmwareCode ? firmwareVersion(*m_live->io->firmwareCode) : QString();
    if (firmware != m_device.firmware) {
        m_device.firmware = firmware;
        publishDiscovery();
    }
    publishState();
    // The report's age is measured by the server's clock when the poll brought it, which keeps a
    // wrong local clock from making a fresh report look old.
    const QDateTime now = result.serverNowUtc.value_or(QDateTime::currentDateTimeUtc());
    // Availability goes last, so the new state is out before the unit is called available.
    setUnitAvailable(result.reportUtc && LastReport::isRecent(*result.reportUtc, now));
}

// Runs on each connection to the broker, and also when Home Assistant announces its start. It must
// therefore bear being repeated on a live connection.
void Bridge::brokerConnected()
{
    noteStatus(QStringLiteral("broker"), QStringLiteral("connected to %1:%2").arg(m_bridge.broker.host).arg(m_bridge.broker.port));
    m_mqtt->subscribe(m_bridge.topics.commands());
    m_mqtt->subscribe(m_bridge.topics.homeAssistantStatus());
    // The message is retained, so it replaces an "offline" the will may have left, and later
    // subscribers receive it too.
    m_mqtt->publish(m_bridge.topics.bridgeAvailability(), online, true);
    // A broker that restarted may have lost what it retained: everything is said again.
    m_publishedState.clear();
    // setUnitAvailable skips a value equal to the remembered one, so the memory is emptied before
    // the same value is sent again. If nothing was ever published, nothing is sent.
    const std::optional<bool> available = m_unitAvailable;
    m_unitAvailable.reset();
    publishDiscovery();
    publishState();
    if (available)
        setUnitAvailable(*available);
}

void Bridge::messageReceived(const QString& topic, const QByteArray& payload)
{
    if (topic == m_bridge.topics.homeAssistantStatus()) {
        if (payload == online) {
            qCInfo(lcBridge) << "Home Assistant started: the configurations are sent again";
            brokerConnected();
        }
        return;
    }
    QString why;
    // Without the identifier the topic cannot be matched, and without a report there are no
    // current outputs to build the record on. Such a command is dropped, not queued.
    if (m_device.eid.isEmpty() || !m_live) {
        qCWarning(lcBridge).noquote() << QStringLiteral("command on %1 refused (the unit's state is not known yet): nothing sent").arg(topic);
        return;
    }
    const std::optional<HomeAssistant::Command> command =
        HomeAssistant::parseCommand(m_bridge.topics, m_device.eid, topic, payload, m_language, &why);
    if (!command) {
        // The log warns just about topics under this unit's own prefix and quotes at most 64 bytes
        // of the payload, which may be of any length.
        if (topic.startsWith(m_bridge.topics.base + u'/' + m_device.eid + u'/'))
            qCWarning(lcBridge).noquote() << QStringLiteral("command on %1 refused (%2), payload \"%3\": nothing sent")
                                                 .arg(topic, why, QString::fromUtf8(payload.left(64)));
        noteStatus(QStringLiteral("last command"), QStringLiteral("refused on %1 (%2)").arg(topic, why));
        return;
    }
    takeCommand(*command);
}

void Bridge::publishDiscovery()
{
    if (!m_mqtt || !m_mqtt->isConnected() || m_device.eid.isEmpty())
        return;
    for (const auto& [topic, payload] : HomeAssistant::discovery(m_bridge.topics, m_device, m_language))
        m_mqtt->publish(topic, payload, true);
}

void Bridge::publishState()
{
    if (!m_mqtt || !m_mqtt->isConnected() || m_device.eid.isEmpty() || !m_live)
        return;
    const QByteArray payload = HomeAssistant::state(*m_live, m_filterDaysLeft, m_language);
    // An unchanged state is not sent again. The payload is remembered only after publish accepts
    // it, so a failed one is tried again at the next call.
    if (payload == m_publishedState)
        return;
    if (m_mqtt->publish(m_bridge.topics.state(m_device.eid), payload, true))
        m_publishedState = payload;
}

void Bridge::setUnitAvailable(bool available)
{
    // An empty optional equals neither true nor false, so the first value gets past this
    // comparison.
    if (m_unitAvailable == available || !m_mqtt || !m_mqtt->isConnected() || m_device.eid.isEmpty())
        return;
    if (m_mqtt->publish(m_bridge.topics.unitAvailability(m_device.eid), available ? online : offline, true)) {
        m_unitAvailable = available;
        qCInfo(lcBridge) << "the unit is" << (available ? "available" : "unavailable");
        noteStatus(QStringLiteral("unit"), available ? QStringLiteral("available") : QStringLiteral("unavailable"));
    }
}

void Bridge::takeCommand(const HomeAssistant::Command& command)
{
    qCInfo(lcBridge).noquote() << QStringLiteral("command for %1").arg(QLatin1String(command.key));
    // The newest command for a key replaces the older one: "on" followed by "off" leaves just
    // "off". Its age also starts anew.
    m_asked.removeIf([&](const Asked& a) { return qstrcmp(a.command.key, command.key) == 0; });
    Asked asked{command, {}};
    asked.since.start();
    m_asked.append(asked);
    sendCommands();
}

void Bridge::sendCommands()
{
    // One record at a time is built: commands that come meanwhile go into the next one.
    if (m_buildingRecord) {
        m_buildAgain = true;
        return;
    }
    m_buildingRecord = true;
    const QString login = m_session.login;
    m_db->post(
        this,
        [login](DbSession& db) {
            // No value means the query failed or found no row; a value that does not load means
            // the unit has not reported its settings. The reply words its warning by this
            // difference.
            std::optional<QString> reported;
            Statement* q = db.exec(QStringLiteral("SELECT Dev_param FROM ") + db.table(AccountTable::Parameters)
                                       + QStringLiteral(" WHERE R_login = :login AND BINARY R_login = :exact"),
                                   {{QStringLiteral(":login"), login}, {QStringLiteral(":exact"), login}});
            if (q && q->next())
                reported = q->value(0).toString();
            return reported;
        },
        [this, login](const std::optional<QString>& reported) {
            m_buildingRecord = false;
            // A poll may have removed the last waiting command while the query ran; then there is
            // nothing to write.
            if (m_asked.isEmpty() || !m_live)
                return;
            UnitSettings s;
            if (!reported || !ParamRecord::load(*reported, s)) {
                qCWarning(lcBridge) << "commands not sent:" << (reported ? "the unit has not reported its settings yet" : "its settings could not be read");
                m_asked.clear();
                return;
            }
            // The order decides the result: stored parameters first, the reported states over
            // them, the commands on top. With the last two swapped, an output reported on would
            // undo a command to switch it off.
            takeReportedStates(*m_live, s);
            // Every waiting command is applied, not just the newest, because a record carries all
            // settings: one left out would be written back to its reported state. The list is read
            // now, so commands that arrived during the query are included.
            for (const Asked& a : std::as_const(m_asked))
                a.command.applyTo(s);
            // The conflict check comes after the commands, since a command may be what creates the
            // conflict.
            if (Limits::applyOutputConflict(s))
                qCWarning(lcBridge) << "an output is assigned to the mode: the heater or ground heat exchanger it drives is switched off";
            const ParamRecord::Encoded record = ParamRecord::encode(s);
            if (!record.ok()) {
                qCWarning(lcBridge) << "commands not sent: the unit's reported" << record.badField << "is not a number:" << record.badText;
                m_asked.clear();
                return;
            }
            m_saver->save(login, record.record);
            // Requests made during the query share one further build, which reads the parameters
            // afresh.
            if (m_buildAgain) {
                m_buildAgain = false;
                sendCommands();
            }
        });
}

void Bridge::saveFinished(int, SaveOutcome outcome)
{
    switch (outcome) {
    // Stored does not mean done: the command stays in m_asked until a report shows it or its time
    // runs out.
    case SaveOutcome::Matched:
        qCInfo(lcBridge) << "command stored for the unit";
        noteStatus(QStringLiteral("last command"), QStringLiteral("stored for the unit"));
        return;
    case SaveOutcome::Replaced:
        return; // a newer record carries it
    case SaveOutcome::Failed:
        qCWarning(lcBridge) << "command not stored: the cloud refused it or could not be reached";
        noteStatus(QStringLiteral("last command"), QStringLiteral("not stored"));
        // Waiting commands are forgotten, so that a later, unrelated command does not carry them
        // along.
        m_asked.clear();
        return;
    case SaveOutcome::TimedOut:
        qCWarning(lcBridge) << "command: no answer from the cloud in time; whether it was stored is not known, it is not sent again";
        return;
    case SaveOutcome::NotMatched:
        qCWarning(lcBridge) << "command: the stored word never read back as written";
        return;
    }
}

void Bridge::forecastFilter()
{
    m_history->forecastFilter(QDateTime::currentDateTimeUtc(), QDateTime(), this, [this](const FilterForecast::Estimate& e) {
        // An estimate without a date clears the number, so an outdated count of days does not stay
        // published.
        m_filterDaysLeft = e.kind == FilterForecast::Estimate::Kind::Date ? std::optional<int>(e.daysLeft) : std::nullopt;
        publishState();
    });
}

// Ends nothing by itself: it records the reason and emits finished, and the owner of the bridge
// has to act on it. The log uses the chosen language, the status file always English.
void Bridge::stop(int exitStatus, const Bilingual& why)
{
    qCCritical(lcBridge).noquote() << why.in(m_language);
    noteStatus(QStringLiteral("bridge"), QStringLiteral("ended (%1): %2").arg(exitStatus).arg(why.en));
    emit finished(exitStatus);
}
