/*
 * Drives real bus processors through their host state: it saves an instance to a memory block,
 * reads or edits that block as XML, restores it and compares what came back. The tests build on
 * each other's ground: first what a save holds, then what a restore accepts, then how states of
 * the first layout are filled in. Settings of the instance, such as help, console and model link,
 * travel as attributes of the root element, while parameters are child elements with an id and a
 * value. Most tests first give the processor values that differ from the expected ones, so a
 * restore that does nothing cannot pass.
 */
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "support/audio/NonFiniteValues.h"
#include "support/audio/ParameterValues.h"
#include "support/audio/StateBlocks.h"
#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using zarvek::test::blockOf;
using zarvek::test::restoreState;
using zarvek::test::saveState;
using zarvek::test::stateXml;
using zarvek::test::storedValue;

float plain (zarvek::VuzizaDorAudioProcessor& processor, const char* id) { return zarvek::test::plain (processor.parameters, id); }
void set (zarvek::VuzizaDorAudioProcessor& processor, const char* id, float value) { zarvek::test::setPlain (processor.parameters, id, value); }

// Gives the form in which the console group is stored: lower-case hexadecimal without leading
// zeros, so 0x00c0ffee becomes "c0ffee". The cast to a signed type keeps the bits, so groups with
// the top bit set print correctly too.
std::string hex (std::uint64_t value)
{
    return juce::String::toHexString (static_cast<juce::int64> (value)).toStdString();
}

TEST (BusHostStateSave, CarriesTheSettingsOfTheInstance)
{
    zarvek::VuzizaDorAudioProcessor processor;
    processor.followHelp = true;
    processor.helpLanguage = 2;
    // Switched on here to show that the save writes 0 in its place without touching the live
    // parameter; both sides are checked below.
    set (processor, "gainmatch", 1.0f);
    set (processor, "glue", 33.3f);

    const auto xml = stateXml (saveState (processor));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VUZIZADOR");
    EXPECT_TRUE (xml->getBoolAttribute ("followHelp"));
    EXPECT_EQ (xml->getIntAttribute ("helpLanguage"), 2);
    EXPECT_EQ (xml->getStringAttribute ("consoleGroup").toStdString(), hex (processor.connection.currentGroup()));
    // The fallback of true makes a missing attribute fail this check, so it proves that the save
    // writes the setting even when it is off.
    EXPECT_FALSE (xml->getBoolAttribute ("modelLinkEnabled", true)) << "a new BUS starts with MODEL LINK off";
    EXPECT_EQ (xml->getStringAttribute ("dadereRursetKind"), "factory");
    EXPECT_EQ (xml->getStringAttribute ("dadereRursetName"), "Init BUS");
    EXPECT_EQ (storedValue (*xml, "gainmatch"), 0.0) << "the one-shot is stored off";
    EXPECT_NEAR (storedValue (*xml, "glue"), 33.3, 1.0e-4);
    EXPECT_EQ (plain (processor, "gainmatch"), 1.0f) << "saving leaves the live switch alone";
}

TEST (BusHostStateSave, ABusInNoConsoleSavesZero)
{
    zarvek::VuzizaDorAudioProcessor processor;
    // Group 0 stands for no console and is written as "0" rather than left out, so a saved state
    // can tell it from a state without the attribute.
    processor.connection.switchConsole (0);
    EXPECT_EQ (stateXml (saveState (processor))->getStringAttribute ("consoleGroup"), "0");

    processor.connection.switchConsole (0x00c0ffee);
    EXPECT_EQ (stateXml (saveState (processor))->getStringAttribute ("consoleGroup"), "c0ffee");
}

TEST (BusHostStateRestore, RoundTripGivesBackTheSameState)
{
    juce::MemoryBlock saved;
    std::uint64_t group = 0;
    {
        // The original lives in its own scope and is gone before the second processor is made.
        // With it still alive, a BUS would lead the saved console, and the group check below would
        // test another case.
        zarvek::VuzizaDorAudioProcessor original;
        original.applyFactoryPreset (11);
        set (original, "meterview", 2.0f);
        original.followHelp = true;
        original.helpLanguage = 3;
        saved = saveState (original);
        group = original.connection.currentGroup();
    }

    zarvek::VuzizaDorAudioProcessor restored;
    restoreState (restored, saved);
    // Saving again and comparing whole blocks covers every stored parameter and attribute at once;
    // the checks after it name the values that matter most.
    EXPECT_EQ (saveState (restored), saved);
    EXPECT_EQ (restored.connection.currentGroup(), group) << "the saved console comes back when no BUS leads it";
    EXPECT_EQ (plain (restored, "meterview"), 2.0f);
    EXPECT_EQ (restored.parameters.state["dadereRursetName"].toString(), "11 - Synth Colour");
}

// One saved help state and what it must load as. A null text means that the attribute is absent,
// not that it is empty.
struct HelpCase
{
    const char* followHelp;
    const char* helpLanguage;
    bool follows;
    int language;
};

