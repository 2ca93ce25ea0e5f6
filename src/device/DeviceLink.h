#pragma once

#include "base/DeploymentConfig.h"
#include "base/Bilingual.h"
#include "base/SerialWorker.h"
#include "device/DeviceClient.h"

#include <QObject>

#include <functional>

// Status texts an exchange reports while it runs; shown on the GUI thread in the language of
// the moment.
using DeviceStatus = std::function<void(const Bilingual&)>;

// The link to the unit on its configuration network: one client, one exchange at a time, all
// on a worker thread. Host and port come from the deployment configuration.
class DeviceLink : public QObject
{
    Q_OBJECT
public:
    explicit DeviceLink(DeviceEndpoint endpoint, QObject* parent = nullptr);
    DeviceLink(DeviceEndpoint endpoint, const DeviceClient::Timing& timing, QObject* parent = nullptr);
    ~DeviceLink() override;

    // Runs job(client, status) on the worker; done(result) here unless `context` is gone.
    template <typename Job, typename Done>
    void post(const QObject* context, Job job, Done done)
    {
        ++m_busy;
        emit busyChanged(true);
        m_worker.post(
            context,
            [this, job = std::move(job)]() mutable {
                m_client.setEndpoint(m_endpoint.host, m_endpoint.port);
                return job(m_client, DeviceStatus([this](const Bilingual& text) { emit status(text.pl, text.en); }));
            },
            [this, done = std::move(done)](auto result) mutable {
                done(std::move(result));
                if (--m_busy == 0)
                    emit busyChanged(false);
            });
    }

    // For a job's steps on the worker: see SerialWorker::relay.
    template <typename... Args, typename Step>
    std::function<void(Args...)> relay(const QObject* context, Step step)
    {
        return m_worker.relay<Args...>(context, std::move(step));
    }

    bool isBusy() const { return m_busy > 0; }
    const DeviceEndpoint& endpoint() const { return m_endpoint; }

    // The client itself, for tests that look at the time-outs an exchange left. Worker data:
    // read it only while no exchange runs.
    const DeviceClient& client() const { return m_client; }

signals:
    void status(const QString& pl, const QString& en);
    void busyChanged(bool busy);

private:
    DeviceEndpoint m_endpoint;
    DeviceClient m_client; // used on the worker thread only
    SerialWorker m_worker{QStringLiteral("device")};
    int m_busy = 0;
};
