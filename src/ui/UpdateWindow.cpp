/*
 * Shows which versions of the program, the unit's firmware and its Wi-Fi module are to be had, and
 * fetches and starts the program's installer. Showing the window pauses the poll and hiding it
 * resumes the poll. A logged-in session first runs a check, whose catalogue fills m_fields and
 * whose end loads the cache; otherwise the cache is loaded at once. A cache that is found passes
 * through showCache to showVersions, which compares m_fields with the session and sets labels and
 * buttons. The installer takes its own path, from downloadApplication to startInstaller, and ends
 * in exitRequested.
 */
#include "ui/UpdateWindow.h"
#include "ui_UpdateWindow.h"

#include "ui/InterfaceLanguage.h"

#include "app/PollCycle.h"
#include "app/SessionServices.h"
#include "app/SessionState.h"
#include "device/WifiSsid.h"
#include "firmware/UpdateService.h"
#include "firmware/WifiModuleWatch.h"
#include "ui/FirmwarePanel.h"
#include "ui/MessageBox.h"
#include "ui/WifiModulePanel.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QShowEvent>
#include <QUrl>

namespace {

// Opens the installer as the desktop would; elsewhere runs it as a program.
bool launchInstaller(const QString& path)
{
#ifdef Q_OS_WIN
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#else
    // A freshly downloaded file normally has no execute permission, and without it the start below
    // would fail.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    // Detached, because the installer has to outlive this program, which exits once it has
    // started.
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
#endif
}

const QString green = QStringLiteral("color: #90EE90;");

} // namespace

UpdateWindow::UpdateWindow(SessionState& session, SessionServices& services, const WindowStyle& style, QWidget* parent)
    : QWidget(parent), m_session(session), m_services(services), m_style(style), m_ui(std::make_unique<Ui::UpdateWindow>()),
      m_launcher(&launchInstaller)
{
    m_ui->setupUi(this);
    InterfaceLanguage::track(this, "UpdateWindow");
    m_firmware = std::make_unique<FirmwarePanel>(*m_ui, session, services, m_fields);
    m_wifiModule = std::make_unique<WifiModulePanel>(*m_ui, session, services.wifiModuleWatch());
    connect(m_firmware.get(), &FirmwarePanel::exitRequested, this, &UpdateWindow::exitRequested);
    // Closing is all these need to do: the hide that follows turns the poll on again.
    for (QPushButton* cancel : {m_ui->Button2, m_ui->Button4, m_ui->Button5})
        connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ui->Button1, &QPushButton::clicked, this, &UpdateWindow::downloadApplication);

    UpdateService& updates = services.updates();
    connect(&updates, &UpdateService::catalogueRead, this, &UpdateWindow::showCatalogue);
    connect(&updates, &UpdateService::downloadProgress, m_firmware.get(), &FirmwarePanel::showImageDownload);
    connect(&updates, &UpdateService::checkFinished, this,
            [this](bool, const std::optional<Bilingual>& problem) { showCheckFinished(problem); });
    connect(&updates, &UpdateService::cacheLoaded, this, &UpdateWindow::showCache);
    connect(&updates, &UpdateService::installerProgress, this, [this](qint64 received, qint64 total) {
        if (total <= 0)
            return;
        // Bytes can exceed an int's range: the bar counts kibibytes.
        m_ui->downProgressBar->setRange(0, static_cast<int>(total / 1024 + 1));
        // The extra 1 at the end matches the one in the range. For 1500 bytes the range is 0 to 2:
        // 1400 received gives 1, all 1500 give 1 + 1 = 2, a full bar. Without it a file under 1024
        // bytes would get the range 0 to 0, which Qt draws as a busy indicator.
        m_ui->downProgressBar->setValue(static_cast<int>(received / 1024 + (received == total ? 1 : 0)));
    });
    connect(&updates, &UpdateService::installerReady, this, &UpdateWindow::startInstaller);
    // The Wi-Fi module's update held both switches of configuration mode; its end gives them back.
    connect(&services.wifiModuleWatch(), &WifiModuleWatch::finished, this, [this] {
        // The update can end while the window is hidden; the next showing reaches offerConfigMode
        // through showVersions if a cache is found.
        if (isVisible())
            offerConfigMode();
    });
}

