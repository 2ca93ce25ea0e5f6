#pragma once

#include <QObject>

#include <functional>

namespace Ui { class MainWindow; }
class PollCycle;
class SettingsTab;

// The mode list and the switches of the first tab (bypass, automatic bypass, relays, SSRs): a
// change the user makes there is sent at once, with the mouse, the keyboard or a screen reader's
// action alike; the unit's own states are set on them quietly (LiveView) and send nothing.
class ModeAndOutputs : public QObject
{
    Q_OBJECT
public:
    ModeAndOutputs(Ui::MainWindow& ui, SettingsTab& settings, PollCycle& poll, QObject* parent = nullptr);
    // A mode chosen elsewhere (the tray's menu): shown and sent as if chosen from the list.
    void chooseMode(int index);

private:
    void pauseForModeList();   // the list opened: no poll may change it under the user
    void sendChosenMode();     // the list closed: the chosen mode goes to the unit
    void showModeName();       // the mode's name above the list
    void sendUserChange(const std::function<void()>& before);
    void bypassSwitched();     // the user's bypass switch (ends the automatic bypass)
    void outputSwitched();
    void autoBypassSwitched(); // the user's automatic bypass (takes the bypass switch away)

    Ui::MainWindow& m_ui;
    SettingsTab& m_settings;
    PollCycle& m_poll;
    bool m_modePopupOpen = false;
    bool m_modeSaveQueued = false;
};
