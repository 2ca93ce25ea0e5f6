#pragma once

#include <QObject>

namespace Ui { class MainWindow; }
class SecretStore;
class SessionServices;
class Settings;
class StatusLine;
struct SessionState;

// The Wi-Fi configuration section of the settings tab: the home network's name and password
// and the unit's addresses, stored between runs, and sent to the unit over the device link while
// the host is on the unit's configuration network.
class WifiSection : public QObject
{
    Q_OBJECT
public:
    WifiSection(Ui::MainWindow& ui, StatusLine& status, Settings& settings, SecretStore& secrets, SessionState& session,
                SessionServices& services, QObject* parent = nullptr);

    // Fills the fields from the settings and the keychain.
    void loadStored();
    // Stores the fields; the password only once the keychain has answered.
    void store();
    // A network chosen in the scan window; an open one needs no password.
    void setWifiNetwork(const QString& ssid, bool open);

signals:
    // The user's settings should be stored now (all of them, not only this section's).
    void storeRequested();
    // The unit accepted the credentials of this home network.
    void provisioned(const QString& ssid);

private:
    void sendWifiConfiguration(); // the home network's name and password to the unit
    void toggleFieldVisibility(); // shows or masks the Wi-Fi fields
    void showResult(const QString& ssid, bool accepted);

    Ui::MainWindow& m_ui;
    StatusLine& m_status;
    Settings& m_settings;
    SecretStore& m_secrets;
    SessionState& m_session;
    SessionServices& m_services;
    bool m_passwordLoaded = false;
    bool m_storedPassword = false; // the keychain holds a Wi-Fi password
};
