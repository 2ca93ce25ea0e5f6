/*
 * Checks the conversion between UnitSettings, which holds the edits as text, flags and list
 * numbers, and the underscore-separated record text of a unit. On the way out, settings pass
 * Limits::applyOutputConflict and then ParamRecord::encode, and the tests look at total length,
 * token positions or the field reported as bad. The load tests use a different layout: the heater
 * value starts at position 34 in an encoded record but at 22 in a reported one. The two directions
 * therefore need separate position tables, and only the schedule block is tested as a round trip.
 */
#include "unit/Limits.h"
#include "unit/ParamRecord.h"

#include <QTest>

namespace {

// The three literals hold 106, 97 and 64 characters, 267 in all. The last is the schedule: eight
// rows of eight characters. The positions in tokens_data count from 1 through this text, so
// widening a token here shifts those after it.
const QString defaultRecord = QStringLiteral(
    "1_0_0_1_1_0R0_0_0_0_19_020_1_0_0G01_0_KK090_100_075_085_090_030_010_020_030_035_040_050_050_060_060_070_PR"
    "0_1_19_24_0_20_2_1_010_005_0_1_-005_GWC1_3_1_18_15_1_018_015_015_1_018_015_015_1_015_1_015_1_0_HR"
    "0000100_0000100_0000100_0000100_0000100_0000100_0000100_0000100_");

using Member = QString UnitSettings::*;

// The token that `member` produces, found by the text around it in a record built from defaults.
QString encodeWith(Member member, const QString& value)
{
    // Fresh defaults on each call, so the record differs from defaultRecord only through the one
    // edit. The conflict rule changes the settings, so it has to run before encoding. The whole
    // record is returned and the caller cuts out its token; a failed encode shows up as an empty
    // string.
    UnitSettings s;
    s.*member = value;
    Limits::applyOutputConflict(s);
    return ParamRecord::encode(s).record;
}

} // namespace

// Lets the pointer-to-member type travel through the data tables, which store values as QVariant.
// The macro specialises a Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Member)

class TestParamRecord : public QObject
{
    Q_OBJECT
private slots:
    void defaultsGiveTheKnownRecord()
    {
        UnitSettings s;
        QVERIFY(Limits::applyOutputConflict(s)); // "SSR 1" on-mode output clears the secondary heater
        QVERIFY(!s.nagrzewnicaW);
        const auto e = ParamRecord::encode(s);
        QVERIFY(e.ok());
        // 203 characters up to and including "HR", plus 8 x 8 for the schedule. Checking the
        // length first makes a width error show as a number before the long text comparison.
        QCOMPARE(e.record.size(), 267);
        QCOMPARE(e.record, defaultRecord);
    }

