#pragma once

#include <QObject>

#include <functional>
#include <memory>

class DatabaseLink;
class DeviceLink;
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
    DeviceLink& Host_TCPClient() { return *m_device; }

    // GetCurrentWiFiSSID, off the GUI thread; done(ssid) on it, unless `context` is gone.
    void currentSsid(QObject* context, std::function<void(const QString&)> done);

private:
    AppContext& m_app;
    std::unique_ptr<DatabaseLink> m_db;
    std::unique_ptr<DeviceLink> m_device;
    PollCycle* m_poll = nullptr;
    ParameterSaver* m_saver = nullptr;
};
