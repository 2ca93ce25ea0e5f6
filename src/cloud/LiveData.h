#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The unit's live-data record (column R_data of re_data): a fixed-position text, positions
// counted from 1. Shorter records carry fewer fields: inputs, outputs, filter, room climate and
// firmware from 40 characters, the Wi-Fi module version from 97, the signal strength from 98.
// A field that the record does not hold whole, or holds as something else than a number, is
// absent: it is never shown as 0, and the rest of the record is shown. The intake and exhaust
// temperatures and the filter are the record's backbone: when the record holds one of them as
// anything but a number (or, for the temperatures, not whole), the record cannot be read at all.
struct LiveIo
{
    std::array<bool, 4> inputs{};
    bool bypass = false;
    bool ozone = false;
    bool relay1 = false;
    bool relay2 = false;
    bool ssr1 = false;
    bool ssr2 = false;
    bool autoBypass = false;
    std::optional<int> filterPercent; // absent when the record ends before it
    std::optional<int> roomTempWhole;   // whole degrees
    std::optional<int> pressureHpa;
    std::optional<int> humidityPercent;
    std::optional<int> firmwareCode;    // high byte major, low byte minor
    bool firmwareDamaged = false;       // held, but not as a number
};

struct LiveData
{
    // Air temperatures in tenths of a degree: intake, exhaust (always there), supply, extract.
    int t1 = 0, t2 = 0;
    std::optional<int> t3, t4;
    std::optional<int> recoveryPercent; // from T1, T3 and T4
    std::optional<int> fanInPercent;
    std::optional<int> fanOutPercent;
    std::optional<int> mode; // 1..9; anything else selects no mode
    bool modeDamaged = false; // the record holds the mode, but not as a number
    std::optional<LiveIo> io;
    std::optional<QString> wifiModuleVersion; // "1.0.4"
    std::optional<int> rssi;                  // N meaning -N dBm

    int modeIndex() const { return mode && *mode >= 1 && *mode <= 9 ? *mode - 1 : -1; }
};

struct LiveDecode
{
    enum class Status { NoData, Ok, Invalid };
    Status status = Status::NoData;
    LiveData data;
    QString error; // for Invalid: which field was wrong; for Ok: a field that could not be read, if any
};

namespace LiveRecord {

LiveDecode decode(const QString& record);

// The record registration writes before the unit has ever reported: all zeros.
bool isPlaceholder(const QString& record);

// "605" -> -5 tenths: values from 600 up are negative.
int signedTenths(int v);
// Heat recovery from the four temperatures in tenths: |(T3-T1)/(T4-T1)| in percent, rounded
// half to even, clamped to 20..99. When T4 equals T1 the ratio is T3-T1 in degrees.
int heatRecovery(int t1, int t3, int t4);

struct Signal
{
    int percent = 0;
    int picture = 0; // 0..3, rising strength
};
Signal signalStrength(int rssi);

const QStringList& modeNames();

QString airTemperatureText(int tenthsValue); // "21,5 `C"
QString roomTemperatureText(int wholeDegrees); // "21,0 C"
QString firmwareText(int firmwareCode);        // "Firmware ver 3.02"
int firmwareNumber(int firmwareCode);          // 302

} // namespace LiveRecord
