#pragma once

#include "plugins/shared/state/XmlShapeCheck.h"
#include "support/audio/StateBlocks.h"
#include "support/files/SpecialFiles.h"
#include "support/processes/Watchdog.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace zarvek::test
{
/** A pipe and a link to an endless device named like presets are refused as no preset
    file, a file one byte over the size of any preset document as one that cannot be
    read, each at once and leaving the state as it was. load takes a preset name and
    gives the plug-in's message; fileOf is where a preset of that name lives. */
inline void expectSpecialFilesRefusedAsPresets (juce::AudioProcessor& processor,
                                                const std::function<std::filesystem::path (const std::string&)>& fileOf,
                                                const std::function<juce::String (const std::string&)>& load,
                                                const char* notAPresetMessage, const char* unreadableMessage)
{
    struct Case
    {
        const char* name;
        std::function<void (const std::filesystem::path&)> make;
        const char* message;
    };
    const Case cases[] = {
        { "Pipe", makePipe, notAPresetMessage },
        { "Endless", makeLinkToEndlessDevice, notAPresetMessage },
        { "Huge", [] (const auto& path) { makeSparseFile (path, stateDocumentLimits.maximumBytes + 1); }, unreadableMessage },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::filesystem::create_directories (fileOf (c.name).parent_path());
        c.make (fileOf (c.name));
        const auto before = saveState (processor);

        const Watchdog watchdog (c.name);
        EXPECT_EQ (load (c.name), c.message);
        EXPECT_EQ (saveState (processor), before);
    }
}
} // namespace zarvek::test
