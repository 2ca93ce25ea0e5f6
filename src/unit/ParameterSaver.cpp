#include "unit/ParameterSaver.h"

#include "cloud/DatabaseLink.h"
#include "unit/CommandWord.h"

#include <QTimer>

ParameterSaver::ParameterSaver(DatabaseLink& db, QObject* parent) : QObject(parent), m_db(db) {}

int ParameterSaver::save(const QString& login, const QString& record)
{
    const int id = m_nextId++;
    ++m_inFlight;
    Pending save{id, login, record, false, {}};
    save.since.start();
    if (m_pending && m_attempting) {
        // The store under way may land: this one follows it. Of several, the newest is kept.
        if (m_next)
            finish(m_next->id, SaveOutcome::Replaced, m_next->login);
        m_next = save;
        emit waitingForUnit(id);
        return id;
    }
    if (m_pending) {
        // The pending save has not been stored (it waits for the unit): the newest takes its place.
        save.since = m_pending->since;
        save.announcedWaiting = m_pending->announcedWaiting; // not yet tried: nothing to wait for yet
        finish(m_pending->id, SaveOutcome::Replaced, m_pending->login);
        m_pending = save;
        if (save.announcedWaiting)
            emit waitingForUnit(id);
        return id;
    }
    m_pending = save;
    QTimer::singleShot(m_timing.startDelayMs, this, &ParameterSaver::tryToStore);
    return id;
}

void ParameterSaver::tryToStore()
{
    if (!m_pending || m_attempting)
        return;
    Pending save = *m_pending;
    // After the watch, the unit is not reading: the newest record replaces the one it never took.
    const bool overUnanswered = save.since.elapsed() >= m_timing.takeWatchMs;
    m_attempting = true;
    const int attempt = ++m_attempt;
    if (!save.announcedWaiting)
        emit storing(save.id, save.record);
    // However slow the link, the window hears about this save by its deadline: this attempt's only.
    QTimer::singleShot(m_timing.deadlineMs, this, [this, attempt, id = save.id, login = save.login] {
        if (m_attempting && m_attempt == attempt)
            finish(id, SaveOutcome::TimedOut, login);
    });
    m_db.post(
        this,
        [save, overUnanswered](DbSession& db) {
            return CommandWord::setFlag(db, save.login, CommandWord::parametersWritten, save.record, !overUnanswered);
        },
        [this, save, overUnanswered](CommandWord::Written written) {
            m_attempting = false;
            if (m_finished.contains(save.id)) { // timed out meanwhile: its outcome was said
                m_pending.reset();
                startNext();
                return;
            }
            if (written.busy) {
                if (!m_pending->announcedWaiting) {
                    m_pending->announcedWaiting = true;
                    emit waitingForUnit(save.id);
                }
                if (m_next) { // a newer save came while this attempt ran: it takes the place
                    const Pending older = *m_pending;
                    m_pending = *m_next;
                    m_pending->since = older.since;
                    m_pending->announcedWaiting = true;
                    m_next.reset();
                    finish(older.id, SaveOutcome::Replaced, older.login);
                }
                QTimer::singleShot(m_timing.takeReadIntervalMs, this, &ParameterSaver::tryToStore);
                return;
            }
            stored(save, written, overUnanswered);
        });
}

void ParameterSaver::stored(const Pending& save, const CommandWord::Written& written, bool overUnanswered)
{
    if (!written.ok) {
        // A lost answer the row could not settle: not known, and not sent again.
        finish(save.id, written.unknown ? SaveOutcome::TimedOut : SaveOutcome::Failed, save.login);
        m_pending.reset();
        startNext();
        return;
    }
    if (overUnanswered)
        emit storedOverUnanswered(save.id);
    m_pending.reset();
    readBack(save.login, Variant::Save, 1, [this, save](bool matched, bool) {
        finish(save.id, matched ? SaveOutcome::Matched : SaveOutcome::NotMatched, save.login);
    });
    startNext();
}

void ParameterSaver::startNext()
{
    if (!m_next || m_pending)
        return;
    m_pending = m_next;
    m_next.reset();
    m_pending->since.start();
    QTimer::singleShot(m_timing.startDelayMs, this, &ParameterSaver::tryToStore);
}

void ParameterSaver::finish(int id, SaveOutcome outcome, const QString& login)
{
    if (m_finished.contains(id))
        return; // said already (by the deadline, or by its answer)
    m_finished.insert(id);
    --m_inFlight;
    emit saveFinished(id, outcome);
    if (outcome == SaveOutcome::Matched)
        watchForTheUnit(id, login);
}

void ParameterSaver::watchForTheUnit(int id, const QString& login)
{
    const bool first = m_watchedSave != id;
    if (first) {
        m_watchedSave = id;
        m_watchClock.start();
    }
    QTimer::singleShot(m_timing.takeReadIntervalMs, this, [this, id, login] {
        if (m_watchedSave != id)
            return; // a newer save is followed now
        m_db.post(
            this, [login](DbSession& db) { return CommandWord::read(db, login); },
            [this, id, login](CommandWord::Read r) {
                if (m_watchedSave != id)
                    return;
                if (r.ok && r.row && (r.word.isEmpty() || r.word.at(0) != u'1')) {
                    m_watchedSave = 0;
                    emit unitAnswered(id, true);
                    return;
                }
                if (m_watchClock.elapsed() >= m_timing.takeWatchMs) {
                    m_watchedSave = 0;
                    emit unitAnswered(id, false);
                    return;
                }
                watchForTheUnit(id, login);
            });
    });
}

void ParameterSaver::resetFilter(const QString& login)
{
    m_db.post(
        this, [login](DbSession& db) { return CommandWord::setFlag(db, login, CommandWord::filterReset); },
        [this, login](CommandWord::Written written) {
            if (!written.ok) {
                emit filterResetFinished(written.unknown ? FilterResetOutcome::Unknown : FilterResetOutcome::Failed);
                return;
            }
            readBack(login, Variant::FilterReset, 1, [this](bool, bool cleared) {
                emit filterResetFinished(cleared ? FilterResetOutcome::TakenByUnit : FilterResetOutcome::Stored);
            });
        });
}

void ParameterSaver::readBack(const QString& login, Variant variant, int read,
                              std::function<void(bool, bool)> done)
{
    m_db.post(
        this, [login](DbSession& db) { return CommandWord::read(db, login); },
        [=, this](CommandWord::Read r) {
            // The store itself said the request is in the word: a read that fails cannot undo
            // that, and the request stays said as stored.
            if (!r.ok) {
                done(true, false);
                return;
            }
            QString word = r.word;
            if (variant == Variant::FilterReset && !r.row)
                word = CommandWord::idle;
            // Only the request's own position is judged: the unit or another window may change the
            // others meanwhile. Set means stored; cleared means the unit has already taken it.
            const int position = variant == Variant::Save ? CommandWord::parametersWritten : CommandWord::filterReset;
            if ((variant == Variant::FilterReset || r.row) && word.size() >= position
                && (word.at(position - 1) == u'1' || word.at(position - 1) == u'0')) {
                done(true, word.at(position - 1) == u'0');
                return;
            }
            if (read >= m_timing.readBackReads) {
                done(false, false);
                return;
            }
            QTimer::singleShot(m_timing.readBackIntervalMs, this,
                               [=, this] { readBack(login, variant, read + 1, done); });
        });
}
