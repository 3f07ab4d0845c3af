/*
 * Exercises the mix link that preamp instances of one process share through a registry. Setting
 * the link on one processor changes the answer of its whole console at once, while the other
 * processors' own parameters follow on their next timer callback. From the audio side, publishing
 * for a block writes the instance's own flag and returns whether its console is still linked.
 * Later tests look at the registry itself: group zero, slot counting, serials and running out of
 * slots. The registry is process-wide, so counts are compared with a baseline taken at the start
 * of a test.
 */
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/plugin/InstanceRegistry.h"
#include "support/console/IpcNamespace.h"
#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using zarvek::pre::InstanceRegistry;
using zarvek::pre::instanceRegistry;

// Two distinct, non-zero group ids. Zero is kept for "in no console", as the tests that leave a
// console show.
constexpr std::uint64_t consoleA = 0x1f;
constexpr std::uint64_t consoleB = 0xabcdef;

// Reads the instance's own parameter, which may lag behind isMixLinkActive(), the answer for the
// whole console. The threshold turns the stored float into a switch: 1.0 gives true, 0.0 gives
// false.
bool mixLinkParameter (zarvek::DadereRurAudioProcessor& processor)
{
    return processor.parameters.getRawParameterValue ("mixlink")->load() > 0.5f;
}

/** Two PREs of one host process sitting in the same console. */
class TwoPresInAConsole : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both must be in the same group before a test links them, since setMixLink() on an
        // instance outside a console has no effect.
        first.setConsoleGroup (consoleA);
        second.setConsoleGroup (consoleA);
    }

    zarvek::DadereRurAudioProcessor first, second;
};

TEST_F (TwoPresInAConsole, MixLinkReachesEveryPreOfTheConsoleAtOnce)
{
    first.setMixLink (true);

    // Both lamps light before either parameter has followed.
    EXPECT_TRUE (first.isMixLinkActive());
    EXPECT_TRUE (second.isMixLinkActive());
    EXPECT_FALSE (mixLinkParameter (second));

    // The callback is called by hand, so the moment at which each parameter catches up is fixed by
    // the test.
    first.timerCallback();
    second.timerCallback();
    EXPECT_TRUE (mixLinkParameter (first));
    EXPECT_TRUE (mixLinkParameter (second));

    // Unlinking from the instance that did not start the link must also clear the flag of the
    // other one, or first would still hold the console linked.
    second.setMixLink (false);
    EXPECT_FALSE (first.isMixLinkActive());
    first.timerCallback();
    EXPECT_FALSE (mixLinkParameter (first));
}

TEST_F (TwoPresInAConsole, TheAudioThreadsRepublishTheirOwnParameter)
{
    // Starts with both parameters and both flags on, so that withdrawing one flag leaves another
    // standing.
    first.setMixLink (true);
    first.timerCallback();
    second.timerCallback();

    // The second instance's own parameter is switched off behind the registry's back:
    // its next block withdraws its flag, the first keeps the console linked.
    second.setParameterValueWithGesture ("mixlink", 0.0f);
    EXPECT_TRUE (second.publishMixLinkForBlock (consoleA));
    first.setParameterValueWithGesture ("mixlink", 0.0f);
    // The last flag goes here, so the answer turns false, and second sees the same result without
    // publishing again.
    EXPECT_FALSE (first.publishMixLinkForBlock (consoleA));
    EXPECT_FALSE (second.isMixLinkActive());
}

TEST_F (TwoPresInAConsole, AnotherConsoleIsNotLinked)
{
    zarvek::DadereRurAudioProcessor elsewhere;
    elsewhere.setConsoleGroup (consoleB);

    first.setMixLink (true);
    elsewhere.timerCallback();

    EXPECT_FALSE (elsewhere.isMixLinkActive());
    EXPECT_FALSE (mixLinkParameter (elsewhere));
}

TEST_F (TwoPresInAConsole, LeavingBeforeTheTimerDropsThePendingState)
{
    // Leaves a pending "on" for second, which has not run its timer yet. Neither the callback
    // outside the console nor the one after rejoining may apply it.
    first.setMixLink (true);
    second.setConsoleGroup (0);
    second.timerCallback();
    second.setConsoleGroup (consoleA);
    second.timerCallback();

    EXPECT_FALSE (mixLinkParameter (second));
}

