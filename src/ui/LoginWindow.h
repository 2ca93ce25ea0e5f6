#pragma once

#include "base/DeploymentConfig.h"
#include "ui/WindowStyle.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace Ui { class LoginWindow; }
class DatabaseLink;
namespace LiveReads { struct Live; }
class SecretStore;
class Settings;
struct SessionState;

// The account login window, the first window of the program.
class LoginWindow : public QWidget
{
    Q_OBJECT
public:
    LoginWindow(Settings& settings, SecretStore& secrets, SessionState& session, DatabaseLink& db,
                const WindowStyle& style, const DeploymentConfig& config, QWidget* parent = nullptr);
    ~LoginWindow() override;

    QString loginText() const;
    bool isAttempting() const { return m_attempting; }
    // After logging out: shown again with `login` in its field and the password field empty (a
    // remembered password is not filled in), so another account can log in.
    void showForAnotherAccount(const QString& login);

signals:
    void opened();                 // shown by the program, its fields filled from the settings
    void loggedIn();               // the account's password matched; the session is open
    // Just before loggedIn: the account's live state, read by the login's own statement.
    void firstLiveRead(const QString& login, const LiveReads::Live& live);
    void continuedWithoutLogin();  // the user chose to go on without an account
    void registrationRequested();
    void closed();
    void attemptFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fillFromSettings(); // each showing: the last login (and its remembered password)
    void logIn();
    void continueWithoutLogin();
    void togglePasswordVisibility();
    void openRegistration();

    Settings& m_settings;
    SecretStore& m_secrets;
    SessionState& m_session;
    DatabaseLink& m_db;
    const WindowStyle& m_style;
    const DeploymentConfig& m_config;
    std::unique_ptr<Ui::LoginWindow> m_ui;
    bool m_attempting = false;
    std::optional<QString> m_loginAfterLogOut;
};
