#pragma once

#include "base/Handoff.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// A thread that runs posted jobs one at a time, in order, and hands each result back on the
// thread that owns the SerialWorker (the GUI thread). Blocking work (database, sockets) lives
// here so the caller never waits for it.
class SerialWorker : public QObject
{
    Q_OBJECT
public:
    explicit SerialWorker(const QString& threadName, QObject* parent = nullptr);
    // Asks running jobs to stop (QThread::isInterruptionRequested), then waits for the thread.
    ~SerialWorker() override;

    // Runs job() on the worker; then done(result) here, unless `context` is gone by then.
    template <typename Job, typename Done>
    void post(const QObject* context, Job job, Done done)
    {
        post(context, std::move(job), std::move(done), std::function<void()>());
    }

    // The same, and started() here as the job begins on the worker: a job queued behind others
    // can time itself, not its wait.
    template <typename Job, typename Done>
    void post(const QObject* context, Job job, Done done, std::function<void()> started)
    {
        using Result = std::invoke_result_t<Job&>;
        QPointer<const QObject> guard(context);
        ++m_pending;
        Handoff::post(m_worker, [this, guard, job = std::move(job), done = std::move(done), started = std::move(started)]() mutable {
            if (started)
                Handoff::post(this, [guard, started = std::move(started)] {
                    if (guard)
                        started();
                });
            auto result = std::make_shared<Result>(job());
            Handoff::post(this, [this, guard, done = std::move(done), result]() mutable {
                --m_pending;
                if (guard)
                    done(std::move(*result));
            });
        });
    }

    // A function a job may call on the worker, as often as it likes: each call runs step(args)
    // here, queued in order, unless `context` is gone by then. Whether `context` is still there is
    // asked on this thread only, and the SerialWorker outlives every job: calling it is safe,
    // whatever becomes of `context` meanwhile.
    template <typename... Args, typename Step>
    std::function<void(Args...)> relay(const QObject* context, Step step)
    {
        QPointer<const QObject> guard(context);
        return [this, guard, step](Args... args) {
            Handoff::post(this, [guard, step, args...] {
                if (guard)
                    step(args...);
            });
        };
    }

    // Asks the running job to stop early (QThread::isInterruptionRequested on the worker).
    void interrupt() { m_thread.requestInterruption(); }

    // Runs f on the worker and waits for it (for tearing down what lives there).
    void runAndWait(const std::function<void()>& f);

    // Number of posted jobs whose result has not come back yet.
    int pending() const { return m_pending; }
    bool isWorkerThread() const { return QThread::currentThread() == &m_thread; }

protected:
    void customEvent(QEvent* event) override;

private:
    QThread m_thread;
    QObject* m_worker = nullptr;
    int m_pending = 0;
};
