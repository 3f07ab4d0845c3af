#pragma once

#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace zarvek::pre
{
/** Covers a change of preamp between two voices of the chain: the incoming
    character starts beside the one heard and warms up unheard while its voice
    is primed from what the voices heard (for as long as the change's plan says);
    then the two crossfade over 3 ms and the incoming one is heard alone. Asking for the heard character
    again cancels a warm-up or turns the fade back; asking for a third restarts
    the warm-up, or, once fading, waits for the fade to end. */
class CharacterSwitch
{
public:
    /** The two voices play the same input in step, so a short fade between them does not click. */
    static constexpr double fadeSeconds = 0.003;

    /** The fade for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** The selected preamp heard at once, no change under way, until a pass has run. */
    void reset() noexcept;
    /** The preamp a prepare or reset starts with. */
    void select (int preampIndex) noexcept { selectedIndex = preampIndex; }

    /** The warm-up, in samples, of changes that start from now on. */
    void pace (int warmUpSamples) noexcept { pacedWarmUp = std::max (1, warmUpSamples); }

    /** Once per pass with the requested preamp. The first pass after a prepare
        or reset takes it at once. */
    void request (int requestedIndex) noexcept;
    /** True once after a request started an incoming character: its voice
        must start from rest before the pass runs it. */
    bool takeIncomingStart() noexcept;

    /** Mixes the incoming voice's pass into the heard one's by the fade, sample
        by sample, keeping each sample's incoming share for fadeShares(); at
        the fade's end the incoming voice becomes the heard one. Where the share
        is 0 (the warm-up) the incoming pass is not read. */
    void crossfade (juce::AudioBuffer<float>& heard, const juce::AudioBuffer<float>& incoming, int numChannels) noexcept;

    /** Where in a pass of this length the fade under way ends: the first sample
        after its last step, from which the incoming character is heard alone;
        none when it does not end within the pass. */
    std::optional<int> fadeEndWithin (int passLength) const noexcept;

    /** A pass has run since the last prepare or reset. */
    bool hasStarted() const noexcept { return started; }
    /** A change is under way: the incoming voice runs. */
    bool hasIncoming() const noexcept { return incomingIndex >= 0; }
    /** Which of the two voices is heard (0 or 1); the other is the incoming one. */
    int getHeardVoice() const noexcept { return heardVoice; }
    int getCurrentIndex() const noexcept { return currentIndex; }
    int getIncomingIndex() const noexcept { return incomingIndex; }
    /** The incoming voice's share of each sample of the last crossfaded pass
        (0 while warming up); null when no change was under way in it. */
    const float* fadeShares() const noexcept { return sharesValid ? shares.data() : nullptr; }

    /** The warm-up of the change under way, or of the last one. */
    int getWarmUpLength() const noexcept { return warmUpLength; }
    int getFadeLength() const noexcept { return fadeLength; }

private:
    void startIncoming (int index) noexcept;

    std::vector<float> shares;
    int selectedIndex = 0;
    int currentIndex = -1;
    int incomingIndex = -1;
    int heardVoice = 0;
    int pacedWarmUp = 1;
    int warmUpLength = 1;
    int warmUpRemaining = 0;
    int fadeLength = 1;
    int fadeCount = 0;
    int direction = 0;
    bool incomingStartPending = false;
    bool sharesValid = false;
    bool started = false;
};
} // namespace zarvek::pre
