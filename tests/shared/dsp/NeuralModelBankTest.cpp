#include "plugins/shared/dsp/NeuralModelBank.h"
#include "tools/allocation/AllocationCounter.h"
#include "support/nam/GainModelFiles.h"
#include "support/nam/ModelFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using zarvek::test::gainContainerFile;

// Slots are told apart by their gain on non-negative input: ECO 0.25, NORMAL 0.5, HIGH 1.0.
constexpr float ecoGain = 0.25f, normalGain = 0.5f, highGain = 1.0f;
constexpr float level = 0.5f;
constexpr int block = 512;

struct BankFiles
{
    std::string rate96 = gainContainerFile (96000, 0.125f, highGain);
    std::string rate48 = gainContainerFile (48000, ecoGain, normalGain);
};

const BankFiles& files()
{
    static const BankFiles instance;
    return instance;
}

bool prepare (zarvek::NeuralModelBank& bank, double rate, bool withEco = false)
{
    const auto& f = files();
    return bank.prepare (rate, block, f.rate96.data(), f.rate96.size(), f.rate48.data(), f.rate48.size(), "Class-A 73", withEco);
}

/** Runs constant blocks through the bank and returns channel 0 of all of them. */
std::vector<float> run (zarvek::NeuralModelBank& bank, int blocks, int slot, bool offline = false, float value = level)
{
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> buffer (2, block);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, block);
        EXPECT_TRUE (bank.process (buffer, 2, slot, offline));
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }
    return out;
}

struct SlotChoice
{
    int requested;
    bool withEco;
    int slot;
    float gain;
};

TEST (NeuralModelBank, RequestsOutsideThePreparedSlotsAreLimited)
{
    const SlotChoice cases[] = {
        { -1, false, 1, normalGain },
        { 0, false, 1, normalGain },
        { 1, false, 1, normalGain },
        { 2, false, 2, highGain },
        { 3, false, 2, highGain },
        { 99, false, 2, highGain },
        { -5, true, 0, ecoGain },
        { 0, true, 0, ecoGain },
    };

    for (const auto& c : cases)
    {
        zarvek::NeuralModelBank bank;
        ASSERT_TRUE (prepare (bank, 48000, c.withEco));

        // The first block after preparation plays its slot at once.
        const auto out = run (bank, 2, c.requested);
        EXPECT_EQ (bank.getActiveSlot(), c.slot) << c.requested;
        EXPECT_EQ (bank.getPendingSlot(), c.slot) << c.requested;
        EXPECT_NEAR (out.back(), c.gain * level, 1.0e-4f) << c.requested;
    }
}

TEST (NeuralModelBank, EverySlotLagsByTheCommonLatency)
{
    zarvek::NeuralModelBank bank;
    ASSERT_TRUE (prepare (bank, 48000));
    EXPECT_EQ (bank.getSlot (1).getLatencySamples(), 0);
    EXPECT_EQ (bank.getSlot (2).getLatencySamples(), 53);
    ASSERT_EQ (bank.getAlignedLatency(), 53);

    // NORMAL runs without conversion, so its delay is all alignment: a clean step.
    juce::AudioBuffer<float> buffer (1, block);
    buffer.clear();
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0, 100), level, block - 100);
    ASSERT_TRUE (bank.process (buffer, 1, 1, false));

    EXPECT_EQ (buffer.getSample (0, 100 + 52), 0.0f);
    EXPECT_NEAR (buffer.getSample (0, 100 + 53), normalGain * level, 1.0e-6f);
}

struct ChangeTiming
{
    double rate;
    int warmUp, fade;
};

