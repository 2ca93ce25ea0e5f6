/*
 * A watcher thread waits until the destructor cancels it or the budget runs out.
 */
#include "base/ExitDeadline.h"

#include <cstdio>
#include <cstdlib>

ExitDeadline::ExitDeadline(std::chrono::milliseconds budget, int exitCode)
{
    m_watch = std::thread([this, budget, exitCode] {
        std::unique_lock lock(m_mutex);
        if (m_done.wait_for(lock, budget, [this] { return m_finished; }))
            return;
        // _Exit runs no destructors or atexit handlers, so stdio is flushed first.
        std::fflush(nullptr);
        std::_Exit(exitCode);
    });
}

ExitDeadline::~ExitDeadline()
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_all();
    m_watch.join();
}
