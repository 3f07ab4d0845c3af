#pragma once

#include "Automation.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace zarvek::host
{
/** A hosted VST3 plug-in's process calls made through its own interface, as hosts make
    them that keep input and output apart: the input is read from one buffer, and the
    output written into another that is filled with NaN before each call, as a host's
    may hold anything. A sample the plug-in does not write stays NaN. The framework's
    hosting passes one buffer for both. Parameter changes reach the plug-in with the
    call they belong to, as a host's automation does. */
class SeparateBuffers
{
public:
    /** The plug-in must be prepared for the block size. Throws when it is no VST3 plug-in. */
    SeparateBuffers (juce::AudioPluginInstance& plugin, int channels, int blockSize);

    /** Processes length samples of the input from start into the output at the same
        place; with bypass the plug-in's bypass parameter is on for the call. */
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int start, int length,
                  const std::vector<ParameterChange>& changes, bool bypass);

private:
    juce::AudioPluginInstance& plugin;
    juce::AudioBuffer<float> inputBlock, outputBlock;
};
} // namespace zarvek::host
