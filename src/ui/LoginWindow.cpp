/*
 * Runs the login form: fills its fields on opening, posts one login attempt at a time to the
 * database link and announces the result by signals. Each non-spontaneous show refills the form
 * and marks the session as not logged in. A successful attempt stores the credentials and updates
 * the session before any signal goes out, so directly connected receivers already find the new
 * login there. Posted work uses copies of the typed texts, and widgets are touched only in the
 * callbacks that take its result.
 */
#include "ui/LoginWindow.h"
#include "ui_LoginWindow.h"

#include "ui/InterfaceLanguage.h"

#include "app/LoginService.h"
#include "app/SecretStore.h"
#include "app/SessionState.h"
#include "app/Settings.h"
#include "cloud/DatabaseLink.h"
#include "cloud/LiveReads.h"
#include "ui/MessageBox.h"

#include <QCloseEvent>
#include <QDir>

namespace {
// Label1's caption between attempts; "Connecting..." replaces it while one runs.
const QString titleText = QStringLiteral("Vantorel Account User Login");
}

LoginWindow::LoginWindow(Settings& settings, SecretStore& secrets, SessionState& session, DatabaseLink& db,
                         const WindowStyle& style, const DeploymentConfig& config, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_secrets(secrets), m_session(session), m_db(db), m_style(style),
      m_config(config), m_ui(std::make_unique<Ui::LoginWindow>())
{
    m_ui->setupUi(this);
    InterfaceLanguage::track(this, "LoginWindow");
    connect(m_ui->Button1, &QPushButton::clicked, this, &LoginWindow::logIn);
    connect(m_ui->Button2, &QPushButton::clicked, this, &LoginWindow::continueWithoutLogin);
    connect(m_ui->Button3, &QPushButton::clicked, this, &LoginWindow::togglePasswordVisibility);
    connect(m_ui->Button4, &QPushButton::clicked, this, &LoginWindow::openRegistration);
    // Enter in either field logs in, as the default button would in a dialog.
    connect(m_ui->EditULogin, &QLineEdit::returnPressed, this, &LoginWindow::logIn);
    connect(m_ui->EditUPassword, &QLineEdit::returnPressed, this, &LoginWindow::logIn);
}

// Defined here, where Ui::LoginWindow is a complete type, which deleting the owned form requires.
LoginWindow::~LoginWindow() = default;

QString LoginWindow::loginText() const
{
    return m_ui->EditULogin->text();
}

void LoginWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for instance on restoring a minimised
    // window. Refilling then would overwrite what the user had typed.
    if (!event->spontaneous())
        fillFromSettings();
}

void LoginWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit closed();
}

void LoginWindow::showForAnotherAccount(const QString& login)
{
    // Set before show(), whose show event reaches fillFromSettings() and reads it.
    m_loginAfterLogOut = login;
    show();
}

void LoginWindow::fillFromSettings()
{
    m_session.isLoginOk = false;
    // Used for one opening only, then reset. The remembered password is not read in this case,
    // since it may belong to a different login.
    if (m_loginAfterLogOut) {
        m_ui->EditULogin->setText(*m_loginAfterLogOut);
        m_ui->EditUPassword->clear();
        m_loginAfterLogOut.reset();
    } else {
        m_ui->EditULogin->setText(m_settings.text(Settings::Key::RLogin));
        // The password arrives through a callback, perhaps after the user has begun typing, so it
        // goes only into a field that is still empty.
        m_secrets.read(Settings::name(Settings::Secret::RPassword), this, [this](std::optional<QString> password) {
            if (password && m_ui->EditUPassword->text().isEmpty()) {
                m_ui->EditUPassword->setText(*password);
                if (m_ui->EditUPassword->hasFocus())
                    m_ui->EditUPassword->selectAll(); // typing replaces the remembered password
            }
        });
    }
    m_style.applyTo(this);
    m_ui->LogVersion->setText(QStringLiteral("ver ") + SessionState::softwareVersion);
    // A login already there: what the user types next is the password, and replaces what is there.
    QLineEdit* first = m_ui->EditULogin->text().isEmpty() ? m_ui->EditULogin : m_ui->EditUPassword;
    first->setFocus(Qt::OtherFocusReason);
    first->selectAll();
    emit opened();
}

