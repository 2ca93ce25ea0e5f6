/*
 * Tells the user, in the chosen language, how to get onto the Vantorel_Config network when it
 * cannot be detected or is not connected. The location help can lead on to the system's settings
 * page; the other message only informs, and its text is also available without a box.
 */
#include "ui/WifiHelp.h"

#include "ui/MessageBox.h"

#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

namespace WifiHelp {

// The result is true only on Windows, after a yes and a successful openUrl; declining and a failed
// opening both give false.
bool showLocationHelp(QWidget* parent, Language lang)
{
    const bool en = lang == Language::English;
    const QStringList lines =
        en ? QStringList{QStringLiteral("To detect the Vantorel_Config network, enable Location in Windows:"),
                         QStringLiteral("• Settings → Privacy & security → Location → Turn On"),
                         QStringLiteral("• Allow desktop apps to access location"), QString(), QStringLiteral("Open these settings now?")}
           : QStringList{QStringLiteral("Aby wykryć sieć Vantorel_Config, włącz Lokalizację w Windows:"),
                         QStringLiteral("• Ustawienia → Prywatność i zabezpieczenia → Lokalizacja → Włącz"),
                         QStringLiteral("• Zezwól aplikacjom klasycznym na dostęp do lokalizacji"), QString(),
                         QStringLiteral("Czy chcesz teraz otworzyć te ustawienia?")};
    const QString title = en ? QStringLiteral("Permission required") : QStringLiteral("Wymagane zezwolenie");
#ifdef Q_OS_WIN
    if (MessageBox::question(parent, title, lines.join(QStringLiteral("\r\n"))))
        return QDesktopServices::openUrl(QUrl(QStringLiteral("ms-settings:privacy-location")));
    return false;
#else
    // No such settings page here: the explanation alone.
    Q_UNUSED(title);
    // Of the five lines only the first three are kept, the heading and two steps; the blank line
    // and the question about opening the settings are dropped.
    MessageBox::information(parent, lines.mid(0, 3).join(QStringLiteral("\n")));
    return false;
#endif
}

Bilingual noConfigNetworkMessage()
{
    return {QStringLiteral("Brak połączenia z siecią Vantorel_Config. Włącz Lokalizację, połącz się z siecią i spróbuj ponownie."),
            QStringLiteral("No connection to the Vantorel_Config network. Enable Location, connect to the network, and try again.")};
}

void showNoConfigNetwork(QWidget* parent, Language lang)
{
    MessageBox::information(parent, noConfigNetworkMessage().in(lang));
}

} // namespace WifiHelp
