#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "support/audio/Signals.h"
#include "support/console/IpcNamespace.h"
#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using zarvek::console::Connection;
using zarvek::console::Role;

constexpr double rate = 48000.0;
constexpr int block = 240; // 5 ms
constexpr std::uint64_t group = 0x5eed0001;

/** A PRE in a console with one BUS of this process, in a namespace of its own. */
class PreInConsole : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (bus.switchConsole (group));
        ASSERT_TRUE (pre.setConsoleGroup (group));
        pre.prepareToPlay (rate, block);
    }

    /** One block of a 220 Hz tone through the PRE; the BUS runs its audio block too. */
    juce::AudioBuffer<float> playBlock()
    {
        bus.beginAudioBlock();
        bus.endAudioBlock();
        juce::AudioBuffer<float> audio (2, block);
        zarvek::test::fillSine (audio, 220.0, rate, 0.25f, played);
        played += block;
        juce::MidiBuffer midi;
        pre.processBlock (audio, midi);
        return audio;
    }

    zarvek::test::ScopedIpcNamespace space;
    Connection bus { Role::bus };
    zarvek::DadereRurAudioProcessor pre;
    long long played = 0;
};

TEST_F (PreInConsole, OriginalFromTheBusFadesToDryAndIsAcknowledgedOnceSettled)
{
    for (int i = 0; i < 10; ++i)
        playBlock();
    EXPECT_EQ (bus.countConsolePres().acknowledged, 1); // settled on "PROCESSED"

    ASSERT_TRUE (bus.requestCompareState (1));
    playBlock();
    EXPECT_EQ (bus.countConsolePres().acknowledged, 0); // fading: nothing acknowledged
    for (int i = 0; i < 3; ++i)
        playBlock();
    EXPECT_EQ (bus.countConsolePres().acknowledged, 1); // 20 ms later: "ORIGINAL" settled

    // The PRE now plays its input, delayed by the latency.
    const int latency = pre.getLatencySamples();
    const auto output = playBlock();
    juce::AudioBuffer<float> expected (2, block);
    zarvek::test::fillSine (expected, 220.0, rate, 0.25f, played - block - latency);
    for (int i = 0; i < block; ++i)
        ASSERT_EQ (output.getSample (0, i), expected.getSample (0, i)) << i;

    ASSERT_TRUE (bus.requestCompareState (0));
    playBlock();
    EXPECT_EQ (bus.countConsolePres().acknowledged, 0);
    for (int i = 0; i < 4; ++i)
        playBlock();
    EXPECT_EQ (bus.countConsolePres().acknowledged, 1);
}

TEST_F (PreInConsole, BusPreDriveRaisesTheDriveIntoTheCharacter)
{
    for (int i = 0; i < 20; ++i)
        playBlock();
    const float before = pre.inputPeakMeter.load();

    bus.getToneChannel().writePreDrive (12.0f);
    for (int i = 0; i < 40; ++i)
        playBlock();
    EXPECT_NEAR (zarvek::test::toDb (pre.inputPeakMeter.load() / before), 12.0, 0.2);
}
} // namespace
