#pragma once

#include "ui/help/HelpTexts.h"
#include "ui/options/OptionsLayout.h"

/** Editors' data as the kit's tests hand it in, in words of their own: a help
    profile with entries (one whose keyword holds another's, one that names its
    button first, one that says a kit entry its own way), a note and a four-page
    introduction; one with nothing of its own; and two options layouts, one with
    every control the page can hold and one with the fewest. */
namespace zarvek::test
{
inline const help::Profile& tourProfile()
{
    static const help::Profile profile {
        { "INPUT", "CIRCUIT", "HEADER MIX LINK", "GAIN MATCH" },
        {
            { { "MIX LINK" }, { "Links the mixes.", "Verknüpft die Mischungen.", "Relie les mélanges.", "Enlaza las mezclas." } },
            { { "MIX" }, { "Blends the two.", "Mischt beide.", "Mélange les deux.", "Mezcla ambos." } },
            { { "INPUT" },
              { "Drives the input into the circuit: the more level, the stronger its colour and its saturation.",
                "Treibt den Eingang in die Schaltung: je mehr Pegel, desto stärker ihre Farbe und ihre Sättigung.",
                "Attaque l’entrée du circuit : plus il y a de niveau, plus sa couleur et sa saturation sont fortes.",
                "Excita la entrada del circuito: cuanto más nivel, más fuertes su color y su saturación." } },
            { { "CIRCUIT" }, { "Picks this one.", "Wählt diesen.", "Choisit celui-ci.", "Elige este." }, true },
            { { "SIZE" }, { "Own words.", "Eigene Worte.", "Mots propres.", "Palabras propias." } },
        },
        { { "INPUT", { "A note.", "Eine Notiz.", "Une note.", "Una nota." } } },
    };
    return profile;
}

/** Nothing of the editor's own: the kit's table alone. */
inline const help::Profile& plainProfile()
{
    static const help::Profile profile { { "BUS DRIVE", "Connect PREs", "GLUE", "Console A/B" }, {}, {} };
    return profile;
}

// The kit's tests' own places, no product's: every number a multiple of 3, so that
// the page's scaling to 1408 (x 4/3) and 1760 (x 5/3) gives whole numbers to check.
inline const OptionsLayout& fullOptionsLayout()
{
    static const OptionsLayout layout {
        { 60, 360, 240, 36 },
        { { 630, 420, 108, 42 }, 120 },
        { { 630, 210, 108, 42 }, 120 },
        { { 630, 285, 108, 42 }, 120 },
        juce::Rectangle<float> { 195, 420, 108, 42 },
        OptionsLayout::Row { { 345, 345, 81, 42 }, 84 },
        OptionsLayout::KnobPlaces { { 195, 210, 117, 105 }, { 60, 210, 117, 105 }, { 345, 210, 117, 105 },
                                    { 480, 210, 117, 105 }, { 99, 21 } },
        { { "HEADING", { 60, 150, 246, 24 }, 15, true } },
        { { 327, 150, 327, 390 } },
    };
    return layout;
}

inline const OptionsLayout& leanOptionsLayout()
{
    static const OptionsLayout layout {
        { 345, 342, 360, 36 },
        { { 345, 414, 111, 45 }, 126 },
        { { 354, 204, 111, 51 }, 117 },
        { { 354, 282, 111, 51 }, 117 },
        std::nullopt,
        std::nullopt,
        std::nullopt,
        {},
        {},
    };
    return layout;
}
} // namespace zarvek::test
