#pragma once

#include <chrono>
#include <thread>

namespace zarvek::test
{
/** How long a test waits for what another process, another thread or the console
    link's periods bring about. It only bounds a failing test: every such period is
    far shorter, and a loaded two-core machine running a second suite beside this one
    may take many times longer than an idle one. */
inline constexpr std::chrono::seconds conditionLimit { 60 };

/** How often a condition of another process is looked at again. */
inline constexpr std::chrono::milliseconds pollPeriod { 20 };

/** Calls probe until the condition holds for its result or the limit has passed;
    returns the last result. */
template <typename Probe, typename Condition>
auto pollUntil (Probe&& probe, Condition&& condition, std::chrono::milliseconds limit = conditionLimit)
{
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        auto result = probe();
        if (condition (result) || std::chrono::steady_clock::now() > giveUp)
            return result;
        std::this_thread::sleep_for (pollPeriod);
    }
}

/** Waits until the condition holds; false when the limit passed first. */
template <typename Condition>
bool waitUntil (Condition&& condition, std::chrono::milliseconds limit = conditionLimit)
{
    return pollUntil ([&] { return condition(); }, [] (bool holds) { return holds; }, limit);
}
} // namespace zarvek::test
