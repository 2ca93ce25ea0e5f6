#pragma once

#include "base/Bilingual.h"

#include <QString>

#include <array>
#include <optional>

class DbSession;

// The version catalogue (table sx_version): the newest application, three controller firmware
// images per generation of the unit's controller, and the newest Wi-Fi module firmware.
namespace Catalogue {

// The controller generation whose columns are read for the unit's running firmware
// (major * 100 + minor): 4, 5 or 6; none outside 201..499, 501..599, 601..699.
std::optional<int> generationFor(int firmwareNumber);

// A catalogue firmware number as shown: "412" -> "4.12"; fewer than 2 characters -> "0".
QString formatFirmwareNumber(const QString& number);
// The unit's running firmware as shown: 412 -> "4.12", 5 -> "0.05"; empty for a number that is
// no version (below 0, over 9999).
QString firmwareVersionText(int firmwareNumber);

struct FirmwareRow
{
    QString number; // digits: the first is the major version, the rest the minor
    QString file;   // image file name on the FTP server
    bool shown() const { return number.size() > 1; }
};

struct Entries
{
    int newVersion = 0;        // last_ver
    QString versionName;       // ver_name
    QString installerFile;     // file_name
    QString newFunctions;      // new_functions
    std::array<FirmwareRow, 3> firmware;
    QString espVersion;        // ESP_ver
    QString espFileName;       // ESP_FileName
    QString espDetails;        // ESP_details
};

struct Read
{
    bool ok = false;  // all three rows were read
    int rowsRead = 0; // how far it got: the rows before a failure are kept
    Entries entries;
    QString error;
};
// Reads rows 1, 2 and 3 for a generation (4, 5 or 6).
Read read(DbSession& db, int generation);

// A name from the catalogue as a file of the update folder: its last path element (after '/' or
// '\\'), or empty when that cannot be a file of the folder on every system the program runs on,
// or would show as another name: empty, only dots, a ':' (a drive, a stream, or a resource of the
// program), a control character (NUL, CR, LF, C1 ...), an invisible or bidi character, a space
// other than the plain one, a trailing space or dot, a name Windows keeps for a device (CON,
// CONIN$, CLOCK$ ...), over 200 characters.
QString localName(const QString& catalogueName);
// What the user is told of a catalogue name localName() refuses.
Bilingual unusableName(const QString& catalogueName);

// The catalogue's one-line values hold no control character (they are kept one a line in the cache
// file) and its version numbers are version numbers: nullopt, or the first column that is not.
std::optional<QString> problemIn(const Entries& entries);

} // namespace Catalogue
