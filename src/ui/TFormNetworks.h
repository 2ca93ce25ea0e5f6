#pragma once

#include <QWidget>

#include <memory>

namespace Ui { class TFormNetworks; }
struct AppContext;

class TFormNetworks : public QWidget
{
    Q_OBJECT
public:
    explicit TFormNetworks(AppContext& app, QWidget* parent = nullptr);
    ~TFormNetworks() override;

private:
    AppContext& m_app;
    std::unique_ptr<Ui::TFormNetworks> m_ui;
};
