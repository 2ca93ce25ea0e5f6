#pragma once

#include "unit/UnitSettings.h"

#include <QString>

// The two layouts of the parameter record: the written record (Write_Param), built from the
// window's settings, and the reported record (Dev_param), read at fixed positions.
namespace ParamRecord {

struct Encoded
{
    QString record;      // empty when a field stopped the build
    QString badField;    // object name of the edit that is not a number
    QString badText;
    bool badIsIndex = false; // the field is a list whose item is outside it
    bool ok() const { return badField.isEmpty(); }
};

// Builds the written record. Writes the normalised numbers back into the edits that show them
// (defrost, CO2, humidity, hood, bathroom). Nothing else in `s` changes.
Encoded encode(UnitSettings& s);

// Loads a reported record into `s`. Returns false (and changes nothing) when the record is empty
// or starts with "____". Unconvertible fields load 0.
bool load(const QString& reported, UnitSettings& s);

// The 64-character schedule block shared by both layouts.
QString encodeSchedule(const std::array<ScheduleRow, 8>& rows);
void loadSchedule(QStringView block, std::array<ScheduleRow, 8>& rows);

// "Jesli wiecej niz 19C" / "If More Than 19 C".
QString summerLabel(const QString& summerTemp, bool english);

} // namespace ParamRecord
