#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <deque>

namespace zarvek
{
/** Recolours the editor's metal pictures in one of five finishes: "Original",
    "Copper", "Bronze", "Champagne", "Silver" (0..4). Only pixels that look like
    bare metal change: bright legends, near-black shadows and coloured pixels
    keep their colours. Each picture is tinted once per finish and kept.
    Message thread only. */
class MetalTint
{
public:
    static constexpr int colourSetCount = 5;

    /** The picture to paint: the source itself under "Original" or when null,
        else its tinted copy. The reference lives until the finish changes. */
    const juce::Image& apply (const juce::Image& source);

    /** Clamps to 0..4; a new finish drops every tinted copy. */
    void setColourSet (int newColourSet);
    int getColourSet() const noexcept { return colourSet; }

private:
    int colourSet = 0;
    // Each pair keeps its source's pixel data alive, so no other picture can take its identity.
    std::deque<std::pair<juce::Image, juce::Image>> cache; // a deque: handed-out references survive growth
};
} // namespace zarvek
