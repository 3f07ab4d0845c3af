#include "console/SharedSegment.h"
#include "platform/InterProcessMutex.h"
#include "platform/SharedMemory.h"
#include "support/ConsoleSegments.h"
#include "support/IpcNamespace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using namespace zarvek::console;
using namespace std::chrono_literals;
namespace L = zarvek::console::layout;

class ConsoleSegment : public testing::Test
{
protected:
    zarvek::test::ScopedIpcNamespace space;
};

TEST_F (ConsoleSegment, AFreshToneSegmentReadsNeutralToneInEverySlot)
{
    const auto tone = openToneSegmentView (baseNameOf<L::Tone>(), initMutexNameOf<L::Tone>());
    ASSERT_NE (tone.view, nullptr);
    EXPECT_TRUE (tone.initialisedHere);

    for (int i = 0; i < L::Tone::slotCount; ++i)
    {
        const auto* slot = zarvek::test::toneSlot (tone.view, i);
        EXPECT_EQ (shared::load64 (slot, L::Tone::owner), 0u);
        EXPECT_EQ (shared::loadFloat (slot, L::Tone::preDriveDb), 0.0f);
        EXPECT_EQ (shared::loadFloat (slot, L::Tone::aliveFactor), 1.0f);
    }
}

TEST_F (ConsoleSegment, AFreshModelLinkSegmentHasNoModelAndNoRequests)
{
    const auto link = openModelLinkSegment (baseNameOf<L::ModelLink>(), initMutexNameOf<L::ModelLink>());
    ASSERT_NE (link.view, nullptr);

    for (int i = 0; i < L::ModelLink::slotCount; ++i)
    {
        const auto* entry = link.view + L::ModelLink::slotsOffset + static_cast<std::size_t> (i) * L::ModelLink::slotSize;
        EXPECT_EQ (shared::load64 (entry, L::ModelLink::owner), 0u);
        EXPECT_EQ (shared::loadInt (entry, L::ModelLink::modelIndex), -1);
        EXPECT_EQ (shared::loadInt (entry, L::ModelLink::pendingModel), -1);
        EXPECT_EQ (shared::loadInt (entry, L::ModelLink::pendingProtection), -1);
        EXPECT_EQ (shared::load8 (entry, L::ModelLink::protection), 0);
    }
}

TEST_F (ConsoleSegment, OpenersAtTheSameTimeInitialiseItOnce)
{
    constexpr int openers = 8;
    std::vector<SharedSegment> segments (openers);
    std::atomic<int> waiting { openers };

    std::vector<std::thread> threads;
    for (int i = 0; i < openers; ++i)
        threads.emplace_back ([&, i]
        {
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            segments[static_cast<std::size_t> (i)] = openDirectorySegment (baseNameOf<L::Directory>(), initMutexNameOf<L::Directory>());
        });
    for (auto& thread : threads)
        thread.join();

    int initialised = 0;
    for (const auto& segment : segments)
    {
        EXPECT_NE (segment.view, nullptr);
        initialised += segment.initialisedHere ? 1 : 0;
    }
    EXPECT_EQ (initialised, 1);
}

TEST_F (ConsoleSegment, ALaterOpenerLeavesTheContentAlone)
{
    auto first = openDirectorySegment (baseNameOf<L::Directory>(), initMutexNameOf<L::Directory>());
    ASSERT_NE (first.view, nullptr);
    shared::store<std::uint64_t> (zarvek::test::directorySlot (first.view, 3), L::Directory::owner, 77);

    const auto second = openDirectorySegment (baseNameOf<L::Directory>(), initMutexNameOf<L::Directory>());
    ASSERT_NE (second.view, nullptr);
    EXPECT_FALSE (second.initialisedHere);
    EXPECT_EQ (shared::load64 (zarvek::test::directorySlot (second.view, 3), L::Directory::owner), 77u);
}

TEST_F (ConsoleSegment, AForeignLayoutUnderTheSameNameIsNeitherUsedNorWritten)
{
    struct Case
    {
        const char* what;
        std::uint32_t magic, version;
    };
    const Case cases[] = {
        { "another version", L::Directory::spec.magic, 2 },
        { "another magic", L::Disconnect::spec.magic, 1 },
        { "no magic but a version", 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        zarvek::platform::SharedMemory foreign;
        ASSERT_TRUE (foreign.open (mappingName (baseNameOf<L::Directory>(), L::Directory::spec), L::Directory::spec.size));
        auto* bytes = static_cast<std::uint8_t*> (foreign.data());
        for (std::size_t i = 8; i < L::Directory::spec.size; ++i)
            bytes[i] = static_cast<std::uint8_t> (i * 7);
        shared::store (bytes, L::Header::magic, c.magic);
        shared::store (bytes, L::Header::version, c.version);
        const std::vector<std::uint8_t> before (bytes, bytes + L::Directory::spec.size);

        const auto segment = openDirectorySegment (baseNameOf<L::Directory>(), initMutexNameOf<L::Directory>());
        EXPECT_EQ (segment.view, nullptr);
        EXPECT_EQ (std::memcmp (before.data(), bytes, before.size()), 0);
    }
}

TEST_F (ConsoleSegment, AnOpenerThatCannotHaveTheInitialisationMutexGivesUp)
{
    zarvek::platform::InterProcessMutex stuck (L::Tone::spec.initMutexName);
    ASSERT_TRUE (stuck.lockFor (0ms));

    const auto tone = openToneSegmentView (baseNameOf<L::Tone>(), initMutexNameOf<L::Tone>());
    EXPECT_EQ (tone.view, nullptr);

    stuck.unlock();
    const auto again = openToneSegmentView (baseNameOf<L::Tone>(), initMutexNameOf<L::Tone>());
    EXPECT_NE (again.view, nullptr);
}

TEST_F (ConsoleSegment, PsuTelemetryOfGroupZeroOpensNothing)
{
    const auto none = openPsuTelemetrySegment (baseNameOf<L::PsuTelemetry> (0), initMutexNameOf<L::PsuTelemetry> (0), false);
    EXPECT_EQ (none.view, nullptr);
    EXPECT_FALSE (none.mapping.isOpen());

    const auto group = zarvek::test::openTelemetryOf (0x10);
    EXPECT_NE (group.view, nullptr);
}
} // namespace
