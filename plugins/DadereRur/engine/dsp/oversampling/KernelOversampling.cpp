/*
 * Raises a signal to two, four or eight times its rate and brings it back, through half-band
 * allpass stages designed as juce designs them. The constructor turns the designs into four-lane
 * filter chains, and a set of passes chosen for the processor runs them. The way up leaves its
 * result in a buffer the object owns; the caller works on it there, and the way down reads that
 * same buffer, so the two calls belong together and in that order. A short allpass delay after the
 * way down rounds the latency up to a whole number of samples.
 */
#include "KernelOversampling.h"

#include "plugins/DadereRur/engine/dsp/cpu/InstructionSets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zarvek::pre
{
namespace
{
constexpr double twoStagesFromRate = 88200.0;
constexpr double oneStageFromRate = 176400.0;

// juce::dsp::Oversampling's maximum-quality stage designs: the first stage is
// twice as steep, each later one 10 dB less deep.
constexpr float transitionUp = 0.10f;
constexpr float transitionDown = 0.12f;
constexpr float firstStageTransitionScale = 0.5f;
constexpr float stopbandUpDb = -90.0f;
constexpr float stopbandDownDb = -75.0f;
constexpr float stopbandStepDb = 10.0f;
// juce keeps its fractional delay within this range so its Thiran allpass stays well behaved.
constexpr float smallestFractionalDelay = 0.618f;

/** The stages' own latency, before the fractional delay that makes it whole. */
float stageLatencySum (int numStages)
{
    // The last argument turns juce's own whole-latency option off, so this is the bare latency of
    // the stages.
    juce::dsp::Oversampling<float> design (1, static_cast<size_t> (numStages), juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                           true, false);
    return design.getLatencyInSamples();
}

/** juce's rule for the fractional delay that makes the latency whole. */
float fractionalDelayFor (float stagesLatency) noexcept
{
    // A latency of 4.3 gets 0.7 and becomes 5. For 4.6 the missing 0.4 is below 0.618, so it gets
    // 1.4 and becomes 6. A latency that is already whole gives exactly 1 here and needs no delay.
    const float delay = 1.0f - (stagesLatency - std::floor (stagesLatency));
    if (delay == 1.0f)
        return 0.0f;
    return delay < smallestFractionalDelay ? delay + 1.0f : delay;
}

void appendAllpassCoefficients (std::vector<float>& coefficients, const juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>>& path,
                                int first)
{
    for (int i = first; i < path.size(); ++i)
        coefficients.push_back (path.getObjectPointer (i)->coefficients[0]);
}

oversampling::Chain makeChain (float transitionWidth, float stopbandDb)
{
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);
    // As juce: one list, the delayed branch without its first section (the
    // plain one-sample delay, which the stage runs itself), split in two
    // with the odd section in the direct branch.
    std::vector<float> all;
    appendAllpassCoefficients (all, structure.directPath, 0);
    appendAllpassCoefficients (all, structure.delayedPath, 1);
    // The direct branch takes the larger half: seven coefficients split into four direct and three
    // delayed.
    const auto directCount = static_cast<std::ptrdiff_t> (all.size() - all.size() / 2);
    const std::vector<float> direct (all.begin(), all.begin() + directCount);
    const std::vector<float> delayed (all.begin() + directCount, all.end());

    oversampling::Chain chain;
    // The delayed branch may be at most one section shorter, because lastInUse can bypass just the
    // last section.
    jassert (direct.size() <= oversampling::maxSections && delayed.size() + 1 >= direct.size());
    chain.sections = static_cast<int> (direct.size());
    for (size_t n = 0; n < oversampling::maxSections; ++n)
    {
        const float a = n < direct.size() ? direct[n] : 0.0f;
        const float b = n < delayed.size() ? delayed[n] : 0.0f;
        const float lanes[] = { a, b, a, b };
        std::copy (std::begin (lanes), std::end (lanes), chain.coefficients[n]);
    }
    // The lanes act as a select mask: -1 has all bits set and takes the last section's output, 0
    // passes on that section's input instead.
    const int delayedHasLast = delayed.size() == direct.size() ? -1 : 0;
    const int inUse[] = { -1, delayedHasLast, -1, delayedHasLast };
    std::copy (std::begin (inUse), std::end (inUse), chain.lastInUse);
    return chain;
}

/** Lanes 2 and 3 hold the second channel. */
void keepSecondChannel (float* now, const float* before) noexcept
{
    now[2] = before[2];
    now[3] = before[3];
}

// Finishes a pass's states: a one-channel pass gets the second channel's lanes back as they were,
// and values close to zero become zero, so that decaying recursions don't linger in denormal
// numbers.
template <size_t numSections>
void settle (float (&now)[KernelOversampler::maxStages][numSections][oversampling::lanes],
             const float (&before)[KernelOversampler::maxStages][numSections][oversampling::lanes], bool oneChannel) noexcept
{
    for (size_t s = 0; s < KernelOversampler::maxStages; ++s)
        for (size_t n = 0; n < numSections; ++n)
        {
            if (oneChannel)
                keepSecondChannel (now[s][n], before[s][n]);
            for (auto& value : now[s][n])
                juce::dsp::util::snapToZero (value);
        }
}
} // namespace

