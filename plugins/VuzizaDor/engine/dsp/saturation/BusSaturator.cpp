/*
 * Derives the bus saturator's settings from drive, load and character position, and sets up the
 * memory its sample loops work on. makeSaturatorParams builds a full record for one moment, and
 * SaturatorShaping::of reduces it to the values used per sample. setCourse does this for both ends
 * of a course and sets the flags that let the loops skip the work or hold one shaping. It has to
 * run before a course's samples, after prepare has fixed the slope delay and cleared the memory.
 */
#include "BusSaturator.h"

#include "plugins/VuzizaDor/engine/dsp/pass/BusDsp.h"

#include <algorithm>
#include <iterator>
#include <cmath>

namespace zarvek::bus
{
namespace
{
    constexpr double slopeReferenceRate = 48000.0;
    constexpr float silentLevel = 0.00001f;

    // How hard the drive and the load push the tanh.
    constexpr float driveHighShare = 0.34f, driveShare = 0.18f, loadPushShare = 0.34f;
    constexpr float pushInputDb = 16.0f, pushOutputDb = -3.0f;
    constexpr float smoothPerLoad = 0.006f, smoothFloor = 0.0012f;

    // Entries run OPEN, IRON, PUNCH, for character positions 0, 1 and 2; the tables below keep the
    // same order.
    constexpr CharacterValues shapes { 0.92f, 1.24f, 1.58f };
    constexpr CharacterValues biases { 0.004f, 0.032f, 0.012f };

    // Harmonic follower terms v = a m^2 + b m: OPEN a plain touch, IRON even-order
    // warmth, PUNCH a slight cancellation.
    constexpr CharacterValues harmonicSquares { 0.0f, 0.018f, 0.006f };
    constexpr CharacterValues harmonicLinears { 0.025f, 0.105f, -0.018f };

    // Slope (transient) emphasis; PUNCH grows with the push.
    constexpr float openSlope = 0.01f, ironSlope = 0.065f, punchSlope = 0.52f, punchSlopePerPush = 0.18f;

    /** OPEN keeps this share of the unsaturated sample. */
    constexpr float openDryShare = 0.3f;

} // namespace

SaturatorParams makeSaturatorParams (float drive, float driveHigh, float load, float position, double rateRatio48k) noexcept
{
    SaturatorParams p;
    p.satDrive = std::clamp (driveHighShare * driveHigh + driveShare * drive, 0.0f, 1.0f);
    p.load = load;
    p.position = position;
    // With inputs in 0..1, satDrive reaches at most 0.34 + 0.18 = 0.52 and the push 0.34 + 0.52 =
    // 0.86.
    p.push = std::clamp (loadPushShare * load + p.satDrive, 0.0f, 1.0f);
    const float eased = smoothStep01 (p.push);
    p.inGain = gainFromDb (pushInputDb * eased);
    p.shape = atCharacter (shapes, position);
    p.bias = atCharacter (biases, position);
    p.biasOut = std::tanh (p.shape * p.bias);
    p.outGain = gainFromDb (pushOutputDb * eased);
    // This weight is meant for a 48 kHz host; at 96 kHz the ratio is 0.5, and the 0.0012 of load 0
    // becomes about 0.0006 below.
    p.smooth = smoothPerLoad * load + smoothFloor;
    // The follower's time constant stays the same in seconds at any host rate.
    if (rateRatio48k != 1.0)
        p.smooth = static_cast<float> (1.0 - std::pow (1.0 - p.smooth, rateRatio48k));
    return p;
}

void BusSaturator::prepare (const StageSpec& spec) noexcept
{
    // Counted in oversampled samples: 96 kHz gives 2 and no fraction, 44.1 kHz gives 0 and
    // 0.91875, where delayedInput mixes the sample just stored with the one before it.
    const double delay = spec.sampleRate / slopeReferenceRate;
    slopeDelayInt = static_cast<std::uint32_t> (delay);
    slopeDelayFrac = static_cast<float> (delay - slopeDelayInt);
    reset();
}

void BusSaturator::reset() noexcept
{
    std::fill (std::begin (satState), std::end (satState), 0.0f);
    for (auto& history : slopeHistory)
        std::fill (std::begin (history), std::end (history), 0.0f);
    std::fill (std::begin (slopeWritePos), std::end (slopeWritePos), 0u);
}

SaturatorShaping SaturatorShaping::of (const SaturatorParams& p) noexcept
{
    SaturatorShaping s;
    s.inGain = p.inGain;
    s.shape = p.shape;
    s.bias = p.bias;
    s.biasOut = p.biasOut;
    s.outGain = p.outGain;
    s.smooth = p.smooth;
    s.load = p.load;
    const float position = std::clamp (p.position, 0.0f, lastCharacterPosition);
    s.harmonicSquare = atCharacter (harmonicSquares, position);
    s.harmonicLinear = atCharacter (harmonicLinears, position);
    // The PUNCH entry is built here because it depends on the push: 0.5 gives 0.52 + 0.18 x 0.5 =
    // 0.61.
    s.slopeWeight = atCharacter ({ openSlope, ironSlope, punchSlope + punchSlopePerPush * p.push }, position);
    // 0.3 at OPEN, 0.15 halfway to IRON, 0 from IRON on.
    s.dryShare = position < 1.0f ? openDryShare * (1.0f - position) : 0.0f;
    return s;
}

// Compares exactly, since a match makes the loops use the end's shaping for the whole course. A
// new field has to be added here too, or a course that moves only in it would count as steady.
bool SaturatorShaping::operator== (const SaturatorShaping& o) const noexcept
{
    return inGain == o.inGain && shape == o.shape && bias == o.bias && biasOut == o.biasOut && outGain == o.outGain && smooth == o.smooth
           && load == o.load && harmonicSquare == o.harmonicSquare && harmonicLinear == o.harmonicLinear && slopeWeight == o.slopeWeight
           && dryShare == o.dryShare;
}

void BusSaturator::setCourse (const SaturatorParams& start, const SaturatorParams& end) noexcept
{
    const auto leavesAlone = [] (const SaturatorParams& p) { return p.satDrive <= silentLevel && p.load <= silentLevel; };
    transparent = leavesAlone (start) && leavesAlone (end);
    startShaping = SaturatorShaping::of (start);
    endShaping = SaturatorShaping::of (end);
    steady = startShaping == endShaping;
}

} // namespace zarvek::bus
