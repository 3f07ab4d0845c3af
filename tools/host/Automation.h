#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace zarvek::host
{
/** "NAME=FROM:TO:SECONDS[@START]": the parameter moves from FROM to TO (in its own units
    or texts) over SECONDS, starting START seconds into the render (0 when not given);
    SECONDS 0 switches at START. */
struct AutomationRequest
{
    juce::String name, from, to;
    double seconds = 0.0;
    double start = 0.0;
};

AutomationRequest parseAutomation (const juce::String& argument);

/** Moves parameters during a render as a host's automation does: before each block every
    automated parameter is set to its value at the block's start, interpolated linearly
    between the two normalised end values. */
class Automation
{
public:
    Automation (juce::AudioPluginInstance& plugin, const std::vector<AutomationRequest>& requests);

    /** Sets the parameters for a block starting at this time; only values that changed
        since the last block are sent, as a host sends them. */
    void applyAt (double seconds);

private:
    struct Lane
    {
        juce::AudioProcessorParameter* parameter;
        float from, to;
        double seconds, start;
        float lastSent;
    };

    std::vector<Lane> lanes;
};
} // namespace zarvek::host
