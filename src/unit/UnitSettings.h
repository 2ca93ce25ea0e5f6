#pragma once

#include <QString>
#include <QList>
#include <QStringList>

#include <array>

// One row of the weekly schedule: a daily block [onHour, offHour) with a mode and an output.
// An index of -1 means "nothing selected".
struct ScheduleRow
{
    bool active = false;
    int onHour = 0;
    int offHour = 1;
    int mode = 0;
    int output = 0;

    bool operator==(const ScheduleRow&) const = default;
};

// Everything the parameter records carry, as the main window holds it: edits as their texts
// (they may hold anything the user typed), combo boxes as item indexes, check boxes and switches
// as flags. The defaults are the window's.
struct UnitSettings
{
    // First tab
    int modeIndex = 0; // ComboRekuMode
    bool bypass = false;
    bool autoBypass = false;
    bool ozone = false;
    bool relay1 = false;
    bool relay2 = false;
    bool ssr1 = false;
    bool ssr2 = false;

    // "Ustawienia"
    QString summerTemp = QStringLiteral("19");
    QString backlight = QStringLiteral("20");
    int screenSaver = 1;
    int summerMode = 0;
    int language = 0;
    int autoHeater = 0; // 0 = "ON"
    QString heaterTemp = QStringLiteral("-1");

    // "Zaawansowane"
    std::array<QString, 8> fanSupply{QStringLiteral("90"), QStringLiteral("75"), QStringLiteral("90"),
                                     QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("40"),
                                     QStringLiteral("50"), QStringLiteral("60")};
    std::array<QString, 8> fanExtract{QStringLiteral("100"), QStringLiteral("85"), QStringLiteral("30"),
                                      QStringLiteral("20"),  QStringLiteral("35"), QStringLiteral("50"),
                                      QStringLiteral("60"),  QStringLiteral("70")};
    bool radioServer1 = false;
    bool tempNawiew = true;
    QString tempNawiewMin = QStringLiteral("19");
    QString tempNawiewMax = QStringLiteral("24");
    bool nagrzewnicaW = true;
    QString tempNagrzewW = QStringLiteral("20");
    int trybRegulacjiNawiewu = 2;
    bool kominek = true;
    QString kominekProc = QStringLiteral("10");
    QString tempRozmrazania = QStringLiteral("5");
    int trybRozmrazania = 0;
    bool tempMinPrzedRekuOn = true;
    QString tempMinPrzedReku = QStringLiteral("-5");
    bool gwc = true;
    QString gwcPraca = QStringLiteral("3");
    QString gwcStop = QStringLiteral("1");
    QString gwcTempLato = QStringLiteral("18");
    QString gwcTempZima = QStringLiteral("15");
    bool co2 = true;
    QString co2Proc = QStringLiteral("18");
    QString co2Nawiew = QStringLiteral("15");
    QString co2Wywiew = QStringLiteral("15");
    bool wilg = true;
    QString wilgProc = QStringLiteral("18");
    QString wilgNawiew = QStringLiteral("15");
    QString wilgWywiew = QStringLiteral("15");
    bool okap = true;
    QString okapProc = QStringLiteral("15");
    bool lazienka = true;
    QString lazienkaProc = QStringLiteral("15");
    bool gdyTrybOn = true;
    int gdyTrybOnOutput = 0; // "SSR 1", "SSR 2", "REL 1", "REL 2"

    std::array<ScheduleRow, 8> schedule{}; // Monday .. Sunday, then the whole week

    bool operator==(const UnitSettings&) const = default;
};

// Control names and member pointers of every setting, so the window binds them by table and
// messages can name a field.
namespace UnitSettingsFields {

struct Text
{
    const char* object;
    QString UnitSettings::*member;
    const char* caption; // how the window labels it
};
struct Flag
{
    const char* object;
    bool UnitSettings::*member;
};
struct Index
{
    const char* object;
    int UnitSettings::*member;
};

const QList<Text>& texts();      // the edits of the settings tab (fans excluded)
const QList<Flag>& settingsFlags(); // check boxes and the server radio of the settings tab
const QList<Index>& settingsIndexes(); // combo boxes of the settings tab
QString fanObject(int mode, bool supply);  // "EditMode1Naw" .. "EditMode8Wyw"

// Schedule row r (0..7): check box and the four combo boxes.
QString scheduleCheckBox(int row);
QString scheduleCombo(int row, const char* part); // part: "ON", "OFF", "MODE", "REL"
QString scheduleRowName(int row);                 // "Poniedziałek" .. "Cały tydzień"

// Check box -> the edits it enables.
struct Dependents
{
    const char* checkBox;
    QStringList edits;
};
const QList<Dependents>& dependents();

} // namespace UnitSettingsFields
