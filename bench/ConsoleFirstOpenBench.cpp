// How long a plug-in's constructor takes to open its console link in a new process (the
// first open in a process also sweeps the user's abandoned shared-memory objects), with
// 20,000 leftover objects under the console's prefix: the user's own, abandoned by
// processes that died, and (as root) another user's, which are never removed and which
// every new process meets again. POSIX systems only.

#include "Ratios.h"
#include "console/Connection.h"
#include "platform/SessionObjects.h"
#include "support/IpcNamespace.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int leftoverCount = 20000;
constexpr int processesPerCase = 5;
// Anyone but root and the user running the bench.
constexpr uid_t anotherUser = 65534;

/** Leftover objects as dead processes leave them: the user's own, or handed to another user. */
void leaveObjects (bool anotherUsers)
{
    for (int i = 0; i < leftoverCount; ++i)
    {
        const auto path = std::string (zarvek::platform::sessionObjectFolder) + zarvek::platform::sessionObjectName ("leftover-" + std::to_string (i));
        const int fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0 && anotherUsers && ::fchown (fd, anotherUser, anotherUser) != 0)
            ::unlink (path.c_str());
        if (fd >= 0)
            ::close (fd);
    }
}

void removeLeftovers()
{
    for (int i = 0; i < leftoverCount; ++i)
        ::unlink ((std::string (zarvek::platform::sessionObjectFolder) + zarvek::platform::sessionObjectName ("leftover-" + std::to_string (i))).c_str());
}

/** Milliseconds a new process of this program takes to construct a PRE's console link. */
double firstOpenInANewProcess (const char* self)
{
    const auto command = std::string ("'") + self + "' --open";
    std::FILE* child = ::popen (command.c_str(), "r");
    double milliseconds = -1.0;
    if (child == nullptr || std::fscanf (child, "%lf", &milliseconds) != 1)
        milliseconds = -1.0;
    if (child != nullptr)
        ::pclose (child);
    return milliseconds;
}

void measure (const char* self, const char* what)
{
    std::vector<double> times;
    for (int i = 0; i < processesPerCase; ++i)
        times.push_back (firstOpenInANewProcess (self));
    std::printf ("%s: first open in each of %d new processes:", what, processesPerCase);
    for (const double t : times)
        std::printf (" %.1f", t);
    std::printf (" ms\n");
    zarvek::bench::recordFigure ((std::string ("console first open, ") + what + ", longest ms").c_str(),
                                 *std::max_element (times.begin(), times.end()), "");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc > 1 && std::strcmp (argv[1], "--open") == 0)
    {
        const auto start = Clock::now();
        const zarvek::console::Connection pre (zarvek::console::Role::pre);
        std::printf ("%f\n", std::chrono::duration<double, std::milli> (Clock::now() - start).count());
        return 0;
    }

    const zarvek::test::ScopedIpcNamespace space;
    measure (argv[0], "no leftovers");

    leaveObjects (false);
    measure (argv[0], "20,000 of the user's own leftovers");
    removeLeftovers();

    if (::geteuid() == 0)
    {
        leaveObjects (true);
        measure (argv[0], "20,000 of another user's leftovers");
        removeLeftovers();
    }
    return 0;
}
