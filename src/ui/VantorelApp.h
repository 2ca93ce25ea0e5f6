#pragma once

#include "app/SessionState.h"
#include "app/Styles.h"
#include "base/Clock.h"
#include "base/DeploymentConfig.h"
#include "ui/WindowStyle.h"

#include <functional>
#include <memory>

class AlertMonitor;
class JoinWatch;
class LoginWindow;
class TrayIcon;
class MainWindow;
class NetworksWindow;
class RegistrationWindow;
class SecretStore;
class SessionServices;
class Settings;
class UpdateWindow;

// The program: creates the session's services and the windows, and wires the windows to each
// other, so that no window needs to know another.
class VantorelApp
{
public:
    VantorelApp(DeploymentConfig config, Settings& settings, SecretStore& secrets,
                const Clock& clock = Clock::system(), const QString& stylesDir = Styles::defaultFolder());
    ~VantorelApp();

    // Shows the login window, and the configuration problem if there is one.
    void start();

    // What ends the program at once after the style-change notice; tests replace it.
    void setExitProcess(std::function<void()> exit) { m_exitProcess = std::move(exit); }

    SessionState& session() { return m_session; }
    SessionServices& services() { return *m_services; }
    const WindowStyle& windowStyle() const { return m_style; }
    LoginWindow& loginWindow() { return *m_login; }
    MainWindow& mainWindow() { return *m_main; }
    RegistrationWindow& registrationWindow() { return *m_registration; }
    NetworksWindow& networksWindow() { return *m_networks; }
    UpdateWindow& updateWindow() { return *m_update; }
    AlertMonitor& alerts() { return *m_alerts; }
    TrayIcon& tray() { return *m_tray; }
    JoinWatch& joinWatch() { return *m_joinWatch; }

private:
    static void showOver(QWidget* window, const QWidget* over); // centred on `over`, on its screen
    void connectWindows();
    void connectTray(Settings& settings);
    void connectJoinWatch();
    void prepareKeyboardAccess();

    SecretStore& m_secrets;
    DeploymentConfig m_config;
    SessionState m_session;
    WindowStyle m_style;
    std::function<void()> m_exitProcess;
    bool m_mainShown = false; // from then on the main window's close ends the program
    bool m_askingSsid = false; // the join watch's question to the host's Wi-Fi query is under way
    // Windows after the services: they are destroyed first, while the services they post to exist.
    std::unique_ptr<SessionServices> m_services;
    std::unique_ptr<AlertMonitor> m_alerts;
    std::unique_ptr<LoginWindow> m_login;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<RegistrationWindow> m_registration;
    std::unique_ptr<NetworksWindow> m_networks;
    std::unique_ptr<UpdateWindow> m_update;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<JoinWatch> m_joinWatch;
};
