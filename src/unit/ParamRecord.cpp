/*
 * Turns the settings into the written record and fills them from a reported one. encode() appends
 * fields one after another through Builder, so the order of its calls is the layout; a field that
 * fails is noted, the build runs on, and the record is emptied at the end. load() reads by
 * character position instead, and its positions belong to the reported layout, not to what
 * encode() produces. Only the schedule block has the same form in both.
 */
#include "unit/ParamRecord.h"

#include "cloud/NumberText.h"

#include <cstdlib>
#include <optional>

namespace {

// Pads but never cuts: "7" becomes "007", while a text of four characters stays four long.
QString pad3(const QString& text)
{
    return text.size() >= 3 ? text : QString(3 - text.size(), u'0') + text;
}

QString digits(int v, int width)
{
    return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
}

QString flag(bool on)
{
    return on ? QStringLiteral("1_") : QStringLiteral("0_");
}

// The width is a minimum: 10 in width 1 gives "A", but 16 gives "10" and lengthens the field.
QString hex(int v, int width)
{
    return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0')).toUpper();
}

// Decimal value of a hexadecimal text; characters other than 0-9, A-F, a-f count as 0.
int lenientHex(QStringView text)
{
    int v = 0;
    for (QChar c : text) {
        int d = 0;
        if (c >= u'0' && c <= u'9')
            d = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'F')
            d = c.unicode() - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            d = c.unicode() - u'a' + 10;
        // "1F" gives 1 * 16 + 15 = 31; an odd character still takes up its place, so "G2" gives 2.
        v = v * 16 + d;
    }
    return v;
}

// Collects the record's text and the first failure. It works on the caller's settings by
// reference, so numbers normalised here show up in the caller's object.
class Builder
{
public:
    explicit Builder(UnitSettings& s) : m_s(s) {}

    // The integer in an edit; remembers the first edit that does not hold one.
    int number(QString UnitSettings::*member, const char* object)
    {
        const QString& text = m_s.*member;
        if (auto v = NumberText::toInt(text))
            return *v;
        fail(object, text);
        return 0;
    }
    void fail(const char* object, const QString& text)
    {
        // Later failures are dropped, so the name and text reported belong to the first bad field
        // in record order.
        if (m_out.badField.isEmpty()) {
            m_out.badField = QString::fromLatin1(object);
            m_out.badText = text;
        }
    }
    // Integer written back into its edit as plain decimal, then padded to 3 characters.
    void normalised3(QString UnitSettings::*member, const char* object)
    {
        const int v = number(member, object);
        // After a failure nothing more is written back. number() returns 0 for a text that is no
        // number, and without this test that 0 would replace what the user typed.
        if (m_out.badField.isEmpty())
            m_s.*member = QString::number(v);
        add(pad3(QString::number(v)) + u'_');
    }
    // A list's item number as its one digit; a number outside lo..hi (no item, or none the list
    // has) stops the build instead of shifting every later field.
    void index(int v, const char* object, int lo = 0, int hi = 9)
    {
        if (v < lo || v > hi) {
            fail(object, QString::number(v));
            m_out.badIsIndex = true;
        }
        // The bound keeps the token within the list's range even after a failure; finish() then
        // drops the whole record.
        add(QString::number(qBound(lo, v, hi)));
    }
    void add(const QString& token) { m_out.record += token; }
    ParamRecord::Encoded finish()
    {
        // A caller never receives a partly valid record: one bad field empties all of it.
        if (!m_out.ok())
            m_out.record.clear();
        return m_out;
    }

private:
    UnitSettings& m_s;
    ParamRecord::Encoded m_out;
};

} // namespace

namespace ParamRecord {

QString summerLabel(const QString& summerTemp, bool english)
{
    return english ? QStringLiteral("If More Than ") + summerTemp + QStringLiteral(" C")
                   : QStringLiteral("Jesli wiecej niz ") + summerTemp + QStringLiteral("C");
}

// Each row takes 8 characters: the active flag, two hex digits for each hour, one each for mode
// and output, and "_". An active row from 22 to 6 with mode 3 and output 2 becomes "1160632_".
// Negative numbers are sent as 0.
QString encodeSchedule(const std::array<ScheduleRow, 8>& rows)
{
    QString out;
    for (const ScheduleRow& r : rows) {
        out += r.active ? u'1' : u'0';
        out += hex(qMax(r.onHour, 0), 2) + hex(qMax(r.offHour, 0), 2) + hex(qMax(r.mode, 0), 1) + hex(qMax(r.output, 0), 1);
        out += u'_';
    }
    return out;
}

// Reads rows at steps of 8 characters, so row 2 starts at offset 16. Values out of range fall back
// to on hour 0, off hour 1, mode 0 and output 0; a row past the end of the block loads as inactive
// with zeros.
void loadSchedule(QStringView block, std::array<ScheduleRow, 8>& rows)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const QStringView r = block.mid(static_cast<qsizetype>(i) * 8, 8);
        ScheduleRow& row = rows[i];
        row.active = r.size() > 0 && r[0] == u'1';
        const int on = lenientHex(r.mid(1, 2));
        const int off = lenientHex(r.mid(3, 2));
        const int mode = lenientHex(r.mid(5, 1));
        const int output = lenientHex(r.mid(6, 1));
        row.onHour = on >= 0 && on <= 23 ? on : 0;
        row.offHour = off >= 0 && off <= 23 ? off : 1;
        row.mode = mode < 9 ? mode : 0;
        row.output = output < 6 ? output : 0;
    }
}

