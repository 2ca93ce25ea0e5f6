#pragma once

#include "app/Registration.h"
#include "ui/WindowStyle.h"

#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui { class RegistrationWindow; }
class SecretStore;
class SessionServices;
class Settings;
struct SessionState;

// Account registration window: reads the unit's identifier over the device link while shown,
// checks the fields and creates the account.
class RegistrationWindow : public QWidget
{
    Q_OBJECT
public:
    RegistrationWindow(Settings& settings, SecretStore& secrets, SessionState& session, SessionServices& services,
                       const WindowStyle& style, QWidget* parent = nullptr);
    ~RegistrationWindow() override;

    // Prefill the fields with what the user entered last: the e-mail, or the whole account.
    void loadStoredEmail();
    void loadStoredAccount();

    // The unit's identifier once read in this showing of the window, else 0.
    qint32 unitEid() const { return m_eid; }
    QTimer& identityTimer() { return m_identityTimer; } // TimerEID
    // After this many unanswered identity queries the window says that the unit is not answering.
    static constexpr int quietQueriesBeforeNotice = 3;

signals:
    void opened();
    void backToLogin();
    void registered(const QString& login);
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void returnToLogin();
    void queryUnitIdentity();
    void registerAccount();
    void showOutcome(const Registration::Input& in, qint32 eid, const Registration::Outcome& outcome);

    Settings& m_settings;
    SecretStore& m_secrets;
    SessionState& m_session;
    SessionServices& m_services;
    const WindowStyle& m_style;
    std::unique_ptr<Ui::RegistrationWindow> m_ui;
    QTimer m_identityTimer;
    qint32 m_eid = 0;
    int m_unansweredQueries = 0; // in a row, in this showing of the window
    bool m_registering = false;
};
