/*
 * Starts and joins the thread whose event loop runs the jobs.
 */
#include "base/SerialWorker.h"

SerialWorker::SerialWorker(const QString& threadName, QObject* parent) : QObject(parent)
{
    m_thread.setObjectName(threadName);
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    // Without a parent, the worker is deleted by its finishing thread.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

SerialWorker::~SerialWorker()
{
    m_thread.requestInterruption();
    m_thread.quit();
    m_thread.wait();
}

void SerialWorker::runAndWait(const std::function<void()>& f)
{
    // Deadlocks if called on the worker thread itself.
    QMetaObject::invokeMethod(m_worker, f, Qt::BlockingQueuedConnection);
}
