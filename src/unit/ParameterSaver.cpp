#include "unit/ParameterSaver.h"

#include "cloud/DatabaseLink.h"
#include "unit/CommandWord.h"

#include <QTimer>

ParameterSaver::ParameterSaver(DatabaseLink& db, QObject* parent) : QObject(parent), m_db(db) {}

int ParameterSaver::save(const QString& login, const QString& record)
{
    const int id = m_nextId++;
    ++m_inFlight;
    QTimer::singleShot(m_timing.startDelayMs, this, [this, id, login, record] {
        emit storing(id, record);
        m_db.post(
            this,
            [login, record](DbSession& db) {
                return CommandWord::setFlag(db, login, CommandWord::parametersWritten, record);
            },
            [this, id, login](CommandWord::Written written) {
                if (!written.ok) {
                    --m_inFlight;
                    emit saveFinished(id, SaveOutcome::Failed);
                    return;
                }
                readBack(login, written.word, Variant::Save, 1, [this, id](bool matched, bool failed) {
                    --m_inFlight;
                    emit saveFinished(id, failed ? SaveOutcome::Failed
                                                 : matched ? SaveOutcome::Matched : SaveOutcome::NotMatched);
                });
            });
    });
    return id;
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
