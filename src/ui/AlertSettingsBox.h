#pragma once

#include "app/AlertMonitor.h"

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QSpinBox;
class Settings;

// "Powiadomienia" on the settings tab: whether closing the window keeps the program in the tray,
// and the thresholds of the alerts. Each change is stored at once and handed to the monitor.
class AlertSettingsBox : public QGroupBox
{
    Q_OBJECT
public:
    AlertSettingsBox(Settings& settings, AlertMonitor& alerts, QWidget* parent = nullptr);

    static AlertMonitor::Thresholds stored(Settings& settings);
    static bool closesToTray(Settings& settings);

protected:
    void changeEvent(QEvent* event) override;

private:
    void store();
    void retranslate();

    Settings& m_settings;
    AlertMonitor& m_alerts;
    QCheckBox* m_closeToTray;
    QSpinBox* m_offline;
    QSpinBox* m_server;
    QSpinBox* m_filter;
    QSpinBox* m_frost;
    QLabel* m_labels[4];
};