Encoded encode(UnitSettings& s)
{
    using S = UnitSettings;
    Builder b(s);
    // The list counts from 0 and the record from 1. An index of -1 becomes 0, below the lower
    // bound, and stops the build.
    b.index(s.modeIndex + 1, "ComboRekuMode", 1, 9);
    b.add(QStringLiteral("_"));
    b.add(flag(s.bypass));
    b.add(flag(s.autoBypass));
    // Item 0 is the state sent as "1", and the same flag fills two fields in a row. load() turns a
    // reported "1" back into item 0.
    b.add(flag(s.autoHeater == 0));
    b.add(flag(s.autoHeater == 0));
    b.add(s.ozone ? QStringLiteral("1R") : QStringLiteral("0R"));
    b.add(flag(s.relay1));
    b.add(flag(s.relay2));
    b.add(flag(s.ssr1));
    b.add(flag(s.ssr2));
    b.add(s.summerTemp + u'_');
    // Cut first and then padded, so this field has exactly three characters.
    b.add(pad3(s.backlight.left(3)) + u'_');
    b.index(s.screenSaver, "ComboBoxScreenSaver");
    b.add(QStringLiteral("_"));
    b.add(QStringLiteral("0_"));
    b.index(s.summerMode, "ComboBoxSummerMode");
    b.add(QStringLiteral("G"));
    {
        // Only the first two characters count: "-12" is sent as 01.
        const QString head = s.heaterTemp.left(2);
        const auto v = NumberText::toInt(head);
        if (!v)
            b.fail("EditGrzalkaTemp", s.heaterTemp);
        b.add(digits(std::abs(v.value_or(0)), 2) + u'_');
    }
    b.index(s.language, "ComboBoxLanguage");
    b.add(QStringLiteral("_KK"));
    for (int k = 0; k < 16; ++k) {
        // Supply and extract alternate within a mode: k = 4 is fanSupply[2] and k = 5 is
        // fanExtract[2]. The last of the 16 values ends with the marker "_PR" instead of "_".
        const auto i = static_cast<size_t>(k / 2);
        b.add(pad3(k % 2 == 0 ? s.fanSupply[i] : s.fanExtract[i]) + (k == 15 ? QStringLiteral("_PR") : QStringLiteral("_")));
    }
    b.add(flag(s.radioServer1));
    b.add(flag(s.tempNawiew));
    // A number outside 1..99 is sent as 10 while the edit keeps its text; a text that is no number
    // still stops the build.
    auto twoDigits = [&](QString S::*m, const char* object) {
        int v = b.number(m, object);
        if (v < 1 || v > 99)
            v = 10;
        b.add(digits(v, 2) + u'_');
    };
    twoDigits(&S::tempNawiewMin, "EditTempNawiewMin");
    twoDigits(&S::tempNawiewMax, "EditTempNawiewMax");
    b.add(flag(s.nagrzewnicaW));
    twoDigits(&S::tempNagrzewW, "EditTempNagrzewW");
    b.index(s.trybRegulacjiNawiewu, "ComboBoxTrybRegulacjiNawiewu");
    b.add(QStringLiteral("_"));
    b.add(flag(s.kominek));
    {
        int v = b.number(&S::kominekProc, "EditKominek");
        if (v < 10 || v > 100)
            v = 10;
        b.add(digits(v, 3) + u'_');
    }
    b.normalised3(&S::tempRozmrazania, "EditTempRozmrazania");
    b.index(s.trybRozmrazania, "ComboBoxTrybRozmrazania");
    b.add(QStringLiteral("_"));
    b.add(flag(s.tempMinPrzedRekuOn));
    {
        const int v = b.number(&S::tempMinPrzedReku, "EditTempMinPrzedReku");
        // Four characters either way, with the sign in front of the zeros: -5 gives "-005" and 5
        // gives "0005".
        b.add((v < 0 ? u'-' + digits(-v, 3) : digits(v, 4)) + QStringLiteral("_GWC"));
    }
    b.add(flag(s.gwc));
    auto oneDigit = [&](QString S::*m, const char* object) {
        int v = b.number(m, object);
        if (v < 1 || v > 9)
            v = 1;
        b.add(QString::number(v) + u'_');
    };
    oneDigit(&S::gwcPraca, "EditGwcPraca");
    oneDigit(&S::gwcStop, "EditGwcStop");
    // Not padded: 8 is sent as "8_" and 12 as "12_", so the length of this field varies. The
    // fallback replaces numbers outside 1..50.
    auto gwcTemp = [&](QString S::*m, const char* object, int fallback) {
        int v = b.number(m, object);
        if (v < 1 || v > 50)
            v = fallback;
        b.add(QString::number(v) + u'_');
    };
    gwcTemp(&S::gwcTempLato, "EditGwctempLato", 10);
    gwcTemp(&S::gwcTempZima, "EditGwcTempZima", 12);
    b.add(flag(s.co2));
    b.normalised3(&S::co2Proc, "EditCO2proc");
    b.normalised3(&S::co2Nawiew, "EditCO2Nawiew");
    b.normalised3(&S::co2Wywiew, "EditCO2Wywiew");
    b.add(flag(s.wilg));
    b.normalised3(&S::wilgProc, "EditWilgProc");
    b.normalised3(&S::wilgNawiew, "EditWilgNawiew");
    b.normalised3(&S::wilgWywiew, "EditWilgWywiew");
    b.add(flag(s.okap));
    b.normalised3(&S::okapProc, "EditOkapProc");
    b.add(flag(s.lazienka));
    b.normalised3(&S::lazienkaProc, "EditLazienkaProc");
    b.add(flag(s.gdyTrybOn));
    b.index(s.gdyTrybOnOutput, "ComboBoxGdyTrybON");
    b.add(QStringLiteral("_HR"));
    b.add(encodeSchedule(s.schedule));
    return b.finish();
}

