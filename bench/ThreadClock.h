#pragma once

#include <ctime>

namespace zarvek::bench
{
/** Seconds of processor time the calling thread has used. On a shared machine the time
    the thread waits for a core does not count, so a speed measured on it is the speed of
    the code, not of the queue. Benchmarks are built on POSIX machines only. */
inline double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}
} // namespace zarvek::bench
