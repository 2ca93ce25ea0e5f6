#include "history/HistoryExport.h"

namespace HistoryExport {

namespace {
QByteArray number(const std::optional<double>& v)
{
    return v ? QByteArray::number(*v, 'g', 7) : QByteArray();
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
    for (const auto* v : {&s.intake, &s.exhaust, &s.supply, &s.extract, &s.recovery, &s.fanIn, &s.fanOut, &s.room,
                          &s.humidity, &s.pressure, &s.filter})
        out += ',' + number(*v);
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