TEST (NeuralModelBank, RealtimeChangeWarmsUpThenFades)
{
    for (const auto& t : { ChangeTiming { 48000, 9600, 960 }, ChangeTiming { 44100, 8820, 882 } })
    {
        SCOPED_TRACE (t.rate);
        zarvek::NeuralModelBank bank;
        ASSERT_TRUE (prepare (bank, t.rate));
        EXPECT_EQ (bank.getWarmUpLength(), t.warmUp);
        EXPECT_EQ (bank.getFadeLength(), t.fade);
        run (bank, 4, 1);

        const int blocks = (t.warmUp + t.fade) / block + 2;
        const auto out = run (bank, blocks, 2);

        for (int i = 0; i < t.warmUp; ++i)
            ASSERT_NEAR (out[static_cast<std::size_t> (i)], normalGain * level, 1.0e-4f) << i;
        for (int j = 1; j <= t.fade; ++j)
        {
            const float g = static_cast<float> (j) / static_cast<float> (t.fade);
            const float expected = (normalGain + (highGain - normalGain) * g) * level;
            ASSERT_NEAR (out[static_cast<std::size_t> (t.warmUp + j - 1)], expected, 1.0e-4f) << j;
        }
        EXPECT_NEAR (out.back(), highGain * level, 1.0e-4f);
        EXPECT_EQ (bank.getActiveSlot(), 2);
        EXPECT_EQ (bank.getPendingSlot(), 2);
    }
}

TEST (NeuralModelBank, ReturningDuringTheWarmUpCancelsWithoutAFade)
{
    zarvek::NeuralModelBank bank;
    ASSERT_TRUE (prepare (bank, 48000));
    run (bank, 4, 1);

    const auto warming = run (bank, 10, 2);
    EXPECT_EQ (bank.getPendingSlot(), 2);
    const auto cancelled = run (bank, 4, 1);
    EXPECT_EQ (bank.getActiveSlot(), 1);
    EXPECT_EQ (bank.getPendingSlot(), 1);

    for (const auto* part : { &warming, &cancelled })
        for (const float sample : *part)
            ASSERT_NEAR (sample, normalGain * level, 1.0e-4f);

    // Asking again starts a whole new warm-up.
    const auto again = run (bank, 9600 / block, 2);
    for (const float sample : again)
        ASSERT_NEAR (sample, normalGain * level, 1.0e-4f);
}

/** Restarted, the bank drops the change under way and plays the asked-for slot from
    the next block, as the first block after preparation does: the caller fills its
    memory again before it is heard. */
TEST (NeuralModelBank, ARestartPlaysTheAskedForSlotAtOnce)
{
    zarvek::NeuralModelBank bank;
    ASSERT_TRUE (prepare (bank, 48000));
    run (bank, 4, 1);
    run (bank, 2, 2);
    EXPECT_EQ (bank.getPendingSlot(), 2);

    bank.restart();
    const auto restarted = run (bank, 1, 2);
    EXPECT_EQ (bank.getActiveSlot(), 2);
    EXPECT_EQ (bank.getPendingSlot(), 2);
    // Past the alignment delay's old samples, HIGH alone.
    EXPECT_NEAR (restarted.back(), highGain * level, 1.0e-4f);
}

TEST (NeuralModelBank, AThirdSlotDuringAChangeRestartsTheWarmUp)
{
    zarvek::NeuralModelBank bank;
    ASSERT_TRUE (prepare (bank, 48000, true));
    run (bank, 4, 1);

    run (bank, 10, 2);
    const auto out = run (bank, 9600 / block + 4, 0);

    for (int i = 0; i < 9600; ++i)
        ASSERT_NEAR (out[static_cast<std::size_t> (i)], normalGain * level, 1.0e-4f) << i;
    EXPECT_LT (out[9600 + 100], normalGain * level - 1.0e-3f);
    EXPECT_EQ (bank.getPendingSlot(), 0);
}

/** Primed with the last 0.2 s, HIGH is settled at once and the bounce fades to
    it over the 20 ms (960 samples) at once, without the realtime warm-up: a
    switch from one block to the next would step between the two models' sounds. */
