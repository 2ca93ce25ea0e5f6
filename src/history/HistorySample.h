#pragma once

#include <QDateTime>

#include <optional>

struct LiveData;

// One point of the unit's history: what a poll decoded, at the unit's report time. Hourly points
// hold the hour's averages (the mode and signal of its last report).
struct HistorySample
{
    QDateTime timeUtc;
    std::optional<double> intake, exhaust, supply, extract; // °C
    std::optional<double> recovery;                         // %
    std::optional<double> fanIn, fanOut;                    // %
    std::optional<double> room;                             // °C
    std::optional<double> humidity;                         // %
    std::optional<double> pressure;                         // hPa
    std::optional<double> filter;                           // %
    std::optional<int> mode;                                // 1..9
    std::optional<int> signalDbm;                           // negative
    bool hourly = false;

    static HistorySample fromLive(const LiveData& live, const QDateTime& reportUtc);
};
