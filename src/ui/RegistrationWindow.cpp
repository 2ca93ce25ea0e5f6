#include "ui/RegistrationWindow.h"
#include "ui_RegistrationWindow.h"

#include "ui/InterfaceLanguage.h"

#include "app/SecretStore.h"
#include "app/SessionServices.h"
#include "app/SessionState.h"
#include "app/Settings.h"
#include "cloud/DatabaseLink.h"
#include "device/DeviceLink.h"
#include "device/Exchanges.h"
#include "ui/MessageBox.h"

#include <QCloseEvent>

RegistrationWindow::RegistrationWindow(Settings& settings, SecretStore& secrets, SessionState& session,
                                       SessionServices& services, const WindowStyle& style, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_secrets(secrets), m_session(session), m_services(services),
      m_style(style), m_ui(std::make_unique<Ui::RegistrationWindow>())
{
    m_ui->setupUi(this);
    InterfaceLanguage::track(this, "RegistrationWindow");
    // The wait starts again only after a result, so queries do not pile up behind a slow unit: if
    // a reply takes 3 seconds, the next query goes out 5 seconds after the previous one.
    m_identityTimer.setInterval(2000);
    m_identityTimer.setSingleShot(true); // re-armed by each query that did not find the identifier
    connect(&m_identityTimer, &QTimer::timeout, this, &RegistrationWindow::queryUnitIdentity);
    connect(m_ui->Button2, &QPushButton::clicked, this, &RegistrationWindow::returnToLogin);
    connect(m_ui->ButtonRegister, &QPushButton::clicked, this, &RegistrationWindow::registerAccount);
}

// The unique_ptr needs the complete Ui::RegistrationWindow here to delete it.
RegistrationWindow::~RegistrationWindow() = default;

void RegistrationWindow::loadStoredEmail()
{
    m_ui->Editemail->setText(m_settings.text(Settings::Key::Remail));
}

// Login and e-mail are filled in directly, while the password is delivered through a callback. If
// none is stored, the password field keeps its content.
void RegistrationWindow::loadStoredAccount()
{
    m_ui->EditLogin->setText(m_settings.text(Settings::Key::RLogin));
    loadStoredEmail();
    m_secrets.read(Settings::name(Settings::Secret::RPassword), this, [this](std::optional<QString> password) {
        if (password)
            m_ui->EditPassword->setText(*password);
    });
}

void RegistrationWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Each showing by the program counts its misses from zero, so an old notice does not return
    // after the first one. The first query follows one timer interval later.
    m_unansweredQueries = 0;
    m_ui->LabelUnitAnswer->clear();
    m_identityTimer.start();
    m_style.applyTo(this);
    emit opened();
}

void RegistrationWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Stops the next query, not one already posted; the result of that one checks the visibility
    // itself before starting the timer again.
    m_identityTimer.stop();
}

void RegistrationWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit closed();
}

void RegistrationWindow::returnToLogin()
{
    // The window is hidden, not closed, so this path emits backToLogin without closed. A
    // successful registration ends here as well.
    emit backToLogin();
    hide();
}

// Asks once and lets the result decide: an identifier ends the querying, anything else counts as a
// miss and arms the timer for another try.
void RegistrationWindow::queryUnitIdentity()
{
    m_services.device().post(
        this, [](DeviceClient& c, const DeviceStatus& status) { return Exchanges::queryIdentity(c, status); },
        [this](Exchanges::Identity identity) {
            // Updated by every result, with or without an identifier.
            m_session.wifiConnected = identity.connected;
            if (identity.eid) {
                m_ui->LabelUnitAnswer->clear();
                m_eid = static_cast<qint32>(*identity.eid);
                m_ui->LabelEID->setText(QStringLiteral("EID: ") + QString::number(*identity.eid));
                m_ui->ButtonRegister->setEnabled(true);
                return; // read once per showing of the window
            }
            // The count rises before the comparison, so with a limit of 3 the notice would appear
            // at the third miss. It stays until an identifier arrives or the window is shown
            // again.
            if (++m_unansweredQueries >= quietQueriesBeforeNotice)
                m_ui->LabelUnitAnswer->setText(
                    Bilingual{QStringLiteral("Centrala nie odpowiada. Sprawdź, czy jest w trybie konfiguracji i czy komputer jest "
                                             "połączony z siecią Vantorel_Config. Próbuję dalej…"),
                              QStringLiteral("The unit is not answering. Check that it is in configuration mode and that this "
                                             "computer is on the Vantorel_Config network. Still trying…")}
                        .in(m_session.language));
            // The result may arrive after the window was hidden; starting the timer then would
            // keep querying the unit in the background.
            if (isVisible())
                m_identityTimer.start();
        });
}

