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

/** One lane: "NAME=MOVE[;MOVE]...", each MOVE "FROM:TO:SECONDS[@START]" as above. */
std::vector<AutomationRequest> parseAutomation (const juce::String& argument);

/** "NAME=VALUE@SAMPLE": one point as a host sends it, its normalised value as it comes
    (any number, "nan", "inf" or "-inf"), on a sample of the render. */
struct PointRequest
{
    juce::String name;
    double value = 0.0;
    juce::int64 sample = 0;
};

PointRequest parsePoint (const juce::String& argument);

/** Every lane of a file, one a line as --automate takes it; blank lines and lines
    starting with '#' are left out. */
std::vector<AutomationRequest> readAutomationFile (const juce::String& path);

/** A normalised value a host sends a parameter with a block, on a sample of it. */
struct ParameterChange
{
    juce::AudioProcessorParameter* parameter;
    float value;
    int offset = 0; ///< the sample inside the block
};

/** Moves parameters during a render as a host's automation does, between the two
    normalised end values of each move. Several requests for one parameter follow each
    other, each from its start on (before the first start, the first one's FROM). A
    request's time falls on the first sample at or after it. */
class Automation
{
public:
    /** The lanes, and the points sent as they are. unchangedEvery: every lane also sends
        its value on each multiple of it within a block, changed or not (0: never). */
    Automation (juce::AudioPluginInstance& plugin, const std::vector<AutomationRequest>& requests, const std::vector<PointRequest>& points,
                double sampleRate, int unchangedEvery = 0);

    /** The values at the first sample of a block, as a host that sends each block's
        values with it: only those that changed since the last block. Then the points
        on the block's samples. */
    std::vector<ParameterChange> changesAtStartOf (juce::int64 firstSample, int length);

    /** The changes inside a block, each on its own sample, as a host that sends points
        does: a switch on its sample, a ramp as a point every `spacing` samples from its
        start and one where it ends. A point that changes nothing is left out, but on the
        multiples of unchangedEvery; the first block also sends every value on its first
        sample. Then the points on the block's samples, each after the lanes' on its sample.
        In order of their samples. */
    std::vector<ParameterChange> changesWithin (juce::int64 firstSample, int length, int spacing);

    /** The next block sends every value again, as at the start of a render. */
    void restart();

    /** Whether the parameter is automated. */
    bool moves (const juce::AudioProcessorParameter& parameter) const;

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

    struct Point
    {
        juce::AudioProcessorParameter* parameter;
        float value;
        juce::int64 sample;
    };

    /** The first sample at or after a time. */
    juce::int64 sampleAtOrAfter (double seconds) const noexcept;
    /** The changes with the points on the block's samples after them, in order of their samples. */
    std::vector<ParameterChange> withPoints (std::vector<ParameterChange> changes, juce::int64 firstSample, int length) const;

    std::vector<Lane> lanes;
    std::vector<Point> points;
    double sampleRate;
    int unchangedEvery;
};
} // namespace zarvek::host
