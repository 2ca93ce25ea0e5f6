#include "ui/WifiSection.h"
#include "ui_MainWindow.h"

#include "app/SecretStore.h"
#include "app/SessionServices.h"
#include "app/SessionState.h"
#include "app/Settings.h"
#include "device/DeviceLink.h"
#include "device/Exchanges.h"
#include "device/Provisioning.h"
#include "device/WifiSsid.h"
#include "ui/InterfaceLanguage.h"
#include "ui/MessageBox.h"
#include "ui/StatusLine.h"

WifiSection::WifiSection(Ui::MainWindow& ui, StatusLine& status, Settings& settings, SecretStore& secrets, SessionState& session,
                         SessionServices& services, QObject* parent)
    : QObject(parent), m_ui(ui), m_status(status), m_settings(settings), m_secrets(secrets), m_session(session), m_services(services)
{
    connect(m_ui.Button13, &QPushButton::clicked, this, &WifiSection::toggleFieldVisibility);
    connect(m_ui.Button7, &QPushButton::clicked, this, &WifiSection::sendWifiConfiguration);
}

// The network name and address are filled in at once, while the password comes later through a
// callback; until then its field shows the default text.
void WifiSection::loadStored()
{
    m_ui.EditSSID->setText(m_settings.text(Settings::Key::RouterSsid));
    m_ui.EditPassword->setText(Settings::defaultValue(Settings::Secret::RouterPassword));
    m_ui.EditRouterIP->setText(m_settings.text(Settings::Key::RouterIp));
    // Cleared before the read starts, so a store() that comes before the answer writes the name
    // and address but leaves the stored password alone.
    m_passwordLoaded = false;
    m_storedPassword = false;
    m_secrets.read(Settings::name(Settings::Secret::RouterPassword), this, [this](std::optional<QString> pw) {
        if (pw)
            m_ui.EditPassword->setText(*pw);
        // With nothing stored, the field keeps the default and this stays false, yet the loading
        // counts as done, so store() may write from then on.
        m_storedPassword = pw.has_value();
        m_passwordLoaded = true;
    });
}

void WifiSection::store()
{
    m_settings.set(Settings::Key::RouterSsid, m_ui.EditSSID->text());
    // Until the keychain has answered, the edit holds only the default: do not store that over
    // the real password.
    if (m_passwordLoaded)
        m_secrets.write(Settings::name(Settings::Secret::RouterPassword), m_ui.EditPassword->text());
    m_settings.set(Settings::Key::RouterIp, m_ui.EditRouterIP->text());
}

void WifiSection::setWifiNetwork(const QString& ssid, bool open)
{
    m_ui.EditSSID->setText(ssid);
    // An open network needs no password, so an old one is removed; for a protected network the
    // field keeps its text for the user to replace.
    if (open)
        m_ui.EditPassword->clear();
}

void WifiSection::toggleFieldVisibility()
{
    const bool masked = m_ui.EditSSID->echoMode() != QLineEdit::Normal;
    const auto mode = masked ? QLineEdit::Normal : QLineEdit::Password;
    for (QLineEdit* e : {m_ui.EditSSID, m_ui.EditPassword, m_ui.EditRouterIP, m_ui.EditGateway})
        e->setEchoMode(mode);
    // The button names what it does next: shown fields are masked by it.
    InterfaceLanguage::setText(m_ui.Button13, masked ? Bilingual{QStringLiteral("Ukryj"), QStringLiteral("Hide")}
                                                     : Bilingual{QStringLiteral("Pokaz"), QStringLiteral("Show")});
}