// Defined here because the unique_ptr members need complete types to delete what they own.
UpdateWindow::~UpdateWindow() = default;

void UpdateWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored. They
    // must not start another check.
    if (!event->spontaneous())
        startShowing();
}

void UpdateWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising is spontaneous too and leaves the poll paused, since the window is still in use.
    if (!event->spontaneous())
        m_services.poll().setEnabled(true);
}

void UpdateWindow::startShowing()
{
    m_style.applyTo(this);
    m_firmware->prepareForShow();
    m_services.poll().setEnabled(false);
    // If a check from an earlier showing is still running, no second one is started. The cache is
    // read now, and again when that check ends.
    if (m_session.isLoginOk && !m_services.updates().isChecking()) {
        m_services.updates().check(m_session.login, m_session.firmwareData1Ver, m_session.wifiFirmwareVersion);
        return; // the cache is read when the check is over
    }
    m_services.updates().loadCache(cacheAccount());
}

void UpdateWindow::showCatalogue(const Catalogue::Read& read)
{
    // A read without rows leaves the fields and labels as they were.
    if (read.rowsRead < 1)
        return;
    const Catalogue::Entries& e = read.entries;
    m_fields.newVersion = e.newVersion;
    m_fields.versionName = e.versionName;
    m_fields.installerFile = e.installerFile;
    m_ui->Label2->setText(e.newFunctions);
    // Kept for showVersions, which passes it to the Wi-Fi module panel after the cache has been
    // applied.
    m_espVersion = e.espVersion;
    m_wifiModule->showCatalogue(e.espVersion, e.espDetails);
    // Rows beyond rowsRead keep what they held before.
    for (int r = 0; r < read.rowsRead; ++r)
        m_fields.firmware[static_cast<size_t>(r)] = e.firmware[static_cast<size_t>(r)];
    m_firmware->fillImageList();
}

void UpdateWindow::showCheckFinished(const std::optional<Bilingual>& problem)
{
    // A failed check is reported, but the cache is loaded all the same, so the window can still
    // show what was last known.
    if (problem)
        MessageBox::information(this, problem->in(m_session.language));
    m_services.updates().loadCache(cacheAccount());
}

QString UpdateWindow::cacheAccount() const
{
    // Offline, without logging in, the unit at hand is most likely the last account's.
    return m_session.isLoginOk ? m_session.login : m_session.lastLogin;
}

void UpdateWindow::showCache(const std::optional<QStringList>& lines)
{
    if (!lines)
        return; // no cache: the window stays as it was
    QString functions = m_ui->Label2->text();
    FirmwareCache::apply(*lines, m_fields, functions);
    m_ui->Label2->setText(functions);
    // The session takes over the cached numbers even when logged in, and the next check is started
    // with them.
    m_session.firmwareData1Ver = m_fields.firmwareNumber;
    m_session.wifiFirmwareVersion = m_fields.wifiVersion;
    // A logged-in session keeps the label it has; offline there is just the cached number to make
    // one from.
    if (!m_session.isLoginOk) {
        m_session.firmwareLabel = QStringLiteral("Firmware ver ") + Catalogue::firmwareVersionText(m_fields.firmwareNumber);
        emit firmwareLabelChanged();
    }
    // Has to come before showVersions, which compares the unit's version with the first cell of
    // the image list.
    m_firmware->fillImageList();
    showVersions();
}

