#include "ui/KitProfiles.h"
#include "support/JuceEnvironment.h"
#include "ui/help/FlyingHelp.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::FlyingHelp;

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

const char* sliderNoteEn = "Drag to adjust; Shift for fine control. Double-click: INIT.";
const char* driveEn = "Input drive into the circuit: more level produces stronger colour and saturation.";

/** The help of an editor with the given profile, asked about free-standing controls. */
struct HelpOf
{
    explicit HelpOf (const zarvek::help::Profile& profile = zarvek::test::plainProfile()) : help (editor, profile) {}

    juce::String textFor (juce::Component& control, int language = 0) const { return help.helpTextFor (control, language); }

    juce::Component editor;
    FlyingHelp help;
};

TEST (HelpTexts, LongerKeywordsWinOverTheShorterOnesTheyContain)
{
    HelpOf pre;
    juce::TextButton preset;
    preset.setName ("HEADER PRESET");
    EXPECT_EQ (pre.textFor (preset), "Own presets: SAVE CURRENT AS, enter a name, SAVE. Recall with LOAD USER.");

    juce::TextButton mixLink;
    mixLink.setName ("HEADER MIX LINK");
    EXPECT_TRUE (pre.textFor (mixLink).startsWith ("Enable shared console-load interaction"));
}

TEST (HelpTexts, AnEditorsOwnWordsReplaceOnlyTheEntryTheyName)
{
    juce::TextButton alive;
    alive.setName ("HEADER ALIVE");
    juce::Slider preAlive;
    preAlive.setName ("PRE ALIVE");

    EXPECT_EQ (HelpOf().textFor (alive),
               "Add subtle supply response and stereo movement. In a connected console, set the strength with PRE ALIVE in BUS Options.");
    const HelpOf own (zarvek::test::tourProfile());
    EXPECT_EQ (own.textFor (alive), "Own words.");
    EXPECT_EQ (own.textFor (alive, 1), "Eigene Worte.");
    // "PRE ALIVE" contains "ALIVE" but is an entry of its own.
    EXPECT_TRUE (own.textFor (preAlive).startsWith ("Dose supply response"));
}

TEST (HelpTexts, AliveKnobsOfTheBusGetTheirOwnEntriesWhateverTheProfile)
{
    juce::Slider preAlive, busAlive;
    preAlive.setName ("PRE ALIVE");
    busAlive.setName ("BUS ALIVE");

    for (const auto* profile : { &zarvek::test::plainProfile(), &zarvek::test::tourProfile() })
    {
        HelpOf help (*profile);
        EXPECT_EQ (help.textFor (preAlive), juce::String ("Dose supply response and stereo movement in connected PREs. Enable ALIVE in those PREs. INIT 150%.\n") + sliderNoteEn);
        EXPECT_EQ (help.textFor (busAlive), juce::String ("BUS variation. Requires ALIVE on and GLUE above zero. INIT 100%.\n") + sliderNoteEn);
    }
}

TEST (HelpTexts, DriveKnobsOfTheBus)
{
    HelpOf bus;
    juce::Slider busDrive, preDrive;
    busDrive.setName ("BUS DRIVE");
    preDrive.setName ("PRE DRIVE");

    EXPECT_EQ (bus.textFor (busDrive), juce::String (driveEn) + "\n" + sliderNoteEn);
    EXPECT_EQ (bus.textFor (preDrive), juce::String ("Drives connected PREs with inverse output compensation. 0 dB is neutral.\n") + sliderNoteEn);
}

TEST (HelpTexts, AnEditorsNoteFollowsTheExplanationOfItsControlOnly)
{
    juce::Slider input, output;
    input.setName ("INPUT");
    output.setName ("OUTPUT");
    const juce::String outputEn = "Final output trim. LEVEL MATCH can set this once against the input.";

    const HelpOf noted (zarvek::test::tourProfile());
    EXPECT_EQ (noted.textFor (input), juce::String (driveEn) + "\nA note.\n" + sliderNoteEn);
    EXPECT_EQ (noted.textFor (input, 2), utf8 ("Niveau d’entrée dans le circuit : plus de niveau donne plus de couleur et de saturation.\nUne note.\nGlissez pour régler ; Maj pour affiner. Double-clic : INIT."));
    EXPECT_EQ (noted.textFor (output), outputEn + "\n" + sliderNoteEn);
    EXPECT_EQ (HelpOf().textFor (input), juce::String (driveEn) + "\n" + sliderNoteEn);
}

TEST (HelpTexts, TheConsoleSelectorIsExplainedAsConsoleAssignment)
{
    HelpOf pre;
    juce::ComboBox selector;
    selector.setName ("Console group");
    selector.setTitle ("Console group");
    EXPECT_EQ (pre.textFor (selector),
               "Assign PREs to a BUS. MODEL LINK optionally follows circuit choices; PROTECT keeps individual PRE models.");
}

