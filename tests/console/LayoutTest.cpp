/*
 * Pins down the memory layout and the object names through which separate processes share console
 * data. Expected values are written out as literals and compared with the constants in the layout
 * types, so a changed constant fails here instead of silently disagreeing with a process that
 * still uses the old format. Most checks need no shared memory. The last test opens a real compare
 * segment and looks at its first bytes, which ties the constants to what the opening code writes.
 */
#include "console/SegmentLayouts.h"
#include "console/SharedSegment.h"
#include "support/console/IpcNamespace.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace zarvek::console;

// One segment's expected identity beside the spec under test. The magic is kept as letters so that
// a mismatch can be read in the failure message.
struct SegmentRow
{
    layout::SegmentSpec spec;
    const char* baseName;
    const char* initMutexName;
    const char* magicLetters;
    std::uint32_t version;
    std::size_t size;
};

// Each size is the header plus the slots: the directory has 16 + 160 * 192 = 30736 bytes, and
// compare has 64 + 32 * 64 + 128 * 64 = 10304. The digit that ends a magic need not follow the
// version, as compare's "ZCC1" with version 2 shows.
const SegmentRow segmentTable[] = {
    { layout::Directory::spec, "Local\\ZarvekConnectTestV1", "Local\\ZarvekConnectTestInitV1", "ZCCD", 1, 30736 },
    { layout::Disconnect::spec, "Local\\ZarvekDisconnectV1", "Local\\ZarvekDisconnectInitV1", "ZCDD", 1, 3848 },
    { layout::Retirement::spec, "Local\\ZarvekDiscoveryRetirementV1", "Local\\ZarvekDiscoveryRetirementInitV1", "ZCRD", 1, 1296 },
    { layout::ModelLink::spec, "Local\\ZarvekModelLinkV1", "Local\\ZarvekModelLinkInitV1", "ZCMD", 1, 6408 },
    { layout::Tone::spec, "Local\\ZarvekConsoleToneTestV2", "Local\\ZarvekConsoleToneTestInitV2", "ZPD2", 2, 2112 },
    { layout::Compare::spec, "Local\\ZarvekConsoleCompareTestV2", "Local\\ZarvekConsoleCompareTestInitV2", "ZCC1", 2, 10304 },
    { layout::PsuTelemetry::spec, "Local\\VizediVavazPsuTestTelemetryV3", "Local\\VizediVavazPsuTestTelemetryInitV3", "ZML1", 3, 8256 },
};

TEST (ConsoleLayout, SegmentsHaveTheirNamesMagicsVersionsAndSizes)
{
    for (const auto& row : segmentTable)
    {
        SCOPED_TRACE (row.baseName);
        EXPECT_STREQ (row.spec.baseName, row.baseName);
        EXPECT_STREQ (row.spec.initMutexName, row.initMutexName);
        EXPECT_EQ (row.spec.version, row.version);
        EXPECT_EQ (row.spec.size, row.size);

        // The magic's most significant byte is its first letter.
        const auto m = row.spec.magic;
        // Each cast keeps the low eight bits of the shifted value, and the closing 0 ends the
        // string for the comparison below.
        const char letters[] = { char (m >> 24), char (m >> 16), char (m >> 8), char (m), 0 };
        EXPECT_STREQ (letters, row.magicLetters);
    }
}

// The parts are joined by hyphens, with the magic as a decimal number: "ZCCD" is 0x5A434344, hence
// 1514357572. A change of magic, version or size therefore gives another mapping name, and two
// layouts do not meet in one mapping.
TEST (ConsoleLayout, MappingNameCarriesMagicVersionAndSizeInDecimal)
{
    EXPECT_EQ (mappingName (layout::Directory::spec.baseName, layout::Directory::spec),
               "Local\\ZarvekConnectTestV1-1514357572-1-30736");
    // With a group, its suffix belongs to the base name and so stands before the magic.
    EXPECT_EQ (mappingName (baseNameOf<layout::PsuTelemetry> (0x2f00a1), layout::PsuTelemetry::spec),
               "Local\\VizediVavazPsuTestTelemetryV3-g2f00a1-1515015217-3-8256");
}

TEST (ConsoleLayout, GroupSuffixIsLowerCaseHexadecimalWithoutLeadingZeros)
{
    // Group 0 adds nothing, so the plain name and the name for group 0 are the same.
    EXPECT_EQ (groupNameSuffix (0), "");
    EXPECT_EQ (groupNameSuffix (0x10), "-g10");
    EXPECT_EQ (groupNameSuffix (0x2f00a1), "-g2f00a1");
    // All 64 bits take part, giving sixteen digits, and capitals in the literal make no
    // difference.
    EXPECT_EQ (groupNameSuffix (0xABCDEF0123456789ull), "-gabcdef0123456789");
    // The mutex name takes the group suffix but not the magic, version or size that a mapping name
    // carries.
    EXPECT_EQ (initMutexNameOf<layout::PsuTelemetry> (0x10), "Local\\VizediVavazPsuTestTelemetryInitV3-g10");
}

