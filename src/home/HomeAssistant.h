#pragma once

#include "base/Bilingual.h"
#include "cloud/LiveData.h"
#include "unit/UnitSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The unit as Home Assistant's MQTT discovery sees it: one device per unit, its sensors, inputs,
// mode and switches; their retained configurations, the one JSON state they read their values
// from, and the commands they send back.
namespace HomeAssistant {

struct Topics
{
    QString base = QStringLiteral("vantorel");           // [mqtt] topic_prefix
    QString discovery = QStringLiteral("homeassistant"); // [mqtt] discovery_prefix

    QString bridgeAvailability() const { return base + QStringLiteral("/bridge/availability"); }
    QString unitAvailability(const QString& eid) const { return base + u'/' + eid + QStringLiteral("/availability"); }
    QString state(const QString& eid) const { return base + u'/' + eid + QStringLiteral("/state"); }
    QString command(const QString& eid, const char* key) const
    {
        return base + u'/' + eid + u'/' + QLatin1String(key) + QStringLiteral("/set");
    }
    QString commands() const { return base + QStringLiteral("/+/+/set"); }
    // Home Assistant says "online" here when it starts: the configurations are sent again.
    QString homeAssistantStatus() const { return discovery + QStringLiteral("/status"); }
};

struct Device
{
    QString eid;      // the unit's identifier
    QString model;    // as registered
    QString firmware; // "3.02", empty until the unit has reported it
};

enum class Component { Sensor, BinarySensor, Select, Switch };

struct Entity
{
    const char* key; // in the state, the unique id and the command topic
    Component component;
    Bilingual name;
    const char* unit = nullptr;
    const char* deviceClass = nullptr;
    const char* stateClass = nullptr;
    const char* icon = nullptr;
};
const QList<Entity>& entities();

// The mode list's options in `language`, index = the unit's mode - 1.
QStringList modeOptions(Language language);

// Every entity's retained configuration: (topic, JSON payload).
QList<std::pair<QString, QByteArray>> discovery(const Topics& topics, const Device& device, Language language);

// The state every entity reads its value from. A field the record does not hold is null (the
// entity shows it unknown, never a made-up 0); `filterDaysLeft` likewise.
QByteArray state(const LiveData& live, std::optional<int> filterDaysLeft, Language language);

// A command Home Assistant sent, checked: the unit's own topic, an entity that takes commands,
// and a value it offers. Anything else is nullopt, with `why` for the log.
struct Command
{
    const char* key = nullptr;
    bool on = false;    // switches
    int modeIndex = -1; // the mode list (0-based)

    // The change to the settings the window would make for it (a hand-set bypass ends the
    // automatic bypass).
    void applyTo(UnitSettings& settings) const;
    // Whether the unit's report shows it done.
    bool isShownIn(const LiveData& live) const;
};
std::optional<Command> parseCommand(const Topics& topics, const QString& eid, const QString& topic, const QByteArray& payload,
                                    Language language, QString* why);

} // namespace HomeAssistant