void LoginWindow::logIn()
{
    // Disabling Button1 does not stop Enter in the two fields, which also lands here; this flag
    // keeps a second attempt from starting.
    if (m_attempting)
        return;
    if (m_config.database.host.isEmpty() || !m_config.isComplete()) {
        // Nothing to wait for: no server is known.
        MessageBox::information(this, Bilingual{QStringLiteral("Baza danych nie jest skonfigurowana. Uzupełnij plik %1 (sekcja [database]).")
                                                    .arg(QDir::toNativeSeparators(m_config.path)),
                                                QStringLiteral("The database is not configured. Complete the file %1 ([database] section).")
                                                    .arg(QDir::toNativeSeparators(m_config.path))}
                                          .in(m_session.language));
        return;
    }
    // Set only after the configuration check, whose early return would otherwise leave the form
    // locked.
    m_attempting = true;
    m_ui->Button1->setEnabled(false);
    m_ui->Label1->setText(QStringLiteral("Connecting... Please Wait..."));

    // Copied now because the fields can be edited while the attempt runs: what is stored on
    // success is exactly what was tried.
    const QString login = m_ui->EditULogin->text();
    const QString password = m_ui->EditUPassword->text();
    // Carries both results of the posted work to the callback: the outcome, and the live data read
    // along with the login.
    struct Attempt
    {
        LoginService::Outcome outcome = LoginService::Outcome::QueryFailed;
        LiveReads::Live firstRead;
    };
    m_db.post(
        this,
        [login, password](DbSession& db) {
            Attempt a;
            a.outcome = LoginService::attempt(db, login, password, {}, &a.firstRead);
            return a;
        },
        [this, login, password](const Attempt& attempt) {
            const LiveReads::Live& firstRead = attempt.firstRead;
            const LoginService::Outcome outcome = attempt.outcome;
            m_attempting = false;
            switch (outcome) {
            // The only failure told on the label instead of in a message box, so titleText is not
            // put back here.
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
            case LoginService::Outcome::Blocked:
            case LoginService::Outcome::UnsafeLogin:
            case LoginService::Outcome::ServerNotTrusted:
            case LoginService::Outcome::ServerNotEncrypted:
                MessageBox::information(this, LoginService::refusal(outcome).in(m_session.language));
                m_ui->Button1->setEnabled(true);
                m_ui->Label1->setText(titleText);
                break;
            case LoginService::Outcome::Success:
                // Saved on success alone, so a mistyped login or password never replaces the
                // remembered one.
                m_settings.set(Settings::Key::RLogin, login);
                m_secrets.write(Settings::name(Settings::Secret::RPassword), password);
                m_session.isLoginOk = true;
                m_session.login = login;
                m_session.lastLogin = login;
                // Sent ahead of loggedIn(). A failed first read does not undo the login; only this
                // signal is left out.
                if (firstRead.ok)
                    emit firstLiveRead(login, firstRead);
                emit loggedIn();
                // After the first reads: a shared-account cloud that is moving to own accounts
                // gives this account its identity (nothing happens where it has one or the
                // cloud does not offer it).
                if (m_config.database.accounts == AccountMode::Shared)
                    m_db.post(this, [login, password](DbSession& db) { return LoginService::claimIdentity(db, login, password); },
                              [this, login](LoginService::Claim claim) {
                                  // The other claim results pass silently. The captured login
                                  // names the account the claim was made for, whatever the session
                                  // holds by now.
                                  if (claim == LoginService::Claim::TakenByAnother)
                                      MessageBox::notify(window(), LoginService::takenByAnotherMessage(login).in(m_session.language), {});
                              });
                m_ui->Button1->setEnabled(true);
                m_ui->Label1->setText(titleText);
                break;
            }
            // Follows every outcome, once the button and label are restored; the early returns
            // above do not emit it.
            emit attemptFinished();
        });
}

void LoginWindow::continueWithoutLogin()
{
    // The window stays visible here, unlike in openRegistration(); closing it is left to the
    // signal's receiver.
    m_session.isLoginOk = false;
    emit continuedWithoutLogin();
}

void LoginWindow::togglePasswordVisibility()
{
    // The caption is the state: "Show" means the texts are masked now, so this click reveals them
    // and the caption becomes "Hide".
    const bool show = m_ui->Button3->text() == QLatin1String("Show");
    m_ui->Button3->setText(show ? QStringLiteral("Hide") : QStringLiteral("Show"));
    const auto mode = show ? QLineEdit::Normal : QLineEdit::Password;
    // The login is masked and revealed together with the password.
    m_ui->EditULogin->setEchoMode(mode);
    m_ui->EditUPassword->setEchoMode(mode);
}

void LoginWindow::openRegistration()
{
    // hide() raises no close event, so closed() is not emitted on this path.
    emit registrationRequested();
    hide();
}
