#pragma once

#include <cstddef>
#include <cstdint>

/** The byte layouts of the seven console segments. Processes built at different
    times map the same memory, so every size, offset and reserved byte here is an
    inter-process format: never change one without changing the version. */
namespace zarvek::console::layout
{
/** A magic reads as its four letters from the most significant byte down. */
constexpr std::uint32_t makeMagic (const char (&letters)[5])
{
    return (static_cast<std::uint32_t> (static_cast<unsigned char> (letters[0])) << 24)
         | (static_cast<std::uint32_t> (static_cast<unsigned char> (letters[1])) << 16)
         | (static_cast<std::uint32_t> (static_cast<unsigned char> (letters[2])) << 8)
         | static_cast<std::uint32_t> (static_cast<unsigned char> (letters[3]));
}

/** Owner words: 0 is free; all ones is being claimed or cleared and names nobody. */
constexpr std::uint64_t freeOwner = 0;
constexpr std::uint64_t claimingOwner = ~std::uint64_t { 0 };

struct Header
{
    static constexpr std::size_t magic = 0;
    static constexpr std::size_t version = 4;
};

/** Where a header's magic and version end. */
constexpr std::size_t headerFields = 8;

/** Where a segment keeps its 64-bit owner words: one at the start of each slot (or,
    in the retirement list, each entry an id). */
struct OwnerWords
{
    std::size_t firstOffset;
    int count;
    std::size_t stride;
};

/** A header's bytes after magic and version: those before reservedFrom carry what the
    segment's users keep there (the directory's lock word, the retirement list's pending
    flag), those from reservedFrom to size are reserved. */
struct HeaderBytes
{
    std::size_t reservedFrom;
    std::size_t size;
};

struct SegmentSpec
{
    const char* baseName;
    const char* initMutexName;
    std::uint32_t magic;
    std::uint32_t version;
    std::size_t size;
    OwnerWords owners;
    HeaderBytes header;
};

/** Directory: 16-byte header with the lock word, then 160 slots of 192 bytes. */
struct Directory
{
    static constexpr std::size_t lockWord = 8;
    static constexpr std::size_t slotsOffset = 16;
    static constexpr int slotCount = 160;
    static constexpr std::size_t slotSize = 192;
    static constexpr SegmentSpec spec { "Local\\ZarvekConnectTestV1", "Local\\ZarvekConnectTestInitV1", makeMagic ("ZCCD"), 1, 30736, { slotsOffset, slotCount, slotSize }, { slotsOffset, slotsOffset } };

    static constexpr std::size_t owner = 0;
    static constexpr std::size_t group = 8;
    static constexpr std::size_t connectRequest = 16;
    static constexpr std::size_t isBus = 24;
    static constexpr std::size_t stripName = 25;
    static constexpr std::size_t stripNameBytes = 160;
    static constexpr std::size_t reserved = 185;
};

/** Disconnect: 8-byte header, then 160 entries of 24 bytes (index = directory slot). */
struct Disconnect
{
    static constexpr std::size_t slotsOffset = 8;
    static constexpr int slotCount = 160;
    static constexpr std::size_t slotSize = 24;
    static constexpr SegmentSpec spec { "Local\\ZarvekDisconnectV1", "Local\\ZarvekDisconnectInitV1", makeMagic ("ZCDD"), 1, 3848, { slotsOffset, slotCount, slotSize }, { slotsOffset, slotsOffset } };

    static constexpr std::size_t owner = 0;
    static constexpr std::size_t requestingBus = 8;
    static constexpr std::size_t group = 16;
};

/** Retirement: 16-byte header with the pending flag, then 160 instance ids. */
struct Retirement
{
    static constexpr std::size_t pendingFlag = 8;
    static constexpr std::size_t slotsOffset = 16;
    static constexpr int slotCount = 160;
    static constexpr std::size_t slotSize = 8;
    static constexpr SegmentSpec spec { "Local\\ZarvekDiscoveryRetirementV1", "Local\\ZarvekDiscoveryRetirementInitV1", makeMagic ("ZCRD"), 1, 1296, { slotsOffset, slotCount, slotSize }, { pendingFlag + 1, slotsOffset } };
};

/** Model link: 8-byte header, then 160 entries of 40 bytes (index = directory slot). */
struct ModelLink
{
    static constexpr std::size_t slotsOffset = 8;
    static constexpr int slotCount = 160;
    static constexpr std::size_t slotSize = 40;
    static constexpr SegmentSpec spec { "Local\\ZarvekModelLinkV1", "Local\\ZarvekModelLinkInitV1", makeMagic ("ZCMD"), 1, 6408, { slotsOffset, slotCount, slotSize }, { slotsOffset, slotsOffset } };

