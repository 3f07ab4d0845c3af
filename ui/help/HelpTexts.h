#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace zarvek::help
{
/** Languages of every kit text, in this order. */
enum Language
{
    english,
    german,
    french,
    spanish
};

/** A language index limited to 0..3: below 0 English, above 3 Spanish. */
int clampLanguage (int language);

/** One kit text in the four languages, in the order above (UTF-8). */
using Translations = std::array<const char*, 4>;

/** The text in the language (clamped). */
juce::String inLanguage (const Translations& texts, int language);

/** What the help text of a control depends on. */
struct Subject
{
    juce::String name;       ///< component name: the help key of the editors
    juce::String title;      ///< accessible title
    juce::String buttonText; ///< a button's text, else empty
    juce::String tooltip;
    juce::String bubbleTitle; ///< what the bubble shows as title, the last fall-back
    bool isSlider = false;
};

/** The text of every control whose key (its upper-case component name and title)
    holds one of the keywords. */
struct Entry
{
    std::array<const char*, 2> keywords; ///< one or two alternatives, upper case
    Translations texts;
    bool prefixButtonText = false; ///< the button's own text first (a badge that names itself)
};

/** A line added to the explanation of the control with exactly this component name. */
struct Note
{
    const char* controlName;
    Translations texts;
};

/** What one editor's help says, handed to its help overlay as data: the entries
    for its own controls, in the order they are searched (an entry whose keyword
    holds another's comes first: "MIX LINK" before "MIX"), its notes, and the
    controls the four pages of the introduction point at (by component name). */
struct Profile
{
    std::array<const char*, 4> tour;
    std::vector<Entry> entries;
    std::vector<Note> notes;
};

/** The explanation of a control: the first of the editor's entries, then of the
    kit's own (its options page, header, menus), whose keyword occurs in the
    control's key, else its tooltip, else its bubble title; then the editor's
    notes for the control and the slider note. */
juce::String textFor (const Subject& subject, int language, const Profile& profile);

/** Entries for controls both products' editors have, which each lists among its
    own where its order needs them. */
namespace bothEditors
{
extern const Entry gainMatch;         ///< "MATCH"
extern const Entry consoleAssignment; ///< "CONNECT", "CONSOLE GROUP": the BUS's connect panel, the options page's console selector
extern const Entry mixLink;           ///< "MIX LINK"
extern const Translations drive;      ///< the drive into the circuit: the PRE's INPUT, the BUS's DRIVE
extern const Entry output;            ///< "OUTPUT"
} // namespace bothEditors
} // namespace zarvek::help
