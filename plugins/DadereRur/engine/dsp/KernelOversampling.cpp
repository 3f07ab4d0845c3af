/*
 * Raises a block to two, four or eight times its rate for the kernel and brings it back, with a
 * whole-sample latency. The stages form a chain: going up, each one filters the buffer of the
 * stage before into its own, and the caller works in place on the last buffer. Going down, each
 * stage filters its own buffer into that of the stage below, and the first writes the output. A
 * fractional delay at the base rate then rounds the latency up. The up and down calls must
 * therefore come in pairs of equal length.
 */
#include "KernelOversampling.h"

#include <array>
#include <cmath>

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
// A smaller transition width is a steeper filter.
constexpr float firstStageTransitionScale = 0.5f;
constexpr float stopbandUpDb = -90.0f;
constexpr float stopbandDownDb = -75.0f;
constexpr float stopbandStepDb = 10.0f;
// juce keeps its fractional delay within this range so its Thiran allpass stays well behaved.
constexpr float smallestFractionalDelay = 0.618f;

/** Four lanes: channel 0 direct branch, channel 0 delayed branch, channel 1 direct, channel 1 delayed. */
using Lanes = float __attribute__ ((vector_size (16)));
using LaneMask = int __attribute__ ((vector_size (16)));

// Appends the allpass coefficient of each section from index first on; a first of 1 skips the
// leading section.
void appendAllpassCoefficients (std::vector<float>& coefficients, const juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>>& path,
                                int first)
{
    for (int i = first; i < path.size(); ++i)
        coefficients.push_back (path.getObjectPointer (i)->coefficients[0]);
}

/** The stages' own latency, before the fractional delay that makes it whole. */
float stageLatencySum (int numStages)
{
    // One channel is enough, since the latency depends on the stages alone. The last argument
    // turns off juce's own rounding to whole samples, which this class does itself.
    juce::dsp::Oversampling<float> design (1, static_cast<size_t> (numStages), juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                           true, false);
    return design.getLatencyInSamples();
}

/** juce's rule for the fractional delay that makes the latency whole. */
float fractionalDelayFor (float stagesLatency) noexcept
{
    // A latency of 4.3 gives a delay of 0.7 and 5 in total. One of 4.6 gives 0.4, which is too
    // small and becomes 1.4, for a total of 6. A whole latency gives exactly 1 here and needs no
    // delay.
    const float delay = 1.0f - (stagesLatency - std::floor (stagesLatency));
    if (delay == 1.0f)
        return 0.0f;
    return delay < smallestFractionalDelay ? delay + 1.0f : delay;
}
} // namespace

/** One 2x stage: two cascades of first-order allpasses per channel, the
    direct branch and the delayed one, as juce designs and runs them. */
class KernelOversampler::Stage
{
public:
    // Designs both filters and allocates the buffer, which holds twice the input block because it
    // runs at the doubled rate.
    Stage (int index, int numChannels, int inputBlockSize)
    {
        const float scale = index == 0 ? firstStageTransitionScale : 1.0f;
        // The depth shrinks with the index: stage 0 goes up at -90 dB, stage 1 at -80 dB and stage
        // 2 at -70 dB.
        const float stepDb = stopbandStepDb * static_cast<float> (index);
        up = makeChain (transitionUp * scale, stopbandUpDb + stepDb);
        down = makeChain (transitionDown * scale, stopbandDownDb + stepDb);
        buffer.setSize (numChannels, inputBlockSize * 2);
        reset();
    }

    void reset() noexcept
    {
        up.clearStates();
        down.clearStates();
        downDelay = {};
        buffer.clear();
    }

