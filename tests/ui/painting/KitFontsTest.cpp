/*
 * Checks how font names asked for by the editors are answered with bundled typefaces. kitTypeface
 * takes a name and a weight, kitTypefaceFor takes both from a juce::Font, and either gives null
 * for a name it does not know, which leaves the choice to JUCE. Besides names and styles the tests
 * measure strings, because the layout of read-outs relies on digits of equal width.
 */
#include "ui/painting/KitFonts.h"

#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

namespace zarvek
{
namespace
{
// A name and weight as requested, with the family and style that the typeface must then report.
struct Request
{
    const char* name;
    bool bold;
    const char* family;
    const char* style;
};

// The names the editors ask for, and the bundled typefaces that answer them.
const Request bundled[] = {
    { "Segoe UI", false, "Open Sans", "Regular" },
    { "Segoe UI", true, "Open Sans", "Bold" },
    { "Consolas", false, "JetBrains Mono", "Regular" },
    { "Consolas", true, "JetBrains Mono", "Bold" },
};

TEST (KitFonts, TheRequestedNamesLoadAsTheBundledTypefaces)
{
    for (const auto& request : bundled)
    {
        SCOPED_TRACE (juce::String (request.name) + (request.bold ? " bold" : " plain"));
        const auto typeface = kitTypeface (request.name, request.bold);
        // The checks below use the pointer, so a missing typeface ends the test here instead of
        // crashing it.
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), request.family);
        EXPECT_EQ (typeface->getStyle(), request.style);
        EXPECT_GT (typeface->getStringWidth ("LEVEL MATCH"), 0.0f) << "the typeface has no glyphs";
    }
}

TEST (KitFonts, TheConsolasStandInIsMonospaced)
{
    // The scoreboard and value read-outs line digits up in columns.
    for (const bool bold : { false, true })
    {
        const auto typeface = kitTypeface ("Consolas", bold);
        ASSERT_NE (typeface, nullptr);
        // Letters that differ greatly in width in a proportional typeface must measure the same
        // here; the next line asks the same of minus sign, point and digits.
        EXPECT_FLOAT_EQ (typeface->getStringWidth ("iiii"), typeface->getStringWidth ("MMMM"));
        EXPECT_FLOAT_EQ (typeface->getStringWidth ("-1.0"), typeface->getStringWidth ("88.8"));
    }
    const auto sans = kitTypeface ("Segoe UI", false);
    ASSERT_NE (sans, nullptr);
    // The counter-check: a proportional typeface does give different widths, so the equalities
    // above are not just a property of the measuring.
    EXPECT_LT (sans->getStringWidth ("iiii"), sans->getStringWidth ("MMMM"));
}

TEST (KitFonts, OtherNamesAreLeftToTheFramework)
{
    // Names must match exactly, including case and trailing spaces. "Open Sans" is what a request
    // receives, but it is not itself a name that can be requested.
    for (const char* name : { "Arial", "", "segoe ui", "Consolas ", "Open Sans" })
    {
        EXPECT_EQ (kitTypeface (name, false), nullptr) << '"' << name << '"';
        EXPECT_EQ (kitTypeface (name, true), nullptr) << '"' << name << '"';
    }
}

TEST (KitFonts, AFontFindsTheTypefaceOfItsNameAndWeight)
{
    // This compares pointers, so repeated requests must give the same typeface object and not load
    // a new one. The font's height plays no part.
    EXPECT_EQ (kitTypefaceFor (juce::Font ("Segoe UI", 17.0f, juce::Font::bold)), kitTypeface ("Segoe UI", true));
    EXPECT_EQ (kitTypefaceFor (juce::Font ("Segoe UI", 14.0f, juce::Font::plain)), kitTypeface ("Segoe UI", false));
    EXPECT_EQ (kitTypefaceFor (juce::Font ("Consolas", 21.0f, juce::Font::bold)), kitTypeface ("Consolas", true));
    // Italic is left out of the choice: bold italic gets the bold typeface.
    EXPECT_EQ (kitTypefaceFor (juce::Font ("Consolas", 16.0f, juce::Font::bold | juce::Font::italic)),
               kitTypeface ("Consolas", true));
    EXPECT_EQ (kitTypefaceFor (juce::Font ("DejaVu Sans", 14.0f, juce::Font::plain)), nullptr);
}
} // namespace
} // namespace zarvek
