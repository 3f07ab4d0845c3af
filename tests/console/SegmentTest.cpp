/*
 * Tests how shared segments are opened, set up once, and mended when their header is damaged. An
 * opener works under an initialisation mutex and leaves a segment that is already set up as it is.
 * For a damaged one the owner words in the slots decide: if a living process owns a slot, the
 * content must survive, otherwise the segment is set up anew. The tests cause damage by writing
 * raw bytes, either through a mapping of the same name or through a segment that is already open.
 * Opening and repairing treat a living owner differently: opening refuses the segment, repairing
 * rewrites its header.
 */
#include "console/SharedSegment.h"
#include "platform/InterProcessMutex.h"
#include "platform/Process.h"
#include "platform/SharedMemory.h"
#include "support/ConsoleSegments.h"
#include "support/EndedProcess.h"
#include "support/IpcNamespace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using namespace zarvek::console;
using namespace std::chrono_literals;
namespace L = zarvek::console::layout;

// Gives each test its own namespace object, created before the test body opens any segment and
// destroyed after the body's segments are closed.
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
        // The neutral factor is 1, not 0, so zero-filled memory would not pass; setting up has to
        // write this value into every slot.
        EXPECT_EQ (shared::loadFloat (slot, L::Tone::aliveFactor), 1.0f);
    }
}

TEST_F (ConsoleSegment, AFreshModelLinkSegmentHasNoModelAndNoRequests)
{
    const auto link = openModelLinkSegment (baseNameOf<L::ModelLink>(), initMutexNameOf<L::ModelLink>());
    ASSERT_NE (link.view, nullptr);

    for (int i = 0; i < L::ModelLink::slotCount; ++i)
    {
        // Entry 3, for example, starts at 8 + 3 * 40 = 128.
        const auto* entry = link.view + L::ModelLink::slotsOffset + static_cast<std::size_t> (i) * L::ModelLink::slotSize;
        EXPECT_EQ (shared::load64 (entry, L::ModelLink::owner), 0u);
        // No model and no request are stored as -1, so here too the setup must write more than
        // zeros.
        EXPECT_EQ (shared::loadInt (entry, L::ModelLink::modelIndex), -1);
        EXPECT_EQ (shared::loadInt (entry, L::ModelLink::pendingModel), -1);
        EXPECT_EQ (shared::loadInt (entry, L::ModelLink::pendingProtection), -1);
        EXPECT_EQ (shared::load8 (entry, L::ModelLink::protection), 0);
    }
}

