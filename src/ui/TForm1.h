#pragma once

#include "app/Messages.h"

#include <QDateTime>
#include <QWidget>

#include <memory>
#include <optional>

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
    // The poll's two halves: decode and show the live record, then judge the report time.
    void Get_MYSQL_ASCI_Data(const QString& record);
    void Check_Last_Time(const std::optional<QDateTime>& reportUtc);
    void showLiveData(const LiveData& data);
    void DisplaySignalStrength(int rssi);
    void setConnected(bool connected);
    void Button13Click();

    AppContext& m_app;
    std::unique_ptr<Ui::TForm1> m_ui;
};