    // A view of the buffer, not a copy. The count is in samples of the doubled rate and must not
    // exceed the allocated length.
    juce::dsp::AudioBlock<float> getBlock (size_t numSamples) noexcept
    {
        return juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, numSamples);
    }

    /** input (base rate of this stage) into this stage's buffer at twice the rate. */
    void processUp (const juce::dsp::AudioBlock<const float>& input) noexcept
    {
        const auto channels = static_cast<int> (input.getNumChannels());
        const float* left = input.getChannelPointer (0);
        const float* right = channels > 1 ? input.getChannelPointer (1) : nullptr;
        float* outLeft = buffer.getWritePointer (0);
        float* outRight = channels > 1 ? buffer.getWritePointer (1) : nullptr;
        // The loop works on a local copy of the states, which the compiler can keep in registers;
        // it must be written back afterwards.
        auto states = up.states;
        const auto before = up.states;

        withSections (up.sections, [&] (auto sections)
        {
            for (size_t i = 0; i < input.getNumSamples(); ++i)
            {
                const float r = right != nullptr ? right[i] : 0.0f;
                // Both branches get the same input sample. The direct branch gives the even output
                // sample and the delayed branch the odd one, so the interleaving itself supplies
                // the delay between them.
                const Lanes out = up.run<sections> (Lanes { left[i], left[i], r, r }, states);
                outLeft[2 * i] = out[0];
                outLeft[2 * i + 1] = out[1];
                if (outRight != nullptr)
                {
                    outRight[2 * i] = out[2];
                    outRight[2 * i + 1] = out[3];
                }
            }
        });
        up.states = states;
        // Without a right channel its lanes ran on zeros, which would have altered their states,
        // so the earlier ones are put back.
        if (channels < maxChannels)
            Chain::keepSecondChannel (up.states, before);
        // Tiny leftovers are cleared once per pass, so that decaying states do not linger as slow
        // denormal numbers.
        up.snapStatesToZero();
    }

    /** This stage's buffer (twice the rate) down into output. */
    void processDown (juce::dsp::AudioBlock<float>& output) noexcept
    {
        DownRun run (*this, output);
        withSections (down.sections, [&] (auto sections)
        {
            for (size_t i = 0; i < output.getNumSamples(); ++i)
                run.step<sections> (i);
        });
        run.finish();
    }

    /** Two stages down at once, each as on its own: their recursions overlap. */
    static void processDownBoth (Stage& a, juce::dsp::AudioBlock<float>& outputA, Stage& b, juce::dsp::AudioBlock<float>& outputB) noexcept
    {
        // One section count drives both runs, and the loop takes its length from outputA. Both
        // stages therefore need equal counts and both outputs equal lengths.
        jassert (a.down.sections == b.down.sections);
        DownRun runA (a, outputA), runB (b, outputB);
        withSections (a.down.sections, [&] (auto sections)
        {
            for (size_t i = 0; i < outputA.getNumSamples(); ++i)
            {
                runA.step<sections> (i);
                runB.step<sections> (i);
            }
        });
        runA.finish();
        runB.finish();
    }

