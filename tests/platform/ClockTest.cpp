/*
 * Checks that the millisecond clock advances with real time and that the process id matches the
 * system's.
 */
#include "platform/Clock.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace
{
TEST (Clock, CountsMillisecondsForward)
{
    const auto before = zarvek::platform::systemMilliseconds();
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    // Unsigned subtraction gives the right distance even if the counter wraps between the
    // readings.
    const std::uint32_t elapsed = zarvek::platform::systemMilliseconds() - before;

    EXPECT_GE (elapsed, 20u);
    EXPECT_LT (elapsed, 10000u);
}

TEST (Process, IdIsTheCallersId)
{
    EXPECT_EQ (zarvek::platform::currentProcessId(), static_cast<std::uint32_t> (::getpid()));
}
} // namespace
