#pragma once

#include "app/Diagnostics.h"
#include "base/DeploymentConfig.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>

class DatabaseLink;
class DeviceLink;
class FirmwareInstaller;
class HistoryStore;
class ParameterSaver;
class PollCycle;
struct PollResult;
class UpdateService;
class WifiModuleWatch;
struct SessionState;

// The services of one running program that the windows share: the database link with the poll
// and the saver that use it, the device link, the updates, and the query of the host's Wi-Fi network.
class SessionServices : public QObject
{
    Q_OBJECT
public:
    SessionServices(const DeploymentConfig& config, SessionState& session, QObject* parent = nullptr);
    ~SessionServices() override;

    DatabaseLink& database() { return *m_db; }
    DeviceLink& device() { return *m_device; }
    PollCycle& poll() { return *m_poll; }
    ParameterSaver& saver() { return *m_saver; }
    UpdateService& updates() { return *m_updates; }
    FirmwareInstaller& firmwareInstaller() { return *m_installer; }
    WifiModuleWatch& wifiModuleWatch() { return *m_wifiWatch; }
    HistoryStore& history() { return *m_history; }

    // The host's current Wi-Fi network, asked off the GUI thread; done(ssid) runs on it, unless
    // `context` is gone by then.
    void currentSsid(QObject* context, std::function<void(const QString&)> done);

    // The configuration network has no way to the cloud: unless the host is on
    // it, (re)opens the database connection with the configured endpoint.
    void reconnectUnlessOnConfigNetwork(QObject* context);

    // Logged out: what a diagnostics file says of the polls and the link starts again with the
    // next account's session.
    void forgetSession();
    // What a diagnostics file needs of this run, taken now; `login`: the account it is about.
    Diagnostics::Snapshot diagnosticsSnapshot(const QString& login) const;
    // Collects and writes it off the GUI thread; done(error) here, empty when written.
    static void writeDiagnostics(const Diagnostics::Snapshot& snapshot, const QString& path, QObject* context,
                                 std::function<void(const QString&)> done);
    static constexpr int keptPolls = 20;

private:
    // Every successful poll that decodes goes into the account's history.
    void recordHistory(const PollResult& result);
    void keepForDiagnostics(const PollResult& result);

    DeploymentConfig m_config;
    SessionState& m_session;
    std::unique_ptr<DatabaseLink> m_db;
    std::unique_ptr<DeviceLink> m_device;
    std::unique_ptr<PollCycle> m_poll;
    std::unique_ptr<ParameterSaver> m_saver;
    std::unique_ptr<UpdateService> m_updates;
    std::unique_ptr<FirmwareInstaller> m_installer;
    std::unique_ptr<WifiModuleWatch> m_wifiWatch;
    std::unique_ptr<HistoryStore> m_history;
    std::deque<Diagnostics::PolledRecord> m_recentPolls;
};