void RegistrationWindow::registerAccount()
{
    // The disabled button alone is not enough: an identity result arriving during a registration
    // enables it again, and a second click would start a second registration.
    if (m_registering)
        return;
    m_registering = true;
    m_ui->ButtonRegister->setEnabled(false);
    m_services.currentSsid(this, [this](const QString& ssid) {
        // The fields are read once the network name is known, and this one copy serves the check,
        // the database job and the messages, whatever is typed meanwhile.
        const Registration::Input in{m_ui->EditLogin->text(), m_ui->EditPassword->text(), m_ui->EditRepeatPassword->text(),
                                     m_ui->Editemail->text(), m_ui->EditDevice_model->text()};
        // The first problem found ends the attempt before anything is sent to the database, so the
        // flag and the button are released here too.
        if (const auto problem = Registration::firstProblem(in, ssid)) {
            MessageBox::information(this, problem->in(m_session.language));
            m_registering = false;
            m_ui->ButtonRegister->setEnabled(true);
            return;
        }
        m_services.reconnectUnlessOnConfigNetwork(this);
        // A local copy keeps the job and its outcome message on the same unit, even if a later
        // identity result changes m_eid.
        const qint32 eid = m_eid;
        m_services.database().post(
            this, [in, eid](DbSession& db) { return Registration::registerAccount(db, in, eid); },
            [this, in, eid](Registration::Outcome outcome) {
                // Released for every outcome and before the message, so the user can correct the
                // fields and try again after a failure or a duplicate.
                m_registering = false;
                m_ui->ButtonRegister->setEnabled(true);
                showOutcome(in, eid, outcome);
            });
    });
}

void RegistrationWindow::showOutcome(const Registration::Input& in, qint32 eid, const Registration::Outcome& outcome)
{
    const Language lang = m_session.language;
    if (!outcome.ok && outcome.refusal) {
        MessageBox::information(this, outcome.refusal->in(lang));
        return;
    }
    if (!outcome.ok) {
        MessageBox::information(this, Bilingual{QStringLiteral("Rejestracja nie powiodła się, konto nie zostało utworzone: "),
                                                QStringLiteral("Registration failed, no account was created: ")}
                                              .in(lang)
                                          + outcome.error);
        return;
    }
    if (outcome.duplicate == Registration::Duplicate::LoginTaken) {
        MessageBox::information(this, Registration::loginTakenMessage(in.login).in(lang));
        return;
    }
    if (outcome.duplicate == Registration::Duplicate::UnitTaken) {
        MessageBox::information(this, Registration::unitTakenMessage(QString::number(eid)).in(lang));
        return;
    }
    if (outcome.duplicate == Registration::Duplicate::EmailTaken) {
        MessageBox::information(this, Registration::emailTakenMessage(in.email).in(lang));
        return;
    }
    for (QLineEdit* e : {m_ui->EditLogin, m_ui->EditPassword, m_ui->EditRepeatPassword, m_ui->Editemail, m_ui->EditDevice_model})
        e->clear();
    MessageBox::information(this, Registration::createdMessage().in(lang));
    emit registered(in.login); // the login window offers the new account, not the one before
    hide();
}
