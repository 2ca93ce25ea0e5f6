/*
 * Asks for an account's login and password, checks them against the database and opens the main
 * window. Showing the window runs FormShow(), which clears the session's login flag and fills the
 * fields from the settings and the secret store. An attempt runs as a job posted to the database
 * link; its outcome comes back to a handler that either reports the problem or saves the
 * credentials, fills the session and shows the main window. The user can also go on without
 * logging in or switch to registration. Other windows ask this one for the style picked in the
 * constructor.
 */
#include "ui/TFormLogin.h"
#include "ui_TFormLogin.h"

#include "app/LoginService.h"
#include "app/SecretStore.h"
#include "app/Settings.h"
#include "cloud/DatabaseLink.h"
#include "ui/MessageBox.h"
#include "ui/TDM.h"
#include "ui/TForm1.h"
#include "ui/TFormRegistering.h"
#include "ui/VantorelApp.h"

#include <QApplication>
#include <QCloseEvent>

namespace {
const QString titleText = QStringLiteral("Vantorel Account User Login");
}

TFormLogin::TFormLogin(AppContext& app, QWidget* parent)
    : QWidget(parent), m_app(app), m_ui(std::make_unique<Ui::TFormLogin>())
{
    m_ui->setupUi(this);
    // The style of the running program is the one saved last.
    m_styleIndex = m_app.settings->number(Settings::Key::EStyle);
    m_styleName = m_app.settings->text(Settings::Key::EStyleName);
    // No saved name means no usable saved style, so name and index are replaced together and keep
    // naming the same one.
    if (m_styleName.isEmpty()) {
        m_styleName = QStringLiteral("Dark");
        m_styleIndex = 1; // the index that names "Dark" in the style list
    }

    connect(m_ui->Button1, &QPushButton::clicked, this, &TFormLogin::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TFormLogin::Button2Click);
    connect(m_ui->Button3, &QPushButton::clicked, this, &TFormLogin::Button3Click);
    connect(m_ui->Button4, &QPushButton::clicked, this, &TFormLogin::Button4Click);
    // Enter in either field logs in, as the default button would in a dialog.
    connect(m_ui->EditULogin, &QLineEdit::returnPressed, this, &TFormLogin::Button1Click);
    connect(m_ui->EditUPassword, &QLineEdit::returnPressed, this, &TFormLogin::Button1Click);
}

TFormLogin::~TFormLogin() = default;

QString TFormLogin::loginText() const
{
    return m_ui->EditULogin->text();
}

void TFormLogin::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored.
    // Running FormShow() then would drop the login flag and overwrite the login being typed.
    if (!event->spontaneous())
        FormShow();
}

void TFormLogin::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Until the main window has been shown, this window is the program.
    if (!m_app.mainShown)
        QApplication::quit();
}

void TFormLogin::FormShow()
{
    m_app.session.isLoginOk = false;
    Settings& settings = *m_app.settings;
    m_ui->EditULogin->setText(settings.text(Settings::Key::RLogin));
    m_app.registering->setEmail(settings.text(Settings::Key::Remail));
    // The password may arrive after the user has begun typing, so it goes only into an empty
    // field; with nothing stored the field stays as it is.
    m_app.secrets->read(Settings::name(Settings::Secret::RPassword), this,
                        [this](std::optional<QString> password) {
                            if (password && m_ui->EditUPassword->text().isEmpty())
                                m_ui->EditUPassword->setText(*password);
                        });
    m_app.applyStyle(this, m_styleName);
    m_ui->LogVersion->setText(QStringLiteral("ver ") + SessionState::softwareVersion);
}

void TFormLogin::Button1Click()
{
    // Enter in a field reaches this method even while Button1 is disabled, so the flag, not the
    // button, keeps a second attempt from starting.
    if (m_attempting)
        return;
    m_attempting = true;
    m_ui->Button1->setEnabled(false);
    m_ui->Label1->setText(QStringLiteral("Connecting... Please Wait..."));

    // Both texts are copied once: the job checks them and the success branch saves the same pair,
    // whatever has been typed meanwhile.
    const QString login = m_ui->EditULogin->text();
    const QString password = m_ui->EditUPassword->text();
    m_app.dm->db().post(
        this,
        [login, password](DbSession& db) { return LoginService::attempt(db, login, password); },
        [this, login, password](LoginService::Outcome outcome) {
            m_attempting = false;
            switch (outcome) {
            case LoginService::Outcome::TimedOut:
                m_ui->Button1->setEnabled(true);
                m_ui->Label1->setText(QStringLiteral("Connection Time Out.."));
                break;
            case LoginService::Outcome::QueryFailed:
                MessageBox::information(this, QStringLiteral("Internet Connection Error. Please check internet "
                                                             "settings and try again."));
                m_ui->Button1->setEnabled(true);
                m_ui->Label1->setText(titleText);
                break;
            case LoginService::Outcome::NotFound:
                MessageBox::information(this, QStringLiteral("Login or password not found !!!! Please try again."));
                m_ui->Button1->setEnabled(true);
                m_ui->Label1->setText(titleText);
                break;
            case LoginService::Outcome::Success:
                m_app.settings->set(Settings::Key::RLogin, login);
                m_app.secrets->write(Settings::name(Settings::Secret::RPassword), password);
                // The session is filled before the main window is shown, so code that runs on its
                // showing already finds the login.
                m_app.session.isLoginOk = true;
                m_app.session.login = login;
                m_app.main->show();
                m_ui->Button1->setEnabled(true);
                m_ui->Label1->setText(titleText);
                break;
            }
            // Sent for each outcome, after the branch above has updated the session and the
            // controls.
            emit attemptFinished();
        });
}

void TFormLogin::Button2Click()
{
    m_app.session.isLoginOk = false;
    m_app.main->show();
}

void TFormLogin::Button3Click()
{
    const bool show = m_ui->Button3->text() == QLatin1String("Show");
    m_ui->Button3->setText(show ? QStringLiteral("Hide") : QStringLiteral("Show"));
    const auto mode = show ? QLineEdit::Normal : QLineEdit::Password;
    m_ui->EditULogin->setEchoMode(mode);
    m_ui->EditUPassword->setEchoMode(mode);
}

void TFormLogin::Button4Click()
{
    m_app.registering->show();
    hide();
}
