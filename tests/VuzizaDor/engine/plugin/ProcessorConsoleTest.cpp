/*
 * Checks what a BUS processor passes on to the console it leads, and which console it leads after
 * a state is loaded. The tone tests change parameters, load presets or restore states, then read
 * the tone slot of the BUS's current group through a PRE's connection in the same process. The
 * restore tests save a state, edit its XML where the case needs it, load it back and look at the
 * connection. Groups are plain numbers, with 0 standing for outside any console, and the order of
 * creating, saving and destroying processors decides whether a saved group is still led by another
 * BUS.
 */
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorPresetManager.h"
#include "support/audio/ParameterValues.h"
#include "support/audio/StateBlocks.h"
#include "support/editor/JuceEnvironment.h"
#include "support/files/TemporaryConfigHome.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::console::Connection;
using zarvek::console::Role;
using zarvek::test::blockOf;
using zarvek::test::restoreState;
using zarvek::test::saveState;
using zarvek::test::stateXml;

void set (zarvek::VuzizaDorAudioProcessor& processor, const char* id, float value) { zarvek::test::setPlain (processor.parameters, id, value); }

/** What a PRE of the BUS's console hears of its tone. */
zarvek::console::ToneValues toneHeardBy (Connection& pre, zarvek::VuzizaDorAudioProcessor& bus)
{
    // The group is asked of the BUS at each call, so the reading follows it when it changes
    // consoles.
    return pre.getToneChannel().readTone (bus.connection.currentGroup());
}

// No test here switches the PRE into the BUS's group: readTone takes the group as an argument.
class BusTone : public testing::Test
{
protected:
    zarvek::VuzizaDorAudioProcessor bus;
    Connection pre { Role::pre };
};

TEST_F (BusTone, ThePresHearTheParametersFromTheStart)
{
    // The slot used to keep 0 dB and 1.0 until a parameter changed, while "aliveamount" stands at 150 %.
    const auto tone = toneHeardBy (pre, bus);
    EXPECT_EQ (tone.preDriveDb, 0.0f);
    // The factor is the percentage over 100, so the starting 150 % reads as 1.5.
    EXPECT_EQ (tone.aliveFactor, 1.5f);
}

TEST_F (BusTone, ParameterChangesReachThePres)
{
    set (bus, "predrive", 24.0f);
    // This is the value it already has, so the factor must stay 1.5 while the drive changes beside
    // it.
    set (bus, "aliveamount", 150.0f);
    EXPECT_EQ (toneHeardBy (pre, bus).preDriveDb, 24.0f);
    EXPECT_EQ (toneHeardBy (pre, bus).aliveFactor, 1.5f);

    // Set in the other order this time: 400 % becomes 4.0, and 3.5 dB arrives unscaled.
    set (bus, "aliveamount", 400.0f);
    set (bus, "predrive", 3.5f);
    EXPECT_EQ (toneHeardBy (pre, bus).preDriveDb, 3.5f);
    EXPECT_EQ (toneHeardBy (pre, bus).aliveFactor, 4.0f);

    set (bus, "aliveamount", 0.0f);
    EXPECT_EQ (toneHeardBy (pre, bus).aliveFactor, 0.0f);
}

TEST_F (BusTone, FollowsTheBusIntoAnotherConsole)
{
    set (bus, "predrive", 12.0f);
    // The drive is set before the move and not touched after it, so the value has to reach the new
    // group's slot without another parameter change.
    bus.connection.switchConsole (0xabc);
    EXPECT_EQ (pre.getToneChannel().readTone (0xabc).preDriveDb, 12.0f);
}

TEST_F (BusTone, StateAndPresetLoadsCarryTheirValues)
{
    // Declared before the preset manager, so it is in place when the manager is built and outlives
    // it.
    zarvek::test::TemporaryConfigHome home;
    zarvek::VuzizaDorPresetManager presets { bus.parameters };

    set (bus, "predrive", 6.0f);
    set (bus, "aliveamount", 250.0f);
    juce::String name;
    ASSERT_EQ (presets.savePreset ("Loud", name), "");
    // The state holds the same 6 dB and 250 % as the preset, so steps loading either one expect
    // 6.0 and 2.5.
    const auto saved = saveState (bus);

    struct Step { const char* what; std::function<void()> load; float preDrive, alive; };
    // Each step starts from what the one before left. The third loads values that are already set,
    // which must not disturb the slot; the init preset then moves both away, so the last load has
    // a real change to carry.
    const Step steps[] = {
        { "factory preset", [&] { bus.applyFactoryPreset (10); }, 15.0f, 1.25f },
        { "user preset", [&] { EXPECT_EQ (presets.loadPreset ("Loud"), ""); }, 6.0f, 2.5f },
        { "same values again", [&] { restoreState (bus, saved); }, 6.0f, 2.5f },
        { "init preset", [&] { bus.applyFactoryPreset (0); }, 0.0f, 1.5f },
        { "host state", [&] { restoreState (bus, saved); }, 6.0f, 2.5f },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.load();
        EXPECT_EQ (toneHeardBy (pre, bus).preDriveDb, step.preDrive);
        EXPECT_EQ (toneHeardBy (pre, bus).aliveFactor, step.alive);
    }
}

