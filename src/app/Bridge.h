#pragma once

#include "app/SessionState.h"
#include "base/DeploymentConfig.h"
#include "cloud/LiveData.h"
#include "home/BridgeConfig.h"
#include "home/HomeAssistant.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

class DatabaseLink;
class HistoryStore;
class MqttClient;
class ParameterSaver;
class PollCycle;
struct PollResult;
enum class SaveOutcome;

// The unit in the home's automation: logs in with the owner's account, polls like the window,
// and publishes what the unit reports to an MQTT broker as Home Assistant discovers it. Commands
// from the broker go through the window's saver (one at a time, nothing lost); an entity's state
// is always what the unit reported, never what was asked of it.
class Bridge : public QObject
{
    Q_OBJECT
public:
    // Exit statuses: each wrong setting, or an account the cloud refuses, ends the bridge with one.
    enum Exit { Stopped = 0, BadSettings = 3, LoginRefused = 4 };

    struct Timing
    {
        int firstLoginRetryMs = 2000; // after a cloud that could not be reached; doubles
        int maxLoginRetryMs = 60000;
        int forecastEveryMs = 10 * 60 * 1000;
        int commandKeptMs = 120000;   // a command the unit has not shown done is built on this long
    };

    // `statusFile`: where the bridge keeps what it is doing, for a diagnostics file.
    Bridge(DeploymentConfig config, BridgeConfig bridge, Language language, QString historyFolder, QString statusFile,
           QObject* parent = nullptr);
    ~Bridge() override;

    // Logs in with this account and starts publishing; both passwords already found.
    void start(const QString& login, const QString& password);

signals:
    void finished(int exitStatus);

private:
    void attemptLogin();
    void loggedIn();
    void readDevice();
    void polled(const PollResult& result);
    void brokerConnected();
    void messageReceived(const QString& topic, const QByteArray& payload);
    void publishDiscovery();
    void publishState();
    void setUnitAvailable(bool available);
    void takeCommand(const HomeAssistant::Command& command);
    void sendCommands();
    void saveFinished(int id, SaveOutcome outcome);
    void forecastFilter();
    void stop(int exitStatus, const Bilingual& why);
    // One line of the status file ("broker: connected"), written at once with the time it changed.
    void noteStatus(const QString& key, const QString& value);

    struct Asked
    {
        HomeAssistant::Command command;
        QElapsedTimer since;
    };

    DeploymentConfig m_config;
    BridgeConfig m_bridge;
    Language m_language;
    Timing m_timing;
    SessionState m_session;
    QString m_password;
    std::unique_ptr<DatabaseLink> m_db;
    std::unique_ptr<PollCycle> m_poll;
    std::unique_ptr<ParameterSaver> m_saver;
    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<MqttClient> m_mqtt;
    QTimer m_loginRetry;
    int m_loginRetryMs = 0;
    QTimer m_forecastTimer;

    HomeAssistant::Device m_device;   // eid empty until read
    std::optional<LiveData> m_live;   // the last report that decoded
    std::optional<int> m_filterDaysLeft;
    std::optional<bool> m_unitAvailable; // as last published
    QByteArray m_publishedState;
    int m_failedPolls = 0;
    QList<Asked> m_asked;             // commands not yet shown done by the unit
    bool m_buildingRecord = false;
    bool m_buildAgain = false;
    QString m_statusFile;
    QMap<QString, QString> m_status;
};
