#pragma once

#include "Automation.h"
#include "tools/allocation/AllocationCounter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace zarvek::host
{
/** A hosted VST3 plug-in's process calls made through its own interface, as a DAW makes
    them: parameter changes reach the plug-in only inside the call they belong to, as the
    call's parameter changes (the framework's hosting also hands them to the plug-in's
    controller before the call). With separate buffers the input is read from one buffer
    and the output written into another that is filled with NaN before each call, as a
    host's may hold anything, so a sample the plug-in does not write stays NaN; otherwise
    the plug-in processes one buffer in place, as the framework's hosting does. */
class Vst3ProcessCalls
{
public:
    enum class Buffers
    {
        shared,
        separate
    };

    /** The plug-in must be prepared for the block size. Throws when it is no VST3 plug-in. */
    Vst3ProcessCalls (juce::AudioPluginInstance& plugin, int channels, int blockSize, Buffers buffers);

    /** Processes length samples of the input from start into the output at the same
        place, with the changes on their samples inside the call; with bypass the plug-in's
        bypass parameter is on for the call (otherwise it is left as the changes leave it).
        Returns what the processing thread allocated and freed inside the plug-in's process call. */
    allocation::Counts process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int start, int length,
                                const std::vector<ParameterChange>& changes, bool bypass);

    /** The wall seconds spent inside the plug-in's process calls so far: what a host's
        points cost the plug-in, apart from what making them costs this host. */
    double secondsInProcessCalls() const noexcept { return secondsInCalls; }

private:
    juce::AudioPluginInstance& plugin;
    const Buffers buffers;
    juce::AudioBuffer<float> inputBlock, outputBlock;
    double secondsInCalls = 0.0;
};
} // namespace zarvek::host
