/*
 * Ties the names of window controls to the members of UnitSettings, so that code can walk a table
 * instead of naming each control. The tables are local statics, built on the first call and
 * returned by reference, so callers share one copy. Rows and modes count from zero in the
 * arguments and from one in the built control names. Names are plain strings: a misspelled one
 * still compiles and simply matches no control.
 */
#include "unit/UnitSettings.h"

namespace UnitSettingsFields {

using S = UnitSettings;

// Some spellings break the pattern, such as "EditGwctempLato" with its small t. The same names
// recur in dependents(), so a renamed control has to change in both tables.
const QList<Text>& texts()
{
    static const QList<Text> table{
        {"EditSummerTemp", &S::summerTemp, "Temp Lato. >"},
        {"EditBacklight", &S::backlight, "Podswietlenie"},
        {"EditGrzalkaTemp", &S::heaterTemp, "Autom. Grzalka < temp"},
        {"EditTempNawiewMin", &S::tempNawiewMin, "Temp. Nawiewu min"},
        {"EditTempNawiewMax", &S::tempNawiewMax, "Temp. Nawiewu max"},
        {"EditTempNagrzewW", &S::tempNagrzewW, "Temp. Za Nagrz."},
        {"EditKominek", &S::kominekProc, "Kominek Redukcja %"},
        {"EditTempRozmrazania", &S::tempRozmrazania, "Temp. Rozmrazania"},
        {"EditTempMinPrzedReku", &S::tempMinPrzedReku, "Temp. Min. Przed Reku"},
        {"EditGwcPraca", &S::gwcPraca, "GWC Praca"},
        {"EditGwcStop", &S::gwcStop, "GWC Stop"},
        {"EditGwctempLato", &S::gwcTempLato, "GWC Lato >"},
        {"EditGwcTempZima", &S::gwcTempZima, "GWC Zima <"},
        {"EditCO2proc", &S::co2Proc, "Jesli CO2 > %"},
        {"EditCO2Nawiew", &S::co2Nawiew, "CO2 Nawiew %"},
        {"EditCO2Wywiew", &S::co2Wywiew, "CO2 Wywiew %"},
        {"EditWilgProc", &S::wilgProc, "Jesli Wilg. > %"},
        {"EditWilgNawiew", &S::wilgNawiew, "Wilg. Nawiew %"},
        {"EditWilgWywiew", &S::wilgWywiew, "Wilg. Wywiew %"},
        {"EditOkapProc", &S::okapProc, "Okap (I1) %"},
        {"EditLazienkaProc", &S::lazienkaProc, "Lazienka (I2) %"},
    };
    return table;
}

// tempMinPrzedRekuOn is the switch, while tempMinPrzedReku without the suffix is the text of the
// edit that belongs to it.
const QList<Flag>& settingsFlags()
{
    static const QList<Flag> table{
        {"RadioServer1", &S::radioServer1},
        {"CheckBoxTempNawiew", &S::tempNawiew},
        {"CheckBoxNagrzewnicaW", &S::nagrzewnicaW}, {"CheckBoxKominek", &S::kominek},
        {"CheckBoxTempMinPrzedReku", &S::tempMinPrzedRekuOn}, {"CheckboxGWC", &S::gwc},
        {"CheckBoxCO2", &S::co2},                 {"CheckBoxWilg", &S::wilg},
        {"CheckBoxOkap", &S::okap},               {"CheckBoxLazienka", &S::lazienka},
        {"CheckBoxGdyTrybON", &S::gdyTrybOn},
    };
    return table;
}

// The members hold item positions, not item texts, so reordering the items of a combo box changes
// what an already held index selects.
const QList<Index>& settingsIndexes()
{
    static const QList<Index> table{
        {"ComboBoxScreenSaver", &S::screenSaver},
        {"ComboBoxSummerMode", &S::summerMode},
        {"ComboBoxLanguage", &S::language},
        {"ComboAutoGrzalka", &S::autoHeater},
        {"ComboBoxTrybRegulacjiNawiewu", &S::trybRegulacjiNawiewu},
        {"ComboBoxTrybRozmrazania", &S::trybRozmrazania},
        {"ComboBoxGdyTrybON", &S::gdyTrybOnOutput},
    };
    return table;
}

QString fanObject(int mode, bool supply)
{
    // The mode is also the position in fanSupply and fanExtract: mode 2 with supply false gives
    // "EditMode3Wyw", the control for the third extract value.
    return QStringLiteral("EditMode%1%2").arg(mode + 1).arg(supply ? QStringLiteral("Naw") : QStringLiteral("Wyw"));
}

QString scheduleCheckBox(int row)
{
    static const char* const names[] = {"CheckBoxPon", "CheckBoxWto", "CheckBoxSro", "CheckBoxCzw",
                                        "CheckBoxPia", "CheckBoxSob", "CheckBoxNdz", "CheckBoxPN"};
    // The array is read without a range check, so row must be 0 to 7. The order follows
    // UnitSettings::schedule, with the whole week last.
    return QString::fromLatin1(names[row]);
}

// Row 0 with "MODE" gives "ComboBoxH1Mode", row 1 gives "ComboBoxH2MODE". Qt compares object names
// case-sensitively, so without the exception the first row's mode combo would not be found.
QString scheduleCombo(int row, const char* part)
{
    // Row 1 spells its mode combo "Mode"; the others "MODE".
    QString p = QString::fromLatin1(part);
    if (row == 0 && p == QLatin1String("MODE"))
        p = QStringLiteral("Mode");
    return QStringLiteral("ComboBoxH%1%2").arg(row + 1).arg(p);
}

QString scheduleRowName(int row)
{
    static const QStringList names = {
        QStringLiteral("Poniedziałek"), QStringLiteral("Wtorek"), QStringLiteral("Środa"),
        QStringLiteral("Czwartek"),     QStringLiteral("Piątek"), QStringLiteral("Sobota"),
        QStringLiteral("Niedziela"),    QStringLiteral("Cały tydzień")};
    // These names open the messages of the schedule check, so their order must stay that of the
    // schedule rows.
    return names.at(row);
}

// Lists only check boxes that govern edits: "CheckBoxGdyTrybON" has none here, and
// "EditTempRozmrazania" appears under no check box.
const QList<Dependents>& dependents()
{
    static const QList<Dependents> table = {
        {"CheckBoxTempNawiew", {QStringLiteral("EditTempNawiewMin"), QStringLiteral("EditTempNawiewMax")}},
        {"CheckBoxNagrzewnicaW", {QStringLiteral("EditTempNagrzewW")}},
        {"CheckBoxKominek", {QStringLiteral("EditKominek")}},
        {"CheckBoxTempMinPrzedReku", {QStringLiteral("EditTempMinPrzedReku")}},
        {"CheckboxGWC",
         {QStringLiteral("EditGwcPraca"), QStringLiteral("EditGwcStop"), QStringLiteral("EditGwctempLato"),
          QStringLiteral("EditGwcTempZima")}},
        {"CheckBoxCO2", {QStringLiteral("EditCO2proc"), QStringLiteral("EditCO2Nawiew"), QStringLiteral("EditCO2Wywiew")}},
        {"CheckBoxWilg", {QStringLiteral("EditWilgProc"), QStringLiteral("EditWilgNawiew"), QStringLiteral("EditWilgWywiew")}},
        {"CheckBoxOkap", {QStringLiteral("EditOkapProc")}},
        {"CheckBoxLazienka", {QStringLiteral("EditLazienkaProc")}},
    };
    return table;
}

} // namespace UnitSettingsFields
