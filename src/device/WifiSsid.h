#pragma once

#include <QString>
#include <QStringList>

// Which Wi-Fi network the host is on. The result is the SSID, the marker "localization OFF" when
// the system will not name it for lack of location permission, or empty (no Wi-Fi, no answer).
namespace WifiSsid {

inline const QString configNetwork = QStringLiteral("Vantorel_Config");
inline const QString locationOff = QStringLiteral("localization OFF");

// Windows: the output of "netsh wlan show interfaces".
QString parseNetsh(const QString& output);
// Linux: the output of "nmcli -t -f ACTIVE,SSID device wifi list".
QString parseNmcli(const QString& output);

struct Source
{
    QString fixedAnswer;  // used as the answer when set
    QString answerFile;   // the file's first line is the answer when set (read at every query)
};

// The host's current network: runs the platform's query as a process (argument vector, no shell) and
// gives up after `timeoutMs`. Blocks: call it off the GUI thread.
QString currentWifiSsid(const Source& source, int timeoutMs = 5000);

} // namespace WifiSsid
