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

/** A normalised value a host sends a parameter with a block. */
struct ParameterChange
{
    juce::AudioProcessorParameter* parameter;
    float value;
};

/** Moves parameters during a render as a host's automation does: for each block every
    automated parameter takes its value at the block's start, interpolated linearly
    between the two normalised end values. Several requests for one parameter follow each
    other, each from its start on (before the first start, the first one's FROM). */
class Automation
{
public:
    Automation (juce::AudioPluginInstance& plugin, const std::vector<AutomationRequest>& requests);

    /** The values for a block starting at this time; only those that changed since the
        last block, as a host sends them. */
    std::vector<ParameterChange> changesAt (double seconds);

    /** The next block sends every value again, as at the start of a render. */
    void restart();

private:
    struct Segment
    {
        float from, to;
        double seconds, start;

        float valueAt (double seconds) const noexcept;
    };

    /** One parameter's segments, in the order of their starts. */
    struct Lane
    {
        juce::AudioProcessorParameter* parameter;
        std::vector<Segment> segments;
        float lastSent;

        float valueAt (double seconds) const noexcept;
    };

    std::vector<Lane> lanes;
};
} // namespace zarvek::host
