#include "ui/UpdateWindow.h"
#include "ui_UpdateWindow.h"

#include <QShowEvent>

UpdateWindow::UpdateWindow(const WindowStyle& style, QWidget* parent)
    : QWidget(parent), m_style(style), m_ui(std::make_unique<Ui::UpdateWindow>())
{
    m_ui->setupUi(this);
    connect(m_ui->ButtonClose, &QPushButton::clicked, this, &QWidget::close);
}

UpdateWindow::~UpdateWindow() = default;

void UpdateWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_style.applyTo(this);
}
