// How the kit finds a control's help: the editor's entries, then the kit's own, the
// notes, the fall-backs and the languages. The products' entries are tested with
// their editors.
#include "ui/KitProfiles.h"
#include "support/HelpTextRules.h"
#include "support/JuceEnvironment.h"
#include "ui/help/FlyingHelp.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::FlyingHelp;

// The literals in this source hold umlauts, accents and curly quotes as UTF-8 bytes;
// juce::String's plain constructor from const char* expects ASCII, so such texts must go through
// here.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// The line expected at the end of every English answer about a slider; the tests on sliders append
// it after a line feed.
const char* sliderNoteEn = "Drag to adjust; Shift for fine control. Double-click: INIT.";

/** The help of an editor with the given profile, asked about free-standing controls. */
struct HelpOf
{
    // Without an argument the help knows no entries of an editor, so answers come from the kit;
    // pass tourProfile() to have an editor's own entries searched as well.
    explicit HelpOf (const zarvek::help::Profile& profile = zarvek::test::plainProfile()) : help (editor, profile) {}

    juce::String textFor (juce::Component& control, int language = 0) const { return help.helpTextFor (control, language); }

    /** A button of that component name. */
    juce::String textForButton (const char* name, int language = 0) const
    {
        // The button gets neither text, title nor tooltip, so its component name is the only thing
        // an answer can be found by.
        juce::TextButton button;
        button.setName (name);
        return textFor (button, language);
    }

    // The help is constructed with this component and must therefore be declared after it: members
    // are built in order of declaration and destroyed in reverse.
    juce::Component editor;
    FlyingHelp help;
};

struct FoundCase
{
    // Serves as the button's component name and, reduced to letters and digits, as the name of the
    // test case, so two cases must not reduce to the same word.
    const char* name;
    const char* expected;
};

class HelpEntryFound : public testing::TestWithParam<FoundCase> {};

// The first entry whose keyword occurs in the key wins, the editor's before the kit's.
TEST_P (HelpEntryFound, IsTheFirstWhoseKeywordTheKeyHolds)
{
    EXPECT_EQ (HelpOf (zarvek::test::tourProfile()).textForButton (GetParam().name), GetParam().expected);
}

// Order decides here: "HEADER MIX LINK" also holds "MIX" and "Reset peak and loudness meters" also
// holds "METER", yet each must get the earlier entry. "SIZE" and "Window size S" expect the same
// words, so the case of the letters must not matter.
INSTANTIATE_TEST_SUITE_P (
    Keys, HelpEntryFound,
    testing::Values (FoundCase { "HEADER MIX LINK", "Links the mixes." }, // before "MIX"
                     FoundCase { "MIX", "Blends the two." },
                     FoundCase { "SIZE", "Own words." }, // the editor's words for a kit entry
                     FoundCase { "Window size S", "Own words." },
                     // The kit's own: "PRESET" before "RESET", "RESET" before "METER".
                     FoundCase { "HEADER PRESET", "Own presets: SAVE CURRENT AS, enter a name, SAVE. Recall with LOAD USER." },
                     FoundCase { "Reset peak and loudness meters", "Clear peak holds and accumulated loudness history." },
                     FoundCase { "METER", "Switch the meter display between level, loudness and stereo image." }),
    [] (const testing::TestParamInfo<FoundCase>& info) { return zarvek::test::alphanumericNameOf (info.param.name); });

TEST (HelpTexts, WithoutEntriesOfItsOwnAnEditorSpeaksTheKitsWords)
{
    // The same button name answers "Own words." under the tour profile, which shows that the
    // profile alone makes the difference.
    EXPECT_EQ (HelpOf().textForButton ("Window size S"), "Change the editor size; audio quality stays the same.");
}

TEST (HelpTexts, ABadgeNamesItselfFirst)
{
    HelpOf help (zarvek::test::tourProfile());
    // The constructor sets both the name and the visible text to "73"; setName then replaces the
    // name only, so the text on the badge stays "73".
    juce::TextButton badge ("73");
    badge.setName ("CIRCUIT 73");
    EXPECT_EQ (help.textFor (badge, 1), utf8 ("73: Wählt diesen."));
}

