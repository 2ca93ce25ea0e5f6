#include "history/HistoryExport.h"

namespace HistoryExport {

namespace {
// At the precision the unit reports it: an hourly average of 0.01833 °C is 0.0 °C, as the record
// could have said it.
QByteArray number(const std::optional<double>& v, int decimals)
{
    if (!v)
        return {};
    QByteArray text = QByteArray::number(*v, 'f', decimals);
    if (text.startsWith('-') && text.count('0') == text.size() - 1 - (decimals > 0 ? 1 : 0))
        text.remove(0, 1); // no "-0.0"
    return text;
}
QByteArray number(const std::optional<int>& v)
{
    return v ? QByteArray::number(*v) : QByteArray();
}
} // namespace

QByteArray header()
{
    return QByteArrayLiteral("time_utc,intake_c,exhaust_c,supply_c,extract_c,recovery_pct,fan_in_pct,fan_out_pct,"
                             "room_c,humidity_pct,pressure_hpa,filter_pct,mode,signal_dbm,hourly_average\r\n");
}

QByteArray row(const HistorySample& s)
{
    QByteArray out = s.timeUtc.toUTC().toString(Qt::ISODate).toUtf8();
    // Air temperatures in tenths of a degree; the rest in whole units (room temperature in whole degrees).
    for (const auto* v : {&s.intake, &s.exhaust, &s.supply, &s.extract})
        out += ',' + number(*v, 1);
    for (const auto* v : {&s.recovery, &s.fanIn, &s.fanOut, &s.room, &s.humidity, &s.pressure, &s.filter})
        out += ',' + number(*v, 0);
    out += ',' + number(s.mode) + ',' + number(s.signalDbm) + ',' + (s.hourly ? "1" : "0") + "\r\n";
    return out;
}

QByteArray csv(const std::vector<HistorySample>& samples)
{
    QByteArray out = header();
    for (const HistorySample& s : samples)
        out += row(s);
    return out;
}

} // namespace HistoryExport
