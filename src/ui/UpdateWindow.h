#pragma once

#include "firmware/Catalogue.h"
#include "firmware/FirmwareCache.h"
#include "firmware/ReleaseSignature.h"
#include "ui/WindowStyle.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Ui { class UpdateWindow; }
class FirmwarePanel;
class SessionServices;
class WifiModulePanel;
struct SessionState;

// The update window: whether a newer application exists (and its download), the unit's
// controller firmware (FirmwarePanel) and its Wi-Fi module (WifiModulePanel). Logged in, it reads
// the catalogue and downloads the images; offline, on the unit's configuration network, it shows
// what the last check cached.
class UpdateWindow : public QWidget
{
    Q_OBJECT
public:
    UpdateWindow(SessionState& session, SessionServices& services, const WindowStyle& style, QWidget* parent = nullptr);
    ~UpdateWindow() override;

    // Starts a verified installer; true when it started. Tests replace it.
    using Launcher = std::function<bool(const QString& path)>;
    void setLauncher(Launcher launcher) { m_launcher = std::move(launcher); }

signals:
    void firmwareLabelChanged(); // the session's firmware label was set from the cache
    void exitRequested();        // an installer started, or the unit goes into configuration mode

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString cacheAccount() const;
    void startShowing();  // each showing: the check while logged in, the cache otherwise
    void showCatalogue(const Catalogue::Read& read);
    void showCheckFinished(const std::optional<Bilingual>& problem);
    void showCache(const std::optional<QStringList>& lines);
    void showVersions();
    void offerConfigMode(); // the configuration-mode switches, by the unit's flag (not on its own network)
    void downloadApplication(); // the newer application's installer, checked before it runs
    void startInstaller(const QString& path, ReleaseSignature::Verdict verdict, const std::optional<Bilingual>& problem);

    SessionState& m_session;
    SessionServices& m_services;
    const WindowStyle& m_style;
    std::unique_ptr<Ui::UpdateWindow> m_ui;
    FirmwareCache::Data m_fields;  // what the catalogue or the cache said last; the panels read it
    std::unique_ptr<FirmwarePanel> m_firmware;
    std::unique_ptr<WifiModulePanel> m_wifiModule;
    QString m_espVersion;
    bool m_imageListLocked = false; // no firmware known: the list stays off for the run
    Launcher m_launcher;
};
