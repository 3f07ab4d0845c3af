/*
 * Follows the fade weight of CharacterSwitch through a change of preamp: fall to 0, switch, hold
 * at 0, rise to 1. Each pass makes a request and then crossfades a signal of ones with silence,
 * which makes the weight readable sample by sample.
 */
#include "plugins/DadereRur/engine/dsp/CharacterSwitch.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::pre::CharacterSwitch;

constexpr double rate = 48000.0;
// 48000 x 0.006 = 288.
constexpr int fadeSamples = 288; // 6 ms
constexpr int latency = 100;

/** One pass: the processed signal is 1, the transparent one 0, so the output is the fade weight. */
juce::AudioBuffer<float> pass (CharacterSwitch& fade, int requested, int length)
{
    fade.request (requested, latency);
    juce::AudioBuffer<float> processed (1, length), transparent (1, length);
    for (int i = 0; i < length; ++i)
        processed.setSample (0, i, 1.0f);
    transparent.clear();
    fade.crossfade (processed, transparent, 1);
    // Set by the caller after a pass. While it is still false, a request is taken at once without
    // a fade.
    fade.started = true;
    return processed;
}

TEST (CharacterSwitch, FirstPassAfterPreparationTakesTheRequestAtOnce)
{
    CharacterSwitch fade;
    fade.select (0);
    fade.prepare ({ rate });
    const auto out = pass (fade, 2, 64);
    EXPECT_EQ (fade.currentIndex, 2);
    EXPECT_EQ (out.getSample (0, 0), 1.0f);
    EXPECT_FALSE (fade.isFading());
}

TEST (CharacterSwitch, FadesOutSwitchesHoldsForTwiceTheLatencyAndFadesIn)
{
    CharacterSwitch fade;
    fade.select (0);
    fade.prepare ({ rate });
    // Uses up the immediate first request, so the next one has to fade.
    pass (fade, 0, 64);

    // The weight reaches 0 after 288 samples, but the index changes only in a later pass.
    const auto out = pass (fade, 2, fadeSamples + 10);
    EXPECT_EQ (fade.currentIndex, 0); // still the old preamp while it fades out
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 1.0f);
    EXPECT_EQ (out.getSample (0, fadeSamples + 5), 0.0f);
    for (int i = 1; i < fadeSamples; ++i)
        ASSERT_LE (out.getSample (0, i), out.getSample (0, i - 1));

    // 200 samples of hold and 288 of rise fit into these 498: sample 200 is still 0, 202 is above
    // 0 and 493 is 1.
    const auto hold = pass (fade, 2, 2 * latency + fadeSamples + 10);
    EXPECT_EQ (fade.currentIndex, 2);
    EXPECT_EQ (hold.getSample (0, 2 * latency), 0.0f);
    EXPECT_GT (hold.getSample (0, 2 * latency + 2), 0.0f);
    EXPECT_EQ (hold.getSample (0, 2 * latency + fadeSamples + 5), 1.0f);
    EXPECT_FALSE (fade.isFading());
}

TEST (CharacterSwitch, ChangingBackDuringTheFadeOutRisesAgainWithoutSwitching)
{
    CharacterSwitch fade;
    fade.select (4);
    fade.prepare ({ rate });
    pass (fade, 4, 64);
    const auto down = pass (fade, 6, 100);
    const float reached = down.getSample (0, 99);
    EXPECT_LT (reached, 1.0f);

    // The weight must go on from the level it reached, with no drop to 0 and no hold. 400 samples
    // are enough for even a full rise.
    const auto up = pass (fade, 4, 400);
    EXPECT_EQ (fade.currentIndex, 4);
    EXPECT_GT (up.getSample (0, 0), reached * 0.99f);
    EXPECT_EQ (up.getSample (0, 399), 1.0f);
}
} // namespace
