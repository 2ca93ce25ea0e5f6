#pragma once

#include <QObject>

namespace Ui { class UpdateWindow; }
class WifiModuleWatch;
struct SessionState;

// The Wi-Fi module area of the update window: the catalogue's module version, and the update the
// unit fetches by itself when asked through the command word, with its 70-second countdown.
class WifiModulePanel : public QObject
{
    Q_OBJECT
public:
    WifiModulePanel(Ui::UpdateWindow& ui, const SessionState& session, WifiModuleWatch& watch, QObject* parent = nullptr);

    // The catalogue's newest module: "ESP32 version …" and its details.
    void showCatalogue(const QString& espVersion, const QString& details);
    // The unit's module version, green when it is the catalogue's, red otherwise.
    void showUnitVersion(const QString& espVersion);

private:
    void selectModule(int row);   // the Wi-Fi module's row: the request can be made
    void requestUpdate();         // asks the unit to update its Wi-Fi module
    void showSecondsLeft(int seconds);
    void showOutcome(int outcome);

    Ui::UpdateWindow& m_ui;
    const SessionState& m_session;
    WifiModuleWatch& m_watch;
};