TEST (BusHostStateRestore, HelpStateIsLimitedAndOffWhenMissing)
{
    // The language is limited to 0 to 3: "7" loads as 3 and "-2" as 0. Without the attributes,
    // following is off and the language is 0, whatever the processor held before.
    const HelpCase cases[] = {
        { "1", "7", true, 3 }, { "0", "-2", false, 0 }, { nullptr, "1", false, 1 }, { "1", nullptr, true, 0 },
    };

    for (const auto& c : cases)
    {
        zarvek::VuzizaDorAudioProcessor processor;
        // Starts from the opposite of the expected switch and from language 2, which no case
        // expects, so a restore that skips a field is noticed.
        processor.followHelp = ! c.follows;
        processor.helpLanguage = 2;
        auto xml = stateXml (saveState (processor));
        xml->removeAttribute ("followHelp");
        xml->removeAttribute ("helpLanguage");
        if (c.followHelp != nullptr)
            xml->setAttribute ("followHelp", c.followHelp);
        if (c.helpLanguage != nullptr)
            xml->setAttribute ("helpLanguage", c.helpLanguage);

        restoreState (processor, blockOf (*xml));
        EXPECT_EQ (processor.followHelp.load(), c.follows) << c.helpLanguage;
        EXPECT_EQ (processor.helpLanguage.load(), c.language) << c.helpLanguage;
        // Help settings live in the processor's own fields. The restore must take them out of the
        // parameter tree, or the tree would hold a second copy that goes stale when the fields
        // change.
        EXPECT_FALSE (processor.parameters.state.hasProperty ("helpLanguage"));
        EXPECT_FALSE (processor.parameters.state.hasProperty ("followHelp"));
    }
}

TEST (BusHostStateRestore, ValuesThatAreNoNumberLoadAsTheDefault)
{
    zarvek::VuzizaDorAudioProcessor processor;
    const auto saved = stateXml (saveState (processor));
    for (const auto& [id, before] : { std::pair { "iron", 40.0f }, std::pair { "character", 2.0f } })
    {
        SCOPED_TRACE (id);
        // The lambda puts one text in place of the parameter's value and restores the result. The
        // copy "id = id" is needed because C++17 does not let a lambda capture a structured
        // binding directly.
        zarvek::test::expectNonFiniteValuesLoadAsTheDefault (processor.parameters, id, before, [&, id = id] (const char* text)
                                                             { restoreState (processor, blockOf (zarvek::test::withValueText (*saved, id, text))); });
    }
}

TEST (BusHostStateRestore, GainMatchComesBackOff)
{
    zarvek::VuzizaDorAudioProcessor processor;
    auto xml = stateXml (saveState (processor));
    // A save stores this switch as off, so the 1 has to be written into the XML by hand to show
    // that the restore turns it off as well.
    xml->getChildByAttribute ("id", "gainmatch")->setAttribute ("value", 1.0);

    restoreState (processor, blockOf (*xml));
    EXPECT_EQ (plain (processor, "gainmatch"), 0.0f);
}

// A new instance starts with the link off, yet a state without the attribute turns it on. The
// default for new instances and the default for older states are therefore two separate rules, and
// changing one must not change the other.
TEST (BusHostStateRestore, ModelLinkFollowsTheStateAndIsOnWhenMissing)
{
    struct Case { const char* saved; bool enabled; };
    for (const auto& c : { Case { "0", false }, Case { "1", true }, Case { nullptr, true } })
    {
        zarvek::VuzizaDorAudioProcessor processor;
        auto xml = stateXml (saveState (processor));
        xml->removeAttribute ("modelLinkEnabled");
        if (c.saved != nullptr)
            xml->setAttribute ("modelLinkEnabled", c.saved);

        restoreState (processor, blockOf (*xml));
        EXPECT_EQ (processor.connection.modelLinkEnabled.load(), c.enabled) << (c.saved != nullptr ? c.saved : "missing");
        EXPECT_FALSE (processor.parameters.state.hasProperty ("modelLinkEnabled"));
    }
}

/** A state of the first layout: the eleven parameters of version 1 only. */
std::unique_ptr<juce::XmlElement> firstLayoutState (zarvek::VuzizaDorAudioProcessor& source)
{
    auto xml = stateXml (saveState (source));
    // Takes out the seven parameters that came later. A parameter added to the processor has to
    // join this list, or the count of 11 asserted in the migration test no longer holds.
    for (const auto* later : { "realtimeQuality", "bounceQuality", "breathe", "predrive", "aliveamount", "busaliveamount", "sweetamount" })
        xml->removeChildElement (xml->getChildByAttribute ("id", later), true);
    xml->removeAttribute ("consoleGroup");
    xml->removeAttribute ("modelLinkEnabled");
    return xml;
}

