#include "ui/TFormNetworks.h"
#include "ui_TFormNetworks.h"

#include "ui/VantorelApp.h"

// Wi-Fi network scan window.
TFormNetworks::TFormNetworks(AppContext& app, QWidget* parent)
    : QWidget(parent), m_app(app), m_ui(std::make_unique<Ui::TFormNetworks>())
{
    m_ui->setupUi(this);
    connect(m_ui->ButtonCancel, &QPushButton::clicked, this, &QWidget::close);
}

TFormNetworks::~TFormNetworks() = default;