void WifiSection::sendWifiConfiguration()
{
    QWidget* window = m_ui.Button7->window();
    const Language lang = m_session.language;
    // A copy taken at the press and carried through the callbacks, so edits made while waiting do
    // not change what is sent.
    const Provisioning::Input in{m_ui.EditSSID->text(), m_ui.EditPassword->text(), m_ui.EditRouterIP->text(),
                                 m_ui.EditGateway->text(), m_ui.RadioDynamicIP->isChecked()};
    if (const auto problem = Provisioning::checkFields(in)) {
        MessageBox::information(window, problem->in(lang));
        return;
    }
    // The field still holds the placeholder it starts with, and no password was ever stored:
    // eight asterisks are not the user's password.
    if (in.password == Settings::defaultValue(Settings::Secret::RouterPassword) && !m_storedPassword) {
        MessageBox::information(window, Bilingual{QStringLiteral("Wpisz hasło sieci Wi-Fi: pole zawiera tylko znaki zastępcze."),
                                                  QStringLiteral("Enter the Wi-Fi password: the field holds only the placeholder.")}
                                            .in(lang));
        return;
    }
    m_status.working(Bilingual{QStringLiteral("Wysyłanie Konfiguracji - Proszę Czekać...."),
                               QStringLiteral("Sending Configuration - Please Wait....")});
    // Emitted before the result is known, and once more by showResult after a success.
    emit storeRequested();
    // Each way out below has to enable it again: the wrong network, a bad address, and the unit's
    // answer.
    m_ui.Button7->setEnabled(false);
    m_services.currentSsid(this, [this, window, in](const QString& ssid) {
        // Read again, because the language may have been changed while the question was under way.
        const Language lang = m_session.language;
        if (ssid != WifiSsid::configNetwork) {
            MessageBox::information(window, Bilingual{QStringLiteral("Brak polaczenia z urzadzeniem , uruchom centrale w trybie "
                                                                     "konfiguracji i polacz z siecia Vantorel_Config.."),
                                                      QStringLiteral("No connection to the device. Connect device in configuration "
                                                                     "mode, connect to the Vantorel_Config network.")}
                                                .in(lang));
            m_status.outcome(Bilingual{QStringLiteral("Brak polaczenia z urzadzeniem."), QStringLiteral("No connection to the device..")});
            m_ui.Button7->setEnabled(true);
            return;
        }
        // Both addresses are checked before anything goes out; the message names the field.
        const auto ip = Provisioning::parseAddress(in.routerIp);
        const auto gateway = Provisioning::parseAddress(in.gateway);
        // Pairs each parsed address with the name shown in front of its error. The loop stops at
        // the first error, so with both addresses wrong only the IP address is reported.
        const std::pair<const decltype(ip)*, Bilingual> fields[] = {
            {&ip, {QStringLiteral("Adres IP: "), QStringLiteral("IP address: ")}},
            {&gateway, {QStringLiteral("Brama: "), QStringLiteral("Gateway: ")}}};
        for (const auto& [parsed, field] : fields) {
            if (const Bilingual* error = std::get_if<Bilingual>(parsed)) {
                const Bilingual text = field + *error;
                m_status.outcome(text); // the outcome replaces "Sending Configuration"
                MessageBox::information(window, text.in(lang));
                m_ui.Button7->setEnabled(true);
                return;
            }
        }
        // Taking the first alternative relies on the loop above having returned on an error;
        // std::get would throw if either still held a message.
        const QByteArray frame = Provisioning::buildFrame(in, std::get<0>(ip), std::get<0>(gateway));
        // The exchange captures only the finished frame, so it touches no widget; session and
        // window are changed in the second callback alone.
        m_services.device().post(
            this, [frame](DeviceClient& c, const DeviceStatus& status) { return Exchanges::provision(c, frame, status); },
            [this, ssid = in.ssid](Exchanges::Provision result) {
                // Recorded whether or not the configuration was accepted, as the two are separate
                // parts of the result.
                m_session.wifiConnected = result.connected;
                showResult(ssid, result.accepted());
                m_ui.Button7->setEnabled(true);
            });
    });
}

void WifiSection::showResult(const QString& ssid, bool accepted)
{
    QWidget* window = m_ui.Button7->window();
    const Language lang = m_session.language;
    if (!accepted) {
        const Bilingual failed{QStringLiteral("Konfiguracja Wi-Fi Nieudana !!!!"), QStringLiteral("Router Wi-Fi Configuration Failed !!!!")};
        m_status.outcome(failed);
        MessageBox::information(window, failed.in(lang));
        return;
    }
    emit storeRequested();
    // Sent only for an accepted configuration: the join watch starts from this signal, and after a
    // failure there is no joining to wait for.
    emit provisioned(ssid);
    m_status.outcome(Bilingual{QStringLiteral("Konfiguracja Wi-Fi OK  ") + ssid, QStringLiteral("Configured OK to Wi-Fi Network  ") + ssid});
    MessageBox::information(window, Bilingual{QStringLiteral("Konfiguracja Wi-Fi OK  ") + ssid
                                                  + QStringLiteral("  Prosze uruchomic ponownie urzadzenie !!!"),
                                              QStringLiteral("Configured OK to Wi-Fi Network  ") + ssid
                                                  + QStringLiteral("  Please Restart Device !!!")}
                                        .in(lang));
}