TEST (MixLinkOutsideAConsole, ChangesNothing)
{
    zarvek::DadereRurAudioProcessor processor;
    // Other instances in the process could hold flags, so the count is checked for no change
    // rather than for zero.
    const int linkedBefore = instanceRegistry().linkedSlotCount();

    processor.setMixLink (true);
    processor.timerCallback();

    EXPECT_EQ (instanceRegistry().linkedSlotCount(), linkedBefore);
    EXPECT_FALSE (processor.isMixLinkActive());
    EXPECT_FALSE (mixLinkParameter (processor));
}

TEST (MixLinkOutsideAConsole, GroupZeroIsNeverLinkedEvenWithFlagsSet)
{
    zarvek::DadereRurAudioProcessor processor;
    // Sets the parameter directly because setMixLink() does nothing outside a console; this is how
    // a flag can be up with group 0.
    processor.setParameterValueWithGesture ("mixlink", 1.0f);

    EXPECT_FALSE (processor.publishMixLinkForBlock (0));
    // Shows that a flag really is set; without this the check of group 0 below could pass for want
    // of any flag.
    EXPECT_GT (instanceRegistry().linkedSlotCount(), 0);
    EXPECT_FALSE (instanceRegistry().anyLinked (0));
}

TEST (InstanceRegistrySlots, DestroyingALinkedInstanceUncountsItsFlag)
{
    const int linkedBefore = instanceRegistry().linkedSlotCount();
    {
        // The inner scope ends the processor's life before the final counts, so its destructor
        // must have taken the flag back.
        zarvek::DadereRurAudioProcessor processor;
        processor.setConsoleGroup (consoleA);
        processor.setMixLink (true);
        EXPECT_EQ (instanceRegistry().linkedSlotCount(), linkedBefore + 1);
    }
    EXPECT_EQ (instanceRegistry().linkedSlotCount(), linkedBefore);
    EXPECT_FALSE (instanceRegistry().anyLinked (consoleA));
}

TEST (InstanceRegistrySlots, AStaleSerialLeavesTheReclaimedSlotAlone)
{
    // A private registry keeps the slot choice away from instances registered elsewhere; the
    // processor only lends its connection.
    InstanceRegistry registry;
    zarvek::DadereRurAudioProcessor owner;

    const auto old = registry.claim (owner.connection);
    registry.release (owner.connection, old.slot, old.serial);
    const auto renewed = registry.claim (owner.connection);
    // The stale calls below prove something only if they aim at the very slot now in use, told
    // apart by the serial alone.
    ASSERT_EQ (renewed.slot, old.slot);
    ASSERT_NE (renewed.serial, old.serial);

    // The current owner links consoleA, then the old serial tries to overwrite the slot with "off"
    // for consoleB and to release it. Both must bounce off the slot, though the release still
    // removes the connection's entry.
    registry.publishSlot (renewed.slot, renewed.serial, true, consoleA);
    registry.publishSlot (old.slot, old.serial, false, consoleB);
    registry.release (owner.connection, old.slot, old.serial);

    EXPECT_TRUE (registry.anyLinked (consoleA));
    EXPECT_EQ (registry.takePending (owner.connection), InstanceRegistry::noPendingState) << "the entry was removed";
}

TEST (InstanceRegistrySlots, InstancesBeyondTheSlotsStillFollowTheirConsole)
{
    // So many instances would crowd the console directory that other tests share.
    const zarvek::test::ScopedIpcNamespace space;
    // Declared after the namespace, so the processors are destroyed first, while it is still in
    // force.
    std::vector<std::unique_ptr<zarvek::DadereRurAudioProcessor>> processors;
    // The inclusive bound makes numSlots + 1 instances, one more than can hold a slot, so the last
    // one goes without.
    for (int i = 0; i <= InstanceRegistry::numSlots; ++i)
        processors.push_back (std::make_unique<zarvek::DadereRurAudioProcessor>());

    auto& linker = *processors.front();
    auto& overflow = *processors.back();
    linker.setConsoleGroup (consoleB);
    overflow.setConsoleGroup (consoleB);

    // The slotless instance's own flag is never seen by the others ...
    overflow.setParameterValueWithGesture ("mixlink", 1.0f);
    EXPECT_FALSE (overflow.publishMixLinkForBlock (consoleB));
    EXPECT_FALSE (linker.isMixLinkActive());

    // ... but it follows a change made in its console, and sees the others'.
    overflow.setParameterValueWithGesture ("mixlink", 0.0f);
    // The overflow instance's parameter has just been put back to 0, so the 1 read at the end can
    // only have come from this change, by way of its timer.
    linker.setMixLink (true);
    EXPECT_TRUE (overflow.isMixLinkActive());
    overflow.timerCallback();
    EXPECT_TRUE (mixLinkParameter (overflow));
}
} // namespace
