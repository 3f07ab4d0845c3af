#include "console/SharedSegment.h"

#include "console/InstanceIds.h"
#include "console/SharedFields.h"
#include "platform/InterProcessMutex.h"
#include "platform/Process.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace zarvek::console
{
namespace
{
    // Bounds how long a stuck opener in another process can hold up a constructor.
    constexpr auto openingWait = std::chrono::milliseconds (50);
    // Housekeeping runs on an editor's message thread and tries again at its next round; a
    // join opens two segments, so two such waits stay within a few milliseconds.
    constexpr auto housekeepingWait = std::chrono::milliseconds (2);

    std::chrono::milliseconds longestWait (SegmentWait wait)
    {
        return wait == SegmentWait::opening ? openingWait : housekeepingWait;
    }

    using SlotInitialiser = void (*) (std::uint8_t* view);

    void leaveZeroed (std::uint8_t*) {}

    void initialiseModelLink (std::uint8_t* view)
    {
        using L = layout::ModelLink;
        for (int i = 0; i < L::slotCount; ++i)
        {
            auto* entry = view + L::slotsOffset + static_cast<std::size_t> (i) * L::slotSize;
            shared::store<std::int32_t> (entry, L::modelIndex, L::none);
            shared::store<std::int32_t> (entry, L::pendingModel, L::none);
            shared::store<std::int32_t> (entry, L::pendingProtection, L::none);
        }
    }

    void initialiseTone (std::uint8_t* view)
    {
        using L = layout::Tone;
        for (int i = 0; i < L::slotCount; ++i)
        {
            auto* slot = view + L::slotsOffset + static_cast<std::size_t> (i) * L::slotSize;
            shared::storeFloat (slot, L::preDriveDb, L::neutralPreDriveDb);
            shared::storeFloat (slot, L::aliveFactor, L::neutralAliveFactor);
        }
    }

    bool isNew (const std::uint8_t* view) noexcept
    {
        return shared::load32 (view, layout::Header::magic) == 0 && shared::load32 (view, layout::Header::version) == 0;
    }

    bool carriesLayout (const std::uint8_t* view, const layout::SegmentSpec& spec) noexcept
    {
        return shared::load32 (view, layout::Header::magic) == spec.magic && shared::load32 (view, layout::Header::version) == spec.version;
    }

    /** A slot whose owner's process still runs (this process's own slots always count):
        the liveness rule by which dead owners' slots are reaped. */
    bool hasLiveOwner (const std::uint8_t* view, const layout::OwnerWords& owners)
    {
        for (int i = 0; i < owners.count; ++i)
        {
            const auto owner = shared::load64 (view, owners.firstOffset + static_cast<std::size_t> (i) * owners.stride);
            if (owner != layout::freeOwner && owner != layout::claimingOwner && ! ownerProcessHasEnded (owner))
                return true;
        }
        return false;
    }

    /** Every slot as at first creation, then the header. */
    void setUpAfresh (std::uint8_t* view, const layout::SegmentSpec& spec, SlotInitialiser initialiseSlots)
    {
        std::memset (view, 0, spec.size);
        initialiseSlots (view);
        shared::store<std::uint32_t> (view, layout::Header::magic, spec.magic);
        shared::store<std::uint32_t> (view, layout::Header::version, spec.version);
    }

    /** Magic, version and reserved bytes as at first creation; what the users keep in the
        header (a lock word, a pending flag) and every slot stay as they are. */
    void rewriteHeader (std::uint8_t* view, const layout::SegmentSpec& spec)
    {
        std::memset (view + spec.header.reservedFrom, 0, spec.header.size - spec.header.reservedFrom);
        shared::store<std::uint32_t> (view, layout::Header::magic, spec.magic);
        shared::store<std::uint32_t> (view, layout::Header::version, spec.version);
    }

    SlotInitialiser initialiserOf (const layout::SegmentSpec& spec)
    {
        if (&spec == &layout::ModelLink::spec)
            return initialiseModelLink;
        if (&spec == &layout::Tone::spec)
            return initialiseTone;
        return leaveZeroed;
    }

    SharedSegment openSegment (const std::string& baseName, const std::string& initMutexName,
                               const layout::SegmentSpec& spec, SlotInitialiser initialiseSlots, SegmentWait wait)
    {
        SharedSegment segment;
        // A process that the others cannot tell alive would have its slots and its lock
        // taken from it: it takes part in nothing until it can be told alive.
        if (platform::sessionProcessId() == 0 || ! segment.mapping.open (mappingName (baseName, spec), spec.size, longestWait (wait)))
            return segment;

        auto* view = static_cast<std::uint8_t*> (segment.mapping.data());

        platform::InterProcessMutex initialisation (initMutexName);
        if (! initialisation.lockFor (longestWait (wait)))
        {
            segment.close();
            return segment;
        }

        // New, or damaged (the name carries magic, version and size, so another header here
        // is no layout of anyone's) with nothing of a living instance left in it to rely on.
        if (isNew (view) || (! carriesLayout (view, spec) && ! hasLiveOwner (view, spec.owners)))
        {
            setUpAfresh (view, spec, initialiseSlots);
            segment.initialisedHere = true;
        }

        // Damaged but still holding a living owner's slot: never written, never used.
        if (carriesLayout (view, spec))
            segment.view = view;
        else
            segment.close();

        initialisation.unlock();
        return segment;
    }
} // namespace

SharedSegment::SharedSegment (SharedSegment&& other) noexcept
    : view (other.view.exchange (nullptr)),
      mapping (std::move (other.mapping)),
      initialisedHere (other.initialisedHere)
{
}

SharedSegment& SharedSegment::operator= (SharedSegment&& other) noexcept
{
    if (this != &other)
    {
        close();
        mapping = std::move (other.mapping);
        view = other.view.exchange (nullptr);
        initialisedHere = other.initialisedHere;
    }
    return *this;
}

void SharedSegment::close() noexcept
{
    view = nullptr;
    mapping.close();
}

bool isIntact (const SharedSegment& segment, const layout::SegmentSpec& spec) noexcept
{
    return segment.view != nullptr && ! segment.mapping.isDetached() && carriesLayout (segment.view, spec);
}

std::string groupNameSuffix (std::uint64_t group)
{
    if (group == 0)
        return {};

    char digits[24];
    std::snprintf (digits, sizeof (digits), "%llx", static_cast<unsigned long long> (group));
    return std::string ("-g") + digits;
}

std::string mappingName (const std::string& baseName, const layout::SegmentSpec& spec)
{
    return baseName + "-" + std::to_string (spec.magic) + "-" + std::to_string (spec.version) + "-" + std::to_string (spec.size);
}

bool isDamaged (const SharedSegment& segment, const layout::SegmentSpec& spec) noexcept
{
    return segment.view != nullptr && ! isIntact (segment, spec);
}

bool failsCheck (const SharedSegment& segment, const layout::SegmentSpec& spec)
{
    return isDamaged (segment, spec) || (segment.view != nullptr && segment.mapping.findFault() != platform::SharedMemory::Fault::none);
}

bool reattachSegment (SharedSegment& segment)
{
    return segment.view != nullptr && (! segment.mapping.isDetached() || segment.mapping.reattach (housekeepingWait));
}

bool attachToName (SharedSegment& segment)
{
    return segment.view != nullptr
        && (segment.mapping.findFault() == platform::SharedMemory::Fault::none || segment.mapping.reattach (housekeepingWait));
}

Mending mendHeader (SharedSegment& segment, const std::string& initMutexName, const layout::SegmentSpec& spec)
{
    if (segment.view == nullptr)
        return Mending::failed;
    if (carriesLayout (segment.view, spec))
        return Mending::slotsKept;

    platform::InterProcessMutex initialisation (initMutexName);
    if (! initialisation.lockFor (housekeepingWait))
        return Mending::failed;

    // Judged under the mutex: another instance may have mended it since it was seen damaged.
    auto mending = Mending::slotsKept;
    if (! carriesLayout (segment.view, spec))
    {
        // A living instance still relies on its slots: only the header goes back. Without
        // one, nothing in the segment is worth keeping.
        if (hasLiveOwner (segment.view, spec.owners))
        {
            rewriteHeader (segment.view, spec);
        }
        else
        {
            setUpAfresh (segment.view, spec, initialiserOf (spec));
            mending = Mending::setUpAfresh;
        }
    }

    initialisation.unlock();
    return mending;
}

Mending repairSegment (SharedSegment& segment, const std::string& initMutexName, const layout::SegmentSpec& spec)
{
    return attachToName (segment) ? mendHeader (segment, initMutexName, spec) : Mending::failed;
}

SharedSegment openDirectorySegment (const std::string& baseName, const std::string& initMutexName, SegmentWait wait)
{
    return openSegment (baseName, initMutexName, layout::Directory::spec, leaveZeroed, wait);
}

SharedSegment openDisconnectSegment (const std::string& baseName, const std::string& initMutexName, SegmentWait wait)
{
    return openSegment (baseName, initMutexName, layout::Disconnect::spec, leaveZeroed, wait);
}

SharedSegment openRetirementSegment (const std::string& baseName, const std::string& initMutexName, SegmentWait wait)
{
    return openSegment (baseName, initMutexName, layout::Retirement::spec, leaveZeroed, wait);
}

SharedSegment openModelLinkSegment (const std::string& baseName, const std::string& initMutexName, SegmentWait wait)
{
    return openSegment (baseName, initMutexName, layout::ModelLink::spec, initialiseModelLink, wait);
}

SharedSegment openToneSegmentView (const std::string& baseName, const std::string& initMutexName, SegmentWait wait)
{
    return openSegment (baseName, initMutexName, layout::Tone::spec, initialiseTone, wait);
}

SharedSegment openCompareSegment (const std::string& baseName, const std::string& initMutexName, SegmentWait wait)
{
    return openSegment (baseName, initMutexName, layout::Compare::spec, leaveZeroed, wait);
}

SharedSegment openPsuTelemetrySegment (const std::string& baseName, const std::string& initMutexName, bool open, SegmentWait wait)
{
    if (! open)
        return {};
    return openSegment (baseName, initMutexName, layout::PsuTelemetry::spec, leaveZeroed, wait);
}
} // namespace zarvek::console
