#pragma once

#include <QWidget>

#include <memory>

namespace Ui { class TFormRegistering; }
struct AppContext;

// Account registration window.
class TFormRegistering : public QWidget
{
    Q_OBJECT
public:
    explicit TFormRegistering(AppContext& app, QWidget* parent = nullptr);
    ~TFormRegistering() override;

    void setLogin(const QString& login);
    void setPassword(const QString& password);
    void setEmail(const QString& email);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Button2Click();

    AppContext& m_app;
    std::unique_ptr<Ui::TFormRegistering> m_ui;
};
