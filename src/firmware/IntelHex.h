#pragma once

#include "base/Bilingual.h"

#include <QString>

#include <optional>

// A ".hex" image is checked before anything of it is sent: every record well formed with its
// checksum right, and an end-of-file record closing it. A damaged or cut file never reaches the unit.
namespace IntelHex {

// Why the text is not a whole Intel HEX file; nullopt when it is.
std::optional<Bilingual> problemInText(const QByteArray& text);
// The same for a file, read whole (each line as it is, however long); a file that cannot be read
// is a problem too.
std::optional<Bilingual> problemInFile(const QString& path);
// Only files named "*.hex" are checked; any other file is sent as it is.
bool isHexFile(const QString& path);

} // namespace IntelHex
