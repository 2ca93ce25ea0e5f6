/*
 * Checks the Wi-Fi settings a user entered and packs them into the 80-byte frame for the unit.
 * checkFields() comes first, then parseAddress() turns each address text into four bytes, and
 * buildFrame() lays everything out at fixed offsets. buildFrame() checks nothing itself, so a
 * field that skipped the checks would be cut or altered without notice.
 */
#include "device/Provisioning.h"

#include "cloud/NumberText.h"

#include <QStringList>

namespace Provisioning {

namespace {

// The first character that one byte cannot carry (above U+00FF), if any.
std::optional<QChar> unsendable(const QString& text)
{
    // 'ó' (U+00F3) fits in one byte and passes, while 'ł' (U+0142) is returned.
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return c;
    return std::nullopt;
}

// Writes one byte per character and leaves the rest of the field as it was. The mask would turn
// 'ł' (U+0142) into 0x42, a 'B', which is why checkFields() refuses such characters beforehand.
void put(QByteArray& frame, int offset, const QString& text, int width)
{
    for (int k = 0; k < width && k < text.size(); ++k)
        frame[offset + k] = static_cast<char>(text.at(k).unicode() & 0xFF);
}

} // namespace

// Reports only the first problem found; an empty result means the fields can be sent. The
// addresses are checked for length only when dynamicIp is off, and their content is left to
// parseAddress().
std::optional<Bilingual> checkFields(const Input& in)
{
    if (in.ssid.size() > maxSsid)
        return Bilingual{QStringLiteral("Nazwa sieci SSID max 30 znaków. Prosze wprowadzic inna nazwe."),
                         QStringLiteral("Network Name SSID max 30 characters. Please use different SSID name")};
    if (in.password.size() > maxPassword)
        return Bilingual{QStringLiteral("Hasło do sieci Wi-Fi max 29 znaków. Prosze wprowadzic inne hasło."),
                         QStringLiteral("Network Password max 29 characters. Please use different password")};
    if (!in.dynamicIp) {
        if (in.routerIp.size() > maxAddress)
            return Bilingual{QStringLiteral("Adres IP max 16 znaków. Prosze wprowadzic inne IP."),
                             QStringLiteral("Network IP max 16 characters. Please use different IP")};
        if (in.gateway.size() > maxAddress)
            return Bilingual{QStringLiteral("Brama sieci max 16 znaków. Prosze wprowadzic inna brame."),
                             QStringLiteral("Network Gateway max 16 characters. Please use different Gateway")};
    }
    if (auto c = unsendable(in.ssid))
        return Bilingual{QStringLiteral("Nazwa sieci SSID zawiera znak, którego centrala nie przyjmie: \"%1\"").arg(*c),
                         QStringLiteral("Network Name SSID contains a character the unit cannot take: \"%1\"").arg(*c)};
    if (auto c = unsendable(in.password))
        return Bilingual{QStringLiteral("Hasło do sieci Wi-Fi zawiera znak, którego centrala nie przyjmie: \"%1\"").arg(*c),
                         QStringLiteral("Network Password contains a character the unit cannot take: \"%1\"").arg(*c)};
    return std::nullopt;
}

std::variant<std::array<quint8, 4>, Bilingual> parseAddress(const QString& text)
{
    const QStringList pieces = text.split(u'.');
    if (pieces.size() != 4)
        return Bilingual{QStringLiteral("Niepoprawny format adresu IP"), QStringLiteral("Invalid IP address format")};
    std::array<quint8, 4> out{};
    for (int i = 0; i < 4; ++i) {
        const auto v = NumberText::toInt(pieces.at(i));
        if (!v) {
            const QString notNumber = QStringLiteral("'%1' is not a valid integer value").arg(pieces.at(i));
            return Bilingual{notNumber, notNumber};
        }
        if (*v < 0 || *v > 255)
            return Bilingual{QStringLiteral("Adres IP zawiera niepoprawne wartości"),
                             QStringLiteral("The IP address holds values out of range")};
        out[static_cast<size_t>(i)] = static_cast<quint8>(*v);
    }
    return std::variant<std::array<quint8, 4>, Bilingual>(std::in_place_index<0>, out);
}

QByteArray buildFrame(const Input& in, const std::array<quint8, 4>& ip, const std::array<quint8, 4>& gateway)
{
    // Zero-filled, so short texts are padded with zeros and bytes 72 to 79 stay 0.
    QByteArray frame(80, '\0');
    frame.replace(0, 4, "SECO");
    put(frame, 4, in.ssid, 30);
    // These 30 bytes run from 34 to 63, and 63 is also the first address byte. The loop below must
    // therefore come after this line, and only 29 password characters (34 to 62) survive.
    put(frame, 34, in.password, 30);
    for (int i = 0; i < 4; ++i) {
        frame[63 + i] = static_cast<char>(ip[static_cast<size_t>(i)]);
        frame[67 + i] = static_cast<char>(gateway[static_cast<size_t>(i)]);
    }
    // The addresses are written even when this flag is 1, so the caller has to supply arrays in
    // both cases.
    frame[71] = in.dynamicIp ? 1 : 0;
    return frame;
}

} // namespace Provisioning
