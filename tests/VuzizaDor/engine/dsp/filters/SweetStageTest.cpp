#include "plugins/VuzizaDor/engine/dsp/filters/SweetStage.h"
#include "support/audio/Signals.h"

#include "../SteadyPiece.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::StageSpec;
using zarvek::bus::SweetStage;

constexpr int block = 512;

SweetStage preparedSweet (double rate, bool on, float amount)
{
    SweetStage sweet;
    sweet.setTargets (on, amount);
    sweet.prepare (StageSpec { rate, block, 2 });
    return sweet;
}

double gainDbAt (double frequency, double rate, bool on, float amount)
{
    auto sweet = preparedSweet (rate, on, amount);
    return zarvek::test::sineResponseDb (
        [&] (juce::AudioBuffer<float>& mono)
        {
            juce::AudioBuffer<float> stereo (2, mono.getNumSamples());
            for (int c = 0; c < 2; ++c)
                stereo.copyFrom (c, 0, mono, 0, 0, mono.getNumSamples());
            sweet.process (stereo, zarvek::test::SteadyPiece {});
            mono.copyFrom (0, 0, stereo, 1, 0, mono.getNumSamples());
        },
        frequency, rate, 3.0, block);
}

/** At 100 %: far below 76 Hz the low shelf gives its full +2.8 dB, the peak and
    the high shelf nothing, with the -0.18 dB trim: +2.62 dB. Far above 6.8 kHz
    the high shelf gives +2.1 dB: +1.92 dB. At 200 % both double. */
TEST (SweetStage, ShelvesLiftTheEndsByTheAmount)
{
    struct Case { double frequency, rate; float amount; double expectedDb, tolerance; };
    const Case cases[] = {
        { 8.0, 48000.0, 1.0f, 2.62, 0.03 },
        { 20000.0, 96000.0, 1.0f, 1.92, 0.1 },
        { 8.0, 48000.0, 2.0f, 5.24, 0.06 },
        { 20000.0, 96000.0, 2.0f, 3.84, 0.2 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (gainDbAt (c.frequency, c.rate, true, c.amount), c.expectedDb, c.tolerance) << c.frequency << " Hz at " << c.amount;
}

/** At 620 Hz the dip's -0.5 dB and the trim meet the skirts of both shelves: below 0 dB overall. */
TEST (SweetStage, LowMidsDipSlightly)
{
    const double gain = gainDbAt (620.0, 48000.0, true, 1.0f);
    EXPECT_LT (gain, 0.0);
    EXPECT_GT (gain, -0.7);
}

/** Off, or on at amount 0, the stage is transparent to the bit (its filters still run). */
TEST (SweetStage, OffOrAtZeroLeavesTheSignalAlone)
{
    for (const auto& [on, amount] : { std::pair { false, 1.0f }, std::pair { true, 0.0f } })
    {
        auto sweet = preparedSweet (48000.0, on, amount);
        juce::AudioBuffer<float> buffer (2, block);
        zarvek::test::fillSine (buffer, 3000.0, 48000.0, 0.9f);
        const juce::AudioBuffer<float> input (buffer);
        sweet.process (buffer, zarvek::test::SteadyPiece {});
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << on << " " << amount;
    }
}

/** At an 8 kHz host rate the high shelf moves down to 3,920 Hz (0.49 of the
    rate) and stays stable: near the top of the band it lifts by its +2.1 dB. */
TEST (SweetStage, AtLowRatesTheHighShelfMovesBelowNyquist)
{
    EXPECT_NEAR (gainDbAt (3990.0, 8000.0, true, 1.0f), 1.92, 0.3);
}

/** Switching on fades in over 60 ms: 2,880 samples at 48 kHz, halfway after 1,440. */
TEST (SweetStage, SwitchingOnFadesInOverSixtyMilliseconds)
{
    auto sweet = preparedSweet (48000.0, false, 2.0f);
    sweet.setTargets (true, 2.0f);

    // DC through the low shelf at 200 %: +5.6 dB less the 0.36 dB trim once settled.
    juce::AudioBuffer<float> buffer (2, 4000);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.1f, 4000);
    sweet.process (buffer, zarvek::test::SteadyPiece {});

    EXPECT_NEAR (buffer.getSample (0, 0), 0.1f, 0.001f);
    EXPECT_LT (buffer.getSample (0, 2000), 0.1f * std::pow (10.0f, 5.24f / 20.0f));
    EXPECT_NEAR (buffer.getSample (0, 3999), 0.1f * std::pow (10.0f, 5.24f / 20.0f), 0.002f);
}
} // namespace
