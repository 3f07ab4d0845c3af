#pragma once

// Pictures of the editors as zarvek-host snapshot takes them from the built
// bundles, on a private display.

#include "EditorPictureSet.h"
#include "support/console/IpcNamespace.h"
#include "support/editor/JuceEnvironment.h"
#include "support/processes/Command.h"
#include "support/processes/ScopedEnvironment.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace zarvek::test
{
/** A test that looks at pictures of the editors: those of the set the suite
    takes once, or its own, each in a folder of its own. */
class EditorSnapshots : public testing::Test
{
protected:
    EditorSnapshots() { std::filesystem::create_directories (folder); }
    ~EditorSnapshots() override { std::filesystem::remove_all (folder); }

    /** A picture of the set; a null one, with a failure, when the set lacks it. */
    static juce::Image picture (const PictureRequest& request)
    {
        const auto pictures = editorPictures();
        if (std::find (pictures.begin(), pictures.end(), request) == pictures.end())
        {
            ADD_FAILURE() << pictureFile (request) << " is no picture of the set: add it to editorPictures()";
            return {};
        }
        const auto file = pictureFile (request);
        const auto image = juce::ImageFileFormat::loadFrom (juce::File (file.string()));
        if (! image.isValid())
            ADD_FAILURE() << "no picture " << file << ": ctest takes the set first (EditorPictureSet.IsTakenFromTheBuiltBundles), whose failure says why";
        return image;
    }

    /** Runs the snapshot command; the picture, or a null one when it failed. */
    juce::Image snapshot (std::vector<std::string> options, const std::string& name = "editor.png",
                          const std::string& bundle = ZARVEK_PRE_BUNDLE)
    {
        const auto out = (folder / name).string();
        std::vector<std::string> arguments { ZARVEK_HOST, "snapshot", bundle, out };
        arguments.insert (arguments.end(), options.begin(), options.end());
        result = zarvek::test::runCommand (arguments);
        if (result.exitCode != 0)
            return {};
        return juce::ImageFileFormat::loadFrom (juce::File (out));
    }

    /** What the last snapshot command said when it failed: its exit code (a signal
        leaves no words) and its output. */
    std::string failure() const
    {
        return "snapshot exit code " + std::to_string (result.exitCode) + ": " + result.err + result.out;
    }

    /** Each 2 x 2 block averaged: what the committed references hold. */
    static juce::Image halfSize (const juce::Image& image)
    {
        juce::Image half (juce::Image::RGB, image.getWidth() / 2, image.getHeight() / 2, false);
        for (int y = 0; y < half.getHeight(); ++y)
            for (int x = 0; x < half.getWidth(); ++x)
            {
                int r = 0, g = 0, b = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                    {
                        const auto c = image.getPixelAt (2 * x + dx, 2 * y + dy);
                        r += c.getRed();
                        g += c.getGreen();
                        b += c.getBlue();
                    }
                half.setPixelAt (x, y, juce::Colour ((juce::uint8) ((r + 2) / 4), (juce::uint8) ((g + 2) / 4), (juce::uint8) ((b + 2) / 4)));
            }
        return half;
    }

    // The tool starts a display of its own when there is none: never the user's screen.
    zarvek::test::ScopedEnvironment noDisplay { "DISPLAY", nullptr };
    // A BUS leads a console of its own: its console link stays out of any other test's.
    zarvek::test::ScopedIpcNamespace space;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zarvek-snapshot-test-" + std::to_string (::getpid()));
    zarvek::test::CommandResult result;
};
} // namespace zarvek::test
