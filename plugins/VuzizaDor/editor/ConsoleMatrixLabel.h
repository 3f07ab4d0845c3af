#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvek::console
{
/** A label drawn as an LED dot matrix: the 5 x 7 glyphs of its upper-case
    text on a faint grid of unlit dots, in its text colour. */
class ConsoleMatrixLabel : public juce::Label
{
public:
    using juce::Label::Label;

    void paint (juce::Graphics& g) override;

    /** Dot pitch for n characters in a label of that size: the matrix keeps
        its 1.6 / 360 of the width as long as the text and the seven rows fit. */
    static float cellSize (float width, float height, int characterCount);
};
} // namespace zarvek::console