TEST (HelpTexts, AnEditorsNoteFollowsTheExplanationOfItsControlOnlyAndTheSliderNoteComesLast)
{
    // INPUT has a note in the tour profile and MIX has none, so one help object shows both shapes:
    // explanation, note, slider line, or just explanation and slider line.
    juce::Slider input, mix;
    input.setName ("INPUT");
    mix.setName ("MIX");

    const HelpOf noted (zarvek::test::tourProfile());
    // The first piece is wrapped in juce::String because two plain literals cannot be joined with
    // +.
    EXPECT_EQ (noted.textFor (input), juce::String ("Drives the input into the circuit: the more level, the stronger its colour and its saturation.\nA note.\n") + sliderNoteEn);
    EXPECT_EQ (noted.textFor (input, 2),
               utf8 ("Attaque l’entrée du circuit : plus il y a de niveau, plus sa couleur et sa saturation sont fortes.\nUne note.\nGlissez pour régler ; Maj pour affiner. Double-clic : INIT."));
    EXPECT_EQ (noted.textFor (mix), juce::String ("Blends the two.\n") + sliderNoteEn);
}

TEST (HelpTexts, UnknownControlsFallBackToTheirTooltipThenTheirTitle)
{
    HelpOf kit;
    juce::TextButton plain;
    // The button has no name to match. The title stays set when the tooltip is added below, so the
    // second answer proves that the tooltip outranks it.
    plain.setTitle ("Something new");
    EXPECT_EQ (kit.textFor (plain), "Something new");

    plain.setTooltip ("Untranslated tip.");
    // Asked in German, the tip still comes back as written: a fall-back text is not translated.
    EXPECT_EQ (kit.textFor (plain, 1), "Untranslated tip.");
}

struct LanguageCase
{
    // Index of the help language: 0 English, 1 German, 2 French, 3 Spanish. Other values are
    // allowed and are clamped to the nearest end.
    int language;
    const char* text;
    const char* sliderNote;
};

class HelpTextLanguages : public testing::TestWithParam<LanguageCase> {};

TEST_P (HelpTextLanguages, SelectTheTextAndClampOutOfRangeIndices)
{
    HelpOf kit;
    // A slider is used so that the answer has two parts, the entry's text and the slider line, and
    // both must follow the same language.
    juce::Slider language;
    language.setName ("Help language");
    EXPECT_EQ (kit.textFor (language, GetParam().language), utf8 (GetParam().text) + "\n" + utf8 (GetParam().sliderNote));
}

// The outer cases test the clamping: -1 must read like 0 and 7 like 3.
INSTANTIATE_TEST_SUITE_P (
    Languages, HelpTextLanguages,
    testing::Values (
        LanguageCase { -1, "Language for welcome, introduction and Flying Help.", "Drag to adjust; Shift for fine control. Double-click: INIT." },
        LanguageCase { 0, "Language for welcome, introduction and Flying Help.", "Drag to adjust; Shift for fine control. Double-click: INIT." },
        LanguageCase { 1, "Sprache für Willkommen, Einführung und Flying Help.", "Ziehen zum Einstellen; Shift für Feineinstellung. Doppelklick: INIT." },
        LanguageCase { 2, "Langue de l’accueil, de la visite et de l’aide contextuelle.", "Glissez pour régler ; Maj pour affiner. Double-clic : INIT." },
        LanguageCase { 3, "Idioma de bienvenida, introducción y ayuda contextual.", "Arrastra para ajustar; Mayús para ajuste fino. Doble clic: INIT." },
        LanguageCase { 7, "Idioma de bienvenida, introducción y ayuda contextual.", "Arrastra para ajustar; Mayús para ajuste fino. Doble clic: INIT." }));

TEST (HelpTexts, TheKitsEntriesAndThoseBothEditorsShareKeepTheRules)
{
    // Each of the kit's own controls, asked in every language.
    const char* names[] = { "REALTIME", "BREATHE", "COLOUR", "LANGUAGE", "SIZE", "PRESET", "RESET", "METER", "HELP",
                            "INTRODUCTION", "OPTIONS", "CLOSE", "PRODUCT INFORMATION" };
    const HelpOf kit;
    for (const char* name : names)
    {
        zarvek::help::Translations texts;
        // The translations hold bare pointers, so the strings behind them are kept in "held". Each
        // string is stored before its c_str() is taken and is not changed afterwards, which keeps
        // the pointers valid until the rules have been checked.
        std::array<std::string, 4> held;
        for (int language = 0; language < 4; ++language)
        {
            held[(std::size_t) language] = kit.textForButton (name, language).toStdString();
            texts[(std::size_t) language] = held[(std::size_t) language].c_str();
        }
        zarvek::test::expectHelpTextRules (texts, name);
    }

    namespace both = zarvek::help::bothEditors;
    for (const auto* entry : { &both::gainMatch, &both::consoleAssignment, &both::mixLink, &both::output })
        zarvek::test::expectHelpTextRules (entry->texts, entry->keywords[0]);
    // Passed as it is, without a texts member, and labelled by a literal because there is no
    // keyword list to take the label from.
    zarvek::test::expectHelpTextRules (both::drive, "drive");
}
} // namespace
