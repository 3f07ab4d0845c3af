/*
 * Checks how a processor writes its state for the host and what it accepts when a state comes
 * back. Most tests save a real instance, edit the XML inside the block where an old or odd state
 * is needed, restore it and read the parameters and instance settings. The console group, model
 * hold and help settings live outside the parameters and travel as attributes of the root element.
 * Blocks that are damaged, foreign, too large or too deep must leave the instance exactly as it
 * was, while states lacking newer entries are filled in.
 */
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "support/audio/NonFiniteValues.h"
#include "support/audio/StateBlocks.h"
#include "support/editor/JuceEnvironment.h"
#include "support/files/NestedXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{
using zarvek::test::blockOf;
using zarvek::test::restoreState;
using zarvek::test::saveState;
using zarvek::test::stateXml;
using zarvek::test::storedValue;

// Gives the value in plain units, such as 50 for 50 Hz, not the normalised one.
float plain (zarvek::DadereRurAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

TEST (HostStateSave, NewInstanceSavesItsSettingsButNoConsole)
{
    zarvek::DadereRurAudioProcessor processor;
    // Switched on so that the saved 0 below must come from saving, not from the default.
    processor.setParameterValueWithGesture ("levelmatch", 1.0f);

    const auto block = saveState (processor);
    const auto xml = stateXml (block);
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->getTagName(), "DADERERUR");
    EXPECT_EQ (xml->getStringAttribute ("dadereRursetKind"), "factory");
    EXPECT_EQ (xml->getStringAttribute ("dadereRursetName"), "Init PRE");
    EXPECT_EQ (xml->getStringAttribute ("followHelp"), "0");
    EXPECT_EQ (xml->getStringAttribute ("helpLanguage"), "0");
    EXPECT_EQ (xml->getStringAttribute ("modelHold"), "0");
    // Without a console the attribute is left out altogether instead of being written as 0.
    EXPECT_FALSE (xml->hasAttribute ("consoleGroup"));
    EXPECT_EQ (storedValue (*xml, "levelmatch"), 0.0) << "the one-shot is never saved on";
    EXPECT_FLOAT_EQ (static_cast<float> (storedValue (*xml, "headroom")), 20.4f);
    // One child element for each of the sixteen parameters, so this count changes with the
    // parameter table.
    EXPECT_EQ (xml->getNumChildElements(), 16);

    // Saving changes nothing in the instance.
    EXPECT_EQ (plain (processor, "levelmatch"), 1.0f);
    // The settings are added to what is saved, not to the live tree, where they could grow stale
    // beside the members that hold them.
    EXPECT_FALSE (processor.parameters.state.hasProperty ("followHelp"));
}

// The layout is four bytes of magic, a four-byte little-endian text length, the text, then a zero
// byte. The length counts the text alone, so the block is 4 + 4 + 1 = 9 bytes longer.
TEST (HostStateSave, BlockIsTheFrameworksBinaryXml)
{
    zarvek::DadereRurAudioProcessor processor;
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    // Has to stop here on a short block, since the checks below read fixed offsets and the last
    // byte.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (length + 9, block.getSize());
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    EXPECT_EQ (std::memcmp (bytes + 8, "<?xml", 5), 0);
}

TEST (HostStateSave, ConsoleGroupIsLowerCaseHexadecimal)
{
    zarvek::DadereRurAudioProcessor processor;
    processor.setConsoleGroup (0x1f);
    EXPECT_EQ (stateXml (saveState (processor))->getStringAttribute ("consoleGroup"), "1f");

    // Needs all sixteen digits and has the top bit set, so an id cut to 32 bits or treated as
    // signed would show.
    processor.setConsoleGroup (0xfedcba9876543210ull);
    EXPECT_EQ (stateXml (saveState (processor))->getStringAttribute ("consoleGroup"), "fedcba9876543210");
}

// The configuring function is applied to the original only; the restored instance must get
// everything from the block.
struct RoundTripCase
{
    const char* what;
    std::function<void (zarvek::DadereRurAudioProcessor&)> configure;
};

// Makes a failing case print its name instead of the raw bytes of the struct.
void PrintTo (const RoundTripCase& c, std::ostream* os) { *os << c.what; }

class HostStateRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Equal blocks alone would miss a setting that is neither saved nor restored, so the live values
// are compared as well. No case may switch "levelmatch" on: it is saved as off, so original and
// restored would differ.
TEST_P (HostStateRoundTrip, RestoreAndResaveGivesTheSameBlock)
{
    zarvek::DadereRurAudioProcessor original;
    GetParam().configure (original);
    const auto first = saveState (original);

    zarvek::DadereRurAudioProcessor restored;
    restoreState (restored, first);

    EXPECT_EQ (saveState (restored), first);
    for (auto* parameter : original.getParameters())
        EXPECT_EQ (parameter->getValue(), restored.getParameters()[parameter->getParameterIndex()]->getValue())
            << parameter->getName (32);
    EXPECT_EQ (restored.followHelp.load(), original.followHelp.load());
    EXPECT_EQ (restored.helpLanguage.load(), original.helpLanguage.load());
    EXPECT_EQ (restored.connection.currentGroup(), original.connection.currentGroup());
    EXPECT_EQ (restored.connection.modelHold.load(), original.connection.modelHold.load());
}

// Test names may hold only letters, digits and underscores, so the spaces in the case names are
// replaced.
INSTANTIATE_TEST_SUITE_P (
    Cases, HostStateRoundTrip,
    testing::Values (
        RoundTripCase { "fresh", [] (auto&) {} },
        RoundTripCase { "parameters", [] (zarvek::DadereRurAudioProcessor& p)
                        {
                            p.setParameterValueWithGesture ("model", 6.0f);
                            p.setParameterValueWithGesture ("input", -3.5f);
                            p.setParameterValueWithGesture ("lowcutfreq", 123.4f);
                            p.setParameterValueWithGesture ("lowcutenabled", 1.0f);
                            // Away from the default of 2, so the restored instance cannot pass by
                            // having kept its own.
                            p.setParameterValueWithGesture ("bounceQuality", 0.0f);
                            p.setParameterValueWithGesture ("eco", 1.0f);
                        } },
        RoundTripCase { "help", [] (zarvek::DadereRurAudioProcessor& p)
                        {
                            p.followHelp = true;
                            // Has to lie within 0 to 3, because restoring limits the language to
                            // that range.
                            p.helpLanguage = 2;
                        } },
        RoundTripCase { "console", [] (zarvek::DadereRurAudioProcessor& p)
                        {
                            p.setConsoleGroup (0x1f);
                            p.connection.modelHold = true;
                        } },
        RoundTripCase { "factory preset", [] (zarvek::DadereRurAudioProcessor& p) { p.applyFactoryPreset (9); } }),
    [] (const auto& info) { return juce::String (info.param.what).replaceCharacter (' ', '_').toStdString(); });

// The same instance is restored twice: first it joins 0x1f, then a state without the attribute
// takes it out again. A missing group therefore means "no console", not "keep the present one".
TEST (HostStateRestore, ConsoleFollowsTheSavedGroup)
{
    zarvek::DadereRurAudioProcessor inConsole;
    inConsole.setConsoleGroup (0x1f);

    zarvek::DadereRurAudioProcessor other;
    restoreState (other, saveState (inConsole));
    EXPECT_EQ (other.connection.currentGroup(), 0x1fu);

    zarvek::DadereRurAudioProcessor outside;
    restoreState (other, saveState (outside));
    EXPECT_EQ (other.connection.currentGroup(), 0u) << "a state without a console leaves it";
}

TEST (HostStateRestore, ConsoleGroupTextThatIsNoIdJoinsNoConsole)
{
    struct Case { const char* text; std::uint64_t group; };
    // Either letter case is read, but the whole text must be hexadecimal digits. The last text has
    // seventeen digits, one more than 64 bits can hold, and is refused rather than cut. A group of
    // 0 stands for no console.
    const Case cases[] = {
        { "1F", 0x1f }, { "1f", 0x1f },
        // Read digit by digit these would have joined console 0x1f or 0x11.
        { "1g", 0 }, { "0x1f", 0 }, { " 1f", 0 }, { "1-1", 0 }, { "", 0 }, { "11112222333344445", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        zarvek::DadereRurAudioProcessor processor;
        // Starting in another console tells leaving apart from ignoring: a bad text must end at 0,
        // not stay at 0x77.
        processor.setConsoleGroup (0x77);
        auto xml = stateXml (saveState (processor));
        xml->setAttribute ("consoleGroup", c.text);

        restoreState (processor, blockOf (*xml));
        EXPECT_EQ (processor.connection.currentGroup(), c.group);
    }
}

// A restored tree arrives with these attributes on its root. They have to be taken off once read,
// so that the members stay the only place that holds them.
TEST (HostStateRestore, InstanceSettingsDoNotStayInTheLiveTree)
{
    zarvek::DadereRurAudioProcessor saved;
    saved.followHelp = true;
    saved.setConsoleGroup (0x2a);

    zarvek::DadereRurAudioProcessor restored;
    restoreState (restored, saveState (saved));

    for (const auto* property : { "followHelp", "helpLanguage", "consoleGroup", "modelHold" })
        EXPECT_FALSE (restored.parameters.state.hasProperty (property)) << property;
}

TEST (HostStateRestore, OneShotGainMatchComesBackOff)
{
    zarvek::DadereRurAudioProcessor saved;
    // Set by hand in the XML, because saving writes this entry as 0 even when it is on.
    auto xml = stateXml (saveState (saved));
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == "levelmatch")
            child->setAttribute ("value", 1.0);

    zarvek::DadereRurAudioProcessor restored;
    restoreState (restored, blockOf (*xml));
    EXPECT_EQ (plain (restored, "levelmatch"), 0.0f);
}

