#include "Automation.h"

#include "HostError.h"
#include "Parameters.h"

#include <algorithm>
#include <cmath>

namespace zarvek::host
{
namespace
{
    constexpr double longestSeconds = 3600.0;
    // No normalised value: the first block sends every lane's value.
    constexpr float notSent = -1.0f;

    double parseTime (const juce::String& text, const juce::String& argument)
    {
        const auto trimmed = text.trim();
        const double value = trimmed.getDoubleValue();
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.") || ! (value >= 0.0 && value <= longestSeconds))
            throw HostError ("--automate needs times from 0 to 3600 seconds, got \"" + argument.toStdString() + "\"");
        return value;
    }
} // namespace

AutomationRequest parseAutomation (const juce::String& argument)
{
    const auto usage = "--automate needs NAME=FROM:TO:SECONDS[@START], got \"" + argument.toStdString() + "\"";
    const int equals = argument.indexOfChar ('=');
    if (equals <= 0)
        throw HostError (usage);

    auto movement = argument.substring (equals + 1);
    AutomationRequest request;
    request.name = argument.substring (0, equals);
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
    return request;
}

Automation::Automation (juce::AudioPluginInstance& plugin, const std::vector<AutomationRequest>& requests)
{
    for (const auto& request : requests)
    {
        auto& parameter = findParameter (plugin, request.name);
        const Segment segment { normalisedValueOf (parameter, request.name, request.from), normalisedValueOf (parameter, request.name, request.to),
                                request.seconds, request.start };
        auto lane = std::find_if (lanes.begin(), lanes.end(), [&] (const Lane& l) { return l.parameter == &parameter; });
        if (lane == lanes.end())
            lane = lanes.insert (lanes.end(), { &parameter, {}, notSent });
        // After every segment that starts no later: the last one given wins a tie.
        const auto later = std::upper_bound (lane->segments.begin(), lane->segments.end(), segment.start,
                                             [] (double start, const Segment& s) { return start < s.start; });
        lane->segments.insert (later, segment);
    }
}

float Automation::Segment::valueAt (double time) const noexcept
{
    const double progress = seconds > 0.0 ? juce::jmin (1.0, (time - start) / seconds) : 1.0;
    return from + (to - from) * static_cast<float> (progress);
}

float Automation::Lane::valueAt (double time) const noexcept
{
    const auto started = std::find_if (segments.rbegin(), segments.rend(), [time] (const Segment& s) { return time >= s.start; });
    return started != segments.rend() ? started->valueAt (time) : segments.front().from;
}

std::vector<ParameterChange> Automation::changesAt (double seconds)
{
    std::vector<ParameterChange> changes;
    for (auto& lane : lanes)
    {
        const float value = lane.valueAt (seconds);
        if (value != lane.lastSent)
        {
            changes.push_back ({ lane.parameter, value });
            lane.lastSent = value;
        }
    }
    return changes;
}

void Automation::restart()
{
    for (auto& lane : lanes)
        lane.lastSent = notSent;
}
} // namespace zarvek::host
