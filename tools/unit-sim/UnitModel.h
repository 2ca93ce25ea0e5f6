#pragma once

#include "unit/UnitSettings.h"

#include <QRandomGenerator>
#include <QString>

#include <array>

// The state of a simulated unit and the records it writes.
struct UnitModel
{
    // Air temperatures in tenths of a degree: intake, exhaust, supply, extract.
    int t1 = 52, t2 = 81, t3 = 187, t4 = 215;
    int mode = 5; // 1..9
    // What the unit reports in its parameter record: a unit keeps its own output rule, so the
    // mode's output (SSR 1) is not also the secondary heater's.
    UnitSettings settings = [] {
        UnitSettings s;
        s.nagrzewnicaW = !(s.gdyTrybOn && s.gdyTrybOnOutput == 0) && s.nagrzewnicaW;
        return s;
    }();
    std::array<bool, 4> inputs{};
    bool bypass = false, ozone = false, relay1 = false, relay2 = false, ssr1 = false, ssr2 = false;
    bool autoBypass = false;
    int filterPercent = 87;
    int roomTempTenths = 214;
    int pressureHpa = 1013;
    int humidityPercent = 46;
    int firmwareCode = 0x0302; // 3.02
    QString wifiVersion = QStringLiteral("104");
    int rssi = 58; // -58 dBm
    bool badListIndex = false; // report a summer mode no list item has
    int reports = 0;

    // One reporting period: the values drift the way a running unit's would.
    void step(QRandomGenerator& rng);

    int fanInPercent() const;
    int fanOutPercent() const;

    // The live-data record, 98 characters.
    QString liveRecord() const;
    // The reported parameter record.
    QString reportedParameters() const;

    // Takes a written parameter record as the unit does when the parameters-written flag is set:
    // mode, bypass and outputs for the live state, the rest for its settings. False when the
    // record cannot be read (nothing changes then).
    bool takeWrittenParameters(const QString& record);
    void resetFilter() { filterPercent = 100; }

    static QString signedTenths(int tenths); // -5 -> "605"
};
