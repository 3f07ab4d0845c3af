/*
 * Runs a neural model in one of several quality slots and changes between them by a crossfade.
 * process splits a block where sound begins after rest; processRun follows the silence, decides on
 * a change, runs the active slot in place and, during a change, the pending slot on a copy. Slots
 * outside a change are not run, so a new one must first hear 0.2 s of input, live or from the
 * history ring. Each slot's output is delayed to a common latency, which keeps the two sounds
 * aligned in the fade. Processing needs a prepare that succeeded.
 */
#include "NeuralModelBank.h"

#include "Silence.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zarvek
{
namespace
{
// Longest alignment delay a slot can need: the largest converter latency at any host rate
// stays well below it.
constexpr int maxAlignmentDelay = 1024;

constexpr int stereo = 2;
// Sets both the ring's length and the live warm-up, so a new slot hears the same amount of input
// either way.
constexpr double warmUpSeconds = 0.2;
constexpr double fadeSeconds = 0.02;

/** What a quality slot runs: which file, at which native rate and slimmable width. */
struct QualitySlot
{
    // True takes the data96 file in prepare, false data48. ECO and NORMAL share file and rate and
    // differ in width alone.
    bool highRateFile;
    double nativeRate;
    double width;
};

// Indexed by slot: ECO, NORMAL, HIGH.
constexpr std::array<QualitySlot, NeuralModelBank::numSlots> qualitySlots { {
    { false, 48000.0, 0.0 },
    { false, 48000.0, 1.0 },
    { true, 96000.0, 1.0 },
} };

/** Samples in the given time, rounded to the nearest integer with ties to even, at least 1. */
int samplesFor (double seconds, double rate)
{
    // At 44.1 kHz the warm-up is 8820 samples and the fade 882. The minimum of 1 keeps the ring's
    // modulo and the fade's division away from zero.
    return std::max (1, static_cast<int> (std::nearbyint (seconds * rate)));
}
} // namespace

NeuralModelBank::NeuralModelBank()
    : alignDelays { AlignmentDelay (maxAlignmentDelay), AlignmentDelay (maxAlignmentDelay), AlignmentDelay (maxAlignmentDelay) }
{
}

NeuralModelBank::~NeuralModelBank() = default;

// Allocates and loads the slots. Any failure returns false with the bank still marked unprepared,
// so process refuses to run until a later call succeeds.
bool NeuralModelBank::prepare (double hostRate, int blockSize,
                               const void* data96, std::uint64_t size96,
                               const void* data48, std::uint64_t size48,
                               const juce::String& name, bool withEco)
{
    // At least 1, or the loop in primeFromHistory would not advance.
    maxBlockSize = std::max (1, blockSize);
    prepared = false;
    ecoEnabled = withEco;

    const auto prepareSlot = [&] (int slot)
    {
        const auto& setup = qualitySlots[static_cast<std::size_t> (slot)];
        return slots[static_cast<std::size_t> (slot)].prepareMono (hostRate, maxBlockSize,
                                                                   setup.highRateFile ? data96 : data48,
                                                                   setup.highRateFile ? size96 : size48,
                                                                   name, setup.nativeRate, setup.width);
    };

    if (! prepareSlot (highSlot) || ! prepareSlot (normalSlot) || (ecoEnabled && ! prepareSlot (ecoSlot)))
        return false;

    // ECO runs at NORMAL's native rate, so it never sets the common latency.
    alignedLatency = std::max (slots[normalSlot].getLatencySamples(), slots[highSlot].getLatencySamples());

    const juce::dsp::ProcessSpec spec { hostRate, static_cast<juce::uint32> (maxBlockSize), static_cast<juce::uint32> (stereo) };

    for (int slot = ecoEnabled ? ecoSlot : normalSlot; slot < numSlots; ++slot)
    {
        auto& delay = alignDelays[static_cast<std::size_t> (slot)];
        auto& model = slots[static_cast<std::size_t> (slot)];
        delay.prepare (spec);
        // With latencies of 30 and 50 samples, the first slot is delayed by 20 more and the second
        // by 0.
        delay.setDelay (static_cast<float> (alignedLatency - model.getLatencySamples()));

        if (! model.centreIdleOutput())
            return false;
    }

    // Old contents need not survive: both buffers are filled before they are read.
    primeBlock.setSize (stereo, maxBlockSize, false, false, true);
    fadeSource.setSize (stereo, maxBlockSize, false, false, true);
    historyRing.setSize (stereo, samplesFor (warmUpSeconds, hostRate));

    // Must be set before reset, which does nothing on an unprepared bank.
    prepared = true;
    fadeLength = samplesFor (fadeSeconds, hostRate);
    reset();
    return true;
}

void NeuralModelBank::reset() noexcept
{
    if (! prepared)
        return;

    for (int slot = ecoEnabled ? ecoSlot : normalSlot; slot < numSlots; ++slot)
    {
        slots[static_cast<std::size_t> (slot)].returnToRest();
        alignDelays[static_cast<std::size_t> (slot)].reset();
    }
    historyRing.clear();
    ringWritePos = 0;
    // The cleared ring counts as a full run of silence, so the bank starts at rest.
    silentRun = historyRing.getNumSamples();
    // -1 means no slot has been chosen: the next block takes the requested one without warm-up or
    // fade.
    activeSlot = pendingSlot = -1;
    holdRemaining = fadeCount = 0;
}

int NeuralModelBank::targetSlot (int requestedSlot) const noexcept
{
    // Without ECO its slot is never prepared, so a request for it plays NORMAL.
    const int lowest = ecoEnabled ? ecoSlot : normalSlot;
    return std::clamp (requestedSlot, lowest, highSlot);
}

bool NeuralModelBank::process (juce::AudioBuffer<float>& buffer, int numChannels, int requestedSlot, bool switchAtOnce) noexcept
{
    const int numSamples = buffer.getNumSamples();
    // A negative count becomes 0 and is refused below, as are blocks longer than the work buffers.
    const int channelCount = numChannels < 0 ? 0 : std::min ({ numChannels, buffer.getNumChannels(), stereo });

    if (! prepared || numSamples > maxBlockSize || numSamples < 1 || channelCount == 0)
        return false;

    // If a block of 512 after rest has its first sound at sample 100, it runs as 100 silent
    // samples and then 412 with sound. Without rest, or without any sound, it runs whole.
    const int soundAt = isAtRest() ? firstSoundIn (buffer, channelCount) : numSamples;
    if (soundAt == numSamples)
        return processRun (buffer, channelCount, requestedSlot, switchAtOnce);

    // The silence before the sound plays on as it is; the converters start afresh with the sound.
    juce::AudioBuffer<float> silence (buffer.getArrayOfWritePointers(), channelCount, 0, soundAt);
    juce::AudioBuffer<float> sound (buffer.getArrayOfWritePointers(), channelCount, soundAt, numSamples - soundAt);
    if (soundAt > 0 && ! processRun (silence, channelCount, requestedSlot, switchAtOnce))
        return false;
    for (auto& slot : slots)
        slot.restartConverters();
    return processRun (sound, channelCount, requestedSlot, switchAtOnce);
}

bool NeuralModelBank::processRun (juce::AudioBuffer<float>& buffer, int channelCount, int requestedSlot, bool switchAtOnce) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int quiet = silenceAtEnd (buffer, channelCount);
    // A wholly silent block extends the run; otherwise only the silence at its end counts. A block
    // ending in 100 silent samples gives 100, and 512 silent ones after it give 612. The cap at
    // the ring's length keeps the count from growing without end. It is measured here because the
    // slot overwrites the input below.
    silentRun = quiet == numSamples ? std::min (silentRun + quiet, historyRing.getNumSamples()) : quiet;

    const int target = targetSlot (requestedSlot);

    // The first block after preparation plays its slot at once.
    if (activeSlot < 0)
        activeSlot = pendingSlot = target;

    // A new change, or a change of mind during one, restarts the warm-up.
    if (target != pendingSlot)
    {
        // Rendering offline, the new slot hears the last 0.2 s of input at once
        // instead of live: only the fade is left, which keeps the bounce from
        // stepping between two models' sounds.
        if (switchAtOnce && target != activeSlot && ! primeFromHistory (target))
            return false;

        pendingSlot = target;
        // Live, the pending slot runs unheard for the ring's length before the fade. At 48 kHz
        // with blocks of 480 that is 20 blocks of warm-up and 2 of fade.
        holdRemaining = switchAtOnce ? 0 : historyRing.getNumSamples();
        fadeCount = 0;
    }

    if (pendingSlot != activeSlot)
    {
        // The active slot works in place, so the pending slot's input is copied first.
        for (int c = 0; c < channelCount; ++c)
        {
            if (buffer.hasBeenCleared())
                fadeSource.clear (c, 0, numSamples);
            else
                fadeSource.copyFrom (c, 0, buffer, c, 0, numSamples);
        }
    }

    // Comes after the priming, or the new slot would hear this block twice, and before the active
    // slot replaces the input with its output.
    appendToHistory (buffer, channelCount);

    if (! processSlot (activeSlot, buffer, channelCount))
        return false;

    if (pendingSlot == activeSlot)
        return true;

    // Refers to fadeSource's memory; nothing is copied or allocated.
    juce::AudioBuffer<float> pending (fadeSource.getArrayOfWritePointers(), channelCount, numSamples);
    if (! processSlot (pendingSlot, pending, channelCount))
        return false;

    crossfade (buffer, pending, channelCount);

    // The change takes effect at the block's end. Samples after the fade's last step already play
    // the pending slot at full gain.
    if (fadeCount >= fadeLength)
        activeSlot = pendingSlot;

    return true;
}

