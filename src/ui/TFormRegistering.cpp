#include "ui/TFormRegistering.h"
#include "ui_TFormRegistering.h"

#include "ui/TFormLogin.h"
#include "ui/VantorelApp.h"

#include <QCloseEvent>

TFormRegistering::TFormRegistering(AppContext& app, QWidget* parent)
    : QWidget(parent), m_app(app), m_ui(std::make_unique<Ui::TFormRegistering>())
{
    m_ui->setupUi(this);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TFormRegistering::Button2Click);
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

void TFormRegistering::Button2Click()
{
    m_app.login->show();
    hide();
}

void TFormRegistering::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    m_app.login->close();
}
