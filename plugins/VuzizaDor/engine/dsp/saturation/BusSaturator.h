#pragma once

#include "plugins/VuzizaDor/engine/dsp/pass/BusDsp.h"
#include "plugins/shared/dsp/FastTanh.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zarvek::bus
{
/** The saturator's settings for one piece, from the bus drive, the effective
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

    /** Once per piece, before its samples: the params at the piece's start
        (where the last one ended) and at its end. */
    void setCourse (const SaturatorParams& start, const SaturatorParams& end) noexcept;

    /** The shaping at oversampled sample i of a piece of n: on a straight line
        from the start's to the end's, the end's at the last sample. */
    SaturatorShaping shapingAt (int i, int n) const noexcept;
    const SaturatorShaping& getEndShaping() const noexcept { return endShaping; }

    /** One sample of a channel; breatheGain 1 leaves the threshold alone, below
        1 the tanh sees the sample divided by it and its output is scaled back. */
    float saturateSample (float x, int channel, float breatheGain, const SaturatorShaping& s) noexcept;

    /** A block of one channel at one shaping, breathe gain 1: the same
        samples as saturateSample gives one by one, with the tanh over the
        whole block in vectors first (into scratch, n samples). */
    void saturateBlock (float* samples, int n, int channel, const SaturatorShaping& s, float* scratch) noexcept;

    /** Both ends of the course leave the samples as they are. */
    bool isTransparent() const noexcept { return transparent; }
    /** The shaping stays the same over the piece. */
    bool isSteady() const noexcept { return steady; }

private:
    static constexpr int slopeHistoryLength = 32; ///< holds the slope delay at every rate up to 768 kHz
    static constexpr float smallestShape = 0.001f;

    /** Input from the slope delay ago; stores x as the newest. */
    float delayedInput (float x, int channel) noexcept;
    /** The tanh's argument at breathe gain 1. */
    static float tanhArgument (float x, const SaturatorShaping& s) noexcept { return (x * s.inGain + s.bias) * s.shape; }
    /** What follows the tanh: its output l (offset taken off) to the sample's result. */
    float shapeAfterTanh (float x, float l, int channel, const SaturatorShaping& s) noexcept;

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
inline float BusSaturator::delayedInput (float x, int channel) noexcept
{
    constexpr std::uint32_t mask = slopeHistoryLength - 1;
    auto* history = slopeHistory[channel];
    auto& position = slopeWritePos[channel];
    history[position] = x;
    float delayed = history[(position - slopeDelayInt) & mask];
    if (slopeDelayFrac != 0.0f)
        delayed += (history[(position - slopeDelayInt - 1) & mask] - delayed) * slopeDelayFrac;
    position = (position + 1) & mask;
    return delayed;
}

inline float BusSaturator::saturateSample (float x, int channel, float breatheGain, const SaturatorShaping& s) noexcept
{
    if (transparent)
        return x;

    const float l = breatheGain == 1.0f ? fastTanh (tanhArgument (x, s)) - s.biasOut
                                        : (fastTanh ((x * s.inGain / breatheGain + s.bias) * s.shape) - s.biasOut) * breatheGain;
    return shapeAfterTanh (x, l, channel, s);
}

inline void BusSaturator::saturateBlock (float* samples, int n, int channel, const SaturatorShaping& s, float* scratch) noexcept
{
    if (transparent)
        return;

    for (int i = 0; i < n; ++i)
        scratch[i] = tanhArgument (samples[i], s);
    fastTanh (scratch, scratch, n);
    for (int i = 0; i < n; ++i)
        samples[i] = shapeAfterTanh (samples[i], scratch[i] - s.biasOut, channel, s);
}

inline float BusSaturator::shapeAfterTanh (float x, float l, int channel, const SaturatorShaping& s) noexcept
{
    float e = l / std::max (s.shape, smallestShape) * s.outGain;

    float& follower = satState[channel];
    follower += (e - follower) * s.smooth;
    const float m = follower;
    const float harmonic = s.harmonicSquare * m * m + s.harmonicLinear * m;
    const float slope = x - delayedInput (x, channel);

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
