#pragma once

#include "ui/WindowStyle.h"

#include <QWidget>

#include <memory>

namespace Ui { class UpdateWindow; }

// Software and firmware update window.
class UpdateWindow : public QWidget
{
    Q_OBJECT
public:
    explicit UpdateWindow(const WindowStyle& style, QWidget* parent = nullptr);
    ~UpdateWindow() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const WindowStyle& m_style;
    std::unique_ptr<Ui::UpdateWindow> m_ui;
};
