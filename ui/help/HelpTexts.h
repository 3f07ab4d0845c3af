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

/** The kit's entry found by the keyword says something else in this editor. */
struct Override
{
    const char* keyword; ///< an entry's first keyword, upper case
    Translations texts;
};

/** A line added to the explanation of the control with exactly this component name. */
struct Note
{
    const char* controlName;
    Translations texts;
};

/** What one editor's help says differently, handed to its help overlay as
    data: its own words for kit entries, its notes, and the controls the four
    pages of the introduction point at (by component name). */
struct Profile
{
    std::array<const char*, 4> tour;
    std::vector<Override> overrides;
    std::vector<Note> notes;
};

/** The explanation of a control: the first table entry whose keyword occurs
    in its upper-case name and title (in the editor's words where it overrides
    the entry), else its tooltip, else its bubble title; then the editor's
    notes for the control and the slider note. */
juce::String textFor (const Subject& subject, int language, const Profile& profile);
} // namespace zarvek::help
