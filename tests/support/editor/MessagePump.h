#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <thread>

namespace juce
{
// The framework's own step of its Linux message loop (the plug-in client uses it
// too); the test programs are built without modal loops, so this is how they
// let asynchronous calls, timers and modal callbacks run.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace zarvek::test
{
/** Runs the message loop on the calling (message) thread until the condition
    holds or the limit passes; answers the condition. The limit only bounds a
    failing test: a loaded machine may take many times longer than an idle one. */
inline bool pumpMessagesUntil (const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds (20))
{
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

/** Runs every message that is waiting now, and those they post in turn, until none is left. */
inline void drainMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}
}

/** Runs the message loop for a while. */
inline void pumpMessages (std::chrono::milliseconds duration)
{
    pumpMessagesUntil ([] { return false; }, duration);
}
} // namespace zarvek::test
