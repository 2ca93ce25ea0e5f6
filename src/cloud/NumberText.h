#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Number parsing and formatting for the unit's text records and the display. Parsing is strict
// (an optional sign followed by decimal digits, nothing else); display uses ',' as the decimal
// separator whatever the machine's locale.
namespace NumberText {

std::optional<int> toInt(QStringView text);
inline int toIntOr0(QStringView text) { return toInt(text).value_or(0); }

// num / den rounded to the nearest whole number, a half going to the even neighbour. den > 0.
long long divRoundHalfEven(long long num, long long den);

// Tenths as "d,d" (one decimal, comma), never "-0,0".
QString tenths(int tenthsValue);

} // namespace NumberText