// An offset, size or position taken from a layout type, and the literal it has to equal.
struct FieldRow
{
    const char* name;
    std::size_t offset, expected;
};

TEST (ConsoleLayout, FieldOffsetsAreTheInterProcessFormat)
{
    using D = layout::Directory;
    using X = layout::Disconnect;
    using R = layout::Retirement;
    using M = layout::ModelLink;
    using T = layout::Tone;
    using C = layout::Compare;
    using P = layout::PsuTelemetry;

    // The slotsOffset values count from the start of the segment, while field offsets count from
    // the start of a slot. Neighbouring rows fit together: the directory's strip name starts at 25
    // and has 160 bytes, so the reserved bytes begin at 185 and run to the slot size of 192.
    const FieldRow fields[] = {
        { "directory lock word", D::lockWord, 8 },      { "directory slots", D::slotsOffset, 16 },
        { "directory slot size", D::slotSize, 192 },    { "directory owner", D::owner, 0 },
        { "directory group", D::group, 8 },             { "directory connect request", D::connectRequest, 16 },
        { "directory is-BUS", D::isBus, 24 },           { "directory strip name", D::stripName, 25 },
        { "directory name bytes", D::stripNameBytes, 160 }, { "directory reserved", D::reserved, 185 },
        { "disconnect entries", X::slotsOffset, 8 },    { "disconnect entry size", X::slotSize, 24 },
        { "disconnect requesting BUS", X::requestingBus, 8 }, { "disconnect group", X::group, 16 },
        { "retirement pending flag", R::pendingFlag, 8 }, { "retirement ids", R::slotsOffset, 16 },
        { "model-link entries", M::slotsOffset, 8 },    { "model-link entry size", M::slotSize, 40 },
        { "model-link source BUS", M::sourceBus, 8 },   { "model-link source group", M::sourceGroup, 16 },
        { "model-link model index", M::modelIndex, 24 }, { "model-link pending model", M::pendingModel, 28 },
        { "model-link pending protection", M::pendingProtection, 32 }, { "model-link protection", M::protection, 36 },
        { "model-link enabled", M::modelLinkEnabled, 37 }, { "model-link reserved", M::reserved, 38 },
        { "tone slots", T::slotsOffset, 64 },           { "tone slot size", T::slotSize, 64 },
        { "tone group", T::group, 8 },                  { "tone pre drive", T::preDriveDb, 16 },
        { "tone alive factor", T::aliveFactor, 20 },    { "tone reserved", T::reserved, 24 },
        { "compare BUS slots", C::busSlotsOffset, 64 }, { "compare PRE slots", C::preSlotsOffset, 2112 },
        { "compare slot size", C::slotSize, 64 },       { "compare group", C::group, 8 },
        { "compare active", C::active, 16 },            { "compare heartbeat", C::heartbeat, 20 },
        { "compare A/B state", C::abState, 24 },        { "compare reserved", C::reserved, 28 },
        { "telemetry slots", P::slotsOffset, 64 },      { "telemetry slot size", P::slotSize, 64 },
        { "telemetry flag", P::mixLinkFlag, 8 },        { "telemetry level", P::level, 12 },
        { "telemetry stamp", P::stamp, 16 },            { "telemetry reserved", P::reserved, 20 },
    };

    for (const auto& field : fields)
        EXPECT_EQ (field.offset, field.expected) << field.name;

    // The counts belong to the format as much as the offsets do. Compare's PRE slots start where
    // its 32 BUS slots end, at 64 + 32 * 64 = 2112, so another BUS count would move them.
    EXPECT_EQ (D::slotCount, 160);
    EXPECT_EQ (X::slotCount, 160);
    EXPECT_EQ (R::slotCount, 160);
    EXPECT_EQ (M::slotCount, 160);
    EXPECT_EQ (T::slotCount, 32);
    EXPECT_EQ (C::busSlotCount, 32);
    EXPECT_EQ (C::preSlotCount, 128);
    EXPECT_EQ (P::slotCount, 128);
}

TEST (ConsoleLayout, AnInitialisedHeaderStoresTheMagicLittleEndian)
{
    // Declared before the segment, so it is in place when the names are opened and outlives the
    // mapping.
    const zarvek::test::ScopedIpcNamespace space;
    const auto segment = openCompareSegment (baseNameOf<layout::Compare>(), initMutexNameOf<layout::Compare>());
    ASSERT_NE (segment.view, nullptr);

    // The magic "ZCC1" is 0x5A434331. Its lowest byte, '1', comes first in memory, so the letters
    // appear reversed, followed by version 2 as four bytes, lowest first.
    const std::uint8_t expected[] = { '1', 'C', 'C', 'Z', 2, 0, 0, 0 };
    EXPECT_EQ (std::memcmp (segment.view, expected, sizeof (expected)), 0);
}
} // namespace
