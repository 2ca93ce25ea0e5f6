#pragma once

#include <QString>

// Rules for names the program turns into files of its own folders.
namespace FileNames {

// A name Windows keeps for a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an extension
// and in any letter case): a file of that name cannot be made there, and opening it reaches the device.
bool isReservedOnWindows(const QString& name);

} // namespace FileNames
