#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Bounds how long the program takes to end once its window is closed. The orderly teardown runs
// (links stop their workers, files are closed); if it has not finished within the budget, because a
// link waits on a server that does not answer, the process ends without it. Nothing is left half
// written: the server rolls back an open transaction, and files are replaced whole or not at all.
class ExitDeadline
{
public:
    explicit ExitDeadline(std::chrono::milliseconds budget, int exitCode = 0);
    // The teardown finished in time: the deadline is cancelled.
    ~ExitDeadline();

    ExitDeadline(const ExitDeadline&) = delete;
    ExitDeadline& operator=(const ExitDeadline&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_watch;
};