TEST (NeuralModelBank, OfflineChangePrimesTheNewSlotThenFadesAtOnce)
{
    zarvek::NeuralModelBank bank;
    ASSERT_TRUE (prepare (bank, 48000));
    run (bank, 40, 1, true);

    const auto out = run (bank, 4, 2, true);
    constexpr int fade = 960;
    for (int i = 0; i < fade; ++i)
        ASSERT_NEAR (out[static_cast<std::size_t> (i)], normalGain * level + (highGain - normalGain) * level * static_cast<float> (i + 1) / fade,
                     1.0e-4f) << i;
    for (size_t i = fade; i < out.size(); ++i)
        ASSERT_NEAR (out[i], highGain * level, 1.0e-4f) << i;
    EXPECT_EQ (bank.getActiveSlot(), 2);
}

TEST (NeuralModelBank, MonoHistoryPrimesTheSecondChannelWithSilence)
{
    zarvek::NeuralModelBank bank;
    ASSERT_TRUE (prepare (bank, 48000));
    for (int b = 0; b < 40; ++b)
    {
        juce::AudioBuffer<float> mono (1, block);
        juce::FloatVectorOperations::fill (mono.getWritePointer (0), level, block);
        ASSERT_TRUE (bank.process (mono, 1, 1, true));
    }

    // The fade to HIGH starts from NORMAL on the first channel and from silence
    // on the second, which neither slot has heard; after it both play HIGH.
    juce::AudioBuffer<float> stereo (2, block);
    for (int b = 0; b < 2; ++b)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (stereo.getWritePointer (c), level, block);
        ASSERT_TRUE (bank.process (stereo, 2, 2, true));
        if (b == 0)
        {
            EXPECT_NEAR (stereo.getSample (0, 0), normalGain * level, 1.0e-3f);
            EXPECT_NEAR (stereo.getSample (1, 0), 0.0f, 1.0e-3f);
        }
    }
    EXPECT_NEAR (stereo.getSample (0, block - 1), highGain * level, 1.0e-4f);
    EXPECT_NEAR (stereo.getSample (1, block - 1), highGain * level, 1.0e-4f);
}

TEST (NeuralModelBank, RefusesBlocksItCannotTakeAndLeavesThemUntouched)
{
    zarvek::NeuralModelBank unprepared;
    zarvek::NeuralModelBank bank;
    ASSERT_TRUE (prepare (bank, 48000));

    struct Refusal
    {
        zarvek::NeuralModelBank* bank;
        int samples, numChannels;
    };
    for (const auto& r : { Refusal { &bank, block + 1, 2 }, Refusal { &bank, 0, 2 }, Refusal { &bank, 64, 0 },
                           Refusal { &bank, 64, -2 }, Refusal { &unprepared, 64, 2 } })
    {
        juce::AudioBuffer<float> buffer (2, r.samples);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, r.samples);

        EXPECT_FALSE (r.bank->process (buffer, r.numChannels, 1, false)) << r.samples << " / " << r.numChannels;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < r.samples; ++i)
                ASSERT_EQ (buffer.getSample (c, i), level);
    }
    EXPECT_EQ (bank.getActiveSlot(), -1);
}

TEST (NeuralModelBank, ProcessingDoesNotAllocate)
{
    zarvek::NeuralModelBank bank;
    ASSERT_TRUE (prepare (bank, 44100, true));
    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();

    // Steady play, a realtime change through warm-up and fade, an offline change, mono.
    const zarvek::allocation::ScopedCount count;
    for (int b = 0; b < 30; ++b)
        EXPECT_TRUE (bank.process (buffer, 2, b < 5 ? 1 : 2, false));
    EXPECT_TRUE (bank.process (buffer, 2, 0, true));
    EXPECT_TRUE (bank.process (buffer, 1, 0, false));
    EXPECT_EQ (count.count(), 0);
}

/** Models with memory, of the embedded files' shape. */
struct MemoryFiles
{
    std::string rate96 = zarvek::test::preampContainerFile (96000, 41).dump();
    std::string rate48 = zarvek::test::preampContainerFile (48000, 42).dump();
};

