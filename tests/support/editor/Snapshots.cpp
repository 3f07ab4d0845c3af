/*
 * Paints a picture in memory and compares it pixel by pixel with a stored PNG, or rewrites that
 * PNG when the environment asks for it. A difference has two limits: how far a channel may stray,
 * and what share of the pixels may stray further.
 */
#include "support/editor/Snapshots.h"

#include <cstdlib>
#include <string>

namespace zarvek::test
{
juce::Image paintedImage (int width, int height, juce::Colour background, const std::function<void (juce::Graphics&)>& paint)
{
    // Not cleared here, as the next line fills every pixel.
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), background);
    juce::Graphics g (image);
    paint (g);
    return image;
}

testing::AssertionResult matchesSnapshot (const juce::Image& image, const std::string& name, int channelTolerance,
                                          double allowedOffPixels)
{
    const auto reference = juce::File (ZARVEK_SNAPSHOT_DIR).getChildFile (juce::String (name) + ".png");

    // Only the exact value 1 switches to writing; then nothing is compared and the test passes if
    // the file could be written.
    if (const char* update = std::getenv ("ZARVEK_UPDATE_SNAPSHOTS"); update != nullptr && std::string (update) == "1")
    {
        // A FileOutputStream starts at the end of an existing file, so without this the new PNG
        // would be appended to the old one.
        reference.deleteFile();
        juce::FileOutputStream out (reference);
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            return testing::AssertionFailure() << "could not write " << reference.getFullPathName();
        return testing::AssertionSuccess() << "written";
    }

    const auto expected = juce::ImageFileFormat::loadFrom (reference);
    if (! expected.isValid())
        return testing::AssertionFailure() << "no reference " << reference.getFullPathName()
                                           << " (run with ZARVEK_UPDATE_SNAPSHOTS=1 to make it)";
    // Past this point both pictures have the same size, so one pair of loop bounds serves both.
    if (expected.getBounds() != image.getBounds())
        return testing::AssertionFailure() << "size " << image.getWidth() << " x " << image.getHeight() << ", reference "
                                           << expected.getWidth() << " x " << expected.getHeight();

    int off = 0, worst = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto a = image.getPixelAt (x, y), b = expected.getPixelAt (x, y);
            // The worst channel decides: differences of 3, 5, 0 and 1 give 5, which is over a
            // tolerance of 4 and counts as one pixel off.
            const int difference = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                               std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
            worst = std::max (worst, difference);
            off += difference > channelTolerance ? 1 : 0;
        }

    // A share of the area: 200 x 100 pixels at 0.002 allow 40, so 40 pixels off pass and 41 fail.
    const double allowed = allowedOffPixels * image.getWidth() * image.getHeight();
    if (off > allowed)
        return testing::AssertionFailure() << off << " pixels differ from " << name << ".png by more than "
                                           << channelTolerance << " (worst " << worst << ")";
    return testing::AssertionSuccess();
}
} // namespace zarvek::test