void UpdateWindow::showVersions()
{
    const Language lang = m_session.language;
    m_ui->GroupBox1->setTitle(Bilingual{QStringLiteral("Nowe Funkcje."), QStringLiteral("New Functions.")}.in(lang));
    InterfaceLanguage::setText(m_ui->Label4, Bilingual{QStringLiteral("Nazwa Pliku:"), QStringLiteral("File Name:")});
    // Firmware number 0 locks the image list, and a later call with another number does not unlock
    // it here.
    if (m_session.firmwareData1Ver == 0)
        m_imageListLocked = true;
    m_ui->StringGrid1->setEnabled(!m_imageListLocked);

    const QString own = SessionState::softwareVersion;
    // An equal number counts as up to date: 210 against 210 takes the second branch, 209 against
    // 210 offers the download.
    if (SessionState::versionNumber < m_fields.newVersion) {
        // The cache keeps the number, not the name: offline, the name is made from it (210 -> 2.10).
        const QString name = m_fields.versionName.isEmpty() ? Catalogue::firmwareVersionText(m_fields.newVersion) : m_fields.versionName;
        InterfaceLanguage::setText(m_ui->Label1, Bilingual{QStringLiteral("Nowa Wersja ") + name + QStringLiteral(" dostepna. Zaktualizowac ?"),
                                                           QStringLiteral("New Version ") + name + QStringLiteral(" available. Download ?")});
        m_ui->Button1->setEnabled(true);
    } else {
        InterfaceLanguage::setText(m_ui->Label1, Bilingual{QStringLiteral("Najnowsza wersja to ") + own + QStringLiteral(". Już używasz najnowszej wersji."),
                                                           QStringLiteral("Last Ver is ") + own + QStringLiteral(". You are using the latest version.")});
    }
    m_ui->Label3->setText(Bilingual{QStringLiteral("Aktualnie."), QStringLiteral("Currently.")}.in(lang) + QStringLiteral("\r\n")
                          + m_session.firmwareLabel);
    if (!m_session.isLoginOk) {
        m_ui->Button_ConfigON->setEnabled(false);
        m_ui->Button_ConfigOFF->setEnabled(false);
    }
    // Green when the unit runs the catalogue's newest image.
    const QString label = m_session.firmwareLabel;
    // From "Firmware ver 2.10" the search gives 9, and the text from 13 on is "2.10". A label
    // without "ver " gives an empty string.
    const qsizetype at = label.indexOf(QLatin1String("ver "));
    const QString current = at >= 0 ? label.mid(at + 4).trimmed() : QString();
    const auto* newest = m_ui->StringGrid1->item(0, 0);
    // An empty image list has no first item, so nothing is called up to date then.
    const bool upToDate = newest && current == newest->text();
    // Green when the unit runs the newest image; an older one is an update to offer, not a fault.
    m_ui->Label3->setStyleSheet(upToDate ? green : QString());
    // The same answer as a property, readable without parsing the style sheet.
    m_ui->Label3->setProperty("upToDate", upToDate);
    m_wifiModule->showUnitVersion(m_espVersion);
    offerConfigMode();
}

void UpdateWindow::offerConfigMode()
{
    // The network name arrives by callback, so the switches may change after showVersions has
    // returned. On the unit's configuration network, or without a login, they are left as they
    // are.
    if (m_session.isLoginOk)
        m_services.currentSsid(this, [this](const QString& ssid) {
            if (ssid != WifiSsid::configNetwork)
                m_firmware->showConfigMode();
        });
}

void UpdateWindow::downloadApplication()
{
    // Stays disabled while the download runs, so a second click cannot start another;
    // startInstaller enables it again whatever the result.
    m_ui->Button1->setEnabled(false);
    m_ui->downProgressBar->setValue(0);
    m_services.updates().downloadInstaller(m_fields.installerFile);
}

// The checks run in order: a download problem is told as such, then any verdict other than Good is
// refused, and the file is launched after both have passed.
void UpdateWindow::startInstaller(const QString& path, ReleaseSignature::Verdict verdict, const std::optional<Bilingual>& problem)
{
    m_ui->Button1->setEnabled(true);
    const Language lang = m_session.language;
    if (problem) {
        MessageBox::information(this, problem->in(lang));
        return;
    }
    if (verdict != ReleaseSignature::Verdict::Good) {
        MessageBox::information(this, ReleaseSignature::installerRefusal(verdict).in(lang));
        return;
    }
    // A failed launch returns before exitRequested, so the program stays open and the message
    // names the path for a start by hand.
    if (!m_launcher(path)) {
        MessageBox::information(this, Bilingual{QStringLiteral("Nie można uruchomić instalatora: ") + path,
                                                QStringLiteral("The installer cannot be started: ") + path}
                                          .in(lang));
        return;
    }
    emit exitRequested();
}