private:
    /** juce's designs here have two to four sections per branch. A count
        fixed at compile time lets the states stay in registers; a section one
        branch lacks passes the signal by. */
    static constexpr int maxSections = 4;

    /** Runs body with the section count as a compile-time constant. */
    template <typename Body>
    static void withSections (int count, Body&& body) noexcept
    {
        switch (count)
        {
            case 1: body (std::integral_constant<int, 1> {}); break;
            case 2: body (std::integral_constant<int, 2> {}); break;
            case 3: body (std::integral_constant<int, 3> {}); break;
            // Four sections also serve any other count: the surplus ones are marked unused and
            // pass the signal through.
            default: body (std::integral_constant<int, maxSections> {}); break;
        }
    }

    /** The allpass sections of both branches, section n of each side by side. */
    struct Chain
    {
        std::array<Lanes, maxSections> coefficients {};
        std::array<LaneMask, maxSections> inUse {};
        std::array<Lanes, maxSections> states {};
        /** How many sections the longer branch has; the rest never run. */
        int sections = maxSections;

        // Sends one sample per lane through the cascade, each section feeding the next. With alpha
        // 0.5 and an empty state, an input of 1 gives 0.5 and leaves the state 0.75; a following 0
        // gives 0.75 and leaves -0.375.
        template <int numSections>
        Lanes run (Lanes x, std::array<Lanes, maxSections>& s) const noexcept
        {
            for (int n = 0; n < numSections; ++n)
            {
                const Lanes alpha = coefficients[(size_t) n];
                const Lanes y = alpha * x + s[(size_t) n];
                // A section a branch lacks has alpha 0: its state only carries the
                // input along, and its output is not taken.
                s[(size_t) n] = x - alpha * y;
                // The mask picks per lane: -1 has all bits set and takes the section's output, 0
                // keeps its input.
                x = inUse[(size_t) n] ? y : x;
            }
            return x;
        }

        void clearStates() noexcept { states = {}; }

        /** A one-channel pass leaves the second channel's states as they were. */
        static void keepSecondChannel (std::array<Lanes, maxSections>& s, const std::array<Lanes, maxSections>& before) noexcept
        {
            for (size_t n = 0; n < s.size(); ++n)
            {
                // Lanes 2 and 3 belong to channel 1; lanes 0 and 1 keep what the pass made of
                // them.
                s[n][2] = before[n][2];
                s[n][3] = before[n][3];
            }
        }

        void snapStatesToZero() noexcept
        {
            for (auto& lanes : states)
                for (int lane = 0; lane < 4; ++lane)
                {
                    // A lane cannot be bound to a reference, so it goes through a plain float.
                    float value = lanes[lane];
                    juce::dsp::util::snapToZero (value);
                    lanes[lane] = value;
                }
        }
    };

    /** One down-sampling pass of a stage, sample by sample, its states held
        in registers until it finishes. */
    struct DownRun
    {
        // Takes the channel count from the output and copies the stage's states and delay. The
        // stage itself stays unchanged until finish.
        DownRun (Stage& s, juce::dsp::AudioBlock<float>& output) noexcept
            : stage (s),
              channels (static_cast<int> (output.getNumChannels())),
              inLeft (s.buffer.getReadPointer (0)),
              inRight (channels > 1 ? s.buffer.getReadPointer (1) : nullptr),
              left (output.getChannelPointer (0)),
              right (channels > 1 ? output.getChannelPointer (1) : nullptr),
              states (s.down.states),
              before (s.down.states),
              delay (s.downDelay)
        {
        }

        // Makes output sample i from the input pair 2i and 2i + 1. It must be called for rising i
        // without gaps, because the states and the delay carry over from one sample to the next.
        template <int numSections>
        void step (size_t i) noexcept
        {
            constexpr float half = 0.5f;
            // The even sample feeds the direct branch and the odd one the delayed branch.
            const Lanes in { inLeft[2 * i], inLeft[2 * i + 1], inRight != nullptr ? inRight[2 * i] : 0.0f,
                             inRight != nullptr ? inRight[2 * i + 1] : 0.0f };
            const Lanes out = stage.down.template run<numSections> (in, states);
            // The delayed branch's result from the pair before is averaged with the direct
            // branch's present one: 0.2 waiting and 0.4 now give 0.3. This wait is the one-sample
            // delay that makeChain leaves out of its list.
            left[i] = (delay[0] + out[0]) * half;
            delay[0] = out[1];
            if (right != nullptr)
            {
                right[i] = (delay[1] + out[2]) * half;
                delay[1] = out[3];
            }
        }

        // Hands states and delay back to the stage; without this call the next pass would start
        // from the old ones. The right channel's delay needs no restoring, as a one-channel step
        // does not touch it.
        void finish() noexcept
        {
            stage.down.states = states;
            if (channels < maxChannels)
                Chain::keepSecondChannel (stage.down.states, before);
            stage.downDelay = delay;
            stage.down.snapStatesToZero();
        }

        Stage& stage;
        // Must stay declared ahead of the right-hand pointers: members are initialised in order of
        // declaration, and those read it.
        const int channels;
        const float* inLeft;
        const float* inRight;
        float* left;
        float* right;
        std::array<Lanes, maxSections> states;
        const std::array<Lanes, maxSections> before;
        std::array<float, maxChannels> delay;
    };

    // Designs one half-band filter and lays its two branches out side by side in lanes.
    static Chain makeChain (float transitionWidth, float stopbandDb)
    {
        const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);
        // As juce: one list, the delayed branch without its first section (the
        // plain one-sample delay, which the stage runs itself), split in two
        // with the odd section in the direct branch.
        std::vector<float> all;
        appendAllpassCoefficients (all, structure.directPath, 0);
        appendAllpassCoefficients (all, structure.delayedPath, 1);
        // The direct branch gets the larger half: five coefficients split into three and two, four
        // into two and two.
        const auto directCount = static_cast<std::ptrdiff_t> (all.size() - all.size() / 2);
        const std::vector<float> direct (all.begin(), all.begin() + directCount);
        const std::vector<float> delayed (all.begin() + directCount, all.end());

        Chain chain;
        jassert (direct.size() <= maxSections && delayed.size() <= maxSections);
        // With three and two sections this is 3, and the third section's delayed lanes are marked
        // unused below.
        chain.sections = static_cast<int> (std::max (direct.size(), delayed.size()));
        for (size_t n = 0; n < maxSections; ++n)
        {
            const float a = n < direct.size() ? direct[n] : 0.0f;
            const float b = n < delayed.size() ? delayed[n] : 0.0f;
            const int useA = n < direct.size() ? -1 : 0;
            const int useB = n < delayed.size() ? -1 : 0;
            // The same pair twice: both channels share one design and differ only in their states.
            chain.coefficients[n] = Lanes { a, b, a, b };
            chain.inUse[n] = LaneMask { useA, useB, useA, useB };
        }
        return chain;
    }

    Chain up, down;
    // Per channel, the delayed branch's last output, waiting for the next sample on the way down.
    std::array<float, maxChannels> downDelay {};
    juce::AudioBuffer<float> buffer;
};

