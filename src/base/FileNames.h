#pragma once

#include <QString>

// Rules for names the program turns into files of its own folders.
namespace FileNames {

// A name Windows keeps for a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an extension
// and in any letter case): a file of that name cannot be made there, and opening it reaches the device.
bool isReservedOnWindows(const QString& name);

// An account's login as the name of a file or folder of its own: lower case (the login matches
// without regard to case), percent-encoded so that no separator, "..", ':' or dot survives, and
// never a name Windows keeps for a device (its first letter is encoded then, which no login's
// encoding gives otherwise). Without an extension.
QString accountFileName(const QString& login);
// The name before device names were avoided (files of older versions keep it).
QString accountFileNameBefore(const QString& login);

} // namespace FileNames