TEST (BusHostStateMigration, TheFirstLayoutGetsWhatItLacked)
{
    zarvek::VuzizaDorAudioProcessor source;
    auto xml = firstLayoutState (source);
    ASSERT_EQ (xml->getNumChildElements(), 11);

    zarvek::VuzizaDorAudioProcessor processor;
    // Values other than the expected 0, so the checks prove that the restore sets parameters the
    // state lacks instead of leaving them as they were.
    set (processor, "predrive", 9.0f);
    set (processor, "breathe", 2.0f);
    restoreState (processor, blockOf (*xml));

    EXPECT_EQ (plain (processor, "realtimeQuality"), 2.0f);
    EXPECT_EQ (plain (processor, "bounceQuality"), 2.0f);
    EXPECT_EQ (plain (processor, "breathe"), 0.0f);
    EXPECT_EQ (plain (processor, "predrive"), 0.0f);
    EXPECT_EQ (plain (processor, "aliveamount"), 100.0f) << "not today's default of 150";
    EXPECT_EQ (plain (processor, "sweetamount"), 100.0f);
    EXPECT_EQ (plain (processor, "busaliveamount"), 100.0f);
}

/** A first-layout state that holds a pre alive amount: the bus alive amount
    copies it; one that is no number counts as missing its value. */
TEST (BusHostStateMigration, BusAliveAmountCopiesThePreAliveAmountOfTheState)
{
    struct Case
    {
        const char* stored;
        float aliveAmount, busAliveAmount;
        const char* why;
    };
    // The two parameters part ways on "nan": the pre amount falls back to its default of 150,
    // while the bus amount gets 100, as if the state held no pre amount. With "250" both load as
    // 250.
    const Case cases[] = {
        { "250", 250.0f, 250.0f, "copied" },
        { "nan", 150.0f, 100.0f, "the parameter's default, and what a pre alive amount without a value gives" },
    };

    for (const auto& c : cases)
    {
        zarvek::VuzizaDorAudioProcessor source;
        auto xml = firstLayoutState (source);
        auto* aliveAmount = xml->createNewChildElement ("PARAM");
        aliveAmount->setAttribute ("id", "aliveamount");
        aliveAmount->setAttribute ("value", c.stored);

        zarvek::VuzizaDorAudioProcessor processor;
        // 300 is none of the expected results, so neither amount can pass by keeping its old
        // value.
        set (processor, "aliveamount", 300.0f);
        set (processor, "busaliveamount", 300.0f);
        restoreState (processor, blockOf (*xml));
        EXPECT_EQ (plain (processor, "aliveamount"), c.aliveAmount) << c.stored << ": " << c.why;
        EXPECT_EQ (plain (processor, "busaliveamount"), c.busAliveAmount) << c.stored << ": " << c.why;
    }
}

TEST (BusHostStateMigration, StatesOfTheCurrentLayoutKeepTheirValues)
{
    zarvek::VuzizaDorAudioProcessor source;
    // 30 and 0 differ from the 100 and 2 that migration fills in, so this fails if migration
    // overwrites values that the state does hold.
    set (source, "busaliveamount", 30.0f);
    set (source, "realtimeQuality", 0.0f);

    zarvek::VuzizaDorAudioProcessor processor;
    restoreState (processor, saveState (source));
    EXPECT_EQ (plain (processor, "busaliveamount"), 30.0f);
    EXPECT_EQ (plain (processor, "realtimeQuality"), 0.0f);
}

// Well-formed XML in a valid block, so it is the root type that must get it refused. It shares the
// id "output" with the BUS and carries a console and a help switch, so a wrongly accepted block
// would show up in the checks of the test below.
juce::MemoryBlock preState()
{
    // What ZARVEK PRE saves: its own root type and parameters.
    juce::XmlElement xml ("DADERERUR");
    xml.setAttribute ("consoleGroup", "1f");
    xml.setAttribute ("followHelp", 1);
    for (const auto* id : { "input", "output", "model", "mix" })
    {
        auto* parameter = xml.createNewChildElement ("PARAM");
        parameter->setAttribute ("id", id);
        parameter->setAttribute ("value", 3.0);
    }
    return blockOf (xml);
}

TEST (BusHostStateRestore, BlocksThatAreNoBusStateChangeNothing)
{
    // JUCE's binary XML block starts with four magic bytes and a four-byte length. This one ends
    // after the magic, the next has a full header with the wrong magic, and its size of 13 is
    // given because the text contains zero bytes.
    juce::MemoryBlock truncated ("VC2!", 4);
    juce::MemoryBlock wrongMagic ("XXXX\x05\0\0\0<a/>\0", 13);
    const juce::MemoryBlock blocks[] = { preState(), truncated, wrongMagic, {} };

    for (const auto& block : blocks)
    {
        zarvek::VuzizaDorAudioProcessor processor;
        // Moved away from rest, so a refused block that resets the parameters is caught as well as
        // one that loads its own.
        set (processor, "output", -4.0f);
        const auto group = processor.connection.currentGroup();
        const auto before = saveState (processor);

        restoreState (processor, block);
        EXPECT_EQ (saveState (processor), before);
        EXPECT_EQ (processor.connection.currentGroup(), group);
        EXPECT_FALSE (processor.followHelp.load());
    }
}

} // namespace
