/*
 * Checks what a BUS processor shows its host and how it starts out: its identity, the layouts it
 * takes, its own console, its name in that console, its quality settings and its output before
 * preparation. Each test builds its own processor and calls it directly, with no host and no
 * editor opened. The console tests look groups up through the processor's connection, where 0
 * means no console. The quality tests check the rounding function by itself first and then the
 * getters that read the parameters.
 */
#include "plugins/VuzizaDor/engine/plugin/QualityIndex.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "support/audio/BusesLayouts.h"
#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
using zarvek::test::makeLayout;

juce::AudioBuffer<float> noise (int channels, int samples)
{
    // The fixed seed gives the same samples on every run, so a failure can be repeated.
    std::mt19937 generator (11);
    std::uniform_real_distribution<float> level (-0.5f, 0.5f);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < samples; ++n)
            buffer.setSample (c, n, level (generator));
    return buffer;
}

TEST (BusProcessor, IdentityForTheHost)
{
    zarvek::VuzizaDorAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "BUS - VizediVavaz");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.2);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());

    // Factory presets are no host programs: one program with the initial preset's name,
    // whatever is loaded (a VST3 host lists it, and a validator wants it named).
    processor.applyFactoryPreset (8);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Init BUS");
}

TEST (BusProcessor, OnlyStereoInAndOut)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto threeChannels = juce::AudioChannelSet::createLCR();

    // The mixed cases have one stereo side each, so a check of the input or the output alone would
    // let one of them through.
    struct Case { const char* what; juce::AudioChannelSet input, output; bool supported; };
    const Case cases[] = {
        { "stereo", stereo, stereo, true },
        { "mono", mono, mono, false },
        { "stereo in, mono out", stereo, mono, false },
        { "mono in, stereo out", mono, stereo, false },
        { "three channels", threeChannels, threeChannels, false },
    };

    zarvek::VuzizaDorAudioProcessor processor;
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (makeLayout (c.input, c.output)), c.supported) << c.what;
}

TEST (BusProcessor, EveryNewBusLeadsAConsoleOfItsOwn)
{
    // Both live at the same time, so the second cannot simply be given the first one's group.
    zarvek::VuzizaDorAudioProcessor first, second;
    EXPECT_NE (first.connection.currentGroup(), 0u);
    EXPECT_NE (second.connection.currentGroup(), 0u);
    EXPECT_NE (first.connection.currentGroup(), second.connection.currentGroup());
    EXPECT_TRUE (first.connection.isConsoleAvailable());
}

TEST (BusProcessor, ATrackNameNamesTheBusAndNoNameLeavesTheDefault)
{
    zarvek::VuzizaDorAudioProcessor processor;
    const auto group = processor.connection.currentGroup();
    EXPECT_EQ (processor.connection.busNameForGroup (group), "BUS");

    // Properties without a name must not blank the name or replace the default.
    processor.updateTrackProperties ({});
    EXPECT_EQ (processor.connection.busNameForGroup (group), "BUS");

    juce::AudioProcessor::TrackProperties track;
    track.name = "Drum Bus";
    processor.updateTrackProperties (track);
    EXPECT_EQ (processor.connection.busNameForGroup (group), "Drum Bus");
}

TEST (BusQuality, RoundsToTheNearestSlotWithinEcoToHigh)
{
    struct Case { float raw; int index; };
    // Rounding comes before the limit: 2.7 goes to 3 and is held at 2, while -0.4 goes to 0.
    // Values that are not finite give 0, so infinity ends at the lowest slot and not at the
    // highest.
    const Case cases[] = {
        { 0.0f, 0 }, { 1.0f, 1 }, { 2.0f, 2 }, { 1.6f, 2 }, { 2.7f, 2 }, { 1.4f, 1 }, { -0.4f, 0 },
        { -3.0f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 }, { std::numeric_limits<float>::infinity(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (zarvek::bus::qualityIndex (c.raw), c.index) << c.raw;
}

TEST (BusQuality, GettersReadTheirParameters)
{
    zarvek::VuzizaDorAudioProcessor processor;
    EXPECT_EQ (processor.getRealtimeQuality(), 1);
    EXPECT_EQ (processor.getBounceQuality(), 2);

    // setValueNotifyingHost takes a value normalised to 0..1, not an index: over the three slots
    // 0.0 is index 0 and 0.5 is index 1. Both differ from the defaults of 1 and 2 checked above,
    // so a getter that ignored its parameter would fail.
    processor.parameters.getParameter ("realtimeQuality")->setValueNotifyingHost (0.0f);
    processor.parameters.getParameter ("bounceQuality")->setValueNotifyingHost (0.5f);
    EXPECT_EQ (processor.getRealtimeQuality(), 0);
    EXPECT_EQ (processor.getBounceQuality(), 1);
}

TEST (BusProcessor, BlocksBeforePreparationPassUntouched)
{
    zarvek::VuzizaDorAudioProcessor processor;
    auto block = noise (2, 64);
    // A full copy of the samples, needed because processBlock works in place on the block it is
    // given.
    const auto before = block;
    juce::MidiBuffer midi;
    // prepareToPlay has not been called: the processor must cope with a block it has no rate or
    // block size for, and leave the audio as it came.
    processor.processBlock (block, midi);

    for (int n = 0; n < 64; ++n)
        ASSERT_EQ (block.getSample (1, n), before.getSample (1, n));
}
} // namespace
