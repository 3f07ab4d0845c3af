#pragma once

#include "modelhost/PreampNamModel.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>

namespace zarvek
{
/** One preamp character's neural model in three quality slots (0 ECO: the 48 kHz model at
    its small size, 1 NORMAL: the 48 kHz model, 2 HIGH: the 96 kHz model), each delayed to
    one common latency.

    A change of slot in realtime warms the new slot up on the live input for 0.2 s, unheard,
    then crossfades to it over 20 ms. Rendering offline, the new slot first runs over the
    last 0.2 s of input and then crossfades at once.

    After the preparation, and after 0.2 s of silence in a row (long enough to fill a slot's
    memory), the bank is at rest: the slot it plays holds nothing but silence (another fills
    its memory from the input again before it is heard). The next sound starts
    every slot's converters afresh on its own sample, as a preparation leaves them, so that
    what the bank makes of it does not depend on how much silence came before it (a
    converter between a 44.1 kHz host and a model's 48 kHz turns through a cycle of 147 host
    samples, and would otherwise meet the sound at any point of it).
*/
class NeuralModelBank
{
public:
    static constexpr int numSlots = 3;
    static constexpr int ecoSlot = 0;
    static constexpr int normalSlot = 1;
    static constexpr int highSlot = 2;

    NeuralModelBank();
    ~NeuralModelBank();

    /** Prepares HIGH from the 96 kHz file and NORMAL (and, when ecoEnabled, ECO) from the
        48 kHz file, aligns their latencies and centres their idle output. On failure the
        failing slot keeps its error text. */
    bool prepare (double hostRate, int blockSize,
                  const void* data96, std::uint64_t size96,
                  const void* data48, std::uint64_t size48,
                  const juce::String& name, bool ecoEnabled);

    /** Runs the requested slot over the block in place, changing slots as described above.
        Refuses, untouched, blocks that are empty, longer than the prepared block or have no
        channels. Lock- and allocation-free. */
    bool process (juce::AudioBuffer<float>& buffer, int numChannels, int requestedSlot, bool switchAtOnce) noexcept;

    /** Drops a change of slot under way: the next block plays its slot at once, as the
        first after preparation does. For a caller that fills the model's memory again
        from the input before it is heard. */
    void restart() noexcept { activeSlot = pendingSlot = -1; }

    /** The bank as its preparation left it: every slot's model and converters at rest
        (PreampNamModel::returnToRest), the alignment and the history silent, no change
        under way. Allocation-free. */
    void reset() noexcept;

    bool isPrepared() const noexcept { return prepared; }
    bool isEcoEnabled() const noexcept { return ecoEnabled; }
    int getAlignedLatency() const noexcept { return alignedLatency; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    int getActiveSlot() const noexcept { return activeSlot; }
    int getPendingSlot() const noexcept { return pendingSlot; }
    int getWarmUpLength() const noexcept { return historyRing.getNumSamples(); }
    int getFadeLength() const noexcept { return fadeLength; }
    const PreampNamModel& getSlot (int slot) const noexcept { return slots[static_cast<std::size_t> (slot)]; }

private:
    /** process() for a part of a block, the slots' converters running on from where they are. */
    bool processRun (juce::AudioBuffer<float>& buffer, int numChannels, int requestedSlot, bool switchAtOnce) noexcept;
    bool isAtRest() const noexcept { return silentRun >= historyRing.getNumSamples(); }
    bool processSlot (int slot, juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    int targetSlot (int requestedSlot) const noexcept;
    bool primeFromHistory (int slot) noexcept;
    void appendToHistory (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    void crossfade (juce::AudioBuffer<float>& active, const juce::AudioBuffer<float>& pending, int numChannels) noexcept;

    using AlignmentDelay = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

    std::array<PreampNamModel, numSlots> slots;
    std::array<AlignmentDelay, numSlots> alignDelays;
    juce::AudioBuffer<float> fadeSource;
    juce::AudioBuffer<float> primeBlock;
    juce::AudioBuffer<float> historyRing;
    int maxBlockSize = 512;
    int alignedLatency = 0;
    int activeSlot = -1;
    int pendingSlot = -1;
    int ringWritePos = 0;
    int holdRemaining = 0;
    /** Silent input samples in a row, counted up to the warm-up length (at rest). */
    int silentRun = 0;
    int fadeCount = 0;
    int fadeLength = 1;
    bool prepared = false;
    bool ecoEnabled = false;

    JUCE_DECLARE_NON_COPYABLE (NeuralModelBank)
};
} // namespace zarvek
