// A command from the MQTT broker: its topic and payload come from anyone who may publish there.
// The input is "topic\npayload".
#include "FuzzCheck.h"

#include "home/HomeAssistant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzzBytes(data, size);
    const qsizetype split = input.indexOf('\n');
    const QString topic = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QByteArray payload = split < 0 ? QByteArray() : input.mid(split + 1);
    const HomeAssistant::Topics topics;
    for (const Language language : {Language::Polish, Language::English}) {
        QString why;
        const auto command = HomeAssistant::parseCommand(topics, QStringLiteral("123456"), topic, payload, language, &why);
        if (!command) {
            FUZZ_CHECK(!why.isEmpty());
            continue;
        }
        // Only this unit's own command topics, and only a value an entity offers.
        FUZZ_CHECK(topic.startsWith(QLatin1String("vantorel/123456/")) && topic.endsWith(QLatin1String("/set")));
        if (command->modeIndex >= 0) {
            FUZZ_CHECK(command->modeIndex < 9);
            FUZZ_CHECK(HomeAssistant::modeOptions(language).at(command->modeIndex) == QString::fromUtf8(payload));
        } else {
            FUZZ_CHECK(payload == (command->on ? "ON" : "OFF"));
        }
        UnitSettings settings;
        command->applyTo(settings);
        LiveData live;
        (void)command->isShownIn(live);
    }
    return 0;
}
