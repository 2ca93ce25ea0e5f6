/*
 * Checks the rules applied to unit settings before they are used: the permitted range of typed
 * numbers, the clash between an output and the device that shares it, and the validation of the
 * weekly schedule. The tests are mostly tables, where a _data slot supplies rows and the slot of
 * the same name runs once per row. The functions under test are called directly on values, and the
 * conflict rules change their argument in place, so the tests look at the argument after the call.
 */
#include "unit/CommandWord.h"
#include "unit/Limits.h"
#include "unit/Schedule.h"

#include <QTest>

class TestLimitsSchedule : public QObject
{
    Q_OBJECT
private slots:
    // A value in range is kept, and anything else is replaced by a default belonging to that edit.
    // It isn't clamped to the nearest bound: 150 for CO2 gives 1, not 100.
    void limits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CO2 abc") << "EditCO2proc" << "abc" << "1";
        QTest::newRow("CO2 150") << "EditCO2proc" << "150" << "1";
        QTest::newRow("CO2 0") << "EditCO2proc" << "0" << "1";
        QTest::newRow("CO2 100") << "EditCO2proc" << "100" << "100";
        QTest::newRow("humidity 0") << "EditWilgProc" << "0" << "1";
        QTest::newRow("fan 9") << "EditMode3Naw" << "9" << "10";
        QTest::newRow("fan 100") << "EditMode8Wyw" << "100" << "100";
        QTest::newRow("fan 101") << "EditMode1Wyw" << "101" << "10";
        // An accepted number is written back in plain form, so the leading zero goes here, as does
        // the plus sign in "+3" below.
        QTest::newRow("fan leading zeros") << "EditMode1Naw" << "050" << "50";
        QTest::newRow("hood 5") << "EditOkapProc" << "5" << "10";
        QTest::newRow("bathroom 101") << "EditLazienkaProc" << "101" << "10";
        QTest::newRow("CO2 supply 9") << "EditCO2Nawiew" << "9" << "10";
        QTest::newRow("humidity extract 100") << "EditWilgWywiew" << "100" << "100";
        QTest::newRow("fireplace 5") << "EditKominek" << "5" << "5";
        QTest::newRow("fireplace 4") << "EditKominek" << "4" << "5";
        QTest::newRow("run hours 10") << "EditGwcPraca" << "10" << "10";
        QTest::newRow("stop hours 11") << "EditGwcStop" << "11" << "1";
        QTest::newRow("summer 40") << "EditGwctempLato" << "40" << "40";
        QTest::newRow("summer 41") << "EditGwctempLato" << "41" << "1";
        QTest::newRow("winter 0") << "EditGwcTempZima" << "0" << "1";
        QTest::newRow("supply min 4") << "EditTempNawiewMin" << "4" << "5";
        QTest::newRow("supply max 40") << "EditTempNawiewMax" << "40" << "40";
        QTest::newRow("after heater 41") << "EditTempNagrzewW" << "41" << "5";
        // The default need not be the lower bound: -20 is accepted for this edit, yet -25 turns
        // into 5.
        QTest::newRow("defrost -25") << "EditTempRozmrazania" << "-25" << "5";
        QTest::newRow("defrost -20") << "EditTempRozmrazania" << "-20" << "-20";
        QTest::newRow("defrost 30") << "EditTempRozmrazania" << "30" << "30";
        QTest::newRow("pre-exchanger 11") << "EditTempMinPrzedReku" << "11" << "-10";
        QTest::newRow("pre-exchanger -10") << "EditTempMinPrzedReku" << "-10" << "-10";
        QTest::newRow("pre-exchanger +3") << "EditTempMinPrzedReku" << "+3" << "3";
    }
    void limits()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        const auto range = Limits::rangeFor(edit);
        // The range is optional, so it has to be tested before it is dereferenced below.
        QVERIFY(range);
        QCOMPARE(Limits::checked(typed, *range), shown);
    }

    // These edits have no range at all, so a caller of rangeFor must be ready for an empty result.
    void editsWithoutCheck()
    {
        for (const char* e : {"EditSummerTemp", "EditBacklight", "EditGrzalkaTemp"})
            QVERIFY(!Limits::rangeFor(QString::fromLatin1(e)));
    }

    void outputConflict_data()
    {
        QTest::addColumn<bool>("onModeOutput");
        QTest::addColumn<int>("output");
        QTest::addColumn<bool>("heater");
        QTest::addColumn<bool>("gwc");
        QTest::newRow("SSR 1 clears the heater") << true << 0 << false << true;
        QTest::newRow("SSR 2 clears the ground exchanger") << true << 1 << true << false;
        QTest::newRow("REL 1 clears nothing") << true << 2 << true << true;
        QTest::newRow("REL 2 clears nothing") << true << 3 << true << true;
        // Output 0 would clear the heater if the box were ticked; unticked, the output number has
        // no effect.
        QTest::newRow("not ticked") << false << 0 << true << true;
    }
    void outputConflict()
    {
        QFETCH(bool, onModeOutput);
        QFETCH(int, output);
        QFETCH(bool, heater);
        QFETCH(bool, gwc);
        // Neither flag is set before the first call, so the expected true values also rely on a
        // new UnitSettings having both ticked.
        UnitSettings s;
        s.gdyTrybOn = onModeOutput;
        s.gdyTrybOnOutput = output;
        Limits::applyOutputConflict(s);
        QCOMPARE(s.nagrzewnicaW, heater);
        QCOMPARE(s.gwc, gwc);
        // The rule never ticks a box again.
        s.nagrzewnicaW = false;
        // With both flags off, a second call must leave them off. This catches a rule that assigns
        // the flags from the output instead of just clearing them.
        s.gwc = false;
        Limits::applyOutputConflict(s);
        QVERIFY(!s.nagrzewnicaW && !s.gwc);
    }

    void schedule_data()
    {
        QTest::addColumn<QList<int>>("week");   // active, on, off (empty: inactive default)
        QTest::addColumn<QList<int>>("monday");
        QTest::addColumn<bool>("weekActive");
        QTest::addColumn<bool>("mondayActive");
        QTest::addColumn<QStringList>("messages");
        const QString midnight = QStringLiteral("OFF musi być większe od ON. Blok nie może przechodzić przez 00:00.");
        QTest::newRow("Monday 22-02") << QList<int>{} << QList<int>{1, 22, 2} << false << false
                                      << QStringList{QStringLiteral("Poniedziałek: zdezaktywowałem harmonogram, bo ") + midnight};
        // Equal hours are refused like reversed ones: OFF has to be strictly later than ON.
        QTest::newRow("Monday 10-10") << QList<int>{} << QList<int>{1, 10, 10} << false << false
                                      << QStringList{QStringLiteral("Poniedziałek: zdezaktywowałem harmonogram, bo ") + midnight};
        // The OFF hour isn't part of a block, so 8-12 and 12-14 share no time and both stay
        // active.
        QTest::newRow("touching blocks") << QList<int>{1, 8, 12} << QList<int>{1, 12, 14} << true << true << QStringList{};
        // Both blocks cover 11 to 12. The day gives way and the whole-week row stays active.
        QTest::newRow("overlap") << QList<int>{1, 8, 12} << QList<int>{1, 11, 13} << true << false
                                 << QStringList{QStringLiteral("Poniedziałek: zdezaktywowałem harmonogram, bo godziny nachodzą "
                                                               "na ustawienie \"Cały tydzień\".")};
        // A week block of 20 to 6 would cover 21-23 if it could run through midnight. It is
        // switched off as invalid instead, so Monday has nothing to clash with and stays active.
        QTest::newRow("invalid week first") << QList<int>{1, 20, 6} << QList<int>{1, 21, 23} << false << true
                                            << QStringList{QStringLiteral("Cały tydzień: zdezaktywowałem harmonogram, bo ") + midnight};
        // 9-10 lies inside 8-12, but an inactive week row takes no part in the overlap check.
        QTest::newRow("inactive week overlapping") << QList<int>{0, 8, 12} << QList<int>{1, 9, 10} << false << true << QStringList{};
        // Inactive rows aren't validated, so reversed hours in them bring no message.
        QTest::newRow("inactive reversed day") << QList<int>{} << QList<int>{0, 20, 6} << false << false << QStringList{};
    }
    void schedule()
    {
        QFETCH(QList<int>, week);
        QFETCH(QList<int>, monday);
        QFETCH(bool, weekActive);
        QFETCH(bool, mondayActive);
        QFETCH(QStringList, messages);
        // Rows 0 to 6 are Monday to Sunday and row 7 is the whole week. The braces zero the rows,
        // so the days not filled in are inactive and add no messages.
        std::array<ScheduleRow, 8> rows{};
        if (!week.isEmpty())
            rows[7] = {week[0] == 1, week[1], week[2], 0, 0};
        rows[0] = {monday[0] == 1, monday[1], monday[2], 0, 0};
        // The call returns the messages and switches off the offending rows in the same array, so
        // the checks below see its effect.
        QCOMPARE(Schedule::ValidateScheduleAndResolveConflicts(rows), messages);
        QCOMPARE(rows[7].active, weekActive);
        QCOMPARE(rows[0].active, mondayActive);
        QCOMPARE(rows[0].onHour, monday[1]); // hours are never changed
    }

    void scheduleMessagesInRowOrder()
    {
        std::array<ScheduleRow, 8> rows{};
        // The rows are filled out of order on purpose of the check below: messages must come with
        // the whole week first and then the days by index, here 7, 1, 2, 4, 6.
        rows[6] = {true, 5, 4, 0, 0};
        // -1 stands for "not chosen". By numbers alone -1 to 4 would pass as a valid block, so a
        // missing hour needs its own test.
        rows[2] = {true, -1, 4, 0, 0};
        // OFF is also below ON here, yet the expected message is about the missing hour, so that
        // test comes before the comparison.
        rows[1] = {true, 1, -1, 0, 0};
        // The hours 1-4 are valid and the fourth value, the mode, is missing. They also cover hour
        // 3 of the week row, but that row is already off for its equal hours, so no overlap is
        // reported.
        rows[4] = {true, 1, 4, -1, 0};
        rows[7] = {true, 3, 3, 0, 0};
        const QStringList m = Schedule::ValidateScheduleAndResolveConflicts(rows);
        QCOMPARE(m.size(), 5);
        QVERIFY(m[0].startsWith(QStringLiteral("Cały tydzień: ")));
        QCOMPARE(m[1], QStringLiteral("Wtorek: zdezaktywowałem harmonogram, bo Nie wybrano godziny OFF."));
        QCOMPARE(m[2], QStringLiteral("Środa: zdezaktywowałem harmonogram, bo Nie wybrano godziny ON."));
        QCOMPARE(m[3], QStringLiteral("Piątek: zdezaktywowałem harmonogram, bo Nie wybrano trybu pracy (Mode)."));
        QVERIFY(m[4].startsWith(QLatin1String("Niedziela: ")));
    }

};

// Runs without an application object, which is enough because nothing here needs an event loop or
// widgets.
QTEST_APPLESS_MAIN(TestLimitsSchedule)
#include "tst_limits_schedule.moc"
