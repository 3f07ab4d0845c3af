#pragma once

#include "console/CompareChannel.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <memory>

namespace zarvek::console
{
/** The one background thread per process that frees the compare slots of
    processes that have ended, every 200 ms, while any console is joined in this
    process. Shared by the ready memberships with a non-zero group; the last
    share to go stops and joins it. A compare segment that fails the check under
    it (see failsCheck), or did not open, is opened again about once a second, so
    that this thread never holds on to a broken one or one whose name went
    elsewhere, nor stays without one. */
class DirectoryMaintenance : public juce::Thread
{
public:
    DirectoryMaintenance();
    ~DirectoryMaintenance() override;

    void run() override;

    /** The living instance of this process, or a new one. */
    static std::shared_ptr<DirectoryMaintenance> acquireShared();

    /** Whether this process has a living instance (no new one is made). */
    static bool isRunningInProcess();

    static constexpr int reapIntervalMs = 200;
    static constexpr std::chrono::seconds reopenInterval { 1 };

private:
    std::unique_ptr<CompareChannel> compare; // this thread's only, once started

    JUCE_DECLARE_NON_COPYABLE (DirectoryMaintenance)
};
} // namespace zarvek::console
