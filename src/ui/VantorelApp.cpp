#include "ui/VantorelApp.h"

#include "app/AlertMonitor.h"
#include "app/JoinWatch.h"
#include "app/PollCycle.h"
#include "app/SessionServices.h"
#include "app/Settings.h"
#include "device/WifiSsid.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LoginWindow.h"
#include "ui/Accessibility.h"
#include "ui/AccessibleInterfaces.h"
#include "ui/AlertSettingsBox.h"
#include "ui/DiagnosticsBox.h"
#include "ui/MainWindow.h"
#include "app/SecretStore.h"
#include "ui/MessageBox.h"
#include "ui/NetworksWindow.h"
#include "ui/RegistrationWindow.h"
#include "ui/StatusLine.h"
#include "ui/TrayIcon.h"
#include "ui/UpdateWindow.h"
#include "ui/WifiSection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {
// The threshold is warning, so the qCDebug line in start() prints nothing unless a logging rule
// turns this category's debug output on.
Q_LOGGING_CATEGORY(lcRun, "vantorel.run", QtWarningMsg)
}

VantorelApp::VantorelApp(DeploymentConfig config, Settings& settings, SecretStore& secrets, const Clock& clock,
                         const QString& stylesDir)
    : m_secrets(secrets), m_config(std::move(config)), m_style(WindowStyle::saved(settings, stylesDir)),
      m_exitProcess([] { QCoreApplication::exit(0); })
{
    AccessibleInterfaces::install(); // before the first window: every control gets its interface from it
    // Said once a run: a password the keychain did not take must be typed again next time.
    secrets.onWriteRefused([this, told = false](const Bilingual& reason) mutable {
        if (std::exchange(told, true))
            return;
        const Bilingual text{QStringLiteral("Hasło nie zostało zapamiętane: %1. Przy następnym uruchomieniu trzeba je wpisać ponownie."),
                             QStringLiteral("The password was not remembered: %1. It will have to be typed again at the next start.")};
        MessageBox::notify(nullptr, text.in(m_session.language).arg(reason.in(m_session.language)), {});
    });
    settings.migrateSecrets(secrets);
    m_session.lastLogin = settings.text(Settings::Key::RLogin);
    // The forms are built as they are written, in Polish; the chosen language follows below.
    InterfaceLanguage::apply(Language::Polish);
    m_services = std::make_unique<SessionServices>(m_config, m_session);
    m_alerts = std::make_unique<AlertMonitor>(clock);
    m_login = std::make_unique<LoginWindow>(settings, secrets, m_session, m_services->database(), m_style, m_config);
    m_main = std::make_unique<MainWindow>(*m_services, settings, secrets, m_session, clock, m_style);
    m_registration = std::make_unique<RegistrationWindow>(settings, secrets, m_session, *m_services, m_style);
    m_networks = std::make_unique<NetworksWindow>(m_session, m_services->device(), m_style);
    m_update = std::make_unique<UpdateWindow>(m_session, *m_services, m_style);
    connectWindows();
    connectTray(settings);
    m_joinWatch = std::make_unique<JoinWatch>(settings, clock);
    connectJoinWatch();
    prepareKeyboardAccess();
    // The language kept from the last run, on every window from the first.
    InterfaceLanguage::apply(m_session.language);
    m_main->prepareFirstShow();
}

void VantorelApp::connectTray(Settings& settings)
{
    MainWindow* main = m_main.get();
    main->addSettingsGroup(new AlertSettingsBox(settings, *m_alerts));
    main->addSettingsGroup(new DiagnosticsBox(*m_services, m_session));
    // A poll that ends after logging out still emits polled; the login test keeps its result from
    // raising alerts for an account no longer in use.
    QObject::connect(&m_services->poll(), &PollCycle::polled, m_alerts.get(), [this](const PollResult& result) {
        if (m_session.isLoginOk)
            m_alerts->pollFinished(result);
    });
    QObject::connect(main, &MainWindow::loggedOut, m_alerts.get(), &AlertMonitor::reset);

    m_tray = std::make_unique<TrayIcon>(*m_alerts, m_session);
    // The tray holds functions, not copies: each call asks the main window for its names and mode
    // at that moment.
    m_tray->modeNames = [main] { return main->modeNames(); };
    m_tray->currentMode = [main] { return main->currentMode(); };
    QObject::connect(m_tray.get(), &TrayIcon::modeChosen, main, &MainWindow::chooseMode);
    QObject::connect(m_tray.get(), &TrayIcon::logOutRequested, main, &MainWindow::logOut);
    QObject::connect(m_tray.get(), &TrayIcon::quitRequested, main, [] { QCoreApplication::quit(); });
    QObject::connect(m_tray.get(), &TrayIcon::showWindowRequested, main, [this, main] {
        // Chosen at the click, not when connecting: before the main window has opened, and again
        // after logging out, the tray brings up the login window. The casts give both branches one
        // pointer type.
        QWidget* window = m_mainShown ? static_cast<QWidget*>(main) : static_cast<QWidget*>(m_login.get());
        window->showNormal();
        // showNormal brings back a minimized window, but one already open behind others also needs
        // raising and activating.
        window->raise();
        window->activateWindow();
    });
}

