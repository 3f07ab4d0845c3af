/*
 * Parses automation moves and single points from text, then works out which parameter changes each
 * audio block needs. The constructor gathers the moves into one lane per parameter, sorted by
 * start. For each block a caller takes either one value per lane at its start or changes at exact
 * samples; both add the points that fall inside the block. Each lane remembers the value it last
 * sent, so blocks must be asked for in playing order, with restart() before playing again.
 */
#include "Automation.h"

#include "HostError.h"
#include "Parameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarvek::host
{
namespace
{
    // Holds for a start and for a duration separately, so a move may end later than this.
    constexpr double longestSeconds = 3600.0;
    // No normalised value: the first block sends every lane's value.
    constexpr float notSent = -1.0f;

    double parseTime (const juce::String& text, const juce::String& argument)
    {
        const auto trimmed = text.trim();
        const double value = trimmed.getDoubleValue();
        // The character check comes with the range because getDoubleValue gives 0 for text that is
        // no number. It also refuses signs and exponents.
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.") || ! (value >= 0.0 && value <= longestSeconds))
            throw HostError ("--automate needs times from 0 to 3600 seconds, got \"" + argument.toStdString() + "\"");
        return value;
    }
} // namespace

// "Gain=0:1:2@1;1:0:3" gives two requests for Gain: from 0 to 1 over 2 seconds starting at 1, and
// from 1 to 0 over 3 seconds with the default start.
std::vector<AutomationRequest> parseAutomation (const juce::String& argument)
{
    const auto usage = "--automate needs NAME=FROM:TO:SECONDS[@START][;FROM:TO:SECONDS[@START]]..., got \"" + argument.toStdString() + "\"";
    const int equals = argument.indexOfChar ('=');
    // Refuses a missing equals sign and also an empty name.
    if (equals <= 0)
        throw HostError (usage);

    juce::StringArray moves;
    moves.addTokens (argument.substring (equals + 1), ";", {});
    std::vector<AutomationRequest> requests;
    for (auto movement : moves)
    {
        AutomationRequest request;
        request.name = argument.substring (0, equals);
        // The start is cut off first, so that only FROM:TO:SECONDS remains to be split at the
        // colons.
        if (const int at = movement.lastIndexOfChar ('@'); at >= 0)
        {
            request.start = parseTime (movement.substring (at + 1), argument);
            movement = movement.substring (0, at);
        }

        juce::StringArray fields;
        fields.addTokens (movement, ":", {});
        if (fields.size() != 3 || fields[0].isEmpty() || fields[1].isEmpty())
            throw HostError (usage);

        request.from = fields[0];
        request.to = fields[1];
        request.seconds = parseTime (fields[2], argument);
        requests.push_back (request);
    }
    if (requests.empty())
        throw HostError (usage);
    return requests;
}

PointRequest parsePoint (const juce::String& argument)
{
    const auto usage = "--point needs NAME=VALUE@SAMPLE, VALUE a number, nan, inf or -inf, got \"" + argument.toStdString() + "\"";
    const int equals = argument.indexOfChar ('=');
    const int at = argument.lastIndexOfChar ('@');
    // A missing @ gives -1, which is below equals, so this one test covers it too.
    if (equals <= 0 || at < equals)
        throw HostError (usage);

    PointRequest point;
    point.name = argument.substring (0, equals);
    const auto value = argument.substring (equals + 1, at).trim();
    const auto sample = argument.substring (at + 1).trim();
    if (value == "nan")
        point.value = std::numeric_limits<double>::quiet_NaN();
    else if (value == "inf" || value == "-inf")
        point.value = (value == "inf" ? 1.0 : -1.0) * std::numeric_limits<double>::infinity();
    else if (value.isNotEmpty() && value.containsOnly ("0123456789.-+e"))
        point.value = value.getDoubleValue();
    else
        throw HostError (usage);
    // Digits only, so the sample position cannot be negative.
    if (sample.isEmpty() || ! sample.containsOnly ("0123456789"))
        throw HostError (usage);
    point.sample = sample.getLargeIntValue();
    return point;
}

// Each line is one --automate argument; blank lines and lines starting with # are skipped. The
// order of the file is kept, since it decides between moves of one parameter that start together.
std::vector<AutomationRequest> readAutomationFile (const juce::String& path)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (! file.existsAsFile())
        throw HostError ("cannot read the automation file \"" + path.toStdString() + "\"");

    juce::StringArray lines;
    file.readLines (lines);
    std::vector<AutomationRequest> requests;
    for (const auto& line : lines)
    {
        const auto lane = line.trim();
        if (lane.isEmpty() || lane.startsWithChar ('#'))
            continue;
        const auto moves = parseAutomation (lane);
        requests.insert (requests.end(), moves.begin(), moves.end());
    }
    return requests;
}

