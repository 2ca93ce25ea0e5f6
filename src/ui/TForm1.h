#pragma once

#include "app/Messages.h"
#include "unit/UnitSettings.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Ui { class TForm1; }
struct AppContext;
struct LiveData;
struct PollResult;
enum class SaveOutcome;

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

    // The unit settings as the window holds them, and back.
    void loadSettingsTab(const UnitSettings& s);
    UnitSettings readSettingsTab() const;

    // Builds the written record from the window and starts storing it; false when nothing was
    // started (a field is not a number, or nobody is logged in).
    bool Send_MYSQL_ParametersAndCommand();

    // Stores the Wi-Fi fields, the hidden language, the server profile and the style.
    void WriteRegisters();
    // Unless the host is on the unit's configuration network, (re)opens the database connection.
    void check_server_nr();
    // "Wybierz" in the scan window: the chosen network, and whether it needs no password.
    void setWifiNetwork(const QString& ssid, bool open);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    // The poll's two halves: decode and show the live record, then judge the report time.
    void Get_MYSQL_ASCI_Data(const QString& record);
    void Check_Last_Time(const std::optional<QDateTime>& reportUtc);
    void showLiveData(const LiveData& data);
    void DisplaySignalStrength(int rssi);
    void setConnected(bool connected);
    void Button13Click();
    void Button7Click();
    void fillStyleList();
    void ComboStylesChange();

    void setupSettingsTab();
    void updateDependents();
    void Get_MYSQL_Parameters();
    void Button3Click();
    void Button4Click();
    void ComboRekuModePopup();
    void ComboRekuModeClosePopup();
    void ComboRekuModeChange();
    void saveUserChange(const std::function<void()>& before);
    void SwitchBypassSwitch();
    void outputSwitchChanged();
    void CheckBoxAutoBypassChange();
    void setSaveControlsEnabled(bool enabled);
    void saveStarted(int id, const QString& record);
    void saveFinished(int id, SaveOutcome outcome);
    void filterResetFinished(bool stored);
    bool requireLogin();
    template <typename T>
    T* control(const QString& name) const;

    AppContext& m_app;
    std::unique_ptr<Ui::TForm1> m_ui;
    bool m_modePopupOpen = false;
    bool m_modeSaveQueued = false;
    bool m_routerPasswordLoaded = false;
};
