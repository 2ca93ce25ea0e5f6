/*
 * Reads the unit's identifier and registers an account for it. After the program shows the window,
 * a timer posts an identity query and asks again two seconds after a reply without an identifier;
 * a found one goes into the session and enables registration. ButtonRegisterClick() works in
 * stages, each started by the previous one's callback: get the network name, check the fields,
 * post the database job, report the outcome. The login window supplies the saved e-mail and the
 * style, and control returns to it after success or on Button2.
 */
#include "ui/TFormRegistering.h"
#include "ui_TFormRegistering.h"

#include "app/Registration.h"
#include "app/Settings.h"
#include "cloud/DatabaseLink.h"
#include "device/DeviceLink.h"
#include "device/Exchanges.h"
#include "ui/MessageBox.h"
#include "ui/TDM.h"
#include "ui/TForm1.h"
#include "ui/TFormLogin.h"
#include "ui/VantorelApp.h"

#include <QCloseEvent>
#include <QRadioButton>
#include <QSignalBlocker>

TFormRegistering::TFormRegistering(AppContext& app, QWidget* parent)
    : QWidget(parent), m_app(app), m_ui(std::make_unique<Ui::TFormRegistering>())
{
    m_ui->setupUi(this);
    m_app.session.eid = 0;
    m_timerEID.setInterval(2000);
    m_timerEID.setSingleShot(true); // re-armed by each query that did not find the identifier
    connect(&m_timerEID, &QTimer::timeout, this, &TFormRegistering::TimerEIDTimer);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TFormRegistering::Button2Click);
    connect(m_ui->ButtonRegister, &QPushButton::clicked, this, &TFormRegistering::ButtonRegisterClick);
}

TFormRegistering::~TFormRegistering() = default;

void TFormRegistering::setLogin(const QString& login)
{
    m_ui->EditLogin->setText(login);
}

void TFormRegistering::setPassword(const QString& password)
{
    m_ui->EditPassword->setText(password);
}

void TFormRegistering::setEmail(const QString& email)
{
    m_ui->Editemail->setText(email);
}

void TFormRegistering::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_timerEID.start();
    // Show the stored server profile without running the radio buttons' handler: nothing is written here.
    m_app.session.serverNrFromRegistry = m_app.settings->number(Settings::Key::ServerNr);
    for (const char* name : {"RadioServer1", "RadioServer2"}) {
        auto* radio = m_app.main->findChild<QRadioButton*>(QString::fromLatin1(name));
        const QSignalBlocker block(radio);
        // With a stored 0 the test is false == false for RadioServer1, which gets checked, and
        // false == true for RadioServer2; with 1, or another nonzero number, the result is
        // reversed.
        radio->setChecked((m_app.session.serverNrFromRegistry != 0) == (QLatin1String(name) == QLatin1String("RadioServer2")));
    }
    m_app.applyStyle(this, m_app.login->styleName());
}

void TFormRegistering::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timerEID.stop();
}

void TFormRegistering::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Passes the close on: the login window's own handler quits the program if the main window has
    // not been shown yet.
    m_app.login->close();
}

void TFormRegistering::Button2Click()
{
    m_app.login->show();
    // hide() rather than close(), as closing would run closeEvent() and close the login window
    // just shown.
    hide();
}

void TFormRegistering::TimerEIDTimer()
{
    m_app.dm->Host_TCPClient().post(
        this, [](DeviceClient& c, const DeviceStatus& status) { return Exchanges::queryIdentity(c, status); },
        [this](Exchanges::Identity identity) {
            m_app.session.wifiConnected = identity.connected;
            if (identity.eid) {
                m_app.session.eid = static_cast<qint32>(*identity.eid);
                m_ui->LabelEID->setText(QStringLiteral("EID: ") + QString::number(*identity.eid));
                m_ui->ButtonRegister->setEnabled(true);
                return; // read once per showing of the window
            }
            // The window may have been hidden while the query ran; starting the timer then would
            // undo the stop in hideEvent().
            if (isVisible())
                m_timerEID.start();
        });
}

void TFormRegistering::ButtonRegisterClick()
{
    if (m_registering)
        return;
    // Stays set through both waits, for the network name and for the database; each way out has to
    // clear it, or the button would do nothing from then on.
    m_registering = true;
    m_ui->ButtonRegister->setEnabled(false);
    m_app.dm->currentSsid(this, [this](const QString& ssid) {
        // The fields are read once the network name has arrived, and this one copy serves the
        // check, the job and the message about a taken login.
        const Registration::Input in{m_ui->EditLogin->text(), m_ui->EditPassword->text(), m_ui->EditRepeatPassword->text(),
                                     m_ui->Editemail->text(), m_ui->EditDevice_model->text()};
        if (const auto problem = Registration::firstProblem(in, ssid)) {
            MessageBox::information(this, problem->in(m_app.language()));
            m_registering = false;
            m_ui->ButtonRegister->setEnabled(true);
            return;
        }
        m_app.main->check_server_nr();
        const qint32 eid = m_app.session.eid;
        m_app.dm->db().post(
            this, [in, eid](DbSession& db) { return Registration::registerAccount(db, in, eid); },
            [this, in, eid](Registration::Outcome outcome) {
                m_registering = false;
                m_ui->ButtonRegister->setEnabled(true);
                const Language lang = m_app.language();
                if (!outcome.ok) {
                    MessageBox::information(this, Bilingual{QStringLiteral("Rejestracja nie powiodła się, konto nie zostało utworzone: "),
                                                            QStringLiteral("Registration failed, no account was created: ")}
                                                          .in(lang)
                                                      + outcome.error);
                    return;
                }
                // Duplicates are looked at only when the outcome is ok. Either one keeps the
                // window open with its fields filled, so the user can correct them.
                if (outcome.duplicate == Registration::Duplicate::LoginTaken) {
                    MessageBox::information(this, Registration::loginTakenMessage(in.login).in(lang));
                    return;
                }
                if (outcome.duplicate == Registration::Duplicate::UnitTaken) {
                    MessageBox::information(this, Registration::unitTakenMessage(QString::number(eid)).in(lang));
                    return;
                }
                // Cleared before the login window is shown: its FormShow() puts the saved e-mail
                // back into this form, and clearing later would wipe it.
                for (QLineEdit* e : {m_ui->EditLogin, m_ui->EditPassword, m_ui->EditRepeatPassword, m_ui->Editemail, m_ui->EditDevice_model})
                    e->clear();
                MessageBox::information(this, Registration::createdMessage().in(lang));
                m_app.login->show();
                hide();
            });
    });
}
