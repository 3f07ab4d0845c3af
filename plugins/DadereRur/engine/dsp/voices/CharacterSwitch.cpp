/*
 * Keeps the state of a change between two voices: none, warming up unheard, or fading in either
 * direction. request starts, cancels or turns a change round, while crossfade counts its samples
 * and completes it. An incomingIndex of -1 stands for no change. fadeEndWithin predicts from the
 * same counters, so it has to be asked before crossfade moves them.
 */
#include "CharacterSwitch.h"

#include "plugins/shared/dsp/Shaping.h"
#include "plugins/shared/dsp/SampleBound.h"

#include <cmath>

namespace zarvek::pre
{
namespace
{
    int samplesFor (double sampleRate, double seconds) noexcept
    {
        // At least 1, because crossfade divides by fadeLength.
        return static_cast<int> (std::max (1.0, std::nearbyint (sampleRate * seconds)));
    }
} // namespace

void CharacterSwitch::prepare (const StageSpec& spec) noexcept
{
    fadeLength = samplesFor (spec.sampleRate, fadeSeconds);
    shares.assign ((size_t) std::max (1, spec.maximumBlockSize), 0.0f);
    reset();
}

void CharacterSwitch::reset() noexcept
{
    currentIndex = selectedIndex;
    incomingIndex = -1;
    heardVoice = 0;
    warmUpRemaining = fadeCount = direction = 0;
    incomingStartPending = sharesValid = started = false;
}

void CharacterSwitch::startIncoming (int index) noexcept
{
    incomingIndex = index;
    // Copied at the start, so a warm-up paced later leaves a running change alone.
    warmUpRemaining = warmUpLength = pacedWarmUp;
    fadeCount = 0;
    direction = 1;
    incomingStartPending = true;
}

void CharacterSwitch::request (int requestedIndex) noexcept
{
    if (! started)
    {
        currentIndex = requestedIndex;
        incomingIndex = -1;
        started = true;
        return;
    }

    if (! hasIncoming())
    {
        if (requestedIndex != currentIndex)
            startIncoming (requestedIndex);
        return;
    }

    if (warmUpRemaining > 0)
    {
        // Not heard yet: cancel, or warm the newest choice up from the start.
        if (requestedIndex == currentIndex)
            incomingIndex = -1;
        else if (requestedIndex != incomingIndex)
            startIncoming (requestedIndex);
        return;
    }

    // Turning round keeps fadeCount, so the share moves back from where it is without a jump. A
    // third character matches neither test: the fade goes on, and a request repeated after its end
    // starts the next change.
    if (requestedIndex == currentIndex)
        direction = -1;
    else if (requestedIndex == incomingIndex)
        direction = 1;
}

std::optional<int> CharacterSwitch::fadeEndWithin (int passLength) const noexcept
{
    if (! hasIncoming() || direction <= 0)
        return std::nullopt;
    // With 10 warm-up samples left and a fade of 100 not yet begun, this is 110: sample 109
    // reaches the full share and 110 is the first after it. A pass of 110 samples therefore
    // reports no takeover.
    const int end = warmUpRemaining + fadeLength - fadeCount;
    return end < passLength ? std::optional<int> (end) : std::nullopt;
}

bool CharacterSwitch::takeIncomingStart() noexcept
{
    // A change cancelled before its first pass leaves the flag raised with nothing incoming, hence
    // the second test.
    const bool pending = incomingStartPending && hasIncoming();
    incomingStartPending = false;
    return pending;
}

void CharacterSwitch::crossfade (juce::AudioBuffer<float>& heard, const juce::AudioBuffer<float>& incoming, int numChannels) noexcept
{
    sharesValid = false;
    if (! hasIncoming())
        return;

    const int n = heard.getNumSamples();
    // A pass longer than the prepared block still fades, but its shares are not recorded, as they
    // would run past the array.
    sharesValid = n <= static_cast<int> (shares.size());
    float* const* out = heard.getArrayOfWritePointers();
    const float* const* in = incoming.getArrayOfReadPointers();

    for (int i = 0; i < n; ++i)
    {
        float share = 0.0f;
        if (warmUpRemaining > 0)
            --warmUpRemaining;
        else
        {
            // Counts before the share is taken, so the first faded sample is already above 0. The
            // clamp holds the share at its end for the rest of the pass.
            fadeCount = juce::jlimit (0, fadeLength, fadeCount + direction);
            share = smoothStep01 (static_cast<float> (fadeCount) / static_cast<float> (fadeLength));
        }
        if (sharesValid)
            shares[(size_t) i] = share;
        // Leaves the heard sample untouched and the incoming one unread.
        if (share <= 0.0f)
            continue;

        for (int c = 0; c < numChannels; ++c)
        {
            const float y = out[c][i] + (in[c][i] - out[c][i]) * share;
            out[c][i] = finiteOrZero (y);
        }
    }

    if (warmUpRemaining > 0)
        return;
    // Settled only after the loop, so the roles hold for the whole pass. Index and voice change
    // together, and the voice heard until now is free for the next change.
    if (fadeCount >= fadeLength)
    {
        currentIndex = incomingIndex;
        heardVoice = 1 - heardVoice;
        incomingIndex = -1;
    }
    else if (fadeCount <= 0 && direction < 0)
        incomingIndex = -1;
}
} // namespace zarvek::pre
