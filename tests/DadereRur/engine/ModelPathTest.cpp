/*
 * Steps ModelPath through passes without running a model. A pass starts with decide, which says
 * whether the model is needed and whether it gets silence; driveInput then applies the drive gain
 * and returns it, and blend finishes the pass. A pass that needs no model ends with modelDidNotRun
 * instead.
 */
#include "plugins/DadereRur/engine/Fir256.h"
#include "plugins/DadereRur/engine/ModelPath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using zarvek::pre::ModelPath;

constexpr double rate = 48000.0;

double toDb (float gain) { return 20.0 * std::log10 (gain); }

struct DriveCase
{
    int k;
    float headroomNorm, texture;
    double expectedDb;
};

TEST (ModelPath, DrivesTheModelByHeadroomTextureAndCharacter)
{
    // Texture moves the drive by 0.025 dB per point around 100: 150 adds 1.25 dB to -12, and 0
    // takes 2.5 dB off.
    const DriveCase cases[] = {
        { 4, 0.0f, 100.0f, -14.1 },  // 24 dB headroom: (0 - 0.15) x 14 - 12
        { 4, 0.15f, 100.0f, -12.0 }, // default headroom
        { 0, 0.15f, 100.0f, -12.0 },
        { 1, 0.15f, 100.0f, -18.0 },
        { 3, 1.0f, 100.0f, -1.8 },   // 0.85 x 12 - 12
        { 0, 0.15f, 150.0f, -10.75 },
        { 0, 0.15f, 0.0f, -14.5 },
    };
    for (const auto& c : cases)
    {
        // A new path for each case keeps state from the previous one out of the result.
        ModelPath path;
        path.prepare (rate, 64, 2, 6.0f, true);
        juce::AudioBuffer<float> signal (2, 64);
        signal.clear();
        signal.setSample (0, 0, 0.1f);
        path.decide (true, false, signal, 2);
        EXPECT_NEAR (toDb (path.driveInput (c.k, c.headroomNorm, c.texture)), c.expectedDb, 1.0e-4) << c.k;
    }
}

TEST (ModelPath, SoftLimitsAboveFullScale)
{
    ModelPath path;
    path.prepare (rate, 4, 1, 6.0f, true);
    juce::AudioBuffer<float> signal (1, 4);
    // At a gain of 0.251 these become about 0.13, 10.0, -10.0 and 5.0, so the first stays in the
    // linear range and the rest are limited.
    const float loud[] = { 0.5f, 40.0f, -40.0f, 20.0f };
    for (int i = 0; i < 4; ++i)
        signal.setSample (0, i, loud[i]);
    path.decide (true, false, signal, 1);
    const float gain = path.driveInput (0, 0.15f, 100.0f); // -12 dB: 0.251
    const auto& driven = path.getModelBuffer();
    EXPECT_FLOAT_EQ (driven.getSample (0, 0), 0.5f * gain);
    // Above 1 the curve goes on with slope 1 and flattens towards 1.35, so there is no step or
    // kink where limiting starts. The negative side mirrors it.
    EXPECT_NEAR (driven.getSample (0, 1), 1.0f + 0.35f * std::tanh ((40.0f * gain - 1.0f) / 0.35f), 1.0e-6f);
    EXPECT_NEAR (driven.getSample (0, 2), -driven.getSample (0, 1), 1.0e-6f);
    EXPECT_LE (driven.getSample (0, 3), 1.35f);
}

TEST (ModelPath, AfterTheModelStopsItFadesThenIsFedSilenceThenRests)
{
    constexpr int block = 480; // 10 ms
    ModelPath path;
    // The fade counted below starts from full weight, so the path is prepared with true here,
    // unlike in the offline test.
    path.prepare (rate, block, 2, 6.0f, true);
    zarvek::pre::Fir256 fir;
    fir.design (2, block, 3);
    juce::AudioBuffer<float> signal (2, block), side (2, block);
    signal.clear();
    side.clear();

    int fading = 0, flushing = 0, resting = 0;
    for (int pass = 0; pass < 100; ++pass)
    {
        const auto decision = path.decide (false, false, signal, 2);
        if (! decision.needed)
        {
            ++resting;
            // Resting passes still report their length, in place of the drive and blend calls.
            path.modelDidNotRun (block);
            continue;
        }

        if (decision.zeroFill)
        {
            ++flushing;
            // Looked at before driveInput, so the silence has to come from decide.
            EXPECT_TRUE (path.getModelBuffer().hasBeenCleared());
        }
        else
        {
            ++fading;
        }
        const float drive = path.driveInput (0, 0.15f, 100.0f);
        path.blend (signal, side, false, 0, 0.15f, 0.0f, drive, fir, decision); // as if the model ran
    }
    EXPECT_EQ (fading, 12);   // 120 ms of fading weight
    EXPECT_EQ (flushing, 35); // then 350 ms of silence
    EXPECT_EQ (resting, 53);
}

TEST (ModelPath, OfflineRenderJumpsToTheNewWeight)
{
    ModelPath path;
    path.prepare (rate, 64, 2, 6.0f, false);
    juce::AudioBuffer<float> signal (2, 64);
    signal.clear();
    // The second argument marks an offline pass: the weight is at 1 right after decide, with no
    // blend call to move it.
    path.decide (true, true, signal, 2);
    EXPECT_EQ (path.getWeight(), 1.0f);
    path.decide (true, false, signal, 2);
    path.decide (false, false, signal, 2);
    EXPECT_EQ (path.getWeight(), 1.0f); // realtime: ramps from here, not yet moved
}
} // namespace
