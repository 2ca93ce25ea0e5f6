#pragma once

#include "history/HistorySample.h"

#include <QDateTime>

#include <vector>

// When the filter will be used up, from its percentage's trend: a straight line through the
// readings since the filter was last changed (a rise of 5 points or more), at least three days of
// them.
namespace FilterForecast {

struct Estimate
{
    enum class Kind { NotEnoughData, NotDeclining, Date };
    Kind kind = Kind::NotEnoughData;
    QDateTime emptyUtc; // for Date: when the line reaches 0 %
    int daysLeft = 0;   // whole days from now (0 when already at or below 0 %)
};

constexpr qint64 minimumSpanSeconds = 3 * 24 * 3600;

Estimate estimate(const std::vector<HistorySample>& samples, const QDateTime& nowUtc);

} // namespace FilterForecast
