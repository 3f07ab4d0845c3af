// What the editor's 33 ms tick keeps in step: meters, the name display's fade, the lamps.

#include "EditorFixture.h"
#include "plugins/DadereRur/editor/NameCrossFade.h"
#include "plugins/DadereRur/engine/parameters/ParameterIds.h"

#include <cmath>

namespace
{
namespace ids = zarvek::pre::ids;
using PreEditorTimer = zarvek::test::PreEditorTest;

// Both meters jump to the new peak on the first tick, then keep 0.9 of the shown value per tick.
// After 30 ticks 0.9^30, about 0.042, of each peak is left: 0.042 for the output and 0.021 for the
// input.
TEST_F (PreEditorTimer, MetersFollowARiseAtOnceAndFallByATenthPerTick)
{
    processor->inputPeakMeter = 0.5f;
    processor->outputPeakMeter = 1.0f;
    tick();
    EXPECT_FLOAT_EQ (editor->getInputPeakShown(), 0.5f);
    EXPECT_FLOAT_EQ (editor->getOutputPeakShown(), 1.0f);

    processor->inputPeakMeter = 0.0f;
    processor->outputPeakMeter = 0.0f;
    tick (30); // about a second
    EXPECT_NEAR (editor->getOutputPeakShown(), std::pow (0.9, 30), 1.0e-5);
    EXPECT_NEAR (editor->getInputPeakShown(), 0.5 * std::pow (0.9, 30), 1.0e-5);
}

TEST_F (PreEditorTimer, ANewPreampFadesTheNamesOver420Milliseconds)
{
    // The host value is the preamp's index itself, not a 0 to 1 share: 1.0 arrives as shownPreamp
    // 1.
    setFromHost (ids::character, 1.0f); // "12" to "TR"
    tick();
    const auto& fade = editor->getNameCrossFade();
    EXPECT_EQ (fade.previousPreamp, 0);
    EXPECT_EQ (fade.shownPreamp, 1);
    // The tick that notices the change starts the fade at 0, so the time advanced from here on
    // counts in full: 210 of 420 ms gives 0.5.
    EXPECT_EQ (fade.fadeProgress, 0.0f);

    advance (210.0);
    tick();
    EXPECT_FLOAT_EQ (fade.fadeProgress, 0.5f);

    // 419 of 420 ms is about 0.998, so the fade may not round up to its end early; one more
    // millisecond lands exactly on 1.
    advance (209.0);
    tick();
    EXPECT_LT (fade.fadeProgress, 1.0f);
    advance (1.0);
    tick();
    EXPECT_EQ (fade.fadeProgress, 1.0f);
}

TEST_F (PreEditorTimer, ASecondChoiceDuringAFadeFadesOutTheFirstChoice)
{
    setFromHost (ids::character, 1.0f);
    tick();
    advance (100.0);
    tick();
    // The first fade is only 100 / 420, about 0.24, through. The outgoing name must still become
    // preamp 1, the latest choice, and not 0, which was fading out.
    setFromHost (ids::character, 5.0f);
    tick();
    const auto& fade = editor->getNameCrossFade();
    EXPECT_EQ (fade.previousPreamp, 1);
    EXPECT_EQ (fade.shownPreamp, 5);
    EXPECT_EQ (fade.fadeProgress, 0.0f);
}

struct FadeCase
{
    float progress;
    float outgoing, incoming;
};

// The old name fades out over the first 48 %, the new one in over the last 48 % (smoothstep).
const FadeCase fades[] = {
    { 0.0f, 1.0f, 0.0f },
    { 0.24f, 0.5f, 0.0f },
    { 0.48f, 0.0f, 0.0f },
    { 0.5f, 0.0f, 0.0f },
    { 0.52f, 0.0f, 0.0f },
    { 0.76f, 0.0f, 0.5f },
    { 1.0f, 0.0f, 1.0f },
};

TEST (NameCrossFade, TheDisplayIsDarkBetween48And52PercentOfTheFade)
{
    // At 0.24 the outgoing fade is halfway through its 0.48, where smoothstep gives 3 x 0.25 - 2 x
    // 0.125 = 0.5. The incoming one mirrors it at (0.76 - 0.52) / 0.48.
    for (const auto& c : fades)
    {
        EXPECT_NEAR (zarvek::pre::outgoingNameAlpha (c.progress), c.outgoing, 1.0e-5f) << c.progress;
        EXPECT_NEAR (zarvek::pre::incomingNameAlpha (c.progress), c.incoming, 1.0e-5f) << c.progress;
    }
}

TEST_F (PreEditorTimer, MixLinkIsLitOnlyForTheInstancesOwnLinkedConsole)
{
    auto& mixLink = button ("HEADER MIX LINK");
    // Another PRE of this process links a console this one is not in.
    zarvek::DadereRurAudioProcessor other;
    other.setConsoleGroup (0xA1);
    other.setMixLink (true);
    tick();
    EXPECT_FALSE (mixLink.getToggleState());
    EXPECT_EQ (editor->getConsoleStatusLabel().getText(), "CONNECT IN BUS");

    // With a group of its own, the same button can light on a click.
    processor->setConsoleGroup (0xB2);
    click (mixLink);
    tick();
    EXPECT_TRUE (mixLink.getToggleState());
    EXPECT_EQ (mixLink.getButtonText(), "MIX LINK");

    // Switched off at the processor rather than by a click, so the button can only learn of it
    // from the tick.
    processor->setMixLink (false);
    tick();
    EXPECT_FALSE (mixLink.getToggleState());
}

TEST_F (PreEditorTimer, TheMatchButtonShowsTheMeasurement)
{
    auto& match = button ("GAIN MATCH");
    // Until the first tick the button still carries its initial text.
    EXPECT_EQ (match.getButtonText(), "GAIN MATCH");
    tick();
    EXPECT_EQ (match.getButtonText(), "LEVEL MATCH");

    setFromHost (ids::gainMatch, 1.0f);
    tick();
    EXPECT_EQ (match.getButtonText(), "MATCHING");

    setFromHost (ids::gainMatch, 0.0f);
    // Stands in for a finished measurement: the outcome is set and the result count raised before
    // the tick reads them.
    processor->matchSucceeded = true;
    ++processor->matchResultCount;
    tick();
    EXPECT_EQ (match.getButtonText(), "DONE");
}
} // namespace
