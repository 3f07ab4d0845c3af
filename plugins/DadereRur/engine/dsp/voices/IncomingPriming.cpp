#include "IncomingPriming.h"

#include <algorithm>
#include <cmath>

namespace zarvek::pre
{
namespace
{
    /** The models' memory reaches back about 0.13 s, but what lies further back than
        60 ms moves their output, where the crossfade starts, by -71 dB of its level at
        most (every character's files, 48 and 96 kHz), and less from there on. Priming
        costs the audio thread in proportion to its length: at HIGH 80 ms would take more
        than half a block of 512 samples. */
    constexpr double memorySeconds = 0.06;

    /** A course held at the value it starts from. */
    PieceRamp heldAtStart (const PieceRamp& course) noexcept { return PieceRamp::steady (course.start); }
} // namespace

void IncomingPriming::prepare (const StageSpec& spec, int warmUp)
{
    warmUpLength = std::max (1, warmUp);
    memoryLength = std::max (1, static_cast<int> (std::lround (spec.sampleRate * memorySeconds)));
    const int passLength = std::max (1, spec.maximumBlockSize);
    // What a change reads lies at most a memory, a warm-up and a pass back.
    heard.setSize (maxChannels, memoryLength + warmUpLength + passLength);
    work.setSize (maxChannels, passLength);
    reset();
}

void IncomingPriming::reset() noexcept
{
    heard.clear();
    written = changeStart = position = 0;
    lastPassLength = 0;
    priming = false;
}

void IncomingPriming::append (const juce::AudioBuffer<float>& pass, int channels) noexcept
{
    numChannels = juce::jlimit (1, maxChannels, channels);
    lastPassLength = pass.getNumSamples();
    const int size = heard.getNumSamples();
    for (int done = 0; done < lastPassLength;)
    {
        const int at = static_cast<int> ((written + done) % size);
        const int run = std::min (lastPassLength - done, size - at);
        for (int c = 0; c < numChannels; ++c)
            heard.copyFrom (c, at, pass, c, done, run);
        done += run;
    }
    written += lastPassLength;
}

void IncomingPriming::begin (const VoiceSettings& passSettings) noexcept
{
    settings = passSettings;
    settings.push.headroomUsed = heldAtStart (passSettings.push.headroomUsed);
    settings.push.inputHeat = heldAtStart (passSettings.push.inputHeat);
    settings.texture = heldAtStart (passSettings.texture);

    changeStart = written - lastPassLength;
    position = changeStart - memoryLength;
    plannedPasses = std::max (1, (warmUpLength + lastPassLength - 1) / std::max (1, lastPassLength));
    passesDone = 0;
    priming = true;
}

int IncomingPriming::catchUp (CharacterVoice& voice, CharacterModels& models) noexcept
{
    if (! priming)
        return 0;

    // Evenly over the passes the warm-up takes at the change's pass length, so that a
    // warm-up a pass and a half long does not leave two thirds to its first pass; all
    // of it by the pass that reaches the warm-up's end, whatever the passes do.
    const std::int64_t first = changeStart - memoryLength, level = changeStart + warmUpLength;
    ++passesDone;
    const std::int64_t planned = first + ((level - first) * passesDone + plannedPasses - 1) / plannedPasses;
    const std::int64_t due = written >= level ? level : std::min (level, planned);

    while (position < due)
    {
        const bool memory = position < changeStart;
        const auto stretchEnd = memory ? std::min (due, changeStart) : due;
        const int length = static_cast<int> (std::min<std::int64_t> (work.getNumSamples(), stretchEnd - position));
        auto stretch = recall (position, length);
        if (memory)
            voice.primeModel (stretch, numChannels, models, settings);
        else
            voice.process (stretch, numChannels, models, settings);
        position += length;
    }

    const std::int64_t passStart = written - lastPassLength;
    if (position < level)
        return lastPassLength;
    priming = false;
    return static_cast<int> (std::max<std::int64_t> (0, level - passStart));
}

juce::AudioBuffer<float> IncomingPriming::recall (std::int64_t from, int length) noexcept
{
    const int size = heard.getNumSamples();
    for (int done = 0; done < length;)
    {
        // Before the first pass the store holds silence, as the voices heard.
        const int at = static_cast<int> (((from + done) % size + size) % size);
        const int run = std::min (length - done, size - at);
        for (int c = 0; c < numChannels; ++c)
            work.copyFrom (c, done, heard, c, at, run);
        done += run;
    }
    return juce::AudioBuffer<float> (work.getArrayOfWritePointers(), numChannels, length);
}
} // namespace zarvek::pre
