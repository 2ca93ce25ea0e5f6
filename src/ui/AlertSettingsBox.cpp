#include "ui/AlertSettingsBox.h"

#include "app/Settings.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

// The range also limits what setValue accepts: with 1 to 1440, a value of 2000 is shown as 1440.
QSpinBox* spin(QWidget* parent, const char* name, int low, int high, const QString& suffix)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(low, high);
    box->setSuffix(suffix);
    return box;
}

} // namespace

AlertSettingsBox::AlertSettingsBox(Settings& settings, AlertMonitor& alerts, QWidget* parent)
    : QGroupBox(parent), m_settings(settings), m_alerts(alerts)
{
    setObjectName(QStringLiteral("GroupBoxAlerts"));
    auto* form = new QFormLayout(this);
    m_closeToTray = new QCheckBox(this);
    m_closeToTray->setObjectName(QStringLiteral("CheckBoxCloseToTray"));
    form->addRow(m_closeToTray);
    m_offline = spin(this, "SpinAlertOffline", 1, 1440, QStringLiteral(" min"));
    m_server = spin(this, "SpinAlertServer", 1, 1440, QStringLiteral(" min"));
    m_filter = spin(this, "SpinAlertFilter", 0, 100, QStringLiteral(" %"));
    m_frost = spin(this, "SpinAlertFrost", -20, 20, QStringLiteral(" °C"));
    QSpinBox* spins[] = {m_offline, m_server, m_filter, m_frost};
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setBuddy(spins[i]); // its name, in the language shown
        form->addRow(m_labels[i], spins[i]);
    }

    const AlertMonitor::Thresholds t = stored(settings);
    m_closeToTray->setChecked(closesToTray(settings));
    m_offline->setValue(t.unitSilentMinutes);
    m_server->setValue(t.serverUnreachableMinutes);
    m_filter->setValue(t.filterPercent);
    m_frost->setValue(t.frostCelsius);
    m_alerts.setThresholds(t);
    retranslate();

    connect(m_closeToTray, &QCheckBox::toggled, this, &AlertSettingsBox::store);
    for (QSpinBox* s : spins)
        connect(s, &QSpinBox::valueChanged, this, &AlertSettingsBox::store);
}

AlertMonitor::Thresholds AlertSettingsBox::stored(Settings& settings)
{
    AlertMonitor::Thresholds t;
    t.unitSilentMinutes = settings.number(Settings::Key::AlertOfflineMinutes);
    t.serverUnreachableMinutes = settings.number(Settings::Key::AlertServerMinutes);
    t.filterPercent = settings.number(Settings::Key::AlertFilterPercent);
    t.frostCelsius = settings.number(Settings::Key::AlertFrostCelsius);
    return t;
}

bool AlertSettingsBox::closesToTray(Settings& settings)
{
    return settings.number(Settings::Key::CloseToTray) != 0;
}

void AlertSettingsBox::store()
{
    m_settings.set(Settings::Key::CloseToTray, m_closeToTray->isChecked() ? 1 : 0);
    m_settings.set(Settings::Key::AlertOfflineMinutes, m_offline->value());
    m_settings.set(Settings::Key::AlertServerMinutes, m_server->value());
    m_settings.set(Settings::Key::AlertFilterPercent, m_filter->value());
    m_settings.set(Settings::Key::AlertFrostCelsius, m_frost->value());
    // Read back from the settings, so the monitor gets its thresholds by the same path as at
    // start.
    m_alerts.setThresholds(stored(m_settings));
}

// Called by the constructor for the first texts and by changeEvent for later languages; the
// numbers and their units are not touched.
void AlertSettingsBox::retranslate()
{
    setTitle(tr("Powiadomienia"));
    m_closeToTray->setText(tr("Zamknięcie okna pozostawia program w zasobniku systemowym"));
    m_labels[0]->setText(tr("Centrala nie raportuje dłużej niż"));
    m_labels[1]->setText(tr("Serwer nieosiągalny dłużej niż"));
    m_labels[2]->setText(tr("Filtry zużyte do"));
    m_labels[3]->setText(tr("Powietrze nawiewane poniżej"));
}

void AlertSettingsBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QGroupBox::changeEvent(event);
}
