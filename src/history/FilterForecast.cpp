#include "history/FilterForecast.h"


#include <cmath>

namespace FilterForecast {

Estimate estimate(const std::vector<HistorySample>& samples, const QDateTime& nowUtc)
{
    // The readings since the last filter change.
    // A change shows as a rise over the lowest reading since the last one; in averaged points it may
    // rise over two of them, so the lowest, not the previous, is the measure.
    std::vector<std::pair<double, double>> points; // (seconds, percent)
    double lowest = 0;
    for (const HistorySample& s : samples) {
        if (!s.filter)
            continue;
        if (!points.empty() && *s.filter >= lowest + 5)
            points.clear();
        if (points.empty() || *s.filter < lowest)
            lowest = *s.filter;
        points.emplace_back(static_cast<double>(s.timeUtc.toSecsSinceEpoch()), *s.filter);
    }
    Estimate out;
    if (points.size() < 2 || points.back().first - points.front().first < minimumSpanSeconds)
        return out;
    // Least squares, with time taken from the first reading so the sums stay small.
    const double t0 = points.front().first;
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [t, y] : points) {
        const double x = (t - t0) / 86400.0; // days
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    if (d <= 0)
        return out;
    const double slope = (n * sxy - sx * sy) / d; // percent a day
    const double intercept = (sy - slope * sx) / n;
    if (slope > -0.01) {
        out.kind = Estimate::Kind::NotDeclining;
        return out;
    }
    const double emptyDay = -intercept / slope;
    out.kind = Estimate::Kind::Date;
    out.emptyUtc = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t0 + emptyDay * 86400.0), Qt::UTC);
    const double left = (out.emptyUtc.toSecsSinceEpoch() - nowUtc.toSecsSinceEpoch()) / 86400.0;
    out.daysLeft = left > 0 ? static_cast<int>(std::lround(left)) : 0;
    return out;
}

} // namespace FilterForecast
