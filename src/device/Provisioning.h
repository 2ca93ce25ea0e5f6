#pragma once

#include "base/Bilingual.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <variant>

// The 80-byte frame that gives the unit its home Wi-Fi credentials, and the checks before it.
namespace Provisioning {

struct Input
{
    QString ssid;
    QString password;
    QString routerIp;
    QString gateway;
    bool dynamicIp = true;
};

// The first failed check of the fields, before anything is saved or sent: lengths (30 for the
// SSID, 29 for the password since the frame keeps only 29 of its characters, 16 for the
// addresses in static mode) and characters that one byte cannot carry.
std::optional<Bilingual> checkFields(const Input& in);

// Dotted address -> four octets, or the error to show.
std::variant<std::array<quint8, 4>, Bilingual> parseAddress(const QString& text);

// The frame: "SECO", SSID (30), password (30, its last byte overwritten by the address),
// address (4), gateway (4), dynamic flag (1), 8 zero bytes.
QByteArray buildFrame(const Input& in, const std::array<quint8, 4>& ip, const std::array<quint8, 4>& gateway);

inline constexpr int maxSsid = 30;
inline constexpr int maxPassword = 29;
inline constexpr int maxAddress = 16;

} // namespace Provisioning
