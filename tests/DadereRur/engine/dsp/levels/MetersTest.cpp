#include "plugins/DadereRur/engine/dsp/levels/Meters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace zarvek::pre;

struct Fall
{
    const char* what;
    double rate;
    std::vector<int> passes; ///< samples
    float expected;          ///< a meter at 1 after the passes, none of which peaked
};

/** A meter falls by its decay every 10 ms, however the time is cut into passes:
    0.88 after 480 samples at 48 kHz in one pass or in 480 (within the rounding of 480
    products), 0.88 squared after 20 ms, to the power 4 after 40 ms, to the power 1.6
    after 16 ms. Before, it fell by 0.88 a pass: a host sending blocks of 32 samples
    made it fall 15 times as fast as one sending 480. */
TEST (Meters, FallByTheirDecayEvery10Milliseconds)
{
    const Fall falls[] = {
        { "one pass of 10 ms", 48000.0, { 480 }, 0.88f },
        { "480 passes of a sample", 48000.0, std::vector<int> (480, 1), 0.88f },
        { "passes of 32 and 448", 48000.0, { 32, 448 }, 0.88f },
        { "20 ms at 96 kHz", 96000.0, { 1000, 920 }, 0.88f * 0.88f },
        { "40 ms at 44.1 kHz", 44100.0, { 1000, 764 }, std::pow (0.88f, 4.0f) },
        { "16 ms at 48 kHz", 48000.0, { 700, 68 }, std::pow (0.88f, 1.6f) },
    };
    for (const auto& f : falls)
    {
        std::atomic<float> meter { 1.0f };
        for (const int n : f.passes)
            decayMeter (meter, peakMeterDecay, 0.0f, n, f.rate);
        EXPECT_NEAR (meter.load(), f.expected, 3.0e-5f) << f.what;
    }
}

TEST (Meters, RiseToAPeakAboveTheirFall)
{
    std::atomic<float> meter { 1.0f };
    decayMeter (meter, peakMeterDecay, 0.95f, 480, 48000.0);
    EXPECT_FLOAT_EQ (meter.load(), 0.95f);
    decayMeter (meter, activityMeterDecay, 0.5f, 480, 48000.0);
    EXPECT_FLOAT_EQ (meter.load(), 0.855f);
}

struct DriveCase
{
    CharacterId character;
    float envelope, transformerLevel, headroomUsed, inputHeat;
    float expected;
};

TEST (Meters, DriveFollowsEnvelopeHeadroomAndHeat)
{
    const float twelveDb = std::pow (10.0f, 0.6f);
    const DriveCase cases[] = {
        // Silence: the envelope floor of -120 dB keeps the meter at rest.
        { CharacterId::discrete12, 0.0f, 0.0f, 1.0f, 0.2f, 0.0f },
        // 12 dB envelope at default headroom: c = 27/36 + 0.15 = 0.9, S(0.6) = 0.648.
        { CharacterId::discrete12, twelveDb, 0.0f, 0.15f, 0.0f, 0.648f },
        { CharacterId::console4K, twelveDb, 0.0f, 0.15f, 0.0f, 0.648f },
        // Combined drive clamped to 1: S(1) = 1.
        { CharacterId::vintage25, twelveDb, 0.0f, 1.0f, 0.2f, 1.0f },
        // A 0 dB envelope at default headroom stays below the knee.
        { CharacterId::classA73, 1.0f, 0.0f, 0.15f, 0.0f, 0.0f },
        // "TR" reads its transformer level: 0 dB gives S(18/24) = 0.84375, scaled by 0.75 h + 0.25.
        { CharacterId::transformer, 0.0f, 1.0f, 1.0f, 0.0f, 0.84375f },
        { CharacterId::transformer, twelveDb, 1.0f, 0.0f, 0.2f, 0.84375f * 0.25f },
        { CharacterId::transformer, twelveDb, 0.0f, 1.0f, 0.2f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (driveMeterValue (c.character, c.envelope, c.transformerLevel, c.headroomUsed, c.inputHeat), c.expected, 1.0e-4f)
            << characterOf (c.character).label << " envelope " << c.envelope;
}
/** From the kernel states: the largest envelope of the channels; for "TR"
    the larger transformer level of the first and the last channel. */
TEST (Meters, DriveReadsTheKernelStatesOfThePass)
{
    const float twelveDb = std::pow (10.0f, 0.6f);
    CharacterKernelState states[2];
    states[1].envelope = twelveDb;
    states[1].trLevel = 1.0f;

    EXPECT_NEAR (driveMeterValue (CharacterId::discrete12, states, 2, 0.15f, 0.0f), 0.648f, 1.0e-4f);
    EXPECT_EQ (driveMeterValue (CharacterId::discrete12, states, 1, 0.15f, 0.0f), 0.0f);
    EXPECT_NEAR (driveMeterValue (CharacterId::transformer, states, 2, 1.0f, 0.0f), 0.84375f, 1.0e-4f);
    EXPECT_EQ (driveMeterValue (CharacterId::transformer, states, 1, 1.0f, 0.0f), 0.0f);
}
} // namespace
