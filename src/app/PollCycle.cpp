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
}

void PollCycle::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
        m_timer.stop();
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

void PollCycle::pollNow()
{
    if (m_polling || !m_session.isLoginOk)
        return;
    m_polling = true;
    m_timer.stop();
    emit pollStarted();
    const QString login = m_session.login;
    m_db.post(
        this,
        [login](DbSession& db) {
            PollResult r;
            r.record = LiveReads::liveRecord(db, login);
            r.reportUtc = LiveReads::lastReportUtc(db, login);
            return r;
        },
        [this](PollResult r) {
            m_polling = false;
            emit polled(r);
            emit pollFinished();
            if (m_enabled && !m_timer.isActive())
                m_timer.start();
        });
}
