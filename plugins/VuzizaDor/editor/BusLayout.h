#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace zarvek::bus
{
/** The BUS face is placed by hand at each window size rather than scaled from
    one design: one row per size, every rectangle in window pixels. */
struct BusLayout
{
    /** The rectangles of a row, in order. */
    enum Element
    {
        signatureMark,
        headerPlate1,
        headerPlate2,
        headerPlate3,
        headerPlate4,
        headerPlate5,
        busDriveKnob,
        consoleLoadKnob,
        ironKnob,
        glueKnob,
        outputKnob,
        inputMeter,
        outputMeter,
        openButton,
        ironButton,
        punchButton,
        sweetButton,
        meterViewButton,
        gainMatchButton,
        scoreboard,
        elementCount
    };

    int width, height;
    std::array<juce::Rectangle<int>, elementCount> rectangles;

    const juce::Rectangle<int>& operator[] (Element e) const { return rectangles[(std::size_t) e]; }
};

/** The three rows: 1056 x 510, 1408 x 680, 1760 x 850. */
const std::array<BusLayout, 3>& busLayouts();

/** The row nearest a window size (sum of the width and height differences);
    a tie goes to the smaller row. */
int nearestBusLayout (int width, int height);
} // namespace zarvek::bus
