#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>

// What the database link has done in this run, for a diagnostics file: written by the link's
// worker as it works, read from any thread as a copy, so a hung link still tells its state.
struct LinkFigures
{
    qint64 statements = 0;  // sent to a server, prepares and transaction control included (a round trip each)
    qint64 opens = 0;       // connections opened
    qint64 failedOpens = 0; // attempts to open one that failed
    qint64 lostConnections = 0; // connections found broken while in use (then replaced)
    QString server;         // host:port of the open connection; empty when none is open
    bool encrypted = false; // that connection uses TLS
    QStringList lastErrors; // newest last, at most maxErrors, "time code: text"
    QString commandWord;    // the command word as last read, and when
    QDateTime commandWordReadUtc;

    static constexpr int maxErrors = 10;
};

class LinkFiguresStore
{
public:
    template <typename Change>
    void update(Change&& change)
    {
        QMutexLocker lock(&m_mutex);
        change(m_figures);
    }
    LinkFigures snapshot() const
    {
        QMutexLocker lock(&m_mutex);
        return m_figures;
    }

private:
    mutable QMutex m_mutex;
    LinkFigures m_figures;
};
