// How long an editor tick's console housekeeping (Connection::maintain, run on the
// message thread every 33 ms while an editor is open) holds that thread: in a whole
// console, where once a second it checks every object it holds under its name, and
// while another opener holds the console segments' initialisation mutexes, the
// console's compare segment damaged under a PRE, so that housekeeping mends it and
// joins afresh.

#include "console/Connection.h"
#include "console/SharedFields.h"
#include "platform/InterProcessMutex.h"
#include "support/console/IpcNamespace.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using namespace zarvek::console;
namespace L = zarvek::console::layout;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t group = 0xB3;
constexpr auto editorTick = std::chrono::milliseconds (33);
constexpr auto measured = std::chrono::seconds (4);

/** Holds the console segments' initialisation mutexes on a thread of its own, as a
    stuck opener in another process would, until released. */
class StuckOpener
{
public:
    StuckOpener()
        : holder ([this]
        {
            zarvek::platform::InterProcessMutex compare (initMutexNameOf<L::Compare>());
            zarvek::platform::InterProcessMutex telemetry (initMutexNameOf<L::PsuTelemetry> (group));
            compare.lockFor (std::chrono::seconds (1));
            telemetry.lockFor (std::chrono::seconds (1));
            holding = true;
            while (! released)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            telemetry.unlock();
            compare.unlock();
        })
    {
        while (! holding)
            std::this_thread::yield();
    }

    ~StuckOpener()
    {
        released = true;
        holder.join();
    }

private:
    std::atomic<bool> holding { false }, released { false };
    std::thread holder;
};

/** Editor ticks of housekeeping for a while; prints the median and the longest. */
void measureTicks (Connection& pre, const char* what)
{
    std::vector<double> ticks;
    for (const auto end = Clock::now() + measured; Clock::now() < end;)
    {
        const auto start = Clock::now();
        pre.maintain();
        ticks.push_back (std::chrono::duration<double, std::milli> (Clock::now() - start).count());
        std::this_thread::sleep_until (start + editorTick);
    }

    std::sort (ticks.begin(), ticks.end());
    std::printf ("editor tick housekeeping %s, over %zu ticks:\n", what, ticks.size());
    std::printf ("  median %.2f ms, longest %.2f ms (a few milliseconds at most, about once a second)\n", ticks[ticks.size() / 2],
                 ticks.back());
    std::printf ("  ticks over 2 ms: %td\n", ticks.end() - std::upper_bound (ticks.begin(), ticks.end(), 2.0));
}
} // namespace

int main()
{
    const zarvek::test::ScopedIpcNamespace space;
    Connection pre (Role::pre);
    if (! pre.switchConsole (group))
    {
        std::printf ("the console could not be joined\n");
        return 1;
    }

    measureTicks (pre, "in a whole console");

    // The header only: the PRE's own slot still names it, so no join can open the segment
    // while the damaged membership lives, and housekeeping keeps trying.
    auto compare = openCompareSegment (baseNameOf<L::Compare>(), initMutexNameOf<L::Compare>());
    shared::store<std::uint32_t> (compare.view, L::Header::magic, 0x5a5a5a5a);

    const StuckOpener opener;
    measureTicks (pre, "with the initialisation mutexes held elsewhere");
    return 0;
}