// Plays the ring through a slot from oldest to newest and discards the output; what remains is the
// state of the model and its alignment delay. The whole 0.2 s is computed within one call, which
// is why only an immediate switch uses it.
bool NeuralModelBank::primeFromHistory (int slot) noexcept
{
    const int ringLength = historyRing.getNumSamples();

    for (int position = 0; position < ringLength; position += maxBlockSize)
    {
        const int length = std::min (ringLength - position, maxBlockSize);
        // The next write position holds the oldest sample. With a ring of 9600, a write position
        // of 9000 and pieces of 1024, the first piece takes 600 samples up to the ring's end and
        // 424 from its start.
        const int start = (ringWritePos + position) % ringLength;
        const int firstRun = std::min (length, ringLength - start);

        for (int c = 0; c < stereo; ++c)
        {
            primeBlock.copyFrom (c, 0, historyRing, c, start, firstRun);
            if (firstRun < length)
                primeBlock.copyFrom (c, firstRun, historyRing, c, 0, length - firstRun);
        }

        juce::AudioBuffer<float> piece (primeBlock.getArrayOfWritePointers(), stereo, length);
        if (! processSlot (slot, piece, stereo))
            return false;
    }

    return true;
}

void NeuralModelBank::appendToHistory (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const int ringLength = historyRing.getNumSamples();
    const int numSamples = buffer.getNumSamples();
    const bool silent = buffer.hasBeenCleared();

    for (int done = 0; done < numSamples;)
    {
        // Stops at the ring's end; the loop then goes on from its start, also for a block longer
        // than the ring.
        const int run = std::min (numSamples - done, ringLength - ringWritePos);

        // Both channels are written even for mono input, so priming in stereo finds silence in the
        // second one and not older sound.
        for (int c = 0; c < stereo; ++c)
        {
            if (silent || c >= numChannels)
                juce::FloatVectorOperations::clear (historyRing.getWritePointer (c, ringWritePos), run);
            else
                juce::FloatVectorOperations::copy (historyRing.getWritePointer (c, ringWritePos), buffer.getReadPointer (c, done), run);
        }

        done += run;
        ringWritePos = (ringWritePos + run) % ringLength;
    }
}

