#pragma once

#include "firmware/Catalogue.h"

#include <QString>
#include <QStringList>

#include <optional>

// The cache file "FData.txt": what the last catalogue read found, so that the update window can
// show the list and install a downloaded image later, on the unit's configuration network and
// without internet access. One value a line, UTF-8, lines separated by CR LF.
namespace FirmwareCache {

inline const QString fileName = QStringLiteral("FData.txt");

struct Data
{
    int firmwareNumber = 0;  // the unit's running firmware when the cache was written
    int newVersion = 0;
    QString versionName;     // written, never read back
    QString installerFile;
    std::array<Catalogue::FirmwareRow, 3> firmware;
    QString wifiVersion = QStringLiteral("0.0.0"); // the unit's Wi-Fi module as it reported it
    QString newFunctions;
};

QStringList lines(const Data& data);
// The file as written: the lines joined by CR LF, UTF-8.
QByteArray content(const Data& data);
// Writes the whole file or nothing (a failed write keeps the previous file).
bool write(const QString& path, const Data& data, QString* error = nullptr);

// Applies a cache file's lines by the reading rules: each value is taken only when its line is
// there (and, from line 4 on, begins with its prefix); anything else leaves the value as it was.
// `newFunctionsLabel` gets line 11 and up to four lines after it.
void apply(const QStringList& fileLines, Data& data, QString& newFunctionsLabel);
// The file's lines, or nullopt when there is no file.
std::optional<QStringList> readLines(const QString& path);
// A file's content as its lines.
QStringList splitLines(const QByteArray& content);

} // namespace FirmwareCache
