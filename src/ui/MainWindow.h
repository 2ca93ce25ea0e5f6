#pragma once

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui { class MainWindow; }
class Clock;
class HistoryTab;
class LiveView;
class ModeAndOutputs;
class SecretStore;
class SessionServices;
class Settings;
class SettingsForm;
class SettingsTab;
class StatusLine;
class StylePicker;
class WifiSection;
struct SessionState;
struct WindowStyle;

// Main window: the live state of the unit and its settings. It assembles the parts that own
// each area (live view, settings form and its sending, mode and switches, Wi-Fi section, style
// list) and keeps what belongs to the window as a whole: opening the session when shown, the
// status line, the user's stored settings and the end of the program.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    MainWindow(SessionServices& services, Settings& settings, SecretStore& secrets, SessionState& session,
               const Clock& clock, const WindowStyle& style, QWidget* parent = nullptr);
    ~MainWindow() override;

    void setStatus(const QString& text); // Info_Label
    StatusLine& statusLine() { return *m_status; }
    // The unit's firmware as the session knows it (the update window learns it from its cache).
    void showFirmwareLabel();

    LiveView& liveView() { return *m_liveView; }
    SettingsForm& settingsForm() { return *m_settingsForm; }
    SettingsTab& settingsTab() { return *m_settingsTab; }
    WifiSection& wifiSection() { return *m_wifiSection; }

    // Stores the Wi-Fi fields, the hidden language, the server profile and the style in the user's settings.
    void storeUserSettings();
    // Shows the stored server profile without storing anything back.
    void showStoredServerProfile();

    // Stops the poll, forgets the session and shows nothing of it any more, once a save under way
    // has finished; then loggedOut().
    void logOut();
    // Builds what the first showing needs (its style, its controls polished) while the program
    // starts, so showing it after a login is quick.
    void prepareFirstShow();
    HistoryTab& historyTab() { return *m_historyTab; }
    // A group of its own at the end of the settings tab.
    void addSettingsGroup(QWidget* group);
    // The mode list, for the tray's menu: its items, the one shown, and choosing one as the user would.
    QStringList modeNames() const;
    int currentMode() const;
    void chooseMode(int index);
    // The settings tab at the Wi-Fi section, with what to do first on the status line.
    void showWifiConfiguration();

signals:
    void opened();
    void loggedOut(const QString& login);
    void networksRequested();
    void updateRequested();
    void exitRequested(); // after a style change: the program ends

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void openSession(); // first showing after a login (or without one): fills the window, starts the poll
    void finishLogOut();
    // Saves still under way when the session ended say their outcome in a box of their own.
    void sayLateSaveOutcomes(const QString& login);
    void showFilterForecast();
    void retranslate();

    SessionServices& m_services;
    Settings& m_settings;
    SessionState& m_session;
    std::unique_ptr<Ui::MainWindow> m_ui;
    std::unique_ptr<StatusLine> m_status;
    std::unique_ptr<StylePicker> m_stylePicker;
    std::unique_ptr<LiveView> m_liveView;
    std::unique_ptr<WifiSection> m_wifiSection;
    std::unique_ptr<SettingsForm> m_settingsForm;
    std::unique_ptr<SettingsTab> m_settingsTab;
    std::unique_ptr<ModeAndOutputs> m_modeAndOutputs;
    HistoryTab* m_historyTab = nullptr; // owned by the tab widget
    QTimer m_forecastTimer;
    QDateTime m_filterResetUtc; // this session's filter reset, if any
    bool m_sessionOpen = false; // from showing after a login (or without one) until logging out
    bool m_loggingOut = false;
    bool m_preparing = false; // shown unseen while the program starts: no session opens
    static constexpr int logOutWaitMs = 1000; // the longest a save under way holds the logout back
};
