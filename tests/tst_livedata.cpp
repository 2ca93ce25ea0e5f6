/*
 * Checks how LiveRecord turns a unit's fixed-position text record into LiveData, and how it
 * derives heat recovery, signal strength and display texts from the numbers. Most decoding tests
 * start from fullRecord(), overwrite or cut one part of it, decode the result and compare status
 * and fields. Positions in put() count from 1, while the QString::replace calls in the tests use
 * offsets from 0, so position 37 is offset 36. The expected results separate three cases: a record
 * with nothing to show, a record refused because a required field is not a number, and a usable
 * record whose missing or unreadable fields are simply absent.
 */
#include "cloud/LiveData.h"

#include <QTest>

namespace {

// Overwrites in place: it removes as many characters as it inserts, so the record keeps its length
// and later fields stay at their positions. The text must fit before the end of the record; the
// last call below writes positions 95 to 97 of 98.
void put(QString& r, int pos, const char* text)
{
    r.replace(pos - 1, static_cast<int>(qstrlen(text)), QString::fromLatin1(text));
}

// A full 98-character record: T1 5,2, T2 -0,5, T3 18,0, T4 22,0, fans 55/60, mode 5, inputs 1 and 3,
// bypass, relay 2, SSR 1, auto bypass, filter 87, room 21,4 C, 1013 hPa, 46 %, firmware 3.02,
// Wi-Fi module 1.0.4, signal -65 dBm. Unread positions hold ';'.
QString fullRecord()
{
    // Filling the whole length first lets the puts run in any order. 98 is also the shortest
    // length at which the signal field is decoded, so a shorter base would lose it.
    QString r(98, u';');
    put(r, 1, "052");
    put(r, 5, "605");
    put(r, 9, "180");
    put(r, 13, "220");
    put(r, 29, "055");
    put(r, 33, "060");
    put(r, 37, "5");
    // The one-digit flags sit on odd positions, 39 to 45 for the four inputs and up to 61 for the
    // outputs and auto bypass. Zeros and ones are mixed so that reading a neighbouring flag by
    // mistake is likely to show.
    put(r, 39, "1");
    put(r, 41, "0");
    put(r, 43, "1");
    put(r, 45, "0");
    put(r, 47, "1");
    put(r, 51, "0");
    put(r, 53, "0");
    put(r, 55, "1");
    put(r, 57, "1");
    put(r, 59, "0");
    put(r, 61, "1");
    put(r, 65, "087");
    put(r, 69, "214");
    put(r, 73, "1013");
    put(r, 78, "046");
    put(r, 85, "00770");
    put(r, 91, "104");
    put(r, 95, "065");
    return r;
}

} // namespace

