/*
 * Builds the update window's form, wires its close button and takes over the login window's
 * current style when the program shows it.
 */
#include "ui/TFormUpdate.h"
#include "ui_TFormUpdate.h"

#include "ui/TFormLogin.h"
#include "ui/VantorelApp.h"

#include <QShowEvent>

// Software and firmware update window.
TFormUpdate::TFormUpdate(AppContext& app, QWidget* parent)
    : QWidget(parent), m_app(app), m_ui(std::make_unique<Ui::TFormUpdate>())
{
    m_ui->setupUi(this);
    connect(m_ui->ButtonClose, &QPushButton::clicked, this, &QWidget::close);
}

TFormUpdate::~TFormUpdate() = default;

void TFormUpdate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shows caused by the window system keep the style already applied.
    if (!event->spontaneous())
        m_app.applyStyle(this, m_app.login->styleName());
}
