#include "unit/ParameterSaver.h"

#include "cloud/DatabaseLink.h"
#include "unit/CommandWord.h"

#include <QTimer>

ParameterSaver::ParameterSaver(DatabaseLink& db, QObject* parent) : QObject(parent), m_db(db) {}

int ParameterSaver::save(const QString& login, const QString& record)
{
    const int id = m_nextId++;
    ++m_inFlight;
    // However slow the link, the window hears about this save by its deadline.
    QTimer::singleShot(m_timing.deadlineMs, this, [this, id, login] { finish(id, SaveOutcome::TimedOut, login); });
    QTimer::singleShot(m_timing.startDelayMs, this, [this, id, login, record] {
        emit storing(id, record);
        m_db.post(
            this,
            [login, record](DbSession& db) {
                return CommandWord::setFlag(db, login, CommandWord::parametersWritten, record);
            },
            [this, id, login](CommandWord::Written written) {
                if (!written.ok) {
                    finish(id, SaveOutcome::Failed, login);
                    return;
                }
                readBack(login, written.word, Variant::Save, 1, [this, id, login](bool matched, bool failed) {
                    finish(id, failed ? SaveOutcome::Failed : matched ? SaveOutcome::Matched : SaveOutcome::NotMatched, login);
                });
            });
    });
    return id;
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
                emit filterResetFinished(false);
                return;
            }
            readBack(login, written.word, Variant::FilterReset, 1,
                     [this](bool, bool) { emit filterResetFinished(true); });
        });
}

void ParameterSaver::readBack(const QString& login, const QString& expected, Variant variant, int read,
                              std::function<void(bool, bool)> done)
{
    m_db.post(
        this, [login](DbSession& db) { return CommandWord::read(db, login); },
        [=, this](CommandWord::Read r) {
            QString word = r.word;
            if (variant == Variant::FilterReset && (!r.ok || !r.row))
                word = CommandWord::idle;
            if (variant == Variant::Save && !r.ok) {
                done(false, true);
                return;
            }
            if (word == expected) {
                done(true, false);
                return;
            }
            if (read >= m_timing.readBackReads) {
                done(false, false);
                return;
            }
            QTimer::singleShot(m_timing.readBackIntervalMs, this,
                               [=, this] { readBack(login, expected, variant, read + 1, done); });
        });
}
