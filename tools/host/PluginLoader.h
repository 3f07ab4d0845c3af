#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zarvek::host
{
/** Loads a VST3 bundle the way a DAW does: scan the bundle, then create its first effect. */
class PluginLoader
{
public:
    PluginLoader();

    juce::PluginDescription describe (const juce::String& bundlePath);
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& bundlePath, double sampleRate, int blockSize);

private:
    juce::AudioPluginFormatManager formats;
};
} // namespace zarvek::host
