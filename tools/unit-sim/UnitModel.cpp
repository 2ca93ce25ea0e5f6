#include "UnitModel.h"

#include <algorithm>
#include <cmath>

namespace {

QString digits(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

void put(QString& record, int pos, const QString& text)
{
    record.replace(pos - 1, text.size(), text);
}

QString bit(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString UnitModel::signedTenths(int tenths)
{
    return digits(tenths < 0 ? 600 + std::min(-tenths, 399) : std::min(tenths, 599), 3);
}

int UnitModel::fanInPercent() const
{
    return mode >= 1 && mode <= 8 ? fanSupply[static_cast<size_t>(mode - 1)] : 0;
}

int UnitModel::fanOutPercent() const
{
    return mode >= 1 && mode <= 8 ? fanExtract[static_cast<size_t>(mode - 1)] : 0;
}

void UnitModel::step(QRandomGenerator& rng)
{
    ++reports;
    auto jitter = [&](int range) { return rng.bounded(2 * range + 1) - range; };
    // Outdoor air follows a slow swing around 5 degrees, the extract air stays near room level.
    t1 = std::clamp(50 + static_cast<int>(std::lround(40 * std::sin(reports / 30.0))) + jitter(3), -150, 350);
    t4 = std::clamp(roomTempTenths + 5 + jitter(2), 150, 280);
    const double efficiency = bypass ? 0.05 : 0.82 + jitter(5) / 100.0;
    t3 = t1 + static_cast<int>(std::lround(efficiency * (t4 - t1)));
    t2 = t4 - static_cast<int>(std::lround(efficiency * (t4 - t1)));
    roomTempTenths = std::clamp(roomTempTenths + jitter(1), 180, 250);
    pressureHpa = std::clamp(pressureHpa + jitter(1), 990, 1035);
    humidityPercent = std::clamp(humidityPercent + jitter(1), 30, 70);
    rssi = std::clamp(rssi + jitter(3), 35, 85);
    if (reports % 20 == 0 && filterPercent > 0)
        --filterPercent;
}

QString UnitModel::liveRecord() const
{
    QString r(98, QLatin1Char('0'));
    for (int sep : {4, 8, 12, 16, 28, 32, 36, 38, 64, 68, 72, 77, 81, 90, 94})
        put(r, sep, QStringLiteral(";"));
    put(r, 1, signedTenths(t1));
    put(r, 5, signedTenths(t2));
    put(r, 9, signedTenths(t3));
    put(r, 13, signedTenths(t4));
    put(r, 29, digits(fanInPercent(), 3));
    put(r, 33, digits(fanOutPercent(), 3));
    put(r, 37, QString::number(mode));
    for (int i = 0; i < 4; ++i)
        put(r, 39 + 2 * i, bit(inputs[static_cast<size_t>(i)]));
    put(r, 47, bit(bypass));
    put(r, 51, bit(ozone));
    put(r, 53, bit(relay1));
    put(r, 55, bit(relay2));
    put(r, 57, bit(ssr1));
    put(r, 59, bit(ssr2));
    put(r, 61, bit(autoBypass));
    put(r, 65, digits(filterPercent, 3));
    put(r, 69, digits(roomTempTenths, 3));
    put(r, 73, digits(pressureHpa, 4));
    put(r, 78, digits(humidityPercent, 3));
    put(r, 85, digits(firmwareCode, 5));
    put(r, 91, wifiVersion.left(3));
    put(r, 95, digits(rssi, 3));
    put(r, 98, QStringLiteral(";"));
    return r;
}

QString UnitModel::reportedParameters() const
{
    QString r(196, QLatin1Char('_'));
    put(r, 1, QStringLiteral("1_0_"));
    put(r, 13, QStringLiteral("19"));
    put(r, 18, QStringLiteral("0"));
    put(r, 20, QStringLiteral("1"));
    put(r, 22, QStringLiteral("001"));
    for (int k = 0; k < 16; ++k) {
        const auto i = static_cast<size_t>(k / 2);
        put(r, 28 + 4 * k, digits(k % 2 == 0 ? fanSupply[i] : fanExtract[i], 3));
    }
    const std::pair<int, QString> fields[] = {
        {92, QStringLiteral("1")},     {94, QStringLiteral("0019")},  {99, QStringLiteral("0024")},
        {104, QStringLiteral("1")},    {106, QStringLiteral("0020")}, {111, QStringLiteral("2")},
        {113, QStringLiteral("1")},    {115, QStringLiteral("010")},  {119, QStringLiteral("0005")},
        {124, QStringLiteral("0")},    {126, QStringLiteral("1")},    {128, QStringLiteral("-005")},
        {133, QStringLiteral("1")},    {135, QStringLiteral("003")},  {139, QStringLiteral("001")},
        {143, QStringLiteral("0018")}, {148, QStringLiteral("0015")}, {153, QStringLiteral("1")},
        {155, QStringLiteral("018")},  {159, QStringLiteral("015")},  {163, QStringLiteral("015")},
        {167, QStringLiteral("1")},    {169, QStringLiteral("018")},  {173, QStringLiteral("015")},
        {177, QStringLiteral("015")},  {181, QStringLiteral("1")},    {183, QStringLiteral("015")},
        {187, QStringLiteral("1")},    {189, QStringLiteral("015")},  {193, QStringLiteral("1")},
        {195, QStringLiteral("0")},
    };
    for (const auto& [pos, text] : fields)
        put(r, pos, text);
    r += QStringLiteral("HR");
    for (int row = 0; row < 8; ++row)
        r += QStringLiteral("0000100_");
    return r;
}
