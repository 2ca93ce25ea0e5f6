/*
 * Translates between the unit's data and Home Assistant's MQTT messages, with the table in
 * entities() as the common ground. An entity's key ties the directions together: discovery() puts
 * it in the value template and command topic, state() uses it as the JSON field, and
 * parseCommand() finds it again in an incoming topic. A parsed Command is then written into the
 * settings by applyTo(), and isShownIn() tells whether the unit's reported data already match it.
 * Modes travel as display text, so discovery(), state() and parseCommand() must be given the same
 * language. The functions only compute messages and values; sending them is the caller's work.
 */
#include "home/HomeAssistant.h"

#include "base/Version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace HomeAssistant {

namespace {

Bilingual bi(const char* pl, const char* en)
{
    return {QString::fromUtf8(pl), QString::fromUtf8(en)};
}

QString componentName(Component c)
{
    switch (c) {
    case Component::Sensor: return QStringLiteral("sensor");
    case Component::BinarySensor: return QStringLiteral("binary_sensor");
    case Component::Select: return QStringLiteral("select");
    case Component::Switch: return QStringLiteral("switch");
    }
    return {};
}

// Identifies the device and begins every entity's unique_id. Home Assistant recognises entities by
// that id, so another form here would make them appear as new ones.
QString nodeId(const QString& eid)
{
    return QStringLiteral("vantorel_") + eid;
}

QJsonValue optionalNumber(const std::optional<int>& v)
{
    // An unknown value becomes JSON null, not a missing field, so the value template still finds
    // its key.
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalTenths(const std::optional<int>& tenths)
{
    // Divides by 10.0 to keep the fraction: 215 becomes 21.5 and -5 becomes -0.5.
    return tenths ? QJsonValue(*tenths / 10.0) : QJsonValue(QJsonValue::Null);
}

// These words must stay equal to the payload and state words announced in discovery() and to those
// parseCommand() accepts.
QJsonValue onOff(bool on)
{
    return on ? QStringLiteral("ON") : QStringLiteral("OFF");
}

} // namespace

const QList<Entity>& entities()
{
    // A new row is announced by discovery() without further work, but state() needs a field with
    // the same key, and a switch needs a row in switchFields as well. parseCommand() takes any
    // Select to be the mode, so a second one would need a branch of its own there.
    static const QList<Entity> list = {
        {"intake_temperature", Component::Sensor, bi("Temperatura czerpni", "Intake temperature"), "°C", "temperature", "measurement"},
        {"exhaust_temperature", Component::Sensor, bi("Temperatura wyrzutni", "Exhaust temperature"), "°C", "temperature", "measurement"},
        {"supply_temperature", Component::Sensor, bi("Temperatura nawiewu", "Supply temperature"), "°C", "temperature", "measurement"},
        {"extract_temperature", Component::Sensor, bi("Temperatura wywiewu", "Extract temperature"), "°C", "temperature", "measurement"},
        {"recovery", Component::Sensor, bi("Odzysk ciepła", "Heat recovery"), "%", nullptr, "measurement", "mdi:heat-wave"},
        {"supply_fan", Component::Sensor, bi("Wentylator nawiewu", "Supply fan"), "%", nullptr, "measurement", "mdi:fan"},
        {"extract_fan", Component::Sensor, bi("Wentylator wywiewu", "Extract fan"), "%", nullptr, "measurement", "mdi:fan"},
        {"room_temperature", Component::Sensor, bi("Temperatura pomieszczenia", "Room temperature"), "°C", "temperature", "measurement"},
        {"humidity", Component::Sensor, bi("Wilgotność", "Humidity"), "%", "humidity", "measurement"},
        {"pressure", Component::Sensor, bi("Ciśnienie", "Pressure"), "hPa", "atmospheric_pressure", "measurement"},
        {"filter", Component::Sensor, bi("Filtry", "Filters"), "%", nullptr, "measurement", "mdi:air-filter"},
        {"filter_days_left", Component::Sensor, bi("Dni do wymiany filtrów", "Days until filter change"), "d", "duration", nullptr,
         "mdi:air-filter"},
        {"input_1", Component::BinarySensor, bi("Wejście 1", "Input 1")},
        {"input_2", Component::BinarySensor, bi("Wejście 2", "Input 2")},
        {"input_3", Component::BinarySensor, bi("Wejście 3", "Input 3")},
        {"input_4", Component::BinarySensor, bi("Wejście 4", "Input 4")},
        {"mode", Component::Select, bi("Tryb pracy", "Mode"), nullptr, nullptr, nullptr, "mdi:hvac"},
        {"bypass", Component::Switch, bi("Bypass", "Bypass"), nullptr, nullptr, nullptr, "mdi:call-split"},
        {"relay_1", Component::Switch, bi("Przekaźnik 1", "Relay 1"), nullptr, nullptr, nullptr, "mdi:electric-switch"},
        {"relay_2", Component::Switch, bi("Przekaźnik 2", "Relay 2"), nullptr, nullptr, nullptr, "mdi:electric-switch"},
        {"ssr_1", Component::Switch, bi("SSR 1", "SSR 1"), nullptr, nullptr, nullptr, "mdi:electric-switch"},
        {"ssr_2", Component::Switch, bi("SSR 2", "SSR 2"), nullptr, nullptr, nullptr, "mdi:electric-switch"},
    };
    return list;
}

// The position in the list is the mode index: state() looks the name up by index and
// parseCommand() turns the name back into one. In English "Party" is 1 and "OFF" is 8. Both
// languages must therefore keep the same order.
QStringList modeOptions(Language language)
{
    if (language == Language::Polish)
        return LiveRecord::modeNames();
    return {QStringLiteral("Airing"),   QStringLiteral("Party"),    QStringLiteral("Open Window"),
            QStringLiteral("Empty House"), QStringLiteral("1 Person"), QStringLiteral("2 People"),
            QStringLiteral("3 People"), QStringLiteral("4 People"), QStringLiteral("OFF")};
}

// Gives one topic and payload pair for each entity, in table order.
QList<std::pair<QString, QByteArray>> discovery(const Topics& topics, const Device& device, Language language)
{
    // The same block goes into every message; its shared identifier is what makes Home Assistant
    // group the entities under one device.
    QJsonObject deviceBlock;
    deviceBlock.insert(QStringLiteral("identifiers"), QJsonArray{nodeId(device.eid)});
    deviceBlock.insert(QStringLiteral("name"), QString(QStringLiteral("Vantorel ") + device.eid));
    deviceBlock.insert(QStringLiteral("manufacturer"), QStringLiteral("Vantorel"));
    // Model and firmware are left out while unknown, so no blank value is shown for the device.
    if (!device.model.isEmpty())
        deviceBlock.insert(QStringLiteral("model"), device.model);
    if (!device.firmware.isEmpty())
        deviceBlock.insert(QStringLiteral("sw_version"), device.firmware);
    const QJsonObject origin{{QStringLiteral("name"), QStringLiteral("Vantorel")},
                             {QStringLiteral("sw_version"), QStringLiteral(VANTOREL_VERSION_TEXT)}};
    // Unavailable while the bridge is away (its last will) or the unit is silent.
    const QJsonArray availability{QJsonObject{{QStringLiteral("topic"), topics.bridgeAvailability()}},
                                  QJsonObject{{QStringLiteral("topic"), topics.unitAvailability(device.eid)}}};

    QList<std::pair<QString, QByteArray>> messages;
    for (const Entity& e : entities()) {
        const QString key = QLatin1String(e.key);
        QJsonObject config;
        config.insert(QStringLiteral("name"), e.name.in(language));
        // For eid "A1" the mode gets "vantorel_A1_mode".
        config.insert(QStringLiteral("unique_id"), QString(nodeId(device.eid) + u'_' + key));
        // The entities share one state topic, and each template picks its own field from the JSON
        // that state() builds.
        config.insert(QStringLiteral("state_topic"), topics.state(device.eid));
        config.insert(QStringLiteral("value_template"), QStringLiteral("{{ value_json.%1 }}").arg(key));
        config.insert(QStringLiteral("availability"), availability);
        // Both topics must report available. With Home Assistant's default, "latest", the last
        // message on either one would decide alone, and a live bridge could hide a silent unit.
        config.insert(QStringLiteral("availability_mode"), QStringLiteral("all"));
        config.insert(QStringLiteral("device"), deviceBlock);
        config.insert(QStringLiteral("origin"), origin);
        // The unit needs UTF-8 because of the degree sign, which Latin-1 decoding would turn into
        // two characters; the other optional texts are plain ASCII.
        if (e.unit)
            config.insert(QStringLiteral("unit_of_measurement"), QString::fromUtf8(e.unit));
        if (e.deviceClass)
            config.insert(QStringLiteral("device_class"), QLatin1String(e.deviceClass));
        if (e.stateClass)
            config.insert(QStringLiteral("state_class"), QLatin1String(e.stateClass));
        if (e.icon)
            config.insert(QStringLiteral("icon"), QLatin1String(e.icon));
        switch (e.component) {
        case Component::Sensor:
            break;
        case Component::BinarySensor:
            config.insert(QStringLiteral("payload_on"), QStringLiteral("ON"));
            config.insert(QStringLiteral("payload_off"), QStringLiteral("OFF"));
            break;
        case Component::Select:
            config.insert(QStringLiteral("command_topic"), topics.command(device.eid, e.key));
            // Home Assistant sends the chosen option back word for word, so this list has to be
            // the one parseCommand() searches.
            config.insert(QStringLiteral("options"), QJsonArray::fromStringList(modeOptions(language)));
            break;
        case Component::Switch:
            config.insert(QStringLiteral("command_topic"), topics.command(device.eid, e.key));
            config.insert(QStringLiteral("payload_on"), QStringLiteral("ON"));
            config.insert(QStringLiteral("payload_off"), QStringLiteral("OFF"));
            config.insert(QStringLiteral("state_on"), QStringLiteral("ON"));
            config.insert(QStringLiteral("state_off"), QStringLiteral("OFF"));
            break;
        }
        // For eid "A1" the bypass goes to "vantorel_A1/bypass/config" below the discovery prefix
        // and "switch".
        messages.append({topics.discovery + u'/' + componentName(e.component) + u'/' + nodeId(device.eid) + u'/' + key
                             + QStringLiteral("/config"),
                         QJsonDocument(config).toJson(QJsonDocument::Compact)});
    }
    return messages;
}

QByteArray state(const LiveData& live, std::optional<int> filterDaysLeft, Language language)
{
    const QJsonValue null(QJsonValue::Null);
    QJsonObject s{{QStringLiteral("intake_temperature"), optionalTenths(live.t1)},
                  {QStringLiteral("exhaust_temperature"), optionalTenths(live.t2)},
                  {QStringLiteral("supply_temperature"), optionalTenths(live.t3)},
                  {QStringLiteral("extract_temperature"), optionalTenths(live.t4)},
                  {QStringLiteral("recovery"), optionalNumber(live.recoveryPercent)},
                  {QStringLiteral("supply_fan"), optionalNumber(live.fanInPercent)},
                  {QStringLiteral("extract_fan"), optionalNumber(live.fanOutPercent)},
                  {QStringLiteral("filter_days_left"), optionalNumber(filterDaysLeft)}};
    const int mode = live.modeIndex();
    // A negative index means no known mode and is sent as null; it must not reach at(), which
    // requires a valid position.
    s.insert(QStringLiteral("mode"), mode >= 0 ? QJsonValue(modeOptions(language).at(mode)) : null);
    // Without an I/O part, the values taken from it are sent as null, so an unknown relay is not
    // shown as OFF nor an unknown humidity as 0.
    const std::optional<LiveIo>& io = live.io;
    s.insert(QStringLiteral("room_temperature"), io ? optionalNumber(io->roomTempWhole) : null);
    s.insert(QStringLiteral("humidity"), io ? optionalNumber(io->humidityPercent) : null);
    s.insert(QStringLiteral("pressure"), io ? optionalNumber(io->pressureHpa) : null);
    s.insert(QStringLiteral("filter"), io ? optionalNumber(io->filterPercent) : null);
    // Array positions 0 to 3 become input_1 to input_4.
    for (int i = 0; i < 4; ++i)
        s.insert(QStringLiteral("input_%1").arg(i + 1), io ? onOff(io->inputs[size_t(i)]) : null);
    s.insert(QStringLiteral("bypass"), io ? onOff(io->bypass) : null);
    s.insert(QStringLiteral("relay_1"), io ? onOff(io->relay1) : null);
    s.insert(QStringLiteral("relay_2"), io ? onOff(io->relay2) : null);
    s.insert(QStringLiteral("ssr_1"), io ? onOff(io->ssr1) : null);
    s.insert(QStringLiteral("ssr_2"), io ? onOff(io->ssr2) : null);
    return QJsonDocument(s).toJson(QJsonDocument::Compact);
}

namespace {

// Ties a switch's key to two members: the setting a command changes and the reported value that
// confirms it. One row thus serves both applyTo() and isShownIn().
struct SwitchField
{
    const char* key;
    bool UnitSettings::*setting;
    bool LiveIo::*reported;
};
const SwitchField switchFields[] = {
    {"bypass", &UnitSettings::bypass, &LiveIo::bypass}, {"relay_1", &UnitSettings::relay1, &LiveIo::relay1},
    {"relay_2", &UnitSettings::relay2, &LiveIo::relay2}, {"ssr_1", &UnitSettings::ssr1, &LiveIo::ssr1},
    {"ssr_2", &UnitSettings::ssr2, &LiveIo::ssr2}};

// Compares the text of the keys, not their addresses; a key that is no switch, such as "mode",
// gives null.
const SwitchField* switchField(const char* key)
{
    for (const SwitchField& f : switchFields)
        if (qstrcmp(f.key, key) == 0)
            return &f;
    return nullptr;
}

} // namespace

void Command::applyTo(UnitSettings& settings) const
{
    // A non-negative index marks a mode command; the switch fields are then not looked at.
    if (modeIndex >= 0) {
        settings.modeIndex = modeIndex;
        return;
    }
    if (const SwitchField* f = switchField(key)) {
        settings.*(f->setting) = on;
        // Either bypass command, ON or OFF, also ends automatic bypass; the relays and SSRs leave
        // it as it is.
        if (f->setting == &UnitSettings::bypass)
            settings.autoBypass = false;
    }
}

bool Command::isShownIn(const LiveData& live) const
{
    if (modeIndex >= 0)
        return live.modeIndex() == modeIndex;
    const SwitchField* f = switchField(key);
    // Without reported I/O data the answer is false: an unknown state does not confirm a command.
    return f && live.io && (*live.io).*(f->reported) == on;
}

// On refusal the result is nullopt and `why` holds the reason; `why` must not be null, and it is
// left untouched on success.
std::optional<Command> parseCommand(const Topics& topics, const QString& eid, const QString& topic, const QByteArray& payload,
                                    Language language, QString* why)
{
    const QString prefix = topics.base + u'/' + eid + u'/';
    if (!topic.startsWith(prefix) || !topic.endsWith(QLatin1String("/set"))) {
        *why = QStringLiteral("not this unit's command topic");
        return std::nullopt;
    }
    // The 4 is the length of "/set". With prefix "home/A1/", the topic "home/A1/bypass/set" has 18
    // characters, and 18 - 8 - 4 leaves the 6 of "bypass". For "home/A1/set" the length is -1,
    // which mid() takes as the whole rest; "set" then matches no entity.
    const QString key = topic.mid(prefix.size(), topic.size() - prefix.size() - 4);
    for (const Entity& e : entities()) {
        if (key != QLatin1String(e.key))
            continue;
        const QString value = QString::fromUtf8(payload);
        Command c;
        c.key = e.key;
        if (e.component == Component::Select) {
            // An exact match in the given language: "Party" gives 1 in English, while "party"
            // gives -1 and is refused.
            c.modeIndex = int(modeOptions(language).indexOf(value));
            if (c.modeIndex < 0) {
                *why = QStringLiteral("no such mode");
                return std::nullopt;
            }
            return c;
        }
        if (e.component == Component::Switch) {
            // Only these two exact words count; "on", "1" or an empty payload is refused instead
            // of being read as OFF.
            if (value != QLatin1String("ON") && value != QLatin1String("OFF")) {
                *why = QStringLiteral("a switch takes ON or OFF");
                return std::nullopt;
            }
            c.on = value == QLatin1String("ON");
            return c;
        }
        *why = QStringLiteral("the entity takes no commands");
        return std::nullopt;
    }
    *why = QStringLiteral("no such entity");
    return std::nullopt;
}

} // namespace HomeAssistant
