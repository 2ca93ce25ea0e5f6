#pragma once

#include "unit/CommandWord.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class DatabaseLink;

// The Wi-Fi module update: asks the unit through position 7 of the command word, then reads the
// word once a second until the unit answers or 70 s have passed. Each read is its own short job on
// the database link; between them only a timer runs.
class WifiModuleWatch : public QObject
{
    Q_OBJECT
public:
    // NotKnown: the request's answer was lost and the word cannot tell whether it arrived; it is
    // not sent again, and nothing is watched (a clear position would read as done).
    enum class Outcome { Succeeded, Failed, TimedOut, NotRequested, NotKnown };

    struct Timing
    {
        int limitSeconds = 70;
        int readIntervalMs = 1000;
    };

    explicit WifiModuleWatch(DatabaseLink& db, QObject* parent = nullptr);
    void setTiming(Timing timing) { m_timing = timing; }

    // Writes the request for this account and starts watching; false when one is under way.
    bool start(const QString& login);
    bool isRunning() const { return m_running; }

signals:
    void requested(bool stored);  // the request was written (or the database refused it)
    void secondsLeft(int seconds);
    void finished(WifiModuleWatch::Outcome outcome);

private:
    void tick();
    void judge(const CommandWord::Read& read);
    void finish(Outcome outcome);

    DatabaseLink& m_db;
    Timing m_timing;
    QString m_login;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    bool m_running = false;
};
