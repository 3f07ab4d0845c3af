#include "tools/host/editor/Snapshot.h"

#include "tools/host/editor/EditorSession.h"
#include "tools/host/HostError.h"
#include "tools/host/editor/Screen.h"
#include "ui/HeaderLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>

namespace zarvek::host
{
namespace
{
    // The header plate both editors put OPTIONS on (the fourth of five).
    constexpr int optionsPlate = 3;

    // The editor is steady once two pictures this far apart agree.
    constexpr int settleSliceMs = 150;
    constexpr int shortestSettleMs = 450;
    constexpr int longestSettleMs = 10000;
    // A hosted editor is deleted while on screen and the loop then runs this long (see the notes on hosting).
    constexpr int closeGraceMs = 200;

    void* windowOf (juce::Component& component)
    {
        return component.getPeer()->getNativeHandle();
    }

    void runLoop (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** A window nothing has painted into yet shows one colour. */
    bool isBlank (const screen::Pixels& pixels)
    {
        return std::all_of (pixels.argb.begin(), pixels.argb.end(), [&pixels] (std::uint32_t p) { return p == pixels.argb.front(); });
    }

    /** Runs the message loop until two pictures of the painted window agree
        (and differ from the picture before a click, when one is given). */
    screen::Pixels steadyPicture (juce::Component& window, const screen::Pixels* beforeClick = nullptr)
    {
        runLoop (shortestSettleMs - settleSliceMs);
        auto previous = screen::grabWindow (windowOf (window));
        for (int waited = shortestSettleMs; waited < longestSettleMs; waited += settleSliceMs)
        {
            runLoop (settleSliceMs);
            auto current = screen::grabWindow (windowOf (window));
            if (current == previous && ! isBlank (current) && (beforeClick == nullptr || ! (current == *beforeClick)))
                return current;
            previous = std::move (current);
        }
        const auto limit = std::to_string (longestSettleMs / 1000) + " s";
        throw HostError (beforeClick != nullptr ? "clicking OPTIONS changed nothing in the editor within " + limit
                                                : "the editor did not show a steady picture within " + limit);
    }

    void writePng (const screen::Pixels& pixels, const juce::String& path)
    {
        juce::Image image (juce::Image::RGB, pixels.width, pixels.height, false);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                image.setPixelAt (x, y, juce::Colour (pixels.argb[(std::size_t) (y * pixels.width + x)]));

        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            throw HostError ("cannot write \"" + path.toStdString() + "\"");
    }
} // namespace

int runSnapshot (const juce::String& bundle, const juce::String& output, const Options& options)
{
    EditorSession session (bundle, options);

    std::unique_ptr<juce::AudioProcessorEditor> editor (session.plugin().createEditorIfNeeded());
    if (editor == nullptr)
        throw HostError ("the plug-in has no editor");
    editor->setVisible (true);
    editor->addToDesktop (0);

    auto picture = steadyPicture (*editor);
    if (options.openOptions)
    {
        const auto plate = headerLayoutFor (editor->getWidth()).plates[(std::size_t) optionsPlate];
        screen::click (windowOf (*editor), plate.getCentreX(), plate.getCentreY());
        picture = steadyPicture (*editor, &picture);
    }

    editor.reset();
    runLoop (closeGraceMs);

    writePng (picture, output);
    std::cout << nlohmann::json { { "width", picture.width }, { "height", picture.height }, { "output", output.toStdString() } }.dump()
              << std::endl;
    return 0;
}
} // namespace zarvek::host
