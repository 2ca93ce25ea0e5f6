/*
 * Runs one request-and-watch cycle at a time over the account's command word. start() posts the
 * write, tick() posts a read, and judge() either ends the cycle through finish() or arms the timer
 * for the next tick. The timer is single-shot and armed again only after a read has been judged,
 * so a slow database delays the reads instead of piling them up.
 */
#include "firmware/WifiModuleWatch.h"

#include "cloud/DatabaseLink.h"

#include <cmath>

WifiModuleWatch::WifiModuleWatch(DatabaseLink& db, QObject* parent) : QObject(parent), m_db(db)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &WifiModuleWatch::tick);
}

bool WifiModuleWatch::start(const QString& login)
{
    if (m_running)
        return false;
    m_running = true;
    m_login = login;
    m_db.post(
        this,
        [login](DbSession& db) { return CommandWord::setPosition(db, login, CommandWord::wifiModuleUpdate, u'1'); },
        [this](CommandWord::Written written) {
            emit requested(written.ok);
            if (!written.ok) {
                finish(written.unknown ? Outcome::NotKnown : Outcome::NotRequested);
                return;
            }
            // The limit counts from the confirmed write, so time spent waiting for that write is
            // not taken from the unit's.
            m_elapsed.start();
            emit secondsLeft(m_timing.limitSeconds);
            m_timer.start(m_timing.readIntervalMs);
        });
    return true;
}

void WifiModuleWatch::tick()
{
    const QString login = m_login;
    m_db.post(
        this, [login](DbSession& db) { return CommandWord::readExact(db, login); },
        [this](CommandWord::Read read) { judge(read); });
}

void WifiModuleWatch::judge(const CommandWord::Read& read)
{
    // A failed read gives no word and counts as no answer yet.
    switch (CommandWord::wifiModuleUpdateState(read.ok ? read.word : QString())) {
    case CommandWord::WifiModuleUpdate::Succeeded:
        finish(Outcome::Succeeded);
        return;
    case CommandWord::WifiModuleUpdate::Failed:
        finish(Outcome::Failed);
        return;
    case CommandWord::WifiModuleUpdate::Pending:
        break;
    }
    // Rounded to the nearest second: with the default limit of 70, 69.4 s still announces one
    // second left and 69.6 s times out.
    const int elapsedSeconds = static_cast<int>(std::lround(m_elapsed.elapsed() / 1000.0));
    if (elapsedSeconds >= m_timing.limitSeconds) {
        finish(Outcome::TimedOut);
        return;
    }
    emit secondsLeft(m_timing.limitSeconds - elapsedSeconds);
    m_timer.start(m_timing.readIntervalMs);
}

void WifiModuleWatch::finish(Outcome outcome)
{
    // Cleared before the signal goes out, so a directly connected slot may call start() again at
    // once.
    m_running = false;
    m_timer.stop();
    emit finished(outcome);
}
