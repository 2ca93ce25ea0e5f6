/*
 * Builds the services that the windows share, ties them to the poll and takes slow work off the
 * calling thread. Each PollCycle::polled result goes two ways: recordHistory() stores it in the
 * account's history if it decodes, and keepForDiagnostics() holds the latest ones, failed polls
 * included. A diagnostics file takes two steps: diagnosticsSnapshot() gathers the state on the
 * calling thread, then writeDiagnostics() writes it from a pool thread.
 */
#include "app/SessionServices.h"

#include "app/PollCycle.h"
#include "app/SessionState.h"
#include "base/LogRing.h"
#include "cloud/DatabaseLink.h"
#include "cloud/LiveData.h"
#include "device/DeviceLink.h"
#include "device/WifiSsid.h"
#include "firmware/FirmwareInstaller.h"
#include "firmware/UpdateService.h"
#include "firmware/WifiModuleWatch.h"
#include "history/HistoryStore.h"
#include "unit/ParameterSaver.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent>

namespace {

// Runs `work` on the thread pool; done(its text) here, unless `context` is gone by then.
template <typename Work>
void runAside(QObject* context, Work work, std::function<void(const QString&)> done)
{
    auto* watcher = new QFutureWatcher<QString>(context);
    // Connected before setFuture(), so even work that ends at once is reported. The watcher is a
    // child of context: deleting context deletes it and drops the callback, while the work itself
    // runs on to its end.
    QObject::connect(watcher, &QFutureWatcher<QString>::finished, context, [watcher, done = std::move(done)] {
        done(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

} // namespace

// Members are built in the order the header declares them, so m_db and m_device must stay declared
// ahead of the services that are given references to them.
SessionServices::SessionServices(const DeploymentConfig& config, SessionState& session, QObject* parent)
    : QObject(parent), m_config(config), m_session(session), m_db(std::make_unique<DatabaseLink>(config.database)),
      m_device(std::make_unique<DeviceLink>(config.device)), m_poll(std::make_unique<PollCycle>(*m_db, session)),
      m_saver(std::make_unique<ParameterSaver>(*m_db)),
      m_updates(std::make_unique<UpdateService>(*m_db, config, SessionState::versionNumber)),
      m_installer(std::make_unique<FirmwareInstaller>(*m_device, config.update.publisherKey)), m_wifiWatch(std::make_unique<WifiModuleWatch>(*m_db)),
      m_history(std::make_unique<HistoryStore>())
{
    connect(m_poll.get(), &PollCycle::polled, this, &SessionServices::recordHistory);
    connect(m_poll.get(), &PollCycle::polled, this, &SessionServices::keepForDiagnostics);
}

void SessionServices::keepForDiagnostics(const PollResult& result)
{
    m_recentPolls.push_back({QDateTime::currentDateTimeUtc(), result.record, result.reportUtc, result.ok, result.error});
    // With 20 polls kept, the 21st pushes out the first.
    if (m_recentPolls.size() > keptPolls)
        m_recentPolls.pop_front();
}

void SessionServices::forgetSession()
{
    m_recentPolls.clear();
    m_db->forgetSessionFigures();
}

Diagnostics::Snapshot SessionServices::diagnosticsSnapshot(const QString& login) const
{
    Diagnostics::Snapshot s;
    s.config = m_config;
    s.login = login;
    s.logLines = LogRing::lines();
    s.records = QList<Diagnostics::PolledRecord>(m_recentPolls.begin(), m_recentPolls.end());
    s.link = m_db->figures();
    s.updateCacheFile = m_updates->cachePath(login);
    s.historyFile = login.isEmpty() ? QString() : HistoryStore::fileFor(m_history->folder(), login);
    // The parent of the history folder is passed: for a folder /data/history that is /data.
    s.bridgeStatusFile = Diagnostics::bridgeStatusFile(QFileInfo(m_history->folder()).path());
    return s;
}

void SessionServices::writeDiagnostics(const Diagnostics::Snapshot& snapshot, const QString& path, QObject* context,
                                       std::function<void(const QString&)> done)
{
    runAside(
        context,
        [snapshot, path] {
            QString error;
            // An empty text means success to the caller, so a failure without a text of its own is
            // given "?".
            if (!Diagnostics::write(path, Diagnostics::collect(snapshot), &error) && error.isEmpty())
                error = QStringLiteral("?");
            return error;
        },
        std::move(done));
}

void SessionServices::recordHistory(const PollResult& result)
{
    // reportUtc is dereferenced below, so a result without a report time must stop here.
    if (!result.ok || !result.reportUtc || !m_session.isLoginOk || m_session.login.isEmpty())
        return;
    const LiveDecode decoded = LiveRecord::decode(result.record);
    if (decoded.status != LiveDecode::Status::Ok)
        return;
    m_history->openAccount(m_session.login);
    m_history->append(HistorySample::fromLive(decoded.data, *result.reportUtc));
}

SessionServices::~SessionServices()
{
    // The poll, the saver and the updates post to the links: they go before them.
    m_history.reset();
    // These go in reverse order of construction; m_device and m_db are destroyed after this body,
    // with the remaining members.
    m_wifiWatch.reset();
    m_installer.reset();
    m_updates.reset();
    m_saver.reset();
    m_poll.reset();
}

void SessionServices::currentSsid(QObject* context, std::function<void(const QString&)> done)
{
    const WifiSsid::Source source{m_config.wifi.ssid, m_config.wifi.ssidFile};
    runAside(context, [source] { return WifiSsid::currentWifiSsid(source); }, std::move(done));
}

void SessionServices::reconnectUnlessOnConfigNetwork(QObject* context)
{
    // The answer comes later, so this method returns before anything has changed. On the
    // configuration network the session and the link stay as they are.
    currentSsid(context, [this](const QString& ssid) {
        if (ssid == WifiSsid::configNetwork)
            return;
        m_session.serverNrFromRegistry = 0;
        m_db->reconfigure(m_config.database);
    });
}
