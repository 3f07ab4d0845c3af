#pragma once

#include "ui/help/HelpTexts.h"
#include "ui/options/OptionsLayout.h"

/** Editors' data as the kit's tests hand it in: a help profile that says one
    thing its own way and adds a note, and two options layouts, one with every
    control the page can hold and one with the fewest. */
namespace zarvek::test
{
inline const help::Profile& tourProfile()
{
    static const help::Profile profile {
        { "INPUT", "CIRCUIT", "HEADER MIX LINK", "GAIN MATCH" },
        { { "ALIVE", { "Own words.", "Eigene Worte.", "Mots propres.", "Palabras propias." } } },
        { { "INPUT", { "A note.", "Eine Notiz.", "Une note.", "Una nota." } } },
    };
    return profile;
}

/** The kit's own table, unchanged. */
inline const help::Profile& plainProfile()
{
    static const help::Profile profile { { "BUS DRIVE", "Connect PREs", "GLUE", "Console A/B" }, {}, {} };
    return profile;
}

inline const OptionsLayout& fullOptionsLayout()
{
    static const OptionsLayout layout {
        { 62, 355, 246, 36 },
        { { 642, 411, 108, 44 }, 118 },
        { { 642, 205, 108, 44 }, 118 },
        { { 642, 282, 108, 44 }, 118 },
        juce::Rectangle<float> { 194, 420, 110, 44 },
        OptionsLayout::Row { { 348, 351, 80, 44 }, 84 },
        OptionsLayout::KnobPlaces { { 194, 210, 116, 105 }, { 62, 210, 116, 105 }, { 348, 210, 116, 105 },
                                    { 480, 210, 116, 105 }, { 100, 22 } },
        { { "HEADING", { 62, 149, 246, 24 }, 16, true } },
        { { 326, 153, 326, 393 } },
    };
    return layout;
}

inline const OptionsLayout& leanOptionsLayout()
{
    static const OptionsLayout layout {
        { 348, 341, 361, 36 },
        { { 347, 414, 110, 44 }, 126 },
        { { 356, 205, 110, 51 }, 117 },
        { { 356, 282, 110, 51 }, 117 },
        std::nullopt,
        std::nullopt,
        std::nullopt,
        {},
        {},
    };
    return layout;
}
} // namespace zarvek::test
