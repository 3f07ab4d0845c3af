// The side meters' scale and the scoreboard's texts, as the product defines them.

#include "plugins/VuzizaDor/editor/MeterScale.h"
#include "plugins/VuzizaDor/editor/ScoreboardText.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace zarvek::bus;

constexpr float infinity = std::numeric_limits<float>::infinity();
// Every comparison with NaN is false, so it can slip through limits written as plain comparisons;
// the tables below check that it ends at the floor.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// The fraction is (20 log10 (level) + 60) / 60, limited to 0 to 1: level 0.1 is -20 dB and gives
// 40 / 60. Zero, negative levels and NaN have no usable logarithm and must read as an empty meter.
TEST (MeterScale, MinusSixtyToZeroDecibelsFillTheMeterLinearlyInDecibels)
{
    const std::pair<float, float> cases[] = {
        { 1.0f, 1.0f }, { 2.0f, 1.0f },              // full scale and above
        { 0.1f, 2.0f / 3.0f },                        // -20 dB
        { 0.001f, 0.0f }, { 0.0001f, 0.0f },          // -60 dB and below
        { 0.0f, 0.0f }, { -0.5f, 0.0f }, { notANumber, 0.0f },
    };
    for (const auto& [level, fraction] : cases)
        EXPECT_NEAR (levelToMeterFraction (level), fraction, 1.0e-6f) << level;
}

// The sign is chosen before rounding: 0.04 is above zero and keeps its plus as "+0.0 dB", while
// exact 0 has none. The floor includes -90 itself, and every value that is not finite, even plus
// infinity, reads "-inf".
TEST (MeterScale, DecibelsHaveOneDecimalASignAboveZeroAndMinusInfinityAtTheFloor)
{
    const std::pair<float, const char*> cases[] = {
        { 3.0f, "+3.0 dB" }, { 0.0f, "0.0 dB" }, { -6.02f, "-6.0 dB" }, { 0.04f, "+0.0 dB" },
        { -89.9f, "-89.9 dB" }, { -90.0f, "-inf" }, { -100.0f, "-inf" },
        { infinity, "-inf" }, { -infinity, "-inf" }, { notANumber, "-inf" },
    };
    for (const auto& [decibels, text] : cases)
        EXPECT_EQ (formatDecibels (decibels), text) << decibels;
}

struct ColumnCase
{
    // Linear levels, not decibels; 1 is full scale.
    float peak, rms, hold;
    // The first two count segments from the bottom, 0 to 20; the last is an index, 0 to 19. So a
    // full meter has 20 lit and its hold on segment 19.
    int lit, dense, holdSegment;
    // Needed because segment 0 is both the bottom segment and the value given when there is no
    // hold to draw.
    bool showsHold;
};

TEST (SideMeterColumn, PeakLightsRmsDimsAndTheHoldMarksOneSegment)
{
    // The last two rows enclose the threshold, which 0.001 itself does not pass. 0.0011 is about
    // -59.2 dB, and 19 x 0.014 still rounds to segment 0, so only the flag tells the two apart.
    const ColumnCase cases[] = {
        { 0.0f, 0.0f, 0.0f, 0, 0, 0, false },     // silence: all dark, no tip
        { 1.0f, 0.5f, 1.0f, 20, 18, 19, true },   // RMS 0.5 is -6 dB: round (20 x 54 / 60)
        { 0.1f, 0.0f, 0.1f, 13, 0, 13, true },    // -20 dB: round (40 / 3), round (19 x 2 / 3)
        { 0.0f, 0.0f, 0.001f, 0, 0, 0, false },   // a hold at 0.001 draws no tip
        { 0.0f, 0.0f, 0.0011f, 0, 0, 0, true },
    };
    for (const auto& c : cases)
    {
        const auto column = SideMeterColumn::of (c.peak, c.rms, c.hold);
        EXPECT_EQ (column.lit, c.lit) << c.peak;
        EXPECT_EQ (column.dense, c.dense) << c.rms;
        EXPECT_EQ (column.holdSegment, c.holdSegment) << c.hold;
        EXPECT_EQ (column.showsHold, c.showsHold) << c.hold;
    }
}

struct ViewCase
{
    int view;
    ScoreboardReading reading;
    std::array<const char*, 4> labels, values;
};

// Sets just what the image view shows; the other fields keep their defaults.
ScoreboardReading readingWith (float correlation, float width, float balance, int linked)
{
    ScoreboardReading r;
    r.correlation = correlation;
    r.stereoWidthDb = width;
    r.balanceDb = balance;
    r.linkedPreCount = linked;
    return r;
}

// Values at the edges of the format: -90 is on the floor and reads "-inf", while -89.96 is just
// above it and reads "-90.0", since the floor is tested before rounding.
ScoreboardReading loudnessReading()
{
    ScoreboardReading r;
    r.loudnessMomentary = -14.04f;
    r.loudnessShortTerm = -90.0f;
    r.loudnessIntegrated = -89.96f;
    r.glueReductionDb = 2.26f;
    return r;
}

TEST (Scoreboard, EachViewLabelsAndFormatsItsFourColumns)
{
    // Unlike decibels, a correlation of zero carries a plus. A linked count of 0 reads "LOCAL",
    // any other shown here is the bare number.
    const ViewCase cases[] = {
        // The processor's values before any audio: MAX PEAK shows its -100 floor, RMS "-inf".
        { levelView, ScoreboardReading {}, { "MAX PEAK", "RMS", "CREST", "CORR" }, { "-100.0 dBFS", "-inf", "0.0 dB", "+1.00" } },
        { loudnessView, loudnessReading(), { "LUFS M", "LUFS S", "LUFS I", "GR" },
          { "-14.0 LUFS", "-inf LUFS", "-90.0 LUFS", "2.3 dB" } },
        { imageView, readingWith (0.0f, 3.0f, 0.0f, 0), { "CORR", "WIDTH", "BALANCE", "PRE LINK" }, { "+0.00", "+3.0 dB", "0.0 dB", "LOCAL" } },
        { imageView, readingWith (-0.5f, -100.0f, -2.5f, 3), { "CORR", "WIDTH", "BALANCE", "PRE LINK" }, { "-0.50", "-inf", "-2.5 dB", "3" } },
    };
    for (const auto& c : cases)
    {
        const auto columns = scoreboardColumns (c.view, c.reading);
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ (columns[i].label, c.labels[i]) << c.view << " " << i;
            EXPECT_EQ (columns[i].value, c.values[i]) << c.view << " " << i;
        }
    }
}

TEST (Scoreboard, OnlyMaxPeakIsAmber)
{
    // Takes in every view, so an accent that appears in a wrong view or column fails as surely as
    // one missing from MAX PEAK.
    for (int view = 0; view < meterViewCount; ++view)
    {
        const auto columns = scoreboardColumns (view, {});
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ (columns[i].accent, view == levelView && i == 0) << view << " " << i;
    }
}

TEST (Scoreboard, TheViewIsMeterviewRoundedAndLimited)
{
    // 0.6 must give 1, which tells rounding from cutting off. 7 and -1 end at the last and first
    // view, so the result can be used as a view number without another check.
    const std::pair<float, int> cases[] = { { 0.0f, 0 }, { 0.6f, 1 }, { 2.0f, 2 }, { 7.0f, 2 }, { -1.0f, 0 } };
    for (const auto& [raw, view] : cases)
        EXPECT_EQ (meterViewIndex (raw), view) << raw;
}
} // namespace
