#include "plugins/DadereRur/engine/dsp/voices/CharacterSwitch.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::pre::CharacterSwitch;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int warmUpSamples = 384; // as the chain paces a change
constexpr int fadeSamples = 144;   // 3 ms

/** One pass: the heard voice plays 0, the incoming one 1, so the output is the incoming share. */
juce::AudioBuffer<float> pass (CharacterSwitch& change, int requested, int length = blockSize)
{
    change.request (requested);
    juce::AudioBuffer<float> heard (1, length), incoming (1, length);
    heard.clear();
    for (int i = 0; i < length; ++i)
        incoming.setSample (0, i, 1.0f);
    change.crossfade (heard, incoming, 1);
    return heard;
}

CharacterSwitch preparedSwitch (int selected)
{
    CharacterSwitch change;
    change.select (selected);
    change.prepare ({ rate, blockSize });
    change.pace (warmUpSamples);
    return change;
}

/** Runs passes asking for `requested` for `samples` in all, the output of each appended. */
std::vector<float> run (CharacterSwitch& change, int requested, int samples)
{
    std::vector<float> out;
    for (int done = 0; done < samples; done += blockSize)
    {
        const auto block = pass (change, requested, std::min (blockSize, samples - done));
        out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());
    }
    return out;
}

TEST (CharacterSwitch, FirstPassAfterPreparationTakesTheRequestAtOnce)
{
    auto change = preparedSwitch (0);
    const auto out = pass (change, 2);
    EXPECT_EQ (change.getCurrentIndex(), 2);
    EXPECT_FALSE (change.hasIncoming());
    EXPECT_EQ (out.getSample (0, 0), 0.0f);
    EXPECT_EQ (change.getFadeLength(), fadeSamples);
}

/** A change warms up for as long as the switch was paced when it started; a new
    pace leaves a change under way alone. */
TEST (CharacterSwitch, AChangeWarmsUpAsPacedWhenItStarts)
{
    auto change = preparedSwitch (0);
    pass (change, 0);
    change.pace (100);
    change.request (1);
    EXPECT_EQ (change.getWarmUpLength(), 100);
    change.pace (700);
    EXPECT_EQ (change.fadeEndWithin (blockSize), 100 + fadeSamples);
}

/** The incoming voice runs unheard for its warm-up (while it is primed), then takes over
    along a smooth step over 3 ms; then it is the heard voice, alone (the other
    voice stops). */
TEST (CharacterSwitch, WarmsTheIncomingCharacterUpUnheardThenCrossfades)
{
    auto change = preparedSwitch (0);
    pass (change, 0);

    change.request (2);
    EXPECT_TRUE (change.takeIncomingStart());
    EXPECT_FALSE (change.takeIncomingStart());
    const int heardBefore = change.getHeardVoice();

    const auto out = run (change, 2, warmUpSamples + fadeSamples + blockSize);
    for (int i = 0; i < warmUpSamples; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f) << i;
    for (int i = 1; i <= fadeSamples; ++i)
    {
        const float t = static_cast<float> (i) / fadeSamples;
        ASSERT_NEAR (out[(size_t) (warmUpSamples + i - 1)], t * t * (3.0f - 2.0f * t), 1.0e-6f) << i;
    }
    EXPECT_EQ (out[(size_t) (warmUpSamples + fadeSamples - 1)], 1.0f);
    EXPECT_EQ (change.getCurrentIndex(), 2);
    EXPECT_FALSE (change.hasIncoming());
    EXPECT_NE (change.getHeardVoice(), heardBefore);
}

TEST (CharacterSwitch, AskingForTheHeardCharacterDuringTheWarmUpCancelsIt)
{
    auto change = preparedSwitch (4);
    pass (change, 4);
    run (change, 6, warmUpSamples / 2);
    EXPECT_TRUE (change.hasIncoming());

    const auto out = run (change, 4, warmUpSamples);
    EXPECT_FALSE (change.hasIncoming());
    EXPECT_EQ (change.getCurrentIndex(), 4);
    for (const float sample : out)
        ASSERT_EQ (sample, 0.0f);
}

TEST (CharacterSwitch, AThirdChoiceDuringTheWarmUpStartsItAfresh)
{
    auto change = preparedSwitch (4);
    pass (change, 4);
    run (change, 6, warmUpSamples / 2);
    change.takeIncomingStart();

    change.request (1);
    EXPECT_TRUE (change.takeIncomingStart());
    EXPECT_EQ (change.getIncomingIndex(), 1);
    const auto out = run (change, 1, warmUpSamples);
    for (const float sample : out)
        ASSERT_EQ (sample, 0.0f);
}

/** Once the fade has begun, asking for the heard character turns it back from
    where it stands; the incoming voice stops when it is gone again. */
TEST (CharacterSwitch, AskingForTheHeardCharacterDuringTheFadeTurnsItBack)
{
    auto change = preparedSwitch (4);
    pass (change, 4);
    const auto up = run (change, 6, warmUpSamples + fadeSamples / 2);
    const float reached = up.back();
    EXPECT_GT (reached, 0.0f);
    EXPECT_LT (reached, 1.0f);

    const auto down = run (change, 4, fadeSamples);
    EXPECT_LT (down.front(), reached);
    EXPECT_GT (down.front(), reached * 0.9f);
    EXPECT_EQ (down.back(), 0.0f);
    EXPECT_FALSE (change.hasIncoming());
    EXPECT_EQ (change.getCurrentIndex(), 4);
}

/** The chain learns before a pass where in it the incoming character comes to be
    heard alone: the sample after the fade's last step. */
TEST (CharacterSwitch, TellsWhereInAPassTheFadeEnds)
{
    auto change = preparedSwitch (0);
    pass (change, 0);
    EXPECT_FALSE (change.fadeEndWithin (blockSize));

    change.request (5);
    EXPECT_EQ (change.fadeEndWithin (1024), warmUpSamples + fadeSamples);
    EXPECT_FALSE (change.fadeEndWithin (warmUpSamples + fadeSamples));
    pass (change, 5, 500);
    EXPECT_EQ (change.fadeEndWithin (blockSize), warmUpSamples + fadeSamples - 500);

    // Turned back, the fade ends without the incoming character.
    change.request (0);
    EXPECT_FALSE (change.fadeEndWithin (blockSize));
}

TEST (CharacterSwitch, WhileTheIncomingVoiceRunsItKeepsEachSamplesShare)
{
    auto change = preparedSwitch (0);
    pass (change, 0);
    EXPECT_EQ (change.fadeShares(), nullptr);

    run (change, 3, warmUpSamples);
    const auto out = pass (change, 3);
    ASSERT_NE (change.fadeShares(), nullptr);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (change.fadeShares()[i], out.getSample (0, i));
}
} // namespace