namespace oversampling
{
const PassSet& selectedPasses() noexcept
{
    // The processor is asked once, at the first call; later calls return the same set.
    static const PassSet& passes = processorHasAvx512vl() ? avx512Passes() : processorHasAvx2AndFma() ? avx2Passes() : portablePasses();
    return passes;
}
} // namespace oversampling

// Keeps the oversampled rate in a similar range: 48 kHz runs three stages, 96 kHz two and 192 kHz
// one, and each of them ends at 384 kHz.
int oversamplingStagesFor (double sampleRate) noexcept
{
    if (sampleRate >= oneStageFromRate)
        return 1;
    if (sampleRate >= twoStagesFromRate)
        return 2;
    return 3;
}

// Designs every stage and sizes the work buffer, so it allocates. Channel and stage counts outside
// the supported range are clamped.
KernelOversampler::KernelOversampler (int channels, int stageCount, int blockSize, const oversampling::PassSet& passSet)
    : passes (passSet),
      numChannels (juce::jlimit (1, maxChannels, channels)),
      numStages (juce::jlimit (1, maxStages, stageCount))
{
    jassert (stageCount == numStages);
    for (size_t index = 0; index < static_cast<size_t> (numStages); ++index)
    {
        // The way up is designed with 0.05 and -90 dB for the first stage, then 0.10 with -80 dB
        // and 0.10 with -70 dB.
        const float scale = index == 0 ? firstStageTransitionScale : 1.0f;
        const float stepDb = stopbandStepDb * static_cast<float> (index);
        filters.up[index] = makeChain (transitionUp * scale, stopbandUpDb + stepDb);
        filters.down[index] = makeChain (transitionDown * scale, stopbandDownDb + stepDb);
        // The passes have these section counts compiled in, so a design of another length would
        // run with the wrong number of sections.
        jassert (filters.up[index].sections == oversampling::upSections[index]
                 && filters.down[index].sections == oversampling::downSections[index]);
    }
    // Two channels always: a one-channel pass runs the lanes of the second on
    // a copy of the first and then puts their states back.
    upsampled.setSize (maxChannels, std::max (1, blockSize) << numStages);

    // The same sum and rule as in kernelOversamplerLatency, so both report the same latency for
    // the same number of stages.
    const float stagesLatency = stageLatencySum (numStages);
    fractionalDelay = fractionalDelayFor (stagesLatency);
    latency = stagesLatency + fractionalDelay;

    fractionalDelayLine.setDelay (fractionalDelay);
    reset();
}

// Returns to silence without allocating; the filters and the delay's setting stay.
void KernelOversampler::reset() noexcept
{
    states = {};
    upsampled.clear();
    fractionalDelayLine.reset();
}

// Runs after a pass in either direction over the states of both. Those the pass didn't touch equal
// their copy in before, so putting them back changes nothing.
void KernelOversampler::settleStates (const oversampling::States& before, size_t channels) noexcept
{
    const bool oneChannel = channels < maxChannels;
    settle (states.up, before.up, oneChannel);
    settle (states.down, before.down, oneChannel);
    if (oneChannel)
        for (size_t s = 0; s < maxStages; ++s)
            keepSecondChannel (states.downDelays[s], before.downDelays[s]);
}

// The input must not be longer than the blockSize given at construction, as the pass writes
// numSamples << numStages samples into upsampled. The returned block is a view of that buffer,
// which the next call overwrites.
juce::dsp::AudioBlock<float> KernelOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    const auto channels = std::min (input.getNumChannels(), static_cast<size_t> (numChannels));
    const size_t numSamples = input.getNumSamples();
    const float* left = input.getChannelPointer (0);
    const oversampling::Channels io { left, channels > 1 ? input.getChannelPointer (1) : left, upsampled.getWritePointer (0),
                                      upsampled.getWritePointer (1) };
    // A full copy, because the pass advances the second channel's lanes even when there is one
    // channel.
    const auto before = states;
    passes.up (filters, states, numStages, io, numSamples);
    settleStates (before, channels);
    return juce::dsp::AudioBlock<float> (upsampled).getSubsetChannelBlock (0, channels).getSubBlock (0, numSamples << numStages);
}

// The run points into this object's filters, states and buffer, so it is valid for the call it is
// built for. A null baseRight tells the pass to drop the second channel's output.
oversampling::DownRun KernelOversampler::downRun (juce::dsp::AudioBlock<float>& output) noexcept
{
    return { &filters, &states, upsampled.getReadPointer (0), upsampled.getReadPointer (1), output.getChannelPointer (0),
             output.getNumChannels() > 1 ? output.getChannelPointer (1) : nullptr };
}

