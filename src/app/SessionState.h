#pragma once

#include "base/Bilingual.h"
#include "base/Version.h"

#include <QString>

// State shared by the windows while the program runs.
struct SessionState
{
    static constexpr int versionNumber = VANTOREL_VERSION_NUMBER;
    static inline const QString softwareVersion = QStringLiteral(VANTOREL_VERSION_TEXT);

    bool isLoginOk = false;
    QString login;                 // account key of every per-account statement
    QString lastLogin;             // the account logged in to last (also before this run): whose cached updates are shown
    int serverNrFromRegistry = 0;
    int firmwareData1Ver = 0;      // unit firmware, major * 100 + minor
    QString firmwareLabel = QStringLiteral("Firmware ver: 0.00"); // as the main window shows it
    QString wifiFirmwareVersion = QStringLiteral("0.0.0");
    bool wifiConnected = false;
    Language language = Language::Polish; // as chosen on the main window's settings tab
};
