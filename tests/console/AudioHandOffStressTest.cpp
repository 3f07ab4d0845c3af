// Built with the thread sanitizer: the message thread switches consoles and
// prunes memberships as fast as it can while audio threads run blocks back to
// back, or follows objects whose names were removed to the new ones. A membership
// destroyed or a mapping let go while an audio thread can still touch it, or an
// unsynchronised access to one, fails the program.

#include "console/Connection.h"
#include "support/console/ConsoleSegments.h"
#include "support/console/IpcNamespace.h"
#include "support/console/ObjectDamage.h"
#include "support/processes/ConditionWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace zarvek::console;

constexpr int switches = 400;
constexpr std::uint64_t groups[] = { 0, 0xA, 0xB, 0, 0xC };

/** Runs blocks the way a processor does until told to stop. */
class AudioThread
{
public:
    explicit AudioThread (Connection& c)
        : connection (c), worker ([this] { run(); }) {}

    ~AudioThread()
    {
        stopping = true;
        worker.join();
    }

    long long blocks() const { return blocksRun.load(); }

private:
    void run()
    {
        while (! stopping)
        {
            auto& membership = connection.beginAudioBlock();
            const auto state = membership.compare.readCompareState();
            const bool active = membership.ready && membership.group != 0 && state.busCount == 1;
            const auto tone = connection.getToneChannel().readTone (active ? membership.group : 0);

            if (! connection.isBus())
            {
                membership.compare.acknowledge (state.original ? 2 : 1);
                membership.telemetry.publishLevel (true, tone.aliveFactor * 0.5f);
            }
            const auto load = membership.telemetry.readConsoleLoad (connection.isBus());
            sink += load.count + static_cast<long long> (membership.serial);

            connection.endAudioBlock();
            ++blocksRun;
        }
    }

    Connection& connection;
    std::atomic<bool> stopping { false };
    std::atomic<long long> blocksRun { 0 };
    long long sink = 0;
    std::thread worker;
};

TEST (AudioHandOff, NoMembershipGoesWhileAnAudioThreadCanStillTouchIt)
{
    const zarvek::test::ScopedIpcNamespace space;
    Connection pre (Role::pre), bus (Role::bus);

    {
        AudioThread preAudio (pre), busAudio (bus);

        for (int i = 0; i < switches; ++i)
        {
            const auto group = groups[static_cast<std::size_t> (i) % std::size (groups)];
            pre.switchConsole (group);
            bus.switchConsole (group);
            pre.maintain();
            bus.maintain();
            if (i % 7 == 0)
                std::this_thread::yield();
        }

        EXPECT_GT (preAudio.blocks(), 0);
        EXPECT_GT (busAudio.blocks(), 0);
    }

    pre.maintain();
    EXPECT_LE (pre.heldMembershipCount(), 2u) << "the current one and the one the audio thread used last";
}

TEST (AudioHandOff, AudioThreadsReadOnWhileTheirObjectsFollowRemovedNames)
{
    constexpr int removals = 4;
    constexpr std::uint64_t group = 0xD;
    const zarvek::test::ScopedIpcNamespace space;
    Connection pre (Role::pre), bus (Role::bus);
    pre.switchConsole (group);
    bus.switchConsole (group);

    {
        AudioThread preAudio (pre), busAudio (bus);
        for (int i = 0; i < removals; ++i)
        {
            for (const auto* spec : zarvek::test::everySegmentSpec)
                zarvek::test::removeObjectName (zarvek::test::mappingNameOf (*spec, group));
            // Housekeeping follows the names about once a second, into new objects.
            EXPECT_TRUE (zarvek::test::waitUntil ([&]
            {
                pre.maintain();
                bus.maintain();
                return ! pre.holdsDamagedSegment() && ! bus.holdsDamagedSegment() && pre.currentMembership.load()->ready;
            }));
        }
        EXPECT_GT (preAudio.blocks(), 0);
        EXPECT_GT (busAudio.blocks(), 0);
    }
}
} // namespace