TEST (HostStateRestore, ValuesThatAreNoNumberLoadAsTheDefault)
{
    zarvek::DadereRurAudioProcessor processor;
    const auto saved = stateXml (saveState (processor));
    // Each starting value differs from its parameter's default of 0, so a bad text that was merely
    // skipped would leave it standing and fail.
    for (const auto& [id, before] : { std::pair { "output", 6.0f }, std::pair { "model", 4.0f }, std::pair { "lowcut", 6.0f } })
    {
        SCOPED_TRACE (id);
        // The id is copied into the lambda by name because C++17 does not let a lambda capture a
        // structured binding directly.
        zarvek::test::expectNonFiniteValuesLoadAsTheDefault (processor.parameters, id, before, [&, id = id] (const char* text)
                                                             { restoreState (processor, blockOf (zarvek::test::withValueText (*saved, id, text))); });
    }
}

TEST (HostStateRestore, HelpLanguageIsLimited)
{
    // Limited to 0 to 3: 9 becomes 3, -2 becomes 0, and 1 passes unchanged.
    for (const auto& [stored, expected] : { std::pair { 9, 3 }, std::pair { -2, 0 }, std::pair { 1, 1 } })
    {
        zarvek::DadereRurAudioProcessor processor;
        auto xml = stateXml (saveState (processor));
        xml->setAttribute ("helpLanguage", stored);
        restoreState (processor, blockOf (*xml));
        EXPECT_EQ (processor.helpLanguage.load(), expected) << stored;
    }
}

/** A block a host might hand back that is not a PRE state. */
struct ForeignBlock
{
    const char* what;
    // A function rather than a block, so that processors and very large texts are made when the
    // case runs, not when the cases are registered.
    std::function<juce::MemoryBlock()> make;
};

juce::MemoryBlock rawBlock (const std::vector<unsigned char>& bytes) { return { bytes.data(), bytes.size() }; }

// Overwrites bytes 4 to 7, the length field, in a copy. The text behind it stays whole, so only
// the stated length is wrong.
juce::MemoryBlock withLength (const juce::MemoryBlock& block, std::int32_t length)
{
    auto copy = block;
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (length));
    copy.copyFrom (&littleEndian, 4, 4);
    return copy;
}

// Its input of 9 dB differs from the -6 dB of the instance under test, so a block accepted by
// mistake changes the outcome.
juce::MemoryBlock goodState()
{
    zarvek::DadereRurAudioProcessor other;
    other.setParameterValueWithGesture ("input", 9.0f);
    return saveState (other);
}

/** A block in the framework's binary XML form around any text. */
juce::MemoryBlock textBlock (const std::string& text)
{
    // Writes the header by hand because the text may be something no XML tree could produce, such
    // as endless entities. The length leaves out the closing zero byte.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return block;
}

/** A PRE state whose root holds a chain of `depth` nested elements besides its parameters. */
std::string stateNestedTo (int depth, const std::string& parameters = "")
{
    // The root counts as a level, hence depth - 1: for 17 the root holds a chain of 16. The
    // parameters sit directly under the root and do not deepen it.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DADERERUR>" + parameters + zarvek::test::nestedElements (depth - 1) + "</DADERERUR>";
}

void PrintTo (const ForeignBlock& c, std::ostream* os) { *os << c.what; }

class HostStateForeignBlock : public testing::TestWithParam<ForeignBlock> {};