/** Noise through the bank in blocks, slot by slot as asked for: channel 0 of every block. */
std::vector<float> playNoise (zarvek::NeuralModelBank& bank, const std::vector<int>& slots, bool offline, unsigned seed)
{
    juce::Random random (seed);
    std::vector<float> out;
    for (const int slot : slots)
    {
        juce::AudioBuffer<float> buffer (2, block);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        EXPECT_TRUE (bank.process (buffer, 2, slot, offline));
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }
    return out;
}

struct PlayedBeforeReset
{
    const char* name;
    double rate;
    bool withEco;
    std::vector<int> slots; ///< the slot each block asks for
    bool offline;
};

void PrintTo (const PlayedBeforeReset& c, std::ostream* os) { *os << c.name; }

class NeuralModelBankReset : public testing::TestWithParam<PlayedBeforeReset>
{
};

/** Whatever the bank played, and wherever a change of slot stood, after a reset it
    plays as freshly prepared, to the bit: its models, converters, alignment and history
    as the preparation left them. Before, a reset left the models' memory (and a change
    under way) as they were. */
TEST_P (NeuralModelBankReset, PlaysAsFreshlyPrepared)
{
    const auto& c = GetParam();
    static const MemoryFiles memoryFiles;
    const auto prepared = [&] (zarvek::NeuralModelBank& bank)
    {
        return bank.prepare (c.rate, block, memoryFiles.rate96.data(), memoryFiles.rate96.size(), memoryFiles.rate48.data(),
                             memoryFiles.rate48.size(), "Class-A 73", c.withEco);
    };
    const std::vector<int> afterwards { 1, 1, 2, 2, 2, 2 };

    zarvek::NeuralModelBank fresh;
    ASSERT_TRUE (prepared (fresh));
    const auto expected = playNoise (fresh, afterwards, c.offline, 5);

    zarvek::NeuralModelBank played;
    ASSERT_TRUE (prepared (played));
    playNoise (played, c.slots, c.offline, 6);
    {
        const zarvek::allocation::ScopedCount count;
        played.reset();
        EXPECT_EQ (count.count(), 0);
    }
    EXPECT_EQ (played.getActiveSlot(), -1);
    EXPECT_EQ (playNoise (played, afterwards, c.offline, 5), expected);
}

INSTANTIATE_TEST_SUITE_P (
    Playing, NeuralModelBankReset,
    testing::Values (PlayedBeforeReset { "NormalAt48kHz", 48000, false, { 1, 1, 1, 1 }, false },
                     PlayedBeforeReset { "ChangeWarmingUpAt44kHz", 44100, false, { 1, 1, 2, 2 }, false },
                     PlayedBeforeReset { "ChangeToEcoAt44kHz", 44100, true, { 1, 0, 0, 0 }, false },
                     PlayedBeforeReset { "OfflineChangeAt96kHz", 96000, false, { 1, 1, 2, 2, 1 }, true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (NeuralModelBank, FailedPreparationKeepsTheSlotsMessage)
{
    zarvek::NeuralModelBank bank;
    const auto& f = files();
    EXPECT_FALSE (bank.prepare (48000, block, f.rate96.data(), 0, f.rate48.data(), f.rate48.size(), "Class-A 73", false));
    EXPECT_FALSE (bank.isPrepared());
    EXPECT_EQ (bank.getSlot (2).getLastError(), "Class-A 73 embedded A2 model is empty.");

    // The 96 kHz file handed in as the 48 kHz one fails NORMAL on its rate.
    EXPECT_FALSE (bank.prepare (48000, block, f.rate96.data(), f.rate96.size(), f.rate96.data(), f.rate96.size(), "Class-A 73", false));
    EXPECT_EQ (bank.getSlot (1).getLastError(), "Class-A 73 A2 model rate does not match its prepared rate.");

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    EXPECT_FALSE (bank.process (buffer, 2, 1, false));
}
} // namespace
