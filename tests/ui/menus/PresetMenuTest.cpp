/*
 * Checks what the preset menu shows, which action an id leads to and which entry is ticked. Most
 * tests run against RecordedPlugIn, whose source of callbacks only logs calls; the
 * PreBehindTheMenu tests put the PRE's real processor, preset manager and factory table behind the
 * same source. buildMenu turns a source and a list of user names into a menu, which describe
 * flattens to text for comparison. handleResult and deleteConfirmed then take a number and a Pick.
 * User preset ids count positions in the list of names, so the menu and the Pick must be made from
 * the same list.
 */
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/plugin/DadereRurPresetManager.h"
#include "plugins/DadereRur/engine/plugin/FactoryPresets.h"
#include "plugins/shared/state/ParameterStateTree.h"
#include "support/editor/JuceEnvironment.h"
#include "support/files/TemporaryConfigHome.h"
#include "ui/menus/KeldraPresetMenu.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::KeldraPresetMenu;
using zarvek::PresetMenuSource;

/** One line per entry of a menu, submenus indented: "id text [ticked]". */
juce::StringArray describe (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    juce::StringArray lines;
    // The iterator does not enter submenus by itself and stands before the first item until next()
    // is called; the recursion below handles the nesting.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators are sorted out first, since they have neither a useful id nor text to print.
        if (item.isSeparator)
            lines.add (indent + "---");
        else if (item.subMenu != nullptr)
        {
            // A submenu's heading is printed without an id, and its entries move in by two spaces,
            // as in "  2 01 - Clean Reference". Tests that look for one line must include that
            // indent.
            lines.add (indent + item.text + ":");
            lines.addArray (describe (*item.subMenu, indent + "  "));
        }
        else
            lines.add (indent + juce::String (item.itemID) + " " + item.text + (item.isTicked ? " [ticked]" : ""));
    }
    return lines;
}

/** A plug-in as the menu sees it, with every call recorded. */
struct RecordedPlugIn
{
    // The callbacks capture this, so the object must not be copied or moved once built. They read
    // the fields when called, which lets a test set the current preset or the user names after
    // construction.
    RecordedPlugIn()
    {
        source.isCurrentFactoryPreset = [this] (const juce::String& name) { return currentKind == "factory" && currentName == name; };
        source.isCurrentUserPreset = [this] (const juce::String& name) { return currentKind == "user" && currentName == name; };
        // Position 0 becomes menu id 1, so the action receives the id less one: id 3 applies index
        // 2, "02 - Alive Ready".
        source.factoryNames = { "Init PRE", "01 - Clean Reference", "02 - Alive Ready" };
        source.applyFactoryPreset = [this] (int i) { calls.add ("factory " + juce::String (i)); };
        source.userPresetNames = [this] { return userNames; };
        source.loadPreset = [this] (const juce::String& name) { calls.add ("load " + name); return loadAnswer; };
        source.deletePreset = [this] (const juce::String& name) { calls.add ("delete " + name); return deleteAnswer; };
    }

    KeldraPresetMenu::Pick pick()
    {
        // Made anew for each call, so it carries the user names as they stand then; set userNames
        // before calling it. Saving is logged as "save as".
        return { &editor, &button, source, userNames, [this] { calls.add ("save as"); } };
    }

    // Kind and name must both match for a tick; left empty, they match no entry.
    juce::String currentKind, currentName; ///< the preset in use
    juce::StringArray userNames;
    juce::String loadAnswer, deleteAnswer;
    juce::StringArray calls;
    PresetMenuSource source;
    juce::Component editor;
    juce::TextButton button;
};

// The first factory preset at the top, the others in the DEMO submenu.
const juce::String factoryEntries = "1 Init PRE\n"
                                    "DEMO - Explore the System:\n"
                                    "  2 01 - Clean Reference\n"
                                    "  3 02 - Alive Ready\n"
                                    "---\n";

// Factory ids run on into the submenu, 1 for the first preset and 2 and 3 for the others, while
// the save entry keeps its fixed id of 900.
TEST (PresetMenu, WithoutUserPresetsHoldsTheFactoryEntriesAndSaveOnly)
{
    RecordedPlugIn plugIn;
    const auto menu = KeldraPresetMenu::buildMenu (plugIn.source, {});
    EXPECT_EQ (describe (menu).joinIntoString ("\n"), factoryEntries + "900 SAVE CURRENT AS...");
}

