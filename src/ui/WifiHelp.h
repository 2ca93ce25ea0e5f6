#pragma once

#include "base/Bilingual.h"

class QWidget;

// What the user is told when the host is not on the unit's configuration network.
namespace WifiHelp {

// The system will not name the Wi-Fi network for lack of location permission: explain how to
// grant it and, where the platform has such a page, offer to open its location settings.
// Returns true when the settings page was opened.
bool showLocationHelp(QWidget* parent, Language lang);

Bilingual noConfigNetworkMessage();
void showNoConfigNetwork(QWidget* parent, Language lang);

} // namespace WifiHelp