// Reads the oversampled buffer as the caller left it, from its start. The output should therefore
// have as many samples as the input of the way up before it.
void KernelOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const auto channels = std::min (output.getNumChannels(), static_cast<size_t> (numChannels));
    auto target = output.getSubsetChannelBlock (0, channels);
    const auto before = states;
    passes.down (downRun (target), numStages, target.getNumSamples());
    settleStates (before, channels);

    if (fractionalDelay > 0.0f)
        for (size_t c = 0; c < channels; ++c)
            fractionalDelayLine.process (static_cast<int> (c), target.getChannelPointer (c), target.getNumSamples());
}

// Does the work of two processSamplesDown calls in one shared loop. Both run for the sample count
// of output, so otherOutput needs at least that many.
void KernelOversampler::processSamplesDownWith (KernelOversampler& other, juce::dsp::AudioBlock<float>& output,
                                                juce::dsp::AudioBlock<float>& otherOutput) noexcept
{
    // The loop is compiled for one stage count, which both runs share.
    jassert (other.numStages == numStages);
    const auto channels = std::min (output.getNumChannels(), static_cast<size_t> (numChannels));
    const auto otherChannels = std::min (otherOutput.getNumChannels(), static_cast<size_t> (other.numChannels));
    auto target = output.getSubsetChannelBlock (0, channels);
    auto otherTarget = otherOutput.getSubsetChannelBlock (0, otherChannels);
    const auto before = states, otherBefore = other.states;
    passes.downBoth (downRun (target), other.downRun (otherTarget), numStages, target.getNumSamples());
    settleStates (before, channels);
    other.settleStates (otherBefore, otherChannels);

    // Testing this object's delay covers both, since equal stage counts give equal delays.
    if (fractionalDelay > 0.0f)
    {
        for (size_t c = 0; c < channels; ++c)
            fractionalDelayLine.process (static_cast<int> (c), target.getChannelPointer (c), target.getNumSamples());
        for (size_t c = 0; c < otherChannels; ++c)
            other.fractionalDelayLine.process (static_cast<int> (c), otherTarget.getChannelPointer (c), otherTarget.getNumSamples());
    }
}

void KernelOversampler::FractionalDelay::setDelay (float samples) noexcept
{
    // juce's split into a whole and a fractional part, the fraction kept at 0.618 or more.
    jassert (samples >= 0.0f && samples < 2.0f);
    // A delay of 1.7 reads one sample back with a fraction of 0.7. A delay of 1.4 would leave 0.4,
    // so it becomes no whole sample and a fraction of 1.4, with an alpha of about -0.17.
    const float whole = std::floor (samples);
    int wholeDelay = static_cast<int> (whole);
    fraction = samples - static_cast<float> (wholeDelay);
    if (fraction < smallestFractionalDelay && wholeDelay >= 1)
    {
        ++fraction;
        --wholeDelay;
    }
    readsPrevious = wholeDelay == 1;
    alpha = (1 - fraction) / (1 + fraction);
}

void KernelOversampler::FractionalDelay::process (int channel, float* samples, size_t count) noexcept
{
    // Works on a local copy of the channel's state, written back after the loop.
    auto state = channels[static_cast<size_t> (channel)];
    for (size_t i = 0; i < count; ++i)
    {
        const float input = samples[i];
        // The two neighbouring inputs the allpass works between, both one sample older when a
        // whole sample of delay comes on top.
        const float later = readsPrevious ? state.previous : input;
        const float earlier = readsPrevious ? state.beforePrevious : state.previous;
        // First-order Thiran allpass: the older input plus alpha times the newer input less the
        // last output. With a fraction of 0 the sample passes straight through.
        state.output = fraction == 0.0f ? later : earlier + alpha * (later - state.output);
        state.beforePrevious = state.previous;
        state.previous = input;
        samples[i] = state.output;
    }
    channels[static_cast<size_t> (channel)] = state;
}

// Builds a juce oversampler just to ask for its latency, so it allocates and belongs in
// preparation.
float kernelOversamplerLatency (double sampleRate)
{
    const float stagesLatency = stageLatencySum (oversamplingStagesFor (sampleRate));
    return stagesLatency + fractionalDelayFor (stagesLatency);
}

std::unique_ptr<KernelOversampler> makeKernelOversampler (int numChannels, int numStages, int blockSize)
{
    // A stage count below 1 becomes 1 here, before the constructor's assertion sees it; one above
    // the maximum is left to the constructor to clamp.
    return std::make_unique<KernelOversampler> (numChannels, std::max (1, numStages), blockSize);
}
} // namespace zarvek::pre
