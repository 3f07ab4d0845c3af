#include "plugins/shared/dsp/Gain.h"
#include "plugins/DadereRur/engine/dsp/levels/InputGainStage.h"
#include "plugins/DadereRur/engine/dsp/levels/OutputGainStage.h"

#include <gtest/gtest.h>

namespace
{
using namespace zarvek::pre;
using zarvek::gainFromDb;

constexpr double rate = 48000.0;

juce::AudioBuffer<float> constant (int channels, int length, float value)
{
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, length);
    return buffer;
}

/** The input gain prepared at a steady gain, for passes of up to passLength
    samples, with the pre-drive it applies beside it. */
struct InputStages
{
    InputStages (float inputDb, int passLength)
    {
        preDrive.prepare ({ rate, passLength, 1, 0.0f });
        input.setTargetDb (inputDb);
        input.prepare ({ rate });
    }

    InputGainStage input;
    PreDriveStage preDrive;
};

/** The output gain prepared at 0 dB. */
struct OutputStage
{
    OutputStage()
    {
        output.setTargetDb (0.0f);
        output.prepare ({ rate });
    }

    GainMatch match;
    OutputGainStage output { match };
};

TEST (InputGainStage, SteadyGainForTheWholePassAndTheInputPeak)
{
    auto [input, preDrive] = InputStages (6.0f, 64);

    auto buffer = constant (2, 64, 0.25f);
    buffer.setSample (1, 3, -0.5f);
    const float peak = input.process (buffer, 2, preDrive, false);

    EXPECT_NEAR (buffer.getSample (0, 63), 0.25f * 1.9953f, 1.0e-4f);
    EXPECT_NEAR (peak, 0.5f * 1.9953f, 1.0e-4f);
}

/** A change of "input" moves per sample over 30 ms, in dB. */
TEST (InputGainStage, RampsEverySampleWhileMoving)
{
    auto [input, preDrive] = InputStages (0.0f, 1440);
    input.setTargetDb (-12.0f);

    auto buffer = constant (1, 1440, 1.0f);
    input.process (buffer, 1, preDrive, false);

    EXPECT_NEAR (buffer.getSample (0, 0), gainFromDb (-12.0f / 1440.0f), 1.0e-6f);
    EXPECT_NEAR (buffer.getSample (0, 719), gainFromDb (-6.0f), 1.0e-4f);
    EXPECT_NEAR (buffer.getSample (0, 1439), gainFromDb (-12.0f), 1.0e-5f);
    EXPECT_FLOAT_EQ (input.getCurrentDb(), -12.0f);
}

TEST (InputGainStage, AppliesThePreDriveWithTheInputGain)
{
    auto [input, preDrive] = InputStages (0.0f, 64);

    // Let the pre-drive settle at 6 dB.
    for (int pass = 0; pass < 30; ++pass)
    {
        auto buffer = constant (1, 64, 0.5f);
        input.process (buffer, 1, preDrive, preDrive.setTargetDb (6.0f, 64));
    }
    auto buffer = constant (1, 64, 0.5f);
    const float peak = input.process (buffer, 1, preDrive, preDrive.setTargetDb (6.0f, 64));

    EXPECT_NEAR (buffer.getSample (0, 10), 0.5f * 1.9953f, 1.0e-4f);
    EXPECT_NEAR (peak, 0.5f * 1.9953f, 1.0e-4f);
    EXPECT_NEAR (preDrive.inverseGain (10) * buffer.getSample (0, 10), 0.5f, 1.0e-6f);
}

/** "output" from 0 to -12 dB: the gain moves sample by sample, linearly from 1
    to 0.251, over 50 ms (2400 samples at 48 kHz) across the passes it takes,
    whatever their length; then it holds. */
TEST (OutputGainStage, MovesLinearlyPerSampleOverFiftyMilliseconds)
{
    OutputStage stage;
    auto& output = stage.output;

    output.setTargetDb (-12.0f);
    const float target = std::pow (10.0f, -12.0f / 20.0f);
    for (int pass = 0; pass < 6; ++pass)
    {
        auto buffer = constant (2, 512, 1.0f);
        output.process (buffer, 2);
        for (int i = 0; i < 512; ++i)
        {
            const int n = pass * 512 + i;
            const float expected = n < 2400 ? 1.0f + (target - 1.0f) * static_cast<float> (n + 1) / 2400.0f : target;
            ASSERT_NEAR (buffer.getSample (0, i), expected, 1.0e-4f) << n; // the ramp adds its step up in single precision
            ASSERT_EQ (buffer.getSample (1, i), buffer.getSample (0, i));
        }
    }
    EXPECT_FLOAT_EQ (output.getCurrentGain(), target);
}

TEST (OutputGainStage, LeavesAClearedBufferButMovesOn)
{
    OutputStage stage;
    auto& output = stage.output;

    juce::AudioBuffer<float> silent (1, 2400);
    silent.clear();
    output.setTargetDb (-6.0f);
    output.process (silent, 1);

    EXPECT_TRUE (silent.hasBeenCleared());
    EXPECT_FLOAT_EQ (output.getCurrentGain(), gainFromDb (-6.0f));
}
} // namespace
