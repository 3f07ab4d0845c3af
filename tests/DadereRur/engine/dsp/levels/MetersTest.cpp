#include "plugins/DadereRur/engine/dsp/levels/Meters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace zarvek::pre;

TEST (Meters, DecayPerPassOrRiseToTheNewValue)
{
    std::atomic<float> meter { 1.0f };
    decayMeter (meter, peakMeterDecay, 0.5f);
    EXPECT_FLOAT_EQ (meter.load(), 0.88f);
    decayMeter (meter, peakMeterDecay, 0.95f);
    EXPECT_FLOAT_EQ (meter.load(), 0.95f);
    decayMeter (meter, activityMeterDecay, 0.0f);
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