Automation::Automation (juce::AudioPluginInstance& plugin, const std::vector<AutomationRequest>& requests, const std::vector<PointRequest>& pointRequests,
                        double rate, int unchangedSpacing)
    : sampleRate (rate), unchangedEvery (unchangedSpacing)
{
    // A point's value is passed on as given, without the conversion to a normalised value that the
    // moves get, so NaN and infinity reach the plug-in. The stored addresses require the plug-in
    // to outlive this object.
    for (const auto& point : pointRequests)
        points.push_back ({ &findParameter (plugin, point.name), static_cast<float> (point.value), point.sample });

    for (const auto& request : requests)
    {
        auto& parameter = findParameter (plugin, request.name);
        const Segment segment { normalisedValueOf (parameter, request.name, request.from), normalisedValueOf (parameter, request.name, request.to),
                                request.seconds, request.start };
        // All moves of one parameter share a lane, even when they come from separate requests. A
        // new lane gets its first segment just below, so no lane is ever empty.
        auto lane = std::find_if (lanes.begin(), lanes.end(), [&] (const Lane& l) { return l.parameter == &parameter; });
        if (lane == lanes.end())
            lane = lanes.insert (lanes.end(), { &parameter, {}, notSent });
        // After every segment that starts no later: the last one given wins a tie.
        const auto later = std::upper_bound (lane->segments.begin(), lane->segments.end(), segment.start,
                                             [] (double start, const Segment& s) { return start < s.start; });
        // Lane::valueAt relies on this order when it searches from the back.
        lane->segments.insert (later, segment);
    }
}

float Automation::Segment::valueAt (double time) const noexcept
{
    // From 0.2 to 0.8 over 2 seconds starting at 1, time 2 gives progress 0.5 and the value 0.5;
    // from time 3 on it stays at 0.8. A move of zero seconds is at its end at once, without a
    // division.
    const double progress = seconds > 0.0 ? juce::jmin (1.0, (time - start) / seconds) : 1.0;
    return from + (to - from) * static_cast<float> (progress);
}

float Automation::Lane::valueAt (double time) const noexcept
{
    // The latest segment to have started wins, even if an earlier one is still moving, and its end
    // value holds until the next starts. Before the first start, the lane rests at the first
    // segment's from value.
    const auto started = std::find_if (segments.rbegin(), segments.rend(), [time] (const Segment& s) { return time >= s.start; });
    return started != segments.rend() ? started->valueAt (time) : segments.front().from;
}

juce::int64 Automation::sampleAtOrAfter (double seconds) const noexcept
{
    // The rounded product may miss by a sample either way: the first sample whose time,
    // worked out as for a block's start, is not before it.
    auto sample = static_cast<juce::int64> (std::ceil (seconds * sampleRate));
    // 0.50001 seconds at 48000 Hz is 24000.48 samples, so the result is 24001. Using the same
    // division as the callers makes sure that valueAt sees the segment as started at this sample.
    while (sample > 0 && static_cast<double> (sample - 1) / sampleRate >= seconds)
        --sample;
    while (static_cast<double> (sample) / sampleRate < seconds)
        ++sample;
    return sample;
}