TEST (HelpTexts, CircuitBadgesNameThemselvesFirst)
{
    HelpOf pre;
    juce::TextButton badge ("73");
    badge.setName ("CIRCUIT 73");
    EXPECT_EQ (pre.textFor (badge, 1), utf8 ("73: Dieses PRE-Modell wählen. Geschützte PREs behalten ihre eigene Modellwahl."));
}

TEST (HelpTexts, UnknownControlsFallBackToTheirTooltipThenTheirTitle)
{
    HelpOf pre;
    juce::TextButton plain;
    plain.setTitle ("Something new");
    EXPECT_EQ (pre.textFor (plain), "Something new");

    plain.setTooltip ("Untranslated tip.");
    EXPECT_EQ (pre.textFor (plain, 1), "Untranslated tip.");
}

struct LanguageCase
{
    int language;
    const char* match;
    const char* sliderNote;
};

class HelpTextLanguages : public testing::TestWithParam<LanguageCase> {};

TEST_P (HelpTextLanguages, SelectTheTextAndClampOutOfRangeIndices)
{
    HelpOf pre;
    juce::Slider match;
    match.setName ("GAIN MATCH");
    EXPECT_EQ (pre.textFor (match, GetParam().language), utf8 (GetParam().match) + "\n" + utf8 (GetParam().sliderNote));
}

INSTANTIATE_TEST_SUITE_P (
    Languages, HelpTextLanguages,
    testing::Values (
        LanguageCase { -1, "Measures once, adjusts OUTPUT, then stops. Play audio; click again to cancel.", "Drag to adjust; Shift for fine control. Double-click: INIT." },
        LanguageCase { 0, "Measures once, adjusts OUTPUT, then stops. Play audio; click again to cancel.", "Drag to adjust; Shift for fine control. Double-click: INIT." },
        LanguageCase { 1, "Misst einmal, gleicht OUTPUT an und stoppt. Audio abspielen; erneut klicken bricht ab.", "Ziehen zum Einstellen; Shift für Feineinstellung. Doppelklick: INIT." },
        LanguageCase { 2, "Mesure une fois, règle OUTPUT puis s’arrête. Lancez l’audio ; recliquez pour annuler.", "Glissez pour régler ; Maj pour affiner. Double-clic : INIT." },
        LanguageCase { 3, "Mide una vez, ajusta OUTPUT y termina. Reproduce audio; otro clic cancela.", "Arrastra para ajustar; Mayús para ajuste fino. Doble clic: INIT." },
        LanguageCase { 7, "Mide una vez, ajusta OUTPUT y termina. Reproduce audio; otro clic cancela.", "Arrastra para ajustar; Mayús para ajuste fino. Doble clic: INIT." }));

TEST (HelpTexts, EveryEntryHasAllFourLanguagesInTheShortRegister)
{
    // Each control name of the editors and the options page, asked in every language.
    const char* names[] = { "PRE ALIVE", "BUS ALIVE", "ALIVE", "MATCH", "CONSOLE A/B", "MODEL LINK", "PROTECTION",
                            "MEMBERSHIP", "SELECT ALL PRES", "REFRESH", "APPLY", "CONNECT", "MIX LINK", "GLUE",
                            "CONSOLE LOAD", "PRE DRIVE", "DRIVE", "INPUT", "OUTPUT", "HEADROOM", "TEXTURE", "CIRCUIT",
                            "CHARACTER", "IRON", "SWEET", "LOW CUT", "MIX", "REALTIME", "BREATHE", "COLOUR", "LANGUAGE",
                            "SIZE", "PRESET", "RESET", "METER", "HELP", "INTRODUCTION", "OPTIONS", "CLOSE",
                            "PRODUCT INFORMATION" };
    for (const auto* profile : { &zarvek::test::plainProfile(), &zarvek::test::tourProfile() })
    {
        HelpOf help (*profile);
        for (const char* name : names)
        {
            juce::TextButton control;
            control.setName (name);
            juce::StringArray texts;
            for (int language = 0; language < 4; ++language)
                texts.add (help.textFor (control, language));

            for (const auto& text : texts)
            {
                const auto entry = text.upToFirstOccurrenceOf ("\n", false, false); // without the notes
                EXPECT_TRUE (entry.isNotEmpty()) << name;
                EXPECT_LT (entry.length(), 170) << name << ": " << entry;
                EXPECT_FALSE (text.containsChar ('\'')) << name << " uses a typewriter apostrophe: " << text;
            }
            // French sets a space before ":" and ";".
            const auto& french = texts[2];
            for (int i = 1; i < french.length(); ++i)
                if (french[i] == ':' || french[i] == ';')
                    EXPECT_EQ (french[i - 1], ' ') << name << ": " << french;

            texts.removeDuplicates (false);
            EXPECT_EQ (texts.size(), 4) << name << " is not translated";
        }
    }
}
} // namespace
