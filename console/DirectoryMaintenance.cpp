#include "console/DirectoryMaintenance.h"

#include <chrono>
#include <mutex>

namespace zarvek::console
{
namespace
{
    struct ProcessInstance
    {
        std::mutex mutex;
        std::weak_ptr<DirectoryMaintenance> living;
    };

    ProcessInstance& processInstance()
    {
        static ProcessInstance instance;
        return instance;
    }
} // namespace

DirectoryMaintenance::DirectoryMaintenance()
    : juce::Thread ("KELDRA console maintenance"),
      compare (std::make_unique<CompareChannel> (Role::pre, 0))
{
    startThread (Priority::low);
}

DirectoryMaintenance::~DirectoryMaintenance()
{
    signalThreadShouldExit();
    notify();
    stopThread (-1);
}

void DirectoryMaintenance::run()
{
    auto lastChecked = std::chrono::steady_clock::now();
    while (! threadShouldExit())
    {
        // About once a second, as housekeeping checks its own: a segment that did not open,
        // or that fails the check (damaged, or no longer what its name leads to: another
        // instance's housekeeping mends it), is opened again by its name.
        const auto now = std::chrono::steady_clock::now();
        if (now >= lastChecked + reopenInterval)
        {
            lastChecked = now;
            if (! compare->isOpen() || compare->failsCheck())
            {
                // The damaged mapping goes first: the last one to let go of a segment cut
                // short lets the next opener make it anew.
                compare.reset();
                compare = std::make_unique<CompareChannel> (Role::pre, 0);
            }
        }
        compare->reapDeadSlots();
        wait (reapIntervalMs);
    }
}

std::shared_ptr<DirectoryMaintenance> DirectoryMaintenance::acquireShared()
{
    auto& instance = processInstance();
    const std::lock_guard<std::mutex> lock (instance.mutex);

    if (auto living = instance.living.lock())
        return living;

    auto created = std::make_shared<DirectoryMaintenance>();
    instance.living = created;
    return created;
}

bool DirectoryMaintenance::isRunningInProcess()
{
    auto& instance = processInstance();
    const std::lock_guard<std::mutex> lock (instance.mutex);
    return ! instance.living.expired();
}
} // namespace zarvek::console
