/*
 * Sets up the sag detector: rate-dependent coefficients, the rest state and the constants of the
 * current character. The per-sample work in tick uses these values, so prepare has to come first;
 * it ends in reset, which also selects a character.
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

// The share of the remaining distance covered per sample, about 63 % after the given time: 0.02 s
// at 48 kHz gives roughly 0.00104.
double onePole (double sampleRate, double seconds) noexcept
{
    return 1.0 - std::exp (-1.0 / (sampleRate * seconds));
}
} // namespace

void SlewedAmount::setTarget (float amount) noexcept
{
    // Tested for finiteness first, since std::clamp would let a NaN through.
    target = std::isfinite (amount) ? std::clamp (static_cast<double> (amount), 0.0, maximumAmount) : neutral;
}

AliveEngine::AliveEngine() noexcept = default;

void AliveEngine::prepare (const StageSpec& spec) noexcept
{
    sampleRate = std::clamp (spec.sampleRate, minimumSampleRate, maximumSampleRate);
    channelCount = std::clamp (spec.numChannels, 1, maxChannels);

    // A change of 1 takes 0.05 s: at 48 kHz the step is 1 / 2400, so going from 1 to 4 takes 7200
    // samples.
    maxStep = 1.0 / (sampleRate * amountSlewSeconds);
    levelAttack = onePole (sampleRate, levelAttackSeconds);
    levelRelease = onePole (sampleRate, levelReleaseSeconds);
    loadCoefficient = levelSmoothing = onePole (sampleRate, loadSmoothingSeconds);
    switchMaxStep = 1.0 / (sampleRate * switchFadeSeconds);
    reset();
}

void AliveEngine::reset() noexcept
{
    current = target = neutral;
    shape = neutral;
    level = switchAmount = 0.0;
    consoleLoadTarget = consoleLoad = telemetryLevel = 0.0;
    channels = {};
    // Keeps setCharacter from returning early, so its coefficients are recomputed for a new rate
    // even if the character stays the same.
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
    // Only coefficients change here; the envelopes run on from their present values.
    envelopeAttack = onePole (sampleRate, envelopeAttackSeconds);
    envelopeRelease = onePole (sampleRate, constants.releaseSeconds);
    depth = constants.depth;
}

void AliveEngine::setConsoleLoad (float sum) noexcept
{
    // The result lies within 0..16: -3 and NaN give 0, 20 gives 16.
    consoleLoadTarget = std::max (clampSymmetric (sum, maximumConsoleLoad), 0.0);
}

} // namespace zarvek::pre
