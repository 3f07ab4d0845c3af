/*
 * Checks what a host or editor can ask of a PRE without playing audio: identity, programs, bus
 * layouts, the starting state, and how parameter values turn into choices. No test here prepares
 * the processor, so the answers must come from construction and parameters alone. Tests write
 * through the parameters or the processor's own setters, then read back plain values, derived
 * indices or the callbacks a listener has counted.
 */
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "support/audio/BusesLayouts.h"
#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using zarvek::test::makeLayout;

class PreProcessor : public testing::Test
{
protected:
    // Goes through the parameter's own range to get the 0..1 value a host would send, so callers
    // can write choices as 0, 1, 2.
    void setPlain (const char* id, float plain)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    // Reads the value in the parameter's own units, not the 0..1 form, so a test can compare it
    // directly with what it set.
    float plain (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    zarvek::DadereRurAudioProcessor processor;
};

TEST_F (PreProcessor, ReportsItsIdentity)
{
    EXPECT_EQ (processor.getName(), "PRE - VizediVavaz");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.18);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
}

TEST_F (PreProcessor, HasOneNamedProgramThatCannotChange)
{
    // Neither call may have an effect: 3 lies beyond the single program, and renaming program 0
    // must leave its name as it was.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Init PRE");
}

TEST_F (PreProcessor, AcceptsOnlyEqualMonoOrStereoLayouts)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto surround = juce::AudioChannelSet::create5point1();

    EXPECT_TRUE (processor.checkBusesLayoutSupported (makeLayout (mono, mono)));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (makeLayout (stereo, stereo)));
    // Mono and stereo are each accepted when both sides match, so these two refusals come from the
    // mismatch alone. The surround pair matches and is refused for its channel count.
    EXPECT_FALSE (processor.checkBusesLayoutSupported (makeLayout (mono, stereo)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (makeLayout (stereo, mono)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (makeLayout (surround, surround)));
}

TEST_F (PreProcessor, StartsAsTheInitFactoryPresetInNoConsole)
{
    EXPECT_EQ (processor.parameters.state.getType().toString(), "DADERERUR");
    EXPECT_EQ (processor.parameters.state["dadereRursetKind"].toString(), "factory");
    EXPECT_EQ (processor.parameters.state["dadereRursetName"].toString(), "Init PRE");
    // Group 0 stands for no console. A membership object is there all the same, so the pointer is
    // not the way to tell whether the PRE has joined one.
    EXPECT_EQ (processor.connection.currentGroup(), 0u);
    EXPECT_NE (processor.connection.currentMembership.load(), nullptr);
    for (int i = 0; i < zarvek::pre::numCharacters; ++i)
        EXPECT_FALSE (processor.isPreampModelReady (i));
    // -1 and 8 lie just outside the choices 0..7. The query must answer false for them, as for a
    // model that is not loaded.
    EXPECT_FALSE (processor.isPreampModelReady (-1));
    EXPECT_FALSE (processor.isPreampModelReady (8));
}

/** Counts the change gestures the host would see. */
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }

    int begins = 0, changes = 0, ends = 0;
};

// The setter must snap 3.14 to 3.1 and send exactly one change between one begin and one end.
TEST_F (PreProcessor, GestureSetterSnapsAndWrapsTheChange)
{
    GestureCounter counter;
    processor.addListener (&counter);

    processor.setParameterValueWithGesture ("input", 3.14f);
    EXPECT_NEAR (plain ("input"), 3.1f, 1.0e-5f);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (counter.ends, 1);

    // An unknown id must be ignored altogether: no gesture is opened and no change is sent.
    processor.setParameterValueWithGesture ("nosuchparameter", 1.0f);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.changes, 1);

    processor.removeListener (&counter);
}

// Settings as plain parameter values, with the quality index each query should return. The two
// choices count differently: realtime choice 0 means quality 1 and choice 1 means 2, because
// quality 0 is what eco forces. The bounce choice is the index itself, and eco does not touch it.
struct QualityCase
{
    float eco, realtime, bounce;
    int expectedRealtime, expectedBounce;
};

TEST_F (PreProcessor, QualitiesFollowTheirChoicesAndEco)
{
    const QualityCase cases[] = {
        { 0.0f, 0.0f, 0.0f, 1, 0 },
        { 0.0f, 1.0f, 1.0f, 2, 1 },
        { 0.0f, 1.0f, 2.0f, 2, 2 },
        { 1.0f, 0.0f, 2.0f, 0, 2 },
        { 1.0f, 1.0f, 0.0f, 0, 0 },
    };

    for (const auto& c : cases)
    {
        setPlain ("eco", c.eco);
        setPlain ("realtimeQuality", c.realtime);
        setPlain ("bounceQuality", c.bounce);
        EXPECT_EQ (processor.getRealtimeQuality(), c.expectedRealtime);
        EXPECT_EQ (processor.getBounceQuality(), c.expectedBounce);
    }
}

/** A host may send any normalised value, between the eight choices' steps and
    beyond both ends too: the preamp that plays is the choice nearest to
    value x 7, within 0..7. */
TEST_F (PreProcessor, PreampIndexIsTheNearestChoiceForAnyHostValue)
{
    struct Case
    {
        float normalised;
        int index;
    };
    const Case cases[] = {
        { 0.0f, 0 },   { 0.07f, 0 }, // 0.49
        { 0.0715f, 1 },               // 0.5005
        { 0.5f, 4 },                  // 3.5: a tie goes to the even choice, as the host's text shows it
        { 0.93f, 7 },  { 1.0f, 7 },   // 6.51
        { -0.3f, 0 },  { 1.4f, 7 },
    };
    auto* preamp = processor.parameters.getParameter ("model");
    // Values go in normalised, without setPlain, since its conversion starts from a plain value
    // and this test is about what a host sends directly.
    for (const auto& c : cases)
    {
        preamp->setValueNotifyingHost (c.normalised);
        EXPECT_EQ (processor.getPreampIndex(), c.index) << c.normalised;
    }
}

TEST_F (PreProcessor, TrackNameWithoutANameKeepsTheStripName)
{
    juce::AudioProcessor::TrackProperties named;
    named.name = "Vocals";
    processor.updateTrackProperties (named);
    // These properties carry no name at all. A host may send such an update for another reason, so
    // it must not wipe the name received before.
    processor.updateTrackProperties ({});

    EXPECT_EQ (processor.connection.stripName, "Vocals");
}
} // namespace
