#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <functional>

namespace zarvek::test
{
/** Paints into a fresh opaque picture of the given size over the background. */
juce::Image paintedImage (int width, int height, juce::Colour background, const std::function<void (juce::Graphics&)>& paint);

/** Compares a picture with the committed reference "<name>.png" in the test
    program's snapshot folder (ZARVEK_SNAPSHOT_DIR): equal size, and no more
    than a few pixels off by more than the channel tolerance (edges may be
    smoothed differently by another rasteriser build). With
    ZARVEK_UPDATE_SNAPSHOTS=1 the reference is written instead. */
testing::AssertionResult matchesSnapshot (const juce::Image& image, const std::string& name, int channelTolerance = 4,
                                          double allowedOffPixels = 0.002);
} // namespace zarvek::test