// Gives the instance a parameter, a console group and a help setting that differ from a fresh one,
// then compares whole saved blocks. A restore that reset or applied just part of the state before
// refusing would be caught.
TEST_P (HostStateForeignBlock, IsIgnored)
{
    zarvek::DadereRurAudioProcessor processor;
    processor.setParameterValueWithGesture ("input", -6.0f);
    processor.setConsoleGroup (0x77);
    processor.followHelp = true;
    const auto before = saveState (processor);

    const auto block = GetParam().make();
    restoreState (processor, block);

    EXPECT_EQ (saveState (processor), before);
    // Also asks the live connection, so leaving and rejoining states are judged by the member
    // itself and not just by what is saved.
    EXPECT_EQ (processor.connection.currentGroup(), 0x77u);
}

// Each block breaks one thing: the header, the length, the XML, the root's tag or a limit on size,
// depth or entities. The deep and large ones carry an input of 3 dB, which would show if they were
// read.
INSTANTIATE_TEST_SUITE_P (
    Cases, HostStateForeignBlock,
    testing::Values (
        ForeignBlock { "empty", [] { return juce::MemoryBlock(); } },
        ForeignBlock { "eight bytes", [] { return rawBlock ({ 'V', 'C', '2', '!', 1, 0, 0, 0 }); } },
        ForeignBlock { "wrong magic", [] { auto b = goodState(); b[0] = 'X'; return b; } },
        ForeignBlock { "zero length", [] { return withLength (goodState(), 0); } },
        ForeignBlock { "negative length", [] { return withLength (goodState(), -5); } },
        ForeignBlock { "not xml", [] { return rawBlock ({ 'V', 'C', '2', '!', 4, 0, 0, 0, '<', '<', '<', '<', 0 }); } },
        ForeignBlock { "bus state", []
                       {
                           auto xml = stateXml (goodState());
                           // Everything below the root stays valid, so the tag name alone must be
                           // enough to refuse it.
                           xml->setTagName ("VUZIZADOR");
                           return blockOf (*xml);
                       } },
        // Past the framework parser's stack (its recursion ends the host at about 33,000 levels)
        // and past the time a message thread may spend (thousands of levels took seconds).
        ForeignBlock { "nested 33000 deep", [] { return textBlock (stateNestedTo (33000, "<PARAM id=\"input\" value=\"3\"/>")); } },
        ForeignBlock { "nested one level too deep", [] { return textBlock (stateNestedTo (17, "<PARAM id=\"input\" value=\"3\"/>")); } },
        ForeignBlock { "larger than a mebibyte", []
                       {
                           std::string parameters;
                           // Stops at the first size above 1,048,576 bytes. The shift binds
                           // tighter than the comparison, so no brackets are needed.
                           while (parameters.size() <= 1u << 20)
                               parameters += "<PARAM id=\"input\" value=\"3\"/>";
                           // A depth of 2 is well within the nesting limit, so the size alone
                           // decides.
                           return textBlock (stateNestedTo (2, parameters));
                       } },
        ForeignBlock { "entities that expand without end", []
                       {
                           // The two entities name each other twice, so each round of expansion
                           // doubles the work and there is no end to reach.
                           return textBlock ("<?xml version=\"1.0\"?>\n<!DOCTYPE DADERERUR [<!ENTITY a \"&b;&b;\"><!ENTITY b \"&a;&a;\">]>"
                                             "<DADERERUR dadereRursetName=\"&a;\"><PARAM id=\"input\" value=\"3\"/></DADERERUR>");
                       } }),
    [] (const auto& info) { return juce::String (info.param.what).replaceCharacter (' ', '_').toStdString(); });

/** An old state: today's state without the entries that a migration adds. */
struct MigrationCase
{
    const char* what;
    // Values are written after the removals and only into entries that still exist; an id listed
    // in both would be passed over silently.
    std::vector<std::pair<const char*, double>> storedEntries;
    std::vector<const char*> removedEntries;
    std::vector<std::pair<const char*, float>> expected;
};

void PrintTo (const MigrationCase& c, std::ostream* os) { *os << c.what; }

class HostStateMigration : public testing::TestWithParam<MigrationCase> {};

TEST_P (HostStateMigration, AddsWhatIsMissing)
{
    const auto& c = GetParam();
    zarvek::DadereRurAudioProcessor source;
    auto xml = stateXml (saveState (source));
    for (const auto* id : c.removedEntries)
        for (auto* child : xml->getChildIterator())
            if (child->getStringAttribute ("id") == id)
            {
                xml->removeChildElement (child, true);
                // Removing deletes the child, so the iterator must not move on from it. Leaving
                // the loop also limits the removal to one entry per id.
                break;
            }
    for (const auto& [id, value] : c.storedEntries)
        for (auto* child : xml->getChildIterator())
            if (child->getStringAttribute ("id") == id)
                child->setAttribute ("value", value);

    zarvek::DadereRurAudioProcessor processor;
    restoreState (processor, blockOf (*xml));

    for (const auto& [id, value] : c.expected)
        EXPECT_NEAR (plain (processor, id), value, 1.0e-3f) << id;
}

