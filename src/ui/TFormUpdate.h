/*
 * Declares a plain window that holds the program's context and its form and restyles itself in its
 * show handler.
 */
#pragma once

#include <QWidget>

#include <memory>

namespace Ui { class TFormUpdate; }
struct AppContext;

class TFormUpdate : public QWidget
{
    Q_OBJECT
public:
    explicit TFormUpdate(AppContext& app, QWidget* parent = nullptr);
    ~TFormUpdate() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppContext& m_app;
    std::unique_ptr<Ui::TFormUpdate> m_ui;
};