// Each slot with a _data partner runs once per row, and QFETCH picks the columns by name, so the
// names and types in both must match. No state is kept between rows: each test builds its own
// record.
class TestLiveData : public QObject
{
    Q_OBJECT
private slots:
    void airTemperature_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        // The field is in tenths of a degree, and values from 600 up are negative, counted down
        // from 600: 712 gives 600 - 712 = -112, shown as -11,2. So 599 is the highest reading and
        // 999 the lowest, and 600 must show as 0,0 without a minus sign.
        QTest::newRow("zero") << "000" << "0,0 `C";
        QTest::newRow("highest") << "599" << "59,9 `C";
        QTest::newRow("negative zero") << "600" << "0,0 `C";
        QTest::newRow("minus half") << "605" << "-0,5 `C";
        QTest::newRow("lowest") << "999" << "-39,9 `C";
        QTest::newRow("ordinary") << "215" << "21,5 `C";
        QTest::newRow("minus 11.2") << "712" << "-11,2 `C";
    }
    void airTemperature()
    {
        QFETCH(QString, field);
        QFETCH(QString, shown);
        QString record = fullRecord();
        record.replace(0, 3, field);
        const LiveDecode d = LiveRecord::decode(record);
        QCOMPARE(d.status, LiveDecode::Status::Ok);
        QCOMPARE(LiveRecord::airTemperatureText(d.data.t1), shown);
    }

    void heatRecovery_data()
    {
        QTest::addColumn<int>("t1");
        QTest::addColumn<int>("t3");
        QTest::addColumn<int>("t4");
        QTest::addColumn<int>("percent");
        // Temperatures are in tenths. The result is (T3 - T1) / (T4 - T1) in percent, here 160 /
        // 200 = 80, and it is held between 20 and 99.
        QTest::newRow("ordinary 80%") << 0 << 160 << 200 << 80;
        // 5 / 8 is 62.5 and 7 / 8 is 87.5. The pair pins rounding of halves to the even neighbour,
        // since rounding halves up would give 63 in the first row.
        QTest::newRow("half goes to even, down") << 0 << 5 << 8 << 62;   // 62.5
        QTest::newRow("half goes to even, up") << 0 << 7 << 8 << 88;     // 87.5
        // (20 - 100) / (200 - 100) is -0.8. The sign is dropped before the limits apply, otherwise
        // the result would be the lower limit of 20.
        QTest::newRow("negative ratio by magnitude") << 100 << 20 << 200 << 80;
        // With T4 equal to T1 the divisor would be zero, so the difference T3 - T1 in whole
        // degrees takes the place of the ratio: 5 tenths are 0.5, hence 50 %. In the next row 20
        // degrees would be 2000 % and is cut to 99.
        QTest::newRow("T4 equals T1: T3-T1 in degrees") << 100 << 105 << 100 << 50; // 0.5 -> 50 %
        QTest::newRow("T4 equals T1, large") << 100 << 300 << 100 << 99;
        QTest::newRow("clamped above") << 0 << 300 << 200 << 99;
        QTest::newRow("clamped below") << 0 << 10 << 200 << 20;
        // Zero difference over zero difference still gives a number, the lower limit.
        QTest::newRow("all equal") << 50 << 50 << 50 << 20;
    }
    void heatRecovery()
    {
        QFETCH(int, t1);
        QFETCH(int, t3);
        QFETCH(int, t4);
        QFETCH(int, percent);
        QCOMPARE(LiveRecord::heatRecovery(t1, t3, t4), percent);
    }

    void decodesByLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("io");
        QTest::addColumn<bool>("wifiVersion");
        QTest::addColumn<bool>("signal");
        // The rows sit on both sides of each length limit: the inputs and outputs appear from 40
        // characters, the Wi-Fi module version from 97 and the signal from 98. Anything longer
        // decodes like a full record.
        QTest::newRow("39") << 39 << false << false << false;
        QTest::newRow("40") << 40 << true << false << false;
        QTest::newRow("96") << 96 << true << false << false;
        QTest::newRow("97") << 97 << true << true << false;
        QTest::newRow("98") << 98 << true << true << true;
        QTest::newRow("longer") << 120 << true << true << true;
    }
    void decodesByLength()
    {
        QFETCH(int, length);
        QFETCH(bool, io);
        QFETCH(bool, wifiVersion);
        QFETCH(bool, signal);
        // The last argument makes leftJustified cut as well as pad, so one call yields both the
        // 39-character record and the 120-character one. Padding goes on the right and moves no
        // field.
        const QString record = fullRecord().leftJustified(length, u'0', true);
        const LiveDecode d = LiveRecord::decode(record);
        QCOMPARE(d.status, LiveDecode::Status::Ok);
        QCOMPARE(d.data.t1, 52);
        QCOMPARE(d.data.t3, std::optional<int>(180));
        QCOMPARE(d.data.fanInPercent, std::optional<int>(55));
        QCOMPARE(d.data.fanOutPercent, std::optional<int>(60));
        // The index counts from 0 while the record's mode digit counts from 1, so digit 5 is index
        // 4.
        QCOMPARE(d.data.modeIndex(), 4);
        QCOMPARE(d.data.io.has_value(), io);
        QCOMPARE(d.data.wifiModuleVersion.has_value(), wifiVersion);
        QCOMPARE(d.data.rssi.has_value(), signal);
    }

    void fullRecordFields()
    {
        const LiveDecode d = LiveRecord::decode(fullRecord());
        QCOMPARE(d.status, LiveDecode::Status::Ok);
        const LiveData& v = d.data;
        QCOMPARE(v.t2, -5);
        QCOMPARE(v.t4, std::optional<int>(220));
        QCOMPARE(v.recoveryPercent, std::optional<int>(76)); // (18,0-5,2)/(22,0-5,2) = 0,7619
        // A failed QVERIFY leaves the test function, so the dereferences of io below run only when
        // it is present.
        QVERIFY(v.io);
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QCOMPARE(v.io->inputs, (std::array<bool, 4>{true, false, true, false}));
        QVERIFY(v.io->bypass);
        QVERIFY(!v.io->ozone);
        QVERIFY(!v.io->relay1);
        QVERIFY(v.io->relay2);
        QVERIFY(v.io->ssr1);
        QVERIFY(!v.io->ssr2);
        QVERIFY(v.io->autoBypass);
        QCOMPARE(v.io->filterPercent, 87);
        // The filter field takes positions 65 to 67. A record of 64 characters still has its
        // inputs and outputs but no filter value.
        QVERIFY(!LiveRecord::decode(fullRecord().left(64)).data.io->filterPercent);
        QCOMPARE(v.t1, 52);
        // The field holds 214, yet the text shows 21,0: only whole degrees of the room temperature
        // are kept.
        QCOMPARE(LiveRecord::roomTemperatureText(v.io->roomTempWhole.value()), QStringLiteral("21,0 C"));
        QCOMPARE(v.io->pressureHpa, std::optional<int>(1013));
        QCOMPARE(v.io->humidityPercent, std::optional<int>(46));
        // The field 00770 has to give 3.02 as text and 302 as a plain number; 770 is 3 * 256 + 2.
        QCOMPARE(LiveRecord::firmwareText(v.io->firmwareCode.value()), QStringLiteral("Firmware ver 3.02"));
        QCOMPARE(LiveRecord::firmwareNumber(v.io->firmwareCode.value()), 302);
        QCOMPARE(*v.wifiModuleVersion, QStringLiteral("1.0.4"));
        // The signal is kept as the magnitude without its minus sign, so -65 dBm is 65.
        QCOMPARE(*v.rssi, 65);
    }

    void mode_data()
    {
        QTest::addColumn<QString>("digit");
        QTest::addColumn<int>("index");
        // Digits 1 to 9 map to indexes 0 to 8, one for each of the nine mode names. Zero and
        // non-digits give -1, so callers must check the index before using it on the list.
        QTest::newRow("off") << "9" << 8;
        QTest::newRow("airing") << "1" << 0;
        QTest::newRow("zero: none") << "0" << -1;
        QTest::newRow("not a digit: none") << "x" << -1;
    }
    void mode()
    {
        QFETCH(QString, digit);
        QFETCH(int, index);
        QString record = fullRecord();
        record.replace(36, 1, digit);
        QCOMPARE(LiveRecord::decode(record).data.modeIndex(), index);
        if (index >= 0)
            QCOMPARE(LiveRecord::modeNames().size(), 9);
    }

    void signal_data()
    {
        QTest::addColumn<int>("rssi");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("picture");
        // The percentage falls in a straight line from 100 at 30 to 0 at 90 and is held at both
        // ends: 65 gives (90 - 65) / 60 = 41.7, rounded to 42. The picture steps up at 25, 50 and
        // 75 %, each limit belonging to the higher picture, so 75 gives picture 1 and 76, at 23 %,
        // gives 0.
        QTest::newRow("30") << 30 << 100 << 3;
        QTest::newRow("below 30") << 12 << 100 << 3;
        QTest::newRow("90") << 90 << 0 << 0;
        QTest::newRow("beyond 90") << 120 << 0 << 0;
        QTest::newRow("65") << 65 << 42 << 1;
        QTest::newRow("45 is 75%") << 45 << 75 << 3;
        QTest::newRow("60 is 50%") << 60 << 50 << 2;
        QTest::newRow("75 is 25%") << 75 << 25 << 1;
        QTest::newRow("76") << 76 << 23 << 0;
    }
    void signal()
    {
        QFETCH(int, rssi);
        QFETCH(int, percent);
        QFETCH(int, picture);
        const auto s = LiveRecord::signalStrength(rssi);
        QCOMPARE(s.percent, percent);
        QCOMPARE(s.picture, picture);
    }

    void nothingToShow_data()
    {
        QTest::addColumn<QString>("record");
        QTest::newRow("empty") << QString();
        // Underscores stand where T1 would be. This must count as no data, not as a T1 that fails
        // to parse, although the fields after it are readable.
        QTest::newRow("marker") << QStringLiteral("____;605;180;220;000000");
    }
    void nothingToShow()
    {
        QFETCH(QString, record);
        QCOMPARE(LiveRecord::decode(record).status, LiveDecode::Status::NoData);
    }

    void fieldsThatMustBeNumbers_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("name");
        QTest::newRow("T1") << 0 << "T1";
        QTest::newRow("T2") << 4 << "T2";
        QTest::newRow("filter") << 64 << "filter";
    }
    void fieldsThatMustBeNumbers()
    {
        QFETCH(int, offset);
        QFETCH(QString, name);
        QString record = fullRecord();
        // The text begins and ends with a digit, so a parser that stopped at the first bad
        // character and accepted 1 would be caught.
        record.replace(offset, 3, QStringLiteral("1a2"));
        const LiveDecode d = LiveRecord::decode(record);
        QCOMPARE(d.status, LiveDecode::Status::Invalid);
        // The message has to open with the field's name and quote the text that was found, so that
        // a bad record can be traced to its field.
        QVERIFY2(d.error.startsWith(name + u' '), qPrintable(d.error));
        QVERIFY(d.error.contains(QLatin1String("\"1a2\"")));
    }

    // A field that is not a number is not known: it is absent, never 0 (and the recovery that
    // needs it is absent too).
    void otherFieldsThatAreNotNumbersAreAbsent()
    {
        QString record = fullRecord();
        record.replace(8, 3, QStringLiteral("abc"));   // T3
        record.replace(12, 3, QStringLiteral("x_x"));  // T4
        // The digit inside must not be picked out: the field counts as a number only as a whole.
        record.replace(28, 3, QStringLiteral("?5?"));  // supply fan
        record.replace(94, 3, QStringLiteral("--"));   // signal
        const LiveDecode d = LiveRecord::decode(record);
        QCOMPARE(d.status, LiveDecode::Status::Ok);
        QVERIFY(!d.data.t3);
        QVERIFY(!d.data.t4);
        QVERIFY(!d.data.recoveryPercent);
        QVERIFY(!d.data.fanInPercent);
        QVERIFY(!d.data.rssi);
        // A readable field next to an unreadable one keeps its value.
        QCOMPARE(d.data.fanOutPercent, std::optional<int>(60));
    }

    // A record cut short carries only the fields it holds whole.
    void recordsCutShort_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("filter");
        QTest::addColumn<bool>("room");
        QTest::addColumn<bool>("pressure");
        QTest::addColumn<bool>("firmware");
        QTest::newRow("40") << 40 << false << false << false << false;
        // Position 65 is only the first of the filter's three characters. Reading it alone would
        // give 0 instead of 87, so the field has to be absent while the record itself stays Ok.
        QTest::newRow("65: half a filter field") << 65 << false << false << false << false;
        QTest::newRow("67") << 67 << true << false << false << false;
        QTest::newRow("72") << 72 << true << true << false << false;
        QTest::newRow("80") << 80 << true << true << true << false;
        QTest::newRow("96") << 96 << true << true << true << true;
    }
    void recordsCutShort()
    {
        QFETCH(int, length);
        QFETCH(bool, filter);
        QFETCH(bool, room);
        QFETCH(bool, pressure);
        QFETCH(bool, firmware);
        const LiveDecode d = LiveRecord::decode(fullRecord().left(length));
        QCOMPARE(d.status, LiveDecode::Status::Ok);
        QVERIFY(d.data.io);
        QCOMPARE(d.data.io->filterPercent.has_value(), filter);
        QCOMPARE(d.data.io->roomTempWhole.has_value(), room);
        QCOMPARE(d.data.io->pressureHpa.has_value(), pressure);
        QCOMPARE(d.data.io->firmwareCode.has_value(), firmware);
        QVERIFY(!d.data.rssi);
    }
};

// Runs the tests without creating an application object, since these slots need no event loop.
QTEST_APPLESS_MAIN(TestLiveData)
#include "tst_livedata.moc"
