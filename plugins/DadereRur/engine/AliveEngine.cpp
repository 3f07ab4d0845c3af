/*
 * Turns detector output and console load into a sag depth per channel, one sample at a time.
 * tick() moves the amount, switch and load towards their targets, sums the half-wave values last
 * stored by setDetectorOutput() into one level shared by the channels, and lets two envelopes per
 * channel follow. sagDepth() then combines these without changing them. prepare() has to come
 * before the first tick(), because the coefficients start at zero and nothing would move.
 */
#include "AliveEngine.h"

#include <algorithm>
#include <cmath>

namespace zarvek::pre
{
namespace
{
constexpr double minimumSampleRate = 8000.0;
constexpr double maximumSampleRate = 1536000.0;

constexpr double amountSlewSeconds = 0.05;
constexpr double levelAttackSeconds = 0.055;
constexpr double levelReleaseSeconds = 0.62;
constexpr double envelopeAttackSeconds = 0.006;
constexpr double loadSmoothingSeconds = 0.02;
constexpr double switchFadeSeconds = 0.01;

/** Above an amount of 1 the sag grows with the square of the excess. */
constexpr double shapeExcessWeight = 5.0;

// With the cap below, the level stops rising at a drive of 2.5 (2.5 x 0.008 = 0.02).
constexpr double driveToLevel = 0.008;
constexpr double maximumLevel = 0.02;
constexpr double positiveDepthWeight = 1.015;
constexpr double negativeDepthWeight = 0.985;
constexpr double maximumEnvelope = 0.075;
constexpr float maximumDetectorOutput = 4.0f;

// The share of the remaining distance covered per sample; after the given time about 63 % is done.
// 0.02 s at 48 kHz is 960 samples, so the result is about 0.00104.
double onePole (double sampleRate, double seconds) noexcept
{
    return 1.0 - std::exp (-1.0 / (sampleRate * seconds));
}

double follow (double value, double target, double attack, double release) noexcept
{
    return value + (target - value) * (target > value ? attack : release);
}
} // namespace

double clampSymmetric (float value, double limit) noexcept
{
    // This test has to precede the clamp: std::clamp returns a NaN unchanged, and one NaN would
    // stay in a follower until the next reset.
    if (! std::isfinite (value))
        return 0.0;
    return std::clamp (static_cast<double> (value), -limit, limit);
}

void SlewedAmount::setTarget (float amount) noexcept
{
    target = std::isfinite (amount) ? std::clamp (static_cast<double> (amount), 0.0, maximumAmount) : neutral;
}

void SlewedAmount::advance() noexcept
{
    // A linear ramp, not an exponential one: at 48 kHz the step is 1/2400, so going from 1 to 4
    // takes 7200 samples (150 ms) and lands exactly on the target.
    current += std::clamp (target - current, -maxStep, maxStep);
}

AliveEngine::AliveEngine() noexcept = default;

void AliveEngine::prepare (const StageSpec& spec) noexcept
{
    sampleRate = std::clamp (spec.sampleRate, minimumSampleRate, maximumSampleRate);
    channelCount = std::clamp (spec.numChannels, 1, maxChannels);

    maxStep = 1.0 / (sampleRate * amountSlewSeconds);
    levelAttack = onePole (sampleRate, levelAttackSeconds);
    levelRelease = onePole (sampleRate, levelReleaseSeconds);
    loadCoefficient = levelSmoothing = onePole (sampleRate, loadSmoothingSeconds);
    switchMaxStep = 1.0 / (sampleRate * switchFadeSeconds);
    // Has to follow the lines above, since reset() derives the envelope coefficients from
    // sampleRate. It also selects the first character, so a caller wanting another one sets it
    // again afterwards.
    reset();
}

void AliveEngine::reset() noexcept
{
    current = target = neutral;
    shape = neutral;
    level = switchAmount = 0.0;
    consoleLoadTarget = consoleLoad = telemetryLevel = 0.0;
    channels = {};
    // No character has this index, so setCharacter() cannot return early and recomputes its
    // coefficients even when only the rate changed.
    characterIndex = -1;
    setCharacter (CharacterId::discrete12);
}

void AliveEngine::setCharacter (CharacterId character) noexcept
{
    const int index = static_cast<int> (character);
    if (index == characterIndex)
        return;

    characterIndex = index;
    const auto& constants = characterOf (character).alive;
    envelopeAttack = onePole (sampleRate, envelopeAttackSeconds);
    envelopeRelease = onePole (sampleRate, constants.releaseSeconds);
    depth = constants.depth;
}

void AliveEngine::setConsoleLoad (float sum) noexcept
{
    consoleLoadTarget = std::max (clampSymmetric (sum, maximumConsoleLoad), 0.0);
}

void AliveEngine::tick (float switchValue) noexcept
{
    advance();
    // Both branches give 1 at an amount of 1, so the curve has no jump there. An amount of 2 gives
    // 1 + 5 x 1 = 6.
    shape = current <= 1.0 ? current : 1.0 + shapeExcessWeight * (current - 1.0) * (current - 1.0);

    const double switchTarget = std::clamp (clampSymmetric (switchValue, 1.0), 0.0, 1.0);
    switchAmount += std::clamp (switchTarget - switchAmount, -switchMaxStep, switchMaxStep);

    consoleLoad += (consoleLoadTarget - consoleLoad) * loadCoefficient;

    double drive = consoleLoad;
    for (int c = 0; c < channelCount; ++c)
        drive += channels[static_cast<size_t> (c)].positive + channels[static_cast<size_t> (c)].negative;

    level = follow (level, std::min (drive * driveToLevel, maximumLevel), levelAttack, levelRelease);

    for (int c = 0; c < channelCount; ++c)
    {
        auto& channel = channels[static_cast<size_t> (c)];
        const double a = std::min (depth * positiveDepthWeight * channel.positive + level, maximumEnvelope);
        channel.envelopeA = follow (channel.envelopeA, a, envelopeAttack, envelopeRelease);
        const double b = std::min (depth * negativeDepthWeight * channel.negative + level, maximumEnvelope);
        channel.envelopeB = follow (channel.envelopeB, b, envelopeAttack, envelopeRelease);
    }

    // The console load is taken out again, leaving only this instance's own detector level.
    telemetryLevel += ((drive - consoleLoad) - telemetryLevel) * levelSmoothing;
}

void AliveEngine::setDetectorOutput (int channel, float y) noexcept
{
    if (channel < 0 || channel >= channelCount)
        return;

    const float limited = std::isfinite (y) ? std::clamp (y, -maximumDetectorOutput, maximumDetectorOutput) : 0.0f;
    auto& state = channels[static_cast<size_t> (channel)];
    // The halves are stored apart and neither is negative: y = -0.5 leaves positive 0 and negative
    // 0.5. They hold until the next call, so tick() reuses them if none comes.
    state.positive = std::max (limited, 0.0f);
    state.negative = std::max (-limited, 0.0f);
}

double AliveEngine::sagDepth (int channel) const noexcept
{
    const auto& state = channels[static_cast<size_t> (std::clamp (channel, 0, maxChannels - 1))];
    // The mean of both envelopes, faded by the switch and scaled by the shape. Envelopes of 0.02
    // with the switch fully on give 0.02 at amount 1 and 0.12 at amount 2.
    return switchAmount * 0.5 * (state.envelopeA + state.envelopeB) * shape;
}
} // namespace zarvek::pre