// The unit given the home Wi-Fi is seen joining it by its reports; if it does not, the owner hears
// what to check and can go back to the configuration.
void VantorelApp::connectJoinWatch()
{
    MainWindow* main = m_main.get();
    JoinWatch* watch = m_joinWatch.get();
    // Without a login the account is passed as an empty string; the loggedIn connection below
    // supplies the name once there is one.
    QObject::connect(&main->wifiSection(), &WifiSection::provisioned, watch,
                     [this, watch](const QString& ssid) { watch->provisioned(m_session.isLoginOk ? m_session.login : QString(), ssid); });
    QObject::connect(m_login.get(), &LoginWindow::loggedIn, watch, [this, watch] { watch->loggedIn(m_session.login); });
    QObject::connect(main, &MainWindow::loggedOut, watch, &JoinWatch::stop);
    QObject::connect(&m_services->poll(), &PollCycle::polled, watch, [this, watch](const PollResult& result) {
        if (!m_session.isLoginOk)
            return;
        // Back on the home network yet? Asked after a poll, one question at a time.
        if (watch->isWaiting() && watch->hostOnConfigNetwork() && !m_askingSsid) {
            // Set before the call, so that even an answer given at once clears it. Without the
            // flag, a query slower than the polling would have a second one started beside it.
            m_askingSsid = true;
            m_services->currentSsid(watch, [this, watch](const QString& ssid) {
                m_askingSsid = false;
                watch->setHostOnConfigNetwork(ssid == WifiSsid::configNetwork);
            });
        }
        // Runs without waiting for the network answer, so an answer that arrives later counts from
        // the next poll on.
        watch->pollFinished(result);
    });
    QObject::connect(watch, &JoinWatch::joined, main, [this, main](const QString& ssid) {
        main->statusLine().show(JoinWatch::joinedMessage(ssid));
        m_tray->inform(JoinWatch::joinedMessage(ssid));
    });
    QObject::connect(watch, &JoinWatch::notJoined, main, [this, main](const QString& ssid) {
        main->statusLine().show(JoinWatch::notJoinedStatus(ssid));
        m_tray->inform(JoinWatch::notJoinedStatus(ssid));
        const Bilingual title{QStringLiteral("Połączenie centrali z Wi-Fi"), QStringLiteral("The unit's Wi-Fi connection")};
        // The answer arrives through a callback, and the main window may be gone by then; the
        // QPointer turns null in that case and the answer is dropped.
        MessageBox::ask(main, title.in(m_session.language), JoinWatch::adviceMessage(ssid).in(m_session.language),
                        [main = QPointer<MainWindow>(main)](bool yes) {
                            if (yes && main)
                                main->showWifiConfiguration();
                        });
    });
}

// Once every window has all its controls (the main window's groups are added above).
void VantorelApp::prepareKeyboardAccess()
{
    const auto buttons = [](QWidget* window, std::initializer_list<const char*> names) {
        QList<QAbstractButton*> found;
        for (const char* name : names) {
            if (auto* b = window->findChild<QAbstractButton*>(QLatin1String(name)))
                found << b;
        }
        return found;
    };
    Accessibility::prepare(m_login.get(), buttons(m_login.get(), {"Button1", "Button4", "Button2"}));
    Accessibility::prepare(m_main.get(), buttons(m_main.get(), {"Button4", "ButtonLogout", "Button7", "Button1", "Button2"}));
    Accessibility::prepare(m_registration.get(), buttons(m_registration.get(), {"ButtonRegister", "Button2"}));
    Accessibility::prepare(m_networks.get(), buttons(m_networks.get(), {"ButtonScan", "ButtonConnect", "ButtonCancel"}));
    Accessibility::prepare(m_update.get(), buttons(m_update.get(), {"Button1", "Button2"}));
    // Escape is the registration's Cancel (back to the login window): closing it ends the program.
    Accessibility::closeOnEscape(m_registration.get(), m_registration->findChild<QAbstractButton*>(QStringLiteral("Button2")));
    for (QWidget* dialog : {static_cast<QWidget*>(m_networks.get()), static_cast<QWidget*>(m_update.get())})
        Accessibility::closeOnEscape(dialog);
    for (auto [window, name] : {std::pair<QWidget*, const char*>{m_registration.get(), "ButtonRegister"},
                                {m_networks.get(), "ButtonConnect"}}) {
        if (auto* button = window->findChild<QAbstractButton*>(QLatin1String(name)))
            Accessibility::setDefaultButton(window, button);
    }
}

