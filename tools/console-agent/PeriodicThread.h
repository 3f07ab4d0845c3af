/*
 * Calls a function repeatedly on a worker thread, pausing for the period after each call. The
 * first call comes at once. start() ends an earlier run first, and stop() returns only after a
 * call in progress has finished, so neither may be called from the tick itself.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zarvek::agent
{
/** Runs a callback every period on its own thread until stopped or destroyed. */
class PeriodicThread
{
public:
    PeriodicThread() = default;
    ~PeriodicThread() { stop(); }

    PeriodicThread (const PeriodicThread&) = delete;
    PeriodicThread& operator= (const PeriodicThread&) = delete;

    void start (std::chrono::milliseconds period, std::function<void()> tick)
    {
        stop();
        stopping = false;
        worker = std::thread ([this, period, tick = std::move (tick)]
        {
            std::unique_lock<std::mutex> lock (wakeMutex);
            while (! stopping)
            {
                // Unlocked during the tick, so stop() can set the flag meanwhile.
                lock.unlock();
                tick();
                lock.lock();
                // The predicate ends the wait at once if stop() came during the tick, and ignores
                // spurious wake-ups.
                wake.wait_for (lock, period, [this] { return stopping; });
            }
        });
    }

    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock (wakeMutex);
            stopping = true;
        }
        wake.notify_all();
        // Joined outside the lock, which the worker needs to leave its loop.
        if (worker.joinable())
            worker.join();
    }

    bool isRunning() const { return worker.joinable(); }

private:
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread worker;
};
} // namespace zarvek::agent
