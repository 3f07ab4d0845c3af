#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace zarvek
{
/** Where an editor's options page puts the kit's controls and what the page
    prints, in the 1056 x 510 design space: each editor hands its own to the
    page. A control the layout has no place for is not shown. */
struct OptionsLayout
{
    /** Three plate buttons in a row: the first one's place and the step to the next. */
    struct Row
    {
        juce::Rectangle<float> first;
        float step;

        /** The place of button i (0..2); the step is taken before scaling. */
        juce::Rectangle<float> at (int i) const { return first.translated (step * (float) i, 0.0f); }
    };

    /** Text centred in its area, with an ellipsis when too long: a heading in
        bold display cyan, else plain ivory. */
    struct Caption
    {
        const char* text;
        juce::Rectangle<float> area;
        float fontHeight;
        bool heading;
    };

    /** The four knobs the page can hold, each with its value box below it. */
    struct KnobPlaces
    {
        juce::Rectangle<float> preDrive, preAlive, busAlive, sweetAmount;
        juce::Point<float> valueBox;
    };

    juce::Rectangle<float> selector;
    Row sizeButtons, realtimeButtons, bounceButtons;
    std::optional<juce::Rectangle<float>> resetButton;
    std::optional<Row> breatheButtons;
    std::optional<KnobPlaces> knobs;
    std::vector<Caption> captions;
    std::vector<juce::Line<float>> grooves; ///< engraved: a dark cut with a light edge one unit below and right
};
} // namespace zarvek