VantorelApp::~VantorelApp()
{
    m_secrets.onWriteRefused({}); // a keychain job may still end after the windows
}

void VantorelApp::connectWindows()
{
    LoginWindow* login = m_login.get();
    MainWindow* main = m_main.get();
    RegistrationWindow* registration = m_registration.get();

    QObject::connect(login, &LoginWindow::opened, registration, &RegistrationWindow::loadStoredEmail);
    QObject::connect(login, &LoginWindow::firstLiveRead, &m_services->poll(), &PollCycle::offerFirstRead);
    QObject::connect(login, &LoginWindow::loggedIn, main, &QWidget::show);
    QObject::connect(login, &LoginWindow::continuedWithoutLogin, main, &QWidget::show);
    QObject::connect(login, &LoginWindow::registrationRequested, registration, &QWidget::show);
    // Until the main window has been shown, the login window is the program.
    QObject::connect(login, &LoginWindow::closed, login, [this] {
        if (!m_mainShown)
            QApplication::quit();
    });

    QObject::connect(main, &MainWindow::opened, login, [this, login, registration] {
        registration->loadStoredAccount();
        login->hide();
        m_mainShown = true;
    });
    // Opened over the window they belong to, not wherever the window manager puts a new one.
    QObject::connect(main, &MainWindow::networksRequested, m_networks.get(), [this, main] { showOver(m_networks.get(), main); });
    QObject::connect(main, &MainWindow::updateRequested, m_update.get(), [this, main] { showOver(m_update.get(), main); });
    QObject::connect(main, &MainWindow::exitRequested, main, [this] { m_exitProcess(); });
    QObject::connect(main, &MainWindow::loggedOut, login, [this, login](const QString& account) {
        m_mainShown = false; // closing the login window ends the program again
        login->showForAnotherAccount(account);
    });

    QObject::connect(m_update.get(), &UpdateWindow::firmwareLabelChanged, main, &MainWindow::showFirmwareLabel);
    QObject::connect(m_update.get(), &UpdateWindow::exitRequested, main, [this] { m_exitProcess(); });

    QObject::connect(registration, &RegistrationWindow::opened, main, &MainWindow::showStoredServerProfile);
    QObject::connect(registration, &RegistrationWindow::backToLogin, login, &QWidget::show);
    QObject::connect(registration, &RegistrationWindow::registered, login, &LoginWindow::showForAnotherAccount);
    QObject::connect(registration, &RegistrationWindow::closed, login, &QWidget::close);

    QObject::connect(m_networks.get(), &NetworksWindow::networkChosen, &main->wifiSection(), &WifiSection::setWifiNetwork);
}

void VantorelApp::showOver(QWidget* window, const QWidget* over)
{
    if (!window->isVisible()) {
        window->adjustSize();
        QRect place = window->frameGeometry();
        place.moveCenter(over->frameGeometry().center());
        if (const QScreen* screen = over->screen()) {
            const QRect room = screen->availableGeometry();
            place.moveLeft(std::clamp(place.left(), room.left(), std::max(room.left(), room.right() - place.width())));
            place.moveTop(std::clamp(place.top(), room.top(), std::max(room.top(), room.bottom() - place.height())));
        }
        window->move(place.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void VantorelApp::start()
{
    m_login->show();
    qCDebug(lcRun) << "login window shown; configuration" << m_config.path << "styles" << m_style.folder;
    QStringList messages = m_config.warnings;
    if (!m_config.isComplete())
        messages.prepend(m_config.problemMessage(m_session.language));
    if (!messages.isEmpty())
        QTimer::singleShot(0, m_login.get(), [this, messages] { MessageBox::information(m_login.get(), messages.join(u'\n')); });
}
