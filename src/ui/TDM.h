#pragma once

#include <QObject>

#include <memory>

class DatabaseLink;
class ParameterSaver;
class PollCycle;
struct AppContext;

// Data module: the shared non-visual parts, the database link and the poll timer.
class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(AppContext& app, QObject* parent = nullptr);
    ~TDM() override;

    DatabaseLink& db() { return *m_db; }
    PollCycle& Timer1() { return *m_poll; }
    ParameterSaver& saver() { return *m_saver; }

private:
    std::unique_ptr<DatabaseLink> m_db;
    PollCycle* m_poll = nullptr;
    ParameterSaver* m_saver = nullptr;
};
