#pragma once

#include "plugins/VuzizaDor/engine/dsp/pass/BusDsp.h"
#include "plugins/shared/dsp/FastTanh.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zarvek::bus
{
/** The saturator's settings at one sample, from the bus drive, the effective
    console load and the character position. */
struct SaturatorParams
{
    float satDrive = 0.0f; ///< G, 0..1
    float load = 0.0f;     ///< E, the effective console load, 0..1
    float position = 0.0f; ///< character position 0..2
    float push = 0.0f;     ///< F, how hard the tanh is driven, 0..1
    float inGain = 1.0f;   ///< up to +16 dB into the tanh
    float shape = 1.0f;    ///< tanh steepness by character
    float bias = 0.0f;     ///< asymmetry by character: even harmonics
    float biasOut = 0.0f;  ///< tanh (shape x bias), taken off again so silence stays silent
    float outGain = 1.0f;  ///< down to -3 dB after it
    float smooth = 0.0f;   ///< one-pole weight of the harmonic follower per oversampled sample
};

/** drive and driveHigh (the top of the drive range, eased), 0..1; load E 0..1;
    rateRatio48k = 48 kHz / host rate. */
SaturatorParams makeSaturatorParams (float drive, float driveHigh, float load, float position, double rateRatio48k) noexcept;

/** What the saturator uses per sample, drawn from a parameter record. */
struct SaturatorShaping
{
    float inGain = 1.0f, shape = 1.0f, bias = 0.0f, biasOut = 0.0f, outGain = 1.0f;
    float smooth = 0.0f, load = 0.0f;
    float harmonicSquare = 0.0f, harmonicLinear = 0.0f; ///< the character's harmonic polynomial
    float slopeWeight = 0.0f;
    float dryShare = 0.0f; ///< how much of the unsaturated sample stays (OPEN keeps some)

    static SaturatorShaping of (const SaturatorParams& params) noexcept;
    /** The straight line from a to b at t (0..1), field by field. */
    static SaturatorShaping between (const SaturatorShaping& a, const SaturatorShaping& b, float t) noexcept;
    bool operator== (const SaturatorShaping& other) const noexcept;
};

/** The biased-tanh saturator of the bus, one oversampled sample at a time,
    with its per-channel memory: the harmonic follower and the slope history. */
class BusSaturator
{
public:
    static constexpr int maxChannels = 2;

    /** The slope term's delay from the host rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** Followers and slope histories at 0. */
    void reset() noexcept;

    /** Before a course's samples: the params at its start (where the last
        one ended) and at its end. */
    void setCourse (const SaturatorParams& start, const SaturatorParams& end) noexcept;

    /** The shaping at oversampled sample i of a course of n: on a straight
        line from the start's to the end's, the end's at the last sample. */
    SaturatorShaping shapingAt (int i, int n) const noexcept;
    const SaturatorShaping& getEndShaping() const noexcept { return endShaping; }

    /** One sample of a channel; breatheGain 1 leaves the threshold alone, below
        1 the tanh sees the sample divided by it and its output is scaled back. */
    float saturateSample (float x, int channel, float breatheGain, const SaturatorShaping& s) noexcept;

    /** Oversampled samples first .. first + n - 1 of a course of courseLength, in
        place, each at shapingAt and at its breathe gain (null: all 1): the
        same samples as saturateSample gives one by one, with the tanh over
        the whole block in vectors first (into scratch, n samples a channel). */
    void saturateBlock (float* const* samples, int channels, int n, int first, int courseLength, const float* breatheGains,
                        float* const* scratch) noexcept;

    /** Both ends of the course leave the samples as they are. */
    bool isTransparent() const noexcept { return transparent; }
    /** The shaping stays the same over the course. */
    bool isSteady() const noexcept { return steady; }

private:
    static constexpr int slopeHistoryLength = 32; ///< holds the slope delay at every rate up to 768 kHz
    static constexpr float smallestShape = 0.001f;

    /** A channel's follower and slope write position, held in registers over a block. */
    struct ChannelMemory
    {
        float follower = 0.0f;
        std::uint32_t position = 0;
    };
    ChannelMemory memoryOf (int channel) const noexcept { return { satState[channel], slopeWritePos[channel] }; }
    void keep (const ChannelMemory& memory, int channel) noexcept;

    /** Input from the slope delay ago; stores x as the newest. */
    float delayedInput (float x, float* history, ChannelMemory& memory) noexcept;
    /** The tanh's argument; breathe gain 1 leaves it as it is, to the bit. */
    static float tanhArgument (float x, float breatheGain, const SaturatorShaping& s) noexcept
    {
        return (x * s.inGain / breatheGain + s.bias) * s.shape;
    }
    /** What follows the tanh t: its offset taken off, the breathe gain put back, to the sample's result. */
    float shapeAfterTanh (float x, float t, float breatheGain, float* history, ChannelMemory& memory, const SaturatorShaping& s) noexcept;
    /** saturateBlock with the shaping and the breathe gain of sample i from shapingOf (i) and gainOf (i). */
    template <typename ShapingOf, typename GainOf>
    void saturateBlockWith (float* const* samples, int channels, int n, ShapingOf shapingOf, GainOf gainOf, float* const* scratch) noexcept;

    SaturatorShaping startShaping, endShaping;
    bool transparent = true;
    bool steady = true;

    float satState[maxChannels] {};
    float slopeHistory[maxChannels][slopeHistoryLength] {};
    std::uint32_t slopeWritePos[maxChannels] {};
    std::uint32_t slopeDelayInt = 1;
    float slopeDelayFrac = 0.0f;
};

// Per oversampled sample: inline, so the stage's loops hold no calls.
inline void BusSaturator::keep (const ChannelMemory& memory, int channel) noexcept
{
    satState[channel] = memory.follower;
    slopeWritePos[channel] = memory.position;
}

inline float BusSaturator::delayedInput (float x, float* history, ChannelMemory& memory) noexcept
{
    constexpr std::uint32_t mask = slopeHistoryLength - 1;
    const auto position = memory.position;
    history[position] = x;
    float delayed = history[(position - slopeDelayInt) & mask];
    if (slopeDelayFrac != 0.0f)
        delayed += (history[(position - slopeDelayInt - 1) & mask] - delayed) * slopeDelayFrac;
    memory.position = (position + 1) & mask;
    return delayed;
}

inline float BusSaturator::saturateSample (float x, int channel, float breatheGain, const SaturatorShaping& s) noexcept
{
    if (transparent)
        return x;

    auto memory = memoryOf (channel);
    const float result = shapeAfterTanh (x, fastTanh (tanhArgument (x, breatheGain, s)), breatheGain, slopeHistory[channel], memory, s);
    keep (memory, channel);
    return result;
}

template <typename ShapingOf, typename GainOf>
inline void BusSaturator::saturateBlockWith (float* const* samples, int channels, int n, ShapingOf shapingOf, GainOf gainOf,
                                             float* const* scratch) noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        for (int i = 0; i < n; ++i)
            scratch[c][i] = tanhArgument (samples[c][i], gainOf (i), shapingOf (i));
        fastTanh (scratch[c], scratch[c], n);
    }

    // The followers are recurrences: one sample after another, their state in
    // registers; the channels side by side share each sample's shaping.
    ChannelMemory memories[maxChannels];
    for (int c = 0; c < channels; ++c)
        memories[c] = memoryOf (c);
    for (int i = 0; i < n; ++i)
    {
        const auto& shaping = shapingOf (i);
        const float gain = gainOf (i);
        for (int c = 0; c < channels; ++c)
            samples[c][i] = shapeAfterTanh (samples[c][i], scratch[c][i], gain, slopeHistory[c], memories[c], shaping);
    }
    for (int c = 0; c < channels; ++c)
        keep (memories[c], c);
}

