/*
 * Keeps the state of a simulated unit and turns it into text records and back. step lets the
 * measured values drift, and liveRecord and reportedParameters lay the current state over a
 * prefilled string by character position. takeWrittenParameters reads a record of another layout,
 * built mostly of separated tokens, and replaces mode, outputs and settings together, so the next
 * records show them. Positions count from 1 throughout, as put expects.
 */
#include "UnitModel.h"

#include "unit/ParamRecord.h"

#include <algorithm>
#include <cmath>

namespace {

QString digits(int value, int width)
{
    // Pads but never cuts: 7 in width 3 gives "007", while 1234 stays four characters.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

void put(QString& record, int pos, const QString& text)
{
    // Overwrites as many characters as text has, so the fields after it keep their positions; a
    // text that is too wide runs over its neighbour.
    record.replace(pos - 1, text.size(), text);
}

QString bit(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString UnitModel::signedTenths(int tenths)
{
    // Three digits carry the sign: 0 to 599 are plain tenths, and a value below zero is 600 plus
    // its size. 215 gives "215", -150 gives "750", and anything below -399 stays at "999".
    return digits(tenths < 0 ? 600 + std::min(-tenths, 399) : std::min(tenths, 599), 3);
}

int UnitModel::fanInPercent() const
{
    // The lists are indexed from 0 for modes 1 to 8. Any other mode, 9 included, has no entry and
    // reports 0, which also keeps the index in range.
    return mode >= 1 && mode <= 8 ? settings.fanSupply[static_cast<size_t>(mode - 1)].toInt() : 0;
}

int UnitModel::fanOutPercent() const
{
    return mode >= 1 && mode <= 8 ? settings.fanExtract[static_cast<size_t>(mode - 1)].toInt() : 0;
}

void UnitModel::step(QRandomGenerator& rng)
{
    // Counted first because both the temperature swing and the filter wear below depend on it; one
    // full swing takes about 188 reports.
    ++reports;
    // bounded excludes its limit, so jitter(3) gives -3 to 3, both ends included.
    auto jitter = [&](int range) { return rng.bounded(2 * range + 1) - range; };
    // Outdoor air follows a slow swing around 5 degrees, the extract air stays near room level.
    t1 = std::clamp(50 + static_cast<int>(std::lround(40 * std::sin(reports / 30.0))) + jitter(3), -150, 350);
    // Uses the room temperature of the previous period, since that value moves only further down.
    t4 = std::clamp(roomTempTenths + 5 + jitter(2), 150, 280);
    const double efficiency = bypass ? 0.05 : 0.82 + jitter(5) / 100.0;
    // The supply air gains what the exhaust air loses. With t1 = 50, t4 = 220 and 0.82, the
    // exchange is 139 tenths, so t3 is 189 and t2 is 81; with the bypass open it is only 9.
    t3 = t1 + static_cast<int>(std::lround(efficiency * (t4 - t1)));
    t2 = t4 - static_cast<int>(std::lround(efficiency * (t4 - t1)));
    roomTempTenths = std::clamp(roomTempTenths + jitter(1), 180, 250);
    pressureHpa = std::clamp(pressureHpa + jitter(1), 990, 1035);
    humidityPercent = std::clamp(humidityPercent + jitter(1), 30, 70);
    rssi = std::clamp(rssi + jitter(3), 35, 85);
    // One percent every 20 reports, stopping at zero.
    if (reports % 20 == 0 && filterPercent > 0)
        --filterPercent;
}

QString UnitModel::liveRecord() const
{
    // Positions that no line below fills keep their '0'.
    QString r(98, QLatin1Char('0'));
    // Separators go in before the fields, which fit between them: t1 takes 1 to 3 and its ';' is
    // at 4.
    for (int sep : {4, 8, 12, 16, 28, 32, 36, 38, 64, 68, 72, 77, 81, 90, 94})
        put(r, sep, QStringLiteral(";"));
    put(r, 1, signedTenths(t1));
    put(r, 5, signedTenths(t2));
    put(r, 9, signedTenths(t3));
    put(r, 13, signedTenths(t4));
    put(r, 29, digits(fanInPercent(), 3));
    put(r, 33, digits(fanOutPercent(), 3));
    put(r, 37, QString::number(mode));
    // Flags stand on every second position, so the four inputs are at 39, 41, 43 and 45.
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
    // The code is written in decimal: 0x0302 appears as "00770".
    put(r, 85, digits(firmwareCode, 5));
    // Cut to three characters so that a longer version cannot overwrite the separator at 94.
    put(r, 91, wifiVersion.left(3));
    put(r, 95, digits(rssi, 3));
    put(r, 98, QStringLiteral(";"));
    return r;
}

QString UnitModel::reportedParameters() const
{
    const UnitSettings& u = settings;
    // The minus sign counts towards the width: "-5" in width 4 gives "-005", "20" in width 3 gives
    // "020". Text that is not a number becomes zeros.
    auto n = [](const QString& text, int width) {
        const int v = text.toInt();
        return v < 0 ? u'-' + digits(-v, width - 1) : digits(v, width);
    };
    // The filler doubles as the field separator, so only the values need writing.
    QString r(196, QLatin1Char('_'));
    put(r, 1, QStringLiteral("1_0_"));
    put(r, 13, u.summerTemp.left(2).rightJustified(2, u'0'));
    put(r, 18, badListIndex ? QStringLiteral("7") : QString::number(u.summerMode));
    // Inverted: autoHeater 0 is sent as "1". takeWrittenParameters turns it round in the same way.
    put(r, 20, u.autoHeater == 0 ? QStringLiteral("1") : QStringLiteral("0"));
    // The sign is dropped here, so "-1" is sent as "001".
    put(r, 22, digits(std::abs(u.heaterTemp.toInt()), 3));
    for (int k = 0; k < 16; ++k) {
        const auto i = static_cast<size_t>(k / 2);
        // Supply and extract alternate, four positions per value: mode 1 is at 28 and 32, mode 8
        // at 84 and 88.
        put(r, 28 + 4 * k, n(k % 2 == 0 ? u.fanSupply[i] : u.fanExtract[i], 3));
    }
    const std::pair<int, QString> fields[] = {
        {92, bit(u.tempNawiew)},          {94, n(u.tempNawiewMin, 4)},      {99, n(u.tempNawiewMax, 4)},
        {104, bit(u.nagrzewnicaW)},       {106, n(u.tempNagrzewW, 4)},      {111, QString::number(u.trybRegulacjiNawiewu)},
        {113, bit(u.kominek)},            {115, n(u.kominekProc, 3)},       {119, n(u.tempRozmrazania, 4)},
        {124, QString::number(u.trybRozmrazania)}, {126, bit(u.tempMinPrzedRekuOn)}, {128, n(u.tempMinPrzedReku, 4)},
        {133, bit(u.gwc)},                {135, n(u.gwcPraca, 3)},          {139, n(u.gwcStop, 3)},
        {143, n(u.gwcTempLato, 4)},       {148, n(u.gwcTempZima, 4)},       {153, bit(u.co2)},
        {155, n(u.co2Proc, 3)},           {159, n(u.co2Nawiew, 3)},         {163, n(u.co2Wywiew, 3)},
        {167, bit(u.wilg)},               {169, n(u.wilgProc, 3)},          {173, n(u.wilgNawiew, 3)},
        {177, n(u.wilgWywiew, 3)},        {181, bit(u.okap)},               {183, n(u.okapProc, 3)},
        {187, bit(u.lazienka)},           {189, n(u.lazienkaProc, 3)},      {193, bit(u.gdyTrybOn)},
        {195, QString::number(u.gdyTrybOnOutput)},
    };
    for (const auto& [pos, text] : fields)
        put(r, pos, text);
    // Position 196 still holds '_', so the schedule is introduced by "_HR".
    r += QStringLiteral("HR") + ParamRecord::encodeSchedule(u.schedule);
    return r;
}

bool UnitModel::takeWrittenParameters(const QString& record)
{
    // Positions 1-20 are fixed; the rest are '_'-separated tokens with a few markers.
    const qsizetype hr = record.lastIndexOf(QLatin1String("_HR"));
    // 64 schedule characters must follow the marker; searching from the end finds the last "_HR".
    if (record.size() < 21 || hr < 0 || record.size() < hr + 3 + 64)
        return false;
    QString head = record.mid(20, hr - 20);
    // Markers glued to the front of a value are removed but their '_' stays, so "_KK020" becomes
    // "_020" and the token count is unchanged.
    head.replace(QLatin1String("_KK"), QLatin1String("_")).replace(QLatin1String("_PR"), QLatin1String("_"))
        .replace(QLatin1String("_GWC"), QLatin1String("_"));
    QStringList t = head.split(u'_');
    // Every index up to t[53] below relies on this exact count.
    if (t.size() != 54)
        return false;
    const QStringList summerAndHeater = t[4].split(u'G'); // "0G01": summer mode, heater temperature
    if (summerAndHeater.size() != 2)
        return false;

    // All checks that can fail are above this line, so a rejected record leaves both the live
    // state and the settings as they were.
    UnitSettings u = settings;
    auto on = [&](int pos) { return record.at(pos - 1) == u'1'; };
    mode = record.left(1).toInt();
    bypass = on(3);
    autoBypass = on(5);
    u.autoHeater = on(7) ? 0 : 1;
    ozone = on(11);
    relay1 = on(13);
    relay2 = on(15);
    ssr1 = on(17);
    ssr2 = on(19);
    u.summerTemp = t[0];
    u.backlight = t[1];
    u.screenSaver = t[2].toInt();
    u.summerMode = summerAndHeater[0].toInt();
    // The record holds the heater temperature without a sign; "01" becomes "-1".
    u.heaterTemp = u'-' + QString::number(summerAndHeater[1].toInt());
    u.language = t[5].toInt();
    // t[6] and t[7] are supply and extract for mode 1, t[20] and t[21] for mode 8.
    for (int k = 0; k < 16; ++k)
        (k % 2 == 0 ? u.fanSupply : u.fanExtract)[static_cast<size_t>(k / 2)] = QString::number(t[6 + k].toInt());
    auto flagAt = [&](int i) { return t[i] == QLatin1String("1"); };
    // Going through int removes the padding: "020" becomes "20" and "-005" becomes "-5".
    auto numAt = [&](int i) { return QString::number(t[i].toInt()); };
    u.radioServer1 = flagAt(22);
    u.tempNawiew = flagAt(23);
    u.tempNawiewMin = numAt(24);
    u.tempNawiewMax = numAt(25);
    u.nagrzewnicaW = flagAt(26);
    u.tempNagrzewW = numAt(27);
    u.trybRegulacjiNawiewu = t[28].toInt();
    u.kominek = flagAt(29);
    u.kominekProc = numAt(30);
    u.tempRozmrazania = numAt(31);
    u.trybRozmrazania = t[32].toInt();
    u.tempMinPrzedRekuOn = flagAt(33);
    u.tempMinPrzedReku = numAt(34);
    u.gwc = flagAt(35);
    u.gwcPraca = numAt(36);
    u.gwcStop = numAt(37);
    u.gwcTempLato = numAt(38);
    u.gwcTempZima = numAt(39);
    u.co2 = flagAt(40);
    u.co2Proc = numAt(41);
    u.co2Nawiew = numAt(42);
    u.co2Wywiew = numAt(43);
    u.wilg = flagAt(44);
    u.wilgProc = numAt(45);
    u.wilgNawiew = numAt(46);
    u.wilgWywiew = numAt(47);
    u.okap = flagAt(48);
    u.okapProc = numAt(49);
    u.lazienka = flagAt(50);
    u.lazienkaProc = numAt(51);
    u.gdyTrybOn = flagAt(52);
    u.gdyTrybOnOutput = t[53].toInt();
    ParamRecord::loadSchedule(QStringView(record).mid(hr + 3, 64), u.schedule);
    settings = u;
    return true;
}
