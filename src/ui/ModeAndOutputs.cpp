#include "ui/ModeAndOutputs.h"
#include "ui_MainWindow.h"

#include "app/PollCycle.h"
#include "ui/SettingsTab.h"

#include <QTimer>

ModeAndOutputs::ModeAndOutputs(Ui::MainWindow& ui, SettingsTab& settings, PollCycle& poll, QObject* parent)
    : QObject(parent), m_ui(ui), m_settings(settings), m_poll(poll)
{
    connect(m_ui.ComboRekuMode, &PopupComboBox::popupOpened, this, &ModeAndOutputs::pauseForModeList);
    connect(m_ui.ComboRekuMode, &PopupComboBox::popupClosed, this, [this] {
        // Only a list that was open closes (the style may hide an already hidden list again).
        if (m_modePopupOpen)
            sendChosenMode();
    });
    connect(m_ui.ComboRekuMode, &QComboBox::currentIndexChanged, this, &ModeAndOutputs::showModeName);
    // A change made with the keyboard or the wheel, without opening the list, is sent as well.
    connect(m_ui.ComboRekuMode, &QComboBox::activated, this, [this] {
        if (!m_modePopupOpen && !m_modeSaveQueued)
            sendChosenMode();
    });

    connect(m_ui.SwitchBypass, &QAbstractButton::toggled, this, &ModeAndOutputs::bypassSwitched);
    for (QAbstractButton* b : {m_ui.SwitchREL1, m_ui.SwitchREL2, m_ui.SwitchSSR1, m_ui.SwitchSSR2})
        connect(b, &QAbstractButton::toggled, this, &ModeAndOutputs::outputSwitched);
    connect(m_ui.CheckBoxAutoBypass, &QAbstractButton::toggled, this, &ModeAndOutputs::autoBypassSwitched);
    showModeName();
}

void ModeAndOutputs::pauseForModeList()
{
    m_modePopupOpen = true;
    m_poll.setEnabled(false);
}

void ModeAndOutputs::sendChosenMode()
{
    m_modePopupOpen = false;
    if (m_modeSaveQueued)
        return;
    // The list closes before the chosen item is applied: save once the selection has settled.
    m_modeSaveQueued = true;
    m_poll.setEnabled(false);
    QTimer::singleShot(0, this, [this] {
        m_modeSaveQueued = false;
        m_settings.sendSettings();
        m_poll.setEnabled(true);
    });
}

void ModeAndOutputs::chooseMode(int index)
{
    if (index < 0 || index >= m_ui.ComboRekuMode->count())
        return;
    m_ui.ComboRekuMode->setCurrentIndex(index);
    sendChosenMode();
}

void ModeAndOutputs::showModeName()
{
    m_ui.LabelTryb1->setText(m_ui.ComboRekuMode->currentText());
}

void ModeAndOutputs::sendUserChange(const std::function<void()>& before)
{
    // Every change that arrives here is the user's: the poll sets these switches with their
    // signals blocked.
    m_poll.setEnabled(false);
    before();
    m_settings.sendSettings();
    m_poll.setEnabled(true);
}

void ModeAndOutputs::bypassSwitched()
{
    // A hand-set bypass ends the automatic bypass; if it was on, its own handler saves first.
    sendUserChange([this] { m_ui.CheckBoxAutoBypass->setChecked(false); });
}

void ModeAndOutputs::outputSwitched()
{
    sendUserChange([] {});
}

void ModeAndOutputs::autoBypassSwitched()
{
    sendUserChange([this] { m_ui.SwitchBypass->setEnabled(!m_ui.CheckBoxAutoBypass->isChecked()); });
}
