#pragma once

#include "BusDsp.h"
#include "plugins/shared/StageSpec.h"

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

    /** Once per piece, before its samples: the per-piece values drawn from the params. */
    void setParams (const SaturatorParams& params) noexcept;

    /** One sample of a channel; breatheGain 1 leaves the threshold alone, below
        1 the tanh sees the sample divided by it and its output is scaled back. */
    float saturateSample (float x, int channel, float breatheGain) noexcept;

    /** The params leave the sample as it is. */
    bool isTransparent() const noexcept { return transparent; }

private:
    static constexpr int slopeHistoryLength = 32; ///< holds the slope delay at every rate up to 768 kHz
    static constexpr float smallestShape = 0.001f;

    /** Input from the slope delay ago; stores x as the newest. */
    float delayedInput (float x, int channel) noexcept;

    SaturatorParams p;
    bool transparent = true;
    float harmonicSquare = 0.0f, harmonicLinear = 0.0f; ///< the character's harmonic polynomial
    float slopeWeight = 0.0f;
    float dryShare = 0.0f; ///< how much of the unsaturated sample stays (OPEN keeps some)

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

inline float BusSaturator::saturateSample (float x, int channel, float breatheGain) noexcept
{
    if (transparent)
        return x;

    const float h = x * p.inGain;
    const float l = breatheGain == 1.0f ? std::tanh ((h + p.bias) * p.shape) - p.biasOut
                                        : (std::tanh ((h / breatheGain + p.bias) * p.shape) - p.biasOut) * breatheGain;
    float e = l / std::max (p.shape, smallestShape) * p.outGain;

    float& follower = satState[channel];
    follower += (e - follower) * p.smooth;
    const float m = follower;
    const float harmonic = harmonicSquare * m * m + harmonicLinear * m;
    const float slope = x - delayedInput (x, channel);

    e += harmonic * p.load + slope * slopeWeight;
    const float result = e + (x - e) * dryShare;
    return boundedSample (result);
}
} // namespace zarvek::bus
