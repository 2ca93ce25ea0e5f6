#include "ui/WifiModulePanel.h"
#include "ui_UpdateWindow.h"

#include "app/SessionState.h"
#include "firmware/WifiModuleWatch.h"
#include "ui/InterfaceLanguage.h"
#include "ui/MessageBox.h"

#include <QHeaderView>

namespace {
const QString green = QStringLiteral("color: #90EE90;");
// Compared as text with the session's version, so only exactly this spelling counts as unknown.
const QString unknownVersion = QStringLiteral("0.0.0");
} // namespace

WifiModulePanel::WifiModulePanel(Ui::UpdateWindow& ui, const SessionState& session, WifiModuleWatch& watch, QObject* parent)
    : QObject(parent), m_ui(ui), m_session(session), m_watch(watch)
{
    QTableWidget* grid = m_ui.StringGrid2;
    grid->setRowCount(1);
    grid->setColumnCount(2);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(26);
    grid->setColumnWidth(0, 150);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setRowHidden(0, true); // until the catalogue names a module version
    // Both signals are needed: a click on the cell that is already current changes no current
    // cell, and moving by keyboard makes no click. A click on another cell calls selectModule
    // twice with the same result.
    connect(grid, &QTableWidget::cellClicked, this, [this](int row) { selectModule(row); });
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is -1 when the grid loses its current cell.
        if (row >= 0)
            selectModule(row);
    });
    connect(m_ui.ButtonEF, &QPushButton::clicked, this, &WifiModulePanel::requestUpdate);
    // The two configuration buttons go off only once the request is stored for the unit; a request
    // that was not stored leaves them as they were.
    connect(&m_watch, &WifiModuleWatch::requested, this, [this](bool stored) {
        if (stored) {
            m_ui.Button_ConfigON->setEnabled(false);
            m_ui.Button_ConfigOFF->setEnabled(false);
        }
    });
    connect(&m_watch, &WifiModuleWatch::secondsLeft, this, &WifiModulePanel::showSecondsLeft);
    // The outcome travels as an int because the header only forward-declares WifiModuleWatch and
    // so cannot name its nested enum.
    connect(&m_watch, &WifiModuleWatch::finished, this, [this](WifiModuleWatch::Outcome o) { showOutcome(static_cast<int>(o)); });
}

void WifiModulePanel::showCatalogue(const QString& espVersion, const QString& details)
{
    // An empty or one-character version counts as none: the row stays hidden, or keeps what an
    // earlier call put there.
    if (espVersion.size() <= 1)
        return;
    // The cells are created on the first call and owned by the grid; later calls only replace
    // their text.
    for (int column = 0; column < 2; ++column)
        if (!m_ui.StringGrid2->item(0, column))
            m_ui.StringGrid2->setItem(0, column, new QTableWidgetItem);
    m_ui.StringGrid2->item(0, 0)->setText(QStringLiteral("ESP32 version ") + espVersion);
    m_ui.StringGrid2->item(0, 1)->setText(details);
    m_ui.StringGrid2->setRowHidden(0, false);
}

void WifiModulePanel::showUnitVersion(const QString& espVersion)
{
    m_ui.LabelWiFiFirmwareVersion->setText(QStringLiteral("Wi-Fi Firmware ver. nr. ") + m_session.wifiFirmwareVersion);
    // Green when it runs the newest; an older one is no fault, and is not painted as one.
    m_ui.LabelWiFiFirmwareVersion->setStyleSheet(m_session.wifiFirmwareVersion == espVersion ? green : QString());
    m_ui.LabelWiFiFirmwareVersion->setProperty("upToDate", m_session.wifiFirmwareVersion == espVersion);
}

void WifiModulePanel::selectModule(int row)
{
    const auto* item = m_ui.StringGrid2->item(row, 0);
    const QString text = item ? item->text() : QString();
    if (m_session.wifiFirmwareVersion == unknownVersion) {
        // The unit has not said which module it runs: it cannot be updated from here.
        InterfaceLanguage::setText(m_ui.LabelESPFirmware, Bilingual{QStringLiteral("Firmware ") + unknownVersion
                                                                    + QStringLiteral(" nieprawidlowy !!! Zaktualizuj recznie."),
                                                                    QStringLiteral("Firmware ") + unknownVersion + QStringLiteral(" Incerrect !!! Update manual.")});
        return;
    }
    if (text.size() <= 1 || m_watch.isRunning())
        return;
    m_ui.ButtonEF->setEnabled(true);
    InterfaceLanguage::setText(m_ui.LabelESPFirmware, Bilingual{QStringLiteral("Wybrano ") + text + QStringLiteral(" Czy napewno pobrac i wgrac Firmware ?"),
                                                                QStringLiteral("Selected ") + text
                                                                    + QStringLiteral(" Are you sure you want to download and install the firmware?")});
}

void WifiModulePanel::requestUpdate()
{
    // Disabled before the start, so a second press cannot ask twice, and so an outcome reported
    // from within start() still has the last word on the button.
    m_ui.ButtonEF->setEnabled(false);
    m_watch.start(m_session.login);
}

void WifiModulePanel::showSecondsLeft(int seconds)
{
    InterfaceLanguage::setText(m_ui.LabelESPFirmware, Bilingual{QStringLiteral("Aktualizowanie... Proszę czekać: %1 s").arg(seconds),
                                                                QStringLiteral("Uploading... Please wait: %1 s").arg(seconds)});
}

void WifiModulePanel::showOutcome(int outcome)
{
    const Language lang = m_session.language;
    switch (static_cast<WifiModuleWatch::Outcome>(outcome)) {
    case WifiModuleWatch::Outcome::Succeeded:
        InterfaceLanguage::setText(m_ui.LabelESPFirmware, Bilingual{QStringLiteral("Aktualizacja zakończona OK!"), QStringLiteral("Update completed OK!")});
        break;
    case WifiModuleWatch::Outcome::Failed:
        InterfaceLanguage::setText(m_ui.LabelESPFirmware, Bilingual{QStringLiteral("Niepowodzenie aktualizacji!"), QStringLiteral("Update failed!")});
        break;
    case WifiModuleWatch::Outcome::TimedOut:
        m_ui.LabelESPFirmware->setText(QStringLiteral("Timeout - brak odpowiedzi!"));
        break;
    case WifiModuleWatch::Outcome::NotRequested: {
        const Bilingual text{QStringLiteral("Nie udało się wysłać prośby o aktualizację do centrali."),
                             QStringLiteral("The update request could not be stored for the unit.")};
        InterfaceLanguage::setText(m_ui.LabelESPFirmware, text);
        MessageBox::information(m_ui.GroupBox3->window(), text.in(lang));
        break;
    }
    case WifiModuleWatch::Outcome::NotKnown: {
        const Bilingual text{QStringLiteral("Połączenie zerwało się w trakcie: nie wiadomo, czy prośba o aktualizację dotarła do centrali. "
                                            "Nie wysłano jej ponownie; sprawdź wersję modułu Wi-Fi po kilku minutach."),
                             QStringLiteral("The connection broke meanwhile: it is not known whether the update request reached the unit. "
                                            "It was not sent again; check the Wi-Fi module's version in a few minutes.")};
        InterfaceLanguage::setText(m_ui.LabelESPFirmware, text);
        MessageBox::information(m_ui.GroupBox3->window(), text.in(lang));
        break;
    }
    }
    m_ui.ButtonEF->setEnabled(true);
}
