#pragma once

#include <QObject>
#include <QString>

#include <functional>

class DatabaseLink;

enum class SaveOutcome {
    Matched,    // the stored word reads back as written
    NotMatched, // 20 reads and it never did
    Failed,     // the database could not be reached or refused a statement
};

// Hands the written parameter record to the unit: stores it in Write_Param, sets the
// parameters-written flag, and reads the word back until it matches. Also the filter reset.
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
    };

    explicit ParameterSaver(DatabaseLink& db, QObject* parent = nullptr);
    void setTiming(Timing timing) { m_timing = timing; }

    // Starts a save of this record (the caller's own copy) and returns its id.
    int save(const QString& login, const QString& record);
    void resetFilter(const QString& login);
    int savesInFlight() const { return m_inFlight; }

signals:
    void storing(int id, const QString& record);
    void saveFinished(int id, SaveOutcome outcome);
    void filterResetFinished(bool stored);

private:
    enum class Variant { Save, FilterReset };
    void readBack(const QString& login, const QString& expected, Variant variant, int read,
                  std::function<void(bool matched, bool failed)> done);

    DatabaseLink& m_db;
    Timing m_timing;
    int m_nextId = 1;
    int m_inFlight = 0;
};