TEST_F (ConsoleSegment, OpenersAtTheSameTimeInitialiseItOnce)
{
    constexpr int openers = 8;
    // Sized in advance, so each thread writes an element of its own and the vector never moves.
    // The segments also stay open until the count below; none is closed while another thread is
    // still opening.
    std::vector<SharedSegment> segments (openers);
    std::atomic<int> waiting { openers };

    std::vector<std::thread> threads;
    for (int i = 0; i < openers; ++i)
        threads.emplace_back ([&, i]
        {
            // Each thread counts itself in and spins until all eight have done so, which makes the
            // openings overlap as closely as possible.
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
    // Every opener gets a view, but just one reports having set the segment up. Two would mean
    // that the second may have wiped slots claimed after the first.
    EXPECT_EQ (initialised, 1);
}

TEST_F (ConsoleSegment, ALaterOpenerLeavesTheContentAlone)
{
    auto first = openDirectorySegment (baseNameOf<L::Directory>(), initMutexNameOf<L::Directory>());
    ASSERT_NE (first.view, nullptr);
    // Any non-zero owner will do as a marker; a second setup would reset it to 0.
    shared::store<std::uint64_t> (zarvek::test::directorySlot (first.view, 3), L::Directory::owner, 77);

    const auto second = openDirectorySegment (baseNameOf<L::Directory>(), initMutexNameOf<L::Directory>());
    ASSERT_NE (second.view, nullptr);
    EXPECT_FALSE (second.initialisedHere);
    EXPECT_EQ (shared::load64 (zarvek::test::directorySlot (second.view, 3), L::Directory::owner), 77u);
}

/** Headers that are not this build's. The mapping name carries magic, version and
    size, so under that name they are damage, not another build's layout. */
struct DamagedHeader
{
    const char* what;
    std::uint32_t magic, version;
};
// The intact header is tone's magic with version 2. The first row differs in the version alone,
// the second in the magic alone and the last two in more, so a check of just one of the fields
// would miss a row.
const DamagedHeader damagedHeaders[] = {
    { "another version", L::Tone::spec.magic, 1 },
    { "another magic", L::Compare::spec.magic, 2 },
    { "no magic but a version", 0, 2 },
    { "every byte 0xFF", 0xffffffffu, 0xffffffffu },
};

/** The tone segment as damage leaves it: every byte after the header 0xFF (owner words
    all ones name nobody), the given header, and slot 5 owned by the given owner. */
std::vector<std::uint8_t> damageToneSegment (zarvek::platform::SharedMemory& memory, const DamagedHeader& header, std::uint64_t owner)
{
    auto* bytes = static_cast<std::uint8_t*> (memory.data());
    // The order matters: the fill covers the whole segment, so the header and the owner of slot 5
    // have to be written after it.
    std::memset (bytes, 0xff, L::Tone::spec.size);
    shared::store (bytes, L::Header::magic, header.magic);
    shared::store (bytes, L::Header::version, header.version);
    shared::store (zarvek::test::toneSlot (bytes, 5), L::Tone::owner, owner);
    // Returns a copy, not a view, so the caller can later compare the memory with its state at
    // this moment.
    return { bytes, bytes + L::Tone::spec.size };
}

// This process counts as a living owner just as another one does, so the opener cannot take over
// slots of its own process either.
TEST_F (ConsoleSegment, ADamagedSegmentThatALivingOwnerHoldsIsNeitherUsedNorWritten)
{
    const std::pair<const char*, std::uint64_t> owners[] = {
        { "this process", zarvek::test::ownerIdIn (zarvek::platform::sessionProcessId()) },
        { "another running process", zarvek::test::ownerIdIn (zarvek::test::livingProcessId()) },
    };

    for (const auto& header : damagedHeaders)
        for (const auto& [whose, owner] : owners)
        {
            SCOPED_TRACE (std::string (header.what) + ", a slot of " + whose);
            zarvek::platform::SharedMemory damaged;
            // Maps the segment under the name the opener will build, but without any setup, so
            // both reach the same memory.
            ASSERT_TRUE (damaged.open (mappingName (baseNameOf<L::Tone>(), L::Tone::spec), L::Tone::spec.size));
            const auto before = damageToneSegment (damaged, header, owner);

            const auto segment = openToneSegmentView (baseNameOf<L::Tone>(), initMutexNameOf<L::Tone>());
            EXPECT_EQ (segment.view, nullptr);
            // Compares all 2112 bytes, so even a repaired header would fail the test.
            EXPECT_EQ (std::memcmp (before.data(), damaged.data(), before.size()), 0);
        }
}

// Slot 5 is the deciding one, since the 0xFF owner words elsewhere name nobody. Whether it is free
// or its process has ended, nothing is left to protect.
TEST_F (ConsoleSegment, ADamagedSegmentWithoutALivingOwnerIsSetUpAfresh)
{
    const std::pair<const char*, std::uint64_t> owners[] = {
        { "no owner", L::freeOwner },
        { "an owner whose process has ended", zarvek::test::ownerIdIn (zarvek::test::endedProcessId()) },
    };

    for (const auto& header : damagedHeaders)
        for (const auto& [whose, owner] : owners)
        {
            SCOPED_TRACE (std::string (header.what) + ", " + whose);
            zarvek::platform::SharedMemory damaged;
            ASSERT_TRUE (damaged.open (mappingName (baseNameOf<L::Tone>(), L::Tone::spec), L::Tone::spec.size));
            damageToneSegment (damaged, header, owner);

            const auto segment = openToneSegmentView (baseNameOf<L::Tone>(), initMutexNameOf<L::Tone>());
            ASSERT_NE (segment.view, nullptr);
            EXPECT_TRUE (segment.initialisedHere);
            EXPECT_EQ (shared::load32 (segment.view, L::Header::magic), L::Tone::spec.magic);
            EXPECT_EQ (shared::load32 (segment.view, L::Header::version), L::Tone::spec.version);
            // Slots held 0xFF before, so neutral values in each of them show that the whole
            // segment was rewritten and not just its header.
            for (int i = 0; i < L::Tone::slotCount; ++i)
            {
                const auto* slot = zarvek::test::toneSlot (segment.view, i);
                ASSERT_EQ (shared::load64 (slot, L::Tone::owner), L::freeOwner) << i;
                ASSERT_EQ (shared::loadFloat (slot, L::Tone::aliveFactor), L::Tone::neutralAliveFactor) << i;
            }
        }
}

/** The group whose telemetry segment stands for every group's. */
constexpr std::uint64_t heldGroup = 0x2f00a1;

TEST_F (ConsoleSegment, MendingADamagedHeaderUnderALivingOwnerWritesOnlyTheHeaderAgain)
{
    // Sixteen bytes reach past the magic and version. They hit the directory's lock word and the
    // retirement list's pending flag at offset 8, and in the disconnect and model-link segments,
    // whose entries start at 8, the first eight bytes of the first entry.
    constexpr std::size_t damagedBytes = 16;
    for (const auto* held : zarvek::test::everySegmentSpec)
    {
        const auto& spec = *held;
        SCOPED_TRACE (spec.baseName);
        auto segment = zarvek::test::openSegmentOf (spec, heldGroup);
        ASSERT_NE (segment.view, nullptr);
        // Stored while the segment is intact and in the last owner position, so the search for a
        // living owner has to go through to the end.
        shared::store (segment.view, zarvek::test::lastOwnerOffset (spec), zarvek::test::ownerIdIn (zarvek::platform::sessionProcessId()));

        std::memset (segment.view, 0xa5, damagedBytes);
        // Taken after the damage, because repairing must keep the damaged slot bytes too. The
        // explicit load gives a plain pointer, so both ends of the range have the same type.
        const std::vector<std::uint8_t> damaged (segment.view.load(), segment.view + spec.size);
        ASSERT_TRUE (isDamaged (segment, spec));

        EXPECT_EQ (repairSegment (segment, zarvek::test::initMutexNameFor (spec, heldGroup), spec), Mending::slotsKept);

        EXPECT_EQ (shared::load32 (segment.view, L::Header::magic), spec.magic);
        EXPECT_EQ (shared::load32 (segment.view, L::Header::version), spec.version);
        EXPECT_FALSE (isDamaged (segment, spec));
        // The reserved bytes are zero again; what the header carries for its users (the
        // directory's lock word, the retirement list's pending flag) and every slot are as
        // the damage left them, for their owners to mend.
        for (std::size_t i = L::headerFields; i < spec.size; ++i)
        {
            // Reserved bytes run from reservedFrom up to, but not including, the header size.
            // Bytes below that range belong to the header's users and those above it to the slots.
            const bool reserved = i >= spec.header.reservedFrom && i < spec.header.size;
            ASSERT_EQ (segment.view[i], reserved ? 0 : damaged[i]) << "byte " << i;
        }
    }
}

TEST_F (ConsoleSegment, MendingADamagedHeaderWithoutALivingOwnerSetsTheSegmentUpAfresh)
{
    for (const auto* held : zarvek::test::everySegmentSpec)
    {
        const auto& spec = *held;
        SCOPED_TRACE (spec.baseName);
        auto segment = zarvek::test::openSegmentOf (spec, heldGroup);
        ASSERT_NE (segment.view, nullptr);
        // The same place as in the test before, but the owner's process has ended, and that alone
        // turns the result from keeping the slots into a fresh setup.
        shared::store (segment.view, zarvek::test::lastOwnerOffset (spec), zarvek::test::ownerIdIn (zarvek::test::endedProcessId()));
        std::memset (segment.view, 0xa5, 16);

        EXPECT_EQ (repairSegment (segment, zarvek::test::initMutexNameFor (spec, heldGroup), spec), Mending::setUpAfresh);
        EXPECT_EQ (shared::load32 (segment.view, L::Header::magic), spec.magic);
        // A fresh setup clears the dead owner's word as well, so the slot can be claimed again.
        EXPECT_EQ (shared::load64 (segment.view, zarvek::test::lastOwnerOffset (spec)), L::freeOwner);
    }
}

TEST_F (ConsoleSegment, AnOpenerThatCannotHaveTheInitialisationMutexGivesUp)
{
    zarvek::platform::InterProcessMutex stuck (L::Tone::spec.initMutexName);
    // With a wait of 0 ms the lock is either free at once or the test stops here. The opener below
    // then finds it held.
    ASSERT_TRUE (stuck.lockFor (0ms));

    const auto tone = openToneSegmentView (baseNameOf<L::Tone>(), initMutexNameOf<L::Tone>());
    EXPECT_EQ (tone.view, nullptr);

    stuck.unlock();
    // The failed attempt leaves nothing behind that blocks a later one.
    const auto again = openToneSegmentView (baseNameOf<L::Tone>(), initMutexNameOf<L::Tone>());
    EXPECT_NE (again.view, nullptr);
}

TEST_F (ConsoleSegment, PsuTelemetryOfGroupZeroOpensNothing)
{
    // Without a group there is no telemetry segment: neither a view nor a mapping may exist,
    // whereas the non-zero group below opens normally.
    const auto none = openPsuTelemetrySegment (baseNameOf<L::PsuTelemetry> (0), initMutexNameOf<L::PsuTelemetry> (0), false);
    EXPECT_EQ (none.view, nullptr);
    EXPECT_FALSE (none.mapping.isOpen());

    const auto group = zarvek::test::openTelemetryOf (0x10);
    EXPECT_NE (group.view, nullptr);
}
} // namespace
