#pragma once

#include "base/DeploymentConfig.h"
#include "base/SerialWorker.h"
#include "firmware/FtpSession.h"

#include <QObject>

#include <memory>

// The FTP client on a worker thread of its own: downloads, and the update folder's files, never
// hold up the window. Jobs run one at a time in order; results come back on the GUI thread.
class FtpLink : public QObject
{
    Q_OBJECT
public:
    explicit FtpLink(FtpEndpoint endpoint, QObject* parent = nullptr);
    ~FtpLink() override;

    // Runs job(FtpSession&) on the worker; done(result) here unless `context` is gone.
    template <typename Job, typename Done>
    void post(const QObject* context, Job job, Done done)
    {
        m_worker.post(context, [this, job = std::move(job)]() mutable { return job(session()); }, std::move(done));
    }

    // For a job's progress on the worker: see SerialWorker::relay.
    template <typename... Args, typename Step>
    std::function<void(Args...)> relay(const QObject* context, Step step)
    {
        return m_worker.relay<Args...>(context, std::move(step));
    }

    int pending() const { return m_worker.pending(); }

private:
    FtpSession& session(); // worker thread only

    FtpEndpoint m_endpoint;
    std::unique_ptr<FtpSession> m_session; // made and freed on the worker
    SerialWorker m_worker{QStringLiteral("ftp")};
};
