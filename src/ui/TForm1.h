#pragma once

#include "app/Messages.h"

#include <QWidget>

#include <memory>

namespace Ui { class TForm1; }
struct AppContext;
struct LiveData;
struct PollResult;

// Main window: the live state of the unit and its settings.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(AppContext& app, QWidget* parent = nullptr);
    ~TForm1() override;

    Language language() const;
    void setStatus(const QString& text); // Info_Label

    // Binds one poll's result to the live view; public so the show handler and tests share it.
    void showPollResult(const PollResult& result);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void check_server_nr();
    void showLiveData(const LiveData& data);
    void DisplaySignalStrength(int rssi);
    void setConnected(bool connected);
    void Button13Click();

    AppContext& m_app;
    std::unique_ptr<Ui::TForm1> m_ui;
};