// Load ids start at 10000 and delete ids follow straight after the last of them. With two names,
// loading B is 10000 + 1 and deleting B is 10000 + 2 + 1 = 10003, so the meaning of an id depends
// on the length of the list.
TEST (PresetMenu, UserPresetsGetLoadAndDeleteIdsAfterEachOther)
{
    RecordedPlugIn plugIn;
    const auto menu = KeldraPresetMenu::buildMenu (plugIn.source, { "A", "B" });
    EXPECT_EQ (describe (menu).joinIntoString ("\n"),
               factoryEntries +
               "LOAD USER:\n"
               "  10000 A\n"
               "  10001 B\n"
               "DELETE USER:\n"
               "  10002 A\n"
               "  10003 B\n"
               "900 SAVE CURRENT AS...");
}

TEST (PresetMenu, TicksOnlyTheEntryOfTheSameKindAndName)
{
    RecordedPlugIn plugIn;
    // The user preset bears the name of the first factory preset on purpose: comparing names alone
    // would tick id 1 as well.
    plugIn.currentKind = "user";
    plugIn.currentName = "Init PRE";
    const auto lines = describe (KeldraPresetMenu::buildMenu (plugIn.source, { "Init PRE", "B" }));
    EXPECT_FALSE (lines.contains ("1 Init PRE [ticked]"));
    EXPECT_TRUE (lines.contains ("  10000 Init PRE [ticked]"));
    EXPECT_TRUE (lines.contains ("  10002 Init PRE")) << "delete entries are never ticked";

}

TEST (PresetMenu, PicksRunTheirActionAndPutTheButtonsLightOut)
{
    struct Pick
    {
        int id;
        const char* call;
    };
    // The ids without a call are the edges: 0 is what JUCE reports for a dismissed menu, 4 is one
    // past the three factory presets, and 899 lies just below the save entry.
    for (const auto& c : { Pick { 1, "factory 0" }, Pick { 3, "factory 2" }, Pick { 10001, "load B" }, Pick { 900, "save as" },
                           Pick { 0, "" }, Pick { 4, "" }, Pick { 899, "" } })
    {
        RecordedPlugIn plugIn;
        plugIn.userNames = { "A", "B" };
        // Lit without notification, so that nothing but handleResult can act on the button. The
        // light must go out for the dismissed and the unknown ids too.
        plugIn.button.setToggleState (true, juce::dontSendNotification);

        KeldraPresetMenu::handleResult (c.id, plugIn.pick());
        EXPECT_EQ (plugIn.calls.joinIntoString (","), c.call) << "id " << c.id;
        EXPECT_FALSE (plugIn.button.getToggleState());
    }
}

TEST (PresetMenu, APickAfterTheEditorWentDoesNothing)
{
    RecordedPlugIn plugIn;
    auto pick = plugIn.pick();
    // A null editor stands for one closed while the menu or the question was still open. The
    // button pointer is still set, so the editor alone must stop both calls.
    pick.editor = nullptr;
    KeldraPresetMenu::handleResult (1, pick);
    KeldraPresetMenu::deleteConfirmed (1, pick, "A");
    EXPECT_TRUE (plugIn.calls.isEmpty());
}

TEST (PresetMenu, DeletingAsksTheManagerOnlyWhenConfirmed)
{
    RecordedPlugIn plugIn;
    plugIn.userNames = { "A", "B" };

    // The first argument is the answer to the question: 0 declines and must leave the preset
    // alone, 1 confirms.
    KeldraPresetMenu::deleteConfirmed (0, plugIn.pick(), "A");
    EXPECT_TRUE (plugIn.calls.isEmpty());

    KeldraPresetMenu::deleteConfirmed (1, plugIn.pick(), "A");
    EXPECT_EQ (plugIn.calls.joinIntoString (","), "delete A");
}

/** The PRE's own processor, preset manager and factory table behind the menu. */
struct PreBehindTheMenu : testing::Test
{
    // Declared first so that the temporary configuration folder exists before the processor and
    // the manager are built, and outlives both.
    zarvek::test::TemporaryConfigHome home;
    zarvek::DadereRurAudioProcessor processor;
    zarvek::DadereRurPresetManager manager { processor.parameters };
    // Refers to the processor and the manager, so it has to come after them in the order of
    // declaration.
    PresetMenuSource source = KeldraPresetMenu::sourceFor (processor, manager, zarvek::pre::factoryPresets);
    juce::Component editor;
    juce::TextButton button;

    // The names are read from the manager on every call, so a preset saved or deleted before is
    // taken into account. The save action is left empty, so id 900 must not be picked through
    // this.
    KeldraPresetMenu::Pick pick() { return { &editor, &button, source, manager.getUserPresetNames(), {} }; }

    juce::File presetFile (const juce::String& fileName) const
    {
        // Appends the extension to the name exactly as given, without the cleaning that savePreset
        // does; that is how a test reaches a file such as "Bass?".
        return manager.getPresetFolder().getChildFile (fileName + zarvek::DadereRurPresetManager::extension);
    }
};

