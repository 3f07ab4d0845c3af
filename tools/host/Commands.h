#pragma once

#include "Automation.h"
#include "Parameters.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace zarvek::host
{
struct Options
{
    double sampleRate = 48000.0;
    bool rateWasGiven = false;
    int blockSize = 512;
    int declaredBlockSize = 0; ///< render: the most a call carries as the host tells the plug-in; 0 for blockSize
    bool bypass = false;
    bool offline = false;
    bool countAllocations = false;
    bool separateBuffers = false; ///< render: input and output apart, the output NaN before each call
    bool changesInProcess = false; ///< render: parameter changes only inside the process calls, as the calls' changes
    bool changesAtOffsets = false; ///< render: inside the process calls, each change on its own sample
    int pointSpacing = 64;         ///< render with changesAtOffsets: a ramp's points this many samples apart
    bool unchangedPoints = false;  ///< render with changesAtOffsets: every lane's point on every pointSpacing samples, changed or not
    std::vector<PointRequest> points; ///< render: points sent as they are, inside the calls
    int renderAgain = 0; ///< render: so many times again in the same instance, each after the host's reset
    int playedFirst = 0; ///< render: the input's first so many samples played in real time before the render, no reset between
    std::optional<std::uint32_t> randomParameterSeed; ///< every parameter a random value, in a random order
    juce::String stateIn, stateOut;
    std::vector<ParameterSetting> settings;
    std::vector<AutomationRequest> automations;
    int sizeIndex = -1; ///< snapshot: window size 0..2, -1 for the plug-in's own
    int colourSet = -1; ///< snapshot: colour set 0..4, -1 for the plug-in's own
    bool openOptions = false;
};

/** Each command prints its result to standard output and returns the exit code. */
int runInfo (const juce::String& bundle, const Options& options);
int runRender (const juce::String& bundle, const juce::String& input, const juce::String& output, const Options& options);
int runState (const juce::String& bundle, const Options& options);
int runAnalyse (const juce::String& file);
} // namespace zarvek::host