    // Each row changes one edit and names the token it must produce and where it lands.
    void tokens_data()
    {
        // Column names and types must match the QFETCH lines in tokens() exactly, or the fetch
        // fails at run time.
        QTest::addColumn<Member>("member");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("position"); // 1-based start of the token in the record
        QTest::addColumn<QString>("token");
        // The heater token has room for two digits and carries no sign. "-12" is cut to "-1"
        // before the sign goes, so it gives the same "01" as "-1".
        QTest::newRow("heater -1") << &UnitSettings::heaterTemp << "-1" << 34 << "01_";
        QTest::newRow("heater -12: first two characters") << &UnitSettings::heaterTemp << "-12" << 34 << "01_";
        QTest::newRow("heater 7") << &UnitSettings::heaterTemp << "7" << 34 << "07_";
        // Three characters wide: longer text is cut from the right, shorter text is padded with
        // zeros on the left.
        QTest::newRow("backlight long") << &UnitSettings::backlight << "12345" << 24 << "123_";
        QTest::newRow("backlight 5") << &UnitSettings::backlight << "5" << 24 << "005_";
        // Padding goes in front of the whole text, sign included, so -5 becomes "0-5" and not
        // "-05". At -15 the three characters are already full.
        QTest::newRow("defrost -5") << &UnitSettings::tempRozmrazania << "-5" << 130 << "0-5_";
        QTest::newRow("defrost -15") << &UnitSettings::tempRozmrazania << "-15" << 130 << "-15_";
        QTest::newRow("defrost 005 normalised") << &UnitSettings::tempRozmrazania << "005" << 130 << "005_";
        // Here the sign comes first and the digits are padded to three after it. Without a minus a
        // zero takes the sign's place, so the token stays four characters wide: "-005", "0007".
        QTest::newRow("pre-exchanger -5") << &UnitSettings::tempMinPrzedReku << "-5" << 138 << "-005_GWC";
        QTest::newRow("pre-exchanger 0") << &UnitSettings::tempMinPrzedReku << "0" << 138 << "0000_GWC";
        QTest::newRow("pre-exchanger 7") << &UnitSettings::tempMinPrzedReku << "7" << 138 << "0007_GWC";
        // A value out of range is replaced by a fixed one, neither the nearest limit nor the
        // default: 51 gives 12, although the default 15 is accepted.
        QTest::newRow("winter 51 -> 12") << &UnitSettings::gwcTempZima << "51" << 155 << "12_";
        QTest::newRow("winter 5, no padding") << &UnitSettings::gwcTempZima << "5" << 155 << "5_";
        QTest::newRow("summer 0 -> 10") << &UnitSettings::gwcTempLato << "0" << 152 << "10_";
        QTest::newRow("run hours 10 -> 1") << &UnitSettings::gwcPraca << "10" << 148 << "1_";
        QTest::newRow("fireplace 5 -> 010") << &UnitSettings::kominekProc << "5" << 126 << "010_";
        QTest::newRow("fireplace 100") << &UnitSettings::kominekProc << "100" << 126 << "100_";
        // 0 is replaced by 10 while 5 in the next row is kept and padded, so this is no clamp to
        // the lower limit.
        QTest::newRow("supply min 0 -> 10") << &UnitSettings::tempNawiewMin << "0" << 111 << "10_";
        QTest::newRow("supply min 5") << &UnitSettings::tempNawiewMin << "5" << 111 << "05_";
        QTest::newRow("CO2 7") << &UnitSettings::co2Proc << "7" << 160 << "007_";
        QTest::newRow("hood 100") << &UnitSettings::okapProc << "100" << 188 << "100_";
    }
    void tokens()
    {
        QFETCH(Member, member);
        QFETCH(QString, value);
        QFETCH(int, position);
        QFETCH(QString, token);
        const QString record = encodeWith(member, value);
        // Positions count from 1 and mid() from 0. The tokens include the closing separator, so a
        // wrong width fails too: "5_" at 155 would not match "05_".
        QCOMPARE(record.mid(position - 1, token.size()), token);
    }

    void variableWidthTokensMoveLaterPositions()
    {
        // The default "19" disappears and nothing fills its place: 267 - 2 = 265. An empty summer
        // temperature is accepted, unlike the empty CO2 value in notANumberStopsTheBuild.
        QCOMPARE(encodeWith(&UnitSettings::summerTemp, QString()).size(), 265);
        // Index 20 is position 21, where "19" used to start. Now the closing separator is there,
        // followed by the backlight token "020".
        QCOMPARE(encodeWith(&UnitSettings::summerTemp, QString()).mid(20, 4), QStringLiteral("_020"));
        QCOMPARE(encodeWith(&UnitSettings::gwcTempZima, QStringLiteral("5")).size(), 266);
        // The winter token with its separator fills positions 155 to 157, so the last 110
        // characters start at 158. They must be unchanged, only one place earlier.
        QVERIFY(encodeWith(&UnitSettings::gwcTempZima, QStringLiteral("5")).endsWith(defaultRecord.right(110)));
    }

    void normalisedNumbersGoBackIntoTheEdits()
    {
        UnitSettings s;
        s.co2Proc = QStringLiteral("007");
        s.tempRozmrazania = QStringLiteral("+5");
        s.kominekProc = QStringLiteral("005");
        // encode() takes the settings by reference and rewrites some edits as plain numbers, so
        // the caller's object is part of the result.
        ParamRecord::encode(s);
        QCOMPARE(s.co2Proc, QStringLiteral("7"));
        QCOMPARE(s.tempRozmrazania, QStringLiteral("5"));
        QCOMPARE(s.kominekProc, QStringLiteral("005")); // the fireplace edit keeps its text
    }

    void notANumberStopsTheBuild_data()
    {
        QTest::addColumn<Member>("member");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("heater") << &UnitSettings::heaterTemp << "x1" << "EditGrzalkaTemp";
        QTest::newRow("fireplace") << &UnitSettings::kominekProc << "abc" << "EditKominek";
        QTest::newRow("CO2 empty") << &UnitSettings::co2Proc << "" << "EditCO2proc";
        QTest::newRow("pre-exchanger") << &UnitSettings::tempMinPrzedReku << "-" << "EditTempMinPrzedReku";
    }
    void notANumberStopsTheBuild()
    {
        QFETCH(Member, member);
        QFETCH(QString, value);
        QFETCH(QString, field);
        UnitSettings s;
        s.*member = value;
        // A copy taken before the call shows that encode() is all or nothing: on a bad field it
        // returns no partial record and leaves the edits as typed.
        const UnitSettings before = s;
        const auto e = ParamRecord::encode(s);
        QVERIFY(!e.ok());
        QCOMPARE(e.badField, field);
        QCOMPARE(e.badText, value);
        QVERIFY(e.record.isEmpty());
        QVERIFY(s == before); // nothing written back either
    }

