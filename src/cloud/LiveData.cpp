#include "cloud/LiveData.h"

#include "cloud/NumberText.h"

#include <cstdlib>

namespace {

// Characters at 1-based positions [from, from + width), possibly fewer at the end of the record.
QStringView field(const QString& record, int from, int width)
{
    return QStringView(record).mid(from - 1, width);
}

// The field as a number, only when the record holds all of its characters and they are one.
std::optional<int> whole(const QString& record, int from, int width)
{
    if (record.size() < from + width - 1)
        return std::nullopt;
    return NumberText::toInt(field(record, from, width));
}

bool flag(const QString& record, int pos)
{
    // A position past the end reads as false, so a short record's missing flag looks the same as
    // one that is off.
    return record.size() >= pos && record.at(pos - 1) == u'1';
}

} // namespace

namespace LiveRecord {

int signedTenths(int v)
{
    return v >= 600 ? -(v - 600) : v;
}

int heatRecovery(int t1, int t3, int t4)
{
    // Tenths cancel out in the ratio: T1 = 50, T3 = 180, T4 = 220 give 13000 / 170, so 76 percent.
    // The absolute values make the result the same whether the air is warmed or cooled.
    const long long d = std::llabs(static_cast<long long>(t4) - t1);
    const long long n = std::llabs(static_cast<long long>(t3) - t1);
    // With d == 0 the ratio is T3 - T1 in degrees, i.e. n / 10; in percent n * 10.
    const long long p = d != 0 ? NumberText::divRoundHalfEven(n * 100, d) : n * 10;
    if (p > 99)
        return 99;
    if (p < 20)
        return 20;
    return static_cast<int>(p);
}

Signal signalStrength(int rssi)
{
    // The record holds the strength without its sign. Clamping to -90..-30 keeps the percentage
    // within 0..100: 60 becomes -60, then 3000 / 60 = 50 percent and picture 2.
    int s = -rssi;
    if (s > -30)
        s = -30;
    if (s < -90)
        s = -90;
    Signal out;
    out.percent = static_cast<int>(NumberText::divRoundHalfEven((s + 90) * 100LL, 60));
    out.picture = out.percent >= 75 ? 3 : out.percent >= 50 ? 2 : out.percent >= 25 ? 1 : 0;
    return out;
}

const QStringList& modeNames()
{
    // Nine names for the indexes 0..8 that LiveData::modeIndex() can give, so their order has to
    // follow the mode numbers.
    static const QStringList names = {
        QStringLiteral("Wietrzenie"), QStringLiteral("Impreza"), QStringLiteral("Otwarte Okno"),
        QStringLiteral("Pusty Dom"),  QStringLiteral("1 Osoba"), QStringLiteral("2 Osoby"),
        QStringLiteral("3 Osoby"),    QStringLiteral("4 Osoby"), QStringLiteral("WYL")};
    return names;
}

QString airTemperatureText(int tenthsValue)
{
    return NumberText::tenths(tenthsValue) + QStringLiteral(" `C");
}

QString roomTemperatureText(int wholeDegrees)
{
    return NumberText::tenths(wholeDegrees * 10) + QStringLiteral(" C");
}

int firmwareNumber(int firmwareCode)
{
    // Code 770 is 3 * 256 + 2 and gives 302. A minor part above 99 would run into the hundreds of
    // the major one.
    return ((firmwareCode >> 8) & 0xFF) * 100 + (firmwareCode & 0xFF);
}

QString firmwareText(int firmwareCode)
{
    return QStringLiteral("Firmware ver %1.%2")
        .arg((firmwareCode >> 8) & 0xFF)
        .arg(firmwareCode & 0xFF, 2, 10, QLatin1Char('0'));
}

bool isPlaceholder(const QString& record)
{
    // The empty text is excluded explicitly, since its count of zeros would equal its size as
    // well.
    return !record.isEmpty() && record.count(u'0') == record.size();
}

LiveDecode decode(const QString& record)
{
    LiveDecode out;
    if (record.isEmpty() || record.startsWith(QLatin1String("____")))
        return out;

    QString error;   // a backbone field: the record cannot be read
    QString damaged; // another field: only it is absent
    auto checked = [&](QString& said, const char* name, int from, int width) -> std::optional<int> {
        const QStringView text = field(record, from, width);
        if (auto v = NumberText::toInt(text); v && text.size() == width)
            return *v;
        if (said.isEmpty())
            said = QStringLiteral("%1 (positions %2-%3) is not a number: \"%4\"")
                       .arg(QLatin1String(name))
                       .arg(from)
                       .arg(from + width - 1)
                       .arg(text.toString());
        return std::nullopt;
    };
    auto required = [&](const char* name, int from, int width) { return checked(error, name, from, width).value_or(0); };
    auto readable = [&](const char* name, int from, int width) { return checked(damaged, name, from, width); };
    auto optional = [&](int from, int width) { return whole(record, from, width); };
    auto temperature = [&](int from) -> std::optional<int> {
        if (const auto v = optional(from, 3))
            return signedTenths(*v);
        return std::nullopt;
    };

    LiveData& d = out.data;
    d.t1 = signedTenths(required("T1", 1, 3));
    d.t2 = signedTenths(required("T2", 5, 3));
    d.t3 = temperature(9);
    d.t4 = temperature(13);
    if (d.t3 && d.t4)
        d.recoveryPercent = heatRecovery(d.t1, *d.t3, *d.t4);
    d.fanInPercent = optional(29, 3);
    d.fanOutPercent = optional(33, 3);
    if (record.size() >= 37) {
        d.mode = readable("mode", 37, 1);
        d.modeDamaged = !d.mode;
    }

    if (record.size() >= 40) {
        LiveIo io;
        for (int i = 0; i < 4; ++i)
            io.inputs[static_cast<size_t>(i)] = flag(record, 39 + 2 * i);
        io.bypass = flag(record, 47);
        io.ozone = flag(record, 51);
        io.relay1 = flag(record, 53);
        io.relay2 = flag(record, 55);
        io.ssr1 = flag(record, 57);
        io.ssr2 = flag(record, 59);
        io.autoBypass = flag(record, 61);
        // The filter must be a number when the record holds it; a record that ends before it,
        // or in the middle of it, does not carry it.
        if (record.size() >= 67)
            io.filterPercent = required("filter", 65, 3);
        if (const auto room = optional(69, 3))
            io.roomTempWhole = *room / 10;
        io.pressureHpa = optional(73, 4);
        io.humidityPercent = optional(78, 3);
        if (record.size() >= 89) {
            io.firmwareCode = readable("firmware", 85, 5);
            io.firmwareDamaged = !io.firmwareCode;
        }
        d.io = io;
    }
    if (record.size() > 96) {
        const QStringView v = field(record, 91, 3);
        d.wifiModuleVersion = v.left(1).toString() + u'.' + v.mid(1, 1).toString() + u'.' + v.mid(2, 1).toString();
    }
    if (record.size() >= 98)
        d.rssi = optional(95, 3);

    if (!error.isEmpty()) {
        out.status = LiveDecode::Status::Invalid;
        out.error = error;
        return out;
    }
    out.status = LiveDecode::Status::Ok;
    out.error = damaged;
    return out;
}

} // namespace LiveRecord