// The thresholds are tested from the top. 48 kHz takes three stages, 96 kHz two and 192 kHz one,
// and each of them ends at 384 kHz.
int oversamplingStagesFor (double sampleRate) noexcept
{
    if (sampleRate >= oneStageFromRate)
        return 1;
    if (sampleRate >= twoStagesFromRate)
        return 2;
    return 3;
}

KernelOversampler::KernelOversampler (int channels, int numStages, int blockSize)
    : numChannels (juce::jlimit (1, maxChannels, channels))
{
    // An empty block still gets one sample, so that no stage has an empty buffer.
    const int block = std::max (1, blockSize);
    int stageBlock = block;
    for (int index = 0; index < numStages; ++index)
    {
        // Each stage's input is as long as the output of the one before. A block of 64 with three
        // stages gives inputs of 64, 128 and 256, and a last buffer of 512.
        stages.push_back (std::make_unique<Stage> (index, numChannels, stageBlock));
        stageBlock *= 2;
    }

    const float stagesLatency = stageLatencySum (numStages);
    fractionalDelay = fractionalDelayFor (stagesLatency);
    // The sum is a whole number of samples, up to float rounding.
    latency = stagesLatency + fractionalDelay;

    fractionalDelayLine.setDelay (fractionalDelay);
    reset();
}

// Defined here, where Stage is a complete type, as destroying the owned stages requires.
KernelOversampler::~KernelOversampler() = default;

void KernelOversampler::reset() noexcept
{
    for (auto& stage : stages)
        stage->reset();
    fractionalDelayLine.reset();
}

// Returns a view of the last stage's buffer. The way down reads that same buffer, so the caller's
// changes in place are what gets filtered down. The input must not be longer than the block size
// given to the constructor.
juce::dsp::AudioBlock<float> KernelOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    // Surplus input channels are left out, since the stages hold no buffers for them.
    const auto channels = std::min (input.getNumChannels(), static_cast<size_t> (numChannels));
    stages.front()->processUp (input.getSubsetChannelBlock (0, channels));
    auto block = stages.front()->getBlock (input.getNumSamples() * 2);
    for (size_t s = 1; s < stages.size(); ++s)
    {
        stages[s]->processUp (block.getSubsetChannelBlock (0, channels));
        block = stages[s]->getBlock (block.getNumSamples() * 2);
    }
    return block.getSubsetChannelBlock (0, channels);
}

void KernelOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const auto channels = std::min (output.getNumChannels(), static_cast<size_t> (numChannels));
    auto target = output.getSubsetChannelBlock (0, channels);
    // The length of the last stage's output. For 64 samples and three stages it is 256; the loop
    // then writes 256 and 128 samples into the lower buffers, and the first stage writes the final
    // 64.
    size_t numSamples = target.getNumSamples() << (stages.size() - 1);
    for (size_t s = stages.size() - 1; s > 0; --s)
    {
        auto lower = stages[s - 1]->getBlock (numSamples).getSubsetChannelBlock (0, channels);
        stages[s]->processDown (lower);
        numSamples /= 2;
    }
    stages.front()->processDown (target);

    // Runs at the base rate, where the rounding counts. A delay of 0 has nothing to do and is
    // skipped.
    if (fractionalDelay > 0.0f)
        for (size_t c = 0; c < channels; ++c)
            fractionalDelayLine.process (static_cast<int> (c), target.getChannelPointer (c), target.getNumSamples());
}

// Brings two oversamplers down in step, with the same result as two separate calls. Both need the
// same number of stages and outputs of the same length, because the lengths here come from the
// first output.
void KernelOversampler::processSamplesDownWith (KernelOversampler& other, juce::dsp::AudioBlock<float>& output,
                                                juce::dsp::AudioBlock<float>& otherOutput) noexcept
{
    jassert (other.stages.size() == stages.size());
    const auto channels = std::min (output.getNumChannels(), static_cast<size_t> (numChannels));
    const auto otherChannels = std::min (otherOutput.getNumChannels(), static_cast<size_t> (other.numChannels));
    auto target = output.getSubsetChannelBlock (0, channels);
    auto otherTarget = otherOutput.getSubsetChannelBlock (0, otherChannels);
    size_t numSamples = target.getNumSamples() << (stages.size() - 1);
    for (size_t s = stages.size() - 1; s > 0; --s)
    {
        auto lower = stages[s - 1]->getBlock (numSamples).getSubsetChannelBlock (0, channels);
        auto otherLower = other.stages[s - 1]->getBlock (numSamples).getSubsetChannelBlock (0, otherChannels);
        Stage::processDownBoth (*stages[s], lower, *other.stages[s], otherLower);
        numSamples /= 2;
    }
    Stage::processDownBoth (*stages.front(), target, *other.stages.front(), otherTarget);

    // One test serves both: equal stage counts give equal fractional delays. The delay lines hold
    // states and so stay separate.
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
    const float whole = std::floor (samples);
    int wholeDelay = static_cast<int> (whole);
    fraction = samples - static_cast<float> (wholeDelay);
    // A delay of 1.4 splits into 1 and 0.4; the fraction is too small, so it becomes 1.4 with no
    // whole sample, and alpha is -0.4 / 2.4, about -0.167. A delay of 1.7 keeps its whole sample
    // and the fraction 0.7.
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
    // Works on a copy of the channel's state, which is stored again after the loop.
    auto state = channels[static_cast<size_t> (channel)];
    for (size_t i = 0; i < count; ++i)
    {
        const float input = samples[i];
        // The two inputs to interpolate between lie one sample further back when a whole sample of
        // delay is added.
        const float later = readsPrevious ? state.previous : input;
        const float earlier = readsPrevious ? state.beforePrevious : state.previous;
        // A first-order allpass: it uses its own last output, so state.output must still hold the
        // previous sample's result here. A fraction of 0 bypasses the recursion.
        state.output = fraction == 0.0f ? later : earlier + alpha * (later - state.output);
        state.beforePrevious = state.previous;
        state.previous = input;
        samples[i] = state.output;
    }
    channels[static_cast<size_t> (channel)] = state;
}

// Gives the latency an oversampler for this rate will have, by the same sum and rule as the
// constructor. It builds a juce design each time, which allocates, so it does not belong in the
// audio callback.
float kernelOversamplerLatency (double sampleRate)
{
    const float stagesLatency = stageLatencySum (oversamplingStagesFor (sampleRate));
    return stagesLatency + fractionalDelayFor (stagesLatency);
}

std::unique_ptr<KernelOversampler> makeKernelOversampler (int numChannels, int numStages, int blockSize)
{
    // At least one stage, because the processing calls use the first stage without checking that
    // it exists.
    return std::make_unique<KernelOversampler> (numChannels, std::max (1, numStages), blockSize);
}
} // namespace zarvek::pre