    void loadsTheReportedRecord()
    {
        // A reported record as a unit writes it: fields at fixed positions, separators anywhere else.
        QString r(196, u'_');
        // Overwrites as many characters as it inserts, so the length stays 196 and the later
        // positions remain valid. Positions count from 1.
        auto put = [&](int pos, const char* text) { r.replace(pos - 1, int(qstrlen(text)), QString::fromLatin1(text)); };
        put(1, "1_0_");
        put(13, "22");
        put(18, "2");
        put(20, "1");
        put(22, "007");
        const char* fans[] = {"090", "100", "075", "085", "090", "030", "010", "020",
                              "030", "035", "040", "050", "050", "060", "060", "070"};
        // Sixteen values of three digits and a separator: the first starts at 28, the last at 28 +
        // 4 * 15 = 88. That last one, "070", ends up as fanExtract[7].
        for (int k = 0; k < 16; ++k)
            put(28 + 4 * k, fans[k]);
        put(92, "0");
        put(94, "0019");
        put(99, "0024");
        put(104, "1");
        put(106, "0020");
        put(111, "1");
        put(113, "1");
        put(115, "010");
        put(119, "-005");
        put(124, "2");
        put(126, "1");
        put(128, "-005");
        put(133, "0");
        put(135, "003");
        put(139, "001");
        put(143, "0045");
        put(148, "0015");
        put(153, "1");
        put(155, "018");
        put(159, "0x5"); // not a number: loads 0
        put(163, "015");
        put(167, "1");
        put(169, "018");
        put(173, "015");
        put(177, "015");
        put(181, "1");
        put(183, "015");
        put(187, "1");
        put(189, "015");
        put(193, "1");
        put(195, "3");
        // Each row is one active digit, two hex digits for each of two hours, one digit for mode,
        // one for output, and a filler. "10A1022_" reads as 1, 0A = 10, 10 = 16, 2, 2. Five rows
        // of zeros complete the eight.
        r += QStringLiteral("HR") + QStringLiteral("10A1022_") + QStringLiteral("1FFFF05_") + QStringLiteral("0081030_")
             + QString(5 * 8, u'0');

        UnitSettings s;
        QVERIFY(ParamRecord::load(r, s));
        QCOMPARE(s.summerTemp, QStringLiteral("22"));
        QCOMPARE(s.summerMode, 2);
        QCOMPARE(s.autoHeater, 0);
        // The record holds "007" without a sign; loading puts the minus in front.
        QCOMPARE(s.heaterTemp, QStringLiteral("-7"));
        QCOMPARE(s.fanSupply[0], QStringLiteral("90"));
        QCOMPARE(s.fanExtract[7], QStringLiteral("70"));
        QCOMPARE(s.tempNawiew, false);
        QCOMPARE(s.tempNawiewMin, QStringLiteral("19"));
        QCOMPARE(s.trybRegulacjiNawiewu, 1);
        QCOMPARE(s.tempRozmrazania, QStringLiteral("-5"));
        QCOMPARE(s.trybRozmrazania, 2);
        QCOMPARE(s.tempMinPrzedReku, QStringLiteral("-5"));
        QCOMPARE(s.gwc, false);
        QCOMPARE(s.gwcTempLato, QStringLiteral("45")); // loaded values are not range-checked
        QCOMPARE(s.co2Nawiew, QStringLiteral("0"));
        QCOMPARE(s.gdyTrybOnOutput, 3);
        // Schedule: hex hours and modes; FF hours fall back to 0 / 1; output 5 is the empty item.
        QCOMPARE(s.schedule[0], (ScheduleRow{true, 10, 16, 2, 2}));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(s.schedule[1], (ScheduleRow{true, 0, 1, 0, 5}));
        QCOMPARE(s.schedule[2], (ScheduleRow{false, 8, 16, 3, 0}));
        QVERIFY(!s.schedule[7].active);
    }

