/*
 * Opens the console's shared segments for tests and works out their names and the addresses inside
 * them. Six segments have fixed names; PSU telemetry has one segment per group, so its names carry
 * the group. Layouts are recognised by the address of their spec, so callers pass the layouts' own
 * spec objects. The slot functions are plain arithmetic on a mapped base: the caller keeps the
 * segment open and the index in range.
 */
#include "support/console/ConsoleSegments.h"

namespace zarvek::test
{
using namespace console;
namespace L = console::layout;

ConsoleSegments::ConsoleSegments()
    : directory (openDirectorySegment (baseNameOf<L::Directory>(), initMutexNameOf<L::Directory>())),
      disconnect (openDisconnectSegment (baseNameOf<L::Disconnect>(), initMutexNameOf<L::Disconnect>())),
      retirement (openRetirementSegment (baseNameOf<L::Retirement>(), initMutexNameOf<L::Retirement>())),
      modelLink (openModelLinkSegment (baseNameOf<L::ModelLink>(), initMutexNameOf<L::ModelLink>())),
      tone (openToneSegmentView (baseNameOf<L::Tone>(), initMutexNameOf<L::Tone>())),
      compare (openCompareSegment (baseNameOf<L::Compare>(), initMutexNameOf<L::Compare>()))
{
}

SharedSegment openTelemetryOf (std::uint64_t group)
{
    return openPsuTelemetrySegment (baseNameOf<L::PsuTelemetry> (group), initMutexNameOf<L::PsuTelemetry> (group), true);
}

namespace
{
    std::string suffixOf (const L::SegmentSpec& spec, std::uint64_t group)
    {
        // A copy of the telemetry spec would fail this address test and get the name without a
        // group.
        return &spec == &L::PsuTelemetry::spec ? groupNameSuffix (group) : std::string();
    }
} // namespace

std::string mappingNameOf (const L::SegmentSpec& spec, std::uint64_t group)
{
    // The suffix joins the base name before mappingName sees it, so the group is part of what the
    // final name is made from.
    return mappingName (spec.baseName + suffixOf (spec, group), spec);
}

std::string initMutexNameFor (const L::SegmentSpec& spec, std::uint64_t group)
{
    return spec.initMutexName + suffixOf (spec, group);
}

SharedSegment openSegmentOf (const L::SegmentSpec& spec, std::uint64_t group)
{
    if (&spec == &L::Directory::spec)
        return openDirectorySegment (baseNameOf<L::Directory>(), initMutexNameOf<L::Directory>());
    if (&spec == &L::Disconnect::spec)
        return openDisconnectSegment (baseNameOf<L::Disconnect>(), initMutexNameOf<L::Disconnect>());
    if (&spec == &L::Retirement::spec)
        return openRetirementSegment (baseNameOf<L::Retirement>(), initMutexNameOf<L::Retirement>());
    if (&spec == &L::ModelLink::spec)
        return openModelLinkSegment (baseNameOf<L::ModelLink>(), initMutexNameOf<L::ModelLink>());
    if (&spec == &L::Tone::spec)
        return openToneSegmentView (baseNameOf<L::Tone>(), initMutexNameOf<L::Tone>());
    if (&spec == &L::Compare::spec)
        return openCompareSegment (baseNameOf<L::Compare>(), initMutexNameOf<L::Compare>());
    // Whatever matched none of the six ends up here, so a new layout needs its own branch above.
    // Only this path uses the group.
    return openTelemetryOf (group);
}

std::size_t lastOwnerOffset (const L::SegmentSpec& spec)
{
    // The first owner sits at firstOffset itself, hence count - 1 strides: with a first offset of
    // 64, 4 owners and a stride of 32, the last lies at 64 + 3 * 32 = 160. The count must be at
    // least 1.
    return spec.owners.firstOffset + static_cast<std::size_t> (spec.owners.count - 1) * spec.owners.stride;
}

std::uint8_t* directorySlot (std::uint8_t* directory, int index)
{
    return directory + L::Directory::slotsOffset + static_cast<std::size_t> (index) * L::Directory::slotSize;
}

std::uint8_t* toneSlot (std::uint8_t* tone, int index)
{
    return tone + L::Tone::slotsOffset + static_cast<std::size_t> (index) * L::Tone::slotSize;
}

std::uint8_t* compareBusSlot (std::uint8_t* compare, int index)
{
    // BUS and pre slots share one slot size and differ only in where their tables start.
    return compare + L::Compare::busSlotsOffset + static_cast<std::size_t> (index) * L::Compare::slotSize;
}

std::uint8_t* comparePreSlot (std::uint8_t* compare, int index)
{
    return compare + L::Compare::preSlotsOffset + static_cast<std::size_t> (index) * L::Compare::slotSize;
}

std::uint8_t* telemetrySlot (std::uint8_t* telemetry, int index)
{
    return telemetry + L::PsuTelemetry::slotsOffset + static_cast<std::size_t> (index) * L::PsuTelemetry::slotSize;
}

void writeCompareSlot (std::uint8_t* slot, std::uint64_t owner, std::uint64_t group, std::int32_t active, std::int32_t abState,
                       std::uint32_t heartbeat)
{
    using C = L::Compare;
    shared::store (slot, C::group, group);
    shared::store (slot, C::active, active);
    shared::store (slot, C::abState, abState);
    shared::store (slot, C::heartbeat, heartbeat);
    // The owner goes in last, so the other fields are already written when the slot gets its
    // owner.
    shared::store (slot, C::owner, owner);
}
} // namespace zarvek::test
