#pragma once

#include "tools/host/Commands.h"
#include "tools/host/PluginLoader.h"
#include "tools/host/editor/PrivateConfiguration.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zarvek::host
{
/** A plug-in loaded to show its editor: the user's configuration kept out of the
    run, the window size and colour set asked for written into the plug-in's
    settings, then the saved state and the settings of the command applied. */
class EditorSession
{
public:
    EditorSession (const juce::String& bundle, const Options& options);

    juce::AudioPluginInstance& plugin() { return *instance; }

private:
    const PrivateConfiguration configuration;
    PluginLoader loader;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace zarvek::host