    void registrationRecordLoadsOnlyTheStart()
    {
        UnitSettings s;
        // Preset away from the default, so the test can tell a row that was switched off from one
        // that was reset.
        s.schedule[3].active = true;
        s.schedule[3].onHour = 5;
        // This is the text a new account gets as Dev_param. It is only eight characters long, yet
        // load() returns true: fields near the start take empty or zero values and the fans beyond
        // it are left alone.
        QVERIFY(ParamRecord::load(QStringLiteral("0T000L0_"), s));
        QCOMPARE(s.summerTemp, QString());
        QCOMPARE(ParamRecord::summerLabel(s.summerTemp, false), QStringLiteral("Jesli wiecej niz C"));
        QCOMPARE(s.summerMode, 0);
        QCOMPARE(s.autoHeater, 1);
        // No digits are there to read, so the value is 0, and the minus is still put in front.
        QCOMPARE(s.heaterTemp, QStringLiteral("-0"));
        QCOMPARE(s.fanSupply[0], QStringLiteral("90")); // untouched
        QVERIFY(!s.schedule[3].active);
        QCOMPARE(s.schedule[3].onHour, 5); // the combos keep their values
    }

    void scheduleBlockTooShortClearsRows()
    {
        UnitSettings s;
        for (auto& row : s.schedule)
            row.active = true;
        QString r = defaultRecord;
        r.replace(0, 1, QStringLiteral("1"));
        // Keeps "HR" and 63 of the 64 schedule characters. One missing character makes the whole
        // block unusable: no row is read and all are switched off, even those that were complete.
        QVERIFY(ParamRecord::load(r.left(r.indexOf(QLatin1String("HR")) + 2 + 63), s));
        for (const auto& row : s.schedule)
            QVERIFY(!row.active);
    }

    void nothingLoadsFromAnEmptyOrMarkedRecord()
    {
        UnitSettings s;
        s.summerTemp = QStringLiteral("25");
        QVERIFY(!ParamRecord::load(QString(), s));
        // Leading underscores mark a record that must not be loaded, however much text follows.
        QVERIFY(!ParamRecord::load(QStringLiteral("____1234567890"), s));
        QCOMPARE(s.summerTemp, QStringLiteral("25"));
    }

    void scheduleRoundTrip()
    {
        std::array<ScheduleRow, 8> rows{};
        // The first and last rows are filled, so a wrong row offset shows at either end of the
        // block. In hex 23 is 17, which gives "1", "08", "17", "8", "4" and the separator.
        rows[0] = {true, 8, 23, 8, 4};
        rows[7] = {true, 0, 17, 1, 5};
        const QString block = ParamRecord::encodeSchedule(rows);
        QCOMPARE(block.left(8), QStringLiteral("1081784_"));
        std::array<ScheduleRow, 8> back{};
        ParamRecord::loadSchedule(block, back);
        QVERIFY(back == rows);
    }

    // A list with no item, or a number no item has, never becomes a two-character token that
    // shifts every later field: the build stops and names the list.
    void listItemOutsideItsRangeStopsTheBuild_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<int>("value");
        QTest::newRow("no mode") << QStringLiteral("ComboRekuMode") << -1;
        // 12 would need two characters where the record has one.
        QTest::newRow("screen saver 12") << QStringLiteral("ComboBoxScreenSaver") << 12;
        QTest::newRow("language -1") << QStringLiteral("ComboBoxLanguage") << -1;
        QTest::newRow("output 10") << QStringLiteral("ComboBoxGdyTrybON") << 10;
    }
    void listItemOutsideItsRangeStopsTheBuild()
    {
        QFETCH(QString, object);
        QFETCH(int, value);
        UnitSettings s;
        if (object == QLatin1String("ComboRekuMode"))
            s.modeIndex = value;
        else if (object == QLatin1String("ComboBoxScreenSaver"))
            s.screenSaver = value;
        else if (object == QLatin1String("ComboBoxLanguage"))
            s.language = value;
        else
            s.gdyTrybOnOutput = value;
        const ParamRecord::Encoded e = ParamRecord::encode(s);
        QVERIFY(!e.ok());
        // Tells a bad list number from bad text, since both use badField and badText.
        QVERIFY(e.badIsIndex);
        QCOMPARE(e.badField, object);
        // The mode travels as its number (index + 1).
        QCOMPARE(e.badText, QString::number(object == QLatin1String("ComboRekuMode") ? value + 1 : value));
    }
};

// No application object or event loop is created; the conversions are plain calls and need
// neither.
QTEST_APPLESS_MAIN(TestParamRecord)
#include "tst_paramrecord.moc"
