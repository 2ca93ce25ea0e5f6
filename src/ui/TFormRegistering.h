#pragma once

#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui { class TFormRegistering; }
struct AppContext;

// Account registration window: reads the unit's identifier over the device link while shown,
// checks the fields and creates the account.
class TFormRegistering : public QWidget
{
    Q_OBJECT
public:
    explicit TFormRegistering(AppContext& app, QWidget* parent = nullptr);
    ~TFormRegistering() override;

    void setLogin(const QString& login);
    void setPassword(const QString& password);
    void setEmail(const QString& email);
    QTimer& TimerEID() { return m_timerEID; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Button2Click();
    void TimerEIDTimer();
    void ButtonRegisterClick();

    AppContext& m_app;
    std::unique_ptr<Ui::TFormRegistering> m_ui;
    QTimer m_timerEID;
    bool m_registering = false;
};