std::vector<ParameterChange> Automation::withPoints (std::vector<ParameterChange> changes, juce::int64 firstSample, int length) const
{
    // The end is exclusive: in a block of 512 samples from 512, sample 700 gets offset 188, while
    // sample 1024 belongs to the next block.
    for (const auto& point : points)
        if (point.sample >= firstSample && point.sample < firstSample + length)
            changes.push_back ({ point.parameter, point.value, static_cast<int> (point.sample - firstSample) });
    // Points were appended after the lane changes, and a stable sort keeps them so at equal
    // offsets: the point is applied last.
    std::stable_sort (changes.begin(), changes.end(), [] (const auto& a, const auto& b) { return a.offset < b.offset; });
    return changes;
}

// Gives each lane at most one change, taken at the first sample. A move that starts inside the
// block therefore shows only from the next block on.
std::vector<ParameterChange> Automation::changesAtStartOf (juce::int64 firstSample, int length)
{
    std::vector<ParameterChange> changes;
    for (auto& lane : lanes)
    {
        const float value = lane.valueAt (static_cast<double> (firstSample) / sampleRate);
        if (value != lane.lastSent)
        {
            changes.push_back ({ lane.parameter, value });
            lane.lastSent = value;
        }
    }
    return withPoints (std::move (changes), firstSample, length);
}

// Collects the samples at which each lane may change, then sends the values that differ there. The
// spacing must be above zero, since it is a divisor and the step of a loop.
std::vector<ParameterChange> Automation::changesWithin (juce::int64 firstSample, int length, int spacing)
{
    const auto end = firstSample + length;
    std::vector<ParameterChange> changes;
    for (auto& lane : lanes)
    {
        std::vector<juce::int64> samples;
        const auto addWithin = [&] (juce::int64 sample)
        {
            if (sample >= firstSample && sample < end)
                samples.push_back (sample);
        };
        // The first block sends the lane's value even if no move has begun.
        if (lane.lastSent == notSent)
            samples.push_back (firstSample);
        for (const auto& segment : lane.segments)
        {
            const auto from = sampleAtOrAfter (segment.start);
            addWithin (from);
            if (segment.seconds <= 0.0)
                continue;

            const auto to = sampleAtOrAfter (segment.start + segment.seconds);
            // Steps count from the segment's start, not the block's, so the block size does not
            // shift them. With from 100, spacing 32 and a block at 512, (412 + 31) / 32 is 13, and
            // the first step falls on 516.
            const auto firstStep = firstSample > from ? (firstSample - from + spacing - 1) / spacing : 0;
            for (auto sample = from + firstStep * spacing; sample < std::min (to, end); sample += spacing)
                samples.push_back (sample);
            // The end seldom falls on a step, so it is added to reach the final value exactly.
            addWithin (to);
        }
        const auto isUnchangedPoint = [this] (juce::int64 sample) { return unchangedEvery > 0 && sample % unchangedEvery == 0; };
        // Rounds up to the next multiple: with a spacing of 256 and a block at 1000, the first is
        // 1024.
        if (unchangedEvery > 0)
            for (auto sample = (firstSample + unchangedEvery - 1) / unchangedEvery * unchangedEvery; sample < end; sample += unchangedEvery)
                samples.push_back (sample);
        // unique drops only neighbouring duplicates, so the sort must come first. It also lets
        // lastSent follow the lane in time order.
        std::sort (samples.begin(), samples.end());
        samples.erase (std::unique (samples.begin(), samples.end()), samples.end());

        for (const auto sample : samples)
        {
            const float value = lane.valueAt (static_cast<double> (sample) / sampleRate);
            // Equal values are skipped, except at the regular points where a change is sent even
            // without a new value.
            if (value != lane.lastSent || isUnchangedPoint (sample))
            {
                changes.push_back ({ lane.parameter, value, static_cast<int> (sample - firstSample) });
                lane.lastSent = value;
            }
        }
    }
    return withPoints (std::move (changes), firstSample, length);
}

// Looks at lanes only; a parameter that has just single points does not count.
bool Automation::moves (const juce::AudioProcessorParameter& parameter) const
{
    return std::any_of (lanes.begin(), lanes.end(), [&] (const Lane& lane) { return lane.parameter == &parameter; });
}

// Makes the next block send every lane again. Points need no reset, as they are chosen by sample
// position alone.
void Automation::restart()
{
    for (auto& lane : lanes)
        lane.lastSent = notSent;
}
} // namespace zarvek::host