// Together with the two qualities below, these are the parameters with version hint 2, the ones an
// older state lacks.
const std::vector<const char*> newerLowCut { "lowcutfreq", "lowcutenabled" };
const std::vector<const char*> newerQualities { "realtimeQuality", "bounceQuality" };

// The old low cut choice supplies the frequency: 1 gives 30 Hz, 6 gives 80, 12 gives 400, and 0
// gives the default of 50. The new switch stays off even for choice 6, which keeps its own value.
// Missing qualities do not simply take their defaults: realtime becomes 1 whether eco is on or
// off, while bounce becomes 0 with eco on and 2 with it off. Entries already present win over all
// of this, as the last case shows with 222 Hz.
INSTANTIATE_TEST_SUITE_P (
    Cases, HostStateMigration,
    testing::Values (
        MigrationCase { "lowcut_80", { { "lowcut", 6 } }, newerLowCut, { { "lowcutfreq", 80.0f }, { "lowcutenabled", 0.0f }, { "lowcut", 6.0f } } },
        MigrationCase { "lowcut_off", { { "lowcut", 0 } }, newerLowCut, { { "lowcutfreq", 50.0f }, { "lowcutenabled", 0.0f } } },
        MigrationCase { "lowcut_400", { { "lowcut", 12 } }, newerLowCut, { { "lowcutfreq", 400.0f } } },
        MigrationCase { "lowcut_30", { { "lowcut", 1 } }, newerLowCut, { { "lowcutfreq", 30.0f } } },
        MigrationCase { "eco_on", { { "eco", 1 } }, newerQualities, { { "realtimeQuality", 1.0f }, { "bounceQuality", 0.0f }, { "eco", 1.0f } } },
        MigrationCase { "eco_off", { { "eco", 0 } }, newerQualities, { { "realtimeQuality", 1.0f }, { "bounceQuality", 2.0f } } },
        MigrationCase { "current_state_unchanged",
                        { { "lowcut", 6 }, { "eco", 1 }, { "lowcutfreq", 222.0 }, { "lowcutenabled", 1 }, { "realtimeQuality", 0 }, { "bounceQuality", 1 } },
                        {},
                        { { "lowcutfreq", 222.0f }, { "lowcutenabled", 1.0f }, { "realtimeQuality", 0.0f }, { "bounceQuality", 1.0f } } }),
    [] (const auto& info) { return std::string (info.param.what); });

// Looks at the quality in force rather than the parameter. With eco on, the realtime parameter
// migrates to 1, yet the getter must report 0, so the two may not be used interchangeably.
TEST (HostStateMigration, EcoStateKeepsEcoAsTheRealtimeQuality)
{
    zarvek::DadereRurAudioProcessor source;
    auto xml = stateXml (saveState (source));
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == "eco")
            child->setAttribute ("value", 1.0);
    for (const auto* id : newerQualities)
        xml->removeChildElement (xml->getChildByAttribute ("id", id), true);

    zarvek::DadereRurAudioProcessor processor;
    restoreState (processor, blockOf (*xml));
    EXPECT_EQ (processor.getRealtimeQuality(), 0);
    EXPECT_EQ (processor.getBounceQuality(), 0);
}

TEST (HostStateRestore, ModelHoldFollowsTheState)
{
    zarvek::DadereRurAudioProcessor held;
    held.connection.modelHold = true;

    zarvek::DadereRurAudioProcessor processor;
    restoreState (processor, saveState (held));
    EXPECT_TRUE (processor.connection.modelHold.load());

    auto xml = stateXml (saveState (processor));
    // The instance is still holding from the restore above, so this shows that a missing attribute
    // switches the hold off instead of leaving it.
    xml->removeAttribute ("modelHold");
    restoreState (processor, blockOf (*xml));
    EXPECT_FALSE (processor.connection.modelHold.load());
}

// The counterpart of the refused depth of 17: sixteen levels, root included, are still read. The
// pair fixes the limit from both sides, so moving it means changing both tests.
TEST (HostStateRestore, AStateAtTheNestingLimitIsRead)
{
    zarvek::DadereRurAudioProcessor processor;
    restoreState (processor, textBlock (stateNestedTo (16, "<PARAM id=\"input\" value=\"3\"/>")));
    EXPECT_EQ (plain (processor, "input"), 3.0f);
}
} // namespace