inline void BusSaturator::saturateBlock (float* const* samples, int channels, int n, int first, int courseLength, const float* breatheGains,
                                         float* const* scratch) noexcept
{
    if (transparent)
        return;

    channels = std::min (channels, maxChannels);
    const auto steadyShaping = [this] (int) -> const SaturatorShaping& { return endShaping; };
    const auto movingShaping = [this, first, courseLength] (int i) { return shapingAt (first + i, courseLength); };
    const auto noBreathe = [] (int) { return 1.0f; };
    const auto breathing = [breatheGains] (int i) { return breatheGains[i]; };

    if (breatheGains != nullptr)
    {
        if (steady)
            saturateBlockWith (samples, channels, n, steadyShaping, breathing, scratch);
        else
            saturateBlockWith (samples, channels, n, movingShaping, breathing, scratch);
    }
    else if (steady)
        saturateBlockWith (samples, channels, n, steadyShaping, noBreathe, scratch);
    else
        saturateBlockWith (samples, channels, n, movingShaping, noBreathe, scratch);
}

inline float BusSaturator::shapeAfterTanh (float x, float t, float breatheGain, float* history, ChannelMemory& memory, const SaturatorShaping& s) noexcept
{
    const float l = (t - s.biasOut) * breatheGain;
    float e = l / std::max (s.shape, smallestShape) * s.outGain;

    float& follower = memory.follower;
    follower += (e - follower) * s.smooth;
    const float m = follower;
    const float harmonic = s.harmonicSquare * m * m + s.harmonicLinear * m;
    const float slope = x - delayedInput (x, history, memory);

    e += harmonic * s.load + slope * s.slopeWeight;
    const float result = e + (x - e) * s.dryShare;
    return boundedSample (result);
}

inline SaturatorShaping BusSaturator::shapingAt (int i, int n) const noexcept
{
    return steady || i + 1 >= n ? endShaping : SaturatorShaping::between (startShaping, endShaping, static_cast<float> (i + 1) / static_cast<float> (n));
}

inline SaturatorShaping SaturatorShaping::between (const SaturatorShaping& a, const SaturatorShaping& b, float t) noexcept
{
    const auto line = [t] (float from, float to) { return from + (to - from) * t; };
    SaturatorShaping s;
    s.inGain = line (a.inGain, b.inGain);
    s.shape = line (a.shape, b.shape);
    s.bias = line (a.bias, b.bias);
    s.biasOut = line (a.biasOut, b.biasOut);
    s.outGain = line (a.outGain, b.outGain);
    s.smooth = line (a.smooth, b.smooth);
    s.load = line (a.load, b.load);
    s.harmonicSquare = line (a.harmonicSquare, b.harmonicSquare);
    s.harmonicLinear = line (a.harmonicLinear, b.harmonicLinear);
    s.slopeWeight = line (a.slopeWeight, b.slopeWeight);
    s.dryShare = line (a.dryShare, b.dryShare);
    return s;
}
} // namespace zarvek::bus