TEST_F (PreBehindTheMenu, AFactoryPresetPickedIsTheOneTickedNext)
{
    // Id 4 is index 3 of the factory table, "03 - Drum Bite", because index 0 is the Init preset.
    KeldraPresetMenu::handleResult (4, pick());
    const auto lines = describe (KeldraPresetMenu::buildMenu (source, {}));
    EXPECT_TRUE (lines.contains ("  4 03 - Drum Bite [ticked]"));
    // The first and the last tick sit at the same position, so there is exactly one; the line
    // above has already shown that there is at least one.
    EXPECT_EQ (lines.joinIntoString ("\n").indexOf ("[ticked]"), lines.joinIntoString ("\n").lastIndexOf ("[ticked]"));
}

TEST_F (PreBehindTheMenu, TheCurrentUserPresetIsTickedAfterLoadingIt)
{
    juce::String saved;
    ASSERT_EQ (manager.savePreset ("Vocal", saved), "");
    // Saving makes the new preset the current one. Moving to a factory preset first ensures that
    // the tick seen later comes from loading.
    processor.applyFactoryPreset (1);

    auto p = pick();
    KeldraPresetMenu::handleResult (KeldraPresetMenu::firstUserPresetId, p);
    EXPECT_TRUE (describe (KeldraPresetMenu::buildMenu (source, p.userNames)).contains ("  10000 Vocal [ticked]"));
}

/** The identity the PRE stores compares exactly, kind and name: a user preset
    named as a factory row is not that row, nor is the row's name in other case. */
TEST_F (PreBehindTheMenu, TicksOnlyThePresetOfTheSameKindAndName)
{
    const auto ticked = [this] (const juce::String& kind, const juce::String& name)
    {
        // Writes the identity straight into the state without applying a preset, so only the
        // comparison is tested. The menu is built without user names, so any tick must be on a
        // factory row.
        zarvek::setPresetIdentity (processor.parameters.state, kind, name);
        return describe (KeldraPresetMenu::buildMenu (source, {})).joinIntoString ("\n").contains ("[ticked]");
    };
    EXPECT_TRUE (ticked ("factory", "Init PRE"));
    EXPECT_FALSE (ticked ("user", "Init PRE"));
    EXPECT_FALSE (ticked ("factory", "init pre"));
}

/** Deleting the user preset in use leaves no entry ticked; deleting another
    keeps the one in use ticked. */
TEST_F (PreBehindTheMenu, DeletingThePresetInUseLeavesNothingTicked)
{
    juce::String saved;
    ASSERT_EQ (manager.savePreset ("A", saved), "");
    ASSERT_EQ (manager.savePreset ("B", saved), "");
    // The preset saved last is the one in use, which makes A the other preset and B the current
    // one in the steps below.
    ASSERT_TRUE (manager.isCurrentUserPreset ("B"));

    // Each deletion gets a fresh pick, so the second one no longer lists A.
    KeldraPresetMenu::deleteConfirmed (1, pick(), "A");
    EXPECT_TRUE (manager.isCurrentUserPreset ("B"));
    EXPECT_EQ (processor.parameters.state["dadereRursetName"].toString(), "B");

    KeldraPresetMenu::deleteConfirmed (1, pick(), "B");
    EXPECT_FALSE (describe (KeldraPresetMenu::buildMenu (source, manager.getUserPresetNames())).joinIntoString ("\n").contains ("[ticked]"));
    // Both halves of the stored identity must be cleared: a kind or name left behind could match a
    // preset again later.
    EXPECT_EQ (processor.parameters.state["dadereRursetKind"].toString(), "");
    EXPECT_EQ (processor.parameters.state["dadereRursetName"].toString(), "");
}

TEST_F (PreBehindTheMenu, DeletingAListedPresetRemovesExactlyThatFile)
{
    // A file another program saved under a name our cleaning would change.
    ASSERT_TRUE (presetFile ("Bass?").create());
    juce::String saved;
    // savePreset turns the name into "Bass-", so two files now exist that differ only by the
    // cleaning.
    ASSERT_EQ (manager.savePreset ("Bass?", saved), "");
    ASSERT_EQ (saved, "Bass-");

    auto p = pick();
    ASSERT_TRUE (p.userNames.contains ("Bass?"));
    // The name goes to the manager as listed. Were it cleaned on the way, "Bass-" would be deleted
    // and "Bass?" would stay.
    KeldraPresetMenu::deleteConfirmed (1, p, "Bass?");

    EXPECT_FALSE (presetFile ("Bass?").exists());
    EXPECT_TRUE (presetFile ("Bass-").existsAsFile());
}
} // namespace
