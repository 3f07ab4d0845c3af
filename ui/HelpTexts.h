#pragma once

#include <juce_core/juce_core.h>

#include <array>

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

/** The explanation of a control: the first table entry whose keyword occurs
    in its upper-case name and title, else its tooltip, else its bubble title;
    then the PRE's peak note for "INPUT" and "OUTPUT" and the slider note. */
juce::String textFor (const Subject& subject, int language, bool isPre);
} // namespace zarvek::help