bool load(const QString& r, UnitSettings& s)
{
    // Checked before the first assignment, so a refused record leaves the settings untouched.
    if (r.isEmpty() || r.startsWith(QLatin1String("____")))
        return false;
    // Positions count from 1, hence the -1 for mid().
    auto field = [&](int pos, int width) { return QStringView(r).mid(pos - 1, width); };
    auto num = [&](int pos, int width) { return NumberText::toIntOr0(field(pos, width)); };
    auto text = [&](int pos, int width) { return QString::number(num(pos, width)); };
    auto tick = [&](int pos) { return num(pos, 1) == 1; };

    s.summerTemp = field(13, 2).toString();
    s.summerMode = num(18, 1);
    s.autoHeater = field(20, 1) == u'1' ? 0 : 1;
    // The record holds the number without its sign, so "012" is shown as "-12".
    s.heaterTemp = u'-' + text(22, 3);

    // A record of 30 characters or fewer fills only the fields above; the settings below keep
    // their earlier values.
    if (r.size() > 30) {
        // Four characters for each value, three digits and a separator: k = 0 is read at 28 and k
        // = 15 at 88, which puts the next field at 92.
        for (int k = 0; k < 16; ++k) {
            const auto i = static_cast<size_t>(k / 2);
            (k % 2 == 0 ? s.fanSupply[i] : s.fanExtract[i]) = text(28 + 4 * k, 3);
        }
        s.tempNawiew = tick(92);
        s.tempNawiewMin = text(94, 4);
        s.tempNawiewMax = text(99, 4);
        s.nagrzewnicaW = tick(104);
        s.tempNagrzewW = text(106, 4);
        s.trybRegulacjiNawiewu = num(111, 1);
        s.kominek = tick(113);
        s.kominekProc = text(115, 3);
        s.tempRozmrazania = text(119, 4);
        s.trybRozmrazania = num(124, 1);
        s.tempMinPrzedRekuOn = tick(126);
        s.tempMinPrzedReku = text(128, 4);
        s.gwc = tick(133);
        s.gwcPraca = text(135, 3);
        s.gwcStop = text(139, 3);
        s.gwcTempLato = text(143, 4);
        s.gwcTempZima = text(148, 4);
        s.co2 = tick(153);
        s.co2Proc = text(155, 3);
        s.co2Nawiew = text(159, 3);
        s.co2Wywiew = text(163, 3);
        s.wilg = tick(167);
        s.wilgProc = text(169, 3);
        s.wilgNawiew = text(173, 3);
        s.wilgWywiew = text(177, 3);
        s.okap = tick(181);
        s.okapProc = text(183, 3);
        s.lazienka = tick(187);
        s.lazienkaProc = text(189, 3);
        s.gdyTrybOn = tick(193);
        s.gdyTrybOnOutput = num(195, 1);
    }

    // The schedule is found by its marker, not by position. The size test asks for the two marker
    // characters plus the full 64 of the block: with the marker at offset 196, at least 262
    // characters.
    const qsizetype hr = r.indexOf(QLatin1String("HR"));
    if (hr >= 0 && r.size() >= hr + 1 + 65) {
        loadSchedule(QStringView(r).mid(hr + 2, 64), s.schedule);
    } else {
        // Without a complete block the rows are only switched off; their hours, modes and outputs
        // stay as they were.
        for (ScheduleRow& row : s.schedule)
            row.active = false;
    }
    return true;
}

} // namespace ParamRecord
