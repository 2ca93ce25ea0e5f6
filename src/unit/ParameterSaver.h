#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>

#include "unit/CommandWord.h"

#include <functional>
#include <optional>

class DatabaseLink;

enum class SaveOutcome {
    Matched,    // stored: the word reads back as written (or the store said so and no read came back)
    NotMatched, // 20 reads and it never did
    Failed,     // the database could not be reached or refused a statement: nothing was stored
    TimedOut,   // no answer within the save's deadline, or the answer was lost: whether it was stored is not known
    Replaced,   // a newer save took its place before it was stored
};

enum class FilterResetOutcome {
    Stored,       // the request is in the command word; the unit takes it at its next look
    TakenByUnit,  // read back already cleared: the unit has reset its filter counter
    Unknown,      // the answer was lost and the word cannot tell: it was not sent again
    Failed,       // nothing was stored
};

// Hands the written parameter record to the unit: stores it in Write_Param, sets the
// parameters-written flag, and reads the word back until it matches. Also the filter reset.
// A record the unit may still be reading is never overwritten: while the flag is set, a new save
// waits (quick successive saves collapse into the newest) and is stored once the unit has cleared
// it; if the unit does not within the watch, the newest record replaces the pending one.
// All database work goes through the serial link; the read-backs are spaced by timers, so polls
// and other exchanges run between them and nothing waits on the GUI thread.
class ParameterSaver : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        int startDelayMs = 500;       // between "saving" and the store, as the unit expects
        int readBackReads = 20;
        int readBackIntervalMs = 500;
        int deadlineMs = 30000;       // a store attempt says what it knows after this long, whatever the link does
        int takeWatchMs = 60000;      // how long to wait for the unit to take a stored record
        int takeReadIntervalMs = 1000;
    };

    explicit ParameterSaver(DatabaseLink& db, QObject* parent = nullptr);
    void setTiming(Timing timing) { m_timing = timing; }

    // Starts a save of this record (the caller's own copy) and returns its id.
    int save(const QString& login, const QString& record);
    void resetFilter(const QString& login);
    int savesInFlight() const { return m_inFlight; }
    // The session ended: whether the unit takes a stored record is no longer followed.
    void stopFollowingTheUnit() { m_watchedSave = 0; }

signals:
    void storing(int id, const QString& record);
    void saveFinished(int id, SaveOutcome outcome);
    // After a save was stored: the unit cleared the flag (took the record), or it had not within
    // the watch; the record stays stored either way and is taken when the unit reports.
    void unitAnswered(int id, bool took);
    // The save waits for the unit to take the previous record (once per save).
    void waitingForUnit(int id);
    // The unit did not take the previous record within the watch: this one was stored over it.
    void storedOverUnanswered(int id);
    void filterResetFinished(FilterResetOutcome outcome);

private:
    enum class Variant { Save, FilterReset };
    // Reads the word until the request's own position is set or cleared; done(matched, cleared).
    void readBack(const QString& login, Variant variant, int read,
                  std::function<void(bool matched, bool cleared)> done);
    struct Pending
    {
        int id = 0;
        QString login;
        QString record;
        bool announcedWaiting = false;
        QElapsedTimer since;
    };
    void tryToStore();
    void stored(const Pending& save, const CommandWord::Written& written, bool overUnanswered);
    void startNext();
    void finish(int id, SaveOutcome outcome, const QString& login);
    void watchForTheUnit(int id, const QString& login);

    DatabaseLink& m_db;
    Timing m_timing;
    int m_nextId = 1;
    int m_inFlight = 0;
    QSet<int> m_finished;   // saves that have said their outcome (by the deadline or by their answer)
    std::optional<Pending> m_pending; // the save being stored, or waiting for the unit
    std::optional<Pending> m_next;    // the newest save that came while m_pending was being stored
    bool m_attempting = false;        // a store of m_pending is on the link
    int m_attempt = 0;                // numbers the store attempts, so a deadline knows its own
    int m_watchedSave = 0;  // the save whose taking is followed; a newer save replaces it
    QElapsedTimer m_watchClock;
};
