/*
 * Turns one decoded poll into a history point, scaling the integers to the units of HistorySample
 * and leaving a field empty where the poll had no value.
 */
#include "history/HistorySample.h"

#include "cloud/LiveData.h"

HistorySample HistorySample::fromLive(const LiveData& live, const QDateTime& reportUtc)
{
    HistorySample s;
    s.timeUtc = reportUtc.toUTC();
    // Tenths to units: 215 becomes 21.5.
    auto tenths = [](std::optional<int> v) -> std::optional<double> {
        return v ? std::optional<double>(*v / 10.0) : std::nullopt;
    };
    auto whole = [](std::optional<int> v) -> std::optional<double> {
        return v ? std::optional<double>(*v) : std::nullopt;
    };
    s.intake = live.t1 / 10.0;
    s.exhaust = live.t2 / 10.0;
    s.supply = tenths(live.t3);
    s.extract = tenths(live.t4);
    s.recovery = whole(live.recoveryPercent);
    s.fanIn = whole(live.fanInPercent);
    s.fanOut = whole(live.fanOutPercent);
    // Without this block, room, humidity, pressure and filter stay empty rather than 0.
    if (live.io) {
        s.room = whole(live.io->roomTempWhole);
        s.humidity = whole(live.io->humidityPercent);
        s.pressure = whole(live.io->pressureHpa);
        s.filter = whole(live.io->filterPercent);
    }
    if (live.modeIndex() >= 0)
        s.mode = *live.mode;
    // The poll carries the signal without its sign: 67 is stored as -67.
    if (live.rssi)
        s.signalDbm = -*live.rssi;
    return s;
}
