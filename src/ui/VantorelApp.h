#pragma once

#include "app/Clock.h"
#include "app/DeploymentConfig.h"
#include "app/SessionState.h"
#include "app/Messages.h"
#include "app/Styles.h"

#include <QCoreApplication>

#include <functional>

#include <memory>

class SecretStore;
class Settings;
class TDM;
class TForm1;
class TFormLogin;
class TFormNetworks;
class TFormRegistering;
class TFormUpdate;

// What the windows share: configuration, stores, session state and each other.
struct AppContext
{
    DeploymentConfig config;
    Settings* settings = nullptr;
    SecretStore* secrets = nullptr;
    const Clock* clock = &Clock::system();
    SessionState session;

    TFormLogin* login = nullptr;
    TForm1* main = nullptr;
    TFormRegistering* registering = nullptr;
    TDM* dm = nullptr;
    TFormNetworks* networks = nullptr;
    TFormUpdate* update = nullptr;
    bool mainShown = false; // from now on the main window's close ends the program
    QString stylesDir = Styles::defaultFolder();
    // Ends the program at once after the style-change notice; tests replace it.
    std::function<void()> exitProcess = [] { QCoreApplication::exit(0); };

    Language language() const;
    // Loads the saved style into a window's look; a missing or unreadable file is said.
    void applyStyle(QWidget* window, const QString& name) const;
};

// Creates the windows and the data module in their fixed order and owns them.
class VantorelApp
{
public:
    VantorelApp(DeploymentConfig config, Settings& settings, SecretStore& secrets,
                const Clock& clock = Clock::system(), const QString& stylesDir = Styles::defaultFolder());
    ~VantorelApp();

    AppContext& context() { return m_ctx; }
    // Shows the login window, and the configuration problem if there is one.
    void start();

private:
    AppContext m_ctx;
    std::unique_ptr<TFormLogin> m_login;
    std::unique_ptr<TForm1> m_main;
    std::unique_ptr<TFormRegistering> m_registering;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TFormNetworks> m_networks;
    std::unique_ptr<TFormUpdate> m_update;
};
