#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace zarvek::test
{
/** Guards code that, should it regress, would block for ever or read without end (a
    pipe, a device): while it lives, a process that runs past the deadline or grows by
    more than the bound ends at once with a failure, so the test fails instead of
    hanging the suite or filling the machine's memory. Its checks never delay a test
    that passes: the guarded code runs at full speed and the guard stops with it. */
class Watchdog
{
public:
    explicit Watchdog (const char* what,
                       std::chrono::seconds deadline = std::chrono::seconds (30),
                       std::size_t growthBytes = std::size_t { 256 } << 20)
        : guarded (what),
          giveUp (std::chrono::steady_clock::now() + deadline),
          largestResident (residentBytes() + growthBytes),
          guard ([this] { watch(); })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopped = true;
        }
        wake.notify_one();
        guard.join();
    }

    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;

private:
    static std::size_t residentBytes()
    {
        std::size_t pages = 0, resident = 0;
        std::ifstream ("/proc/self/statm") >> pages >> resident;
        return resident * static_cast<std::size_t> (::sysconf (_SC_PAGESIZE));
    }

    [[noreturn]] void fail (const char* why) const
    {
        std::fprintf (stderr, "Watchdog: %s %s\n", guarded.c_str(), why);
        std::fflush (stderr);
        ::_exit (1);
    }

    void watch()
    {
        // Often enough that memory read without end cannot run far past the bound.
        constexpr auto checkInterval = std::chrono::milliseconds (10);

        std::unique_lock<std::mutex> lock (mutex);
        while (! wake.wait_for (lock, checkInterval, [this] { return stopped; }))
        {
            if (std::chrono::steady_clock::now() > giveUp)
                fail ("blocked past its deadline");
            if (residentBytes() > largestResident)
                fail ("kept growing past its memory bound");
        }
    }

    const std::string guarded;
    const std::chrono::steady_clock::time_point giveUp;
    const std::size_t largestResident;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
    std::thread guard; // last: started once everything it reads is set
};
} // namespace zarvek::test