TEST (BusConsoleRestore, TheSavedConsoleUnlessAnotherBusLeadsIt)
{
    juce::MemoryBlock savedAlone;
    std::uint64_t aloneGroup = 0;
    {
        // The scope destroys this BUS, so its console has no leader by the time its state is
        // loaded into the copy.
        zarvek::VuzizaDorAudioProcessor gone;
        savedAlone = saveState (gone);
        aloneGroup = gone.connection.currentGroup();
    }

    zarvek::VuzizaDorAudioProcessor leader;
    const auto leaderState = saveState (leader);

    // A duplicated track: the copy gets the state of a BUS that still leads its console.
    zarvek::VuzizaDorAudioProcessor copy;
    const auto ownGroup = copy.connection.currentGroup();
    restoreState (copy, leaderState);
    EXPECT_EQ (copy.connection.currentGroup(), ownGroup) << "two BUSes would lead one console";
    // Counted from the leader's side: the copy has not joined as a second BUS.
    EXPECT_EQ (leader.connection.readCompareState().busCount, 1);

    restoreState (copy, savedAlone);
    EXPECT_EQ (copy.connection.currentGroup(), aloneGroup);

    restoreState (leader, leaderState);
    EXPECT_EQ (leader.connection.currentGroup(), zarvek::test::stateXml (leaderState)->getStringAttribute ("consoleGroup").getHexValue64())
        << "its own console is no other BUS's";
}

struct GroupCase
{
    const char* what;
    const char* savedText; ///< nullptr: no "consoleGroup" at all
    bool startInConsole;
    // saved is the group in the text, kept the one from before the load, fresh a new nonzero
    // group, and none is group 0.
    enum { saved, kept, fresh, none } outcome;
};

TEST (BusConsoleRestore, ConsoleGroupTextDecidesTheConsole)
{
    // Text that is no valid group counts as no text at all. What the BUS had then decides: it
    // keeps its console, or gets a new one if it was outside. The "too long" text has 17
    // hexadecimal digits, one more than 64 bits can hold.
    const GroupCase cases[] = {
        { "saved group", "c0ffee", true, GroupCase::saved },
        { "upper case", "C0FFEE", true, GroupCase::saved },
        { "saved outside any console", "0", true, GroupCase::none },
        { "older state in a console", nullptr, true, GroupCase::kept },
        { "older state outside any console", nullptr, false, GroupCase::fresh },
        // Read digit by digit, "c0ffeez" would have joined c0ffee.
        { "not hexadecimal", "c0ffeez", true, GroupCase::kept },
        { "empty", "", true, GroupCase::kept },
        { "too long", "1c0ffee00c0ffee00", false, GroupCase::fresh },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        zarvek::VuzizaDorAudioProcessor processor;
        if (! c.startInConsole)
            processor.connection.switchConsole (0);
        // Taken after the possible move to 0, so in the fresh cases it is 0 and any nonzero group
        // afterwards is a new one.
        const auto before = processor.connection.currentGroup();

        auto xml = stateXml (saveState (processor));
        xml->removeAttribute ("consoleGroup");
        if (c.savedText != nullptr)
            xml->setAttribute ("consoleGroup", c.savedText);
        restoreState (processor, blockOf (*xml));

        const auto after = processor.connection.currentGroup();
        switch (c.outcome)
        {
            case GroupCase::saved: EXPECT_EQ (after, 0xc0ffeeu); break;
            case GroupCase::kept: EXPECT_EQ (after, before); break;
            case GroupCase::fresh: EXPECT_NE (after, 0u); break;
            case GroupCase::none: EXPECT_EQ (after, 0u); break;
        }
        // The group belongs to the connection; left in the parameter tree, it would be a second
        // copy that can go stale.
        EXPECT_FALSE (processor.parameters.state.hasProperty ("consoleGroup"));
    }
}

TEST (BusConsoleRestore, AReloadedConsoleComesBackProcessed)
{
    zarvek::VuzizaDorAudioProcessor bus;
    const auto saved = saveState (bus);
    ASSERT_TRUE (bus.connection.requestCompareState (1));
    ASSERT_TRUE (bus.connection.readCompareState().original);

    // The BUS comes back to the console it already leads, so the flag has to be cleared by the
    // load itself, not by a change of group.
    restoreState (bus, saved);
    EXPECT_FALSE (bus.connection.readCompareState().original);
}
TEST (BusConsoleRestore, RestoringModelLinkDropsTheConsolesPendingModelChoices)
{
    zarvek::VuzizaDorAudioProcessor bus;
    Connection chooser { Role::pre }, follower { Role::pre };
    for (auto* pre : { &chooser, &follower })
        ASSERT_TRUE (pre->switchConsole (bus.connection.currentGroup()));
    bool applied = false;
    bus.connection.setModelLinkEnabled (true, applied);
    ASSERT_TRUE (applied);

    auto xml = stateXml (saveState (bus));
    // The loaded state now says nothing about the link, which is on before the load and must be on
    // after it.
    xml->removeAttribute ("modelLinkEnabled");

    // The follower has not polled yet, so this choice is still pending when the state is loaded.
    chooser.setModelIndex (6);
    chooser.shareModelChoice();
    restoreState (bus, blockOf (*xml));

    EXPECT_TRUE (bus.connection.modelLinkEnabled.load());
    EXPECT_EQ (follower.pollModelLink().requestedModel, -1) << "a choice from before the load is not taken";

    // The same model 6 is shared again, so the follower must take it as a new choice although the
    // number has not changed.
    chooser.shareModelChoice();
    EXPECT_EQ (follower.pollModelLink().requestedModel, 6) << "MODEL LINK works on after the load";
}
} // namespace
