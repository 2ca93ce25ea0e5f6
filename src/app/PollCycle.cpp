#include "app/PollCycle.h"

#include "app/SessionState.h"
#include "cloud/DatabaseLink.h"
#include "cloud/LiveReads.h"

PollCycle::PollCycle(DatabaseLink& db, const SessionState& session, QObject* parent)
    : QObject(parent), m_db(db), m_session(session)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PollCycle::pollIfLoggedIn);
    m_handOnFirstRead.setSingleShot(true);
    m_handOnFirstRead.setInterval(0);
    connect(&m_handOnFirstRead, &QTimer::timeout, this, [this] { finishPoll(m_firstResult); });
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(m_timing.timeoutMs);
    // A poll that hangs is reported as failed at once; its late result is still taken when it comes.
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        emit polled(PollResult{{}, std::nullopt, false, QStringLiteral("no answer within %1 ms").arg(m_timing.timeoutMs), false, std::nullopt});
    });
    m_probeTimer.setInterval(intervalMs);
    connect(&m_probeTimer, &QTimer::timeout, this, &PollCycle::probeServer);
    connect(&m_probe, &ServerProbe::answered, this, [this](bool reachable) {
        if (!reachable || m_polling || !m_enabled)
            return;
        // Back: poll now instead of at the end of the back-off. If this poll fails too (the
        // server takes connections but not ours), probing waits for the next regular poll, so a
        // half-alive server gets at most one extra attempt per back-off interval.
        m_probeTimer.stop();
        m_pollFromProbe = true;
        pollNow();
    });
}

void PollCycle::probeServer()
{
    if (m_polling || !m_enabled || m_probe.isProbing())
        return;
    const DatabaseEndpoint endpoint = m_db.endpoint();
    if (endpoint.host.isEmpty())
        return;
    // A cluster's servers in turn: whichever comes back first ends the wait.
    const QList<DatabaseNode> servers = endpoint.servers();
    const DatabaseNode& server = servers.at(m_probedServer++ % servers.size());
    m_probe.probe(server.host, server.port, m_timing.probeTimeoutMs);
}

void PollCycle::setTiming(Timing timing)
{
    m_timing = timing;
    m_timer.setInterval(timing.intervalMs);
    m_watchdog.setInterval(timing.timeoutMs);
    m_probeTimer.setInterval(timing.intervalMs);
}

void PollCycle::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        m_timer.stop();
        m_probeTimer.stop();
    }
    else if (!m_polling && !m_timer.isActive())
        m_timer.start();
}

void PollCycle::pollIfLoggedIn()
{
    if (!m_session.isLoginOk) {
        setEnabled(false);
        return;
    }
    pollNow();
}

namespace {

PollResult resultOf(const LiveReads::Live& live)
{
    return PollResult{live.record, live.reportUtc, live.ok, live.error, live.unreachable, live.serverNowUtc};
}

} // namespace

void PollCycle::offerFirstRead(const QString& login, const LiveReads::Live& live)
{
    m_firstRead = std::make_pair(login, resultOf(live));
}

void PollCycle::pollNow()
{
    if (m_polling || !m_session.isLoginOk)
        return;
    m_polling = true;
    m_timer.stop();
    emit pollStarted();
    const QString login = m_session.login;
    if (auto first = std::exchange(m_firstRead, std::nullopt); first && first->first == login) {
        // Read already, by the login: handed on once the caller has set up what it shows it with,
        // by a timer rather than a posted call, so that the window's first frame and the first
        // values are drawn in two turns of the event loop, not one.
        m_firstResult = first->second;
        m_handOnFirstRead.start();
        return;
    }
    // On the poll's own connection: a save that the server holds back does not hold back the view.
    m_db.postRead(
        this,
        [login](DbSession& db) { return resultOf(LiveReads::readLive(db, login)); },
        [this](PollResult r) { finishPoll(r); },
        // The watchdog times the poll itself, not a wait behind the poll before it.
        [this] {
            if (m_polling)
                m_watchdog.start();
        });
}

void PollCycle::finishPoll(const PollResult& result)
{
    m_polling = false;
    m_watchdog.stop();
    // After a failure the next poll waits twice as long, up to the limit; a success resets it.
    m_timer.setInterval(result.ok ? m_timing.intervalMs : qMin(m_timer.interval() * 2, m_timing.maxBackoffMs));
    if (result.ok)
        m_probeTimer.stop();
    else if (result.unreachable && !m_pollFromProbe && m_enabled)
        m_probeTimer.start();
    m_pollFromProbe = false;
    emit polled(result);
    emit pollFinished();
    if (m_enabled && !m_timer.isActive())
        m_timer.start();
}
