#include "base/SerialWorker.h"

#include <future>
#include <memory>

namespace {
// The worker thread's end of the queue.
class WorkerSide : public QObject
{
protected:
    void customEvent(QEvent* event) override { Handoff::run(event); }
};
} // namespace

SerialWorker::SerialWorker(const QString& threadName, QObject* parent) : QObject(parent)
{
    m_thread.setObjectName(threadName);
    m_worker = new WorkerSide;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // The thread's event loop is made before the first job is posted to it (its start is
    // waited for here, well under a millisecond).
    std::promise<void> running;
    std::future<void> loopReady = running.get_future();
    const auto started = connect(&m_thread, &QThread::started, m_worker, [&running] { running.set_value(); }, Qt::DirectConnection);
    m_thread.start();
    if (m_thread.isRunning())
        loopReady.wait();
    disconnect(started);
}

SerialWorker::~SerialWorker()
{
    m_thread.requestInterruption();
    m_thread.quit();
    m_thread.wait();
}

void SerialWorker::runAndWait(const std::function<void()>& f)
{
    // The call carries its own copies: nothing of this thread's stack is read over there.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    Handoff::post(m_worker, [f, done] {
        f();
        done->set_value();
    });
    finished.wait();
}

void SerialWorker::customEvent(QEvent* event)
{
    Handoff::run(event);
}