    static constexpr std::size_t owner = 0;
    static constexpr std::size_t sourceBus = 8;
    static constexpr std::size_t sourceGroup = 16;
    static constexpr std::size_t modelIndex = 24;
    static constexpr std::size_t pendingModel = 28;
    static constexpr std::size_t pendingProtection = 32;
    static constexpr std::size_t protection = 36;
    static constexpr std::size_t modelLinkEnabled = 37;
    static constexpr std::size_t reserved = 38;

    static constexpr std::int32_t none = -1;
};

/** Tone: 64-byte header, then 32 slots of 64 bytes, one per BUS. */
struct Tone
{
    static constexpr std::size_t slotsOffset = 64;
    static constexpr int slotCount = 32;
    static constexpr std::size_t slotSize = 64;
    static constexpr SegmentSpec spec { "Local\\ZarvekConsoleToneTestV2", "Local\\ZarvekConsoleToneTestInitV2", makeMagic ("ZPD2"), 2, 2112, { slotsOffset, slotCount, slotSize }, { headerFields, slotsOffset } };

    static constexpr std::size_t owner = 0;
    static constexpr std::size_t group = 8;
    static constexpr std::size_t preDriveDb = 16;
    static constexpr std::size_t aliveFactor = 20;
    static constexpr std::size_t reserved = 24;

    static constexpr float maximumPreDriveDb = 24.0f;
    static constexpr float maximumAliveFactor = 4.0f;
    static constexpr float neutralPreDriveDb = 0.0f;
    static constexpr float neutralAliveFactor = 1.0f;
};

/** Compare: 64-byte header, 32 BUS slots, then 128 PRE slots, all of 64 bytes. */
struct Compare
{
    static constexpr std::size_t busSlotsOffset = 64;
    static constexpr int busSlotCount = 32;
    static constexpr std::size_t preSlotsOffset = 2112;
    static constexpr int preSlotCount = 128;
    static constexpr std::size_t slotSize = 64;
    // The owners of the BUS slots and then of the PRE slots, which follow them.
    static constexpr SegmentSpec spec { "Local\\ZarvekConsoleCompareTestV2", "Local\\ZarvekConsoleCompareTestInitV2", makeMagic ("ZCC1"), 2, 10304, { busSlotsOffset, busSlotCount + preSlotCount, slotSize }, { headerFields, busSlotsOffset } };

    static constexpr std::size_t owner = 0;
    static constexpr std::size_t group = 8;
    static constexpr std::size_t active = 16;
    static constexpr std::size_t heartbeat = 20;
    static constexpr std::size_t abState = 24;
    static constexpr std::size_t reserved = 28;

    // A/B words: a BUS slot's request, a PRE slot's acknowledgement.
    static constexpr std::int32_t notSettled = 0;
    static constexpr std::int32_t processed = 1;
    static constexpr std::int32_t original = 2;
};

/** PSU telemetry of one console group: 64-byte header, then 128 slots of 64 bytes. */
struct PsuTelemetry
{
    static constexpr std::size_t slotsOffset = 64;
    static constexpr int slotCount = 128;
    static constexpr std::size_t slotSize = 64;
    static constexpr SegmentSpec spec { "Local\\VizediVavazPsuTestTelemetryV3", "Local\\VizediVavazPsuTestTelemetryInitV3", makeMagic ("ZML1"), 3, 8256, { slotsOffset, slotCount, slotSize }, { headerFields, slotsOffset } };

    static constexpr std::size_t owner = 0;
    static constexpr std::size_t mixLinkFlag = 8;
    static constexpr std::size_t level = 12;
    static constexpr std::size_t stamp = 16;
    static constexpr std::size_t reserved = 20;

    static constexpr float maximumLevel = 1.5f;
};

/** Heartbeats and telemetry stamps at most this old count as alive. */
constexpr std::uint32_t aliveAgeMs = 750;

static_assert (Directory::slotsOffset + Directory::slotCount * Directory::slotSize == Directory::spec.size);
static_assert (Directory::stripName + Directory::stripNameBytes == Directory::reserved);
static_assert (Disconnect::slotsOffset + Disconnect::slotCount * Disconnect::slotSize == Disconnect::spec.size);
static_assert (Retirement::slotsOffset + Retirement::slotCount * Retirement::slotSize == Retirement::spec.size);
static_assert (ModelLink::slotsOffset + ModelLink::slotCount * ModelLink::slotSize == ModelLink::spec.size);
static_assert (Tone::slotsOffset + Tone::slotCount * Tone::slotSize == Tone::spec.size);
static_assert (Compare::busSlotsOffset + Compare::busSlotCount * Compare::slotSize == Compare::preSlotsOffset);
static_assert (Compare::preSlotsOffset + Compare::preSlotCount * Compare::slotSize == Compare::spec.size);
static_assert (PsuTelemetry::slotsOffset + PsuTelemetry::slotCount * PsuTelemetry::slotSize == PsuTelemetry::spec.size);
} // namespace zarvek::console::layout