bool NeuralModelBank::processSlot (int slot, juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    if (! slots[static_cast<std::size_t> (slot)].processStereo (buffer, numChannels))
        return false;

    auto& delay = alignDelays[static_cast<std::size_t> (slot)];
    const int numSamples = buffer.getNumSamples();

    for (int c = 0; c < numChannels; ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
        {
            // Pushed before it is read, so a slot with a delay of 0 gets the same sample back.
            delay.pushSample (c, samples[i]);
            samples[i] = delay.popSample (c);
        }
    }

    return true;
}

void NeuralModelBank::crossfade (juce::AudioBuffer<float>& active, const juce::AudioBuffer<float>& pending, int numChannels) noexcept
{
    const int numSamples = active.getNumSamples();

    for (int i = 0; i < numSamples; ++i)
    {
        // Warm-up: the pending slot runs on the live input but is not heard yet.
        if (holdRemaining > 0)
        {
            // Counted per sample, so the fade can begin in the middle of a block.
            --holdRemaining;
            continue;
        }

        // Raised before use: a fade of 960 starts at 1/960 and reaches exactly 1 on its last
        // sample. The limit holds it there for the rest of the block.
        ++fadeCount;
        const float gain = juce::jlimit (0.0f, 1.0f, static_cast<float> (fadeCount) / static_cast<float> (fadeLength));

        for (int c = 0; c < numChannels; ++c)
        {
            auto* out = active.getWritePointer (c);
            const float incoming = pending.getSample (c, i);
            // A linear blend: 0.4 going to 0.8 at a gain of 0.25 gives 0.5.
            out[i] += (incoming - out[i]) * gain;
        }
    }
}
} // namespace zarvek
